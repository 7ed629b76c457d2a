/*
 * Runs the dialogs around loading and saving calibration files. A load checks that the pins can
 * share a file, clones them as backups, asks for the file and applies it pin by pin, collecting
 * problems in one LoadReport. Depending on the method the first pin then has, it asks for a
 * pull-up value or a compensation channel, and both steps can still add errors. The backups stay
 * alive until the end, so single pins or the whole set can be put back.
 */
#include "calibration/editors/calibration_file_dialogs.h"

#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "calibration/cal_table_file.h"
#include "calibration/editors/cal_ref_chan_select.h"
#include "calibration/editors/calibration_files.h"
#include "calibration/editors/pullup_resistance_seam.h"
#include "calibration/measurement_methods.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "device/device_pin.h"
#include "device/quarn_device.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <memory>
#include <set>

namespace {

const QString kLoadCaption = QStringLiteral("Load Calibration File");
// Limits in ohms for the value the user may enter in the pull-up window.
constexpr double kPullupMinimum = 100.0;
constexpr double kPullupMaximum = 1000000.0;
constexpr std::int32_t kTemperature = 0;

// Cloned pins are released through their own Destroy, not with delete; this lets a unique_ptr do
// it on every way out of a function.
struct DestroyPin {
    void operator()(IDevicePin* pin) const
    {
        if (pin)
            pin->Destroy();
    }
};
using PinBackup = std::unique_ptr<IDevicePin, DestroyPin>;

// A failure's message as the 8-bit texts around it.
std::string FailureText(const std::exception& failure)
{
    // Exception carries a Unicode message that has to be converted; other standard exceptions give
    // their what() text as it is.
    if (const auto* known = dynamic_cast<const Exception*>(&failure))
        return UnicodeToAnsi(known->Message());
    return failure.what();
}

QString FileTypeName(std::int32_t dataType)
{
    return AnsiToUnicode(DisplayUnits::GetDataTypeName(dataType) + " Calibration");
}

// The problems of one load, collected over all pins and shown once.
struct LoadReport {
    // Each text gathers one line per affected pin, and an empty text means there is nothing to
    // tell.
    std::string Truncated;
    std::string Clipped;
    std::string Ranges;
    // Left out of Show, because the steps after it still add to it; ApplyCalibrationFile shows it
    // last.
    std::string Errors;
    bool Loaded = false;

    void Show() const
    {
        if (!Truncated.empty())
            Inform("The selected calibration was designed for a channel with lower resolution "
                   "than the selected channel on the following pins:\n\n"
                   + Truncated + "\nSome calibrated values have been truncated.\n\n"
                   + "You should check the loaded calibration, "
                   + "or choose another calibration which is suitable for this channel resolution.");
        if (!Clipped.empty())
            Inform("Some table input values have been clipped while loading the calibration to the "
                   "following pins:\n\n"
                   + Clipped + "\nYou should check the loaded calibration.");
        if (!Ranges.empty())
            Inform("Some pins may be incompatible with the input range settings in the calibration file:\n\n"
                   + Ranges + "\nYou should check the loaded calibration.");
    }

