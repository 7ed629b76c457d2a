/*
 * Shows and edits the communications sections of one interface, either a serial port or a CAN bus,
 * directly in a settings block owned by the caller. SetupCan or SetupSerial must run first,
 * because they supply the block that the other methods read. Each section is read from the block
 * as a copy, changed, and written back whole. List rows carry a number that joins an interface
 * mark and a slot, and this number passes from the selection through to the channel list, the
 * buttons and the edit dialog. Changes to the sections end in a refill of the list, which also
 * recomputes the channel lines and the enabled buttons.
 */
#include "commssetup/windows/frame_comms_template.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/controls/toggle_list_box.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list.h"
#include "channels/references/cfg_chan_desc_list.h"
#include "commssetup/device_comms_filer.h"
#include "commssetup/panel_studio_seam.h"
#include "commssetup/windows/baud_rate_entry.h"
#include "commssetup/windows/comms_file_access.h"
#include "commssetup/windows/form_comms_setup.h"
#include "config/comms_device_type_list.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/interface_id.h"
#include "device/slave_devices_mgr.h"
#include "foundation/file_utils.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr std::size_t kSerialBytes = RS232_COMMS_SETUP::kBytes;
constexpr std::size_t kCanBytes = CAN_COMMS_SETUP::kBytes;
// The block starts with four serial records, and the CAN records follow directly after them.
constexpr std::size_t kCanTemplatesAt = 4 * kSerialBytes;
// The CAN slots are one pool shared by all buses. A record belongs to a bus through its own bus
// field, not through its position.
constexpr int kCanSlots = 64;
// A slot number is kept together with one of these marks in a single int. CAN slot 5 is 0x6005,
// and masking it with 0x1FFF gives 5 back. The CAN mark doesn't contain the bit 0x8000, so testing
// that bit alone tells the two kinds apart, and -1 remains free to mean no slot.
constexpr int kSerialMark = 0x8000;
constexpr int kCanMark = 0x6000;
constexpr int kSlotBits = 0x1FFF;
// CAN device type whose templates the program makes itself and the user may not edit.
constexpr std::int16_t kUneditableCanType = 22;
// The diagnostic channels of the first six CAN slots, in slot order.
constexpr std::int16_t kSlotDiagnosticChannels[] = {7289, 7290, 7291, 7292, 7293, 7435};

// The position in this table is the value stored in the bus rate word, so reordering the entries
// would change the meaning of stored settings.
const char* const kCanRates[] = {"Default", "1M", "500K", "250K", "125K", "66K", "33K"};
const QString kNoChannels = QStringLiteral("(No Channels selected)");
const QString kChannelNotFound = QStringLiteral("Channel Not Found");

// Pads with zeros to eight upper-case digits, so 0x7ff becomes 000007FF. The caller adds the 0x.
QString Hex8(std::uint32_t value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// Decides whether a record counts as a section or as a free slot. A name, a device type or a
// channel count is enough. The bus, the base address and the baud rate are not looked at, so a
// record holding nothing but those is still free.
template <class Record>
bool RecordHasContent(const Record& setup)
{
    if (!setup.GetName().empty() || setup.GetDeviceType() != 0)
        return true;
    // The raw counts: a stray count of another message type still counts.
    if (setup.GetChannelCount(0) != 0)
        return true;
    // Message 0 was tested above, so the remaining fifteen messages of a compound record start at
    // 1.
    if (setup.IsCompound())
        for (int m = 1; m < 16; ++m)
            if (setup.GetChannelCount(m) != 0)
                return true;
    return false;
}

// The entries of the record in use, walking the messages by their counts.
template <class Record>
std::vector<int> UsedEntries(const Record& setup)
{
    // Entry numbers are fixed positions: message m of a compound record owns the entries from 16 *
    // m on. With a count of 3 in message 2, the result includes 32, 33 and 34. A record that isn't
    // compound uses the count of message 0 alone.
    std::vector<int> entries;
    if (setup.IsCompound()) {
        for (int m = 0; m < 16; ++m)
            for (int e = 0; e < setup.GetChannelCount(m); ++e)
                entries.push_back(16 * m + e);
    } else {
        for (int e = 0; e < setup.GetChannelCount(0); ++e)
            entries.push_back(e);
    }
    return entries;
}

} // namespace

