// The Monitor Channels window: no simulation unless Ctrl is held, the
// warnings file, the evaluation with its blinking panel, and the Warnings page.
#include "online/simulate/form_telemetry_by_function.h"

#include "online/live_session.h"
#include "online/simulate/form_scope_view.h"

#include "app/controls/status_bar.h"
#include "comms/command_words.h"
#include "comms/memory_areas.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "online/simulate/simulate_device.h"
#include "online/simulate/simulate_gauge.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/warnings/form_warning_setup.h"
#include "telemetry/warnings/form_warnings_active.h"
#include "tests/online/simulate/simulate_test_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <QMenu>
#include <QToolButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace simtest;

// The fixture deletes this value before each test, so that a file name stored by an earlier test
// cannot decide which warnings a window loads.
constexpr char kWarningFileValue[] = "Telemetry Warning File";

// A warning on a live channel: its value above the limit.
CTelemetryWarning Above(std::int16_t channel, std::int16_t limit, const std::string& message, std::int16_t delay = 0)
{
    // The warning gets a single condition, so it depends on one channel alone. The delay counts in
    // hundredths of a second, 30000 being 300 s; with the default of 0 the first pass that finds
    // the value above the limit makes the warning active.
    CTelemetryWarning warning;
    COMPARISON comparison;
    comparison.Channel = channel;
    comparison.Value = limit;
    comparison.Operator = COMPARE_GREATER;
    comparison.Delay = delay;
    warning.AddCondition(comparison);
    warning.Message = message;
    return warning;
}

// Stores the value high byte first at byte offset 2 * slot, so 60 becomes 00 3C and -2 becomes FF
// FE. This changes only the logger's memory: the window sees the value at its next pass, so a Tick
// has to follow before anything is checked.
void PutLive(SimulateRig& rig, int slot, std::int16_t value)
{
    simlogger::Bytes& area = rig.Logger.Area(MemoryArea::LiveValues16);
    area[static_cast<std::size_t>(2 * slot)] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
    area[static_cast<std::size_t>(2 * slot + 1)] = static_cast<std::uint8_t>(value & 0xFF);
}

// Each test gets its own master channel folder and no stored settings of the window.
class MonitorChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Kept before the folder is replaced, as the named directory is a setting outside the
        // fixture that TearDown has to put back.
        m_previousFolder = GetNamedDirectory(MasterChannelFilesDir, false);
        ASSERT_TRUE(SetNamedDirectory(MasterChannelFilesDir, UnicodeToAnsi(m_folder.path())));
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.DeleteValue(QLatin1String(kWarningFileValue));
        reg.DeleteKey(QStringLiteral("Telemetry View Layout"));
        reg.DeleteKey(QStringLiteral("Telemetry View Form Position"));
        // With the ramp off the live values hold still, so what PutLive writes stays until a test
        // writes again.
        rig.Logger.SetLiveRamp(false);
    }
    // Runs before the members are destroyed, so the setting no longer points into m_folder when
    // the temporary folder is deleted.
    void TearDown() override { SetNamedDirectory(MasterChannelFilesDir, m_previousFolder); }

    // The window as the main window makes it: the key state is read while it is made.
    std::unique_ptr<TFormTelemetryByFunction> Make()
    {
        SimulateDevice device;
        // Looks at rig.Keys at the moment of the call, so a test sets the keys before Make or Open
        // and can release them afterwards. The lambda holds the fixture's address, so the window
        // must not outlive the fixture.
        device.KeyState = [this] { return rig.Keys; };
        device.Scope = Scope;
        auto window = std::make_unique<TFormTelemetryByFunction>(nullptr, device);
        rig.Attach(*window);
        return window;
    }
    // Makes the window, reads the configuration and shows it, then waits for its timer to start.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TFormTelemetryByFunction> Open()
    {
        auto window = Make();
        EXPECT_TRUE(window->ReadDeviceConfiguration());
        window->show();
        EXPECT_TRUE(kvrtest::WaitFor([&] { return window->Pane().Timer->isActive(); }));
        // A day between timeouts keeps the timer active but stops it from firing during a test, so
        // passes come from rig.Tick alone and the counts of reads and writes are exact.
        window->Pane().Timer->setInterval(24 * 3600 * 1000);
        // Comes last, so that Reads and Writes count from the opened window and leave out the
        // traffic of opening it.
        rig.Logger.ClearRequests();
        return window;
    }
    // Keeps the order given: the position in the vector is the index the tests later pass to
    // IsActive and GetWarning.
    void WriteWarnings(const std::vector<CTelemetryWarning>& warnings, const std::string& name)
    {
        CTelemetryWarningList list;
        for (const CTelemetryWarning& warning : warnings)
            list.Add(warning);
        list.WriteFile(name);
    }
    static QRgb PanelPixel(TFormTelemetryByFunction& window)
    {
        // The grab itself paints the panel, so call this only where one more paint does not
        // disturb what is being watched, such as after the loop that records the blinking.
        QWidget* panel = window.Pane().StatusBar->PanelWidget(2);
        const QImage image = panel->grab().toImage();
        // Left of the centre, clear of the text.
        return image.pixel(8, image.height() / 2);
    }

    SimulateRig rig {ConfigShape {}};
    // The oscilloscope's clock of the windows Make makes; empty members are the system's.
    ScopeClock Scope;
    QTemporaryDir m_folder;
    std::string m_previousFolder;
};

