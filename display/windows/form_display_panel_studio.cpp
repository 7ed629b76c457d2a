// The Panel Studio Channels tab of the display setup.
#include "display/windows/form_display.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_states.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/config_tables.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "display/panel_studio_channel_filter.h"
#include "display/windows/form_panel_studio_channel.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRateColumn = 1;
constexpr std::int16_t kFastestRateIndex = 4;

// Reads back the raw pointer SetChannelItem stored in the first column. The row doesn't own the
// channel, so the pointer is good only while m_panelStudio still holds it, and a row must go
// through SetChannelItem before it is sorted or removed.
CPanelStudioChannels::CChannel* ItemChannel(const QTreeWidgetItem* item)
{
    return static_cast<CPanelStudioChannels::CChannel*>(item->data(0, TListView::DataRole).value<void*>());
}

// Turns the channel's rate index into a frequency, so sorting by rate compares speeds rather than
// indexes or display text.
std::int32_t RateHz(const CPanelStudioChannels::CChannel* channel)
{
    return GetLogRateHz(channel->GetRate());
}

} // namespace

// Creates the tab's widgets and connects them but loads no data. It has to run before
// FillPanelStudio and the other methods here, which use these widgets unchecked.
void TFormDisplay::BuildPanelStudioPanel()
{
    auto* layout = new QGridLayout(PanelDisplayCreator);
    layout->addWidget(new QLabel(QStringLiteral("CAN Bus :"), PanelDisplayCreator), 0, 0);
    ComboBoxCANBus = new QComboBox(PanelDisplayCreator);
    ComboBoxCANBus->setObjectName(QStringLiteral("ComboBoxCANBus"));
    // An item's position is the bus number: FillPanelStudio selects by GetCanBus and
    // CommitPanelStudio stores the current index, so "2 (Expansion)" at index 2 is saved as bus 2.
    // Reordering the items would change the saved bus.
    ComboBoxCANBus->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2 (Expansion)"),
                              QStringLiteral("3 (Expansion)"), QStringLiteral("4 (Expansion)"),
                              QStringLiteral("5 (Expansion)")});
    layout->addWidget(ComboBoxCANBus, 0, 1);
    ListViewChannels = new TListView(PanelDisplayCreator);
    ListViewChannels->setObjectName(QStringLiteral("ListViewChannels"));
    ListViewChannels->setColumnCount(2);
    ListViewChannels->setHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Rate")});
    ListViewChannels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewChannels->setRootIsDecorated(false);
    ListViewChannels->header()->setSectionsClickable(true);
    ListViewChannels->header()->setStretchLastSection(false);
    ListViewChannels->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListViewChannels->setColumnWidth(kRateColumn, 128);
    layout->addWidget(ListViewChannels, 1, 0, 1, 3);
    auto* buttons = new QVBoxLayout;
    ButtonAddChannel = MakeDialogButton(QStringLiteral("&Add..."), "ButtonAddChannel", PanelDisplayCreator);
    ButtonRemoveChannel = MakeDialogButton(QStringLiteral("R&emove..."), "ButtonRemoveChannel", PanelDisplayCreator);
    ButtonRemoveAllChannels =
        MakeDialogButton(QStringLiteral("Re&move All"), "ButtonRemoveAllChannels", PanelDisplayCreator);
    ButtonChannelProperties =
        MakeDialogButton(QStringLiteral("&Change..."), "ButtonChannelProperties", PanelDisplayCreator);
    for (QPushButton* button : {ButtonAddChannel, ButtonRemoveChannel, ButtonRemoveAllChannels, ButtonChannelProperties})
        buttons->addWidget(button);
    buttons->addStretch();
    layout->addLayout(buttons, 1, 3);
    LabelChannelsUsedRealTime = new QLabel(PanelDisplayCreator);
    LabelChannelsUsedRealTime->setObjectName(QStringLiteral("LabelChannelsUsedRealTime"));
    layout->addWidget(LabelChannelsUsedRealTime, 2, 0, 1, 3);
    layout->setColumnStretch(2, 1);

    connect(ButtonAddChannel, &QPushButton::clicked, this, [this] { ButtonAddChannelClick(); });
    connect(ButtonRemoveChannel, &QPushButton::clicked, this, [this] { ButtonRemoveChannelClick(); });
    connect(ButtonRemoveAllChannels, &QPushButton::clicked, this, [this] { ButtonRemoveAllChannelsClick(); });
    connect(ButtonChannelProperties, &QPushButton::clicked, this, [this] { ButtonChannelPropertiesClick(); });
    // A double click opens the properties for the whole selection, as the Change button does, not
    // just for the row under the mouse.
    connect(ListViewChannels, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonChannelPropertiesClick(); });
    connect(ListViewChannels, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewSelectionChange(); });
    connect(ListViewChannels->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListViewColumnClick(column); });
    ListViewChannels->installEventFilter(this);

    // The remembered sort order is optional. If it can't be fetched, the null pointer makes
    // FillPanelStudio and CommitPanelStudio skip it and the tab works without it.
    try {
        m_listState = CListViewFormStates::Instance().GetState(QStringLiteral("Panel Studio Channels"));
    } catch (const Exception&) {
        m_listState = nullptr;
    }
}