// Builds the controls and connects them, but holds no settings yet. The handlers work on the block
// given later by SetupCan or SetupSerial.
TFrameCommsTemplate::TFrameCommsTemplate(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TFrameCommsTemplate"));
    // The caption of the frame's message boxes.
    setWindowTitle(QStringLiteral("Communications Setup"));
    LabelSections = new QLabel(QStringLiteral("Sections :"), this);
    LabelSections->setObjectName(QStringLiteral("LabelSections"));
    LabelAvailable = new QLabel(QStringLiteral("<available slots>"), this);
    LabelAvailable->setObjectName(QStringLiteral("LabelAvailable"));
    ListViewSelector = MakeReportListView(this, "ListViewSelector", {QStringLiteral("#"), QStringLiteral("Name")}, 40);
    ListViewSelector->setAccessibleName(QStringLiteral("Sections"));
    // Both objects are watched because Qt sends key presses to the list itself, but context menu
    // events to its viewport.
    ListViewSelector->installEventFilter(this);
    ListViewSelector->viewport()->installEventFilter(this);
    ButtonSelect = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelect", this);
    ButtonNew = MakeDialogButton(QStringLiteral("&New..."), "ButtonNew", this);
    ButtonEdit = MakeDialogButton(QStringLiteral("&Edit..."), "ButtonEdit", this);
    ButtonRemove = MakeDialogButton(QStringLiteral("&Remove"), "ButtonRemove", this);
    ButtonRemoveAll = MakeDialogButton(QStringLiteral("Remo&ve All"), "ButtonRemoveAll", this);
    ButtonMoveUp = MakeDialogButton(QStringLiteral("\u25B2"), "ButtonMoveUp", this);
    ButtonMoveUp->setToolTip(QStringLiteral("Move Up"));
    ButtonMoveDown = MakeDialogButton(QStringLiteral("\u25BC"), "ButtonMoveDown", this);
    ButtonMoveDown->setToolTip(QStringLiteral("Move Down"));
    LabelChannels = new QLabel(QStringLiteral("Channels :"), this);
    LabelChannels->setObjectName(QStringLiteral("LabelChannels"));
    ListBoxChannels = new TToggleListBox(this);
    ListBoxChannels->setObjectName(QStringLiteral("ListBoxChannels"));
    ListBoxChannels->setAccessibleName(QStringLiteral("Channels"));
    GroupBoxOptions = new QGroupBox(QStringLiteral("Options"), this);
    GroupBoxOptions->setObjectName(QStringLiteral("GroupBoxOptions"));
    const auto label = [this](const QString& caption, const char* name) {
        auto* l = new QLabel(caption, GroupBoxOptions);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto combo = [this](const char* name) {
        auto* c = new TStdComboBox(GroupBoxOptions);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    LabelInterfaceType = label(QStringLiteral("Mode :"), "LabelInterfaceType");
    ComboBoxInterfaceType = combo("ComboBoxInterfaceType");
    LabelCANRate = label(QStringLiteral("Rate :"), "LabelCANRate");
    ComboBoxCANRate = combo("ComboBoxCANRate");
    LabelRS232BaudRate = label(QStringLiteral("Rate :"), "LabelRS232BaudRate");
    ComboBoxRS232BaudRate = combo("ComboBoxRS232BaudRate");
    // The rate can also be typed, so the handler below follows the text and not the chosen index.
    ComboBoxRS232BaudRate->setEditable(true);
    LabelActualBaud = label(QStringLiteral("Actual : 115200"), "LabelActualBaud");
    auto* options = new QHBoxLayout(GroupBoxOptions);
    for (QWidget* control : {static_cast<QWidget*>(LabelInterfaceType), static_cast<QWidget*>(ComboBoxInterfaceType),
                             static_cast<QWidget*>(LabelCANRate), static_cast<QWidget*>(ComboBoxCANRate),
                             static_cast<QWidget*>(LabelRS232BaudRate), static_cast<QWidget*>(ComboBoxRS232BaudRate)})
        options->addWidget(control);
    // 12 pixels right of the baud rate list.
    options->addSpacing(12 - options->spacing());
    options->addWidget(LabelActualBaud);
    options->addStretch();
    LabelInterfaceType->hide();
    ComboBoxInterfaceType->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* menuEdit = PopupMenu1->addAction(QStringLiteral("&Edit..."));
    QAction* menuRemove = PopupMenu1->addAction(QStringLiteral("Remove"));
    connect(menuEdit, &QAction::triggered, this, [this] { ButtonEditClick(); });
    connect(menuRemove, &QAction::triggered, this, [this] { ButtonRemoveClick(); });
    // UpdateAvailable keeps only the buttons current, so the menu copies their state each time it
    // opens.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this, menuEdit, menuRemove] {
        menuEdit->setEnabled(ButtonEdit->isEnabled());
        menuRemove->setEnabled(ButtonRemove->isEnabled());
    });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {ButtonSelect, ButtonNew, ButtonEdit, ButtonRemove, ButtonRemoveAll})
        buttons->addWidget(button);
    auto* moves = new QHBoxLayout;
    moves->addWidget(ButtonMoveUp);
    moves->addWidget(ButtonMoveDown);
    buttons->addLayout(moves);
    buttons->addStretch();
    auto* header = new QHBoxLayout;
    header->addWidget(LabelSections);
    header->addStretch();
    header->addWidget(LabelAvailable);
    auto* left = new QVBoxLayout;
    left->addLayout(header);
    left->addWidget(ListViewSelector, 1);
    left->addWidget(LabelChannels);
    left->addWidget(ListBoxChannels, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(GroupBoxOptions);

    // The tick is not stored in the list. It is worked out from the block whenever the list asks,
    // so a changed record shows its new state without a second copy to keep in step.
    ListBoxChannels->OnGetState = [this](TToggleListBox*, int item, int& state) { state = GroupState(item); };
    // A greyed line (some entries generate, some not) is ticked by a toggle.
    ListBoxChannels->OnStateChanging = [this](TToggleListBox*, int item, bool newState, bool& allow) {
        // This also refuses the placeholder line of an empty channel list: the line exists in the
        // list box, but m_groups is empty, so item 0 is already out of range.
        if (item < 0 || item >= static_cast<int>(m_groups.size())) {
            allow = false;
            return;
        }
        // A greyed line generates its channel already: nothing else to ask.
        if (GroupState(item) == 2)
            return;
        const std::int16_t channel = m_groups[item].channel;
        // Unticking stops the channel from being generated, so the user's answer decides whether
        // it goes ahead.
        if (!newState) {
            allow = ConfirmClearChannel(window(), channel, m_config, true);
            return;
        }
        // Despite its name, a true result from IsChannelAvailable is handled here as the channel
        // being in use already, and the tick is refused with a message that names the holder when
        // a description is found.
        CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
        if (helper && helper->IsChannelAvailable(channel)) {
            CCfgChanDescList* descs = m_config->GetChanDescList();
            const CCfgChanDescList::CFound desc = descs ? descs->Find(channel) : nullptr;
            Inform((desc && !desc->GetDescription().empty()
                        ? QStringLiteral("This channel is already allocated to ") + AnsiToUnicode(desc->GetDescription())
                        : QStringLiteral("This channel is already allocated"))
                   + QStringLiteral(".\nSelect a different channel or remove the other reference."));
            allow = false;
        }
    };
    ListBoxChannels->OnSetState = [this](TToggleListBox*, int item, bool newState) {
        if (item < 0 || item >= static_cast<int>(m_groups.size()) || m_shownSlotData < 0)
            return;
        // A toggle of a greyed line is turned into a tick whatever new state the list proposes.
        // This must be read before the entries are changed, since GroupState looks at the block.
        newState = newState || GroupState(item) == 2;
        const CListItemState& group = m_groups[item];
        // Takes the record by value and returns the changed copy, so that one body serves both
        // record types. Nothing reaches the block until the result is passed to SetSerial or
        // SetCan below.
        const auto apply = [&](auto setup) {
            // One line can stand for several entries with the same channel, and all of them get
            // the same state.
            for (int e : group.entries) {
                DATA_INFO entry = setup.GetEntry(e);
                entry.SetNotGenerated(!newState);
                setup.SetEntry(e, entry);
                if (newState)
                    m_config->AddIdent(group.channel);
                else
                    m_config->RemoveIdent(group.channel);
            }
            return setup;
        };
        if (m_serial)
            SetSerial(apply(Serial()));
        else
            SetCan(m_shownSlotData & kSlotBits, apply(Can(m_shownSlotData & kSlotBits)));
    };

    connect(ListViewSelector, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChange(); });
    // A double click takes the same path as the button, and ButtonEditClick checks that editing is
    // allowed.
    connect(ListViewSelector, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonEditClick(); });
    connect(ButtonSelect, &QPushButton::clicked, this, [this] { ButtonSelectClick(); });
    connect(ButtonNew, &QPushButton::clicked, this, [this] { ButtonNewClick(); });
    connect(ButtonEdit, &QPushButton::clicked, this, [this] { ButtonEditClick(); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] { ButtonRemoveClick(); });
    connect(ButtonRemoveAll, &QPushButton::clicked, this, [this] { ButtonRemoveAllClick(); });
    connect(ButtonMoveUp, &QPushButton::clicked, this, [this] { ButtonMoveUpClick(); });
    connect(ButtonMoveDown, &QPushButton::clicked, this, [this] { ButtonMoveDownClick(); });
    // Qt emits activated only for a choice made by the user, so setting the index in Initialise
    // doesn't write to the block. The index itself is stored, as 16 bits.
    connect(ComboBoxCANRate, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        if (m_busRateWord)
            comms_bytes::SetInt16(m_busRateWord, static_cast<std::int16_t>(item));
    });
    // This signal also comes when the program fills the combo box. The m_filling check keeps such
    // changes from being written back as a new rate, and the empty list check keeps a rate from
    // being stored where there is no section.
    connect(ComboBoxRS232BaudRate, &QComboBox::currentTextChanged, this, [this] {
        if (!m_serial || m_filling || ListViewItemCount(ListViewSelector) == 0)
            return;
        ShowActualBaudRate(m_serialIndex, *ComboBoxRS232BaudRate, *LabelActualBaud);
        std::uint32_t baud = 0;
        ReadBaudRateEntry(*ComboBoxRS232BaudRate, baud, false);
        RS232_COMMS_SETUP setup = Serial();
        setup.SetBaudRate(baud);
        SetSerial(setup);
    });
}

