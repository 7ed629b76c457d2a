// The main window's menus and tool bar: enabling rules, the recent-file items
// and the actions that decide more than opening a window.
#include "app/channels/channel_options.h"
#include "app/controls/status_bar.h"
#include "app/shell/config_check_reporter.h"
#include "app/shell/form_main.h"

#include "app/help/html_help.h"
#include "config/document/config_image.h"
#include "config/tree/calc_sections.h"
#include "foundation/file_utils.h"
#include "platform/ansi_text.h"
#include "platform/system_folders.h"
#include "tests/app/shell/form_main_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QToolButton>

#include <map>
#include <set>
#include <cstring>

namespace {

// The local files handed to the desktop to open while it lives.
class DesktopOpens : public QObject {
    Q_OBJECT
public:
    // Qt keeps one handler per URL scheme for the whole process and calls the slot through its
    // name as text, so renaming Open would compile and still break the delivery.
    DesktopOpens() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // The registration has to go before the object does, as QDesktopServices would otherwise keep
    // calling a destroyed receiver in later tests.
    ~DesktopOpens() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // In the order of opening, repeats included, so a test can also count how often the desktop
    // was asked.
    std::vector<QUrl> Opened;

public slots:
    // Must stay a slot taking one QUrl: it is found by name at run time.
    void Open(const QUrl& url) { Opened.push_back(url); }
};

using formmaintest::Contains;

// Shared helpers for walking the menus. A test sets up the fixture's switches first (Product,
// Wiring, Simulations), then calls Create() and works on the form's public actions and buttons.
class MainMenu : public formmaintest::MainFormFixture {
protected:
    // Collects the plain items of the given menus, one level deep. Separators and entries that
    // open a submenu are left out and not descended into, so a nested menu such as
    // SubMenuOnlineView has to be passed by itself.
    std::vector<QAction*> Items(std::initializer_list<QMenu*> menus)
    {
        std::vector<QAction*> items;
        for (QMenu* menu : menus)
            for (QAction* item : menu->actions())
                if (!item->isSeparator() && !item->menu())
                    items.push_back(item);
        return items;
    }
    // The object name identifies the action in a failure message, since captions carry ampersands
    // and may change.
    static std::string Name(const QAction* item) { return item->objectName().toStdString(); }
};

TEST_F(MainMenu, MenusAreEnabledAndCarryTheirShortcutsImagesAndTitle)
{
    TFormMain& form = Create();
    QStringList titles;
    for (QAction* menu : form.MainMenu->actions()) {
        titles << menu->text();
        EXPECT_TRUE(menu->isEnabled()) << menu->text().toStdString();
    }
    // Comparing the full list pins the order and the number of menus as well as their captions.
    EXPECT_EQ(titles, (QStringList{"&File", "&Connections", "&Calculations", "F&unctions", "&Online", "&Tools", "&Help"}));
    EXPECT_EQ(form.MenuItemHelpTopics->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(form.MenuItemSendConfigurationToDash->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form.MenuItemLoggingRetrieve->shortcut(), QKeySequence(Qt::Key_F8));
    // The platform's standard keys, else the desktop's usual ones.
    const struct {
        QAction* item;
        QKeySequence::StandardKey key;
        const char* usual;
    } standard[] = {
        {form.MenuItemFileNew, QKeySequence::New, "Ctrl+N"},
        {form.MenuItemFileOpen, QKeySequence::Open, "Ctrl+O"},
        {form.MenuItemFileSave, QKeySequence::Save, "Ctrl+S"},
        {form.MenuItemFileSaveAs, QKeySequence::SaveAs, "Ctrl+Shift+S"},
        {form.MenuItemExit, QKeySequence::Quit, "Ctrl+Q"},
    };
    for (const auto& c : standard) {
        // A platform may bind several keys to one standard action, or none. With none for SaveAs,
        // for example, the item must have exactly Ctrl+Shift+S; with some, it must have that same
        // list in the same order.
        const QList<QKeySequence> platform = QKeySequence::keyBindings(c.key);
        const QList<QKeySequence> expected = platform.isEmpty() ? QList{QKeySequence(QString::fromLatin1(c.usual))} : platform;
        EXPECT_EQ(c.item->shortcuts(), expected) << Name(c.item);
    }
    // No key does two things.
    std::map<QString, QString> keyOwners;
    // The search is recursive over the form's children, so it also reaches actions that sit in no
    // menu.
    for (QAction* item : form.findChildren<QAction*>()) {
        for (const QKeySequence& key : item->shortcuts()) {
            // emplace leaves an existing entry alone and returns it, so on a clash the message can
            // name the first owner next to the second.
            const auto [at, added] = keyOwners.emplace(key.toString(), item->objectName());
            EXPECT_TRUE(added) << key.toString().toStdString() << ": " << at->second.toStdString() << " and "
                               << Name(item);
        }
    }
    EXPECT_EQ(form.MenuItemAbout->text(), QStringLiteral("&About Quarn KVR Manager"));
    EXPECT_EQ(form.MenuItemExit->statusTip(), QStringLiteral("Exits the the Panelworks"));

    // Each tool button shows its menu item's image.
    const std::pair<QToolButton*, QAction*> pairs[] = {
        {form.SpeedButtonFileOpen, form.MenuItemFileOpen},
        {form.SpeedButtonFileSave, form.MenuItemFileSave},
        {form.SpeedButtonEditDetails, form.MenuItemEditDetails},
        {form.SpeedButtonCheckSourceChannels, form.MenuItemCheckSourceChannels},
        {form.SpeedButtonChannelSummary, form.MenuItemViewChannels},
        {form.SpeedButtonSetupInputPins, form.MenuItemInputPins},
        {form.SpeedButtonSetupLogging, form.MenuItemSetupLogging},
        {form.SpeedButtonSetupDisplay, form.MenuItemSetupDisplay},
        {form.SpeedButtonSetupAlarms, form.MenuItemSetupAlarms},
        {form.SpeedButtonSendConfigToDash, form.MenuItemSendConfigurationToDash},
        {form.SpeedButtonZeroSensors, form.MenuItemZeroSensors},
        {form.SpeedButtonMonitorActiveChannels, form.MenuItemMonitorChannels},
        {form.SpeedButtonSimulate, form.MenuItemSimulate},
        {form.SpeedButtonLoggingRetrieve, form.MenuItemLoggingRetrieve},
        {form.SpeedButtonGetConfig, form.MenuItemGetDashConfiguration},
        {form.SpeedButtonHelpTopics, form.MenuItemHelpTopics},
    };
    // A set of icon keys: two items sharing one image would collapse into a single entry and make
    // the count below fall short of the 16 pairs.
    std::set<qint64> distinct;
    for (const auto& [button, item] : pairs) {
        EXPECT_FALSE(item->icon().isNull()) << Name(item);
        // Copies of a QIcon share their cache key, so equality means the button was given the
        // item's own icon and not a second one loaded from the same picture.
        EXPECT_EQ(button->icon().cacheKey(), item->icon().cacheKey()) << Name(item);
        distinct.insert(item->icon().cacheKey());
    }
    EXPECT_EQ(distinct.size(), std::size(pairs));
}

TEST_F(MainMenu, WithoutAConfigurationOnlyTheItemsThatNeedOneAreDisabled)
{
    TFormMain& form = Create();
    // Starts with the single items from menus where others stay enabled; the three menus that
    // depend on a configuration as a whole are added below. Items named in both places do no harm
    // in a set.
    std::set<QAction*> needConfiguration = {form.MenuItemFileSave, form.MenuItemFileSaveAs,
                                            form.MenuItemCheckSourceChannels, form.MenuItemEditConfigComments,
                                            form.MenuItemViewChannels, form.MenuItemEditChannels,
                                            form.MenuItemSendConfigurationToDash};
    for (QAction* item : Items({form.SubMenuInputs, form.SubMenuCalculations, form.SubMenuFunctions}))
        needConfiguration.insert(item);

    for (QAction* item : Items({form.SubMenuFile, form.SubMenuInputs, form.SubMenuCalculations, form.SubMenuFunctions,
                                form.SubMenuOnline, form.SubMenuOnlineView, form.SubMenuOnlineRetrieve,
                                form.SubMenuOnlineTest, form.SubMenuOnlineMisc, form.SubMenuTools, form.SubMenuHelp})) {
        // This item follows the simulation and not the configuration; it is hidden here, which is
        // checked after the loop.
        if (item == form.MenuItemCloseSimulate)
            continue;
        // One comparison covers both directions: an item in the set must be disabled, and an item
        // outside it must be enabled. A new menu item that needs a configuration therefore fails
        // here until it is added to the set.
        EXPECT_EQ(item->isEnabled(), needConfiguration.count(item) == 0) << Name(item);
    }
    EXPECT_TRUE(form.MenuItemSimulate->isVisible());
    EXPECT_FALSE(form.MenuItemCloseSimulate->isVisible());
    for (QToolButton* button : {form.SpeedButtonFileSave, form.SpeedButtonCheckSourceChannels,
                                form.SpeedButtonChannelSummary, form.SpeedButtonSetupInputPins,
                                form.SpeedButtonSetupLogging, form.SpeedButtonSetupDisplay, form.SpeedButtonSetupAlarms,
                                form.SpeedButtonSendConfigToDash})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // With the eight buttons above, these eight make up the 16 that are paired with menu items in
    // the image test.
    for (QToolButton* button : {form.SpeedButtonFileOpen, form.SpeedButtonEditDetails, form.SpeedButtonZeroSensors,
                                form.SpeedButtonMonitorActiveChannels, form.SpeedButtonSimulate,
                                form.SpeedButtonLoggingRetrieve, form.SpeedButtonGetConfig, form.SpeedButtonHelpTopics})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    // The configuration helper refreshes the window after an open.
    Helper().OpenConfigFile("car.K16");
    // The same set is reused, so what was disabled for want of a configuration is exactly what
    // must come back once one is open.
    for (QAction* item : needConfiguration)
        EXPECT_TRUE(item->isEnabled()) << Name(item);
    EXPECT_TRUE(form.SpeedButtonSendConfigToDash->isEnabled());
}

TEST_F(MainMenu, WhileSimulatingDeviceItemsAreDisabledAndSimulateBringsTheWindowForward)
{
    std::vector<unsigned> helpCommands;
    // Put in place before Create(), so that the form gets its help from this factory and no real
    // help window opens.
    Wiring.Help = [&](QString&) -> std::unique_ptr<IHtmlHelpLibrary> {
        struct Recorder : IHtmlHelpLibrary {
            std::vector<unsigned>* commands;
            QWidget* HtmlHelp(QWidget*, const std::string&, unsigned command, std::intptr_t) override
            {
                commands->push_back(command);
                return nullptr;
            }
            bool GetLastError(HH_LAST_ERROR&) override { return false; }
            void CloseAll() override {}
        };
        auto recorder = std::make_unique<Recorder>();
        recorder->commands = &helpCommands;
        return recorder;
    };

    Product.StartLoaded = true;
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    form.MenuItemSimulate->trigger();
    TFormSimulateByFunction* simulation = formmaintest::FakeSimulations::Window(form);
    ASSERT_NE(simulation, nullptr);
    EXPECT_TRUE(simulation->isVisible());

    // Items that talk to the device. The leaf items of four online submenus are added below, so an
    // item listed in both places counts once.
    std::set<QAction*> disabled = {form.MenuItemSendConfigurationToDash, form.MenuItemGetDashConfiguration,
                                   form.MenuItemLoggingRetrieve, form.MenuItemZeroSensors, form.MenuItemMonitorChannels,
                                   form.MenuItemReferenceLap, form.MenuItemUpgradeHEX, form.MenuItemSetPasswords};
    for (QAction* item : Items({form.SubMenuOnlineView, form.SubMenuOnlineRetrieve, form.SubMenuOnlineTest,
                                form.SubMenuOnlineMisc}))
        disabled.insert(item);
    for (QAction* item : Items({form.SubMenuFile, form.SubMenuInputs, form.SubMenuCalculations, form.SubMenuFunctions,
                                form.SubMenuOnline, form.SubMenuOnlineView, form.SubMenuOnlineRetrieve,
                                form.SubMenuOnlineTest, form.SubMenuOnlineMisc, form.SubMenuTools, form.SubMenuHelp})) {
        // Simulate is hidden while its window is open and has its own checks below. Close Simulate
        // stays in the loop and, not being in the set, is expected to be enabled.
        if (item == form.MenuItemSimulate)
            continue;
        EXPECT_EQ(item->isEnabled(), disabled.count(item) == 0) << Name(item);
    }
    EXPECT_FALSE(form.MenuItemSimulate->isVisible());
    EXPECT_TRUE(form.MenuItemCloseSimulate->isVisible());
    EXPECT_TRUE(form.MenuItemCloseSimulate->isEnabled());
    EXPECT_FALSE(form.SpeedButtonSimulate->isEnabled());
    EXPECT_FALSE(form.SpeedButtonSendConfigToDash->isEnabled());
    // Saving works on the configuration and not on the device, so it stays available during a
    // simulation.
    EXPECT_TRUE(form.SpeedButtonFileSave->isEnabled());

    form.MenuItemHelpTopics->trigger();
    EXPECT_TRUE(helpCommands.empty()) << "help does nothing while simulating";

    // Simulate again: the minimised window comes back, no second one is made.
    simulation->showMinimized();
    // The window system may apply the minimised state later, so the test waits for it; otherwise
    // the check that the window was restored could pass without it ever having been minimised.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return simulation->isMinimized(); }));
    form.MenuItemSimulateClick(); // the item itself is hidden and disabled now
    EXPECT_FALSE(simulation->isMinimized());
    // The same pointer, together with a single read of the simulation configuration in the log,
    // shows that the existing window was reused.
    EXPECT_EQ(formmaintest::FakeSimulations::Window(form), simulation);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "read simulation configuration"), 1);

