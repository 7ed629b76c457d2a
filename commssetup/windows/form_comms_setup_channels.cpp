// The channel page of the comms setup window: the messages in memory, their
// tick lists, the identifier grid and the channel editors.
#include "commssetup/windows/form_comms_setup.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/toggle_list_box.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "channels/references/cfg_chan_desc_list.h"
#include "commssetup/windows/form_comms_detail.h"
#include "commssetup/windows/form_comms_message_id.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Runs the channel page of the comms setup window on messages held in memory. LoadMessages copies
// the record's entries into m_messages, one multimap per message ordered by offset, the lists and
// editors work on those maps, and WriteMessages puts them back. Message identifiers take a shorter
// path: they are read from and written to the working record directly. Channels that an entry
// generates are also registered as identifiers in the configuration, so code that drops or unticks
// an entry has to release its identifier too. BeforeCompound and AfterCompound bracket the channel
// editors and the tick check, and ApplyPageRules brings the page in line with the direction,
// message type and selection.
const QString kNoChannels = QStringLiteral("(No Channels selected)");
// Must match the size of m_messages and m_lists, which are indexed by loops running up to this
// value.
constexpr int kMessages = 16;
constexpr int kSingleRoom = 256;
// Sixteen messages of 16 entries fill the same 256 slots that a single message may use alone, so
// both layouts share one entry table.
constexpr int kCompoundRoom = 16;

// The index is the format code stored with the items of ComboBoxFormat, the same number that
// CheckChannels and NormaliseEntries compare against. A code outside 0 to 5 gives an empty string.
const char* FormatName(int format)
{
    static const char* const names[] = {"Fixed Binary",  "Fixed Hex",         "Fixed Decimal",
                                        "Delimited Hex", "Delimited Decimal", "Fast Binary (16bit Normal)"};
    return format >= 0 && format < 6 ? names[format] : "";
}

