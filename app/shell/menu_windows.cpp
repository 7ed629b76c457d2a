/*
 * Makes the dialogs that the main window's menus open, one small function for each, all with the
 * WindowMaker signature so that a caller can hold them as plain function pointers. A maker picks
 * what its dialog's constructor needs out of WindowArgs and returns the new dialog without running
 * it; the caller then owns it. Dialogs typed to the KVR document get it through KvrDocumentOf,
 * which throws for null or another kind of document, whereas TelemetryMain answers the same case
 * with an empty pointer. The other makers pass the configuration on as it is or leave it out.
 */
#include "app/shell/menu_windows.h"

#include "app/channels/channel_options.h"
#include "app/channels/view_channels.h"
#include "comms/windows/form_dash_connections.h"
#include "comms/windows/form_ip_discover.h"
#include "commssetup/windows/form_comms_template.h"
#include "config/document/device_config_t.h"
#include "connections/can_bus_channels.h"
#include "connections/form_connections.h"
#include "details/event_details.h"
#include "details/windows/form_details.h"
#include "device/kvr/dev_wft.h"
#include "display/windows/form_display.h"
#include "firmware/form_kvr_serial_number.h"
#include "logging/windows/form_logging.h"
#include "maths/editors/advanced_maths_channels_editor.h"
#include "maths/editors/setup_channel_assigns.h"
#include "online/windows/form_change_display_mode.h"
#include "online/windows/form_kvr_test_inputs.h"
#include "online/windows/form_set_password.h"
#include "online/windows/form_set_reference_lap.h"
#include "online/windows/form_test_display.h"
#include "online/windows/form_test_outputs.h"
#include "online/windows/form_view_diag_logs.h"
#include "online/windows/form_view_engine_log.h"
#include "online/windows/form_view_running_totals.h"
#include "online/windows/form_view_telltales.h"
#include "online/simulate/form_remote_control.h"
#include "setup/alarms/alarm_setup.h"
#include "setup/bitcombine/form_bit_combine.h"
#include "setup/calculations/form_calculated_speeds.h"
#include "setup/calculations/form_fuel_prediction.h"
#include "setup/calculations/form_gear_detection.h"
#include "setup/calculations/form_lap_gain_loss.h"
#include "setup/calculations/form_lap_time_number.h"
#include "setup/diaglogs/diagnostic_logs.h"
#include "setup/enginelog/form_engine_log.h"
#include "setup/minmax/form_min_max_list.h"
#include "setup/minmax/speed_min_max.h"
#include "setup/pid/pid_setup.h"
#include "setup/preserves/preserves.h"
#include "setup/preserves/preserves_set.h"
#include "setup/tables/form_aux_table.h"
#include "setup/timers/timers.h"
#include "setup/userconditions/user_conditions.h"
#include "shiftlights/shift_light_modules.h"
#include "shiftlights/form_shift_lights.h"
#include "telemetry/form_telemetry_main.h"

#include <stdexcept>
#include <string>

namespace {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

// The windows bound to the KVR logger's image offsets serve its documents
// only. The main window holds no other kind (imports of the dash loggers'
// files become KVR documents), so another is a fault of the caller; never null.
KvrDocument* KvrDocumentOf(const WindowArgs& args, const char* function)
{
    // The cast gives null both for a document of another kind and for a null Config, so having no
    // configuration loaded ends in the same exception.
    auto* document = dynamic_cast<KvrDocument*>(args.Config);
    if (document == nullptr)
        throw std::invalid_argument(std::string(function) + " opens over a KVR logger's document only");
    // The pointer is borrowed from args.Config; ownership of the document does not move.
    return document;
}

} // namespace

