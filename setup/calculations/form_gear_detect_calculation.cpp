/*
 * Collects what a speed per 1000 RPM gear calculation needs: a vehicle with its diff and gear
 * ratios, and a rolling wheel circumference. With an input pin, the circumference is read from the
 * pin's calibration and changed through that calibration's own editor; without one, it is typed
 * here and remembered in the registry. ShowDetails redraws the window from the selected vehicle
 * and the pin or typed text, and runs again after a vehicle or calibration edit. Calculate first
 * runs ValidateCalculation, then stores the typed values, records the vehicle and accepts. The
 * ratios themselves are not worked out here.
 */
#include "setup/calculations/form_gear_detect_calculation.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "details/details_combos.h"
#include "details/details_collection.h"
#include "details/event_details.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"
#include "foundation/form_placement.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/locale_separators.h"
#include "platform/registry.h"
#include "setup/minmax/min_max_controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <list>

namespace {

const char* const kCaption = "Settings for Speed / 1000 RPM Gear Detection";
const QString kSpeedInputCaption = QStringLiteral("Speed Input Calibration");
// Quantity type given to DisplayUnits for lengths; the unit ids in this window have meaning only
// together with it.
constexpr std::int32_t kLengthType = 3;
// Sets the grid's columns, 1 + 10 = 11, and the highest index read from the vehicle's gear arrays,
// 9. The grid's minimum width below spells out 11 columns, so the two must change together.
constexpr int kGears = 10;

void ShowInformation(QWidget* window, const char* text)
{
    ShowMessageBox(QString::fromUtf8(text), window->windowTitle(), MB_OK | MB_ICONINFORMATION);
}

// Compares in 32 bits before a caller narrows the unit to 16. A value such as 65537 therefore does
// not pass as id 1.
bool IsLengthUnit(std::int32_t unit)
{
    std::list<std::int16_t> ids;
    DisplayUnits::GetUnitsInfoList(kLengthType, ids);
    for (const std::int16_t id : ids)
        if (id == unit)
            return true;
    return false;
}

} // namespace