TEST_F(MonitorChannels, OpensAsAMonitorUnlessCtrlIsHeld)
{
    {
        // This window has its own scope so that it is gone before the second one opens with Ctrl
        // held on the same rig.
        auto window = Open();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Monitor Channels - Test Car"));
        EXPECT_EQ(window->Pane().CommonLayoutFileName(), "Common Telemetry.tvw2");
        EXPECT_EQ(window->Pane().ModeWord(), 0);
        EXPECT_EQ(window->Pane().DefaultPaneIndex(), 2);
        EXPECT_TRUE(window->Pane().PageControl->isTabVisible(1));
        EXPECT_TRUE(window->Pane().ScopeMenuItem->isVisible());
        EXPECT_TRUE(window->Pane().WarningsMenuItem->isVisible());
        EXPECT_FALSE(window->Pane().EnterValueMenuItem->isVisible());
        EXPECT_FALSE(window->Pane().MenuItemEnterValue->isVisible());
        EXPECT_TRUE(window->Pane().MenuItemOscilloscope->isVisible());
        rig.Tick(*window);
        EXPECT_EQ(rig.ControlWord(SimulationControl::ControlOffset), 0);
        // A zero could also be what the area held from the start; the count of writes shows that
        // the word was really sent.
        EXPECT_GE(rig.Writes(MemoryArea::Control, SimulationControl::ControlOffset), 1);
        // A live input is not simulated; nothing tells the grid about simulation.
        TFormGauges* pane = window->Pane().PaneWindows().front();
        TSimulateGauge* gauge = window->Pane().CreateSimulateGauge(kFirstLive, 201, pane);
        ASSERT_NE(gauge, nullptr);
        EXPECT_FALSE(gauge->GetInputEnabled());
    }
    rig.Keys = Qt::ControlModifier;
    auto window = Open();
    // Released before the mode is checked: the window keeps the mode it was made with and does not
    // follow the key afterwards.
    rig.Keys = Qt::NoModifier;
    EXPECT_EQ(window->Pane().ModeWord(), SimulationControl::Enable);
    rig.Tick(*window);
    EXPECT_EQ(rig.ControlWord(SimulationControl::ControlOffset), SimulationControl::Enable);
    TSimulateGauge* gauge = window->Pane().CreateSimulateGauge(kFirstLive, 201, window->Pane().PaneWindows().front());
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->GetInputEnabled());
}