    form.MenuItemCloseSimulate->trigger();
    // The window goes away through the event loop and not within trigger(), and the items are
    // checked only after the form has let go of it.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !form.SimulateForm; }));
    EXPECT_TRUE(form.MenuItemSimulate->isVisible());
    EXPECT_FALSE(form.MenuItemCloseSimulate->isVisible());
    EXPECT_TRUE(form.MenuItemSendConfigurationToDash->isEnabled());
    form.MenuItemHelpTopics->trigger();
    // Exactly one command: the request made during the simulation was dropped, not kept for later.
    EXPECT_EQ(helpCommands, (std::vector<unsigned>{HH_DISPLAY_TOC}));
}

TEST_F(MainMenu, SimulationThatCannotReadTheDeviceLeavesNoWindowHeld)
{
    // Makes the simulated start fail while reading the device, before a window can be shown.
    Simulations.SimulationReadsDevice = false;
    TFormMain& form = Create();
    kvrtest::ScriptedPrompts prompts;
    // Answers the error box; the script has to be ready before the trigger, as the box is raised
    // inside it.
    prompts.Then(IDOK);
    form.MenuItemSimulate->trigger();
    EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("The configuration in the KVR is not valid.\n")));
    EXPECT_FALSE(form.SimulateForm);
    // A failed start must not leave the device items in their simulating state.
    EXPECT_TRUE(form.MenuItemLoggingRetrieve->isEnabled());
}

