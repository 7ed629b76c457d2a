/*
 * Runs the setup window of one communications template, serial or CAN, on a working copy of the
 * caller's record. LoadControls shows the copy, ApplyControlRules writes the device type, message
 * kind and format back to it and decides which controls apply, and the channel pickers change it
 * at once. The remaining fields reach the copy in CheckAndStore, which OK and Save As share; only
 * OK then assigns the copy to the caller's record. While m_changing is set, selections made by the
 * code are not taken for a change of device by the user.
 */
#include "commssetup/windows/form_comms_setup.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/request_filename.h"
#include "commssetup/windows/baud_rate_entry.h"
#include "commssetup/windows/comms_device_choices.h"
#include "commssetup/windows/comms_file_access.h"
#include "commssetup/windows/field_exit.h"
#include "config/comms_device_type_list.h"
#include "device/device_config.h"
#include "foundation/device_family.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One list entry. The record holds Value, not the position in the list: in kCanTransmitFormats the
// second entry stands for format 5.
struct Choice {
    const char* Text;
    int Value;
};

// RefillFormatList tells the three format lists apart by their number of entries (6, 4 and 3), so
// the lengths must stay different and its numbers must follow any change here.
const Choice kAllFormats[] = {{"Fixed Binary", 0},      {"Fixed Hex", 1},         {"Fixed Decimal", 2},
                              {"Delimited Hex", 3},     {"Delimited Decimal", 4}, {"Fast Binary (16bit Normal)", 5}};
const Choice kSerialTransmitFormats[] = {
    {"Fixed Hex", 1}, {"Fixed Decimal", 2}, {"Delimited Hex", 3}, {"Delimited Decimal", 4}};
const Choice kCanTransmitFormats[] = {{"Fixed Binary", 0}, {"Fast Binary (16bit Normal)", 5}, {"Fixed Hex", 1}};
const Choice kAlignments[] = {{"Normal", 0}, {"Word Swap", 1}};
const Choice kTransmitRates[] = {{"1 Hz", 0},  {"2 Hz", 1},  {"5 Hz", 2},  {"10 Hz", 3},
                                 {"25 Hz", 4}, {"50 Hz", 5}, {"100 Hz", 6}};
const Choice kTerminations[] = {{"CR", 0},           {"CF & LF", 1},          {"LF", 2},         {"FF", 3},
                                {": (COLON)", 4},    {"; (SEMICOLON)", 5},    {", (COMMA)", 6}};
// The four serial groups use separate bits of one 16-bit word, so one value of each can be
// combined with OR. For example 8 data bits, 1 stop bit, no parity and no flow control give 0x0008
// | 0x0020 | 0x0100 | 0x0800 = 0x0928. The same bits are tested against the settings a port
// allows.
const Choice kDataBits[] = {{"5", 0x0001}, {"6", 0x0002}, {"7", 0x0004}, {"8", 0x0008}, {"9", 0x0010}};
const Choice kStopBits[] = {{"1", 0x0020}, {"1.5", 0x0040}, {"2", 0x0080}};
const Choice kParities[] = {{"None", 0x0100}, {"Odd", 0x0200}, {"Even", 0x0400}};
const Choice kFlowControls[] = {{"None", 0x0800}, {"Hardware", 0x1000}, {"XON XOFF", 0x2000}};

// The default diagnostic channels of the serial templates and of the first six CAN templates.
constexpr std::int16_t kSerialDiagnosticChannel = 7288;
// Indexed by m_index; DiagnosticDefault holds the bound of 6, which must match the length of this
// array.
constexpr std::int16_t kCanDiagnosticChannels[] = {7289, 7290, 7291, 7292, 7293, 7435};
constexpr std::int16_t kDiagnosticCategory = 158;
constexpr std::int16_t kTransmissionControlChannel = 7408;
constexpr std::int16_t kTransmissionControlCategory = 163;

// Clears the list first, so a refill replaces the entries and does not append to them. Clearing
// and adding the first entry both move the current index, so a list whose index signal is
// connected must be filled while m_changing is set.
template <std::size_t N>
void FillChoices(QComboBox& combo, const Choice (&choices)[N])
{
    combo.clear();
    for (const Choice& choice : choices)
        combo.addItem(QString::fromLatin1(choice.Text), choice.Value);
}

// The counterpart of DelimiterFromText: 0 (no delimiter) gives an empty text, 44 gives "," and 9
// gives "#9". A space is written as "#32" because the reader trims its text and would take a bare
// space for no delimiter.
QString DelimiterText(std::int16_t code)
{
    if (code == 0)
        return QString();
    if (code <= 32 || code >= 128)
        return QStringLiteral("#") + QString::number(code);
    return QString(QChar(code));
}

} // namespace

// A non-null rs232 selects serial mode for the life of the window, and can is then not looked at.
// In serial mode index picks the port of the device family; in CAN mode it picks the default
// diagnostic channel. Both pointers are kept so that OK can write the result back.
TFormCommsSetup::TFormCommsSetup(RS232_COMMS_SETUP* rs232, QWidget* owner, CDeviceConfig* config, int index,
                                 CAN_COMMS_SETUP* can)
    : TSetupDialog(owner), m_config(config), m_callerRs232(rs232), m_callerCan(can), m_index(index),
      m_serial(rs232 != nullptr)
{
    HelpContext = 1031;
    setObjectName(QStringLiteral("TFormCommsSetup"));
    setWindowTitle(QStringLiteral("Communications Setup"));
    // Filling the lists is no change of device.
    m_changing = true;
    // Has to begin before a picker or Clear button can add or remove an identifier, so that
    // FormClose can keep or drop all those changes together.
    m_identChanges.Begin(m_config);
    if (rs232)
        m_rs232 = *rs232;
    else if (can)
        m_can = *can;

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    BuildParametersPage();
    BuildChannelsPage();
    ButtonLoad = MakeDialogButton(QStringLiteral("&Load..."), "ButtonLoad", this);
    ButtonSaveAs = MakeDialogButton(QStringLiteral("Sa&ve As..."), "ButtonSaveAs", this);
    ButtonImportDatabase = MakeDialogButton(QStringLiteral("Import CAN Database..."), "ButtonImportDatabase", this);
    ButtonExportDatabase = MakeDialogButton(QStringLiteral("Export CAN Database..."), "ButtonExportDatabase", this);
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonLoad);
    buttons->addWidget(ButtonSaveAs);
    buttons->addWidget(ButtonImportDatabase);
    buttons->addWidget(ButtonExportDatabase);
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonLoadClick(); });
    connect(ButtonSaveAs, &QPushButton::clicked, this, [this] { ButtonSaveAsClick(); });
    connect(ButtonImportDatabase, &QPushButton::clicked, this, [this] { ButtonImportDatabaseClick(); });
    connect(ButtonExportDatabase, &QPushButton::clicked, this, [this] { ButtonExportDatabaseClick(); });

    UpdateCaption();
    FillLists();
    // In CAN mode the carrier rate takes the baud rate's place.
    if (!m_serial) {
        // These controls are created in both modes and hidden here, so code that touches them
        // needs no null test.
        for (QWidget* control : {static_cast<QWidget*>(EditTransmissionControl),
                                 static_cast<QWidget*>(ButtonTransmissionSelect),
                                 static_cast<QWidget*>(ButtonTransmissionClear),
                                 static_cast<QWidget*>(LabelTransmissionControl),
                                 static_cast<QWidget*>(CheckBoxStreaming)}) {
            control->hide();
            control->setEnabled(false);
        }
    } else {
        PageControlSettings->setTabVisible(PageControlSettings->indexOf(TabSheetCAN), false);
    }
    PageControl->setCurrentWidget(TabSheetParameters);
    // The order matters. LoadControls needs the filled lists to select from, and ApplyControlRules
    // reads the device type, message kind and format back from the controls; run before
    // LoadControls, it would overwrite the copy with whatever the lists happened to show.
    LoadControls();
    ApplyControlRules();
    // From here on a new index in a device list counts as the user's choice.
    m_changing = false;
}

