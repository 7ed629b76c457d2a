// What the Simulate window shows when the logger stops answering: nothing
// while the user works elsewhere, its own questions, the wait for a broken
// connection, and the closes the user asks for.
#include "comms/comms_exception_handler.h"
#include "comms/form_comms_no_power.h"
#include "comms/form_no_comms_connection.h"
#include "comms/memory_areas.h"
#include "online/simulate/form_simulate_by_function.h"
#include "online/simulate/simulate_comms_exception_handler.h"
#include "tests/online/simulate/simulate_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace simtest;

// Takes the Simulate window through lost replies, a broken link, a changed device and a halt,
// checking what the user is asked and whether the window goes on, reloads or closes. Some tests
// call the exception handler directly with this timeout, while others make the simulated logger or
// pipe fail and let a tick meet the error. What the handler does depends on whether the window is
// active or visible, so tests set that up first. Prompts are scripted ahead of the call that
// raises them.
const CANException kTimeout(0xE0000009u, "Timeout");

// The window in front, as the user works in it.
void Activate(QWidget& window)
{
    // Activation goes through the window system and may take a moment, so it is awaited. A failed
    // ASSERT leaves only this helper, and the calling test carries on.
    window.activateWindow();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window.isActiveWindow(); }));
}

// Finds the wait windows now on screen among the application's top-level widgets. Hidden ones are
// left out, so an empty result means the user sees none.
std::vector<TFormNoCommsConnection*> WaitWindows()
{
    std::vector<TFormNoCommsConnection*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* wait = qobject_cast<TFormNoCommsConnection*>(widget); wait && wait->isVisible())
            found.push_back(wait);
    }
    return found;
}

// With another window in front, the handler returns true without asking anything, and a failed
// tick shows up in the status text alone. The timer stays active, which is what brings the next
// attempt.
TEST(SimulateCommsErrors, ATimeoutWhileAnotherWindowIsActiveIsQuietAndTheNextTickRetries)
{
    SimulateRig rig;
    auto window = rig.Open();
    QWidget other;
    other.show();
    Activate(other);
    kvrtest::ScriptedPrompts prompts; // none may come
    CSimulateCommsExceptionHandler handler(&window->Pane());
    EXPECT_TRUE(handler.Handle(kTimeout));

    // The same condition is now met through a real pass: the logger stays silent for one tick and
    // answers again on the next.
    rig.Logger.SetSilent(true);
    rig.Tick(*window);
    EXPECT_NE(window->Pane().StatusText(0), QStringLiteral("Connection OK"));
    EXPECT_TRUE(window->Pane().Timer->isActive());
    rig.Logger.SetSilent(false);
    rig.Tick(*window);
    EXPECT_EQ(window->Pane().StatusText(0), QStringLiteral("Connection OK"));
    EXPECT_TRUE(prompts.Asked().empty());
}

// One handler serves the whole pass and keeps count of its timeouts. Three Retry answers return
// false, meaning try again; the fourth timeout returns true and ends the pass, with a reload
// requested.
TEST(SimulateCommsErrors, FourTimeoutsInOnePassEndWithTheMessageAndNoQuestion)
{
    SimulateRig rig;
    auto window = rig.Open();
    Activate(*window);
    kvrtest::ScriptedPrompts prompts;
    // The last answer is OK because the fourth prompt is a message with nothing to choose.
    prompts.Then(IDRETRY).Then(IDRETRY).Then(IDRETRY).Then(IDOK);
    CSimulateCommsExceptionHandler handler(&window->Pane());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(handler.Handle(kTimeout)) << i;
    EXPECT_TRUE(handler.Handle(kTimeout));
    ASSERT_EQ(prompts.Asked().size(), 4u);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Communications timeout. Please ensure the KVR is connected.\n\n"
                                                      "Select Retry to try again or Cancel to close the Simulate "
                                                      "window."));
    // The low four bits of the message box flags hold the button set, so the mask drops the icon
    // and other options before the comparison.
    EXPECT_EQ(prompts.Asked()[0].Flags & 0xF, static_cast<unsigned>(MB_RETRYCANCEL));
    EXPECT_EQ(prompts.Asked()[3].Text,
              QStringLiteral("The Simulate operation cannot continue.\nCommunications timeout."));
    EXPECT_TRUE(window->Pane().IsReloadRequested());
}