// Binds the frame to one CAN bus. The pointers are kept, not copied, so the memory behind them
// must stay in place as long as the frame is used. A null busRateWord is accepted: the rate list
// then shows its first entry and choices are not stored.
void TFrameCommsTemplate::SetupCan(CDeviceConfig* config, std::uint8_t* block, std::uint8_t* busRateWord, int bus)
{
    m_config = config;
    m_block = block;
    m_busRateWord = busRateWord;
    m_serial = false;
    m_serialIndex = -1;
    m_bus = bus;
    Initialise();
}

// Binds the frame to one serial record. The index selects one of the four records at the start of
// the block, so it must lie between 0 and 3. The block must stay in place, as for SetupCan.
void TFrameCommsTemplate::SetupSerial(CDeviceConfig* config, std::uint8_t* block, int serialIndex)
{
    m_config = config;
    m_block = block;
    m_busRateWord = nullptr;
    m_serial = true;
    m_serialIndex = serialIndex;
    Initialise();
}

void TFrameCommsTemplate::Initialise()
{
    LabelCANRate->setVisible(!m_serial);
    ComboBoxCANRate->setVisible(!m_serial);
    LabelRS232BaudRate->setVisible(m_serial);
    ComboBoxRS232BaudRate->setVisible(m_serial);
    LabelActualBaud->setVisible(m_serial);
    if (!m_serial) {
        // Clearing first lets the frame be set up again without doubling the rates.
        ComboBoxCANRate->clear();
        for (const char* rate : kCanRates)
            ComboBoxCANRate->addItem(QString::fromLatin1(rate));
        // The stored word is used as a list index, so a value of 2 shows 500K.
        ComboBoxCANRate->setCurrentIndex(m_busRateWord ? comms_bytes::Int16(m_busRateWord) : 0);
    }
    FullRefresh();
}

// Returns 1 when every entry of the line generates its channel, 0 when none does and 2, shown
// grey, for a mixture. With three entries of which one is marked as not generated, the count is 2
// of 3 and the result is 2. An item out of range or no shown section gives 0.
int TFrameCommsTemplate::GroupState(int item) const
{
    if (item < 0 || item >= static_cast<int>(m_groups.size()) || m_shownSlotData < 0)
        return 0;
    const CListItemState& group = m_groups[static_cast<std::size_t>(item)];
    int generating = 0;
    const auto count = [&](const auto& setup) {
        for (int e : group.entries)
            if (!setup.GetEntry(e).IsNotGenerated())
                ++generating;
    };
    if (m_serial)
        count(Serial());
    else
        count(Can(m_shownSlotData & kSlotBits));
    return generating == static_cast<int>(group.entries.size()) ? 1 : generating == 0 ? 0 : 2;
}