// Files in a folder of their own, recorded in the history newest first.
class RecentFiles : public MainMenu {
protected:
    // Creates empty files car0.K16, car1.K16 and so on in the temporary folder and returns their
    // paths in that order, as ANSI strings like those the history holds. The open is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<std::string> MakeFiles(int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const std::string path = UnicodeToAnsi(m_folder.filePath(QStringLiteral("car%1.K16").arg(i)));
            QFile file(AnsiToUnicode(path));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            paths.push_back(path);
        }
        return paths;
    }
    // Replaces the whole history with the given paths, the first path ending up newest. An empty
    // list leaves an empty history. The menu does not follow by itself: the tests call
    // RebuildHistoryMenu afterwards.
    void Record(TFormMain&, const std::vector<std::string>& paths)
    {
        THistoryList* history = Helper().GetHistory();
        // Loops over a copy of the names, since Remove changes the history while the loop is
        // running.
        for (const std::string& name : std::vector<std::string>(history->GetNames()))
            history->Remove(name, false);
        // A later Add goes on top, so the paths are added backwards: for car0, car1, car2 the
        // calls are car2, car1, car0, and car0 ends up first.
        for (auto path = paths.rbegin(); path != paths.rend(); ++path)
            history->Add(*path, false);
        history->Save();
    }
    // The recent files are the actions lying between the two history separators in the File menu.
    // With the separators next to each other, say at 5 and 6, the loop starts at 6, ends at once
    // and the result is empty.
    std::vector<QAction*> HistoryItems(TFormMain& form)
    {
        const QList<QAction*> items = form.SubMenuFile->actions();
        std::vector<QAction*> between;
        for (qsizetype i = items.indexOf(form.MenuItemStartHistoryBar) + 1; i < items.indexOf(form.MenuItemEndHistoryBar); ++i)
            between.push_back(items[i]);
        return between;
    }

    // Belongs to the fixture so that the files exist for the whole test; the folder and its
    // contents are removed with it.
    QTemporaryDir m_folder;
};

