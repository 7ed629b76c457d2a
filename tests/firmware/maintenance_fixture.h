#pragma once

#include "firmware/memo_close.h"
#include "firmware/ssh_settings.h"
#include "foundation/named_directories.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/firmware/fake_logger.h"
#include "tests/firmware/session_fixture.h"
#include "tests/support/test_support.h"

#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kvrtest {

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool FileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

// A logger on loopback that the program's settings, connection and
// discovery point at, and a PC folder for "KVR System Log Files".
class MaintenanceSetup {
public:
    MaintenanceSetup()
    {
        folders.Set(KvrSystemLogFilesDir, logFolder.path().toStdString());
    }
    // False, with the reason in the test's output, when the server did not start.
    bool Start()
    {
        if (!logger.Start()) {
            ADD_FAILURE() << logger.Error();
            return false;
        }
        WriteKvrSshSettings(logger.Settings());
        connection.UseIp("::1");
        return true;
    }
    std::string LogFile(const char* name) const { return logFolder.filePath(QString::fromLatin1(name)).toStdString(); }

    FakeLogger logger;
    RuntimeFolder runtime;
    ConnectionSetup connection;
    QTemporaryDir logFolder;
    ScopedNamedDirectories folders;
};

// What an output window showed when its operation ended.
struct WindowRun {
    bool shown = false;
    bool closedByItself = false;
    bool closeEnabled = false;
    std::vector<std::string> lines;
};

// A modal-window script step for an output window. The step runs from a
// timer that may fire inside the operation's own waits, so it never blocks:
// it polls the window until the operation has ended (Close enabled again
// after lines were written), then takes a screenshot and clicks Close. A
// window that closes itself is seen through its finished signal.
inline ModalDialogDriver::Action OutputWindowStep(WindowRun& run, const QString& screenshot)
{
    return [&run, screenshot](QWidget& widget) {
        auto* window = qobject_cast<TFormMemoCloseWithCallback*>(&widget);
        ASSERT_NE(window, nullptr);
        run.shown = true;
        auto takeLines = [&run, window] {
            run.lines.clear();
            for (int i = 0; i < window->GetLineCount(); ++i)
                run.lines.push_back(window->GetLine(i));
        };
        auto* clicked = new bool(false);
        QObject::connect(window, &QDialog::finished, window, [&run, takeLines, clicked] {
            takeLines();
            run.closedByItself = !*clicked;
            delete clicked;
        });
        auto* poll = new QTimer(window);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        QObject::connect(poll, &QTimer::timeout, window, [&run, window, poll, screenshot, clicked, deadline] {
            if (!window->ButtonClose->isEnabled() || window->GetLineCount() == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ADD_FAILURE() << "the operation did not end in time";
                    poll->stop();
                }
                return;
            }
            poll->stop();
            run.closeEnabled = true;
            window->grab().save(ArtefactPath(screenshot));
            *clicked = true;
            window->ButtonClose->click();
        });
        poll->start(20);
    };
}

} // namespace kvrtest