// A window destroyed without closing keeps nothing of its level: the scope drops it.
TFormCommsSetup::~TFormCommsSetup() = default;

// Creates the controls of both modes whatever the mode is, and only the layout of the RS232 page
// depends on m_serial. What does not apply is hidden later, by the constructor for good and by
// ApplyControlRules as the device type changes.
void TFormCommsSetup::BuildParametersPage()
{
    TabSheetParameters = new QWidget;
    TabSheetParameters->setObjectName(QStringLiteral("TabSheetParameters"));
    PageControl->addTab(TabSheetParameters, QStringLiteral("Parameters"));
    const auto label = [](const QString& caption, const char* name, QWidget* parent) {
        auto* l = new QLabel(caption, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto combo = [](const char* name, QWidget* parent) {
        auto* c = new TStdComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    const auto edit = [](const char* name, QWidget* parent) {
        auto* e = new TStdEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const auto check = [](const QString& caption, const char* name, QWidget* parent) {
        auto* c = new TStdCheckBox(caption, parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };

    QWidget* page = TabSheetParameters;
    auto* grid = new QGridLayout;
    LabelDevice = label(QStringLiteral("&Device :"), "LabelDevice", page);
    ComboBoxDevice = combo("ComboBoxDevice", page);
    LabelFormat = label(QStringLiteral("&Format :"), "LabelFormat", page);
    ComboBoxFormat = combo("ComboBoxFormat", page);
    LabelAlignment = label(QStringLiteral("Align&ment :"), "LabelAlignment", page);
    ComboBoxAlignment = combo("ComboBoxAlignment", page);
    LabelReceiveTimeout = label(QStringLiteral("&Receive Timeout :"), "LabelReceiveTimeout", page);
    EditReceiveTimeout = edit("EditReceiveTimeout", page);
    LabelMilliseconds = label(QStringLiteral("milliseconds"), "LabelMilliseconds", page);
    LabelDiagnosticChannel = label(QStringLiteral("Dia&gnostic Channel :"), "LabelDiagnosticChannel", page);
    EditDiagnosticChannel = edit("EditDiagnosticChannel", page);
    // The field shows a channel name while the channel number itself is kept in the copy, so
    // typing here could not be stored. A double click opens the picker by way of eventFilter.
    EditDiagnosticChannel->setReadOnly(true);
    EditDiagnosticChannel->installEventFilter(this);
    ButtonDiagnosticSelect = MakeDialogButton(QStringLiteral("&Select"), "ButtonDiagnosticSelect", page);
    ButtonDiagnosticClear = MakeDialogButton(QStringLiteral("Cle&ar"), "ButtonDiagnosticClear", page);
    LabelDevice->setBuddy(ComboBoxDevice);
    LabelFormat->setBuddy(ComboBoxFormat);
    LabelAlignment->setBuddy(ComboBoxAlignment);
    LabelReceiveTimeout->setBuddy(EditReceiveTimeout);
    LabelDiagnosticChannel->setBuddy(EditDiagnosticChannel);
    grid->addWidget(LabelDevice, 0, 0);
    grid->addWidget(ComboBoxDevice, 0, 1, 1, 3);
    grid->addWidget(LabelFormat, 1, 0);
    grid->addWidget(ComboBoxFormat, 1, 1, 1, 3);
    grid->addWidget(LabelAlignment, 2, 0);
    grid->addWidget(ComboBoxAlignment, 2, 1, 1, 3);
    grid->addWidget(LabelReceiveTimeout, 3, 0);
    grid->addWidget(EditReceiveTimeout, 3, 1);
    grid->addWidget(LabelMilliseconds, 3, 2);
    grid->addWidget(LabelDiagnosticChannel, 4, 0);
    grid->addWidget(EditDiagnosticChannel, 4, 1);
    grid->addWidget(ButtonDiagnosticSelect, 4, 2);
    grid->addWidget(ButtonDiagnosticClear, 4, 3);
    grid->setColumnStretch(1, 1);

    PageControlSettings = new QTabWidget(page);
    PageControlSettings->setObjectName(QStringLiteral("PageControlSettings"));
    TabSheetCAN = new QWidget;
    TabSheetCAN->setObjectName(QStringLiteral("TabSheetCAN"));
    TabSheetRS232 = new QWidget;
    TabSheetRS232->setObjectName(QStringLiteral("TabSheetRS232"));
    TabSheetASCII = new QWidget;
    TabSheetASCII->setObjectName(QStringLiteral("TabSheetASCII"));
    PageControlSettings->addTab(TabSheetCAN, QStringLiteral("CAN Settings"));
    PageControlSettings->addTab(TabSheetRS232, QStringLiteral("RS232 Settings"));
    PageControlSettings->addTab(TabSheetASCII, QStringLiteral("ASCII Transmit Settings"));

    // CAN settings.
    auto* can = new QGridLayout(TabSheetCAN);
    LabelAddressFormat = label(QStringLiteral("Address Format :"), "LabelAddressFormat", TabSheetCAN);
    RadioButtonExtended = new QRadioButton(QStringLiteral("E&xtended"), TabSheetCAN);
    RadioButtonExtended->setObjectName(QStringLiteral("RadioButtonExtended"));
    RadioButtonStandard = new QRadioButton(QStringLiteral("Sta&ndard"), TabSheetCAN);
    RadioButtonStandard->setObjectName(QStringLiteral("RadioButtonStandard"));
    LabelBaseAddress = label(QStringLiteral("&Base Address :"), "LabelBaseAddress", TabSheetCAN);
    EditBaseAddress = edit("EditBaseAddress", TabSheetCAN);
    LabelBaseAddress->setBuddy(EditBaseAddress);
    LabelTransmitRate = label(QStringLiteral("&Transmit Rate :"), "LabelTransmitRate", TabSheetCAN);
    ComboBoxTransmitRate = combo("ComboBoxTransmitRate", TabSheetCAN);
    LabelTransmitRate->setBuddy(ComboBoxTransmitRate);
    CheckBoxFastReceive =
        check(QStringLiteral("Allo&w Fast Receive (at Device's Transmit rate)"), "CheckBoxFastReceive", TabSheetCAN);
    LabelAsyncDevice = label(QStringLiteral("Async. Dev&ice :"), "LabelAsyncDevice", TabSheetCAN);
    ComboBoxAsyncDevice = combo("ComboBoxAsyncDevice", TabSheetCAN);
    LabelAsyncDevice->setBuddy(ComboBoxAsyncDevice);
    can->addWidget(LabelAddressFormat, 0, 0);
    can->addWidget(RadioButtonExtended, 0, 1);
    can->addWidget(RadioButtonStandard, 0, 2);
    can->addWidget(LabelBaseAddress, 1, 0);
    can->addWidget(EditBaseAddress, 1, 1, 1, 2);
    can->addWidget(LabelTransmitRate, 2, 0);
    can->addWidget(ComboBoxTransmitRate, 2, 1, 1, 2);
    can->addWidget(CheckBoxFastReceive, 3, 0, 1, 3);
    can->addWidget(LabelAsyncDevice, 4, 0);
    can->addWidget(ComboBoxAsyncDevice, 4, 1, 1, 2);
    can->setRowStretch(5, 1);

    // RS232 settings.
    auto* rs = new QGridLayout(TabSheetRS232);
    LabelBaudRate = label(QStringLiteral("Ba&ud Rate :"), "LabelBaudRate", TabSheetRS232);
    ComboBoxBaudRate = combo("ComboBoxBaudRate", TabSheetRS232);
    // Editable so that a rate which is not in the list can be typed; the text is read when the
    // parameters are stored.
    ComboBoxBaudRate->setEditable(true);
    LabelBaudRate->setBuddy(ComboBoxBaudRate);
    LabelActualBaud = label(QString(), "LabelActualBaud", TabSheetRS232);
    LabelDataBits = label(QStringLiteral("Data &Bits :"), "LabelDataBits", TabSheetRS232);
    ComboBoxDataBits = combo("ComboBoxDataBits", TabSheetRS232);
    LabelStopBits = label(QStringLiteral("S&top Bits :"), "LabelStopBits", TabSheetRS232);
    ComboBoxStopBits = combo("ComboBoxStopBits", TabSheetRS232);
    LabelParity = label(QStringLiteral("&Parity :"), "LabelParity", TabSheetRS232);
    ComboBoxParity = combo("ComboBoxParity", TabSheetRS232);
    LabelFlowControl = label(QStringLiteral("Flo&w Control :"), "LabelFlowControl", TabSheetRS232);
    ComboBoxFlowControl = combo("ComboBoxFlowControl", TabSheetRS232);
    LabelTransmissionControl =
        label(QStringLiteral("Transmission C&ontrol Channel :"), "LabelTransmissionControl", TabSheetRS232);
    EditTransmissionControl = edit("EditTransmissionControl", TabSheetRS232);
    EditTransmissionControl->setReadOnly(true);
    EditTransmissionControl->installEventFilter(this);
    LabelTransmissionControl->setBuddy(EditTransmissionControl);
    ButtonTransmissionSelect = MakeDialogButton(QStringLiteral("S&elect"), "ButtonTransmissionSelect", TabSheetRS232);
    ButtonTransmissionClear = MakeDialogButton(QStringLiteral("C&lear"), "ButtonTransmissionClear", TabSheetRS232);
    CheckBoxStreaming = check(QStringLiteral("Streamin&g"), "CheckBoxStreaming", TabSheetRS232);
    CheckBoxCarrierRate = check(QStringLiteral("Limit to Modem &Carrier Rate"), "CheckBoxCarrierRate", TabSheetRS232);
    ComboBoxCarrierRate = combo("ComboBoxCarrierRate", TabSheetRS232);
    ComboBoxCarrierRate->setEditable(true);
    int row = 0;
    // The carrier rate takes the first row in CAN mode and the last one in serial mode. The baud
    // rate controls get no place in the CAN layout, so they depend on ApplyControlRules hiding
    // them.
    if (m_serial) {
        rs->addWidget(LabelBaudRate, row, 0);
        rs->addWidget(ComboBoxBaudRate, row, 1);
        rs->addWidget(LabelActualBaud, row++, 2, 1, 2);
    } else {
        rs->addWidget(CheckBoxCarrierRate, row, 0);
        rs->addWidget(ComboBoxCarrierRate, row++, 1);
    }
    for (const auto& [caption, list] : {std::pair {LabelDataBits, ComboBoxDataBits}, std::pair {LabelStopBits, ComboBoxStopBits},
                                        std::pair {LabelParity, ComboBoxParity},
                                        std::pair {LabelFlowControl, ComboBoxFlowControl}}) {
        caption->setBuddy(list);
        rs->addWidget(caption, row, 0);
        rs->addWidget(list, row++, 1);
    }
    rs->addWidget(LabelTransmissionControl, row, 0);
    rs->addWidget(EditTransmissionControl, row, 1);
    rs->addWidget(ButtonTransmissionSelect, row, 2);
    rs->addWidget(ButtonTransmissionClear, row++, 3);
    rs->addWidget(CheckBoxStreaming, row++, 0);
    if (m_serial) {
        rs->addWidget(CheckBoxCarrierRate, row, 0);
        rs->addWidget(ComboBoxCarrierRate, row++, 1);
    }
    rs->setRowStretch(row, 1);
    rs->setColumnStretch(1, 1);

    // ASCII transmit settings.
    auto* ascii = new QGridLayout(TabSheetASCII);
    LabelDelimiter = label(QStringLiteral("Delimi&ter :"), "LabelDelimiter", TabSheetASCII);
    EditDelimiter = edit("EditDelimiter", TabSheetASCII);
    LabelDelimiter->setBuddy(EditDelimiter);
    LabelTermination = label(QStringLiteral("Terminati&on :"), "LabelTermination", TabSheetASCII);
    ComboBoxTermination = combo("ComboBoxTermination", TabSheetASCII);
    LabelTermination->setBuddy(ComboBoxTermination);
    ascii->addWidget(LabelDelimiter, 0, 0);
    ascii->addWidget(EditDelimiter, 0, 1);
    ascii->addWidget(LabelTermination, 1, 0);
    ascii->addWidget(ComboBoxTermination, 1, 1);
    ascii->setRowStretch(2, 1);
    ascii->setColumnStretch(2, 1);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(grid);
    pageLayout->addWidget(PageControlSettings, 1);

    // This signal also comes when the code fills a list or selects an entry, which is why
    // DeviceChange returns at once while m_changing is set.
    connect(ComboBoxDevice, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { DeviceChange(ComboBoxDevice); });
    connect(ComboBoxAsyncDevice, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { DeviceChange(ComboBoxAsyncDevice); });
    // Qt sends activated only for a choice by the user, so RefillFormatList can refill the list
    // and select an entry without running ApplyControlRules a second time from inside itself.
    connect(ComboBoxFormat, qOverload<int>(&QComboBox::activated), this, [this] { ApplyControlRules(); });
    // Follows typed text as well as a chosen entry, so the rate shown beside the list keeps up
    // with each key.
    connect(ComboBoxBaudRate, &QComboBox::currentTextChanged, this, [this] {
        if (m_serial)
            ShowActualBaudRate(m_index, *ComboBoxBaudRate, *LabelActualBaud);
    });
    // Qt does not send clicked for setChecked, so after a load the state of the rate list comes
    // from ApplyControlRules, not from here.
    connect(CheckBoxCarrierRate, &QCheckBox::clicked, this, [this] {
        ComboBoxCarrierRate->setEnabled(CheckBoxCarrierRate->isEnabled() && CheckBoxCarrierRate->isChecked());
    });
    connect(ButtonDiagnosticSelect, &QPushButton::clicked, this, [this] { DiagnosticSelect(); });
    connect(ButtonDiagnosticClear, &QPushButton::clicked, this, [this] { DiagnosticClear(); });
    connect(ButtonTransmissionSelect, &QPushButton::clicked, this, [this] { TransmissionSelect(); });
    connect(ButtonTransmissionClear, &QPushButton::clicked, this, [this] { TransmissionClear(); });
}

void TFormCommsSetup::UpdateCaption()
{
    QString caption;
    if (m_serial) {
        const DEVICE_FAMILY_INFO* family = m_config ? m_config->GetFamilyInfo() : nullptr;
        // The index is tested against the family's port count before it is used; without a
        // configuration, a family or a matching port the title simply has no port name.
        const char* port = family && m_index >= 0 && m_index < family->PortCount ? family->Ports[m_index].Name : nullptr;
        caption = (port ? QString::fromLatin1(port) : QString()) + QStringLiteral(" Communications Setup");
    } else {
        caption = QStringLiteral("CAN Communications Setup");
    }
    // The lambda is generic because the same code has to serve both record types, so it may use
    // only members that both of them have.
    const std::string name = WithRecord([](const auto& record) { return record.GetName(); });
    if (!name.empty())
        caption += QStringLiteral(" - ") + AnsiToUnicode(name);
    setWindowTitle(caption);
}

// Offers the settings of one group that the port allows. With a SettingsMask of 0x0968, for
// instance, the stop bit list gets "1" (0x0020) and "1.5" (0x0040), while data bits, parity and
// flow control get one entry each. Without a known port nothing is allowed and the list stays
// empty.
void TFormCommsSetup::FillSerialList(QComboBox& combo, std::uint16_t group)
{
    const DEVICE_FAMILY_INFO* family = m_config ? m_config->GetFamilyInfo() : nullptr;
    const std::uint32_t allowed =
        family && m_index >= 0 && m_index < family->PortCount ? family->Ports[m_index].SettingsMask : 0;
    combo.clear();
    const auto add = [&](const auto& choices) {
        for (const Choice& choice : choices)
            if (allowed & choice.Value)
                combo.addItem(QString::fromLatin1(choice.Text), choice.Value);
    };
    switch (group) {
    case RS232_COMMS_SETUP::kDataBitsMask: add(kDataBits); break;
    case RS232_COMMS_SETUP::kStopBitsMask: add(kStopBits); break;
    case RS232_COMMS_SETUP::kParityMask: add(kParities); break;
    default: add(kFlowControls); break;
    }
}

// Fills the lists that do not depend on the loaded record, so this runs once. The main device list
// and the baud rate lists are filled in LoadControls, which runs again after each template load.
void TFormCommsSetup::FillLists()
{
    FillChoices(*ComboBoxFormat, kAllFormats);
    FillChoices(*ComboBoxAlignment, kAlignments);
    FillChoices(*ComboBoxTransmitRate, kTransmitRates);
    FillChoices(*ComboBoxTermination, kTerminations);
    // Moves the index of a list connected to DeviceChange, so m_changing must already be set here.
    FillDeviceTypeChoices(*ComboBoxAsyncDevice, GetAsyncDeviceTypeList(), false);
    if (m_serial) {
        FillSerialList(*ComboBoxDataBits, RS232_COMMS_SETUP::kDataBitsMask);
        FillSerialList(*ComboBoxStopBits, RS232_COMMS_SETUP::kStopBitsMask);
        FillSerialList(*ComboBoxParity, RS232_COMMS_SETUP::kParityMask);
        FillSerialList(*ComboBoxFlowControl, RS232_COMMS_SETUP::kFlowControlMask);
    }
}

void TFormCommsSetup::LoadControls()
{
    // The old state is restored at the end, not simply cleared, because the constructor calls this
    // with the flag already set and still needs it afterwards, while ButtonLoadClick calls it with
    // the flag clear. Without the flag, selecting the device would run DeviceChange while the
    // other controls still show the previous template.
    const bool wasChanging = m_changing;
    m_changing = true;
    FillDeviceTypeChoices(*ComboBoxDevice, m_serial ? GetAsyncDeviceTypeList() : GetCanDeviceTypeList(), true);
    WithRecord([this](const auto& record) {
        SelectComboObjectOrFirst(*ComboBoxDevice, record.GetDeviceType());
        SelectComboObjectOrFirst(*ComboBoxFormat, record.GetFormat());
        SelectComboObjectOrFirst(*ComboBoxAlignment, record.GetAlignment());
        FillBaudRateList(*ComboBoxCarrierRate, record.GetCarrierRate());
        // A carrier rate of 0 means no limit. The store methods write 0 again when the box is not
        // ticked.
        CheckBoxCarrierRate->setChecked(record.GetCarrierRate() != 0);
        SelectComboObjectOrFirst(*ComboBoxTermination, record.GetTermination());
        EditDelimiter->setText(DelimiterText(record.GetDelimiter()));
        EditReceiveTimeout->setText(QString::number(record.GetReceiveTimeout()));
        ShowChannelName(m_config, EditDiagnosticChannel, record.GetDiagnosticChannel());
    });
    if (m_serial) {
        // The word is taken apart with the group masks: 0x0928 gives 0x0008, 0x0020, 0x0100 and
        // 0x0800, and each part is the value of an entry in its list. StoreSerialParameters puts
        // the parts together again.
        const std::uint16_t format = m_rs232.GetSerialFormat();
        SelectComboObjectOrFirst(*ComboBoxDataBits, format & RS232_COMMS_SETUP::kDataBitsMask);
        SelectComboObjectOrFirst(*ComboBoxStopBits, format & RS232_COMMS_SETUP::kStopBitsMask);
        SelectComboObjectOrFirst(*ComboBoxParity, format & RS232_COMMS_SETUP::kParityMask);
        SelectComboObjectOrFirst(*ComboBoxFlowControl, format & RS232_COMMS_SETUP::kFlowControlMask);
        FillBaudRateList(*ComboBoxBaudRate, m_rs232.GetBaudRate());
        ShowActualBaudRate(m_index, *ComboBoxBaudRate, *LabelActualBaud);
        CheckBoxStreaming->setChecked(m_rs232.IsStreaming());
        ShowChannelName(m_config, EditTransmissionControl, m_rs232.GetTransmissionControlChannel());
    } else {
        SelectComboObjectOrFirst(*ComboBoxAsyncDevice, m_can.GetAsyncDeviceType());
        SelectComboObjectOrFirst(*ComboBoxTransmitRate, m_can.GetTransmitRate());
        const bool extended = m_can.IsExtended();
        RadioButtonExtended->setChecked(extended);
        RadioButtonStandard->setChecked(!extended);
        // Pads to the width of the address format, the same 8 or 3 digits CheckParameters asks
        // for: 0x210 shows as "00000210" when extended and as "210" when standard.
        EditBaseAddress->setText(QStringLiteral("%1")
                                     .arg(m_can.GetBaseAddress(), extended ? 8 : 3, 16, QLatin1Char('0'))
                                     .toUpper());
    }
    {
        // Only CAN templates keep the choice.
        const QSignalBlocker quiet(CheckBoxFastReceive);
        CheckBoxFastReceive->setChecked(!m_serial && m_can.IsFastReceive());
    }
    const bool compound = WithRecord([](const auto& record) { return record.IsCompound(); });
    RadioButtonCompound->setChecked(compound);
    RadioButtonSingle->setChecked(!compound);
    LoadMessages();
    m_changing = wasChanging;
}

// Tells the direction for types that need not be in the copy yet, so DeviceChange can compare a
// new choice with the old one before accepting it. The async type has no effect in serial mode.
bool TFormCommsSetup::TransmitOf(std::int16_t deviceType, std::int16_t asyncType) const
{
    return (m_serial ? SerialDeviceFlags(deviceType) : CanDeviceFlags(deviceType, asyncType)).Transmit;
}

// Works from the copy, not from the lists. Inside DeviceChange this is therefore still the
// direction before the user's choice.
bool TFormCommsSetup::IsTransmit() const
{
    return m_serial ? TransmitOf(m_rs232.GetDeviceType(), 0)
                    : TransmitOf(m_can.GetDeviceType(), m_can.GetAsyncDeviceType());
}

bool TFormCommsSetup::IsTelemetryNonEcuNow() const
{
    return m_serial ? SerialDeviceFlags(m_rs232.GetDeviceType()).TelemetryNonEcu
                    : CanDeviceFlags(m_can.GetDeviceType(), m_can.GetAsyncDeviceType()).TelemetryNonEcu;
}

void TFormCommsSetup::RefillFormatList(bool transmit, bool serialLike)
{
    // Receiving offers all six formats, serial-like transmitting four and CAN transmitting three.
    // When the list already has the wanted length it is the right one and is left alone.
    const int wanted = !transmit ? 6 : serialLike ? 4 : 3;
    if (ComboBoxFormat->count() == wanted)
        return;
    // Must be read before the refill clears the list. The earlier format is selected again where
    // the new list has it; "Delimited Hex" (3), for example, is missing from the CAN transmit
    // list, so that list falls back to its first entry, "Fixed Binary".
    const int previous = GetComboObject(*ComboBoxFormat);
    if (!transmit)
        FillChoices(*ComboBoxFormat, kAllFormats);
    else if (serialLike)
        FillChoices(*ComboBoxFormat, kSerialTransmitFormats);
    else
        FillChoices(*ComboBoxFormat, kCanTransmitFormats);
    SelectComboObjectOrFirst(*ComboBoxFormat, previous);
}

// Brings the copy and the window in line with the current choices. It first takes the device type,
// message kind and async type from the controls, derives the device flags from them, and then
// shows, hides or enables everything that depends on those flags. It runs after a load, after an
// accepted change of device and after a choice of format, and must cope with being run again on
// the same state.
void TFormCommsSetup::ApplyControlRules()
{
    const auto deviceType = static_cast<std::int16_t>(GetComboObject(*ComboBoxDevice));
    const bool compound = RadioButtonCompound->isChecked();
    WithRecord([&](auto& record) {
        record.SetDeviceType(deviceType);
        record.SetCompound(compound);
    });
    // An async expander is a CAN device handled much like a serial port: it gets the RS232 page,
    // the serial transmit formats and an async device type of its own, while the CAN transmit rate
    // is greyed out.
    const bool asyncExpander = !m_serial && GetCanDeviceTypeList().IsAsyncExpander(deviceType);
    const bool serialLike = m_serial || asyncExpander;
    LabelAsyncDevice->setEnabled(asyncExpander);
    ComboBoxAsyncDevice->setEnabled(asyncExpander);
    LabelTransmitRate->setEnabled(!asyncExpander);
    ComboBoxTransmitRate->setEnabled(!asyncExpander);

    // Has to come before the flags are worked out, because CanDeviceFlags takes the async type as
    // well as the device type.
    if (!m_serial)
        m_can.SetAsyncDeviceType(static_cast<std::int16_t>(GetComboObject(*ComboBoxAsyncDevice)));
    const CommsDeviceFlags flags =
        m_serial ? SerialDeviceFlags(deviceType) : CanDeviceFlags(deviceType, m_can.GetAsyncDeviceType());
    // Serial and expander templates follow the Ecu flag; among the other CAN devices just the
    // types 7 and 18 qualify.
    const bool fastPossible = serialLike ? flags.Ecu : (deviceType == 7 || deviceType == 18);

    PageControlSettings->setTabVisible(PageControlSettings->indexOf(TabSheetRS232), serialLike);
    // On a CAN template the RS232 page, when shown at all, is there for the carrier rate, so the
    // port settings are taken off it.
    if (!m_serial) {
        for (QWidget* control :
             {static_cast<QWidget*>(LabelBaudRate), static_cast<QWidget*>(ComboBoxBaudRate),
              static_cast<QWidget*>(LabelActualBaud), static_cast<QWidget*>(LabelDataBits),
              static_cast<QWidget*>(ComboBoxDataBits), static_cast<QWidget*>(LabelStopBits),
              static_cast<QWidget*>(ComboBoxStopBits), static_cast<QWidget*>(LabelParity),
              static_cast<QWidget*>(ComboBoxParity), static_cast<QWidget*>(LabelFlowControl),
              static_cast<QWidget*>(ComboBoxFlowControl)}) {
            control->hide();
            control->setEnabled(false);
        }
    } else {
        // A list with one entry or none leaves nothing to choose, which happens when the port
        // allows a single setting of that group.
        for (QComboBox* list : {ComboBoxDataBits, ComboBoxStopBits, ComboBoxParity, ComboBoxFlowControl})
            list->setEnabled(list->count() > 1);
    }
    CheckBoxFastReceive->setEnabled(fastPossible);
    if (!fastPossible)
        CheckBoxFastReceive->setChecked(false);
    LabelFormat->setEnabled(!flags.TelemetryNonEcu);
    ComboBoxFormat->setEnabled(!flags.TelemetryNonEcu);
    const bool telemetry = flags.TelemetryEcu || flags.TelemetryNonEcu;
    CheckBoxCarrierRate->setEnabled(telemetry);
    if (m_serial)
        CheckBoxStreaming->setEnabled(telemetry);
    // Needs both conditions: the tick is kept while a device without telemetry is selected, and
    // the rate list must stay grey even then.
    ComboBoxCarrierRate->setEnabled(telemetry && CheckBoxCarrierRate->isChecked());

    // A TelemetryNonEcu device has no channel list of its own, so the page goes away;
    // StoreParameters later empties the messages to match.
    PageControl->setTabVisible(PageControl->indexOf(TabSheetChannels), !flags.TelemetryNonEcu);
    // CAN databases describe what a CAN device sends the logger.
    const bool databases = !m_serial && !flags.Transmit && !flags.TelemetryNonEcu;
    // In serial mode the two database buttons are hidden. In CAN mode they stay in view and are
    // greyed out when the device type does not suit them, so the button row does not shift as the
    // device changes.
    ButtonImportDatabase->setVisible(!m_serial);
    ButtonExportDatabase->setVisible(!m_serial);
    ButtonImportDatabase->setEnabled(databases);
    ButtonExportDatabase->setEnabled(databases);
    GroupBoxMessageType->setVisible(!flags.TelemetryNonEcu);
    GroupBoxMessageType->setEnabled(!flags.TelemetryNonEcu);
    PageControlSettings->setTabVisible(PageControlSettings->indexOf(TabSheetASCII), serialLike && flags.Transmit);
    PageControl->setTabText(PageControl->indexOf(TabSheetChannels),
                            flags.Transmit ? QStringLiteral("Transmitted Channels")
                                           : QStringLiteral("Received Channels"));
    // The list must match the direction before the format is read from it below, since whatever is
    // selected then goes into the copy.
    RefillFormatList(flags.Transmit, serialLike);
    if (flags.TelemetryNonEcu)
        SelectComboObjectOrFirst(*ComboBoxFormat, 0);
    const auto format = static_cast<std::int16_t>(GetComboObject(*ComboBoxFormat));
    WithRecord([format](auto& record) { record.SetFormat(format); });
    // Alignment applies to formats 0 and 1 alone. For the rest it is put back to "Normal", so
    // going from "Fixed Hex" with "Word Swap" to "Delimited Hex" and back ends at "Normal".
    const bool aligned = (format == 0 || format == 1) && !flags.TelemetryNonEcu;
    LabelAlignment->setEnabled(aligned);
    ComboBoxAlignment->setEnabled(aligned);
    if (!aligned)
        SelectComboObjectOrFirst(*ComboBoxAlignment, 0);
    ApplyPageRules(flags.Transmit);
}

// Serves both device lists. The flag is set for the whole call because ApplyControlRules and the
// step back to the previous entry change controls themselves, and those signals must not start a
// second round.
void TFormCommsSetup::DeviceChange(QComboBox* combo)
{
    if (m_changing)
        return;
    m_changing = true;
    // The list already shows the new type while the copy still has the old one, because
    // ApplyControlRules is what updates the copy. That gives both directions here, and the entry
    // to return to if the user refuses.
    const bool oldTransmit = IsTransmit();
    const auto newValue = static_cast<std::int16_t>(GetComboObject(*combo));
    // One of the two types is new and the other comes from the copy, depending on which list was
    // changed. On an expander a new async type alone can turn the direction round.
    const bool newTransmit = combo == ComboBoxAsyncDevice ? TransmitOf(m_can.GetDeviceType(), newValue)
                             : m_serial                  ? TransmitOf(newValue, 0)
                                                         : TransmitOf(newValue, m_can.GetAsyncDeviceType());
    // The question is asked just when something would be lost: there are channels and the
    // direction really changes. Going from one receiving device to another passes without a
    // message.
    if (HasChannels() && oldTransmit != newTransmit) {
        const QString text = QStringLiteral("Changing the device type ")
            + (oldTransmit ? QStringLiteral("from transmit to receive will remove all transmitted channels.")
                           : QStringLiteral("from receive to transmit will remove all received channels."))
            + QStringLiteral("\n\nAre you sure want to change the device type ?");
        // "No" is the default button, and any answer but "Yes" puts the previous entry back and
        // leaves the copy untouched.
        if (ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES) {
            const std::int16_t previous = combo == ComboBoxAsyncDevice
                ? m_can.GetAsyncDeviceType()
                : WithRecord([](const auto& record) { return record.GetDeviceType(); });
            SelectComboObjectOrFirst(*combo, previous);
            m_changing = false;
            return;
        }
    }
    ApplyControlRules();
    m_changing = false;
}

// Accepts one character, or # and a decimal code from 0 to 255: "," gives 44, "#9" gives 9, and
// "#256" or "ab" is refused. An empty text means no delimiter and is valid. A refusal also returns
// 0, so callers must look at valid to tell the two apart.
std::int16_t TFormCommsSetup::DelimiterFromText(const QString& text, bool& valid) const
{
    const QString trimmed = text.trimmed();
    valid = true;
    if (trimmed.isEmpty())
        return 0;
    // Tested before the # form, so a lone "#" is the character itself, code 35. The cast to
    // unsigned char keeps codes above 127 positive: 0xE9 becomes 233 and not -23.
    if (trimmed.size() == 1)
        return static_cast<std::int16_t>(static_cast<unsigned char>(trimmed.at(0).toLatin1()));
    if (trimmed.startsWith(QLatin1Char('#'))) {
        bool number = false;
        const int code = trimmed.mid(1).toInt(&number);
        // A character code: a larger number is no delimiter at all.
        if (number && code >= 0 && code <= 255)
            return static_cast<std::int16_t>(code);
    }
    valid = false;
    return 0;
}

bool TFormCommsSetup::CheckDelimiter()
{
    bool valid = false;
    DelimiterFromText(EditDelimiter->text(), valid);
    if (valid)
        return true;
    Inform(QStringLiteral("'") + EditDelimiter->text() + QStringLiteral("' is not a valid delimiter character.\n")
               + QStringLiteral("You should enter a single delimiter character to proceed.\n")
               + QStringLiteral("Non-printable characters may be entered as # followed by the character value in "
                                "decimal."),
           MB_ICONINFORMATION);
    // Both tab levels are switched before the focus is set, because OK can be pressed while
    // another page is in front and the field would otherwise be out of sight.
    PageControl->setCurrentWidget(TabSheetParameters);
    PageControlSettings->setCurrentWidget(TabSheetASCII);
    EditDelimiter->selectAll();
    EditDelimiter->setFocus(Qt::OtherFocusReason);
    return false;
}

// The timeout must lie between 10 and 30000 and end in 0. A wrong last digit is corrected in the
// field, so 125 becomes 120, but the check still fails: the user sees the new value and has to
// confirm it.
bool TFormCommsSetup::CheckReceiveTimeout()
{
    if (!ValidateIntegerEdit(EditReceiveTimeout, 10, 30000, QStringLiteral("Receive Timeout"), this, true))
        return false;
    const QString text = EditReceiveTimeout->text().trimmed();
    if (text.endsWith(QLatin1Char('0')))
        return true;
    Inform(QStringLiteral("The last digit of the Receive Timeout field must be a zero (0)."), MB_ICONINFORMATION);
    // Rounding down cannot leave the range, since the smallest value that gets this far and needs
    // it, 11, becomes 10.
    EditReceiveTimeout->setText(text.left(text.size() - 1) + QLatin1Char('0'));
    PageControl->setCurrentWidget(TabSheetParameters);
    EditReceiveTimeout->setFocus(Qt::OtherFocusReason);
    return false;
}

// Checks the fields that apply to the current device and stops at the first failure, so the user
// deals with one message at a time. Pages and controls that ApplyControlRules has hidden or
// disabled are passed over, so a leftover value there cannot block OK.
bool TFormCommsSetup::CheckParameters()
{
    const auto tabShown = [this](QWidget* tab) { return PageControlSettings->isTabVisible(PageControlSettings->indexOf(tab)); };
    if (tabShown(TabSheetCAN) && EditBaseAddress->isEnabled()) {
        const bool extended = RadioButtonExtended->isChecked();
        // The page is brought to the front before the check, so the field is in view if a message
        // comes up.
        PageControl->setCurrentWidget(TabSheetParameters);
        PageControlSettings->setCurrentWidget(TabSheetCAN);
        if (!ValidateHexEdit(EditBaseAddress, 0, extended ? CAN_COMMS_SETUP::kExtendedIdMask
                                                          : CAN_COMMS_SETUP::kStandardIdMask,
                             QStringLiteral("base address"), this, extended ? 8 : 3))
            return false;
    }
    if (tabShown(TabSheetASCII) && EditDelimiter->isEnabled() && !CheckDelimiter())
        return false;
    // isHidden is true only for a control that was hidden itself. isVisible would also be false
    // while another tab is in front, and the check would then be skipped.
    if (!EditReceiveTimeout->isHidden() && EditReceiveTimeout->isEnabled() && !CheckReceiveTimeout())
        return false;
    if (!CheckChannels())
        return false;
    // Comes last, when every check has passed, so a refused OK does not touch the entries through
    // this call.
    NormaliseEntries();
    return true;
}

// Shared by the serial and CAN store methods. While the ASCII page is hidden the controls do not
// apply and the copy keeps its termination and delimiter.
void TFormCommsSetup::StoreAscii()
{
    if (!PageControlSettings->isTabVisible(PageControlSettings->indexOf(TabSheetASCII)))
        return;
    const bool termination = ComboBoxTermination->isEnabled();
    const bool delimiter = EditDelimiter->isEnabled();
    bool valid = false;
    const std::int16_t code = DelimiterFromText(EditDelimiter->text(), valid);
    WithRecord([&](auto& record) {
        if (termination)
            record.SetTermination(static_cast<std::int16_t>(GetComboObject(*ComboBoxTermination)));
        // A text that cannot be read leaves the stored delimiter alone; the 0 that comes with it
        // would otherwise be taken as no delimiter.
        if (delimiter && valid)
            record.SetDelimiter(code);
    });
}

// Moves the serial page into the copy. It returns false, after a message, when the port refuses
// the combination of settings; the caller must then not go on to accept the window.
bool TFormCommsSetup::StoreSerialParameters()
{
    std::uint32_t baud = 0;
    ReadBaudRateEntry(*ComboBoxBaudRate, baud, true);
    // Stays 0, meaning no limit, unless the box is both ticked and enabled.
    std::uint32_t carrier = 0;
    if (CheckBoxCarrierRate->isChecked() && CheckBoxCarrierRate->isEnabled())
        ReadBaudRateEntry(*ComboBoxCarrierRate, carrier, true);
    m_rs232.SetBaudRate(baud);
    m_rs232.SetCarrierRate(carrier);
    m_rs232.SetStreaming(CheckBoxStreaming->isChecked());
    const auto format = static_cast<std::uint16_t>(GetComboObject(*ComboBoxDataBits) | GetComboObject(*ComboBoxStopBits)
                                                   | GetComboObject(*ComboBoxParity)
                                                   | GetComboObject(*ComboBoxFlowControl));
    const DEVICE_FAMILY_INFO* family = m_config ? m_config->GetFamilyInfo() : nullptr;
    // Device type 0 skips the hardware restrictions, and so does a port the family does not
    // describe.
    if (m_rs232.GetDeviceType() != 0 && family && m_index >= 0 && m_index < family->PortCount) {
        // Each restriction holds its mask in the low word and the value it refuses in the high word.
        for (const std::uint32_t restriction : family->Ports[m_index].Reserved) {
            const auto mask = static_cast<std::uint16_t>(restriction & 0xFFFF);
            const auto value = static_cast<std::uint16_t>(restriction >> 16);
            // For example 0x01100110 has the mask 0x0110 and the value 0x0110, which refuses 9
            // data bits (0x0010) together with no parity (0x0100). A format of 0x0930 masked this
            // way gives 0x0110 and is turned down. A mask of 0 marks an unused slot; without that
            // test, an all-zero slot would match each format.
            if (mask != 0 && (format & mask) == value) {
                ShowMessageBox(QStringLiteral("The selected combination of async settings is currently not supported "
                                              "by the hardware.\n\nPlease choose another combination of settings."),
                               QStringLiteral("Unsupported Selection"), MB_OK | MB_ICONINFORMATION);
                // The baud rate, carrier rate and streaming choice are in the copy by now. That
                // does no harm to the caller's record, and the next attempt writes them again.
                return false;
            }
        }
    }
    m_rs232.SetSerialFormat(format);
    StoreAscii();
    return true;
}

bool TFormCommsSetup::StoreCanParameters()
{
    const bool extended = RadioButtonExtended->isChecked();
    // Relies on CheckParameters having accepted the text as hex within the range of the address
    // format; text that cannot be read would come out as 0.
    const std::uint32_t address = EditBaseAddress->text().trimmed().toUInt(nullptr, 16);
    // Compared with the copy, so an address the user has not touched raises no question, and one
    // confirmed in Save As is not asked about again on OK.
    const bool changed = extended != m_can.IsExtended() || address != m_can.GetBaseAddress();
    // Concerns standard addresses on bus 0 from 0x210 to 0x340, both ends included: 0x340 brings
    // up the question and 0x341 does not. It is asked before this method stores anything, so a
    // refusal keeps the old address in the copy.
    if (changed && !extended && m_can.GetCanBus() == 0 && address >= 0x210 && address <= 0x340) {
        const QString text = QStringLiteral("The base address entered may conflict with reserved identifiers.\n\n")
            + QStringLiteral("Are you sure you want to use the address %1 ?")
                  .arg(QStringLiteral("%1").arg(address, 3, 16, QLatin1Char('0')).toUpper());
        if (ShowMessageBox(text, windowTitle(), MB_YESNOCANCEL | MB_ICONINFORMATION) != IDYES)
            return false;
    }
    std::uint32_t carrier = 0;
    if (CheckBoxCarrierRate->isChecked() && CheckBoxCarrierRate->isEnabled())
        ReadBaudRateEntry(*ComboBoxCarrierRate, carrier, true);
    m_can.SetCarrierRate(carrier);
    m_can.SetAsyncDeviceType(static_cast<std::int16_t>(GetComboObject(*ComboBoxAsyncDevice)));
    m_can.SetExtended(extended);
    m_can.SetBaseAddress(address);
    m_can.SetTransmitRate(static_cast<std::int16_t>(GetComboObject(*ComboBoxTransmitRate)));
    StoreAscii();
    if (PageControlSettings->isTabVisible(PageControlSettings->indexOf(TabSheetCAN)) && CheckBoxFastReceive->isEnabled())
        m_can.SetFastReceive(CheckBoxFastReceive->isChecked());
    return true;
}

// Stores the fields of the current mode first and the channels after them, so a refusal there
// leaves the channels as they were.
bool TFormCommsSetup::StoreParameters()
{
    if (!(m_serial ? StoreSerialParameters() : StoreCanParameters()))
        return false;
    // Such a device has no channels. The window's own lists and the entries and counts of the copy
    // are emptied together; clearing just one side would leave the two telling different stories
    // after Save As, which keeps the window open.
    if (IsTelemetryNonEcuNow()) {
        for (Message& message : m_messages)
            message.clear();
        WithRecord([](auto& record) {
            record.ClearEntries();
            for (int m = 0; m < 16; ++m)
                record.SetChannelCount(m, 0);
        });
    } else {
        WriteMessages();
    }
    return true;
}

// The common path of OK and Save As: check everything, then bring the copy up to date. True means
// that the copy now holds what the window shows. On false it may be partly updated, so callers
// must not pass it on.
bool TFormCommsSetup::CheckAndStore()
{
    if (!CheckParameters())
        return false;
    const auto alignment = static_cast<std::int16_t>(GetComboObject(*ComboBoxAlignment));
    WithRecord([alignment](auto& record) { record.SetAlignment(alignment); });
    QString text = EditReceiveTimeout->text().trimmed();
    // Also protects the next step, which replaces the last character and needs one to be there.
    if (text.isEmpty())
        return false;
    // CheckReceiveTimeout has seen to this digit when the field was enabled. Repeating it covers a
    // field that was passed over, where 125 is stored as 120.
    text[text.size() - 1] = QLatin1Char('0');
    bool number = false;
    const int timeout = text.toInt(&number);
    // The upper limit of 30000 also keeps the later cast to 16 bits from overflowing, as that type
    // ends at 32767.
    if (!number || timeout >= 30001)
        return false;
    if (!StoreParameters())
        return false;
    // Set last, so a refusal in StoreParameters leaves the old timeout in the copy.
    WithRecord([timeout](auto& record) { record.SetReceiveTimeout(static_cast<std::int16_t>(timeout)); });
    return true;
}

// Each early return leaves the window open and the caller's record unchanged, even though the copy
// may already hold the new values.
void TFormCommsSetup::ButtonOkClick()
{
    if (!CheckAndStore())
        return;
    QString typeName;
    if (!CommsFileTypeName(m_config, typeName))
        return;
    // A template needs a name before it can be accepted. The name goes into the copy, so a
    // template that has one, from a load or from the caller, is not asked for it.
    if (WithRecord([](const auto& record) { return record.GetName(); }).empty()) {
        CRequestFilename request(this);
        if (!request.RequestNewName(typeName))
            return;
        const std::string name = UnicodeToAnsi(request.GetName());
        WithRecord([&name](auto& record) { record.SetName(name); });
    }
    // The one place where the caller's record is written, as a whole and after the last step that
    // can fail. The mode decides which of the two pointers is used.
    if (m_serial)
        *m_callerRs232 = m_rs232;
    else
        *m_callerCan = m_can;
    accept();
}

// In CAN mode indexes 0 to 5 have a default, so 5 gives 7435; any other index gives -1, which
// DiagnosticSelect treats as no suggestion.
std::int16_t TFormCommsSetup::DiagnosticDefault() const
{
    if (m_serial)
        return kSerialDiagnosticChannel;
    return m_index >= 0 && m_index < 6 ? kCanDiagnosticChannels[m_index] : std::int16_t {-1};
}

void TFormCommsSetup::DiagnosticSelect()
{
    std::int16_t channel = WithRecord([](const auto& record) { return record.GetDiagnosticChannel(); });
    // The picker changes channel in place, so the old number has to be kept for the identifier
    // swap below.
    const std::int16_t old = channel;
    const std::int16_t suggested = DiagnosticDefault();
    bool edited = false;
    if (PickChannelConfirm(this, channel, suggested, suggested > 0 ? kDiagnosticCategory : std::int16_t {-1}, m_config,
                           &edited)) {
        // Remove comes before add. If the user picks the same channel again, it is taken out and
        // put back; the other order could end with it removed.
        m_config->RemoveIdent(old);
        m_config->AddIdent(channel);
        WithRecord([channel](auto& record) { record.SetDiagnosticChannel(channel); });
    }
    // Outside the test above on purpose: the user may edit the channel dictionary in the picker
    // and then cancel the choice, and the names shown must still be refreshed.
    if (edited)
        m_channelsChanged = true;
    RefreshChannelNames();
}

void TFormCommsSetup::DiagnosticClear()
{
    const std::int16_t channel = WithRecord([](const auto& record) { return record.GetDiagnosticChannel(); });
    if (!ConfirmClearChannel(this, channel, m_config, true))
        return;
    // The identifier is removed while its number is still known; afterwards the copy holds 0,
    // which stands for no channel.
    m_config->RemoveIdent(channel);
    WithRecord([](auto& record) { record.SetDiagnosticChannel(0); });
    RefreshChannelNames();
}

// Works on the serial copy directly, since the constructor hides this field and its buttons in CAN
// mode and neither a click nor a double click can get here.
void TFormCommsSetup::TransmissionSelect()
{
    std::int16_t channel = m_rs232.GetTransmissionControlChannel();
    bool edited = false;
    if (PickChannel(this, channel, kTransmissionControlChannel, kTransmissionControlCategory, m_config, &edited))
        m_rs232.SetTransmissionControlChannel(channel);
    if (edited)
        m_channelsChanged = true;
    RefreshChannelNames();
}

void TFormCommsSetup::TransmissionClear()
{
    if (!ConfirmWarning(RemoveAssignedChannelQuestion))
        return;
    m_rs232.SetTransmissionControlChannel(0);
    RefreshChannelNames();
}

// Writes each name again, including the lists of all 16 messages, because one edit in the channel
// dictionary can affect a channel shown in several places.
void TFormCommsSetup::RefreshChannelNames()
{
    WithRecord([this](const auto& record) {
        ShowChannelName(m_config, EditDiagnosticChannel, record.GetDiagnosticChannel());
    });
    if (m_serial)
        ShowChannelName(m_config, EditTransmissionControl, m_rs232.GetTransmissionControlChannel());
    for (int m = 0; m < 16; ++m)
        FillList(m);
}

void TFormCommsSetup::ButtonSaveAsClick()
{
    // Storing first makes the file match the screen. The caller's record is not written here, so a
    // later Cancel still leaves it as it was although the file exists.
    if (!CheckAndStore())
        return;
    if (m_serial)
        SaveCommsTemplateAs(this, m_config, &m_rs232, nullptr);
    else
        SaveCommsTemplateAs(this, m_config, nullptr, &m_can);
}

void TFormCommsSetup::ButtonLoadClick()
{
    // The direction and the diagnostic channel are read before the load replaces the copy, because
    // both are needed afterwards to clear up what belonged to the old template.
    const bool wasReceiving = !IsTransmit();
    const std::int16_t oldDiagnostic = WithRecord([](const auto& record) { return record.GetDiagnosticChannel(); });
    if (m_serial) {
        // Loading into a scratch record means that a cancelled or failed load changes nothing in
        // the window.
        RS232_COMMS_SETUP scratch;
        if (!LoadCommsTemplate(this, m_config, &scratch, nullptr))
            return;
        m_rs232 = scratch;
    } else {
        CAN_COMMS_SETUP scratch;
        if (!LoadCommsTemplate(this, m_config, nullptr, &scratch))
            return;
        // The bus belongs to the connection being set up and not to the template, so it is carried
        // over. StoreCanParameters depends on it for the question about reserved addresses.
        scratch.SetCanBus(m_can.GetCanBus());
        m_can = scratch;
    }
    // The identifier of the old diagnostic channel is exchanged for that of the loaded one, in the
    // same order as in DiagnosticSelect.
    m_config->RemoveIdent(oldDiagnostic);
    m_config->AddIdent(WithRecord([](const auto& record) { return record.GetDiagnosticChannel(); }));
    // This test uses the direction before the load, and the next one the direction after it. Going
    // from a receiving to a transmitting template therefore empties the messages but marks
    // nothing.
    if (wasReceiving)
        EmptyMessages();
    if (!IsTransmit())
        MarkAllocatedOnLoad();
    m_rulesRun = false;
    // As in the constructor, the controls are loaded before the rules run, because the rules read
    // the device type and format back from them. The title follows last, since the loaded template
    // may have another name.
    LoadControls();
    ApplyControlRules();
    AfterCompound();
    UpdateCaption();
}

// Ends both groups of pending changes with the same answer, so identifiers and renames are kept
// together on OK and dropped together otherwise.
void TFormCommsSetup::FormClose(bool ok)
{
    m_identChanges.End(ok);
    m_renames.End(ok);
}

void TFormCommsSetup::Inform(const QString& text, unsigned icon)
{
    ShowMessageBox(text, windowTitle(), MB_OK | icon);
}

// Makes a double click on either read-only channel field act like its Select button. Returning
// true stops the event there, so the line edit does not also select a word; everything else takes
// the normal path.
bool TFormCommsSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == EditDiagnosticChannel) {
            DiagnosticSelect();
            return true;
        }
        if (watched == EditTransmissionControl) {
            TransmissionSelect();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