// Pads to at least four digits but never cuts: 0x1F becomes 001F, while 0x18FF1234 keeps its eight
// digits.
QString Hex4(std::uint32_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Creates the widgets and wires them up, but loads no data. The lists pull their tick states
// through callbacks into m_messages, so the page needs no second copy of the ticks.
void TFormCommsSetup::BuildChannelsPage()
{
    TabSheetChannels = new QWidget;
    TabSheetChannels->setObjectName(QStringLiteral("TabSheetChannels"));
    PageControl->addTab(TabSheetChannels, QStringLiteral("Received Channels"));

    GroupBoxMessageType = new QGroupBox(QStringLiteral("Message Type"), TabSheetChannels);
    GroupBoxMessageType->setObjectName(QStringLiteral("GroupBoxMessageType"));
    RadioButtonSingle = new QRadioButton(QStringLiteral("Sing&le"), GroupBoxMessageType);
    RadioButtonSingle->setObjectName(QStringLiteral("RadioButtonSingle"));
    RadioButtonCompound = new QRadioButton(QStringLiteral("&Compound"), GroupBoxMessageType);
    RadioButtonCompound->setObjectName(QStringLiteral("RadioButtonCompound"));
    auto* types = new QVBoxLayout(GroupBoxMessageType);
    types->addWidget(RadioButtonSingle);
    types->addWidget(RadioButtonCompound);
    types->addStretch();

    GroupBoxIdentifiers = new QGroupBox(QStringLiteral("Identifiers"), TabSheetChannels);
    GroupBoxIdentifiers->setObjectName(QStringLiteral("GroupBoxIdentifiers"));
    StringGridIdentifiers = new QTableWidget(kMessages, 4, GroupBoxIdentifiers);
    StringGridIdentifiers->setObjectName(QStringLiteral("StringGridIdentifiers"));
    StringGridIdentifiers->setHorizontalHeaderLabels(
        {QStringLiteral("Number"), QStringLiteral("Offset"), QStringLiteral("ID"), QStringLiteral("ID Mask")});
    StringGridIdentifiers->verticalHeader()->hide();
    StringGridIdentifiers->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridIdentifiers->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are display only; identifiers are changed through the editor dialog or the Clear
    // button, which write to the record and then refill the grid.
    StringGridIdentifiers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridIdentifiers->verticalHeader()->setDefaultSectionSize(20);
    for (int column = 0; column < 4; ++column)
        StringGridIdentifiers->setColumnWidth(column, 60);
    StringGridIdentifiers->setMinimumWidth(4 * 60 + 24);
    ButtonIdChange = MakeDialogButton(QStringLiteral("Cha&nge..."), "ButtonIdChange", GroupBoxIdentifiers);
    ButtonIdClear = MakeDialogButton(QStringLiteral("Cl&ear"), "ButtonIdClear", GroupBoxIdentifiers);
    auto* ids = new QVBoxLayout(GroupBoxIdentifiers);
    ids->addWidget(StringGridIdentifiers, 1);
    auto* idButtons = new QHBoxLayout;
    idButtons->addWidget(ButtonIdChange);
    idButtons->addWidget(ButtonIdClear);
    idButtons->addStretch();
    ids->addLayout(idButtons);

    GroupBoxChannels = new QGroupBox(QStringLiteral("Channels"), TabSheetChannels);
    GroupBoxChannels->setObjectName(QStringLiteral("GroupBoxChannels"));
    StackChannels = new QStackedWidget(GroupBoxChannels);
    StackChannels->setObjectName(QStringLiteral("StackChannels"));
    // One list per message, stacked, so that each keeps its own selection. The callbacks capture m
    // by value because the loop variable is gone by the time they run.
    for (int m = 0; m < kMessages; ++m) {
        auto* list = new TToggleListBox(StackChannels);
        list->setObjectName(QStringLiteral("ListBoxChannels%1").arg(m));
        list->OnGetState = [this, m](TToggleListBox*, int item, int& state) { GetState(m, item, state); };
        list->OnStateChanging = [this, m](TToggleListBox*, int item, bool newState, bool& allow) {
            StateChanging(m, item, newState, allow);
        };
        list->OnSetState = [this, m](TToggleListBox*, int item, bool newState) { SetState(m, item, newState); };
        // The enabled state of Change and Remove depends on the selection, so each selection
        // change runs the page rules again.
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { ApplyPageRules(IsTransmit()); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { ButtonChangeClick(); });
        StackChannels->addWidget(list);
        m_lists[m] = list;
    }
    ButtonAdd = MakeDialogButton(QStringLiteral("&Add..."), "ButtonAdd", GroupBoxChannels);
    ButtonChange = MakeDialogButton(QStringLiteral("&Change..."), "ButtonChange", GroupBoxChannels);
    ButtonRemove = MakeDialogButton(QStringLiteral("Re&move"), "ButtonRemove", GroupBoxChannels);
    auto* channels = new QVBoxLayout(GroupBoxChannels);
    channels->addWidget(StackChannels, 1);
    auto* channelButtons = new QHBoxLayout;
    for (QPushButton* button : {ButtonAdd, ButtonChange, ButtonRemove})
        channelButtons->addWidget(button);
    channelButtons->addStretch();
    channels->addLayout(channelButtons);

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBoxMessageType);
    left->addWidget(GroupBoxIdentifiers, 1);
    auto* page = new QHBoxLayout(TabSheetChannels);
    page->addLayout(left);
    page->addWidget(GroupBoxChannels, 1);

    // The clicked signal fires on user action only. MessageTypeClick calls setChecked to restore a
    // refused choice, and with toggled that would call it again.
    connect(RadioButtonSingle, &QRadioButton::clicked, this, [this] { MessageTypeClick(false); });
    connect(RadioButtonCompound, &QRadioButton::clicked, this, [this] { MessageTypeClick(true); });
    connect(StringGridIdentifiers, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = StringGridIdentifiers->currentRow();
        // Skips a row that is already current, so the page rules are not run again for nothing.
        if (row >= 0 && row != m_currentMessage)
            SelectMessage(row);
    });
    connect(StringGridIdentifiers, &QTableWidget::cellDoubleClicked, this, [this] { ButtonIdChangeClick(); });
    connect(ButtonIdChange, &QPushButton::clicked, this, [this] { ButtonIdChangeClick(); });
    connect(ButtonIdClear, &QPushButton::clicked, this, [this] { ButtonIdClearClick(); });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ButtonChange, &QPushButton::clicked, this, [this] { ButtonChangeClick(); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] { ButtonRemoveClick(); });
}