TEST_F(RecentFiles, TenFilesAreNumberedOneToTenWithTheFirstOnTop)
{
    TFormMain& form = Create();
    const std::vector<std::string> paths = MakeFiles(10);
    Record(form, paths);
    form.RebuildHistoryMenu();
    form.RebuildHistoryMenu(); // rebuilt, not added to

    const std::vector<QAction*> items = HistoryItems(form);
    ASSERT_EQ(items.size(), 10u);
    // Numbers count from 1 and file names from 0: n = 0 gives "  &1 car0" and n = 8 gives "  &9
    // car8". With ten entries the one-digit numbers are padded by two spaces, which the three-file
    // list of the next test does not have.
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(items[n]->text(), QStringLiteral("  &%1 car%2").arg(n + 1).arg(n));
    // For the tenth entry the mnemonic is the 0, as the 1 already belongs to the first.
    EXPECT_EQ(items[9]->text(), QStringLiteral("1&0 car9"));
    EXPECT_EQ(items[4]->statusTip(), QStringLiteral("Opens the configuration file ") + AnsiToUnicode(paths[4]));
    EXPECT_TRUE(form.MenuItemStartHistoryBar->isVisible());

    // The action passes on the history position counted from 0, so the item captioned 3 opens
    // entry 2.
    items[2]->trigger();
    EXPECT_EQ(Log.back(), "open history 2");
}