// A null pin is allowed and selects the typed circumference. The exponent of -3 makes a raw count
// one thousandth, so raw 1850 stands for 1.850; later changes of unit carry this exponent over.
TFormGearDetectCalculation::TFormGearDetectCalculation(QWidget* owner, IInputPin* pin)
    : QDialog(owner), m_pin(pin), m_units(kLengthType, 0, -3, -1)
{
    setObjectName(QStringLiteral("TFormGearDetectCalculation"));
    setWindowTitle(QString::fromUtf8(kCaption));

    // Controls are created with the dialog or a group box as parent, so Qt deletes them with the
    // window and the raw member pointers need no cleanup.
    GroupBoxDetails = new QGroupBox(QStringLiteral("Vehicle Details"), this);
    GroupBoxDetails->setObjectName(QStringLiteral("GroupBoxDetails"));
    ComboBoxVehicles = new TStdComboBox(GroupBoxDetails);
    ComboBoxVehicles->setObjectName(QStringLiteral("ComboBoxVehicles"));
    ComboBoxVehicles->setMinimumWidth(200);
    ButtonChangeVehicle = MakeDialogButton(QStringLiteral("&Edit..."), "ButtonChangeVehicle", GroupBoxDetails);
    EditDiffRatio = new TStdEdit(GroupBoxDetails);
    EditDiffRatio->setObjectName(QStringLiteral("EditDiffRatio"));
    EditDiffRatio->setReadOnly(true);
    EditDiffRatio->setFixedWidth(90);
    StringGridGearRatios = new QTableWidget(2, 1 + kGears, GroupBoxDetails);
    StringGridGearRatios->setObjectName(QStringLiteral("StringGridGearRatios"));
    StringGridGearRatios->setAccessibleName(QStringLiteral("Gear Ratios"));
    StringGridGearRatios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridGearRatios->horizontalHeader()->hide();
    StringGridGearRatios->verticalHeader()->hide();
    SetGridFixedRows(*StringGridGearRatios, 1);
    SetGridFixedCols(*StringGridGearRatios, 1);
    StringGridGearRatios->horizontalHeader()->setDefaultSectionSize(54);
    StringGridGearRatios->verticalHeader()->setDefaultSectionSize(24);
    StringGridGearRatios->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridGearRatios->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, the fixed size has to hold all cells. For a frame width of 1 the
    // height is 2 * 24 + 2 + 2 = 52, and the minimum width below is 11 * 54 + 2 + 2 = 598.
    StringGridGearRatios->setFixedHeight(2 * 24 + 2 * StringGridGearRatios->frameWidth() + 2);
    StringGridGearRatios->setMinimumWidth(11 * 54 + 2 * StringGridGearRatios->frameWidth() + 2);
    auto* details = new QGridLayout(GroupBoxDetails);
    auto* vehicle = new QHBoxLayout;
    vehicle->addWidget(ComboBoxVehicles, 1);
    vehicle->addWidget(ButtonChangeVehicle);
    details->addLayout(vehicle, 0, 0, 1, 3);
    details->addWidget(new QLabel(QStringLiteral("Diff Ratio :"), GroupBoxDetails), 1, 0);
    details->addWidget(EditDiffRatio, 1, 1);
    details->addWidget(new QLabel(QStringLiteral("Gear Ratios :"), GroupBoxDetails), 2, 0);
    details->addWidget(StringGridGearRatios, 3, 0, 1, 3);
    details->setColumnStretch(1, 1);

    GroupBoxSpeedInput = new QGroupBox(kSpeedInputCaption, this);
    GroupBoxSpeedInput->setObjectName(QStringLiteral("GroupBoxSpeedInput"));
    EditCircumference = new TStdEdit(GroupBoxSpeedInput);
    EditCircumference->setObjectName(QStringLiteral("EditCircumference"));
    EditCircumference->setFixedWidth(90);
    LabelWheelUnits = new QLabel(QStringLiteral("(Units)"), GroupBoxSpeedInput);
    LabelWheelUnits->setObjectName(QStringLiteral("LabelWheelUnits"));
    ComboBoxUnits = new TStdComboBox(GroupBoxSpeedInput);
    ComboBoxUnits->setObjectName(QStringLiteral("ComboBoxUnits"));
    ComboBoxUnits->setMinimumWidth(160);
    ButtonChangeWheelCal = MakeDialogButton(QStringLiteral("&Change..."), "ButtonChangeWheelCal", GroupBoxSpeedInput);
    auto* speed = new QHBoxLayout(GroupBoxSpeedInput);
    speed->addWidget(new QLabel(QStringLiteral("Rolling Wheel Circumference :"), GroupBoxSpeedInput));
    speed->addWidget(EditCircumference);
    speed->addWidget(LabelWheelUnits);
    speed->addWidget(ComboBoxUnits);
    speed->addStretch();
    speed->addWidget(ButtonChangeWheelCal);

    ButtonOk = MakeDialogButton(QStringLiteral("C&alculate"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxDetails);
    layout->addWidget(GroupBoxSpeedInput);
    layout->addLayout(buttons);

    // Has to follow the creation of the controls, since it fills them and chooses which are
    // visible.
    FormCreate();

    // The activated signal comes from a user's choice and not from a selection made in code, so
    // the selections made while loading do not run these handlers.
    connect(ComboBoxVehicles, &QComboBox::activated, this, [this] { ComboBoxVehiclesChange(); });
    connect(ComboBoxUnits, &QComboBox::activated, this, [this] { ComboBoxUnitsChange(); });
    connect(ButtonChangeVehicle, &QPushButton::clicked, this, [this] { ButtonChangeVehicleClick(); });
    connect(ButtonChangeWheelCal, &QPushButton::clicked, this, [this] { ButtonChangeWheelCalClick(); });
    OnDoubleClick(EditDiffRatio, [this] { ButtonChangeVehicleClick(); });
    // Mouse events over the cells go to the table's viewport, not to the table itself, so the
    // double click is watched there.
    OnDoubleClick(StringGridGearRatios->viewport(), [this] { ButtonChangeVehicleClick(); });
    // The button is enabled only when there is a pin; without one, a double click in the field
    // stays plain text editing.
    OnDoubleClick(EditCircumference, [this] {
        if (ButtonChangeWheelCal->isEnabled())
            ButtonChangeWheelCalClick();
    });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
}

TFormGearDetectCalculation::~TFormGearDetectCalculation() = default;

// Puts the window into one of two modes. With a pin the circumference is read-only and the title
// names the channel; without one the unit list appears and the last typed values are restored. The
// vehicle list is filled last, because ShowDetails needs both the selected vehicle and a settled
// m_units.
void TFormGearDetectCalculation::FormCreate()
{
    if (m_pin != nullptr) {
        ButtonChangeWheelCal->setVisible(true);
        ButtonChangeWheelCal->setEnabled(true);
        GroupBoxSpeedInput->setTitle(kSpeedInputCaption + QStringLiteral(" (From ")
                                     + AnsiToUnicode(GetPinChannelText(m_pin)) + QStringLiteral(")"));
        EditCircumference->setReadOnly(true);
        ComboBoxUnits->setVisible(false);
    } else {
        ButtonChangeWheelCal->setVisible(false);
        ButtonChangeWheelCal->setEnabled(false);
        EditCircumference->setReadOnly(false);
        ComboBoxUnits->setEnabled(true);
        ComboBoxUnits->setVisible(true);
        FillLengthUnits();
        // Unit 0 and the text "0" remain in force when a stored value is missing or cannot be
        // read.
        std::int16_t unit = 0;
        QString text = QStringLiteral("0");
        TRegistry reg;
        OpenAppUserKey(reg);
        if (reg.ValueExists(QString::fromLatin1(kUnitsValue))) {
            try {
                const int stored = reg.ReadInteger(QString::fromLatin1(kUnitsValue));
                // The range is tested on the full integer, before the cast to 16 bits could wrap a
                // large number into a valid-looking id.
                if (stored >= 0 && stored < DisplayUnits::GetUnitsCount(kLengthType))
                    unit = static_cast<std::int16_t>(stored);
            } catch (const Exception&) {
                // A value of another kind is no unit.
            }
        }
        reg.CloseKey();
        OpenAppUserKey(reg);
        if (reg.ValueExists(QString::fromLatin1(kCircumferenceValue))) {
            // Read under its own try block, so a unit of the wrong kind does not cost the user the
            // stored length, or the other way round.
            try {
                text = reg.ReadString(QString::fromLatin1(kCircumferenceValue));
            } catch (const Exception&) {
            }
        }
        reg.CloseKey();
        EditCircumference->setText(text);
        // Must come before ShowDetails, which reads the typed text by m_units. Only the unit
        // changes; the exponent is kept.
        m_units = DisplayUnits(kLengthType, unit, m_units.GetDecimalExponent(), -1);
        SelectComboObject(*ComboBoxUnits, unit);
    }
    FillComboWithVehicles(*ComboBoxVehicles);
    // The edit button is enabled only if the current vehicle was found and selected in the list.
    ButtonChangeVehicle->setEnabled(SelectComboVehicle(*ComboBoxVehicles, GetCurrentVehicle()));
    ShowDetails();
}

void TFormGearDetectCalculation::FillLengthUnits()
{
    ComboBoxUnits->clear();
    std::list<std::int16_t> ids;
    DisplayUnits::GetUnitsInfoList(kLengthType, ids);
    // The unit id is attached as the item's data, so an id need not equal the item's position in
    // the list.
    for (const std::int16_t id : ids)
        ComboBoxUnits->addItem(AnsiToUnicode(DisplayUnits(kLengthType, id, 0, -1).GetUnitsDescription()), id);
}

// Turns a stored pair into text. 41 and 9 give "41 : 9"; a zero denominator marks a plain ratio in
// thousandths, so 4556 and 0 give "4.556". A zero numerator means nothing was entered and gives an
// empty string.
QString TFormGearDetectCalculation::FormatRatio(std::uint16_t numerator, std::uint16_t denominator)
{
    if (numerator == 0)
        return QString();
    if (denominator != 0)
        return QStringLiteral("%1 : %2").arg(numerator).arg(denominator);
    QString text = QString::number(numerator * 0.001, 'f', 3);
    // QString::number writes a point whatever the locale, so the user's decimal separator is put
    // in afterwards.
    text.replace(QLatin1Char('.'), QLatin1Char(GetLocaleSeparators().Decimal));
    return text;
}

// Redraws the circumference, its unit label, the diff ratio and the gear table. It changes no
// vehicle or pin, so it can be called after any edit. The unit label is hidden whenever no unit
// could be determined.
void TFormGearDetectCalculation::ShowDetails()
{
    const CVehicle* vehicle = GetComboVehicle(*ComboBoxVehicles);
    QString units;
    if (m_pin != nullptr) {
        // If the calibration is of another kind, the field keeps its text and the unit label is
        // hidden.
        if (const auto* wheel = InterfaceOf<IDigWheelCalibration>(m_pin->GetCalibration())) {
            std::int32_t dataType = 0;
            std::int32_t unit = 0;
            std::int16_t exponent = 0;
            wheel->GetCircumferenceFormat(dataType, unit, exponent);
            try {
                const DisplayUnits format(dataType, static_cast<std::int16_t>(unit), exponent, -1);
                EditCircumference->setText(AnsiToUnicode(format.Raw16ToText(wheel->GetCircumference(), false)));
            } catch (const Exception&) {
                EditCircumference->clear();
            }
            // The value above is formatted by the calibration's own data type, but an abbreviation
            // is looked up only for a known length unit.
            if (IsLengthUnit(unit))
                units = AnsiToUnicode(DisplayUnits(kLengthType, static_cast<std::int16_t>(unit), 0, -1).GetAbbreviation());
        }
    } else {
        try {
            // The parsed number is dropped; the call serves as a test. Text that cannot be read
            // throws, which leaves units empty and so hides the label.
            m_units.TextToRaw16(UnicodeToAnsi(EditCircumference->text()));
            units = AnsiToUnicode(m_units.GetAbbreviation());
        } catch (const Exception&) {
        }
    }
    LabelWheelUnits->setText(units);
    LabelWheelUnits->setVisible(!units.isEmpty());

    std::uint16_t numerator = 0;
    std::uint16_t denominator = 0;
    if (vehicle != nullptr) {
        numerator = vehicle->Data->DiffRatioFirst;
        denominator = vehicle->Data->DiffRatioSecond;
    }
    EditDiffRatio->setText(vehicle != nullptr ? FormatRatio(numerator, denominator) : QString());

    QTableWidget& grid = *StringGridGearRatios;
    // SetGridCell takes the column before the row: both captions go into column 0, one under the
    // other.
    SetGridCell(grid, 0, 0, QStringLiteral("Gear"));
    SetGridCell(grid, 0, 1, QStringLiteral("Ratio"));
    const int fixed = GetGridFixedCols(grid);
    for (int gear = 1; gear <= kGears; ++gear) {
        // With one fixed column, gear 1 lands in column 1 and gear 10 in column 10.
        const int column = fixed + gear - 1;
        SetGridCell(grid, column, 0, QString::number(gear));
        // Starts empty for each gear, so a missing vehicle or an unset ratio blanks what the
        // previous vehicle left in the cell.
        QString ratio;
        if (vehicle != nullptr) {
            numerator = vehicle->Data->GearRatioFirst[gear - 1];
            denominator = vehicle->Data->GearRatioSecond[gear - 1];
            ratio = FormatRatio(numerator, denominator);
        }
        SetGridCell(grid, column, 1, ratio);
    }
}

void TFormGearDetectCalculation::ComboBoxVehiclesChange()
{
    // An index of -1 means no vehicle is selected, so there is nothing to edit.
    ButtonChangeVehicle->setEnabled(ComboBoxVehicles->currentIndex() >= 0);
    ShowDetails();
}

// Re-expresses the typed length in the newly chosen unit. The text is parsed while m_units still
// holds the old unit, and the same raw value is then written out in the new one. Replacing m_units
// first would read the old number as if it were already in the new unit.
void TFormGearDetectCalculation::ComboBoxUnitsChange()
{
    std::int16_t raw = 0;
    bool converted = true;
    try {
        raw = m_units.TextToRaw16(UnicodeToAnsi(EditCircumference->text()));
    } catch (const Exception&) {
        // Too long a length is no more a circumference than a word is.
        converted = false;
    }
    m_units = DisplayUnits(kLengthType, static_cast<std::int16_t>(GetComboObject(*ComboBoxUnits)),
                           m_units.GetDecimalExponent(), -1);
    if (converted)
        EditCircumference->setText(AnsiToUnicode(m_units.Raw16ToText(raw, false)));
    else
        EditCircumference->clear();
    LabelWheelUnits->setText(AnsiToUnicode(m_units.GetAbbreviation()));
    LabelWheelUnits->setVisible(!LabelWheelUnits->text().isEmpty());
}

// Scales the raw count by the exponent: raw 1850 with exponent -3 gives 1.85. Text that cannot be
// parsed gives 0.0, so a caller has to treat zero as no usable length.
double TFormGearDetectCalculation::GetTypedCircumference() const
{
    try {
        const std::int16_t raw = m_units.TextToRaw16(UnicodeToAnsi(EditCircumference->text()));
        return raw * std::pow(10.0, m_units.GetDecimalExponent());
    } catch (const Exception&) {
        return 0.0;
    }
}

void TFormGearDetectCalculation::ButtonChangeWheelCalClick()
{
    if (m_pin == nullptr)
        return;
    // The window changes the pin as it goes: it works on a copy, taken over on OK.
    IDevicePin* copy = m_pin->Clone(m_pin->GetDevice());
    IInputPin* clone = InterfaceOf<IInputPin>(copy);
    // Either interface may be missing; the editor is then not opened and the copy is simply
    // destroyed.
    ICalibration* calibration = clone != nullptr ? clone->GetCalibration() : nullptr;
    if (calibration != nullptr && calibration->Edit(this)) {
        // Reached only when the editor reports success, so a cancelled edit leaves the real pin as
        // it was.
        m_pin->Assign(clone);
        ShowDetails();
    }
    // The clone and calibration pointers were both obtained from this copy, so it is destroyed
    // last, after Assign has used them.
    copy->Destroy();
}

void TFormGearDetectCalculation::ButtonChangeVehicleClick()
{
    if (CVehicle* vehicle = GetComboVehicle(*ComboBoxVehicles))
        GetEventDetails().EditVehicle(this, *vehicle);
    // Runs whatever the outcome of the edit, as EditVehicle's result is not consulted.
    ShowDetails();
}

// Checks the pin's calibration, the diff ratio, the gear ratios and then a typed circumference.
// The first failure shows its message and returns false, so the user sees one problem at a time.
bool TFormGearDetectCalculation::ValidateCalculation()
{
    if (m_pin != nullptr) {
        ICalibration* calibration = m_pin->GetCalibration();
        if (calibration != nullptr && calibration->IsCustom()) {
            ShowInformation(this, "A custom calibration is assigned to the wheel speed channel.\nGear detection "
                                  "ratios can only be calculated if the default calibration is used.");
            return false;
        }
        // Two table points of one device value give no speed.
        bool flat = false;
        // The test applies to wheel calibrations alone; for another kind flat stays false and
        // IsPinCalibrated decides.
        if (const auto* wheel = InterfaceOf<IDigWheelCalibration>(calibration)) {
            // Both start at zero, so if neither conversion writes a result they compare equal and
            // the calibration counts as flat.
            double x0 = 0.0;
            double x1 = 0.0;
            DeviceToEngineeringValue(m_pin, wheel->GetDeviceValue(0), x0);
            DeviceToEngineeringValue(m_pin, wheel->GetDeviceValue(1), x1);
            flat = x0 == x1;
        }
        if (!IsPinCalibrated(m_pin) || flat) {
            ShowInformation(this, "The calibration assigned to the wheel speed channel is not valid.\nYou should "
                                  "correct the calibration before calculating the gear detection ratios.");
            return false;
        }
    }
    const CVehicle* vehicle = GetComboVehicle(*ComboBoxVehicles);
    // Only the numerators say whether a ratio was entered.
    std::uint16_t numerator = 0;
    if (vehicle != nullptr)
        numerator = vehicle->Data->DiffRatioFirst;
    // A missing vehicle shares this message. The return also guarantees a non-null vehicle for the
    // gear loop below.
    if (vehicle == nullptr || numerator == 0) {
        ShowInformation(this, "There is no diff ratio entered for the current vehicle.\nYou should enter a diff "
                              "ratio for this vehicle before calculating the gear detection ratios.");
        return false;
    }
    bool anyGear = false;
    // One gear with a non-zero numerator is enough, and the loop stops there. Gears left blank do
    // not block the calculation.
    for (int gear = 1; gear <= kGears && !anyGear; ++gear) {
        numerator = vehicle->Data->GearRatioFirst[gear - 1];
        anyGear = numerator > 0;
    }
    if (!anyGear) {
        ShowInformation(this, "There are no gear ratios entered for the current vehicle.\nYou should enter the gear "
                              "ratios for this vehicle before calculating the gear detection ratios.");
        return false;
    }
    // A pin supplies its own circumference, so the field is checked only without one, and an empty
    // field skips the range check. The limits span the positive values of a 16-bit raw count,
    // which leaves out zero.
    if (m_pin == nullptr && !EditCircumference->text().isEmpty()
        && !ValidateUnitsShortEdit(EditCircumference, 1, 32767, QStringLiteral("Rolling Wheel Circumference"), this,
                                   m_units, true, false))
        return false;
    return true;
}

void TFormGearDetectCalculation::ButtonOkClick()
{
    // Sets the result to Rejected, so a failed check leaves the window open with no accepted
    // result behind.
    setResult(0);
    if (!ValidateCalculation())
        return;
    // Only typed values are remembered, under the same two names that FormCreate reads back; a
    // pin's circumference belongs to its calibration.
    if (m_pin == nullptr) {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteInteger(QString::fromLatin1(kUnitsValue), GetComboObject(*ComboBoxUnits));
        reg.WriteString(QString::fromLatin1(kCircumferenceValue), EditCircumference->text());
        reg.CloseKey();
    }
    // Set before accept, which ends the dialog. Validation has already shown that a vehicle is
    // selected.
    m_vehicle = GetComboVehicle(*ComboBoxVehicles);
    accept();
}

void TFormGearDetectCalculation::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

// The base class handles the event first; the layout work then runs on every show event, not just
// the first.
void TFormGearDetectCalculation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormGearDetectCalculation::FormShow()
{
    // The grid is fitted before centring, because a change in its size can alter the window size
    // that the centring depends on.
    ScaleAndFitGrid(*StringGridGearRatios, true);
    CenterFormOnOwner(this);
}