// Gives a fresh copy decoded from the block. Changing the copy has no effect on the settings until
// SetSerial writes it back.
RS232_COMMS_SETUP TFrameCommsTemplate::Serial() const
{
    RS232_COMMS_SETUP setup;
    setup.ReadFrom(m_block + kSerialBytes * static_cast<std::size_t>(m_serialIndex));
    return setup;
}

void TFrameCommsTemplate::SetSerial(const RS232_COMMS_SETUP& setup)
{
    setup.WriteTo(m_block + kSerialBytes * static_cast<std::size_t>(m_serialIndex));
}

// The record of slot 2, for example, starts two CAN records after the four serial ones. The slot
// must be within 0 to 63 and without its mark, because it is not checked here.
CAN_COMMS_SETUP TFrameCommsTemplate::Can(int slot) const
{
    CAN_COMMS_SETUP setup;
    setup.ReadFrom(m_block + kCanTemplatesAt + kCanBytes * static_cast<std::size_t>(slot));
    return setup;
}

// Overwrites the whole record, so callers start from Can(slot) when they mean to change a single
// field. The list doesn't notice the write; the caller refreshes it.
void TFrameCommsTemplate::SetCan(int slot, const CAN_COMMS_SETUP& setup)
{
    setup.WriteTo(m_block + kCanTemplatesAt + kCanBytes * static_cast<std::size_t>(slot));
}

bool TFrameCommsTemplate::HasContent(int slotData) const
{
    if (slotData & kSerialMark)
        return RecordHasContent(Serial());
    return RecordHasContent(Can(slotData & kSlotBits));
}

// Reads the device type from the block and not from a record in the caller's hands, so a record
// must be stored before this can answer for it.
bool TFrameCommsTemplate::IsTransmit(int slotData) const
{
    if (slotData & kSerialMark)
        return GetAsyncDeviceTypeList().IsTransmitMessage(Serial().GetDeviceType());
    const CAN_COMMS_SETUP setup = Can(slotData & kSlotBits);
    // An expander on the CAN bus carries a serial device, so the direction comes from that inner
    // device type and not from the CAN one.
    if (GetCanDeviceTypeList().IsAsyncExpander(setup.GetDeviceType()))
        return GetAsyncDeviceTypeList().IsTransmitMessage(setup.GetAsyncDeviceType());
    return GetCanDeviceTypeList().IsTransmitMessage(setup.GetDeviceType());
}

// Rebuilds everything shown from the block and selects the first row. Callers that want another
// row selected must do so afterwards.
void TFrameCommsTemplate::FullRefresh()
{
    if (m_serial) {
        const RS232_COMMS_SETUP setup = Serial();
        const bool content = RecordHasContent(setup);
        ComboBoxRS232BaudRate->setEnabled(content);
        // Filling the combo box changes its text, and without this flag the text handler would
        // store the intermediate values in the block.
        m_filling = true;
        if (content) {
            FillBaudRateList(*ComboBoxRS232BaudRate, setup.GetBaudRate());
            ShowActualBaudRate(m_serialIndex, *ComboBoxRS232BaudRate, *LabelActualBaud);
        } else {
            ComboBoxRS232BaudRate->clear();
            ComboBoxRS232BaudRate->setEditText(QString());
            LabelActualBaud->clear();
        }
        // The flag must be cleared before RefillList, which returns at once while it is set.
        m_filling = false;
    }
    RefillList();
    if (ListViewItemCount(ListViewSelector) == 0) {
        // With no rows there is nothing to select, so the shown section and the channel list are
        // reset here by hand.
        m_shownSlotData = -1;
        FillChannelList(-1);
    } else {
        ListViewSelectIndex(ListViewSelector, 0);
        SelectionChange();
    }
    UpdateAvailable();
}

void TFrameCommsTemplate::RefillList()
{
    if (m_filling)
        return;
    // Clearing and adding rows can change the selection. While the flag is set, SelectionChange
    // ignores this and doesn't work on a half-built list.
    m_filling = true;
    ListViewClear(ListViewSelector);
    const auto add = [this](int number, const std::string& name, int data, int image) {
        const int row = ListViewItemCount(ListViewSelector);
        // The marked slot number itself is stored in the pointer field; it is not an address.
        // SelectedData and SelectSlot cast it back.
        ListViewSetCell(ListViewSelector, row, 0, QString::number(number), reinterpret_cast<void*>(std::intptr_t {data}));
        ListViewSetCell(ListViewSelector, row, 1, AnsiToUnicode(name), nullptr);
        ListViewSetCellImage(ListViewSelector, row, 0, image);
    };
    if (m_serial) {
        const RS232_COMMS_SETUP setup = Serial();
        if (RecordHasContent(setup))
            add(1, setup.GetName(), m_serialIndex + kSerialMark, 0);
    } else {
        // The number shown counts the sections of this bus, while the row's data holds the real
        // slot. Used slots 3 and 7 appear as 1 and 2 with the data 0x6003 and 0x6007, so a row
        // number must not be used as a slot.
        int number = 0;
        for (int slot = 0; slot < kCanSlots; ++slot) {
            const CAN_COMMS_SETUP setup = Can(slot);
            if (setup.GetCanBus() == m_bus && RecordHasContent(setup))
                add(++number, setup.GetName(), slot + kCanMark, 1);
        }
    }
    m_filling = false;
}