TEST_F(RecentFiles, AMissingFileKeepsItsNumberAndAnEmptyHistoryHidesTheSeparator)
{
    TFormMain& form = Create();
    const std::vector<std::string> paths = MakeFiles(3);
    Record(form, paths);
    // Deleted after it was recorded, so the history still holds three names while only two files
    // can be offered.
    ASSERT_TRUE(QFile::remove(AnsiToUnicode(paths[1])));
    form.RebuildHistoryMenu();
    std::vector<QAction*> items = HistoryItems(form);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 car0"));
    // The number comes from the place in the history, not in the menu: car2 is the second item
    // shown but keeps its 3.
    EXPECT_EQ(items[1]->text(), QStringLiteral("&3 car2"));
    // Second in the menu, yet it must open history entry 2. Counting menu positions instead would
    // open the missing file's entry.
    items[1]->trigger();
    EXPECT_EQ(Log.back(), "open history 2");

    Record(form, {});
    form.RebuildHistoryMenu();
    EXPECT_TRUE(HistoryItems(form).empty());
    // The leading separator is hidden with nothing to set off, while the closing one stays, so one
    // line remains at that place in the menu.
    EXPECT_FALSE(form.MenuItemStartHistoryBar->isVisible());
    EXPECT_TRUE(form.MenuItemEndHistoryBar->isVisible());
}

TEST_F(MainMenu, ZeroSensorsAsksToSendOnlyWhenCalibrationsChanged)
{
    TFormMain& form = Create();
    // No sensor is zeroed by this run of the window, so it must end without a question; the script
    // for prompts is set up only afterwards.
    form.MenuItemZeroSensors->trigger();
    EXPECT_TRUE(Contains(Log, "setup allowed"));
    EXPECT_TRUE(Contains(Log, "shown FormKVRZeroSensors")) << "opens even without a configuration";
    EXPECT_FALSE(Contains(Log, "send"));

    // Once the window has zeroed sensors.
    kvrtest::ScriptedPrompts prompts;
    // Two answers for two calls: No on the first must send nothing, Yes on the second must send.
    prompts.Then(IDNO).Then(IDYES);
    form.SensorsZeroed();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("Zeroing the sensors has updated the sensor calibrations in the current configuration file.\n"
                             "You must send the configuration to the Device for the changes to take effect.\n\n"
                             "Do you want to send the configuration now ?"));
    EXPECT_EQ(prompts.Last().Caption, form.windowTitle());
    EXPECT_FALSE(Contains(Log, "send"));
    form.SensorsZeroed();
    EXPECT_EQ(Log.back(), "send");
}

TEST_F(MainMenu, EditChannelsMarksTheConfigurationModifiedWhenChannelsChanged)
{
    Product.StartLoaded = true;
    TFormMain& form = Create();
    // First run: the window closes with its Changed flag untouched, which must not mark the
    // configuration.
    form.MenuItemEditChannels->trigger();
    EXPECT_TRUE(Contains(Log, "shown FormChannelOptions"));
    EXPECT_FALSE(Contains(Log, "modified"));
    // Runs in place of the user when the window is shown; its return value is the dialog's result.
    // The null check is spelled out because ASSERT cannot leave a lambda that returns a value.
    Dialogs.OnShown = [](QDialog& dialog) {
        auto* options = dynamic_cast<TFormChannelOptions*>(&dialog);
        EXPECT_NE(options, nullptr);
        if (options != nullptr)
            options->Changed = true;
        // Rejected on purpose: the changes were already made while the window was open, so the
        // flag decides and not the way it was closed.
        return int(QDialog::Rejected);
    };
    form.MenuItemEditChannels->trigger();
    EXPECT_EQ(Log.back(), "modified") << "even when the window was cancelled";
}

TEST_F(MainMenu, SetupItemsRunTheirWindowOverTheConfigurationAndBitCombineDoesNot)
{
    Product.StartLoaded = true;
    TFormMain& form = Create();
    // Drops what creating the form logged, so the whole log can be compared and an extra call
    // would show up.
    Log.clear();
    form.MenuItemSetupLapTimeNumber->trigger();
    // The order matters: the check for a configuration comes before the window.
    EXPECT_EQ(Log, (formmaintest::CallLog{"setup needs configuration", "shown TFormLapTimeNumber"}));
    Log.clear();
    form.MenuItemSetupBitCombine->trigger();
    EXPECT_EQ(Log, (formmaintest::CallLog{"shown TFormBitCombine"}));
}