// The entry stores the negative flag; this turns it round, so true means the channel is registered
// as an identifier of this template.
bool TFormCommsSetup::Generates(const DATA_INFO& entry) const
{
    return !entry.IsNotGenerated();
}

QString TFormCommsSetup::ChannelName(const DATA_INFO& entry) const
{
    // An entry has separate channel ids for the two directions, and the template's present
    // direction decides which one is shown.
    const std::int16_t id = IsTransmit() ? entry.GetTransmittedChannel() : entry.GetReceivedChannel();
    ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    return list ? AnsiToUnicode(list->GetChannelName(id, "Channel Not Found", "")) : QString();
}

// Turns a list row into a map position. This works because FillList adds rows in map order. The
// bound is the map's size and not the list's, since an empty message still shows one placeholder
// row; for that row, or for row -1, the result is end().
TFormCommsSetup::Message::iterator TFormCommsSetup::EntryAt(int message, int item)
{
    Message& entries = m_messages[message];
    if (item < 0 || item >= static_cast<int>(entries.size()))
        return entries.end();
    // Map iterators cannot jump, so this walks from the start; with at most 256 entries that costs
    // little.
    return std::next(entries.begin(), item);
}

// Rebuilds the maps from the working record, dropping what they held. The offset is the key, so
// entries come out sorted by offset whatever their slot order, and entries sharing an offset keep
// the order in which they were read.
void TFormCommsSetup::LoadMessages()
{
    for (Message& message : m_messages)
        message.clear();
    const bool transmit = IsTransmit();
    WithRecord([&](const auto& record) {
        const auto take = [&](int message, int entry) {
            const DATA_INFO info = record.GetEntry(entry);
            // Slots without a channel in the current direction are left out, so unused slots do
            // not show up as rows.
            if (info.HasChannel(transmit))
                m_messages[message].emplace(info.GetOffset(), info);
        };
        if (record.IsCompound()) {
            for (int m = 0; m < kMessages; ++m)
                for (int e = 0; e < kCompoundRoom; ++e)
                    take(m, m * kCompoundRoom + e);
        } else {
            for (int e = 0; e < kSingleRoom; ++e)
                take(0, e);
        }
    });
    for (int m = 0; m < kMessages; ++m)
        FillList(m);
    FillGrid();
}

// Rebuilds one list from its map and keeps the selected row number if it still exists, otherwise
// selects the first row. The row number is kept, not the entry, so callers that add or move an
// entry set the row themselves afterwards.
void TFormCommsSetup::FillList(int message)
{
    TToggleListBox* list = m_lists[message];
    // Clearing and refilling changes the selection, which would run ApplyPageRules on a
    // half-filled list. It would also re-enter ApplyPageRules when that method is the one emptying
    // the messages.
    const QSignalBlocker quiet(list);
    const int selected = list->currentRow();
    list->clear();
    const Message& entries = m_messages[message];
    if (entries.empty()) {
        // The placeholder is not a channel: it gets no tick box, and the disabled list is what the
        // button handlers test before they act.
        list->SetShowTicks(false);
        list->addItem(kNoChannels);
        list->setCurrentRow(-1);
        list->clearSelection();
        list->setEnabled(false);
        return;
    }
    // Ticks show whether a received channel is generated here; a transmitted channel has no such
    // choice, so its list has none.
    list->SetShowTicks(!IsTransmit());
    for (const auto& [offset, entry] : entries)
        list->addItem(ChannelName(entry));
    list->setEnabled(true);
    list->setCurrentRow(selected >= 0 && selected < list->count() ? selected : 0);
}

