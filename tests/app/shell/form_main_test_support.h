#pragma once

// Stand-ins for the subsystems around the main window, recording what the
// window asks of them, and a fixture that installs them.
#include "app/channels/kvr_channel_services.h"
#include "app/dialogs/application.h"
#include "comms/connection_manager.h"
#include "app/dialogs/dialog_seam.h"
#include "app/shell/form_main.h"
#include "app/shell/logging_services.h"
#include "firmware/main_form_firmware_helper.h"
#include "app/shell/main_form_services.h"
#include "app/shell/product_services.h"
#include "online/simulate/simulation_window.h"
#include "comms/dash_comms.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "online/simulate/form_simulate_by_function.h"
#include "online/simulate/form_telemetry_by_function.h"
#include "online/simulate/simulate_device.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/numeric_display.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "app/controls/window_message.h"
#include "foundation/file_utils.h"
#include "foundation/history_list.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "tests/support/test_support.h"
#include "workflow/main_form_device_config_helper.h"

#include <QCloseEvent>
#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace formmaintest {

// What the window asked for, in order.
using CallLog = std::vector<std::string>;

inline bool Contains(const CallLog& log, const std::string& call)
{
    return std::find(log.begin(), log.end(), call) != log.end();
}

inline std::ptrdiff_t IndexOf(const CallLog& log, const std::string& call)
{
    const auto found = std::find(log.begin(), log.end(), call);
    return found == log.end() ? -1 : found - log.begin();
}

// A blank KVR document over the default channel list, for the windows the
// menus open over a loaded configuration.
class BlankConfiguration {
public:
    CDeviceConfig* Get()
    {
        if (!m_document) {
            // Made quietly: no channel file is looked for.
            SetFilerQuietMode([] { return true; }, [](const QString&) {});
            m_defaults = std::make_unique<CChannelListFiler>(nullptr);
            m_document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
            m_document->SetChannelListFiler(new CChannelListFiler(m_defaults.get()), true);
            m_document->GetChannelListFiler()->ResetToParent();
            SetFilerQuietMode(nullptr, nullptr);
        }
        return m_document.get();
    }

private:
    // The channel windows reach the document through the KVR services the program installs.
    KvrChannelWindowsScope m_channels;
    std::unique_ptr<CChannelListFiler> m_defaults;
    std::unique_ptr<CDeviceConfigT<Dev_WFT>> m_document;
};

class FakeConfigHelper : public CMainFormDeviceConfigHelper {
public:
    FakeConfigHelper(TFormMain& mainForm, CallLog& log) : MainForm(mainForm), Log(log) {}

    CDeviceConfig* GetDeviceConfig() override { return Loaded ? Configuration.Get() : nullptr; }
    THistoryList* GetHistory() override
    {
        if (!History)
            History = std::make_unique<THistoryList>(ConfigHistorySubKey, HKEY_CURRENT_USER, GetAppKeyPath(),
                                                     ConfigHistoryMaximum);
        return History.get();
    }
    QString HistoryDisplayName(const std::string& path) override { return ConfigHistoryDisplayName(path); }
    void NewConfiguration() override
    {
        Log.push_back("new");
        if (ThrowOnNew)
            throw Exception("Nobody expected this");
    }
    void OpenConfigurationDialog() override { Log.push_back("open dialog"); }
    bool Save() override { Log.push_back("save"); return true; }
    bool SaveAs() override { Log.push_back("save as"); return true; }
    void GetConfiguration() override { Log.push_back("get configuration"); }
    bool OpenConfigFile(const std::string& fileName) override
    {
        Log.push_back("open " + fileName);
        Loaded = true;
        MainForm.RefreshState();
        return true;
    }
    void OpenHistoryItem(int index) override { Log.push_back("open history " + std::to_string(index)); }
    bool QueryOpenHandedOverFile() override
    {
        Log.push_back("query open");
        return OpenAnswer;
    }
    bool QueryCloseConfiguration() override
    {
        Log.push_back("query close");
        return CloseAnswer;
    }
    void ResetPushButtonBeacons() override { Log.push_back("reset beacons"); }
    void RunSetupForm(QDialog* form, bool allow) override
    {
        Log.push_back(std::string("setup ") + (allow ? "allowed" : "needs configuration"));
        if (form != nullptr && (Loaded || allow))
            ExecDialog(*form);
    }
    void SetCurrentFileName(const std::string& fileName) override
    {
        Log.push_back("current file '" + fileName + "'");
        MainForm.setWindowTitle(Application().Title());
    }
    void SetModified(bool modified) override { Log.push_back(modified ? "modified" : "not modified"); }
    bool SendConfiguration() override
    {
        Log.push_back("send");
        return true;
    }