// Retry returns false and asks for a reload, which the next tick carries out. Cancel returns true
// and closes the window after a notice.
TEST(SimulateCommsErrors, RetryOnTheTimeoutQuestionReloadsAndCancelClosesTheWindow)
{
    SimulateRig rig;
    auto window = rig.Open();
    rig.Tick(*window);
    Activate(*window);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDRETRY);
    {
        CSimulateCommsExceptionHandler handler(&window->Pane());
        EXPECT_FALSE(handler.Handle(kTimeout));
    }
    EXPECT_TRUE(window->Pane().IsReloadRequested());
    // The next pass reads the logger's configuration again.
    const int reads = rig.ConfigReads;
    rig.Tick(*window);
    EXPECT_FALSE(window->Pane().IsReloadRequested());
    EXPECT_NE(window->Pane().DeviceConfig(), nullptr);
    EXPECT_EQ(rig.ConfigReads, reads + 1);
    EXPECT_TRUE(window->isVisible());

    // Cancel answers the question, and OK then dismisses the closing notice, so two answers are
    // needed for one timeout.
    prompts.Then(IDCANCEL).Then(IDOK);
    {
        CSimulateCommsExceptionHandler handler(&window->Pane());
        EXPECT_TRUE(handler.Handle(kTimeout));
    }
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The Simulate operation cannot continue.\nClosing the Simulate window."));
    // The window may close through the event loop after the handler has returned, so its
    // disappearance is awaited.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(window->Pane().IsClosing());
}

// The broken link is handled inside a single tick, which returns once the logger answers. The user
// sees one wait window throughout and no prompt.
TEST(SimulateCommsErrors, APulledCableIsWaitedForUnderOneWindowAndThePassGoesOnWhenTheLoggerAnswers)
{
    SimulateRig rig;
    auto window = rig.Open();
    rig.Tick(*window);
    Activate(*window);
    kvrtest::ScriptedPrompts prompts; // the wait window asks nothing
    std::vector<int> waits;
    std::vector<QString> messages;
    std::size_t mostWindows = 0;
    // Runs at each wait between attempts. Keeping the highest number of windows seen shows that
    // one window is reused, and not a new one opened for each failed attempt.
    rig.OnWait = [&](int ms) {
        waits.push_back(ms);
        const std::vector<TFormNoCommsConnection*> shown = WaitWindows();
        mostWindows = std::max(mostWindows, shown.size());
        if (!shown.empty())
            messages.push_back(shown.front()->LabelError->text());
        // A loop that never gets through ends the test rather than hangs it.
        if (waits.size() > 20 && !shown.empty())
            shown.front()->ButtonCancel->click();
    };
    // The cable is out for the pass's read and the first three attempts.
    int outFor = 4;
    // Breaks the link while the counter is above zero. Starting at 4, the pass's own read uses one
    // and three attempts use the rest; the next attempt finds 0 and gets through. That leaves
    // three waits of 250 ms.
    rig.OnPipeRead = [&] {
        if (outFor-- > 0)
            rig.Pipe->BreakLink();
    };
    rig.Tick(*window);
    // The hooks refer to local variables of this test, so they are cleared once the tick is done.
    rig.OnPipeRead = nullptr;
    EXPECT_EQ(waits, (std::vector<int>{250, 250, 250}));
    EXPECT_EQ(mostWindows, 1u);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.front().contains(QStringLiteral("USB"))) << messages.front().toStdString();
    EXPECT_TRUE(WaitWindows().empty()) << "the wait window goes once the logger answers";
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Pane().Timer->isActive());
    rig.OnWait = nullptr;
    rig.Tick(*window);
    EXPECT_EQ(window->Pane().StatusText(0), QStringLiteral("Connection OK"));
    EXPECT_TRUE(prompts.Asked().empty());
}