// Shows the identifiers held in the working record, with messages numbered from 1. An undefined
// identifier leaves its three cells blank, so it cannot be mistaken for offset 0 and ID 0000.
void TFormCommsSetup::FillGrid()
{
    for (int m = 0; m < kMessages; ++m) {
        const COMMS_MESSAGE_ID id = WithRecord([m](const auto& record) { return record.GetMessageId(m); });
        const QString cells[] = {QString::number(m + 1),
                                 id.IsDefined() ? QString::number(id.GetOffset()) : QString(),
                                 id.IsDefined() ? Hex4(id.GetIdentifier()) : QString(),
                                 id.IsDefined() ? Hex4(id.GetIdentifierMask()) : QString()};
        for (int column = 0; column < 4; ++column) {
            // A new table has no items in its cells; they are made on the first fill and reused
            // later.
            QTableWidgetItem* item = StringGridIdentifiers->item(m, column);
            if (!item) {
                item = new QTableWidgetItem;
                StringGridIdentifiers->setItem(m, column, item);
            }
            item->setText(cells[column]);
        }
    }
}

bool TFormCommsSetup::HasChannels() const
{
    for (const Message& message : m_messages)
        if (!message.empty())
            return true;
    return false;
}

// Releases the identifiers before clearing the map, since the entries are the only place here that
// tells which channels to release. The list is not refilled; EmptyMessages does that once all maps
// are empty.
void TFormCommsSetup::EmptyMessage(int message)
{
    for (const auto& [offset, entry] : m_messages[message])
        if (Generates(entry))
            m_config->RemoveIdent(entry.GetReceivedChannel());
    m_messages[message].clear();
}

void TFormCommsSetup::EmptyMessages()
{
    for (int m = 0; m < kMessages; ++m)
        EmptyMessage(m);
    for (int m = 0; m < kMessages; ++m)
        FillList(m);
}

// For a compound template, leaves only the current message's generated channels registered while a
// channel is being checked or edited, so that those of the other messages are not reported as
// allocated. Does nothing for a single message. Pair it with AfterCompound on every path, or the
// other messages stay unregistered.
void TFormCommsSetup::BeforeCompound()
{
    if (!RadioButtonCompound->isChecked())
        return;
    for (int m = 0; m < kMessages; ++m)
        for (const auto& [offset, entry] : m_messages[m])
            if (Generates(entry)) {
                if (m == m_currentMessage)
                    m_config->AddIdent(entry.GetReceivedChannel());
                else
                    m_config->RemoveIdent(entry.GetReceivedChannel());
            }
}

// Registers the generated channels of all messages again, from the maps as they are now. Entries
// added, changed or erased since BeforeCompound are therefore taken into account.
void TFormCommsSetup::AfterCompound()
{
    if (!RadioButtonCompound->isChecked())
        return;
    for (const Message& message : m_messages)
        for (const auto& [offset, entry] : message)
            if (Generates(entry))
                m_config->AddIdent(entry.GetReceivedChannel());
}

// Compares the direction and message type with those of the previous run and empties the messages
// when either has changed, because the entries belong to the old choice. The rest sets titles,
// visibility and button states from the result.
void TFormCommsSetup::ApplyPageRules(bool transmit)
{
    const bool compound = RadioButtonCompound->isChecked();
    // On the first run there is no previous state to compare with; without the m_rulesRun test,
    // freshly loaded messages could be emptied at once.
    if (m_rulesRun && transmit != m_lastTransmit && HasChannels())
        EmptyMessages();
    GroupBoxIdentifiers->setVisible(compound);
    // A single template uses message 0 only, and a template just switched to compound starts there
    // too. While it stays compound the chosen message is kept.
    if (!compound || (m_rulesRun && !m_lastCompound)) {
        m_currentMessage = 0;
        const QSignalBlocker quiet(StringGridIdentifiers);
        StringGridIdentifiers->selectRow(0);
    }
    StackChannels->setCurrentIndex(m_currentMessage);
    GroupBoxChannels->setTitle(compound ? QStringLiteral("Channels (ID %1)").arg(m_currentMessage + 1)
                                        : QStringLiteral("Channels"));
    if (m_rulesRun && compound != m_lastCompound)
        EmptyMessages();
    // Remembered only after both comparisons above, which need the old values.
    m_rulesRun = true;
    m_lastTransmit = transmit;
    m_lastCompound = compound;
    TToggleListBox* list = m_lists[m_currentMessage];
    // The limit matches the room WriteMessages has: the 17th entry of a compound message, or the
    // 257th of a single one, could not be stored.
    ButtonAdd->setEnabled(MessageSize(m_currentMessage) < (compound ? kCompoundRoom : kSingleRoom));
    const bool selected = list->isEnabled() && list->currentRow() >= 0 && !list->selectedItems().isEmpty();
    ButtonChange->setEnabled(selected);
    ButtonRemove->setEnabled(selected);
}

