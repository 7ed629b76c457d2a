/*
 * Fills, filters and paints the flat search list of the channel picker. Each line carries a 32-bit
 * word with the channel id in its low 16 bits and state bits beside it; the word is stored as item
 * data, and selection and painting decode it from there. The complete sorted list stays in
 * m_searchList while typing narrows only what the list box shows. Changing the page builds the
 * list when m_searchListValid is false, and the name filter does nothing until that has happened.
 */
#include "app/channels/channel_select.h"

#include "app/channels/channel_select_words.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list_filer.h"
#include "foundation/word_start_search.h"

#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>
#include <QTabWidget>

#include <algorithm>
#include <optional>

using namespace channel_select_detail;

// ---- Search list -------------------------------------------------------------

void TChannelSelect::BuildSearchList()
{
    if (m_filer == nullptr)
        return;
    const ChannelList& list = *m_filer->GetChannelList();

    // Read before ShowListLines clears the box. A current item that is not selected does not
    // count.
    std::optional<std::uint32_t> remembered;
    if (QListWidgetItem* item = ListBoxChannels->currentItem(); item != nullptr && item->isSelected())
        remembered = LineWord(item);

    auto lines = std::make_unique<ObjectStringList>();
    std::vector<QString> keys;
    for (const std::int16_t id : AllChannels(list)) {
        CHANNEL_LIST_ENTRY entry;
        if (!list.TryGetChannel(id, entry) || !IsSelectable(id, entry))
            continue;
        ObjectString line{ChannelName(entry), 0};
        const bool inSet = m_channelIdSet.count(id) != 0;
        // IdWord zero-extends, so a negative id cannot spill into the upper bits: -1 gives
        // 0x0000FFFF.
        std::uint32_t word = IdWord(id) | CandidateBit;
        // With m_availableOnly, channels in the set are the candidates and the rest get a bare id.
        // Otherwise the set holds the taken ones, which are marked, except the current channel,
        // which stays a candidate.
        if (m_availableOnly) {
            if (!inSet) {
                line.Text += QStringLiteral(" (not assigned)");
                word = IdWord(id);
            }
        } else if (id != m_currentChannel && inSet) {
            line.Text += QStringLiteral(" (allocated)");
            word = IdWord(id) | MarkedBit;
        }
        line.Object = static_cast<std::int32_t>(word);

        // After the last line whose key is not greater, so equal keys keep id order.
        const QString key = SortKey(line.Text);
        // SortKey cuts at the first bracket, so the words "allocated" and "not assigned" do not
        // affect the order.
        const auto at = std::upper_bound(keys.begin(), keys.end(), key, [](const QString& a, const QString& b) {
            return QString::localeAwareCompare(a, b) < 0;
        });
        // Taken before the insert, which invalidates the iterator. The same offset keeps keys and
        // lines parallel.
        const auto offset = at - keys.begin();
        keys.insert(at, key);
        lines->insert(lines->begin() + offset, std::move(line));
    }

    m_searchList = std::move(lines);
    ShowListLines(*m_searchList);
    m_searchListValid = true;

    if (ListBoxChannels->count() > 0) {
        // Bit 15 is the sign bit of the 16-bit id, so a remembered negative id falls back to the
        // current channel.
        const bool useRemembered = remembered && (*remembered & 0x8000u) == 0;
        SelectChannel(useRemembered ? WordId(*remembered) : m_currentChannel, -1, false);
    }
}

void TChannelSelect::ShowListLines(const ObjectStringList& lines)
{
    // Clearing and refilling would otherwise emit selection signals for half-built contents.
    const QSignalBlocker blocker(ListBoxChannels);
    ListBoxChannels->clear();
    for (const ObjectString& line : lines) {
        auto* item = new QListWidgetItem(line.Text, ListBoxChannels);
        item->setData(kItemObjectRole, line.Object);
    }
}

int TChannelSelect::SearchLineImage(std::uint32_t word) const
{
    // The mark wins over the candidate bit, and -1 means no picture, which the painter skips.
    if ((word & MarkedBit) != 0)
        return MarkedImage;
    if ((word & CandidateBit) == 0)
        return -1;
    CHANNEL_LIST_ENTRY entry;
    const std::int16_t id = WordId(word);
    if (m_filer == nullptr || !m_filer->GetChannelList()->TryGetChannel(id, entry))
        return CandidateImage;
    return CandidateImageOf(id, entry);
}

void TChannelSelect::EditChannelNameChange()
{
    if (!m_searchList)
        return;
    ObjectStringList survivors;
    const int words = SearchByWordStarts(*m_searchList, EditChannelName->text(), survivors);
    // With no search words the full list returns; with words but no match the box is empty and no
    // selection is raised.
    ShowListLines(words > 0 ? survivors : *m_searchList);
    if (ListBoxChannels->count() > 0) {
        ListBoxChannels->setCurrentRow(0);
        RaiseSelectionChange();
    }
}

void TChannelSelect::PageControl1Changing()
{
    if (!m_searchListValid)
        BuildSearchList();
}

// ---- Drawing -----------------------------------------------------------------

void TChannelSelect::TreeViewChannelsCustomDrawItem(const QModelIndex& node, QStyleOptionViewItem& option) const
{
    if (!IsChannelBold && !IsCategoryBold)
        return;
    const std::uint32_t word = node.data(NodeDataRole).toUInt();
    const std::int16_t id = WordId(word);
    // The node flag picks the callback, as channel and category ids share the same 16 bits.
    const auto& event = (word & CHANNEL_NODE_FLAG) != 0 ? IsChannelBold : IsCategoryBold;
    option.font.setBold(event && event(id));
}

void TChannelSelect::ListBoxChannelsDrawItem(QPainter& painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    const QRect cell = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = ListBoxChannels->palette();
    QColor back = palette.color(QPalette::Base);
    QColor fore = palette.color(QPalette::Text);
    if (selected && !ListBoxChannels->hasFocus()) {
        back = SystemButtonFaceColour();
    } else if (selected) {
        back = palette.color(QPalette::Highlight);
        fore = palette.color(QPalette::HighlightedText);
    }
    painter.fillRect(cell, back);

    const auto word = static_cast<std::uint32_t>(index.data(kItemObjectRole).toInt());
    const int image = SearchLineImage(word);
    if (m_images != nullptr && image >= 0 && image < m_images->size()) {
        // The picture shrinks with low rows: a 14-pixel cell gives size 14, a 20-pixel cell size
        // 16 with 2 pixels above.
        const int size = std::min(16, cell.height());
        m_images->at(image).paint(&painter, QRect(cell.left() + 2, cell.top() + (cell.height() - size) / 2, size, size));
    }
    QFont font = option.font;
    if (IsChannelBold && IsChannelBold(WordId(word)))
        font.setBold(true);
    painter.setFont(font);
    painter.setPen(fore);
    painter.drawText(cell.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
}
