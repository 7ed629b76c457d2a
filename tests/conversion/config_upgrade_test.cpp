/*
 * Runs the upgrade of older KVR files over temporary folders and checks which files it picks, what
 * it writes and what it shows. A run looks at a named flag in the registry, collects candidates by
 * file name, converts each into a new .K17 beside the old one, and logs the outcome in a status
 * window. Since that window is modal, a test has to line up a dialog driver or a watchdog before a
 * Run that may show it. The fixture installs the converter chains and the quiet mode and takes
 * both back at the end.
 */
#include "conversion/config_upgrade.h"

#include "calibration/calibration_model.h"
#include "channels/dictionary/filer_messages.h"
#include "comms/comms_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "conversion/converter_chains.h"
#include "conversion/form_upgrade_status.h"
#include "device/kvr/dev_wft.h"
#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "platform/registry.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/modal_watchdog.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ConfigUpgrade : public ::testing::Test {
protected:
    ConfigUpgrade()
    {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        InstallCalibrationModel();
        InstallConverterChains();
    }
    ~ConfigUpgrade() override
    {
        SetCfgConvertVectFactory(nullptr);
        SetFilerQuietMode(nullptr, nullptr);
    }

    std::string Path(const std::string& name) const { return QDir(Folder.path()).filePath(QString::fromStdString(name)).toStdString(); }
    QByteArray Read(const std::string& name) const
    {
        QFile file(QString::fromStdString(Path(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Write(const std::string& name, const QByteArray& bytes) const
    {
        QFile file(QString::fromStdString(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // An empty image of the KVR version, the size its chain gives it.
    void WriteOld(const std::string& name, std::int16_t version) const
    {
        // A version unknown to the chain has size 0, and the size check below then stops before a
        // file is written.
        CCfgConvertRunner runner;
        AddKVRConverters(runner);
        QByteArray bytes(runner.GetImageSize(static_cast<std::int16_t>(version * 10)), '\0');
        ASSERT_GT(bytes.size(), 0);
        // The version is stored times ten, low byte first. 16 gives 160, or 0xA0, and byte 5 may
        // stay zero; that holds up to version 25, since 260 needs the second byte.
        bytes[4] = static_cast<char>(version * 10);
        Write(name, bytes);
    }
    QStringList Entries() const { return QDir(Folder.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase); }

    QTemporaryDir Folder;
};

// What the status window showed once it finished, closing it.
struct FinishedWindow {
    QString Progress;
    QStringList Log;
    // The starting values are the opposite of what the test expects, so a window that was never
    // read fails the checks.
    bool CloseShown = false;
    bool DetailsShown = false;
    bool ProgressBarShown = true;
    bool LogShownByDetails = false;
};

// Waits, without blocking the upgrade, for the window to show its Close
// button, then reads it, opens the details, takes its picture and closes it.
kvrtest::ModalDialogDriver::Action FinishAndClose(FinishedWindow& seen, const QString& picture)
{
    // The result is held by reference and filled when the timer fires, so it has to live until the
    // window has closed.
    return [&seen, picture](QWidget& widget) {
        auto* window = qobject_cast<TFormUpgradeStatus*>(&widget);
        ASSERT_NE(window, nullptr);
        // The timer belongs to the window and ticks in the event loop, so the action returns at
        // once and the upgrade can go on.
        auto* poll = new QTimer(window);
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(poll, &QTimer::timeout, window, [&seen, picture, window, poll, clock] {
            // After 20 seconds the window is read in whatever state it is in: CloseShown then
            // stays false and the test fails instead of hanging.
            if (!window->ButtonClose->isVisible() && clock->elapsed() < 20000)
                return;
            // Stopped before the clock is deleted, since a further tick would read the clock
            // again.
            poll->stop();
            delete clock;
            // Read before the click on Details, which opens the log and disables its own button.
            seen.Progress = window->LabelProgress->text();
            seen.Log = window->Memo1->toPlainText().split(QLatin1Char('\n'));
            seen.CloseShown = window->ButtonClose->isVisible();
            seen.DetailsShown = window->ButtonDetails->isVisible();
            seen.ProgressBarShown = window->ProgressBar1->isVisible();
            window->ButtonDetails->click();
            seen.LogShownByDetails = window->Memo1->isVisible() && !window->ButtonDetails->isEnabled();
            window->grab().save(kvrtest::ArtefactPath(picture));
            window->ButtonClose->click();
            // A hidden Close button means the time ran out; rejecting ends the dialog so Run can
            // return.
            if (!seen.CloseShown)
                window->reject();
        });
        poll->start(5);
    };
}

} // namespace

TEST_F(ConfigUpgrade, CollectsOlderFilesWithoutALaterFileOfTheSameBaseName)
{
    struct Case {
        std::vector<std::string> Files;
        std::vector<std::string> Collected;
    };
    // A file is collected if its extension is K with a version below 17 and no later file shares
    // its base name, letter case aside. car.K17 holds car.K15 back, as the upgrade exists already.
    // car.Kxy holds car.K15 back too, though neither Kxy file is collected. b.K160 has three
    // digits and does not count against b.K16; c.R45 is another kind of file, and d.K18 is newer
    // than the current version.
    const std::vector<Case> cases {
        {{"car.K14", "car.K15"}, {"car.K15"}},
        {{"car.K15", "car.K17"}, {}},
        {{"CAR.k15", "car.K16"}, {"car.K16"}},
        {{"notes.Kxy", "car.K15", "car.Kxy"}, {}},
        {{"a.k10", "b.K16", "b.K160", "c.R45", "d.K18"}, {"a.k10", "b.K16"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        // The files are created empty, so the choice rests on their names alone.
        for (const std::string& name : c.Files)
            QFile(QDir(folder.path()).filePath(QString::fromStdString(name))).open(QIODevice::WriteOnly);
        CConfigUpgradeRoutine routine("", folder.path().toStdString());
        EXPECT_EQ(routine.CollectFiles(), !c.Collected.empty()) << c.Files.front();
        EXPECT_EQ(routine.GetFiles(), c.Collected) << c.Files.front();
    }
}

TEST_F(ConfigUpgrade, OnlyTheNewestOldFileIsUpgradedOnceAndTheOldFilesStay)
{
    WriteOld("car.K14", 14);
    WriteOld("car.K15", 15);
    const QByteArray k14 = Read("car.K14");
    const QByteArray k15 = Read("car.K15");
    {
        kvrtest::ModalDialogDriver windows;
        QString title;
        windows.Then([&title](QWidget& window) { title = window.windowTitle(); });
        CConfigUpgradeRoutine("FilesUpgraded", Folder.path().toStdString()).Run();
        EXPECT_EQ(title, QStringLiteral("Updating Previous Version Data Files"));
    }
    EXPECT_EQ(Entries(), QStringList({"car.K14", "car.K15", "car.K17"}));
    EXPECT_EQ(Read("car.K14"), k14);
    EXPECT_EQ(Read("car.K15"), k15);
    // Loading the new file through a document shows that it can be read back, which its name alone
    // would not.
    CDeviceConfigT<Dev_WFT> upgraded;
    ASSERT_TRUE(upgraded.GetFiler()->Load(Path("car.K17")));
    EXPECT_EQ(upgraded.GetImageVersion(), 170);

    // The flag is set now: the next start shows nothing and writes nothing.
    QFile::remove(QString::fromStdString(Path("car.K17")));
    // Without car.K17 the old car.K15 would be due again, so only the flag holds the second run
    // back.
    kvrtest::ModalDialogDriver noWindows;
    CConfigUpgradeRoutine("FilesUpgraded", Folder.path().toStdString()).Run();
    EXPECT_EQ(noWindows.Handled(), 0);
    EXPECT_EQ(Entries(), QStringList({"car.K14", "car.K15"}));
}

TEST_F(ConfigUpgrade, WithTheFlagSetNoWindowShowsAndAFolderWithoutOlderFilesShowsNone)
{
    WriteOld("car.K16", 16);
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteInteger(QStringLiteral("UpgradedBefore"), 1);
    }
    kvrtest::ModalDialogDriver noWindows;
    // car.K16 would qualify for an upgrade; the flag, written by hand here, is what keeps it as it
    // is.
    CConfigUpgradeRoutine("UpgradedBefore", Folder.path().toStdString()).Run();
    EXPECT_EQ(Entries(), QStringList{"car.K16"});

    QTemporaryDir empty;
    CConfigUpgradeRoutine("NeverRun", empty.path().toStdString()).Run();
    EXPECT_EQ(noWindows.Handled(), 0);
    // That run set its flag though it found nothing.
    EXPECT_TRUE(CConfigUpgradeRoutine::HasRun("NeverRun"));
}

TEST_F(ConfigUpgrade, FailedFilesAreCountedAndTheWindowStaysWithTheLog)
{
    struct Case {
        int Broken;
        QString Progress;
    };
    for (const Case& c : {Case {1, QStringLiteral("1 error occurred during upgrade.")},
                          Case {2, QStringLiteral("2 errors occurred during upgrade.")}}) {
        SCOPED_TRACE(c.Broken);
        QTemporaryDir folder;
        // Each pass gets a fresh folder. The swap leaves the previous one in the local variable,
        // which removes it at the end of the pass.
        Folder.swap(folder);
        WriteOld("good.K16", 16);
        Write("bad.K15", QByteArray("not a configuration"));
        if (c.Broken == 2)
            Write("worse.K12", QByteArray(100, '\x01'));
        FinishedWindow seen;
        {
            kvrtest::ModalDialogDriver windows;
            windows.Then(FinishAndClose(seen, QStringLiteral("upgrade_status_%1_errors.png").arg(c.Broken)));
            CConfigUpgradeRoutine("", Folder.path().toStdString()).Run();
        }
        EXPECT_EQ(seen.Progress, c.Progress);
        EXPECT_TRUE(seen.CloseShown);
        EXPECT_TRUE(seen.DetailsShown);
        EXPECT_FALSE(seen.ProgressBarShown);
        EXPECT_TRUE(seen.LogShownByDetails);
        // Files are handled in name order and take two lines each, so worse.K12 comes last and the
        // first four lines are the same in both cases. The size check guards the indexing below.
        ASSERT_GE(seen.Log.size(), 4);
        EXPECT_EQ(seen.Log[0], QStringLiteral("Upgrading file bad.K15"));
        EXPECT_TRUE(seen.Log[1].startsWith(QStringLiteral("** Error ** :"))) << seen.Log[1].toStdString();
        EXPECT_EQ(seen.Log[2], QStringLiteral("Upgrading file good.K16"));
        EXPECT_EQ(seen.Log[3], QStringLiteral("File upgraded ok."));
        // The good file is upgraded all the same.
        EXPECT_TRUE(Entries().contains(QStringLiteral("good.K17")));
        EXPECT_FALSE(Entries().contains(QStringLiteral("bad.K17")));
    }
}

// Unattended the window waits for nobody: the failures go to the error
// reporter and the window closes by itself.
TEST_F(ConfigUpgrade, UnattendedFailuresAreReportedAndTheWindowClosesItself)
{
    // Static so that the lambda without captures can reach it, and cleared because it keeps its
    // content between runs.
    static QStringList collected;
    collected.clear();
    CommsErrorReporter reporter;
    reporter.IsQuietErrors = [] { return true; };
    reporter.AddQuietMessage = [](const QString& text) { collected << text; };
    SetCommsErrorReporter(reporter);
    WriteOld("good.K16", 16);
    Write("bad.K15", QByteArray("not a configuration"));
    kvrtest::ModalWatchdog watchdog(20000);
    CConfigUpgradeRoutine("", Folder.path().toStdString()).Run();
    SetCommsErrorReporter({});
    EXPECT_FALSE(watchdog.Fired());
    // The failed file's two log lines arrive joined as one message, followed by the total; the
    // good file reports nothing.
    ASSERT_EQ(collected.size(), 2) << collected.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(collected[0].startsWith(QStringLiteral("Upgrading file bad.K15 ** Error ** :")))
        << collected[0].toStdString();
    EXPECT_EQ(collected[1], QStringLiteral("1 error occurred during upgrade."));
    EXPECT_TRUE(Entries().contains(QStringLiteral("good.K17")));
}

TEST_F(ConfigUpgrade, AnUpgradedFileThatAppearedAfterTheScanIsNotReplaced)
{
    WriteOld("car.K16", 16);
    CConfigUpgradeRoutine routine("", Folder.path().toStdString());
    // The scan has to run first: with car.K17 present already, car.K16 would not be collected.
    ASSERT_TRUE(routine.CollectFiles());
    Write("car.K17", QByteArray("theirs"));
    try {
        routine.UpgradeFile("car.K16");
        ADD_FAILURE() << "upgraded";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QString::fromStdString("Can't create upgraded file when upgrading " +
                                                          Path("car.K16") + " - upgraded file already exists."));
    }
    EXPECT_EQ(Read("car.K17"), QByteArray("theirs"));

    // A file of the current version is not converted and says so.
    CDeviceConfigT<Dev_WFT>().GetFiler()->Save(Path("now.K17"));
    EXPECT_THROW(routine.UpgradeFile("now.K17"), Exception);
}