// Returns the marked slot number of the selected row, or -1 without a selection. Callers test for
// a negative value before they mask it.
int TFrameCommsTemplate::SelectedData() const
{
    const int index = ListViewSelectedIndex(ListViewSelector);
    if (index < 0)
        return -1;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(ListViewItemData(ListViewSelector, index)));
}

// Finds the row by its marked slot number, since row positions shift as sections come and go. If
// no row matches, the selection stays as it is.
void TFrameCommsTemplate::SelectSlot(int slotData)
{
    for (int i = 0; i < ListViewItemCount(ListViewSelector); ++i)
        if (static_cast<int>(reinterpret_cast<std::intptr_t>(ListViewItemData(ListViewSelector, i))) == slotData) {
            ListViewSelectIndex(ListViewSelector, i);
            ListViewSelector->scrollToItem(ListViewItemAt(ListViewSelector, i));
            ListViewSelector->setFocus();
            // Called directly as well, so that the channels and buttons are brought up to date
            // even if the row was selected already and no signal comes. Running it twice gives the
            // same result.
            SelectionChange();
            return;
        }
}

void TFrameCommsTemplate::SelectionChange()
{
    if (m_filling)
        return;
    const int data = SelectedData();
    // Set before the channel list is filled, because the tick callbacks read the entries of the
    // section named here.
    m_shownSlotData = data;
    FillChannelList(data);
    UpdateAvailable();
}

// Shows one line per channel, not per entry, in the order in which the channels first occur. If
// entries 0, 1 and 2 hold the channels 10, 12 and 10, there are two lines, the first with entries
// 0 and 2 and the second with entry 1. A negative slotData empties the list.
void TFrameCommsTemplate::FillChannelList(int slotData)
{
    m_groups.clear();
    ListBoxChannels->clear();
    if (slotData < 0) {
        LabelChannels->setText(QStringLiteral("Channels :"));
        return;
    }
    const bool transmit = IsTransmit(slotData);
    LabelChannels->setText(transmit ? QStringLiteral("Transmitted Channels :") : QStringLiteral("Received Channels :"));
    ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    const auto build = [&](const auto& setup) {
        for (int e : UsedEntries(setup)) {
            const DATA_INFO entry = setup.GetEntry(e);
            // An entry is read as a transmitted or a received channel according to the direction
            // of its section.
            const std::int16_t channel = transmit ? entry.GetTransmittedChannel() : entry.GetReceivedChannel();
            auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                      [channel](const CListItemState& g) { return g.channel == channel; });
            if (group == m_groups.end()) {
                CListItemState state;
                state.channel = channel;
                state.name = list ? list->GetChannelName(channel, UnicodeToAnsi(kChannelNotFound), "") : std::string();
                m_groups.push_back(state);
                group = std::prev(m_groups.end());
            }
            group->entries.push_back(e);
        }
    };
    if (slotData & kSerialMark)
        build(Serial());
    else
        build(Can(slotData & kSlotBits));
    // The placeholder is a list line without a group behind it, so the list is disabled and its
    // ticks are hidden.
    if (m_groups.empty()) {
        ListBoxChannels->SetShowTicks(false);
        ListBoxChannels->addItem(kNoChannels);
        ListBoxChannels->setCurrentRow(-1);
        ListBoxChannels->setEnabled(false);
        return;
    }
    ListBoxChannels->setEnabled(true);
    // Ticks control whether a received channel is generated, so transmitted channels are listed
    // without them. Both settings are made again on each fill because the placeholder case may
    // have changed them.
    ListBoxChannels->SetShowTicks(!transmit);
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        auto* item = new QListWidgetItem(AnsiToUnicode(m_groups[i].name), ListBoxChannels);
        item->setData(kItemObjectRole, static_cast<int>(i));
    }
}

// Finds the nearest used slot of the same bus in the direction of step, which must not be 0. If
// slots 2 and 5 are in use on this bus and slot 3 on another, the neighbour of 2 with step +1 is
// 5. Returns -1 when the end of the slots is reached.
int TFrameCommsTemplate::NeighbourSlot(int slot, int step) const
{
    for (int other = slot + step; other >= 0 && other < kCanSlots; other += step) {
        const CAN_COMMS_SETUP setup = Can(other);
        if (setup.GetCanBus() == m_bus && RecordHasContent(setup))
            return other;
    }
    return -1;
}

// Recomputes the free count and the state of the buttons from the block and the current selection.
// It has to run after the list is filled, since it asks for the selected row.
void TFrameCommsTemplate::UpdateAvailable()
{
    int free = 0;
    if (m_serial) {
        free = RecordHasContent(Serial()) ? 0 : 1;
    } else {
        // Slots used by other buses reduce the count too, because all buses draw on the same 64.
        free = kCanSlots;
        for (int slot = 0; slot < kCanSlots; ++slot)
            if (RecordHasContent(Can(slot)))
                --free;
    }
    LabelAvailable->setText(QString::number(free) + QStringLiteral(" available"));
    ButtonNew->setEnabled(free > 0);
    ButtonSelect->setEnabled(free > 0);
    const int data = SelectedData();
    bool edit = false;
    // A serial section can always be edited once selected. On CAN, the templates made by the
    // program are excluded, though they can still be removed.
    if (data >= 0)
        edit = (data & kSerialMark) || Can(data & kSlotBits).GetDeviceType() != kUneditableCanType;
    ButtonEdit->setEnabled(edit);
    ButtonRemove->setEnabled(data >= 0);
    const bool can = !m_serial && data >= 0;
    ButtonMoveUp->setEnabled(can && NeighbourSlot(data & kSlotBits, -1) >= 0);
    ButtonMoveDown->setEnabled(can && NeighbourSlot(data & kSlotBits, +1) >= 0);
    // Unlike the free count, this looks at the sections of this bus alone, since Remove All leaves
    // other buses untouched.
    bool any = false;
    if (m_serial) {
        any = RecordHasContent(Serial());
    } else {
        for (int slot = 0; slot < kCanSlots && !any; ++slot) {
            const CAN_COMMS_SETUP setup = Can(slot);
            any = setup.GetCanBus() == m_bus && RecordHasContent(setup);
        }
    }
    ButtonRemoveAll->setEnabled(any);
    ButtonMoveUp->setVisible(!m_serial);
    ButtonMoveDown->setVisible(!m_serial);
}