// Loads the tab from m_panelStudio. The rows must exist before SortChannelList orders them and
// before ShowChannelCount counts them.
void TFormDisplay::FillPanelStudio()
{
    if (!m_panelStudio)
        return;
    ComboBoxCANBus->setCurrentIndex(m_panelStudio->GetCanBus());
    // This only warns; the list is still filled with the channels m_panelStudio holds.
    if (!m_panelStudio->IsRssConfigValid())
        ShowMessageBox(QStringLiteral("Panel studio setup information is corrupt."), windowTitle(),
                       MB_OK | MB_ICONWARNING);
    FillChannelList();
    std::int32_t column = 0;
    bool descending = false;
    // The saved column later indexes m_sortDescending, so one outside its range, such as -1, is
    // ignored and the current sort column stays.
    if (m_listState != nullptr && m_listState->GetSort(column, descending) && column >= 0 &&
        column < static_cast<std::int32_t>(m_sortDescending.size())) {
        m_sortColumn = column;
        m_sortDescending[static_cast<std::size_t>(column)] = descending;
    }
    SortChannelList();
    ShowChannelCount();
}

// Writes everything a row shows from its channel. It serves new rows and also refreshes existing
// ones after their rate has changed.
void TFormDisplay::SetChannelItem(QTreeWidgetItem* item, CPanelStudioChannels::CChannel* channel) const
{
    const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    const std::int16_t id = channel->GetChannelId();
    item->setData(0, TListView::DataRole, QVariant::fromValue(static_cast<void*>(channel)));
    item->setText(0, AnsiToUnicode(list != nullptr ? list->GetChannelName(id, "Channel Not Found", "")
                                                   : std::string("Channel Not Found")));
    const std::int16_t rate = channel->GetRate();
    // A rate outside the name table leaves the cell blank instead of reading past the table's end.
    item->setText(kRateColumn, rate >= 0 && rate < kLogRateCount
                                   ? AnsiToUnicode(GetRateText(LOG_RATE_NAMES[static_cast<std::size_t>(rate)], 0))
                                   : QString());
    // A channel the configuration no longer generates stays, drawn red.
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // Without a configuration or helper no channel counts as generated, so its row is drawn red.
    const bool generated = helper != nullptr && helper->IsChannelAvailable(id);
    item->setForeground(0, generated ? QBrush(Qt::black) : QBrush(Qt::red));
    item->setForeground(kRateColumn, QBrush(Qt::black));
}

// Rebuilds all rows in m_panelStudio's own order; sorting is left to the caller. The caller must
// also have checked that m_panelStudio exists. Clearing deletes the old items, so no pointer to
// one may be kept across this call.
void TFormDisplay::FillChannelList()
{
    ListViewChannels->clear();
    for (unsigned i = 0; i < m_panelStudio->GetChannelCount(); ++i)
        SetChannelItem(new QTreeWidgetItem(ListViewChannels), m_panelStudio->GetChannel(i));
    UpdateChannelButtons();
}