    TFormMain& MainForm;
    CallLog& Log;
    BlankConfiguration Configuration;
    bool Loaded = false;
    bool OpenAnswer = true;
    bool CloseAnswer = true;
    bool ThrowOnNew = false;
    std::unique_ptr<THistoryList> History;
};

class FakeFirmwareHelper : public IMainFormFirmwareHelper {
public:
    FakeFirmwareHelper(CallLog& log, std::string version) : Log(log), Version(std::move(version)) {}
    std::string GetUpgradeFileName() override { return "kvr.pkg"; }
    std::string GetPackageVersion() override { return Version; }
    bool UpgradeFirmware(QWidget*) override
    {
        Log.push_back("upgrade firmware");
        return UpgradeSucceeds;
    }

    CallLog& Log;
    std::string Version;
    bool UpgradeSucceeds = true;
};

class FakeProduct : public IProductServices {
public:
    explicit FakeProduct(CallLog& log) : Log(log) {}
    std::unique_ptr<IMainFormFirmwareHelper> CreateFirmwareHelper() override
    {
        Log.push_back("create firmware helper");
        return std::make_unique<FakeFirmwareHelper>(Log, PackageVersion);
    }
    std::unique_ptr<CMainFormDeviceConfigHelper> CreateDeviceConfigHelper(TFormMain& mainForm,
                                                                          IMainFormFirmwareHelper* firmware) override
    {
        Log.push_back(firmware != nullptr ? "create config helper with firmware helper" : "create config helper");
        auto helper = std::make_unique<FakeConfigHelper>(mainForm, Log);
        helper->Loaded = StartLoaded;
        LastHelper = helper.get();
        return helper;
    }
    QString GetSingleInstanceName() override { return QString::fromLatin1(KvrSingleInstanceName); }
    void RegisterDiscoveryServiceTypes() override { Log.push_back("register discovery"); }

    CallLog& Log;
    std::string PackageVersion;
    bool StartLoaded = false;
    FakeConfigHelper* LastHelper = nullptr;
};

// The real list with the store replaced by the call log.
class FakeConnections : public CDeviceConnectionMgr {
public:
    explicit FakeConnections(CallLog& log) : Log(log) {}
    void AddCan(const std::string& name) { Add(std::make_unique<CCANDeviceConnectionInfo>(true, &name)); }
    void AddIp(const std::string& name, std::uint16_t serial)
    {
        auto ip = std::make_unique<CIPDeviceConnectionInfo>(&name);
        ip->SetSerialNumber(serial);
        Add(std::move(ip));
    }
    bool Load() override
    {
        Log.push_back("load connections");
        return GetCount() > 0;
    }
    bool Save() override
    {
        Log.push_back("save connections " + std::to_string(GetCurrentIndex()));
        return true;
    }

    CallLog& Log;
};

class FakeRetrieve : public CLoggingRetrieve {
public:
    FakeRetrieve(CallLog& log, int flags, bool unloads) : Log(log), Flags(flags), Unloads(unloads) {}
    bool UnloadToFolder(const QString& report) override
    {
        Log.push_back("unload report '" + report.toStdString() + "'");
        return Unloads;
    }
    void Run(IProgress* progress, int mode) override
    {
        Log.push_back("run " + std::to_string(Flags) + " mode " + std::to_string(mode)
                      + (progress != nullptr ? " with progress" : ""));
    }
    void EraseLoggingMemory(IProgress*) override { Log.push_back("erase " + std::to_string(Flags)); }
    void ConvertImageFile(const std::string& file, const std::string&, IProgress*) override
    {
        Log.push_back("convert " + file);
    }
    std::string GetOperationTitle() const override { return "Convert"; }
    bool Succeeded() const override { return Unloads; }
    std::string WrittenLoggedDataFile() const override { return Written; }