// Returns the lowest free slot with its interface mark, ready for use as slotData, or -1 when
// there is none. A serial port has a single record, so it is either free or full.
int TFrameCommsTemplate::FreeSlot() const
{
    if (m_serial)
        return RecordHasContent(Serial()) ? -1 : m_serialIndex + kSerialMark;
    for (int slot = 0; slot < kCanSlots; ++slot)
        if (!RecordHasContent(Can(slot)))
            return slot + kCanMark;
    return -1;
}

void TFrameCommsTemplate::Inform(const QString& text)
{
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
}

// Settles the received channels of a record that was just loaded. Where a channel is in use
// already, the user is told and the entry is marked as not generated. Only the record passed in is
// changed, so the caller must store it again afterwards.
template <class Record>
void TFrameCommsTemplate::CheckLoadedAllocation(Record& setup)
{
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    // Goes through all entry positions and not just those within the message counts. Entries that
    // don't generate, or have no positive channel number, are passed over.
    for (int e = 0; e < setup.kEntryCount; ++e) {
        DATA_INFO entry = setup.GetEntry(e);
        const std::int16_t channel = entry.GetReceivedChannel();
        if (entry.IsNotGenerated() || channel <= 0)
            continue;
        if (helper && helper->IsChannelAvailable(channel)) {
            CCfgChanDescList* descs = m_config->GetChanDescList();
            const CCfgChanDescList::CFound desc = descs ? descs->Find(channel) : nullptr;
            const QString name =
                list ? AnsiToUnicode(list->GetChannelName(channel, UnicodeToAnsi(kChannelNotFound), "")) : QString();
            Inform(name
                   + (desc && !desc->GetDescription().empty()
                          ? QStringLiteral(" is already allocated to ") + AnsiToUnicode(desc->GetDescription())
                          : QStringLiteral(" is already allocated.")));
            entry.SetNotGenerated(true);
            setup.SetEntry(e, entry);
        } else {
            m_config->RemoveIdent(channel);
        }
    }
}

// Looks for another used template on the same bus with the same base address. With sameKind set, a
// standard and an extended identifier of equal value, say 0x120, do not clash; without it they do.
// The slot itself is skipped, or a section would clash with its own stored copy. The owner is
// filled in only when the result is true.
bool TFrameCommsTemplate::BaseAddressConflict(const CAN_COMMS_SETUP& setup, int slot, bool sameKind,
                                              QString& owner) const
{
    for (int other = 0; other < kCanSlots; ++other) {
        if (other == slot)
            continue;
        const CAN_COMMS_SETUP used = Can(other);
        if (!IsCommsTemplateInUse(used) || used.GetCanBus() != setup.GetCanBus())
            continue;
        if (sameKind && used.IsExtended() != setup.IsExtended())
            continue;
        if (used.GetBaseAddress() == setup.GetBaseAddress()) {
            owner = AnsiToUnicode(used.GetName());
            return true;
        }
    }
    return false;
}

// Tries 0x100, 0x110 and so on up to 0x7F0, the last step within the standard identifiers, and
// returns the first address that is not kept back or taken. Returns 0 when none is left.
std::uint32_t TFrameCommsTemplate::FreeBaseAddress(int slot) const
{
    constexpr std::uint32_t kFirst = 0x100;
    constexpr std::uint32_t kStep = 0x10;
    constexpr std::uint32_t kLastStandard = 0x7FF;
    // Without a slave devices manager both limits stay at -1, a range that no candidate can fall
    // into.
    std::int32_t low = -1, high = -1;
    if (const auto* slaves = InterfaceOf<ISlaveDevicesMgr>(m_config ? m_config->GetRootDevice() : nullptr)) {
        low = slaves->GetBusBaseId(static_cast<std::uint16_t>(m_bus));
        high = low + slaves->GetBusIdSpan();
    }
    // The limits are inclusive. On bus 0, if 0x200 is taken, the next address considered is 0x350,
    // because 0x210 to 0x340 are skipped.
    for (std::uint32_t address = kFirst; address <= kLastStandard; address += kStep) {
        const auto at = static_cast<std::int32_t>(address);
        // Past the peripherals' identifiers, and on bus 0 past those the
        // logger keeps for itself.
        if ((at >= low && at <= high) || (m_bus == 0 && address >= 0x210 && address <= 0x340))
            continue;
        bool taken = false;
        for (int other = 0; other < kCanSlots && !taken; ++other) {
            const CAN_COMMS_SETUP used = Can(other);
            // The kind of identifier is not compared, so an address used by an extended template
            // is passed over as well.
            taken = other != slot && IsCommsTemplateInUse(used) && used.GetCanBus() == m_bus &&
                used.GetBaseAddress() == address;
        }
        if (!taken)
            return address;
    }
    return 0;
}