TEST_F(MainMenu, TheDisplayTestFollowsTheOutputTestAndOpensItsWindow)
{
    TFormMain& form = Create();
    const QList<QAction*> items = form.SubMenuOnlineTest->actions();
    const qsizetype outputs = items.indexOf(form.MenuItemTestAuxiliaryOutputs);
    // Without this stop, a missing item would give -1, and the next check would accept the display
    // test at position 0.
    ASSERT_GE(outputs, 0);
    ASSERT_EQ(items.indexOf(form.MenuItemTestDisplay), outputs + 1);
    EXPECT_EQ(form.MenuItemTestDisplay->text(), QStringLiteral("&Display..."));
    Log.clear();
    form.MenuItemTestDisplay->trigger();
    EXPECT_EQ(Log, (formmaintest::CallLog{"shown FormTestDisplay"}));
}

// Check Channels over a real configuration, its checks reported as the
// program reports them.
class CheckChannels : public MainMenu {
protected:
    // m_reporter is declared before m_previous and so already exists when its address is handed
    // over; swapping the two members would break that. StartLoaded is set here, ahead of the
    // Create() in each test.
    CheckChannels() : m_previous(SetConfigCheckReporter(&m_reporter)) { Product.StartLoaded = true; }
    // The body runs before the members are destroyed, so the global reporter is put back while
    // m_reporter still exists.
    ~CheckChannels() override { SetConfigCheckReporter(m_previous); }

    // Gear detection reads a channel that nothing generates.
    void ReadAChannelWithoutSource()
    {
        Helper().Configuration.Get()->WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* image = written.data();
            // Clears the section first, so that the one 16-bit value written at its start is the
            // only thing in it. Needs a loaded configuration, which is why the tests call this
            // after Create().
            std::memset(image + calc_sections::kGearDetectionOffset, 0, calc_sections::kGearDetectionBytes);
            WriteImageInt16(image, static_cast<std::int32_t>(calc_sections::kGearDetectionOffset), 40);
        });
    }

private:
    CShellConfigCheckReporter m_reporter;
    // The reporter that was installed before the test, not owned here, kept so it can be put back.
    IConfigCheckReporter* m_previous;
};