TEST_F(MonitorChannels, WithCtrlHeldTheFirstWriteSwitchesSimulationOnBeforeAnyTick)
{
    rig.Keys = Qt::ControlModifier;
    auto window = Open();
    rig.Keys = Qt::NoModifier;
    window->Pane().WriteSimulatedValue(7, kFirstLiveSlot);
    // Open cleared the request log and no tick has run, so this one write of the control word can
    // only come from WriteSimulatedValue.
    ASSERT_EQ(rig.Writes(MemoryArea::Control, SimulationControl::ControlOffset), 1);
    EXPECT_EQ(rig.ControlWord(SimulationControl::ControlOffset), SimulationControl::Enable);
    EXPECT_EQ(rig.Logger.LiveValue16(kFirstLiveSlot), 7);
    EXPECT_TRUE(window->Pane().IsSimulationOn());
}

// A plain TEST with a rig of its own, because the fixture's rig is built with the default shape
// and constants have to be switched on in the shape before the rig is made.
TEST(MonitorChannelsConstants, ConstantsCanBeSetWithoutSimulating)
{
    QTemporaryDir folder;
    ConfigShape shape;
    shape.constants = true;
    SimulateRig rig(shape);
    SimulateDevice device;
    device.KeyState = [] { return Qt::KeyboardModifiers(Qt::NoModifier); };
    auto window = std::make_unique<TFormTelemetryByFunction>(nullptr, device);
    rig.Attach(*window);
    ASSERT_TRUE(window->ReadDeviceConfiguration());
    window->show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->Pane().Timer->isActive(); }));
    EXPECT_FALSE(window->Pane().IsSimulating());
    EXPECT_TRUE(window->Pane().MenuAddSlider->isVisible());
    TFormGauges* pane = window->Pane().PaneWindows().front();
    TSimulateGauge* constant = window->Pane().CreateSimulateGauge(300, 201, pane);
    ASSERT_NE(constant, nullptr);
    // The window is not simulating, yet this gauge takes input. The gauge of a live channel in the
    // same mode does not.
    EXPECT_TRUE(constant->GetInputEnabled());
}

// The cases share one folder and one registry, and each builds on what the one before left: no
// file, then a default file with two warnings, then a stored name beside it, and at last a default
// file overwritten with text that cannot be read.
TEST_F(MonitorChannels, TheWarningsFile)
{
    const std::string defaultFile = TFormTelemetryByFunction::DefaultWarningsFile();
    EXPECT_EQ(defaultFile, AppendPathName(UnicodeToAnsi(m_folder.path()), "View Channel Warnings.wrn"));
    {
        // No stored name, no default file: an empty list and no message.
        auto window = Open();
        EXPECT_EQ(window->Warnings().GetCount(), 0);
    }
    WriteWarnings({Above(kFirstLive, 50, "hot"), Above(kFirstLive + 1, 50, "hotter")}, defaultFile);
    {
        auto window = Open();
        EXPECT_EQ(window->Warnings().GetCount(), 2);
        EXPECT_EQ(window->WarningsFileName(), defaultFile);
        // Read again with the configuration: not appended twice.
        ASSERT_TRUE(window->ReadDeviceConfiguration());
        EXPECT_EQ(window->Warnings().GetCount(), 2);
    }
    {
        // Shift after a configuration read: the file is not read.
        rig.Keys = Qt::ShiftModifier;
        auto window = Make();
        ASSERT_TRUE(window->ReadDeviceConfiguration());
        // Released only after the configuration is read, since Shift is looked at during that read
        // and not just while the window is made.
        rig.Keys = Qt::NoModifier;
        // The default file still holds its two warnings, so a count of 0 shows that it was left
        // unread.
        EXPECT_EQ(window->Warnings().GetCount(), 0);
    }
    {
        // A stored name wins over the default file.
        const std::string stored = AppendPathName(UnicodeToAnsi(m_folder.path()), "Mine.wrn");
        // One warning with its own message, against two in the default file, so that count and
        // message tell which file was loaded.
        WriteWarnings({Above(kFirstLive, 50, "mine")}, stored);
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteString(QLatin1String(kWarningFileValue), AnsiToUnicode(stored));
        auto window = Open();
        ASSERT_EQ(window->Warnings().GetCount(), 1);
        EXPECT_EQ(window->Warnings().GetWarning(0).Message, "mine");
        // Without this the last case would load the stored file again and never reach the damaged
        // default file.
        reg.DeleteValue(QLatin1String(kWarningFileValue));
    }
    {
        // The braces close the stream, and so flush the text to disk, before the next window opens
        // the file.
        std::ofstream damaged(defaultFile, std::ios::binary | std::ios::trunc);
        damaged << "not a warnings file at all";
    }
    kvrtest::ScriptedPrompts prompts;
    // The answer is queued before Open because the message comes up while the window is opening.
    prompts.Then(IDOK);
    auto window = Open();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    const PromptRequest asked = prompts.Last();
    EXPECT_TRUE(asked.Text.startsWith(QStringLiteral("Unable to open warnings file ") + AnsiToUnicode(defaultFile) +
                                      QStringLiteral("\n")))
        << asked.Text.toStdString();
    // Longer than the fixed part, so a reason has to follow the line break; its wording is left
    // open.
    EXPECT_GT(asked.Text.size(), QString(QStringLiteral("Unable to open warnings file ") + AnsiToUnicode(defaultFile) +
                                         QStringLiteral("\n")).size());
    EXPECT_EQ(asked.Caption, window->windowTitle());
    EXPECT_EQ(window->Warnings().GetCount(), 0);
    // The window goes on without warnings.
    PutLive(rig, kFirstLiveSlot, 77);
    rig.Tick(*window);
    EXPECT_EQ(window->Pane().ValueStore().Values16[kFirstLiveSlot], 77);
}