// Counts the rows of the list, not the channels of m_panelStudio, so it must be called after rows
// have been added or deleted.
void TFormDisplay::ShowChannelCount()
{
    LabelChannelsUsedRealTime->setText(QString::number(ListViewChannels->topLevelItemCount()) + QStringLiteral(" of ") +
                                       QString::number(kMaxPanelStudioChannels) +
                                       QStringLiteral(" channels in use."));
}

// Remove All needs at least one row and no more than one selected. With five rows and two
// selected, Remove is enabled and Remove All is not, so a multiple selection can't be mistaken for
// the whole list. Code that adds or deletes rows calls this itself, since the selection signal
// need not fire then.
void TFormDisplay::UpdateChannelButtons()
{
    const int selected = static_cast<int>(ListViewChannels->selectedItems().size());
    ButtonChannelProperties->setEnabled(selected > 0);
    ButtonRemoveChannel->setEnabled(selected > 0);
    ButtonRemoveAllChannels->setEnabled(ListViewChannels->topLevelItemCount() > 0 && selected <= 1);
}

void TFormDisplay::ListViewSelectionChange()
{
    UpdateChannelButtons();
}

// Each column keeps its own direction, and every click flips it, even when the list was sorted by
// the other column. A column now ascending turns descending on the first click and ascending again
// on the second.
void TFormDisplay::ListViewColumnClick(int column)
{
    if (column < 0 || column >= static_cast<int>(m_sortDescending.size()))
        return;
    m_sortColumn = column;
    m_sortDescending[static_cast<std::size_t>(column)] = !m_sortDescending[static_cast<std::size_t>(column)];
    SortChannelList();
}

void TFormDisplay::SortChannelList()
{
    std::vector<QTreeWidgetItem*> items;
    // The selection is noted before the rows are taken out, because a row that leaves the tree
    // also leaves its selection; the last loop restores it.
    const QList<QTreeWidgetItem*> selected = ListViewChannels->selectedItems();
    // Taking an item hands it over without deleting it, so each one must be put back into the list
    // below.
    while (ListViewChannels->topLevelItemCount() > 0)
        items.push_back(ListViewChannels->takeTopLevelItem(0));
    const bool descending = m_sortDescending[static_cast<std::size_t>(m_sortColumn)];
    const int column = m_sortColumn;
    // The stable sort leaves equal rows in their present order: sorting by name and then by rate
    // keeps the names ordered within each rate.
    std::stable_sort(items.begin(), items.end(), [column, descending](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        int order = 0;
        if (column == kRateColumn) {
            const std::int32_t ra = RateHz(ItemChannel(a));
            const std::int32_t rb = RateHz(ItemChannel(b));
            order = ra < rb ? -1 : (ra > rb ? 1 : 0);
        } else {
            order = a->text(0).compare(b->text(0), Qt::CaseInsensitive);
        }
        // Descending tests for greater rather than negating less, so two equal rows compare false
        // both ways, as the sort requires.
        return descending ? order > 0 : order < 0;
    });
    for (QTreeWidgetItem* item : items)
        ListViewChannels->addTopLevelItem(item);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
}

// Returns true when the key has been dealt with and false when the list should handle it.
bool TFormDisplay::ListViewKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_A && (modifiers & Qt::ControlModifier) != 0) {
        ListViewChannels->selectAll();
        return true;
    }
    if (key == Qt::Key_Delete) {
        // The button's enabled state decides whether Delete may remove anything. The key counts as
        // handled even when it may not.
        if (ButtonRemoveChannel->isEnabled())
            RemoveChannels(false);
        return true;
    }
    return false;
}

void TFormDisplay::ButtonAddChannelClick()
{
    AddChannels();
}

