/*
 * Runs the dialog that sets up one CAN peripheral: it fills its controls from a private clone of
 * the device, checks the input on OK, then writes the clone to the caller's device pointer. The
 * constructor builds the controls, makes the clone and lists the base addresses; each show event
 * refills the rest through FormShow. The selected hardware type drives the name example, the bus
 * list and which rows are visible. The diagnostic channel is held in a member until OK, but
 * identifiers are added to and removed from the configuration directly as the user changes it.
 */
#include "connections/connection_props.h"

#include "app/channels/channel_assignment.h"
#include "app/help/html_help.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/expander_seekers.h"
#include "device/hardware_types.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <array>
#include <vector>

namespace {

// These two type codes are listed a second time under their display module names, ahead of the
// ordinary types. FillHardwareTypes and ButtonOKClick both rely on them being items 0 and 1.
constexpr std::int16_t kR480Type = 3;
constexpr std::int16_t kR420Type = 10;
constexpr int kFormWidth = 380;
// The base addresses an expander can be given. FillBaseAddresses leaves out the one that another
// expander already uses.
constexpr std::array<std::uint32_t, 4> kExpanderAddresses {0x0F0, 0x0F4, 0x0F8, 0x0FC};
// The index is the bus number, so the order matters. The array's length also caps the bus list,
// whatever bus count the slave list reports.
const char* const kBusNames[] = {"CAN Bus 0",
                                 "CAN Bus 1",
                                 "CAN Bus 2 (Expansion)",
                                 "CAN Bus 3 (Expansion)",
                                 "CAN Bus 4 (Expansion)",
                                 "CAN Bus 5 (Expansion)"};

bool IsInterfaceModuleType(int type)
{
    return type == 1 || type == 7;
}

// Pads to three hex digits: 0xF0 becomes "F0", then "0F0", and is shown as "0x0F0". The prefix is
// added after the upper-casing, so its x stays small.
QString AddressText(std::uint32_t address)
{
    return QStringLiteral("0x") + QString::number(address, 16).toUpper().rightJustified(3, QLatin1Char('0'));
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const QString& name, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace

// A null place or an empty pointer behind it means a new device. This is settled once here, so
// m_isNew stays true on later showings even after OK has filled the pointer.
TFormKVRConnectionProps::TFormKVRConnectionProps(QWidget* owner, CDeviceConfig* config, ISlaveDevicesMgr* slaves,
                                                 IQuarnDevice** place, bool displayAllowed, bool expanderAllowed,
                                                 bool interfaceModuleAllowed)
    : QDialog(owner)
    , m_config(config)
    , m_slaves(slaves)
    , m_place(place)
    , m_isNew(place == nullptr || *place == nullptr)
    , m_displayAllowed(displayAllowed)
    , m_expanderAllowed(expanderAllowed)
    , m_interfaceModuleAllowed(interfaceModuleAllowed)
{
    setObjectName(QStringLiteral("FormKVRConnectionProps"));
    setWindowTitle(QStringLiteral("Connection Properties"));

    QLabel* labelType = MakeLabel(this, QStringLiteral("&Type :"), QStringLiteral("LabelType"), 8, 12);
    ComboBoxHWType = new QComboBox(this);
    ComboBoxHWType->setObjectName(QStringLiteral("ComboBoxHWType"));
    ComboBoxHWType->setGeometry(110, 8, 180, 24);
    ComboBoxHWType->setMaxVisibleItems(12);
    labelType->setBuddy(ComboBoxHWType);

    LabelSerial = MakeLabel(this, QStringLiteral("Se&rial :"), QStringLiteral("LabelSerial"), 8, 42);
    EditSerial = new QLineEdit(this);
    EditSerial->setObjectName(QStringLiteral("EditSerial"));
    EditSerial->setGeometry(110, 38, 90, 24);
    LabelSerial->setBuddy(EditSerial);
    // Shares the position of the serial row. UpdateLayout shows one row or the other, depending on
    // whether the type is an expander.
    LblBaseAdd = MakeLabel(this, QStringLiteral("Base Address :"), QStringLiteral("LblBaseAdd"), 8, 42);
    ComboBoxBaseExpAds = new QComboBox(this);
    ComboBoxBaseExpAds->setObjectName(QStringLiteral("ComboBoxBaseExpAds"));
    ComboBoxBaseExpAds->setGeometry(110, 38, 90, 24);
    LblBaseAdd->hide();
    ComboBoxBaseExpAds->hide();

    QLabel* labelName = MakeLabel(this, QStringLiteral("&Name :"), QStringLiteral("LabelName"), 8, 72);
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setGeometry(110, 68, 180, 24);
    labelName->setBuddy(EditName);
    LabelNameExample = MakeLabel(this, QString(), QStringLiteral("LabelNameExample"), 110, 94);
    LabelNameExample->resize(200, 16);

    GroupBoxComms = new QGroupBox(QStringLiteral("Communications"), this);
    GroupBoxComms->setObjectName(QStringLiteral("GroupBoxComms"));
    GroupBoxComms->setGeometry(8, 114, kFormWidth - 16, 56);
    QLabel* labelBus = MakeLabel(GroupBoxComms, QStringLiteral("CAN &Bus :"), QStringLiteral("LabelCANBus"), 10, 26);
    ComboBoxCANBus = new QComboBox(GroupBoxComms);
    ComboBoxCANBus->setObjectName(QStringLiteral("ComboBoxCANBus"));
    ComboBoxCANBus->setGeometry(102, 22, 140, 24);
    labelBus->setBuddy(ComboBoxCANBus);

    GroupBox3 = new QGroupBox(QStringLiteral("Diagnostics"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(8, 176, kFormWidth - 16, 52);
    CheckBoxDiagnosticChannel = new QCheckBox(QStringLiteral("Diagnostic Channel :"), GroupBox3);
    CheckBoxDiagnosticChannel->setObjectName(QStringLiteral("CheckBoxDiagnosticChannel"));
    CheckBoxDiagnosticChannel->setGeometry(10, 22, 150, 24);
    EditDiagChan = new QLineEdit(GroupBox3);
    EditDiagChan->setObjectName(QStringLiteral("EditDiagChan"));
    EditDiagChan->setReadOnly(true);
    EditDiagChan->setGeometry(166, 22, 126, 24);
    // The field is read-only, so its double click is caught in eventFilter and opens the channel
    // picker.
    EditDiagChan->installEventFilter(this);
    ButtonSelectDiagChan = new QPushButton(QStringLiteral("&Select..."), GroupBox3);
    ButtonSelectDiagChan->setObjectName(QStringLiteral("ButtonSelectDiagChan"));
    ButtonSelectDiagChan->setGeometry(296, 21, 66, 26);

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new QPushButton(QStringLiteral("Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));

    // Refilling the list changes its current index several times. The flag keeps those changes
    // from running the handler on a half-filled list.
    connect(ComboBoxHWType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ComboBoxHWTypeChange();
    });
    connect(CheckBoxDiagnosticChannel, &QCheckBox::clicked, this, [this] { CheckBoxDiagnosticChannelClick(); });
    connect(ButtonSelectDiagChan, &QPushButton::clicked, this, [this] { ButtonSelectDiagChanClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpContext); });

    resize(kFormWidth, kPeripheralHeight);

    // Editing works on a clone with the same parent as the original, so Cancel leaves the device
    // itself as it was. For a new device m_copy stays null until OK creates one.
    if (!m_isNew) {
        m_copy = (*m_place)->Clone((*m_place)->GetParent());
        m_diagnosticChannel = m_copy->GetDiagnosticChannel();
    }
    // Must come after the clone is made, because the current base address of an edited device is
    // read from it.
    FillBaseAddresses();
}

// The clone belongs to the dialog. What OK hands over is an assignment or a further clone, so
// destroying this one does not touch the caller's device.
TFormKVRConnectionProps::~TFormKVRConnectionProps()
{
    if (m_copy)
        m_copy->Destroy();
}

IQuarnDevice* TFormKVRConnectionProps::SlaveOwner() const
{
    return m_slaves;
}

// Gives -1 both when nothing is selected and when the item's code lies outside 0 to 10, so callers
// need only test for a negative value.
int TFormKVRConnectionProps::SelectedType() const
{
    if (ComboBoxHWType->currentIndex() < 0)
        return -1;
    const int type = ComboBoxHWType->currentData().toInt();
    return type >= 0 && type <= 10 ? type : -1;
}

// Lists the display module names first, if they apply, then the accepted peripheral types.
// DisplayModuleMode is a shared setting that is switched while the names are fetched, so each part
// saves it and puts it back.
void TFormKVRConnectionProps::FillHardwareTypes()
{
    m_filling = true;
    ComboBoxHWType->clear();
    // A combo box selects its first item by itself; the choice is made here.
    int selected = -1;
    const int copyType = m_copy ? m_copy->GetHardwareType() : -1;
    // An edited display device gets these names even when no further display may be added;
    // otherwise its own entry could be missing.
    m_displayNamesListed = m_displayAllowed || IsDashLoggerDeviceType(static_cast<std::int16_t>(copyType));
    if (m_displayNamesListed) {
        const bool mode = DisplayModuleMode;
        DisplayModuleMode = true;
        ComboBoxHWType->addItem(QString::fromLatin1(GetHardwareTypeName(kR480Type)), kR480Type);
        ComboBoxHWType->addItem(QString::fromLatin1(GetHardwareTypeName(kR420Type)), kR420Type);
        DisplayModuleMode = mode;
        // Tests the restored mode, not the one forced above. A type 3 device is selected as item 0
        // in display module mode; in the other mode the search below finds it among the ordinary
        // types.
        if (DisplayModuleMode && m_copy) {
            if (copyType == kR480Type)
                selected = 0;
            else if (copyType == kR420Type)
                selected = 1;
        }
    }
    const bool mode = DisplayModuleMode;
    DisplayModuleMode = false;
    for (std::int16_t type : GetAcceptedPeripheralTypes()) {
        // The permissions limit only other types. The device's own type stays listed, since its
        // slot is already taken by the device itself.
        if (type != copyType) {
            if (IsDashLoggerDeviceType(type) && !m_displayAllowed)
                continue;
            if (IsExpanderDeviceType(type) && !m_expanderAllowed)
                continue;
            if (IsInterfaceModuleType(type) && !m_interfaceModuleAllowed)
                continue;
        }
        const QString name = QString::fromLatin1(GetHardwareTypeName(type));
        if (name.isEmpty())
            continue;
        ComboBoxHWType->addItem(name, type);
        // The first match wins, and a display module entry chosen above is kept.
        if (selected < 0 && type == copyType)
            selected = ComboBoxHWType->count() - 1;
    }
    DisplayModuleMode = mode;
    if (selected < 0 && ComboBoxHWType->count() > 0)
        selected = 0;
    ComboBoxHWType->setCurrentIndex(selected);
    m_filling = false;
}

// Runs on each showing. The type list must be filled first, because the name example, bus list and
// layout depend on the selected type.
void TFormKVRConnectionProps::FormShow()
{
    FillHardwareTypes();
    UpdateNameExample();
    EditSerial->setMaxLength(5);
    EditSerial->setText(m_copy && m_copy->GetSerialNumber() != 0 ? QString::number(m_copy->GetSerialNumber())
                                                                 : QString());
    EditName->setText(m_copy ? AnsiToUnicode(m_copy->GetName()) : QString());
    ComboBoxCANBus->resize(140, ComboBoxCANBus->height());
    FillCanBuses();
    // A new device starts with the box ticked. setChecked does not emit clicked, so the handler is
    // called by hand, which picks a default channel. When the box is already in the right state,
    // as on a repeated showing, no channel is picked again.
    const bool tick = m_diagnosticChannel > 0 || m_isNew;
    if (tick != CheckBoxDiagnosticChannel->isChecked()) {
        CheckBoxDiagnosticChannel->setChecked(tick);
        CheckBoxDiagnosticChannelClick();
    }
    if (m_diagnosticChannel != 0)
        ShowDiagnosticChannel();
    UpdateEnabling();
    UpdateLayout();
    CenterFormOnOwner(this);
}

void TFormKVRConnectionProps::UpdateNameExample()
{
    const int type = SelectedType();
    QString text;
    if (IsInterfaceModuleType(type))
        text = QStringLiteral("e.g. \"Front Left\"");
    else if (type >= 0 && IsDashLoggerDeviceType(static_cast<std::int16_t>(type)))
        text = QStringLiteral("e.g. \"Display\"");
    LabelNameExample->setText(text);
}

// Keeps the user's bus when the list is rebuilt. The index is read before clearing; on the first
// fill it is -1 and the bus comes from the device copy instead. For example, a remembered index 3
// with only two buses left falls back to bus 0.
void TFormKVRConnectionProps::FillCanBuses()
{
    const int remembered = ComboBoxCANBus->currentIndex();
    ComboBoxCANBus->clear();
    if (SelectedType() < 0)
        return;
    const int count = m_slaves ? m_slaves->GetBusCount() : 0;
    int selected = -1;
    for (int bus = 0; bus < count && bus < static_cast<int>(std::size(kBusNames)); ++bus) {
        ComboBoxCANBus->addItem(QString::fromLatin1(kBusNames[bus]), bus);
        if (remembered < 0 && m_copy && m_copy->GetCanBus() == bus)
            selected = bus;
    }
    if (selected < 0 && remembered < ComboBoxCANBus->count())
        selected = remembered;
    if (selected < 0 && ComboBoxCANBus->count() > 0)
        selected = 0;
    ComboBoxCANBus->setCurrentIndex(selected);
}

// Offers the addresses not used by the other expander. If the first expander found is the one
// being edited, the second one is looked up; otherwise the first is the other one. Editing a
// device at 0x0F0 beside one at 0x0F4 lists 0x0F0, 0x0F8 and 0x0FC.
void TFormKVRConnectionProps::FillBaseAddresses()
{
    ComboBoxBaseExpAds->clear();
    std::uint32_t excluded = 0;
    bool exclude = false;
    if (IQuarnDevice* top = SlaveOwner()) {
        CDeviceSeeker<CFirstExpanderDeviceSearchCriteria> first;
        top->Accept(first);
        IQuarnDevice* found = first.GetFoundDevice();
        const IQuarnDevice* edited = m_isNew ? nullptr : *m_place;
        if (found != nullptr && found == edited) {
            CDeviceSeeker<CSecondExpanderDeviceSearchCriteria> second(&found);
            top->Accept(second);
            if (second.Found()) {
                exclude = true;
                excluded = second.GetFoundDevice()->GetBaseAddress();
            }
        } else if (found != nullptr) {
            exclude = true;
            excluded = found->GetBaseAddress();
        }
    }
    for (std::uint32_t address : kExpanderAddresses) {
        if (!exclude || address != excluded)
            ComboBoxBaseExpAds->addItem(AddressText(address), address);
    }
    if (m_isNew) {
        if (ComboBoxBaseExpAds->count() > 0)
            ComboBoxBaseExpAds->setCurrentIndex(0);
    } else {
        // findData gives -1 when the device's address is not in the list. Nothing is then
        // selected, and OK leaves the address unchanged.
        ComboBoxBaseExpAds->setCurrentIndex(ComboBoxBaseExpAds->findData(m_copy->GetBaseAddress()));
    }
}

// The hardware type can be chosen only for a new device; an existing one keeps its type.
void TFormKVRConnectionProps::UpdateEnabling()
{
    ComboBoxHWType->setEnabled(m_isNew);
    const bool diagnostic = CheckBoxDiagnosticChannel->isChecked();
    ButtonSelectDiagChan->setEnabled(diagnostic);
    EditDiagChan->setEnabled(diagnostic);
}

// An expander has a base address instead of a serial number and no diagnostics group. The form
// shrinks to 215, which puts the buttons at y 179, where that group (from y 176) would otherwise
// be.
void TFormKVRConnectionProps::UpdateLayout()
{
    const int type = SelectedType();
    if (type < 0)
        return;
    const bool expander = IsExpanderDeviceType(static_cast<std::int16_t>(type));
    LblBaseAdd->setVisible(expander);
    ComboBoxBaseExpAds->setVisible(expander);
    LabelSerial->setVisible(!expander);
    EditSerial->setVisible(!expander);
    GroupBox3->setVisible(!expander);
    resize(width(), expander ? kExpanderHeight : kPeripheralHeight);
}

void TFormKVRConnectionProps::ComboBoxHWTypeChange()
{
    UpdateNameExample();
    FillCanBuses();
    UpdateEnabling();
    UpdateLayout();
}

void TFormKVRConnectionProps::ShowDiagnosticChannel()
{
    ShowChannelName(m_config, EditDiagChan, m_diagnosticChannel);
}

// Clearing the box frees the identifier at once and sets the channel to 0, meaning none. Ticking
// it keeps a channel already set, or else takes the first unused one of the slave list's
// candidates.
void TFormKVRConnectionProps::CheckBoxDiagnosticChannelClick()
{
    if (!CheckBoxDiagnosticChannel->isChecked()) {
        if (m_config)
            m_config->RemoveIdent(m_diagnosticChannel);
        m_diagnosticChannel = 0;
        UpdateEnabling();
        return;
    }
    if (m_diagnosticChannel <= 0 && m_config && m_config->GetHelper() && SlaveOwner()) {
        const std::vector<std::int16_t> candidates = SlaveOwner()->GetDiagnosticChannelIds();
        // The helper takes unsigned ids. Both vectors have the same order, so the position it
        // returns also indexes the signed candidates.
        const std::vector<std::uint16_t> ids(candidates.begin(), candidates.end());
        const std::uint32_t position = m_config->GetHelper()->FindFirstUnusedChannel(ids, 0);
        // A position at or past the end means no candidate is free; the channel then stays unset
        // although the box is ticked.
        if (position < ids.size())
            m_diagnosticChannel = candidates[position];
    }
    ShowDiagnosticChannel();
    UpdateEnabling();
}

// On a confirmed choice the old identifier is removed before the new one is added, so picking the
// same channel again still ends with an add. If the picker is cancelled after an edit, only the
// shown name is refreshed.
void TFormKVRConnectionProps::ButtonSelectDiagChanClick()
{
    std::int16_t channel = m_diagnosticChannel;
    bool edited = false;
    if (PickChannelConfirm(this, channel, 0, 0, m_config, &edited)) {
        if (m_config) {
            m_config->RemoveIdent(m_diagnosticChannel);
            m_config->AddIdent(channel);
        }
        m_diagnosticChannel = channel;
        ShowDiagnosticChannel();
    } else if (edited) {
        ShowDiagnosticChannel();
    }
}

// An empty list has index -1 and is refused. The stored bus number is checked against the bus
// count as well as the index.
bool TFormKVRConnectionProps::IsCanBusValid() const
{
    const int count = m_slaves ? m_slaves->GetBusCount() : 0;
    const int index = ComboBoxCANBus->currentIndex();
    if (index < 0 || index >= count)
        return false;
    const int bus = ComboBoxCANBus->currentData().toInt();
    return bus >= 0 && bus < count;
}

bool TFormKVRConnectionProps::Refuse(const QString& message, QWidget* focus)
{
    ShowMessageBox(message, windowTitle(), MB_OK | MB_ICONINFORMATION);
    focus->setFocus(Qt::OtherFocusReason);
    return false;
}

// All input is checked before anything is changed, and each refusal returns with the dialog still
// open.
void TFormKVRConnectionProps::ButtonOKClick()
{
    const int type = SelectedType();
    if (type < 0) {
        Refuse(QStringLiteral("You must select a device type."), ComboBoxHWType);
        return;
    }
    const bool expander = IsExpanderDeviceType(static_cast<std::int16_t>(type));
    bool converted = false;
    int serial = EditSerial->text().toInt(&converted, 10);
    if (!converted)
        serial = 0;
    // The field takes five digits, so 99999 can be typed and is refused here. The limit of 65535
    // also keeps the later 16-bit cast from cutting the value. Expanders skip the test and are
    // stored with serial 0.
    if (!expander && (serial < 1 || serial > 65535)) {
        Refuse(QStringLiteral("You must enter a valid device serial number."), EditSerial);
        return;
    }
    if (!IsCanBusValid()) {
        Refuse(QStringLiteral("You must select a valid CAN bus number."), ComboBoxCANBus);
        return;
    }
    if (EditName->text().trimmed().isEmpty()) {
        Refuse(QStringLiteral("You must enter a valid device name."), EditName);
        return;
    }

    // Types 3 and 10 can appear twice in the list, so the type code alone does not tell which name
    // was chosen. With the display names listed, index 0 or 1 turns the mode on; the same type
    // further down turns it off.
    if (IsDashLoggerDeviceType(static_cast<std::int16_t>(type)))
        DisplayModuleMode = m_displayNamesListed && ComboBoxHWType->currentIndex() < 2;
    // While m_isNew holds, each OK creates a fresh device, as the type may differ from that of the
    // previous showing. The old copy is destroyed only once its replacement exists, so a failed
    // creation leaves it in place.
    if (m_isNew || m_copy == nullptr) {
        IQuarnDevice* made = CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(
            static_cast<std::int16_t>(type), SlaveOwner());
        if (made == nullptr)
            return;
        if (m_copy && m_copy != made)
            m_copy->Destroy();
        m_copy = made;
    }
    if (m_config && m_diagnosticChannel != 0)
        m_config->AddIdent(m_diagnosticChannel);
    m_copy->SetSerialNumber(expander ? 0 : static_cast<std::uint16_t>(serial));
    m_copy->SetCanBus(static_cast<std::uint16_t>(ComboBoxCANBus->currentData().toInt()));
    m_copy->SetDiagnosticChannel(m_diagnosticChannel);
    if (expander && ComboBoxBaseExpAds->currentIndex() >= 0)
        m_copy->SetBaseAddress(ComboBoxBaseExpAds->currentData().toUInt());
    m_copy->SetName(UnicodeToAnsi(EditName->text()));
    // An existing device is updated in place, so pointers to it stay valid. An empty place
    // receives its own clone, and m_copy remains the dialog's to destroy. On a second OK the place
    // is already filled and is assigned to.
    if (*m_place != nullptr)
        (*m_place)->Assign(m_copy);
    else
        *m_place = m_copy->Clone(SlaveOwner());
    accept();
}

void TFormKVRConnectionProps::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// The buttons are placed from the right edge, each from the one before, so Help must be set first.
// At width 380 their left edges are 297, 216 and 135.
void TFormKVRConnectionProps::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int y = height() - 36;
    ButtonHelp->setGeometry(width() - 8 - 75, y, 75, 27);
    ButtonCancel->setGeometry(ButtonHelp->x() - 6 - 75, y, 75, 27);
    ButtonOK->setGeometry(ButtonCancel->x() - 6 - 75, y, 75, 27);
}

// Double-clicking works like the Select button, but only while the field is enabled, that is,
// while the box is ticked. The event is still passed on to the base class.
bool TFormKVRConnectionProps::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditDiagChan && event->type() == QEvent::MouseButtonDblClick && EditDiagChan->isEnabled())
        ButtonSelectDiagChanClick();
    return QDialog::eventFilter(watched, event);
}