    static void Inform(const std::string& text)
    {
        ShowMessageBox(AnsiToUnicode(text), kLoadCaption, MB_OK | MB_ICONINFORMATION);
    }
};

// Needs backups in the same order as pins, since a failed pin is restored by its index. A failure
// ends the work on that pin only; the loop goes on with the next one.
void ApplyToEveryPin(const std::string& path, const std::vector<IInputPin*>& pins,
                     const std::vector<PinBackup>& backups, LoadReport& report)
{
    for (std::size_t i = 0; i < pins.size(); ++i) {
        IInputPin* pin = pins[i];
        const std::string name = pin->GetPinName();
        CalFileApplyResult result;
        const char* failure = nullptr;
        try {
            // The two specific types have to be caught before std::exception, which would
            // otherwise take them and give the general message.
            ApplyCalibrationFileToPin(path, pin, result);
        } catch (const EInvalidTableMethod&) {
            failure = " - The selected file is for a measurement method which cannot be used with this input\n";
        } catch (const EInvalidTableDataType&) {
            failure = " - The selected file is for a data type which cannot be used with this channel\n";
        } catch (const std::exception&) {
            failure = " - An error occured while loading the file\n";
        }
        if (failure) {
            // The later checks fail after the pin took a default calibration
            // or the table's method; it is not left half changed.
            pin->Assign(backups[i].get());
            report.Errors += name + failure;
            // Skips the notes below: a pin that was put back has no adjusted values to check.
            continue;
        }
        if (result.OutputsTruncated)
            report.Truncated += name + "\n";
        if (result.InputsClipped)
            report.Clipped += name + "\n";
        if (!result.Warnings.empty())
            report.Ranges += name + " - " + result.Warnings + "\n";
        report.Loaded = true;
    }
}

// Expects at least one pin. Declining the question or cancelling the window leaves the pull-ups as
// they are.
void AskForPullup(const std::vector<IInputPin*>& pins, QWidget* owner, LoadReport& report)
{
    IInputPin* first = pins.front();
    std::string text = "The selected calibration requires an external pullup resistor.\n";
    // Only a single pin has one current value to quote; several pins may differ, so the text names
    // none.
    if (pins.size() == 1)
        text += "The current setting is " + UnicodeToAnsi(GeneralRealText(first->GetPullupResistance()))
            + " ohms. If this is not correct you will need to enter a new value.\n\n";
    else
        text += std::string("You can choose to enter a new value for all selected pins,\n")
            + "or leave the current setting unchanged.\n\n";
    text += "Do you want to enter a new value now ?";
    if (ShowMessageBox(AnsiToUnicode(text), QStringLiteral("Pullup Value"), MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;
    std::int32_t dataType = 0;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    GetCalTableFormat(first, method::kVariableResistance, dataType, unit, exponent);
    const DisplayUnits units(dataType, static_cast<std::int16_t>(unit), exponent, -1);
    // Goes in as the first pin's value and comes back as the entered one, which is then used for
    // every pin.
    double value = first->GetPullupResistance();
    if (!ShowPullupResistanceWindow(owner, kPullupMinimum, value, kPullupMaximum, units))
        return;
    for (IInputPin* pin : pins) {
        // Pins that already have the value are left untouched. If the first has 1000 ohms and the
        // user confirms 1000, it is skipped, while a second pin with 2200 is changed and its table
        // applied again.
        if (pin->GetPullupResistance() == value)
            continue;
        try {
            // The engineering table is read while the old pull-up still applies.
            CKvrCalTable table;
            table.ConvertFromDevice(pin);
            pin->SetPullupResistance(value);
            // ApplyToPin needs these, but LoadReport::Show has already run by now; only Errors
            // still reaches the user.
            bool clipped = false;
            bool truncated = false;
            std::string warnings;
            table.ApplyToPin(pin, clipped, truncated, warnings);
        } catch (const std::exception& e) {
            report.Errors += pin->GetPinName() + " - " + FailureText(e) + "\n";
        }
    }
}

// False when the pins are to be put back: a channel that cannot take a
// thermocouple calibration, or no compensation channel chosen.
bool ChooseCompensationChannel(const std::vector<IInputPin*>& pins, QWidget* owner, LoadReport& report)
{
    std::set<std::int16_t> ownChannels;
    for (IInputPin* pin : pins) {
        CHANNEL_LIST_ENTRY entry {};
        if (!pin->GetChannelEntry(&entry)) {
            report.Errors += "Could not get channel data!\n";
            return false;
        }
        // An exponent of -1 means one decimal place, the 1dp of the message. Every pin is checked
        // before the dialog opens, so the user is not asked for a channel that could not be used.
        if (entry.DataType != kTemperature || entry.DecimalExponent != -1) {
            report.Errors += "Thermocouple calibrations can only be used with 1dp temperature channels.\n";
            return false;
        }
        ownChannels.insert(pin->GetChannelId());
    }
    IInputPin* first = pins.front();
    IQuarnDevice* device = first->GetDevice();
    // A single pin offers its present compensation channel as the start; several pins start from
    // 0, as theirs may differ.
    TFormKVRCalRefChanSelect form(owner, pins.size() == 1 ? first->GetCompensationChannel() : 0, ownChannels,
                                  device ? device->GetConfig() : nullptr);
    if (ExecDialog(form) != QDialog::Accepted)
        return false;
    for (IInputPin* pin : pins)
        pin->SetCompensationChannel(form.GetChannelId());
    return true;
}

} // namespace

bool ApplyCalibrationFile(const std::vector<IInputPin*>& pins, QWidget* owner)
{
    std::int32_t dataType = 0;
    // Also rejects an empty list, which is what makes the pins.front() calls further on valid.
    if (!CanLoadCalibrationFile(pins, &dataType))
        return false;
    std::vector<PinBackup> backups;
    // Taken before anything changes and in pin order. If the user cancels the file dialog, the
    // clones are simply released.
    for (IInputPin* pin : pins)
        backups.emplace_back(pin->Clone(pin->GetDevice()));

    CQrnOpenDialog dialog(owner, FileTypeName(dataType), QuarnCalibrationTablesDir, CalibrationTablesDir,
                          MakeCalFileExtension(dataType, '2'));
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return false;

    LoadReport report;
    ApplyToEveryPin(dialog.FileName, pins, backups, report);
    report.Show();

    IInputPin* first = pins.front();
    // The first pin's method decides for the whole set, and neither question is asked when no pin
    // took the file.
    if (report.Loaded && first->IsAnalog() && !first->IsAnalogTemp()
        && first->GetMethod() == method::kVariableResistance)
        AskForPullup(pins, owner, report);
    if (report.Loaded && first->GetMethod() == method::kThermocouple
        && !ChooseCompensationChannel(pins, owner, report)) {
        // Assign only reads the backup, so a pin already restored after a failed apply can be
        // assigned from it again.
        for (std::size_t i = 0; i < pins.size(); ++i)
            pins[i]->Assign(backups[i].get());
    }

    // Shown even when some pins loaded: with three pins and one failure the user sees one error
    // line and the function still returns true.
    if (!report.Errors.empty())
        ShowMessageBox(AnsiToUnicode("The following errors occured while loading the calibration file:\n\n"
                                     + report.Errors),
                       kLoadCaption, MB_OK | MB_ICONWARNING);
    return report.Loaded;
}

bool LoadCalibrationFile(IInputPin* pin, QWidget* owner)
{
    return ApplyCalibrationFile({pin}, owner);
}

bool SaveCalibrationFile(IInputPin* pin, const std::string& suggestedName, QWidget* owner)
{
    CHANNEL_LIST_ENTRY entry {};
    if (!pin || !pin->GetChannelEntry(&entry))
        return false;
    CQrnSaveDialog dialog(owner, FileTypeName(entry.DataType), QuarnCalibrationTablesDir, CalibrationTablesDir,
                          MakeCalFileExtension(entry.DataType, '2'));
    dialog.SetInitialSelection(AnsiToUnicode(suggestedName), -1);
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return false;
    try {
        // Besides writing the file, this renames the pin's calibration after it, so saving changes
        // the pin as well.
        SaveCalibrationFileFromPin(pin, dialog.FileName);
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(AnsiToUnicode("An error occured while saving the file.\n\n" + FailureText(e)),
                       QStringLiteral("Error"), MB_OK | MB_ICONINFORMATION);
        return false;
    }
}
