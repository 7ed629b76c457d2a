/*
 * Keeps the picker's pages in step after a channel is edited or marked, and handles focus, the
 * unassigned switch, keys and clicks. Edits and marks are patched into the existing tree nodes,
 * list rows and summary items, found by channel id; only the search list is rebuilt, and only
 * after an edit. Clicks and handled keys end in RaiseSelectionChange, which tells the host that
 * something may have changed but not what, so the host asks for the channel itself. Page values
 * are used as tab indices throughout, so the tabs must keep the order of the Page enum.
 */
#include "app/channels/channel_select.h"

#include "app/channels/channel_select_words.h"
#include "app/channels/channel_config_services.h"
#include "app/controls/std_controls.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list_filer.h"
#include "foundation/vclfunc.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QMetaObject>
#include <QTreeWidgetItemIterator>

#include <algorithm>

using namespace channel_select_detail;

// ---- Edits and marks -----------------------------------------------------------

QTreeWidgetItem* TChannelSelect::FindCategoryNode(std::int16_t categoryId) const
{
    CategoryBasics category;
    // A category that is not in the dictionary gives null without a search of the tree.
    if (m_filer == nullptr || !m_filer->GetChannelList()->TryGetCategory(categoryId, category))
        return nullptr;
    for (QTreeWidgetItemIterator it(TreeViewChannels); *it != nullptr; ++it) {
        // Categories and channels can share an id, so the channel flag must be tested too:
        // 0x00000005 is category 5 and 0x80000005 is channel 5, with the same low 16 bits.
        if (!IsChannelNode(*it) && WordId(NodeWord(*it)) == categoryId)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem* TChannelSelect::FindChannelNode(QTreeWidgetItem* categoryNode, std::int16_t id) const
{
    // Looks at direct children only, so a channel in a nested category is not taken for one of
    // this category. The category node must not be null.
    for (int i = 0; i < categoryNode->childCount(); ++i) {
        QTreeWidgetItem* node = categoryNode->child(i);
        if (IsChannelNode(node) && WordId(NodeWord(node)) == id)
            return node;
    }
    return nullptr;
}

// Takes the categories from the channel's dictionary entry at each call. Categories without a
// node, or without this channel below them, are passed over silently.
template <class Action>
void TChannelSelect::ForEachChannelNode(std::int16_t id, Action action) const
{
    CHANNEL_LIST_ENTRY entry;
    if (m_filer == nullptr || !m_filer->GetChannelList()->TryGetChannel(id, entry))
        return;
    for (int slot = 0; slot < CHANNEL_LIST_ENTRY::kSlots; ++slot) {
        const std::int16_t categoryId = entry.CategoryIds[slot];
        // Skips empty slots and repeated categories, so the action runs once per node. With slots
        // starting 4, 0, 4, 9, it runs for 4 and 9: the second 4 is found in the slots before it.
        if (categoryId <= 0 || std::find(entry.CategoryIds, entry.CategoryIds + slot, categoryId) != entry.CategoryIds + slot)
            continue;
        if (QTreeWidgetItem* categoryNode = FindCategoryNode(categoryId)) {
            if (QTreeWidgetItem* node = FindChannelNode(categoryNode, id))
                action(node);
        }
    }
}

void TChannelSelect::OnChannelEdited(std::int16_t id, const std::optional<std::string>& oldName)
{
    if (m_filer == nullptr)
        return;
    CHANNEL_LIST_ENTRY entry;
    if (!m_filer->GetChannelList()->TryGetChannel(id, entry))
        return;
    // The new name is read from the dictionary, so the edit must be stored there before this
    // method is called.
    const std::string name = FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize);
    // Expressions are touched only when there is a configuration tree and the name really changed;
    // without an old name there is nothing to search for.
    if (m_configTree && oldName && *oldName != name) {
        IChannelConfigServices& services = GetChannelConfigServices();
        if (CDeviceConfig* config = services.GetTreeDeviceConfig(*m_configTree))
            services.RenameChannelInExpressions(*config, *oldName, name);
    }

    // Tree nodes get the full label, while the function and summary pages below get the bare name.
    const QString label = ChannelLabelOrName(entry);
    ForEachChannelNode(id, [&label](QTreeWidgetItem* node) { node->setText(0, label); });
    if (IsPageVisible(FunctionPage))
        FunctionSummary->SetChannelText(id, AnsiToUnicode(name));
    for (auto [page, frame] : {std::pair{IncompletePage, IncompleteSummary}, std::pair{UnusedPage, UnusedSummary}}) {
        if (!IsPageVisible(page))
            continue;
        if (QTreeWidgetItem* item = frame->FindChannelItem(id))
            item->setText(0, AnsiToUnicode(name));
    }

    if (IsPageVisible(SearchPage)) {
        // The list is rebuilt at once only while the user is looking at it; otherwise it is just
        // marked as out of date.
        if (PageControl1->currentIndex() == SearchPage)
            BuildSearchList();
        else
            m_searchListValid = false;
        EditChannelNameChange();
    }
}

// Changes only what the pages show; m_channelIdSet keeps its content.
void TChannelSelect::MarkChannel(std::int16_t id, bool marked)
{
    ForEachChannelNode(id, [this, marked](QTreeWidgetItem* node) {
        SetNodeImage(node, marked ? MarkedImage : CandidateImage);
    });
    if (IsPageVisible(FunctionPage)) {
        FunctionSummary->SetChannelImage(id, marked ? FunctionSummary->DefaultImage
                                                    : FunctionSummary->GeneratesAvailableImage);
    }
    if (IsPageVisible(SearchPage)) {
        // The word is built afresh, not added to the old one, so exactly one of the two marks is
        // set: channel 5 becomes 0x80000005 when marked and 0x40000005 when not.
        const std::uint32_t word = IdWord(id) | (marked ? MarkedBit : CandidateBit);
        // The stored list and the rows on screen each hold their own word, so both are patched.
        // With only the rows changed, the next fill from the stored list would bring back the old
        // mark.
        if (m_searchList) {
            for (ObjectString& line : *m_searchList) {
                if (WordId(static_cast<std::uint32_t>(line.Object)) == id)
                    line.Object = static_cast<std::int32_t>(word);
            }
        }
        for (int row = 0; row < ListBoxChannels->count(); ++row) {
            QListWidgetItem* item = ListBoxChannels->item(row);
            if (WordId(LineWord(item)) == id)
                item->setData(kItemObjectRole, static_cast<std::int32_t>(word));
        }
        ListBoxChannels->viewport()->update();
    }
    for (auto [page, frame] : {std::pair{IncompletePage, IncompleteSummary}, std::pair{UnusedPage, UnusedSummary}}) {
        if (!IsPageVisible(page))
            continue;
        if (QTreeWidgetItem* item = frame->FindChannelItem(id)) {
            TListView* list = frame->ChannelList();
            // The summary frames have their own images: 7 for marked and 0 for unmarked, against 5
            // and 4 in the tree. The helper wants a row number, hence the index lookup.
            ListViewSetCellImage(list, list->indexOfTopLevelItem(item), 0, marked ? SummaryChosenImage : SummaryOtherImage);
        }
    }
}

// ---- Focus, pages, keys and clicks ------------------------------------------------

void TChannelSelect::PageChange(QWidget* hostForm)
{
    QWidget* control = nullptr;
    switch (PageControl1->currentIndex()) {
    case CategoryPage:
        control = TreeViewChannels;
        break;
    case SearchPage:
        control = EditChannelName;
        break;
    case FunctionPage:
        control = FunctionSummary->FunctionsTree();
        break;
    case IncompletePage:
        control = IncompleteSummary->ChannelList();
        break;
    case UnusedPage:
        control = UnusedSummary->ChannelList();
        break;
    // With no current tab the index is -1, and the focus stays where it is.
    default:
        break;
    }
    // The control becomes the focused control of the host's window (or of the
    // panel's own, without a host); both are the window the control is in.
    Q_UNUSED(hostForm);
    if (control != nullptr)
        control->setFocus(Qt::OtherFocusReason);
}

void TChannelSelect::SearchFor(const QString& text)
{
    PageControl1->setCurrentIndex(SearchPage);
    EditChannelName->setText(text);
    EditChannelName->setFocus(Qt::OtherFocusReason);
    // A dialog shown selects the whole of its focused edit; the next letter
    // typed must follow the text, not replace it.
    QMetaObject::invokeMethod(
        EditChannelName,
        [edit = EditChannelName] {
            // Runs later from the event loop, after the dialog's own selection. The edit is also
            // the context object of the call, so Qt drops the call if the edit is destroyed first
            // and the captured pointer is not used.
            edit->deselect();
            edit->setCursorPosition(static_cast<int>(edit->text().size()));
        },
        Qt::QueuedConnection);
}

void TChannelSelect::FormClose()
{
    // The index is static, so it is shared by all pickers and outlives this one.
    LastPageIndex = PageControl1->currentIndex();
}

void TChannelSelect::SetShowUnassigned(bool show)
{
    // Setting the check boxes below may call back into this method through their handler; the flag
    // turns such a call away, so the pages are refilled once.
    if (m_settingUnassigned || show == m_showUnassigned)
        return;
    m_settingUnassigned = true;
    // Clears the flag on every way out, also when Refresh throws; otherwise later switches would
    // be ignored.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_settingUnassigned};

    AppWaitCursor wait;
    // Stored before Refresh so that the refill can already see the new value.
    m_showUnassigned = show;
    CheckBoxShowUnassignedCat->setChecked(show);
    CheckBoxShowUnassignedFind->setChecked(show);
    Refresh();
    EditChannelName->clear();
}

void TChannelSelect::CheckBoxShowUnassignedFindClick(QObject* sender)
{
    // The state comes from the sender, so one handler can serve either check box; a null sender or
    // one of another type is ignored.
    if (auto* box = qobject_cast<QCheckBox*>(sender))
        SetShowUnassigned(box->isChecked());
}

void TChannelSelect::RaiseSelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TChannelSelect::TreeViewChannelsChange()
{
    RaiseSelectionChange();
}

void TChannelSelect::ListBoxChannelsClick()
{
    RaiseSelectionChange();
}

void TChannelSelect::ChannelDblClick(QObject*)
{
    if (OnChannelDblClick)
        OnChannelDblClick(this);
}

void TChannelSelect::TreeViewChannelsDblClick()
{
    // A double click that leaves no channel selected is not reported to the host as a pick.
    if (GetSelectedChannel() > 0)
        ChannelDblClick(TreeViewChannels);
}

bool TChannelSelect::FormKeyDown(QKeyEvent* event)
{
    QTreeWidgetItem* node = TreeViewChannels->currentItem();
    const bool plus = event->key() == Qt::Key_Plus || event->text() == QStringLiteral("+");
    const bool minus = event->key() == Qt::Key_Minus || event->text() == QStringLiteral("-");
    if (!plus && !minus)
        return false;
    // Plus expands and minus collapses: for minus, plus is false and is passed on as the expanded
    // state.
    if (node != nullptr)
        node->setExpanded(plus);
    RaiseSelectionChange();
    m_keyHandled = true;
    // The key counts as handled even when the tree has no current node.
    return true;
}

bool TChannelSelect::FormKeyPress(QKeyEvent*)
{
    // Repeats the outcome of FormKeyDown for the same event; eventFilter clears the flag first, so
    // an earlier key cannot leak in.
    return m_keyHandled;
}

bool TChannelSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeViewChannels && event->type() == QEvent::KeyPress) {
        // Every message starts without a handled key.
        m_keyHandled = false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps the key from the tree, whose built-in handling of plus and minus
        // would otherwise run as well.
        if (FormKeyDown(key) || FormKeyPress(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