// Applies to extended identifiers only. Without a seam, a configuration or Panel Studio channels,
// nothing counts as reserved.
bool TFrameCommsTemplate::PanelStudioReserved(const CAN_COMMS_SETUP& setup) const
{
    const IPanelStudioSeam* seam = GetPanelStudioSeam();
    if (!setup.IsExtended() || !seam || !m_config)
        return false;
    const std::unique_ptr<IPanelStudioChannelsView> view = seam->Open(*m_config);
    return view && view->GetChannelCount() > 0 && view->IsReservedCanId(setup.GetCanBus(), setup.GetBaseAddress());
}

// Loads a template file into the first free slot. The file is read into a scratch record, so a
// failed read or an address conflict returns before the block is changed.
void TFrameCommsTemplate::ButtonSelectClick()
{
    const int slotData = FreeSlot();
    if (slotData < 0)
        return;
    if (!CreateCommsFiler(m_config))
        return;
    const std::string fileName = ChooseCommsFileToLoad(window(), m_serial);
    if (fileName.empty())
        return;
    const std::string title = ExtractFileTitle(fileName);
    CDeviceCommsFiler reader(m_config);
    if (m_serial) {
        RS232_COMMS_SETUP scratch;
        if (!ReadCommsFile(fileName, windowTitle(), [&](std::istream& in) { reader.ReadRs232File(scratch, in); }))
            return;
        scratch.SetName(title);
        // The diagnostic channel of the old record must be released before SetSerial overwrites
        // that record, because it is read from the block.
        m_config->RemoveIdent(Serial().GetDiagnosticChannel());
        SetSerial(scratch);
        m_config->AddIdent(scratch.GetDiagnosticChannel());
        // IsTransmit reads the block, which is why the record is stored before this test.
        // CheckLoadedAllocation may then turn entries off in the scratch copy, so it is stored a
        // second time.
        if (!IsTransmit(slotData)) {
            CheckLoadedAllocation(scratch);
            SetSerial(scratch);
        }
    } else {
        const int slot = slotData & kSlotBits;
        CAN_COMMS_SETUP scratch;
        if (!ReadCommsFile(fileName, windowTitle(), [&](std::istream& in) { reader.ReadCanFile(scratch, in); }))
            return;
        // The bus of this frame and the title of the file replace what the file holds. The bus
        // must be set before the conflict check, which compares templates of the same bus.
        scratch.SetCanBus(static_cast<std::int16_t>(m_bus));
        scratch.SetName(title);
        QString owner;
        // Loading compares the addresses alone, whatever their kind.
        if (BaseAddressConflict(scratch, slot, false, owner)) {
            Inform(QStringLiteral("This template cannot be loaded due to a conflict in base addresses. ")
                   + QStringLiteral("The stored base address is already allocated to ") + owner
                   + QStringLiteral(".\r\n") + QStringLiteral("You should select a different template."));
            return;
        }
        m_config->RemoveIdent(Can(slot).GetDiagnosticChannel());
        // Each of the first six slots has its own diagnostic channel. A file that carries any of
        // these six gets the one of its new slot: 7291 loaded into slot 4 becomes 7293. Other
        // diagnostic channels are kept, as are those loaded into slots from 6 on.
        if (slot < 6) {
            for (const std::int16_t channel : kSlotDiagnosticChannels)
                if (scratch.GetDiagnosticChannel() == channel) {
                    scratch.SetDiagnosticChannel(kSlotDiagnosticChannels[slot]);
                    break;
                }
        }
        m_config->AddIdent(scratch.GetDiagnosticChannel());
        SetCan(slot, scratch);
        if (!IsTransmit(slotData)) {
            CheckLoadedAllocation(scratch);
            SetCan(slot, scratch);
        }
    }
    FullRefresh();
    // FullRefresh has selected the first row, so the loaded section is selected again here.
    SelectSlot(slotData);
}

// Runs the edit dialog on a copy of the record and stores the copy only after OK. For a CAN
// section, the base address must also pass the checks below.
void TFrameCommsTemplate::Edit(int slotData, bool isNew)
{
    bool refresh = false;
    if (m_serial) {
        RS232_COMMS_SETUP setup = Serial();
        TFormCommsSetup form(&setup, window(), m_config, m_serialIndex, nullptr);
        const bool ok = ExecDialog(form) == QDialog::Accepted;
        // The dialog can change channels even when it is then cancelled, so the lists are
        // refreshed in that case too.
        refresh = ok || form.ChannelsChanged();
        if (ok)
            SetSerial(setup);
    } else {
        const int slot = slotData & kSlotBits;
        CAN_COMMS_SETUP setup = Can(slot);
        // An empty slot may hold another bus number. Without this, a new section could be stored
        // but not listed in this frame.
        setup.SetCanBus(static_cast<std::int16_t>(m_bus));
        // An empty section's base address 0 is one the send refuses as an
        // overlap: a new section starts at one that is free.
        if (isNew && setup.GetBaseAddress() == 0 && !setup.IsExtended())
            setup.SetBaseAddress(FreeBaseAddress(slot));
        // A refused address opens a new dialog on the same copy, so the user's other entries are
        // kept. Cancel leaves the loop before SetCan, and the stored section stays as it was.
        for (;;) {
            TFormCommsSetup form(nullptr, window(), m_config, slot, &setup);
            const bool ok = ExecDialog(form) == QDialog::Accepted;
            refresh = refresh || ok || form.ChannelsChanged();
            if (!ok)
                break;
            QString owner;
            // Unlike loading, editing allows the same address value once as a standard and once as
            // an extended identifier.
            if (BaseAddressConflict(setup, slot, true, owner)) {
                Inform(QStringLiteral("The base address entered is already used by ") + owner + QStringLiteral(".\r\n")
                       + QStringLiteral("You should use a different base address on CAN bus ") + QString::number(m_bus)
                       + QStringLiteral("."));
                continue;
            }
            if (PanelStudioReserved(setup)) {
                // The seam can't be null here, since PanelStudioReserved returns true only when
                // there is one.
                const IPanelStudioSeam* seam = GetPanelStudioSeam();
                Inform(QStringLiteral("The base address is reserved use in the Panel Studio configuration.\r\n")
                       + QStringLiteral("You should use a different base address outside the range 0x")
                       + Hex8(seam->GetReservedCanIdFirst()) + QStringLiteral(" to 0x")
                       + Hex8(seam->GetReservedCanIdLast()) + QStringLiteral("."));
                continue;
            }
            SetCan(slot, setup);
            break;
        }
    }
    if (refresh) {
        FullRefresh();
        if (isNew || slotData >= 0)
            SelectSlot(slotData);
    }
}