void TFormCommsSetup::SelectMessage(int message)
{
    if (message < 0 || message >= kMessages)
        return;
    m_currentMessage = message;
    {
        // Selecting the row by code would fire the grid's selection handler, which calls back into
        // this method.
        const QSignalBlocker quiet(StringGridIdentifiers);
        StringGridIdentifiers->selectRow(message);
    }
    ApplyControlRules();
}

// Asks first when channels would be lost, that is, when there are channels and the clicked type
// differs from the record's. A refusal puts both radio buttons back to the stored type before the
// rules run, so ApplyPageRules sees no change and keeps the channels.
void TFormCommsSetup::MessageTypeClick(bool compound)
{
    const bool stored = WithRecord([](const auto& record) { return record.IsCompound(); });
    if (HasChannels() && compound != stored) {
        const QString text = QStringLiteral("Changing the message type ")
            + (stored ? QStringLiteral("from compound to single ") : QStringLiteral("from single to compound "))
            + QStringLiteral("will remove all channels.")
            + QStringLiteral("\n\nAre you sure you want to change the message type ?");
        // No is the default button, so pressing Enter keeps the channels.
        const bool yes = ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES;
        const bool chosen = yes ? compound : stored;
        RadioButtonCompound->setChecked(chosen);
        RadioButtonSingle->setChecked(!chosen);
        (chosen ? RadioButtonCompound : RadioButtonSingle)->setFocus();
    }
    ApplyControlRules();
}

// Proposes an offset, lets the user edit a new entry and inserts it on OK only. The dialog runs
// between BeforeCompound and AfterCompound, so its view of the registered channels is that of the
// current message.
void TFormCommsSetup::ButtonAddClick()
{
    BeforeCompound();
    Message& entries = m_messages[m_currentMessage];
    const auto format = static_cast<int>(GetComboObject(*ComboBoxFormat));
    DATA_INFO entry;
    if (!entries.empty()) {
        const DATA_INFO& last = std::prev(entries.end())->second;
        const bool delimited = format == 3 || format == 4;
        // Suggests the place right after the entry with the highest offset. In the delimited
        // formats the offset counts fields, so offset 3 is followed by 4; otherwise it moves on by
        // the length, so offset 6 with length 2 gives 8.
        entry.SetOffset(static_cast<std::int16_t>(last.GetOffset() + (delimited ? 1 : last.GetLength())));
    }
    TFormCommsDetail detail(this, m_config, &entry, IsTransmit(), format);
    detail.setWindowTitle(QStringLiteral("Add Comms Channel"));
    if (ExecDialog(detail) == QDialog::Accepted) {
        const auto at = entries.emplace(entry.GetOffset(), entry);
        FillList(m_currentMessage);
        // The map decides where the entry lands, so its row is counted from the iterator rather
        // than taken as the last one.
        m_lists[m_currentMessage]->setCurrentRow(static_cast<int>(std::distance(entries.begin(), at)));
        ApplyControlRules();
    }
    // Checked even after Cancel, because the dictionary may have been edited from within the
    // dialog and the names on show would then be stale.
    if (detail.DictionaryEdited()) {
        m_channelsChanged = true;
        RefreshChannelNames();
    }
    AfterCompound();
}