TEST_F(MonitorChannels, ThePanelCountsTheListedWarnings)
{
    WriteWarnings({Above(kFirstLive, 50, "a"), Above(kFirstLive + 1, 50, "b"), Above(kFirstLive + 2, 50, "c")},
                  TFormTelemetryByFunction::DefaultWarningsFile());
    auto window = Open();
    window->resize(700, 450);
    // The panels get their widths some time after the resize, so the sum is waited for. The first
    // two panels share what the third leaves: a bar 700 wide would give them 580 together.
    ASSERT_TRUE(kvrtest::WaitFor([&] {
        const TStatusBar* bar = window->Pane().StatusBar;
        return bar->PanelWidth(0) + bar->PanelWidth(1) + 120 == bar->width();
    }));
    // Exactly one panel of its own, 120 wide at the right.
    ASSERT_EQ(window->Pane().StatusBar->PanelCount(), 3);
    EXPECT_TRUE(window->Pane().StatusBar->IsOwnerDrawn(2));
    EXPECT_EQ(window->Pane().StatusBar->PanelWidth(2), 120);
    const TStatusBar* bar = window->Pane().StatusBar;
    EXPECT_EQ(bar->PanelWidth(0) + bar->PanelWidth(1) + 120, bar->width());

    rig.Tick(*window);
    EXPECT_EQ(window->Pane().StatusBar->PanelText(2), QString());
    // With nothing listed the panel is empty and has the plain button colour, so it does not stand
    // out from the bar.
    EXPECT_EQ(PanelPixel(*window), window->palette().color(QPalette::Button).rgb());

    // 60 is above the limit of 50 for the first channel only; the other two warnings stay inactive
    // until their own slots are written.
    PutLive(rig, kFirstLiveSlot, 60);
    rig.Tick(*window);
    EXPECT_EQ(window->Pane().StatusBar->PanelText(2), QStringLiteral("1 WARNING"));
    EXPECT_EQ(window->LastActiveCount(), 1);
    EXPECT_EQ(PanelPixel(*window), qRgb(255, 0, 0));
    window->grab().save(kvrtest::ArtefactPath(QStringLiteral("monitor_panel_on.png")));

    PutLive(rig, kFirstLiveSlot + 1, 60);
    PutLive(rig, kFirstLiveSlot + 2, 60);
    rig.Tick(*window);
    EXPECT_EQ(window->Pane().StatusBar->PanelText(2), QStringLiteral("3 WARNINGS"));
    // The grid and the active-warnings window got the list.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window->WarningsActive()->List().GetListedCount(), 3);

    // Reading the configuration again keeps one panel and one list window.
    ASSERT_TRUE(window->ReadDeviceConfiguration());
    // A second read must find the panel and the list window already made. If it added them again,
    // the panel count would be 4 and there would be two list windows.
    EXPECT_EQ(window->Pane().StatusBar->PanelCount(), 3);
    EXPECT_EQ(window->Pane().WarningPanel->findChildren<TFormWarningsActive*>().size(), 1);
}