    CallLog& Log;
    int Flags;
    bool Unloads; // every operation succeeds
    std::string Written;
};

class FakeLogging : public ILoggingServices {
public:
    explicit FakeLogging(CallLog& log) : Log(log) {}
    std::unique_ptr<CLoggingRetrieve> CreateLoggingRetrieve(int flags) override
    {
        auto retrieve = std::make_unique<FakeRetrieve>(Log, flags, UnloadSucceeds);
        retrieve->Written = WrittenFile;
        return retrieve;
    }
    void RetrieveUsbLog(QWidget*, const QString& drive, bool erase) override
    {
        Log.push_back("usb " + drive.toStdString() + (erase ? " erase" : ""));
    }
    CallLog& Log;
    bool UnloadSucceeds = true;
    // The file each retrieval says it wrote.
    std::string WrittenFile;
};

class FakeServices : public IMainFormServices {
public:
    explicit FakeServices(CallLog& log) : Log(log) {}
    bool ChannelDictionaryLoaded() override
    {
        Log.push_back("dictionary");
        return DictionaryLoads;
    }
    SummaryPrintGeneratorPtr CreateChannelReportPrintGenerator(CKvrConfigTree&) override
    {
        throw Exception("no report in these tests");
    }
    void RunConfigUpgrade(const std::string& marker, const std::string& folder) override
    {
        // The folder of the named directory, without its default.
        const bool named = folder == GetNamedDirectory(KvrConfigFilesDir, false);
        Log.push_back("upgrade " + marker + (named ? " in the configuration folder" : " elsewhere"));
    }
    void LoadCommsDeviceTypeLists() override
    {
        Log.push_back("device types");
        if (DeviceTypesFail)
            throw Exception("Registry key CANDeviceList is missing");
    }
    bool EventSettingsOutOfDate() override
    {
        Log.push_back("event settings");
        return EventOutOfDate;
    }

    CallLog& Log;
    bool DictionaryLoads = true;
    bool DeviceTypesFail = false;
    bool EventOutOfDate = false;
};

// A pipe whose cable can be kept out: while reads are to fail, each read
// finds the link broken.
class UnpluggablePipe : public simlogger::SimPipeDriver {
public:
    UnpluggablePipe(simlogger::SimLogger& logger, const bool& unplugged) : SimPipeDriver(logger), m_unplugged(unplugged)
    {
    }
    void Read(int count, std::uint8_t* buffer, int& received) override
    {
        if (m_unplugged)
            BreakLink();
        SimPipeDriver::Read(count, buffer, received);
    }

private:
    const bool& m_unplugged;
};

// The logger the main window's Simulate window reads: a simulated one over a
// pipe holding a blank KVR configuration, its waits on the logger's own
// clock. The Monitor Channels command makes none unless a test asks for the
// real window over the same logger.
class FakeSimulations {
public:
    explicit FakeSimulations(CallLog& log) : Log(log)
    {
        Device.Reader = [this](std::unique_ptr<CDeviceConfig>& read) {
            Log.push_back("read simulation configuration");
            if (!SimulationReadsDevice)
                return false;
            read = InLogger.Get()->Clone();
            return true;
        };
        Device.Comms = [this](const std::set<eHALT_REASON>& tolerated) {
            auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new UnpluggablePipe(Logger, Unplugged), 3);
            transport->SetPause([this](int ms) { Logger.AdvanceTime(ms); });
            return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
        };
        Device.Pause = [this](int ms) { Logger.AdvanceTime(ms); };
        Device.KeyState = [] { return Qt::KeyboardModifiers(Qt::NoModifier); };
    }
    FakeSimulations(const FakeSimulations&) = delete;
    FakeSimulations& operator=(const FakeSimulations&) = delete;

    // The main window's Monitor Channels maker: none unless the test asks for the real window.
    MonitorWindowMaker Monitor()
    {
        return [this](QWidget* owner, const SimulateDevice& over) -> std::unique_ptr<ISimulationWindow> {
            Log.push_back("create monitor");
            if (!RealMonitor)
                return nullptr;
            return std::make_unique<TFormTelemetryByFunction>(owner, over);
        };
    }
    // The main window's Simulate window, or null.
    static TFormSimulateByFunction* Window(TFormMain& form)
    {
        return form.SimulateForm ? dynamic_cast<TFormSimulateByFunction*>(form.SimulateForm->Window()) : nullptr;
    }
    // Changes the layout of the window's default pane, so that closing asks.
    static void ChangeLayout(TFormSimulateByFunction& window)
    {
        auto* gauge = new TNumericDisplay(window.Pane().PaneWindows().front()->OutputScrollBox->Client(), nullptr);
        gauge->SetChannelId(1);
        gauge->show();
    }

    CallLog& Log;
    // What the main window's live windows run over.
    SimulateDevice Device;
    bool SimulationReadsDevice = true;
    bool RealMonitor = false;
    BlankConfiguration InLogger;
    simlogger::SimLogger Logger;
    // The cable is out: every read of the logger fails.
    bool Unplugged = false;

};

