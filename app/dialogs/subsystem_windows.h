#pragma once

#include <QString>

#include <memory>

class CDeviceConfig;
class CMainFormDeviceConfigHelper;
class QDialog;
class QWidget;
class TFormMain;

// The windows of other subsystems that the main window's menus open. Those
// subsystems are not built in yet; until they are, asking for a window says
// that it is not available yet and gives none.
enum class SubsystemWindow {
    // Setup windows over the current configuration.
    ViewChannels,
    ChannelOptions,
    KVRConnections,
    CanBusDiagnosticChannels,
    CommsTemplate,
    LapTimeNumber,
    CalculatedSpeeds,
    LapGainLoss,
    GearDetection,
    FuelPrediction,
    MinMax,
    SpeedMinMax,
    AuxTable,
    Timers,
    UserConditions,
    SetupChannelAssigns,
    AdvancedMathsChannelsEditor,
    BitCombine,
    PIDSetup,
    RemoteControl,
    Logging,
    Display,
    AlarmSetup,
    ShiftLights,
    ShiftLightModules,
    TelemetryMain,
    SetupTelltales,
    EngineLog,
    DiagnosticLogs,
    Preserves,
    // Windows that do their own device or file work.
    Details,
    SetReferenceLap,
    ViewTelltales,
    ViewEngineLog,
    ViewDiagLogs,
    PreservesSet,
    ViewRunningTotals,
    KVRTestInputs,
    TestOutputs,
    TestDisplay,
    KVRZeroSensors,
    KVRSerialNumber,
    ChangeDisplayMode,
    SetPassword,
    DashConnections,
    DeviceConnectionIPDiscover,
    RetrieveUSBLog,
};

// The function a window serves, as the user knows it ("Lap Time and Number").
QString SubsystemWindowName(SubsystemWindow kind);

// What a window is made over: its owner, the current configuration (null
// when none is loaded) and the configuration helper.
struct SubsystemWindowArgs {
    QWidget* Owner = nullptr;
    CDeviceConfig* Config = nullptr;
    CMainFormDeviceConfigHelper* ConfigHelper = nullptr;
};

// Implemented by windows that report after they close whether they changed
// something: the channel names window (channels changed) and the zero sensors
// window (sensor calibrations updated in the configuration).
class IWindowChanges {
public:
    virtual ~IWindowChanges() = default;
    virtual bool ChangesMade() const = 0;
};

// Implemented by the Retrieve USB Log window: its choices after OK.
class IUsbLogChoice {
public:
    virtual ~IUsbLogChoice() = default;
    virtual QString DrivePath() const = 0;
    virtual bool EraseAfterRetrieve() const = 0;
};

// The simulation window (modeless, at most one) and the Monitor Channels window.
class ISimulationWindow {
public:
    virtual ~ISimulationWindow() = default;
    virtual QWidget* Window() = 0;
    // The main window it reports to; the simulation window posts message 2030
    // with itself (this interface) as lParam to it once it has agreed to close.
    virtual void SetMainForm(TFormMain* mainForm) = 0;
    // True when the window can work with the device's configuration; on
    // failure it shows its own messages and may throw.
    virtual bool ReadDeviceConfiguration() = 0;
    // Asks its own questions; true when it may close.
    virtual bool CloseQuery() = 0;
};

class ISubsystemWindows {
public:
    virtual ~ISubsystemWindows() = default;
    // The window, or null when it cannot be made.
    virtual std::unique_ptr<QDialog> CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args) = 0;
    // The simulation window, made without owner; null when it cannot be made.
    virtual std::unique_ptr<ISimulationWindow> CreateSimulateByFunction() = 0;
    // The Monitor Channels window; null when it cannot be made.
    virtual std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget* owner) = 0;
};

// The windows in use: the installed ones, else the stand-in that has none.
ISubsystemWindows& GetSubsystemWindows();
// Installs windows (not owned; null brings back the stand-in) and returns the previous ones.
ISubsystemWindows* SetSubsystemWindows(ISubsystemWindows* windows);