// Here the link breaks at every read, so the wait cannot end by itself and Cancel is the way out
// of the tick.
TEST(SimulateCommsErrors, CancelInTheWaitWindowClosesTheSimulateWindow)
{
    SimulateRig rig;
    auto window = rig.Open();
    rig.Tick(*window);
    Activate(*window);
    rig.OnPipeRead = [&] { rig.Pipe->BreakLink(); };
    rig.OnWait = [&](int) {
        const std::vector<TFormNoCommsConnection*> shown = WaitWindows();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front()->windowTitle(), QStringLiteral("Communications Error"));
        EXPECT_EQ(shown.front()->LabelAction->text(), QStringLiteral("Connection Broken"));
        EXPECT_EQ(shown.front()->parentWidget(), window.get());
        shown.front()->grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_connection_broken.png")));
        shown.front()->ButtonCancel->click();
    };
    rig.Tick(*window);
    rig.OnPipeRead = nullptr;
    rig.OnWait = nullptr;
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(WaitWindows().empty());
}

// The handler's words and the parent of its forms depend on whether the Simulate window is
// visible. While it is hidden, the general wording and the main window are used; once shown, its
// own wording and itself.
TEST(SimulateCommsErrors, AHiddenWindowAsksInTheBaseWordsUnderTheMainWindow)
{
    // Declared before the window and the form so that it is destroyed after them, since it serves
    // as their main window and parent.
    QWidget main;
    SimulateRig rig;
    // Make leaves the window hidden, where Open would show it, so the configuration has to be read
    // explicitly below.
    auto window = rig.Make();
    window->SetMainForm(&main, nullptr);
    ASSERT_TRUE(window->ReadDeviceConfiguration());
    CSimulateCommsExceptionHandler handler(&window->Pane());
    EXPECT_EQ(handler.GetRetryPrompt(), QStringLiteral("Select Retry to try again or Cancel to abort the operation."));
    EXPECT_EQ(handler.GetCannotCompleteText(), QStringLiteral("The operation cannot be completed.\n"));
    // The form has both a Qt parent and a unique_ptr owner. It must be destroyed before its
    // parent, or it would be deleted twice; the order of declaration here ensures that.
    std::unique_ptr<QDialog> noPower = handler.CreateNoPowerForm();
    EXPECT_EQ(noPower->parentWidget(), &main);
    EXPECT_EQ(noPower->findChild<QLabel*>(QStringLiteral("Label3"))->text(),
              QStringLiteral("Only select Cancel if you wish to abort the operation."));

    window->show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->Pane().Timer->isActive(); }));
    CSimulateCommsExceptionHandler shown(&window->Pane());
    // The assignment destroys the first form, and the new one belongs under the Simulate window,
    // which is now visible.
    noPower = shown.CreateNoPowerForm();
    EXPECT_EQ(noPower->parentWidget(), window.get());
    EXPECT_EQ(noPower->findChild<QLabel*>(QStringLiteral("Label3"))->text(),
              QStringLiteral("Select Cancel to close the Simulate window."));
    // Stops the form's own timer so that it does not fire while the form is shown and its picture
    // saved.
    noPower->findChild<QTimer*>()->stop();
    noPower->show();
    noPower->grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_no_power.png")));
}

// HandleDeviceChanged returns true in both cases, so the reload request is what tells a changed
// logger from the same one.
TEST(SimulateCommsErrors, AChangedDeviceReloadsTheConfiguration)
{
    SimulateRig rig;
    auto window = rig.Open();
    rig.Tick(*window);
    CSimulateCommsExceptionHandler handler(&window->Pane());
    // The same logger: nothing to reload.
    EXPECT_TRUE(handler.HandleDeviceChanged());
    EXPECT_FALSE(window->Pane().IsReloadRequested());
    // Flipping one bit gives a different serial number whatever the byte held before, so the
    // logger now looks like another device.
    rig.Logger.Area(MemoryArea::SerialNumber)[3] ^= 0x10;
    EXPECT_TRUE(handler.HandleDeviceChanged());
    EXPECT_TRUE(window->Pane().IsReloadRequested());
}

// A halt gives one message and no Retry question, so a single OK is scripted, and the window then
// closes without being asked.
TEST(SimulateCommsErrors, AHaltIsDescribedAndClosesTheWindow)
{
    SimulateRig rig;
    auto window = rig.Open();
    rig.Tick(*window);
    Activate(*window);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    rig.Logger.ScriptHalt(4);
    rig.Tick(*window);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("invalid configuration"))) << prompts.Last().Text.toStdString();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
}

} // namespace
