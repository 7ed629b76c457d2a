/*
 * Runs the shell's configuration check reporter against scripted prompts, quiet error mode, a
 * simulated logger and a recording dialog seam. The fixture installs its own reporter before a
 * test and puts the former one back afterwards, so tests can reach it through the global accessor
 * as well as directly. The helper classes do the same for dialogs and channel services: they
 * install themselves on construction and restore their predecessor on destruction.
 */
#include "app/shell/config_check_reporter.h"

#include "app/dialogs/application.h"
#include "app/channels/channel_services.h"
#include "app/channels/channel_summary_frame.h"
#include "app/dialogs/dialog_seam.h"
#include "app/channels/no_source.h"
#include "app/dialogs/error_handler.h"
#include "app/dialogs/odometer_password.h"
#include "app/dialogs/progress_simple.h"
#include "app/shell/program_services.h"
#include "app/dialogs/read_device_config.h"
#include "channels/dictionary/filer_messages.h"
#include "foundation/prompt.h"
#include "tests/app/channels/kvr_channel_config.h"
#include "tests/support/scripted_prompts.h"
#include "tests/workflow/transfer_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// The shell's reporter installed as main installs it, normal error mode.
class ShellCheckReporter : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        m_previous = SetConfigCheckReporter(&m_reporter);
        BeginQuietErrors();
        EndQuietErrors();
    }
    void TearDown() override
    {
        // The quiet mode test begins quiet errors and does not end them; this pair does, before
        // the next test runs.
        BeginQuietErrors();
        EndQuietErrors();
        SetConfigCheckReporter(m_previous);
        // A test that installs the program's wiring leaves the odometer
        // dialog reading the dictionary; later tests expect its stand-in.
        SetOdometerUnitsLookup(nullptr);
    }

    // Counts hidden progress windows too, since allWidgets lists every widget that exists. Zero
    // therefore means that they were destroyed, not just closed.
    static int ProgressWindows()
    {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            if (qobject_cast<TFormProgressSimple*>(widget) != nullptr)
                ++count;
        return count;
    }

    CShellConfigCheckReporter m_reporter;
    IConfigCheckReporter* m_previous = nullptr;
};

// Records the rows of the no-source window it is asked to run.
class NoSourceWindows : public IDialogSeam {
public:
    NoSourceWindows() : m_previous(SetDialogSeam(this)) {}
    ~NoSourceWindows() override { SetDialogSeam(m_previous); }

    // Answers at once without running the dialog. Other windows are rejected but still counted, so
    // a Shown of 1 also says that nothing else was opened.
    int Exec(QDialog& dialog) override
    {
        ++Shown;
        if (qobject_cast<TFormNoSource*>(&dialog) == nullptr)
            return QDialog::Rejected;
        auto* summary = dialog.findChild<TChannelSummaryFrame*>(QStringLiteral("IncompleteSummary"));
        // A window without the summary frame leaves Rows empty, and the comparison in the test
        // then fails instead of a null pointer being used.
        for (int i = 0; summary != nullptr && i < summary->ActiveChannelsLV->topLevelItemCount(); ++i)
            Rows << summary->ActiveChannelsLV->topLevelItem(i)->text(0);
        return QDialog::Accepted;
    }

    int Shown = 0;
    QStringList Rows;

private:
    IDialogSeam* m_previous;
};

// The shell's summary frame, as the program installs it at start.
class SummaryFrames : public IChannelServices {
public:
    SummaryFrames() : m_previous(SetChannelServices(this)) {}
    ~SummaryFrames() override { SetChannelServices(m_previous); }
    std::string GetLocaleChannelFileName() override { return NoLocaleChannelFile; }
    void SetLocaleChannelFileName(const std::string&) override {}
    std::string SelectLocaleChannelFile(QWidget*) override { return {}; }
    std::unique_ptr<IChannelSummaryFrame> CreateChannelSummaryFrame(QWidget* parent) override
    {
        return std::make_unique<TChannelSummaryFrame>(parent);
    }

private:
    IChannelServices* m_previous;
};

} // namespace