// Lets the user pick channels and appends a row for each one added. The new rows stay at the end
// until the next sort.
void TFormDisplay::AddChannels()
{
    if (!m_panelStudio || m_config == nullptr)
        return;
    const PanelStudioChannelSelectFilter filter(*m_panelStudio);
    IdentSet chosen;
    // The picker is given the number of free places: two short of the maximum gives 2, and a list
    // at or over the maximum gives 0.
    const int limit = std::max(0, kMaxPanelStudioChannels - ListViewChannels->topLevelItemCount());
    if (!PickChannels(this, chosen, *m_config, DataTypeSet(), &filter, ChannelAcceptCallback(), limit))
        return;
    const ChannelList* list = m_config->GetChannelList();
    for (std::int16_t id : chosen) {
        CHANNEL_LIST_ENTRY entry {};
        std::int16_t rate = 0;
        // A channel missing from the list starts at rate index 0. For a known one a default of 7
        // becomes 4, and -1 becomes 0.
        if (list != nullptr && list->TryGetChannel(id, entry))
            // The table takes rate indexes 0 to 4 only.
            rate = std::clamp<std::int16_t>(entry.DefaultRate, 0, kFastestRateIndex);
        // A null result means the channel was not added, so it gets no row and the loop goes on
        // with the next.
        if (CPanelStudioChannels::CChannel* channel = m_panelStudio->AddChannel(id, rate))
            SetChannelItem(new QTreeWidgetItem(ListViewChannels), channel);
    }
    ShowChannelCount();
    UpdateChannelButtons();
}

void TFormDisplay::ButtonRemoveChannelClick()
{
    RemoveChannels(false);
}

void TFormDisplay::ButtonRemoveAllChannelsClick()
{
    RemoveChannels(true);
}

// Removes the selected rows, or every row when all is set, after one confirmation. With all false
// and nothing selected it returns without asking. No is the default answer, so a stray Enter
// removes nothing.
void TFormDisplay::RemoveChannels(bool all)
{
    if (!m_panelStudio)
        return;
    const QList<QTreeWidgetItem*> selected = ListViewChannels->selectedItems();
    QString question;
    if (all)
        question = QStringLiteral("Are you sure you want to remove all channels from the display setup ?");
    else if (selected.size() == 1)
        question = QStringLiteral("Are you sure you want to remove the ") + selected.front()->text(0) +
                   QStringLiteral(" channel from the display setup ?");
    else if (selected.size() > 1)
        question = QStringLiteral("Are you sure you want to remove the selected channels from the display setup ?");
    else
        return;
    if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES)
        return;
    // Runs from the last row to the first, so deleting a row doesn't shift the ones still to be
    // visited.
    for (int index = ListViewChannels->topLevelItemCount() - 1; index >= 0; --index) {
        QTreeWidgetItem* item = ListViewChannels->topLevelItem(index);
        if (!all && !item->isSelected())
            continue;
        // The channel goes first, while the row still holds its pointer. The row is then taken out
        // of the tree, which gives up ownership, and must be deleted here.
        m_panelStudio->RemoveChannel(ItemChannel(item), true);
        delete ListViewChannels->takeTopLevelItem(index);
    }
    ShowChannelCount();
    UpdateChannelButtons();
}

// Collects rows and channels in parallel, so entry i of one belongs to entry i of the other. The
// dialog writes the new rate into the channels itself; on acceptance the rows are only redrawn,
// without sorting them again.
void TFormDisplay::ButtonChannelPropertiesClick()
{
    std::vector<CPanelStudioChannels::CChannel*> channels;
    std::vector<QTreeWidgetItem*> items;
    for (int index = 0; index < ListViewChannels->topLevelItemCount(); ++index) {
        QTreeWidgetItem* item = ListViewChannels->topLevelItem(index);
        if (item->isSelected()) {
            items.push_back(item);
            channels.push_back(ItemChannel(item));
        }
    }
    if (channels.empty())
        return;
    TFormPanelStudioChannel form(this, m_config, channels);
    if (ExecDialog(form) != QDialog::Accepted)
        return;
    for (std::size_t i = 0; i < items.size(); ++i)
        SetChannelItem(items[i], channels[i]);
}

// Puts the chosen bus into m_panelStudio before WriteRssConfig runs, then saves the sort order if
// there is a state to hold it.
void TFormDisplay::CommitPanelStudio()
{
    if (!m_panelStudio || m_config == nullptr)
        return;
    // A combo box with no selection reports -1, which is stored as bus 0.
    m_panelStudio->SetCanBus(static_cast<std::int16_t>(std::max(0, ComboBoxCANBus->currentIndex())));
    m_panelStudio->WriteRssConfig();
    if (m_listState != nullptr) {
        m_listState->SetSort(m_sortColumn, m_sortDescending[static_cast<std::size_t>(m_sortColumn)]);
        m_listState->Save();
    }
}