void TFormCommsSetup::ButtonChangeClick()
{
    TToggleListBox* list = m_lists[m_currentMessage];
    const int row = list->currentRow();
    const auto at = EntryAt(m_currentMessage, row);
    // Also reached by a double click, which does not go through the button's enabled state, so the
    // row is checked here. Returning before BeforeCompound keeps the pair balanced.
    if (!list->isEnabled() || at == m_messages[m_currentMessage].end())
        return;
    BeforeCompound();
    // The dialog edits a copy, so Cancel leaves the map as it was.
    DATA_INFO entry = at->second;
    TFormCommsDetail detail(this, m_config, &entry, IsTransmit(), static_cast<int>(GetComboObject(*ComboBoxFormat)));
    detail.setWindowTitle(QStringLiteral("Change Comms Channel"));
    if (ExecDialog(detail) == QDialog::Accepted) {
        Message& entries = m_messages[m_currentMessage];
        int position = row;
        if (entry.GetOffset() == at->first) {
            at->second = entry;
        } else {
            // The offset is the map's key and cannot be altered in place, so the entry is taken
            // out and inserted again. With offsets 0, 2 and 4, changing the first to 6 moves it
            // from row 0 to row 2.
            entries.erase(at);
            position = static_cast<int>(std::distance(entries.begin(), entries.emplace(entry.GetOffset(), entry)));
        }
        FillList(m_currentMessage);
        list->setCurrentRow(position);
        ApplyControlRules();
    }
    if (detail.DictionaryEdited()) {
        m_channelsChanged = true;
        RefreshChannelNames();
    }
    AfterCompound();
}

// Asks for confirmation according to direction. Removing a transmitted channel only drops the
// reference, while a received one that is generated here also gives up its identifier.
void TFormCommsSetup::ButtonRemoveClick()
{
    TToggleListBox* list = m_lists[m_currentMessage];
    const int row = list->currentRow();
    const auto at = EntryAt(m_currentMessage, row);
    if (!list->isEnabled() || at == m_messages[m_currentMessage].end())
        return;
    if (IsTransmit()) {
        if (!ConfirmWarning(RemoveAssignedChannelQuestion))
            return;
    } else {
        const DATA_INFO& entry = at->second;
        if (!ConfirmClearChannel(this, entry.GetReceivedChannel(), m_config, Generates(entry)))
            return;
        if (Generates(entry)) {
            m_config->RemoveIdent(entry.GetReceivedChannel());
            m_messages[m_currentMessage].erase(at);
            // Runs after the erase, so the removed entry is not registered again. In a compound
            // template another message may still generate the same channel, and this restores its
            // identifier.
            AfterCompound();
        } else {
            m_messages[m_currentMessage].erase(at);
        }
    }
    if (IsTransmit())
        m_messages[m_currentMessage].erase(at);
    FillList(m_currentMessage);
    const int left = MessageSize(m_currentMessage);
    // Keeps the selection near the removed row: removing row 3 of four leaves three, so row 2 is
    // selected.
    if (left > 0)
        list->setCurrentRow(std::min(row, left - 1));
    ApplyControlRules();
}

void TFormCommsSetup::ButtonIdChangeClick()
{
    const int row = StringGridIdentifiers->currentRow();
    if (row < 0 || row >= kMessages)
        return;
    COMMS_MESSAGE_ID id = WithRecord([row](const auto& record) { return record.GetMessageId(row); });
    TFormCommsMessageID editor(this, &id);
    // Takes effect in the working record at once, unlike channel edits, which wait in the maps for
    // WriteMessages.
    if (ExecDialog(editor) == QDialog::Accepted)
        WithRecord([row, &id](auto& record) { record.SetMessageId(row, id); });
    FillGrid();
}

void TFormCommsSetup::ButtonIdClearClick()
{
    const int row = StringGridIdentifiers->currentRow();
    if (row < 0 || row >= kMessages)
        return;
    if (ShowMessageBox(QStringLiteral("Are you sure you want to clear the selected identifier ?"), windowTitle(),
                       MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2)
        != IDYES)
        return;
    WithRecord([row](auto& record) { record.SetMessageId(row, COMMS_MESSAGE_ID()); });
    FillGrid();
}