TEST_F(ShellCheckReporter, CheckMessagesGoThroughThePromptSeam)
{
    ASSERT_EQ(&GetConfigCheckReporter(), &m_reporter);
    kvrtest::ScriptedPrompts prompts;
    // The answers are used up in order: OK for the first message, No for the second.
    prompts.Then(IDOK).Then(IDNO);
    IConfigCheckReporter& reporter = GetConfigCheckReporter();
    EXPECT_FALSE(reporter.IsQuietErrors());
    EXPECT_EQ(reporter.ShowErrorMessage("Too much.", "Too much logging", MB_OK | MB_ICONERROR), IDOK);
    // The last argument is the answer for quiet mode. It differs from the scripted No, so getting
    // IDNO back shows that the user's choice was returned.
    EXPECT_EQ(reporter.ShowErrorMessageEx("Exceeds the maximum.", "Proceed anyway ?", "Too much logging",
                                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDYES),
              IDNO);
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Too much."));
    EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Too much logging"));
    EXPECT_EQ(prompts.Asked()[0].Flags, unsigned{MB_OK | MB_ICONERROR});
    EXPECT_EQ(prompts.Asked()[1].Text, QStringLiteral("Exceeds the maximum.\r\n\r\nProceed anyway ?"));
    EXPECT_EQ(prompts.Asked()[1].Flags, unsigned{MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2});
}

TEST_F(ShellCheckReporter, QuietModeOfTheErrorHandlerAnswersChecksWithoutAPrompt)
{
    kvrtest::ScriptedPrompts prompts; // no script: a prompt fails the test
    ASSERT_TRUE(BeginQuietErrors());
    IConfigCheckReporter& reporter = GetConfigCheckReporter();
    EXPECT_TRUE(reporter.IsQuietErrors());
    // Quiet mode returns the given IDYES even though the flags make the second button, No, the
    // default. Only the message is recorded, not the question after it.
    EXPECT_EQ(reporter.ShowErrorMessageEx("Exceeds the maximum.", "Proceed anyway ?", "Too much logging",
                                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDYES),
              IDYES);
    EXPECT_EQ(GetQuietMessages(), QStringList({"Exceeds the maximum."}));
}

TEST_F(ShellCheckReporter, CaptionIsTheApplicationTitleWithoutAMainWindow)
{
    // The application object outlives the test, so its title is put back at the end.
    const QString previous = Application().Title();
    Application().SetTitle(QStringLiteral("Logger Manager"));
    EXPECT_EQ(m_reporter.MainWindowCaption(), QStringLiteral("Logger Manager"));
    Application().SetTitle(previous);
}

// With the program's wiring the reader comes from the configuration
// workflow and reads the logger of the current connection.
TEST_F(ShellCheckReporter, ReadingWithTheProgramsWiringReadsTheLogger)
{
    InstallProgramServices();
    // Set again after the program's wiring, so that the fixture's quiet settings are the ones in
    // force whatever was installed.
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    simlogger::SimLoggerOptions options;
    options.usbToCan = true;
    simlogger::SimLogger logger(options);
    simlogger::FakeD2xx usb;
    usb.Devices = {{"56536", "KVR Gateway", &logger}};
    kvrtest::InstalledConnections connections;
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
    CDeviceConfigT<Dev_WFT> source;
    // A marker byte far into the image: finding it again below shows that the content was read,
    // not just a blank configuration made.
    source.WriteImage().SetByte(300000, 0x77);
    // Has to follow the write, as the checksum covers the changed image.
    source.UpdateImageCrc();
    transfertest::StoreSwapped(logger, 0,
                               transfertest::Bytes(source.GetImage(), source.GetImage() + source.GetImageSize()));

    CDeviceConfigT<Dev_WFT>* result = nullptr;
    EXPECT_TRUE(ReadDeviceConfigWithProgress(result));
    // Takes ownership before any ASSERT can leave the test, so the configuration is freed on those
    // paths too.
    std::unique_ptr<CDeviceConfigT<Dev_WFT>> read(result);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetImage()[300000], 0x77);
    EXPECT_EQ(ProgressWindows(), 0);
    CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary();
}

TEST_F(ShellCheckReporter, NoSourceWindowListsTheDocumentsChannelsWithoutASource)
{
    kvrchan::KvrChannelConfig config;
    // The scope and the summary frames must be in place before the form is asked for, because the
    // window's rows are read from a channel summary frame.
    KvrChannelWindowsScope scope;
    SummaryFrames frames;
    NoSourceWindows windows;
    GetConfigCheckReporter().ShowNoSourceForm(config.Document);
    EXPECT_EQ(windows.Shown, 1);
    // Read by gear detection and lap gain/loss, generated by nothing.
    EXPECT_EQ(windows.Rows, QStringList({"Engine RPM", "Lap Distance", "Vehicle Speed"}));
}
