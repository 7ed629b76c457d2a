#include "app/dialogs/subsystem_windows.h"

#include "app/dialogs/not_available.h"

#include <QDialog>

namespace {

// Holds no state, so one shared object can answer every request. Each method tells the user first
// and then returns null, so a caller that gets null from it need not add a message of its own.
class NotAvailableWindows : public ISubsystemWindows {
public:
    std::unique_ptr<QDialog> CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs&) override
    {
        // The kind alone decides the message; the owner and the configuration in the arguments are
        // not used here, so they may be null.
        ShowNotAvailable(SubsystemWindowName(kind));
        return nullptr;
    }
    std::unique_ptr<ISimulationWindow> CreateSimulateByFunction() override
    {
        ShowNotAvailable(QStringLiteral("Simulate"));
        return nullptr;
    }
    std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget*) override
    {
        ShowNotAvailable(QStringLiteral("Monitor Channels"));
        return nullptr;
    }
};

// Returns a reference to the pointer itself, so that SetSubsystemWindows can assign through it and
// GetSubsystemWindows sees the change. Null means that nothing is installed.
ISubsystemWindows*& Installed()
{
    static ISubsystemWindows* windows = nullptr;
    return windows;
}

} // namespace

QString SubsystemWindowName(SubsystemWindow kind)
{
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // added without a name here.
    switch (kind) {
    case SubsystemWindow::ViewChannels: return QStringLiteral("View Configuration Summary");
    case SubsystemWindow::ChannelOptions: return QStringLiteral("Edit Channels");
    case SubsystemWindow::KVRConnections: return QStringLiteral("Devices");
    case SubsystemWindow::CanBusDiagnosticChannels: return QStringLiteral("CAN Bus Error Counts");
    case SubsystemWindow::CommsTemplate: return QStringLiteral("Communications");
    case SubsystemWindow::LapTimeNumber: return QStringLiteral("Lap Time and Number");
    case SubsystemWindow::CalculatedSpeeds: return QStringLiteral("Speed and Distance");
    case SubsystemWindow::LapGainLoss: return QStringLiteral("Lap Gain / Loss");
    case SubsystemWindow::GearDetection: return QStringLiteral("Gear Detection");
    case SubsystemWindow::FuelPrediction: return QStringLiteral("Fuel Prediction");
    case SubsystemWindow::MinMax: return QStringLiteral("Running Min / Max");
    case SubsystemWindow::SpeedMinMax: return QStringLiteral("Speed Min / Max");
    case SubsystemWindow::AuxTable: return QStringLiteral("Tables");
    case SubsystemWindow::Timers: return QStringLiteral("Timers");
    case SubsystemWindow::UserConditions: return QStringLiteral("User Conditions");
    case SubsystemWindow::SetupChannelAssigns: return QStringLiteral("Channel Maths");
    case SubsystemWindow::AdvancedMathsChannelsEditor: return QStringLiteral("Advanced Maths");
    case SubsystemWindow::BitCombine: return QStringLiteral("Bit Combine");
    case SubsystemWindow::PIDSetup: return QStringLiteral("PID Control");
    case SubsystemWindow::RemoteControl: return QStringLiteral("Constants");
    case SubsystemWindow::Logging: return QStringLiteral("Logging");
    case SubsystemWindow::Display: return QStringLiteral("Display");
    case SubsystemWindow::AlarmSetup: return QStringLiteral("Alarms");
    case SubsystemWindow::ShiftLights: return QStringLiteral("Shift Lights");
    case SubsystemWindow::ShiftLightModules: return QStringLiteral("Shift Light Module");
    case SubsystemWindow::TelemetryMain: return QStringLiteral("Telemetry");
    case SubsystemWindow::SetupTelltales: return QStringLiteral("Tell-tales Setup");
    case SubsystemWindow::EngineLog: return QStringLiteral("Engine Log Setup");
    case SubsystemWindow::DiagnosticLogs: return QStringLiteral("Diagnostic Log Setup");
    case SubsystemWindow::Preserves: return QStringLiteral("Preserved Channels");
    case SubsystemWindow::Details: return QStringLiteral("Edit Details");
    case SubsystemWindow::SetReferenceLap: return QStringLiteral("Set Reference Lap");
    case SubsystemWindow::ViewTelltales: return QStringLiteral("Viewing tell-tales");
    case SubsystemWindow::ViewEngineLog: return QStringLiteral("Viewing the engine log");
    case SubsystemWindow::ViewDiagLogs: return QStringLiteral("Viewing the diagnostic log");
    case SubsystemWindow::PreservesSet: return QStringLiteral("Viewing preserved channels");
    case SubsystemWindow::ViewRunningTotals: return QStringLiteral("Viewing running totals");
    case SubsystemWindow::KVRTestInputs: return QStringLiteral("Testing all inputs");
    case SubsystemWindow::TestOutputs: return QStringLiteral("Testing auxiliary outputs");
    case SubsystemWindow::TestDisplay: return QStringLiteral("Testing the display");
    case SubsystemWindow::KVRZeroSensors: return QStringLiteral("Zero Sensors");
    case SubsystemWindow::KVRSerialNumber: return QStringLiteral("Show Serial Number");
    case SubsystemWindow::ChangeDisplayMode: return QStringLiteral("Change Display Mode");
    case SubsystemWindow::SetPassword: return QStringLiteral("Set Access Passwords");
    case SubsystemWindow::DashConnections: return QStringLiteral("Connection Settings");
    case SubsystemWindow::DeviceConnectionIPDiscover: return QStringLiteral("Connected Devices");
    case SubsystemWindow::RetrieveUSBLog: return QStringLiteral("Retrieve USB Log");
    }
    // Reached only by a value that is none of the enumerators, such as one cast from a number; the
    // name is then empty.
    return QString();
}

ISubsystemWindows& GetSubsystemWindows()
{
    static NotAvailableWindows standIn;
    // Chosen anew on each call: a reference kept from earlier still means the former factory after
    // SetSubsystemWindows, so ask again rather than store it.
    return Installed() ? *Installed() : standIn;
}

ISubsystemWindows* SetSubsystemWindows(ISubsystemWindows* windows)
{
    ISubsystemWindows* previous = Installed();
    // Only the pointer is kept, so the object must live for as long as it is installed. A caller
    // that installs one for a while puts the returned pointer back before destroying its own.
    Installed() = windows;
    return previous;
}