namespace menuwindows {

// The makers differ in the order of owner and configuration because the form constructors do.
// Follow the constructor of the form at hand rather than the neighbouring maker.
std::unique_ptr<QDialog> KVRConnections(const WindowArgs& args)
{
    return std::make_unique<TFormKVRConnections>(args.Owner, args.Config);
}

// If a form makes itself a Qt child of Owner, the returned pointer has to be destroyed before the
// owner is, since a Qt parent deletes its remaining children.
std::unique_ptr<QDialog> CanBusDiagnosticChannels(const WindowArgs& args)
{
    return std::make_unique<TTCanBusDiagnosticChannels>(args.Config, args.Owner);
}

std::unique_ptr<QDialog> CommsTemplate(const WindowArgs& args)
{
    // The document is checked before the form is built. With another kind the exception reads
    // "Communications opens over a KVR logger's document only", and no window exists at that
    // point.
    return std::make_unique<TFormCommsTemplate>(args.Owner, KvrDocumentOf(args, "Communications"));
}

// This form takes the base configuration type, so no cast is made and Config arrives as the caller
// set it, null included.
std::unique_ptr<QDialog> LapTimeNumber(const WindowArgs& args)
{
    return std::make_unique<TFormLapTimeNumber>(args.Owner, args.Config);
}

std::unique_ptr<QDialog> CalculatedSpeeds(const WindowArgs& args)
{
    return std::make_unique<TFormCalculatedSpeeds>(args.Config, args.Owner);
}

std::unique_ptr<QDialog> LapGainLoss(const WindowArgs& args)
{
    return std::make_unique<TFormLapGainLoss>(args.Config, args.Owner);
}

std::unique_ptr<QDialog> GearDetection(const WindowArgs& args)
{
    return std::make_unique<TFormGearDetection>(args.Config, args.Owner);
}

std::unique_ptr<QDialog> FuelPrediction(const WindowArgs& args)
{
    return std::make_unique<TFormFuelPrediction>(args.Config, args.Owner);
}

std::unique_ptr<QDialog> MinMax(const WindowArgs& args)
{
    return std::make_unique<TFormMinMax>(args.Owner, args.Config);
}

std::unique_ptr<QDialog> SpeedMinMax(const WindowArgs& args)
{
    return std::make_unique<TFormSpeedMinMax>(args.Owner, args.Config);
}

std::unique_ptr<QDialog> AuxTable(const WindowArgs& args)
{
    return std::make_unique<TFormAuxTable>(args.Owner, args.Config);
}

std::unique_ptr<QDialog> Timers(const WindowArgs& args)
{
    return std::make_unique<TFormTimers>(args.Config, args.Owner);
}

std::unique_ptr<QDialog> UserConditions(const WindowArgs& args)
{
    return std::make_unique<TFormUserConditions>(args.Config, args.Owner);
}

std::unique_ptr<QDialog> SetupChannelAssigns(const WindowArgs& args)
{
    // The text given to KvrDocumentOf serves the exception only. It is "Channel Maths" here and
    // not the name of this function, so a search for the message leads to this line.
    return std::make_unique<TFormSetupChannelAssigns>(KvrDocumentOf(args, "Channel Maths"), args.Owner);
}

std::unique_ptr<QDialog> AdvancedMathsChannelsEditor(const WindowArgs& args)
{
    return std::make_unique<TFormAdvancedMathsChannelsEditor>(KvrDocumentOf(args, "Advanced Maths"), args.Owner);
}

// Takes the base configuration, unlike the two makers above it, which need the KVR document type.
std::unique_ptr<QDialog> BitCombine(const WindowArgs& args)
{
    return std::make_unique<TFormBitCombine>(args.Config, args.Owner);
}

std::unique_ptr<QDialog> PIDSetup(const WindowArgs& args)
{
    return std::make_unique<TFormPIDSetup>(args.Config, args.Owner);
}

std::unique_ptr<QDialog> RemoteControl(const WindowArgs& args)
{
    // A failure here is reported under the name "Constants".
    return std::make_unique<TFormRemoteControl>(KvrDocumentOf(args, "Constants"), args.Owner);
}

std::unique_ptr<QDialog> Logging(const WindowArgs& args)
{
    return std::make_unique<TFormLogging>(KvrDocumentOf(args, "Logging"), args.Owner);
}

std::unique_ptr<QDialog> Display(const WindowArgs& args)
{
    return std::make_unique<TFormDisplay>(KvrDocumentOf(args, "Display"), args.Owner);
}

std::unique_ptr<QDialog> AlarmSetup(const WindowArgs& args)
{
    return std::make_unique<TFormAlarmSetup>(args.Config, args.Owner);
}

// Needs the KVR document, as does ShiftLightModules below, but the two forms take document and
// owner in opposite order.
std::unique_ptr<QDialog> ShiftLights(const WindowArgs& args)
{
    return std::make_unique<TFormShiftLights>(KvrDocumentOf(args, "Shift Lights"), args.Owner);
}

std::unique_ptr<QDialog> ShiftLightModules(const WindowArgs& args)
{
    return std::make_unique<TFormShiftLightModules>(args.Owner, KvrDocumentOf(args, "Shift Light Module"));
}

// Does not use KvrDocumentOf: an unsuitable document is an expected answer here and gives an empty
// pointer instead of an exception. A null Config fails the same test. Callers must therefore check
// the result before they run the dialog.
std::unique_ptr<QDialog> TelemetryMain(const WindowArgs& args)
{
    // The setup serves the KVR logger's configuration only.
    if (dynamic_cast<KvrDocument*>(args.Config) == nullptr)
        return nullptr;
    // The cast above only tested the kind of document; the form itself receives the base pointer.
    // It is also given the configuration helper, which otherwise only TestOutputs passes on.
    return std::make_unique<TFormTelemetryMain>(args.Owner, args.ConfigHelper, args.Config);
}

std::unique_ptr<QDialog> SetupTelltales(const WindowArgs& args)
{
    return std::make_unique<TFormSetupTelltales>(args.Owner, args.Config);
}

std::unique_ptr<QDialog> EngineLog(const WindowArgs& args)
{
    return std::make_unique<TFormEngineLog>(args.Owner, args.Config);
}

std::unique_ptr<QDialog> DiagnosticLogs(const WindowArgs& args)
{
    return std::make_unique<TFormDiagnosticLogs>(args.Owner, args.Config);
}

// Works over the loaded configuration, while PreservesSet further down is given the owner alone.
std::unique_ptr<QDialog> Preserves(const WindowArgs& args)
{
    return std::make_unique<TFormPreserves>(args.Config, args.Owner);
}

std::unique_ptr<QDialog> ViewChannels(const WindowArgs& args)
{
    return std::make_unique<TFormViewChannels>(args.Owner, args.Config, 0);
}

std::unique_ptr<QDialog> ChannelOptions(const WindowArgs& args)
{
    // The main window offers the channels its configuration refers to.
    return std::make_unique<TFormChannelOptions>(args.Config, args.Owner, true);
}

std::unique_ptr<QDialog> Details(const WindowArgs& args)
{
    // The flags are combined with a bitwise or, so the one form is asked for event, venue and
    // vehicle together. No configuration is handed over.
    return std::make_unique<TFormDetails>(args.Owner, false, kDetailsEvent | kDetailsVenue | kDetailsVehicle);
}

// Among the windows that do their own device or file work, this one and TestOutputs are the ones
// that are given the configuration.
std::unique_ptr<QDialog> SetReferenceLap(const WindowArgs& args)
{
    return std::make_unique<TFormSetReferenceLap>(args.Owner, args.Config);
}

std::unique_ptr<QDialog> ViewTelltales(const WindowArgs& args)
{
    // Only the owner is passed, so this maker itself works the same whether or not a configuration
    // is loaded. The same holds for the other makers below that use nothing but args.Owner.
    return std::make_unique<TFormViewTelltales>(args.Owner);
}

std::unique_ptr<QDialog> ViewEngineLog(const WindowArgs& args)
{
    return std::make_unique<TFormViewEngineLog>(args.Owner);
}

std::unique_ptr<QDialog> ViewDiagLogs(const WindowArgs& args)
{
    return std::make_unique<TFormViewDiagLogs>(args.Owner);
}

std::unique_ptr<QDialog> PreservesSet(const WindowArgs& args)
{
    return std::make_unique<TFormPreservesSet>(args.Owner);
}

std::unique_ptr<QDialog> ViewRunningTotals(const WindowArgs& args)
{
    return std::make_unique<TFormViewRunningTotals>(args.Owner);
}

std::unique_ptr<QDialog> KVRTestInputs(const WindowArgs& args)
{
    return std::make_unique<TFormKVRTestInputs>(args.Owner);
}

std::unique_ptr<QDialog> TestOutputs(const WindowArgs& args)
{
    // Both pointers are handed on without a check, so either may be null when it was left at its
    // default in WindowArgs.
    return std::make_unique<TFormTestOutputs>(args.Owner, args.Config, args.ConfigHelper);
}

std::unique_ptr<QDialog> TestDisplay(const WindowArgs& args)
{
    return std::make_unique<TFormTestDisplay>(args.Owner);
}

std::unique_ptr<QDialog> KVRSerialNumber(const WindowArgs& args)
{
    return std::make_unique<TFormKVRSerialNumber>(args.Owner);
}

std::unique_ptr<QDialog> ChangeDisplayMode(const WindowArgs& args)
{
    return std::make_unique<TFormChangeDisplayMode>(args.Owner);
}

std::unique_ptr<QDialog> SetPassword(const WindowArgs& args)
{
    return std::make_unique<TFormSetPassword>(args.Owner);
}

std::unique_ptr<QDialog> DashConnections(const WindowArgs& args)
{
    return std::make_unique<TFormDashConnections>(args.Owner);
}

std::unique_ptr<QDialog> DeviceConnectionIPDiscover(const WindowArgs& args)
{
    // Opened from the menu it only shows what is on the network.
    return std::make_unique<TFormDeviceConnectionIPDiscover>(args.Owner, false);
}

} // namespace menuwindows