TEST_F(MonitorChannels, AnActiveUnacknowledgedWarningBlinksUntilTheWarningsPage)
{
    WriteWarnings({Above(kFirstLive, 50, "hot")}, TFormTelemetryByFunction::DefaultWarningsFile());
    auto window = Open();
    PutLive(rig, kFirstLiveSlot, 60);
    // Holds the clock at each change between shown and hidden text. The first tick only sets the
    // starting state, which is shown.
    std::vector<std::uint32_t> flips;
    bool visible = true;
    for (int i = 0; i < 12; ++i) {
        rig.Tick(*window);
        // Painted when the window asks, as on the screen.
        QCoreApplication::processEvents();
        if (i == 0) {
            EXPECT_TRUE(window->WarningsTextVisible());
        } else if (window->WarningsTextVisible() != visible) {
            flips.push_back(rig.Ticks);
        }
        // Taken only at ticks that painted the panel anyway: a grab paints it too.
        if (i == 0)
            window->grab().save(kvrtest::ArtefactPath(QStringLiteral("monitor_panel_text.png")));
        else if (flips.size() == 1 && !window->WarningsTextVisible() && visible)
            window->grab().save(kvrtest::ArtefactPath(QStringLiteral("monitor_panel_blank.png")));
        visible = window->WarningsTextVisible();
    }
    // Three changes are the least that give two intervals, one with the text hidden and one with
    // it shown.
    ASSERT_GE(flips.size(), 3u);
    for (std::size_t i = 1; i < flips.size(); ++i)
        EXPECT_GT(flips[i] - flips[i - 1], 250u);
    // Only the text blinks. The pixel lies beside it, so it is red whether the text is shown or
    // hidden at this moment.
    EXPECT_EQ(PanelPixel(*window), qRgb(255, 0, 0));

    // The Warnings page acknowledges: the text stays.
    window->Pane().PageControl->setCurrentIndex(1);
    EXPECT_EQ(window->Pane().CurrentPane(), window->WarningsActive());
    EXPECT_FALSE(window->Pane().ScopeMenuItem->isEnabled());
    EXPECT_TRUE(window->Pane().WarningsMenuItem->isEnabled());
    window->grab().save(kvrtest::ArtefactPath(QStringLiteral("monitor_warnings_page.png")));
    // Several passes are checked because a single look could fall in the visible half of a blink
    // that is still going on.
    for (int i = 0; i < 6; ++i) {
        rig.Tick(*window);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->WarningsTextVisible()) << i;
    }
    window->Pane().PageControl->setCurrentIndex(0);
    EXPECT_TRUE(window->Pane().ScopeMenuItem->isEnabled());
    // The two menu items take turns: the scope item is enabled on the channel page and the
    // warnings item on the Warnings page.
    EXPECT_FALSE(window->Pane().WarningsMenuItem->isEnabled());
}