// Returns the tail of a sentence with a leading space, to follow a channel name or "This channel".
// It has no full stop; the callers add their own.
QString TFormCommsSetup::AllocationText(std::int16_t channel) const
{
    CCfgChanDescList* descs = m_config ? m_config->GetChanDescList() : nullptr;
    const CCfgChanDescList::CFound desc = descs ? descs->Find(channel) : nullptr;
    if (desc && !desc->GetDescription().empty())
        return QStringLiteral(" is already allocated to ") + AnsiToUnicode(desc->GetDescription());
    return QStringLiteral(" is already allocated");
}

void TFormCommsSetup::GetState(int message, int item, int& state)
{
    const auto at = EntryAt(message, item);
    if (at == m_messages[message].end()) {
        state = 0;
        return;
    }
    state = IsTransmit() || Generates(at->second) ? 1 : 0;
}

// Called before a tick changes, and may veto it. Unticking is not checked against other
// allocations; ticking is refused when the channel is already registered elsewhere.
void TFormCommsSetup::StateChanging(int message, int item, bool newState, bool& allow)
{
    const auto at = EntryAt(message, item);
    if (at == m_messages[message].end()) {
        allow = false;
        return;
    }
    BeforeCompound();
    const std::int16_t channel = at->second.GetReceivedChannel();
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    // Despite how the name reads, true is handled here as the channel being taken already.
    if (newState && helper && helper->IsChannelAvailable(channel)) {
        Inform(QStringLiteral("This channel") + AllocationText(channel)
                   + QStringLiteral(".\nSelect a different channel or remove the other reference."),
               MB_ICONINFORMATION);
        allow = false;
    }
    AfterCompound();
}

// Keeps the entry's flag and the configuration's identifier in step; changing one without the
// other would make later releases wrong.
void TFormCommsSetup::SetState(int message, int item, bool newState)
{
    const auto at = EntryAt(message, item);
    if (at == m_messages[message].end())
        return;
    DATA_INFO& entry = at->second;
    if (newState && !IsTransmit()) {
        m_config->AddIdent(entry.GetReceivedChannel());
        entry.SetNotGenerated(false);
    } else {
        m_config->RemoveIdent(entry.GetReceivedChannel());
        entry.SetNotGenerated(true);
    }
}

// Works on the record and not on the maps, so LoadMessages has to run afterwards for the changed
// flags to reach the lists. Each generated channel that is already allocated is reported, and its
// entry is kept but no longer generates the channel.
void TFormCommsSetup::MarkAllocatedOnLoad()
{
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    WithRecord([&](auto& record) {
        for (int e = 0; e < record.kEntryCount; ++e) {
            DATA_INFO entry = record.GetEntry(e);
            const std::int16_t channel = entry.GetReceivedChannel();
            if (entry.IsNotGenerated() || channel <= 0)
                continue;
            if (helper && helper->IsChannelAvailable(channel)) {
                const QString name = list ? AnsiToUnicode(list->GetChannelName(channel, "Channel Not Found", ""))
                                          : QString();
                QString text = name + AllocationText(channel);
                // Only the form without a description, which ends in "allocated", gets a full stop
                // here.
                if (!text.endsWith(QLatin1Char('.')) && text.endsWith(QStringLiteral("allocated")))
                    text += QLatin1Char('.');
                Inform(text, MB_ICONINFORMATION);
                entry.SetNotGenerated(true);
                // The entry was taken as a copy, so the flag is lost unless it is written back.
                record.SetEntry(e, entry);
            } else {
                m_config->RemoveIdent(channel);
            }
        }
    });
}