void TFrameCommsTemplate::ButtonNewClick()
{
    const int slotData = FreeSlot();
    if (slotData >= 0)
        Edit(slotData, true);
}

void TFrameCommsTemplate::ButtonEditClick()
{
    // The button's state serves as the permission, because double clicks on the list arrive here
    // too. It is off without a selection and for the CAN templates that may not be edited.
    if (ButtonEdit->isEnabled())
        Edit(SelectedData(), false);
}

// Empties a slot by writing a default record, after giving up the channels the section generates.
// Release has to come first, since both the direction and the entries are read from the record
// about to be overwritten. Transmitted channels are not released. The caller refreshes the list.
void TFrameCommsTemplate::ClearTemplate(int slotData)
{
    const bool receiving = !IsTransmit(slotData);
    const auto release = [&](const auto& setup) {
        if (!receiving)
            return;
        for (int e : UsedEntries(setup)) {
            const DATA_INFO entry = setup.GetEntry(e);
            // An entry marked as not generated doesn't hold its channel, so removing the
            // identifier for it could affect another user of that channel.
            if (!entry.IsNotGenerated())
                m_config->RemoveIdent(entry.GetReceivedChannel());
        }
    };
    if (slotData & kSerialMark) {
        release(Serial());
        SetSerial(RS232_COMMS_SETUP());
    } else {
        release(Can(slotData & kSlotBits));
        SetCan(slotData & kSlotBits, CAN_COMMS_SETUP());
    }
}

void TFrameCommsTemplate::ButtonRemoveClick()
{
    const int data = SelectedData();
    if (data < 0)
        return;
    // The second button, No, is the default, so pressing Enter by habit removes nothing.
    if (HasContent(data)
        && ShowMessageBox(
               QStringLiteral("This will remove all current settings for this section.\r\nDo you want to proceed ?"),
               windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            != IDYES)
        return;
    // The row is remembered because FullRefresh selects the first one. Removing row 2 of five
    // selects the section that moved up into row 2; after removing the last row, the first stays
    // selected.
    const int position = ListViewSelectedIndex(ListViewSelector);
    ClearTemplate(data);
    FullRefresh();
    if (position < ListViewItemCount(ListViewSelector)) {
        ListViewSelectIndex(ListViewSelector, position);
        SelectionChange();
    }
}

void TFrameCommsTemplate::ButtonRemoveAllClick()
{
    if (!ButtonRemoveAll->isEnabled())
        return;
    if (ShowMessageBox(QStringLiteral("Are you sure you want to remove all current sections?"), windowTitle(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        != IDYES)
        return;
    if (m_serial) {
        ClearTemplate(m_serialIndex + kSerialMark);
    } else {
        // Each slot is checked for its bus, so the sections of other buses in the shared pool stay
        // in place.
        for (int slot = 0; slot < kCanSlots; ++slot)
            if (Can(slot).GetCanBus() == m_bus)
                ClearTemplate(slot + kCanMark);
    }
    FullRefresh();
}

// Swaps the contents of two slots and leaves the slots themselves where they are. The partner is
// the previous used slot of this bus, so sections of other buses lying between the two are not
// disturbed.
void TFrameCommsTemplate::ButtonMoveUpClick()
{
    const int data = SelectedData();
    if (m_serial || data < 0)
        return;
    const int slot = data & kSlotBits;
    const int other = NeighbourSlot(slot, -1);
    if (other < 0)
        return;
    // The record is kept as a copy, because the next line overwrites its slot.
    const CAN_COMMS_SETUP moved = Can(slot);
    SetCan(slot, Can(other));
    SetCan(other, moved);
    RefillList();
    // The moved section now lives in the other slot, so selecting that slot lets the selection
    // follow it and the button can be pressed repeatedly.
    SelectSlot(other + kCanMark);
}

// Mirrors ButtonMoveUpClick with the next used slot of this bus as the partner.
void TFrameCommsTemplate::ButtonMoveDownClick()
{
    const int data = SelectedData();
    if (m_serial || data < 0)
        return;
    const int slot = data & kSlotBits;
    const int other = NeighbourSlot(slot, +1);
    if (other < 0)
        return;
    const CAN_COMMS_SETUP moved = Can(slot);
    SetCan(slot, Can(other));
    SetCan(other, moved);
    RefillList();
    SelectSlot(other + kCanMark);
}

// Adds the Delete key and the context menu to the section list. Returning true ends the handling
// of an event; the others go on to QFrame.
bool TFrameCommsTemplate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListViewSelector && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && ButtonRemove->isEnabled()) {
        ButtonRemoveClick();
        return true;
    }
    if (watched == ListViewSelector->viewport() && event->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        if (QTreeWidgetItem* item = ListViewSelector->itemAt(menu->pos())) {
            // The row under the pointer is selected before the menu opens, so the buttons, whose
            // state the menu copies, already refer to that row.
            ListViewSelectItem(ListViewSelector, item);
            PopupMenu1->popup(menu->globalPos());
        }
        // The event is also consumed on the empty area below the rows, where no menu appears.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