TEST_F(MonitorChannels, AnInactiveWarningStaysListedUntilTheWarningsPageIsLeft)
{
    // Written second, so it is index 1 below; its empty list of conditions must not count as
    // fulfilled.
    CTelemetryWarning none;
    none.Message = "no conditions";
    WriteWarnings({Above(kFirstLive, 50, "hot"), none}, TFormTelemetryByFunction::DefaultWarningsFile());
    auto window = Open();
    PutLive(rig, kFirstLiveSlot, 60);
    rig.Tick(*window);
    EXPECT_TRUE(window->Warnings().IsActive(0));
    // Without conditions: never active.
    EXPECT_FALSE(window->Warnings().IsActive(1));
    EXPECT_EQ(window->Warnings().GetListedCount(), 1);

    PutLive(rig, kFirstLiveSlot, 10);
    rig.Tick(*window);
    EXPECT_FALSE(window->Warnings().IsActive(0));
    // Active and listed are separate states. At 10 the value is under the limit of 50, so the
    // active count falls to 0, while the list and the panel text still count 1.
    EXPECT_EQ(window->LastActiveCount(), 0);
    EXPECT_EQ(window->Warnings().GetListedCount(), 1);
    EXPECT_EQ(window->Pane().StatusBar->PanelText(2), QStringLiteral("1 WARNING"));
    // Not red now that none is active.
    EXPECT_EQ(window->WarningsPanelColor(), window->palette().color(QPalette::Highlight));

    window->Pane().PageControl->setCurrentIndex(1);
    rig.Tick(*window);
    // A pass with the page open removes nothing; the entry goes when the page is left, so the user
    // can still read it there.
    EXPECT_EQ(window->Warnings().GetListedCount(), 1);
    window->Pane().PageControl->setCurrentIndex(0);
    EXPECT_EQ(window->Warnings().GetListedCount(), 0);
    // The list is shortened at once but the panel is redrawn through a posted event, so this must
    // be checked before the events are sent and the panel text after.
    EXPECT_TRUE(window->Pane().IsRefreshPosted());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window->Pane().StatusBar->PanelText(2), QString());
    for (int i = 0; i < 3; ++i)
        rig.Tick(*window);
    EXPECT_FALSE(window->Warnings().IsActive(1));
}

TEST_F(MonitorChannels, ALongPauseCountsAsTheLongestDelay)
{
    // 300 s of delay: a pause of 700 s wrapped to 16 bits would count 44.64 s.
    for (const int pause : {400, 700}) {
        // A delay of 30000 is 300 s. A pause of 400 s is 40000 hundredths, too large for a signed
        // 16-bit number; one of 700 s is 70000, and 70000 - 65536 leaves 4464. Both have to count
        // as longer than the delay.
        WriteWarnings({Above(kFirstLive, 50, "slow", 30000)}, TFormTelemetryByFunction::DefaultWarningsFile());
        auto window = Open();
        PutLive(rig, kFirstLiveSlot, 60);
        rig.Tick(*window);
        // The value is already over the limit, but the delay has only begun to run.
        EXPECT_FALSE(window->Warnings().IsActive(0)) << pause;
        // Moves the clock without a pass, so the next Tick meets the whole pause as one step: 700
        // s adds 700000 ms.
        rig.Ticks += static_cast<std::uint32_t>(pause * 1000);
        rig.Tick(*window);
        EXPECT_TRUE(window->Warnings().IsActive(0)) << pause;
        // The timer stops at the delay itself instead of holding the 40000 or 70000 that passed.
        EXPECT_EQ(window->Warnings().GetWarning(0).DelayTimer[0], 30000) << pause;
    }
}

TEST_F(MonitorChannels, WarningsVisibleIsSavedButNotRestored)
{
    {
        auto window = Open();
        window->Pane().PageControl->setCurrentIndex(1);
        // Closing on the Warnings page is what stores the layout and the position that are read
        // back below.
        window->close();
    }
    TRegistry reg;
    OpenAppUserKey(reg);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Telemetry View Form Position")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Telemetry View Layout"), false));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("WarningsVisible")));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("WarningsVisible")));
    // The page comes from the active page alone.
    reg.WriteString(QStringLiteral("ActivePage"), QStringLiteral("<REAL_TIME>"));
    auto window = Open();
    EXPECT_NE(window->Pane().PageControl->currentIndex(), 1);
}