// Checks lengths and offsets against the chosen format and stops at the first bad entry, after
// bringing up the channel page so the user can see it. Formats 3 and 4 have no rule here.
bool TFormCommsSetup::CheckChannels()
{
    const auto format = static_cast<int>(GetComboObject(*ComboBoxFormat));
    const bool compound = RadioButtonCompound->isChecked();
    if (format == 5) {
        for (int m = 0; m < (compound ? kMessages : 1); ++m)
            for (const auto& [offset, entry] : m_messages[m]) {
                const int length = entry.GetLength();
                // Both values must be even and the length not zero: length 4 at offset 6 passes,
                // while length 2 at offset 3 is reported.
                if (length != 0 && length % 2 == 0 && entry.GetOffset() % 2 == 0)
                    continue;
                PageControl->setCurrentWidget(TabSheetChannels);
                Inform(QStringLiteral("When using the ") + QString::fromLatin1(FormatName(5))
                           + QStringLiteral(" format the length and offset field for all channels must be a multiple "
                                            "of 2.\nPlease check the length and offset for the '")
                           + ChannelName(entry) + QStringLiteral("' channel.\n\nNOTE: If you require a length and/or "
                                                                 "offset that are not a multiple of 2, use the ")
                           + QString::fromLatin1(FormatName(0)) + QStringLiteral(" format instead."),
                       MB_ICONWARNING);
                return false;
            }
    }
    if (format == 0 || format == 1 || format == 2) {
        const QString rule = format == 0 ? QStringLiteral("1,2 or 4")
                             : format == 1 ? QStringLiteral("in the range of 1-8")
                                           : QStringLiteral("in the range of 1-16");
        for (int m = 0; m < kMessages; ++m)
            for (const auto& [offset, entry] : m_messages[m]) {
                const int length = entry.GetLength();
                const bool valid = format == 0 ? (length == 1 || length == 2 || length == 4)
                                   : format == 1 ? (length >= 1 && length <= 8)
                                                 : (length >= 1 && length <= 16);
                if (valid)
                    continue;
                PageControl->setCurrentWidget(TabSheetChannels);
                ShowMessageBox(QStringLiteral("When using the ") + QString::fromLatin1(FormatName(format))
                                   + QStringLiteral(" format, the length field for all channels must be \n") + rule
                                   + QStringLiteral(".") + QStringLiteral(" Please check the length for the '")
                                   + ChannelName(entry) + QStringLiteral("' channel.\n"),
                               QStringLiteral("Value out of range"), MB_OK);
                return false;
            }
    }
    return true;
}

// Clears entry fields that the chosen format does not use. It changes the maps only, so it has to
// run before WriteMessages for the record to receive the result.
void TFormCommsSetup::NormaliseEntries()
{
    const auto format = static_cast<int>(GetComboObject(*ComboBoxFormat));
    for (Message& message : m_messages)
        for (auto& [offset, entry] : message) {
            const int length = entry.GetLength();
            // Two binary bytes or four hex digits hold at most 16 bits, so the upper half of the
            // mask has nothing to act on. Longer values keep it.
            if ((format == 0 && (length == 1 || length == 2)) || (format == 1 && length >= 1 && length <= 4)) {
                entry.SetMaskHigh(0);
            } else if (format == 3) {
                entry.SetLength(0);
                entry.SetMaskHigh(0);
            } else if (format == 5) {
                entry.SetLength(2);
                entry.SetMaskHigh(0);
                entry.SetSignBit(0);
            } else if (format == 2 || format == 4) {
                entry.SetMaskHigh(0);
                entry.SetSignBit(0);
            }
        }
}

// Replaces the record's entries with the maps' contents, packed from the start of each message's
// slots in offset order. Gaps in the old slot layout are not kept.
void TFormCommsSetup::WriteMessages()
{
    const bool compound = RadioButtonCompound->isChecked();
    WithRecord([&](auto& record) {
        // Without this, old entries would remain behind the new ones whenever a message has become
        // shorter.
        record.ClearEntries();
        for (int m = 0; m < (compound ? kMessages : 1); ++m) {
            const int room = compound ? kCompoundRoom : kSingleRoom;
            int written = 0;
            for (const auto& [offset, entry] : m_messages[m]) {
                // Entries beyond the room are dropped. In a compound record a 17th entry would
                // otherwise land in the first slot of the next message.
                if (written == room)
                    break;
                // The same slot layout as in LoadMessages. For a single message m is 0, so the
                // slots simply run from 0 to 255.
                record.SetEntry(m * kCompoundRoom + written, entry);
                ++written;
            }
            record.SetChannelCount(m, written);
        }
    });
}
