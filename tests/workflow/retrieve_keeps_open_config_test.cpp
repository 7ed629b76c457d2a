// Get Logged Data from the simulated logger while a configuration of the
// user's is open: the logger holds another configuration, one whose device
// at the same serial number is named by the other display-module mode. The
// retrieval works on its own copy of that configuration; the open one, its
// devices, its file and its unsaved state stay as they were.
#include "tests/workflow/workflow_test_support.h"

#include "comms/dash_comms.h"
#include "config/file/device_config_filer.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "foundation/named_directories.h"
#include "logging/kvr_logging_retrieve.h"
#include "logging/log_image_load.h"
#include "tests/logging/logged_data_logger.h"
#include "tests/logging/scripted_details.h"
#include "tests/support/scripted_prompts.h"
#include "tests/workflow/transfer_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace workflowtest;
namespace rr = retrieve_result;

constexpr std::uint16_t kPeripheralSerial = 4323;

// A configuration whose one peripheral is hardware type 3 at the serial
// number, named as told.
void AddPeripheral(KvrDocument& document, const std::string& name)
{
    IQuarnDevice* root = document.GetRootDevice();
    IQuarnDevice* device = CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(3, root);
    device->SetName(name);
    device->SetSerialNumber(kPeripheralSerial);
    InterfaceOf<ISlaveDevicesMgr>(root)->AddSlave(device);
}

// The peripherals as Connections › Devices lists them.
std::vector<std::string> Devices(CDeviceConfig* document)
{
    std::vector<std::string> shown;
    if (document == nullptr || document->GetRootDevice() == nullptr)
        return shown;
    for (const IQuarnDevice* device : InterfaceOf<ISlaveDevicesMgr>(document->GetRootDevice())->GetSlaves())
        shown.push_back(device->GetDescription());
    return shown;
}

QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RetrieveKeepsOpenConfig : public WorkflowFixture {
protected:
    RetrieveKeepsOpenConfig()
    {
        Folders.Set(LoggingImagesDir, In(Logs, "images"));
        Folders.Set(LoggedDataFilesDir, In(Logs, "data"));
        QDir(Logs.path()).mkpath("images");
        previousPause = SetConfigTransferPause([this](int ms) { logger.AdvanceTime(ms); });
        shell.connect = [this] {
            return std::make_unique<CDashComms>(transfertest::PipeTransport(logger), kDashCommsRememberIdentity,
                                                nullptr, std::set<eHALT_REASON> {});
        };
        shell.isPasswordSet = [](int, const std::uint8_t*) { return false; };
        shell.checkPassword = [](int, const std::uint8_t*, CDeviceComms&) { return true; };
        shell.retrieveOptions = [] { return retrieve_options::AskToClear << retrieve_options::ChoiceShift; };
        shell.clock = {[this] { return elapsed; },
                       [this](int ms) {
                           elapsed += static_cast<std::uint32_t>(ms);
                           logger.AdvanceTime(ms);
                       }};
    }
    ~RetrieveKeepsOpenConfig() override
    {
        SetConfigTransferPause(previousPause);
        DisplayModuleMode = modeBefore;
    }

    // The logger is sent a configuration made in the mode given, whose
    // device at the serial number is a dash; then data is logged.
    void LoggerHolds(bool mode)
    {
        DisplayModuleMode = mode;
        KvrDocument sent;
        AddPeripheral(sent, "Dash");
        loggedtest::StoreLoggingConfiguration(logger, sent, logger.Options().serial);
        logger.SetLogStatus(64, 0, 0);
        logger.GiveLoggedSectors(1);
    }

    QTemporaryDir Logs;
    loggedtest::ScopedConfirmOptions confirmOptions;
    loggedtest::ScriptedDetails details;
    simlogger::SimLogger logger;
    kvrtest::ScriptedPrompts prompts;
    std::function<void(int)> previousPause;
    LoggingShell shell;
    std::uint32_t elapsed = 0;
    const bool modeBefore = DisplayModuleMode;
};

} // namespace

// The user's file names the device in one mode, the logger's configuration
// in the other: Get Logged Data, No to the clear question. The open
// configuration lists its device as before, is not modified, and saved and
// opened again it is still what it was; the image keeps the logger's mode,
// and reading the image for a conversion does not bring it either.
TEST_F(RetrieveKeepsOpenConfig, TheOpenConfigurationKeepsItsDevicesWhateverTheLoggerHolds)
{
    const struct {
        bool openMode, loggerMode;
        const char* shown;
    } cases[] = {
        {true, false, "ExpTwo (R480 4323)"},
        {false, true, "ExpTwo (RQV3 4323)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string file = In(Personal, std::string("ExpTwo") + (c.openMode ? "1" : "0") + ".K17");
        {
            DisplayModuleMode = c.openMode;
            KvrDocument blank;
            AddPeripheral(blank, "ExpTwo");
            blank.GetFiler()->Save(file);
        }
        LoggerHolds(c.loggerMode);
        ASSERT_TRUE(Helper->OpenConfigFile(file));
        ASSERT_EQ(DisplayModuleMode, c.openMode);
        // The file as the configuration opened saves it.
        ASSERT_TRUE(Helper->Save());
        const QByteArray saved = ReadAll(file);
        const QString caption = View.Caption;
        ASSERT_EQ(Devices(Helper->GetDeviceConfig()), std::vector<std::string> {c.shown});
        ASSERT_FALSE(Helper->IsModified());

        const std::size_t asked = prompts.Asked().size();
        prompts.Then(IDNO);
        CKvrLoggingRetrieve retrieve(7, shell);
        retrieve.Run(nullptr, 0);
        ASSERT_EQ(retrieve.GetResult(), rr::Completed) << retrieve.GetMessage();
        ASSERT_EQ(prompts.Asked().size(), asked + 1);
        EXPECT_EQ(prompts.Last().Text.toStdString(),
                  "The logged data has been retrieved.\nDo you want to clear the logging memory ?");

        EXPECT_EQ(DisplayModuleMode, c.openMode);
        EXPECT_EQ(Devices(Helper->GetDeviceConfig()), std::vector<std::string> {c.shown});
        EXPECT_FALSE(Helper->IsModified());
        EXPECT_EQ(View.Caption, caption);

        // Saved as the send saves it, then opened again.
        ASSERT_TRUE(Helper->Save());
        EXPECT_EQ(ReadAll(file), saved) << "the save wrote another configuration";
        DisplayModuleMode = !c.openMode;
        ASSERT_TRUE(Helper->OpenConfigFile(file));
        EXPECT_EQ(DisplayModuleMode, c.openMode);
        EXPECT_EQ(Devices(Helper->GetDeviceConfig()), std::vector<std::string> {c.shown});

        // The image is the logger's configuration, with the logger's mode.
        KvrDocument fromImage;
        LogImageContents contents;
        ASSERT_TRUE(LoadLogImage(retrieve.GetImageFileName(), fromImage, true, nullptr, contents));
        EXPECT_EQ(transfertest::StoredDisplayMode(contents.customisations), std::optional<bool>(c.loggerMode));
        EXPECT_EQ(DisplayModuleMode, c.openMode) << "reading the image changed the open configuration";
        EXPECT_EQ(Devices(Helper->GetDeviceConfig()), std::vector<std::string> {c.shown});
    }
}