TEST_F(MonitorChannels, EditWarningsWritesTheFileAndStoresItsName)
{
    auto window = Open();
    // Added to the list in memory only; the file does not exist yet, which lets the next check
    // show that a rejected dialog writes nothing.
    window->Warnings().Add(Above(kFirstLive, 50, "edited"));
    {
        kvrtest::ScriptedDialogs dialogs;
        dialogs.ThenA<TFormWarningSetup>([](TFormWarningSetup&) { return int(QDialog::Rejected); });
        window->EditWarnings();
    }
    const std::string defaultFile = TFormTelemetryByFunction::DefaultWarningsFile();
    EXPECT_FALSE(QFile::exists(AnsiToUnicode(defaultFile)));
    {
        kvrtest::ScriptedDialogs dialogs;
        dialogs.ThenA<TFormWarningSetup>([](TFormWarningSetup& dialog) {
            EXPECT_EQ(dialog.WorkingList().GetCount(), 1);
            // Goes through the real OK button, so the dialog's own handling of it runs and sets
            // the result that is passed back.
            dialog.ButtonOk->click();
            return dialog.result();
        });
        // Through the Warnings page's menu item.
        window->Pane().PageControl->setCurrentIndex(1);
        window->Pane().WarningsMenuItem->trigger();
    }
    CTelemetryWarningList read;
    read.ReadFile(defaultFile, false);
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read.GetWarning(0).Message, "edited");
    TRegistry reg;
    OpenAppUserKey(reg);
    EXPECT_EQ(UnicodeToAnsi(reg.ReadString(QLatin1String(kWarningFileValue))), defaultFile);
    // -1 differs from the 0 that a pass without active warnings leaves, so the next pass cannot
    // take its count for unchanged.
    EXPECT_EQ(window->LastActiveCount(), -1);
    // The active-warnings window's "&Setup..." opens the same setup.
    kvrtest::ScriptedDialogs dialogs;
    dialogs.ThenA<TFormWarningSetup>([](TFormWarningSetup&) { return int(QDialog::Rejected); });
    window->WarningsActive()->MenuItemSetup->trigger();
}

// The window low on the screen, its Utilities button at the bottom edge and
// partly beyond it: the menu opens above the button, on the screen.
TEST_F(MonitorChannels, TheUtilitiesMenuOpensOnTheScreen)
{
    auto window = Open();
    QToolButton* button = window->Pane().UtilitesButton;
    const QRect area = window->screen()->availableGeometry();
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    // The button ends exactly at the screen's lower edge, then 4 pixels below it, then so far
    // below that only its top 2 pixels are still on the screen.
    for (const int beyond : {0, 4, button->height() - 2}) {
        const QPoint buttonAt = button->mapToGlobal(QPoint(0, 0));
        // QRect::bottom() is the last row inside the area, hence the + 1 for the edge below it.
        // With a bottom of 999 and beyond at 4 the button has to end at 1004; if it ends at 600
        // now, the window moves down by 404.
        window->move(window->pos() + QPoint(0, area.bottom() + 1 + beyond - (buttonAt.y() + button->height())));
        ASSERT_TRUE(kvrtest::WaitFor(
            [&] { return button->mapToGlobal(QPoint(0, button->height())).y() == area.bottom() + 1 + beyond; }));
        button->click();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return menu->isVisible(); }));
        EXPECT_TRUE(area.contains(menu->geometry()))
            << beyond << " beyond: " << menu->geometry().y() << " + " << menu->geometry().height();
        // Hidden before the next round, or the wait for a visible menu would be met by the one
        // still open from this round.
        menu->hide();
    }
}