// Test processes that run side by side share the program's folder, where
// the main window looks for its files: one main window test at a time.
class ProgramFolderLock {
public:
    ProgramFolderLock()
    {
        const std::string path = AppendPathName(GetApplicationDirectory(), "form-main-test.lock");
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~ProgramFolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProgramFolderLock(const ProgramFolderLock&) = delete;
    ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

private:
    int m_fd = -1;
};

// The windows of other subsystems: each is recorded by its name and closed
// at once, as if cancelled.
class RunDialogs : public IDialogSeam {
public:
    explicit RunDialogs(CallLog& log) : m_log(log), m_previous(SetDialogSeam(this)) {}
    ~RunDialogs() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        m_log.push_back("shown " + dialog.objectName().toStdString());
        if (OnShown)
            return OnShown(dialog);
        return QDialog::Rejected;
    }
    // Answers in place of cancelling, when set.
    std::function<int(QDialog&)> OnShown;

private:
    CallLog& m_log;
    IDialogSeam* m_previous;
};

// Installs the stand-ins for one test and gives the application its title.
class MainFormFixture : public ::testing::Test {
protected:
    MainFormFixture()
        : Dialogs(Log), Product(Log), Connections(Log), Logging(Log), Services(Log), Simulations(Log)
    {
        Application().Reset();
        m_title = Application().Title();
        Application().SetTitle(QStringLiteral("Quarn KVR Manager"));
        m_connections = SetDeviceConnectionMgr(&Connections);
        Wiring.Product = &Product;
        Wiring.Logging = &Logging;
        Wiring.Services = &Services;
        Wiring.Simulate = Simulations.Device;
        Wiring.Monitor = Simulations.Monitor();
    }
    ~MainFormFixture() override
    {
        Form.reset();
        SetDeviceConnectionMgr(m_connections);
        Application().SetTitle(m_title);
        Application().Reset();
    }

    // A window whose batch decision and start-up run with these arguments.
    TFormMain& Create(const QStringList& arguments = {})
    {
        Form = std::make_unique<TFormMain>(nullptr, Wiring);
        Form->Arguments = arguments;
        return *Form;
    }
    FakeConfigHelper& Helper() { return *Product.LastHelper; }
    // Runs the posted batch decision and, when the window is shown, the start-up.
    bool RunStartup()
    {
        return kvrtest::WaitFor([this] { return Application().Terminated() || Contains(Log, "event settings"); });
    }
    bool Started() const { return Contains(Log, "dictionary"); }

    ProgramFolderLock FolderLock;
    CallLog Log;
    RunDialogs Dialogs;
    FakeProduct Product;
    FakeConnections Connections;
    FakeLogging Logging;
    FakeServices Services;
    FakeSimulations Simulations;
    // What the windows Create makes run with: the fakes above.
    MainFormWiring Wiring;
    std::unique_ptr<TFormMain> Form;

private:
    QString m_title;
    CDeviceConnectionMgr* m_connections;
};

} // namespace formmaintest