TEST_F(CheckChannels, AChannelWithoutSourceShowsTheNoSourceWindowAndTheStatusPanel)
{
    TFormMain& form = Create();
    ReadAChannelWithoutSource();
    kvrtest::ScriptedPrompts prompts; // no script: a message box fails the test
    Log.clear();
    form.MenuItemCheckSourceChannels->trigger();
    EXPECT_EQ(Log, (formmaintest::CallLog{"shown FormNoSource"}));
    form.SpeedButtonCheckSourceChannels->click();
    // The log was not cleared in between: the button adds a second identical entry, so it takes
    // the same path as the menu item.
    EXPECT_EQ(Log, (formmaintest::CallLog{"shown FormNoSource", "shown FormNoSource"}));

    // The silent check shows nothing and marks the panel.
    form.RefreshChannelCheckStatus();
    EXPECT_EQ(form.StatusBar->PanelText(1), QStringLiteral("Check Channels"));
    // Still the two windows from before, so the refresh opened none.
    EXPECT_EQ(Log.size(), 2u);
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(CheckChannels, ACleanConfigurationIsConfirmedAndLeavesThePanelEmpty)
{
    TFormMain& form = Create();
    ReadAChannelWithoutSource();
    // Marks the panel first. Otherwise the empty panel at the end could simply be one that was
    // never filled.
    form.RefreshChannelCheckStatus();
    ASSERT_EQ(form.StatusBar->PanelText(1), QStringLiteral("Check Channels"));

    // Nothing reads the channel any more.
    Helper().Configuration.Get()->WriteImage().Fill(calc_sections::kGearDetectionOffset,
                                                    calc_sections::kGearDetectionBytes, 0);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Log.clear();
    form.MenuItemCheckSourceChannels->trigger();
    // Exactly one box; the checks after it look at that one.
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("All channels are generated."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Check channels"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(Log.empty()) << "no window besides the box";
    // The panel is updated by this call, so it has to follow the repair of the configuration.
    form.RefreshChannelCheckStatus();
    EXPECT_EQ(form.StatusBar->PanelText(1), QString());
}

TEST_F(CheckChannels, WithoutAConfigurationTheItemIsDisabledAndThePanelEmpty)
{
    // Undoes the fixture's choice of a loaded start; it only counts when set before Create().
    Product.StartLoaded = false;
    TFormMain& form = Create();
    EXPECT_FALSE(form.MenuItemCheckSourceChannels->isEnabled());
    EXPECT_FALSE(form.SpeedButtonCheckSourceChannels->isEnabled());
    // The check must cope with having no configuration and leave the panel empty.
    form.RefreshChannelCheckStatus();
    EXPECT_EQ(form.StatusBar->PanelText(1), QString());
}

// Every item and submenu can be reached from the keyboard: the captions the
// menus were given without a mnemonic take one that no sibling uses.
TEST_F(MainMenu, EveryCaptionHasAMnemonic)
{
    TFormMain& form = Create();
    const QRegularExpression mnemonic(QStringLiteral("&[^&]"));
    const struct {
        QAction* item;
        QMenu* menu;
        QChar key;
    } chosen[] = {{form.MenuItemImportFromUSB, form.SubMenuFile, u'r'},
                  {form.MenuItemSetupSpeedMinMax, form.SubMenuCalculations, u'e'},
                  {form.SubMenuOnlineRetrieve->menuAction(), form.SubMenuOnline, u'e'},
                  {form.SubMenuOnlineMisc->menuAction(), form.SubMenuOnline, u'a'},
                  {form.MenuItemSystemLogRetrieve, form.SubMenuOnlineRetrieve, u's'},
                  {form.MenuItemSetupDiagnosticLog, form.SubMenuFunctions, u'i'}};
    for (const auto& c : chosen) {
        const QString text = c.item->text();
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        // Stops the test for a caption without an ampersand: the position would be -1, and the
        // next line would compare the first letter instead.
        ASSERT_GE(at, 0) << text.toStdString();
        // For "&System Log" the ampersand is at 0 and the letter after it is S, compared in lower
        // case because mnemonics ignore case.
        EXPECT_EQ(text.at(at + 1).toLower(), c.key) << text.toStdString();
        for (QAction* sibling : c.menu->actions()) {
            if (sibling == c.item || sibling->isSeparator())
                continue;
            const qsizetype mark = sibling->text().indexOf(QLatin1Char('&'));
            // A sibling without a mnemonic, such as an untitled entry, cannot clash.
            if (mark >= 0) {
                EXPECT_NE(sibling->text().at(mark + 1).toLower(), c.key)
                    << text.toStdString() << " and " << sibling->text().toStdString();
            }
        }
    }
    // Finds submenus at any depth, so a menu added later is covered without being listed here.
    for (QMenu* menu : form.findChildren<QMenu*>()) {
        for (QAction* item : menu->actions()) {
            // The recent files are numbered, the others all take a mnemonic.
            if (item->isSeparator() || item->text().isEmpty() || item->objectName().isEmpty())
                continue;
            EXPECT_TRUE(mnemonic.match(item->text()).hasMatch()) << item->text().toStdString();
        }
    }
}

TEST_F(MainMenu, SystemLogAsksBeforeItStarts)
{
    TFormMain& form = Create();
    EXPECT_EQ(form.MenuItemSystemLogRetrieve->text(), QStringLiteral("&System Log"));
    EXPECT_EQ(form.MenuItemSystemLogRetrieve->statusTip(),
              QStringLiteral("Retrieves the KVR system log for diagnostic purposes"));
    // Its place as the last entry of the submenu is part of what is checked.
    EXPECT_EQ(form.SubMenuOnlineRetrieve->actions().back(), form.MenuItemSystemLogRetrieve);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    form.MenuItemSystemLogRetrieve->trigger();
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Retrieve System Log"));
    // A single prompt: after the No, no further question or error box follows.
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Once Get Logged Data's window is gone, the status bar says which file the
// data went to, whole in its tooltip, and a click on it opens the file's
// folder through the desktop; a retrieval that wrote none leaves no such line.
TEST_F(MainMenu, AGetLoggedDataThatWroteAFileNamesItInTheStatusBarAndOpensItsFolder)
{
    TFormMain& form = Create();
    // Has to exist before the link is activated, or the desktop's real file manager would be asked
    // to open the folder.
    DesktopOpens desktop;
    // Spaces, angle brackets, an ampersand, quotes and a # all mean something in rich text or in a
    // URL. A link built without escaping would garble the text or cut the path at the #.
    const QString folder = QStringLiteral("/data/logs/Club <Race> & 'Test' #2");
    const QString text = QStringLiteral("The logged data has been saved to '") + folder
        + QStringLiteral("/20261230-0432100-partial.ld'.");
    Logging.WrittenFile = UnicodeToAnsi(folder) + "/20261230-0432100-partial.ld";
    form.MenuItemLoggingRetrieve->trigger();
    EXPECT_EQ(form.StatusBar->PanelText(0), text);
    // The test goes to the label itself, because the tooltip and the link behaviour are not part
    // of the panel's text.
    auto* panel = qobject_cast<QLabel*>(form.StatusBar->PanelWidget(0));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->toolTip(), text);
    ASSERT_TRUE(panel->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
    // Through the keyboard, as the link is reached without a mouse.
    form.show();
    // Key handling depends on focus, so the window must be on screen before the label is given it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    panel->setFocus();
    // Tab moves to the link inside the label and Return then activates it.
    QTest::keyClick(panel, Qt::Key_Tab);
    QTest::keyClick(panel, Qt::Key_Return);
    ASSERT_EQ(desktop.Opened.size(), 1u);
    EXPECT_TRUE(desktop.Opened[0].isLocalFile());
    // The folder without the file name, with its special characters back as they were.
    EXPECT_EQ(desktop.Opened[0].toLocalFile(), folder);

    Logging.WrittenFile.clear();
    // Another retrieval uses the same panel and, having written no file, must wipe the earlier
    // message.
    form.MenuItemGetTellTales->trigger();
    EXPECT_TRUE(form.StatusBar->PanelText(0).isEmpty());
    EXPECT_TRUE(panel->toolTip().isEmpty());
    // Without a link the label must take no keyboard or mouse interaction either, or it would
    // remain a stop for nothing.
    EXPECT_EQ(panel->textInteractionFlags(), Qt::NoTextInteraction);
}

TEST_F(MainMenu, RetrievalsAndEraseRunWithTheirFlags)
{
    TFormMain& form = Create();
    form.MenuItemLoggingRetrieve->trigger();
    form.MenuItemGetTellTales->trigger();
    form.MenuItemEngineLogRetrieve->trigger();
    // Looks at the last three entries only, since creating the form may log calls of its own;
    // their order is the order of the triggers.
    EXPECT_EQ(std::vector<std::string>(Log.end() - 3, Log.end()),
              (std::vector<std::string>{"run 7 mode 0 with progress", "run 4 mode 0 with progress",
                                        "run 2 mode 0 with progress"}));

    kvrtest::ScriptedPrompts prompts;
    // Refused first, then accepted, so the same item shows both outcomes.
    prompts.Then(IDNO).Then(IDYES);
    form.MenuItemClearLogNoDownload->trigger();
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Erase logged data without unloading"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_TRUE(prompts.Last().Text.startsWith(
        QStringLiteral("WARNING: This will delete all logged data from the currently connected KVR.\n")));
    // Checked between the two triggers, as the accepted one logs this entry.
    EXPECT_FALSE(Contains(Log, "erase 7"));
    form.MenuItemClearLogNoDownload->trigger();
    EXPECT_EQ(Log.back(), "erase 7");
}

TEST_F(MainMenu, ReleaseNotesMissingNamesTheApplication)
{
    TFormMain& form = Create();
    // A precondition: with the file present the item would have something to open, and the error
    // box would not be tested.
    ASSERT_FALSE(QFile::exists(AnsiToUnicode(AppendPathName(ProgramDataFolder(), "readme.htm"))));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.MenuItemReadMe->trigger();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Could not open ")
                                       + AnsiToUnicode(AppendPathName(ProgramDataFolder(), "readme.htm"))
                                       + QStringLiteral("\n\nEnsure that Quarn KVR Manager is installed correctly."));
    EXPECT_EQ(prompts.Last().Caption, form.windowTitle());
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONERROR);
}

TEST_F(MainMenu, ConnectionSettingsRefreshesTheLabelAndExitClosesTheWindow)
{
    TFormMain& form = Create();
    ASSERT_TRUE(RunStartup());
    // Changed directly in the list and not through the window, so the label can be right only if
    // the action reads the current connection again after its window closes.
    Connections.AddIp("Bench", 9);
    Connections.SetCurrentIndex(0);
    form.MenuItemConnectionSettings->trigger();
    EXPECT_TRUE(Contains(Log, "shown FormDashConnections"));
    EXPECT_EQ(form.LabelCurrentConnection->text(), QStringLiteral("Connection : Bench (IP to Device 9)"));

    form.MenuItemExit->trigger();
    // Exit goes through the form's close query and does not end the application on its own.
    EXPECT_TRUE(Contains(Log, "query close"));
    EXPECT_TRUE(Application().Terminated());
}

} // namespace

#include "main_menu_test.moc"
