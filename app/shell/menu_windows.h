#pragma once

#include <QDialog>

#include <memory>

class CDeviceConfig;
class CMainFormDeviceConfigHelper;
class QWidget;

// What a window the main window's menus open is made over: its owner, the
// current configuration (null when none is loaded) and the configuration helper.
struct WindowArgs {
    QWidget* Owner = nullptr;
    CDeviceConfig* Config = nullptr;
    CMainFormDeviceConfigHelper* ConfigHelper = nullptr;
};

// Makes one window, or none when it cannot serve the configuration (it has
// then said why).
using WindowMaker = std::unique_ptr<QDialog> (*)(const WindowArgs& args);

// The windows of the menus, one maker each.
namespace menuwindows {

// Setup windows over the current configuration.
std::unique_ptr<QDialog> KVRConnections(const WindowArgs& args);
std::unique_ptr<QDialog> CanBusDiagnosticChannels(const WindowArgs& args);
std::unique_ptr<QDialog> CommsTemplate(const WindowArgs& args);
std::unique_ptr<QDialog> LapTimeNumber(const WindowArgs& args);
std::unique_ptr<QDialog> CalculatedSpeeds(const WindowArgs& args);
std::unique_ptr<QDialog> LapGainLoss(const WindowArgs& args);
std::unique_ptr<QDialog> GearDetection(const WindowArgs& args);
std::unique_ptr<QDialog> FuelPrediction(const WindowArgs& args);
std::unique_ptr<QDialog> MinMax(const WindowArgs& args);
std::unique_ptr<QDialog> SpeedMinMax(const WindowArgs& args);
std::unique_ptr<QDialog> AuxTable(const WindowArgs& args);
std::unique_ptr<QDialog> Timers(const WindowArgs& args);
std::unique_ptr<QDialog> UserConditions(const WindowArgs& args);
std::unique_ptr<QDialog> SetupChannelAssigns(const WindowArgs& args);
std::unique_ptr<QDialog> AdvancedMathsChannelsEditor(const WindowArgs& args);
std::unique_ptr<QDialog> BitCombine(const WindowArgs& args);
std::unique_ptr<QDialog> PIDSetup(const WindowArgs& args);
std::unique_ptr<QDialog> RemoteControl(const WindowArgs& args);
std::unique_ptr<QDialog> Logging(const WindowArgs& args);
std::unique_ptr<QDialog> Display(const WindowArgs& args);
std::unique_ptr<QDialog> AlarmSetup(const WindowArgs& args);
std::unique_ptr<QDialog> ShiftLights(const WindowArgs& args);
std::unique_ptr<QDialog> ShiftLightModules(const WindowArgs& args);
std::unique_ptr<QDialog> TelemetryMain(const WindowArgs& args);
std::unique_ptr<QDialog> SetupTelltales(const WindowArgs& args);
std::unique_ptr<QDialog> EngineLog(const WindowArgs& args);
std::unique_ptr<QDialog> DiagnosticLogs(const WindowArgs& args);
std::unique_ptr<QDialog> Preserves(const WindowArgs& args);
std::unique_ptr<QDialog> ViewChannels(const WindowArgs& args);
std::unique_ptr<QDialog> ChannelOptions(const WindowArgs& args);

// Windows that do their own device or file work.
std::unique_ptr<QDialog> Details(const WindowArgs& args);
std::unique_ptr<QDialog> SetReferenceLap(const WindowArgs& args);
std::unique_ptr<QDialog> ViewTelltales(const WindowArgs& args);
std::unique_ptr<QDialog> ViewEngineLog(const WindowArgs& args);
std::unique_ptr<QDialog> ViewDiagLogs(const WindowArgs& args);
std::unique_ptr<QDialog> PreservesSet(const WindowArgs& args);
std::unique_ptr<QDialog> ViewRunningTotals(const WindowArgs& args);
std::unique_ptr<QDialog> KVRTestInputs(const WindowArgs& args);
std::unique_ptr<QDialog> TestOutputs(const WindowArgs& args);
std::unique_ptr<QDialog> TestDisplay(const WindowArgs& args);
std::unique_ptr<QDialog> KVRSerialNumber(const WindowArgs& args);
std::unique_ptr<QDialog> ChangeDisplayMode(const WindowArgs& args);
std::unique_ptr<QDialog> SetPassword(const WindowArgs& args);
std::unique_ptr<QDialog> DashConnections(const WindowArgs& args);
std::unique_ptr<QDialog> DeviceConnectionIPDiscover(const WindowArgs& args);

} // namespace menuwindows