// While the view is open its thread is the only reader of the logger: the
// list's passes wait, and go on when it closes.
TEST_F(MonitorChannels, TheOscilloscopeHasTheLoggerToItselfAndTheModeWordComesBack)
{
    // Ctrl gives the window a control word other than 0, so that switching it off for the view and
    // putting it back can be told apart.
    rig.Keys = Qt::ControlModifier;
    auto window = Open();
    rig.Keys = Qt::NoModifier;
    rig.Tick(*window);
    ASSERT_EQ(rig.ControlWord(SimulationControl::ControlOffset), SimulationControl::Enable);
    TFormChannelGrid* grid = window->Pane().ChannelGrid();
    int row = -1;
    // Starts below the fixed header rows. A row of -1 afterwards means the channel is not in the
    // grid, and the test stops there.
    for (int r = grid->StringGrid1->FixedRows(); r < grid->StringGrid1->rowCount(); ++r)
        if (grid->GetChannelIdAtRow(r) == kFirstLive)
            row = r;
    ASSERT_GE(row, 0);
    grid->StringGrid1->setCurrentCell(row, 0);

    // With both flags false the view is opened by Enter; How only names the case in the failure
    // messages.
    struct Case {
        const char* How;
        bool Fails;
        bool DoubleClick;
    };
    // Only the view opens: no value is asked for on the way.
    for (const Case& c : {Case {"Enter in the grid", false, false}, Case {"a double click in the grid", false, true},
                          Case {"a view that fails", true, false}}) {
        rig.Logger.ClearRequests();
        // Starts as true so that the check after the view also fails if the scripted view never
        // ran.
        bool timerRan = true;
        int sampled = 0;
        kvrtest::ScriptedDialogs dialogs;
        kvrtest::ScriptedPrompts prompts;
        dialogs.ThenA<TFormScopeView>([&](TFormScopeView& view) {
            EXPECT_EQ(view.windowTitle(), QStringLiteral("Oscilloscope View - Live 0")) << c.How;
            EXPECT_TRUE(view.HasReadThread());
            timerRan = window->Pane().Timer->isActive();
            // Counts samples taken by the window's own session, which has to stay idle while the
            // view reads.
            const QMetaObject::Connection counting = QObject::connect(
                &window->Session(), &CLiveSession::Sampled, [&sampled] { ++sampled; });
            // Ticks while the view reads: none of them takes the logger, so
            // every read of the view's gives a sample (the one under way aside).
            EXPECT_TRUE(kvrtest::WaitFor([&] {
                // The timer is stopped here, so the pass is asked for directly; it has to leave
                // the logger alone even then.
                window->UpdateTelemetry();
                QCoreApplication::sendPostedEvents();
                return view.ReadCycles() >= 5;
            }));
            // The lambda refers to a local variable of this round. Left connected, it would count
            // the tick made after the view and later write to a variable that no longer exists.
            QObject::disconnect(counting);
            // Taken before the size of the buffer: a read that ends in between can only add
            // samples and cannot make the check fail. With 5 cycles at least 4 samples are needed.
            const std::uint64_t cycles = view.ReadCycles();
            EXPECT_GE(view.SampleBuffer().size() + 1, cycles) << c.How << ": reads refused as busy added no sample";
            // Leaves the dialog by an exception, to show that the control word and the timer are
            // restored on that way out too.
            if (c.Fails)
                throw Exception(QStringLiteral("The view failed."));
            return int(QDialog::Accepted);
        });
        if (c.Fails) {
            // The answer has to be waiting before the trigger, as the message is shown before the
            // trigger returns.
            prompts.Then(IDOK);
            window->Pane().ScopeMenuItem->trigger();
            // The window catches the exception and shows its text, so it does not reach the caller
            // of the menu item.
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("The view failed."));
        } else if (c.DoubleClick) {
            emit grid->StringGrid1->cellDoubleClicked(row, 0);
            EXPECT_TRUE(prompts.Asked().empty()) << c.How;
            EXPECT_EQ(dialogs.Shown, 1) << c.How;
        } else {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(grid->StringGrid1, &enter);
        }
        EXPECT_FALSE(timerRan) << c.How << ": the list's passes ran beside the view";
        EXPECT_EQ(sampled, 0) << c.How;
        // Every read of the live values while the view was open was its own: one value.
        for (const simlogger::RequestRecord& read : rig.RequestsTo(MemoryArea::LiveValues16))
            EXPECT_EQ(read.length, 2u) << c.How;
        // Simulation off for the view, the window's own word again afterwards.
        EXPECT_EQ(rig.Writes(MemoryArea::Control, SimulationControl::ControlOffset), 2) << c.How;
        // Two writes in all: one that switches simulation off for the view and one that puts the
        // window's word back.
        EXPECT_EQ(rig.ControlWord(SimulationControl::ControlOffset), SimulationControl::Enable) << c.How;
        EXPECT_TRUE(window->Pane().Timer->isActive()) << c.How << ": the passes go on after the view";
        const int before = rig.Reads(MemoryArea::LiveValues16);
        rig.Tick(*window);
        // An active timer alone does not prove that passes reach the logger again, so one tick has
        // to add reads.
        EXPECT_GT(rig.Reads(MemoryArea::LiveValues16), before) << c.How;
    }
}

} // namespace
