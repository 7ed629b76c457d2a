// The main window's menus and tool bar: the items with their captions, hints,
// shortcuts, images and enabling rules, and the recent-file items.
#include "app/shell/form_main.h"

#include "app/dialogs/application.h"
#include "app/dialogs/file_exists.h"
#include "app/shell/main_menu_images.h"
#include "app/shell/menu_windows.h"
#include "foundation/file_utils.h"
#include "foundation/history_list.h"
#include "platform/ansi_text.h"
#include "workflow/main_form_device_config_helper.h"

#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

// The platform's keys for the standard action; where it has none (as some
// platform themes for SaveAs and Quit), the desktop's usual one.
void SetStandardShortcut(QAction* item, QKeySequence::StandardKey key, const QKeySequence& usual)
{
    // One standard action can have several key sequences, and setShortcuts keeps them all, with
    // the first as the primary one. Setting an empty list would leave the item with no shortcut,
    // so usual steps in only then: where the platform has no key for SaveAs, the item gets
    // Ctrl+Shift+S.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty())
        item->setShortcut(usual);
    else
        item->setShortcuts(keys);
}

} // namespace

// Creates one menu item, owned by its menu, and registers it with its rule. The rule has no effect
// here: the item stays enabled until UpdateMenuState next runs. With a null handler the item is
// left unconnected, and the caller must connect triggered itself, as the setup, modal and
// helpTopic lambdas in CreateMenus do.
QAction* TFormMain::AddItem(QMenu* menu, const char* name, const QString& caption, const QString& hint,
                            Enabling rule, void (TFormMain::*handler)())
{
    auto* item = new QAction(caption, menu);
    item->setObjectName(QString::fromLatin1(name));
    item->setStatusTip(hint);
    menu->addAction(item);
    // The handler is captured by value because the connection outlives this call. Giving this as
    // the context object drops the connection when the form is destroyed. The other menu
    // connections in CreateMenus and RebuildHistoryMenu go through RunGuarded too, so keep new
    // ones on the same path.
    if (handler != nullptr)
        connect(item, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    // UpdateMenuState uses each entry without a null check, so an item registered here must live
    // as long as its entry. The recent-file items are deleted on every rebuild; they are made
    // without AddItem and so never enter this list.
    m_menuRules.push_back({item, rule});
    return item;
}

// A separator gets no entry in m_menuRules, so UpdateMenuState leaves it alone. The name may be
// null, in which case no object name is set.
QAction* TFormMain::AddSeparator(QMenu* menu, const char* name)
{
    QAction* separator = menu->addSeparator();
    if (name != nullptr)
        separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

// Builds the menus and leaves the top-level ones disabled. It must run before CreateToolBar, whose
// buttons each take an existing menu item, and before SetupMenus, UpdateMenuState and
// RebuildHistoryMenu, which use the pointers set here. The order of the calls is the order on
// screen, so moving a line moves the item.
void TFormMain::CreateMenus()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    setMenuBar(MainMenu);
    // FillMainMenuImages puts the pictures in later, from CreateToolBar, so items cannot take
    // their icons in this method; SetupMenus hands them out afterwards.
    ImageListMenu = new TImageList(this);
    ImageListMenu->setObjectName(QStringLiteral("ImageListMenu"));

    // A null parent puts the menu on the menu bar; otherwise it becomes a submenu of parent. The
    // menu and the action that opens it are two objects, and both get the name, so a lookup by
    // name works for either type.
    auto addMenu = [this](QMenu* parent, const char* name, const QString& caption) {
        QMenu* menu = parent ? parent->addMenu(caption) : MainMenu->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        // Neighbouring separators are drawn as one line, and those at the start or end of a menu
        // are hidden. The File menu depends on this when no file in the history exists any more:
        // the two history bars then stand side by side.
        menu->setSeparatorsCollapsible(true);
        return menu;
    };
    // The rules are evaluated in UpdateMenuState: Config needs a loaded device configuration, Idle
    // needs SimulateForm to be unset, and Always is skipped by the rule loop.
    const Enabling always = Enabling::Always;
    const Enabling config = Enabling::Config;
    const Enabling idle = Enabling::Idle;

    SubMenuFile = addMenu(nullptr, "SubMenuFile", QStringLiteral("&File"));
    MenuItemFileNew = AddItem(SubMenuFile, "MenuItemFileNew", QStringLiteral("&New..."),
                              QStringLiteral("Creates a new file based on a template"), always,
                              &TFormMain::MenuItemFileNewClick);
    MenuItemFileOpen = AddItem(SubMenuFile, "MenuItemFileOpen", QStringLiteral("&Open..."),
                               QStringLiteral("Opens an existing file"), always, &TFormMain::MenuItemFileOpenClick);
    // Save and Save As need a configuration to write. New and Open stay available without one, so
    // that a first configuration can be obtained.
    MenuItemFileSave = AddItem(SubMenuFile, "MenuItemFileSave", QStringLiteral("&Save"),
                               QStringLiteral("Saves to the current file"), config, &TFormMain::MenuItemFileSaveClick);
    MenuItemFileSaveAs = AddItem(SubMenuFile, "MenuItemFileSaveAs", QStringLiteral("Save &As..."),
                                 QStringLiteral("Saves to a new file"), config, &TFormMain::MenuItemFileSaveAsClick);
    // The desktop's standard keys for what these items do.
    SetStandardShortcut(MenuItemFileNew, QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N));
    SetStandardShortcut(MenuItemFileOpen, QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O));
    SetStandardShortcut(MenuItemFileSave, QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S));
    SetStandardShortcut(MenuItemFileSaveAs, QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    AddSeparator(SubMenuFile);
    // Available with or without a configuration, unlike the three items of the next group, which
    // all work on the loaded one.
    MenuItemEditDetails = AddItem(SubMenuFile, "MenuItemEditDetails", QStringLiteral("Edit &Details..."),
                                  QStringLiteral("Edits the details for event, venue and vehicle"), always,
                                  &TFormMain::MenuItemEditDetailsClick);
    AddSeparator(SubMenuFile);
    MenuItemCheckSourceChannels = AddItem(SubMenuFile, "MenuItemCheckSourceChannels", QStringLiteral("&Check Channels"),
                                          QStringLiteral("Checks that all channels used are generated"), config,
                                          &TFormMain::MenuItemCheckSourceChannelsClick);
    MenuItemEditConfigComments = AddItem(SubMenuFile, "MenuItemEditConfigComments",
                                         QStringLiteral("Edit C&onfiguration Comments..."),
                                         QStringLiteral("Edit the comments for this configuration"), config,
                                         &TFormMain::MenuItemEditConfigCommentsClick);
    MenuItemViewChannels = AddItem(SubMenuFile, "MenuItemViewChannels", QStringLiteral("&View Configuration Summary..."),
                                   QStringLiteral("Displays a summary of all generated and used channels"), config,
                                   &TFormMain::MenuItemViewChannelsClick);
    AddSeparator(SubMenuFile);
    MenuItemImportFromUSB = AddItem(SubMenuFile, "MenuItemImportFromUSB", QStringLiteral("&Retrieve USB Log..."),
                                    QString(), always, &TFormMain::MenuItemImportFromUSBClick);
    MenuItemConvertLoggingImage = AddItem(SubMenuFile, "MenuItemConvertLoggingImage",
                                          QStringLiteral("Convert &Logging Image..."),
                                          QStringLiteral("Converts a logging image file to a logged data file"), always,
                                          &TFormMain::MenuItemConvertLoggingImageClick);
    // These two bars mark the range that RebuildHistoryMenu owns. It deletes everything between
    // them, so a fixed item added there would be destroyed at the next rebuild and leave its
    // member pointer dangling. Both must stay in the File menu, start before end; otherwise the
    // rebuild returns without doing anything.
    MenuItemStartHistoryBar = AddSeparator(SubMenuFile, "MenuItemStartHistoryBar");
    MenuItemEndHistoryBar = AddSeparator(SubMenuFile, "MenuItemEndHistoryBar");
    MenuItemExit = AddItem(SubMenuFile, "MenuItemExit", QStringLiteral("E&xit"), QStringLiteral("Exits the the Panelworks"),
                           always, &TFormMain::MenuItemExitClick);
    SetStandardShortcut(MenuItemExit, QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q));

    SubMenuInputs = addMenu(nullptr, "SubMenuInputs", QStringLiteral("&Connections"));
    // Adds an item that opens an editing window for the configuration. The Config rule is built
    // in, so these items stay enabled during a simulation as long as a configuration is loaded.
    // The window maker differs from item to item and is captured by value, since the connection is
    // used long after this method has returned.
    auto setup = [this, config](QMenu* menu, const char* name, const QString& caption, const QString& hint,
                                WindowMaker make) {
        // No handler is passed, because the connection below does the work; with both in place,
        // one click would run two actions.
        QAction* item = AddItem(menu, name, caption, hint, config, nullptr);
        connect(item, &QAction::triggered, this, [this, make] { RunGuarded([this, make] { RunSetup(make); }); });
        return item;
    };
    // The counterpart of setup: the maker goes to RunModal and the rule is Idle. These items need
    // no loaded configuration but are greyed while SimulateForm is set. Choosing between the two
    // lambdas therefore also chooses when the item can be used.
    auto modal = [this, idle](QMenu* menu, const char* name, const QString& caption, const QString& hint,
                              WindowMaker make) {
        QAction* item = AddItem(menu, name, caption, hint, idle, nullptr);
        connect(item, &QAction::triggered, this, [this, make] { RunGuarded([this, make] { RunModal(make); }); });
        return item;
    };
    MenuItemInputPins = setup(SubMenuInputs, "MenuItemInputPins", QStringLiteral("&Devices..."),
                              QStringLiteral("Configures Inputs"), &menuwindows::KVRConnections);
    MenuItemSetupComms = setup(SubMenuInputs, "MenuItemSetupComms", QStringLiteral("&Communications..."),
                               QStringLiteral("Changes the Communications Setup"), &menuwindows::CommsTemplate);
    MenuItemCanBusDiagnosticChannels = setup(SubMenuInputs, "MenuItemCanBusDiagnosticChannels",
                                             QStringLiteral("C&AN Bus Error Counts..."), QString(),
                                             &menuwindows::CanBusDiagnosticChannels);

    SubMenuCalculations = addMenu(nullptr, "SubMenuCalculations", QStringLiteral("&Calculations"));
    // m is the menu now being filled and is pointed at the next one when a new block starts. An
    // item added before that reassignment would land in the previous menu.
    QMenu* m = SubMenuCalculations;
    MenuItemSetupLapTimeNumber = setup(m, "MenuItemSetupLapTimeNumber", QStringLiteral("&Lap Time and Number..."),
                                       QStringLiteral("Changes the Lap Time and Number Setup"), &menuwindows::LapTimeNumber);
    MenuItemSetupCalculatedSpeeds = setup(m, "MenuItemSetupCalculatedSpeeds", QStringLiteral("&Speed and Distance..."),
                                          QStringLiteral("Changes the Speed and Distance Setup"),
                                          &menuwindows::CalculatedSpeeds);
    MenuItemSetupLapGainLoss = setup(m, "MenuItemSetupLapGainLoss", QStringLiteral("L&ap Gain / Loss..."),
                                     QStringLiteral("Changes the Lap Gain / Loss Setup"), &menuwindows::LapGainLoss);
    AddSeparator(m);
    MenuItemSetupGearDetection = setup(m, "MenuItemSetupGearDetection", QStringLiteral("&Gear Detection..."),
                                       QStringLiteral("Changes the Gear Detection Setup"), &menuwindows::GearDetection);
    MenuItemSetupFuelPrediction = setup(m, "MenuItemSetupFuelPrediction", QStringLiteral("&Fuel Prediction..."),
                                        QStringLiteral("Changes the Fuel Prediction Setup"), &menuwindows::FuelPrediction);
    MenuItemSetupMinMax = setup(m, "MenuItemSetupMinMax", QStringLiteral("Running &Min / Max..."),
                                QStringLiteral("Changes the Minimum / Maximum Setup"), &menuwindows::MinMax);
    MenuItemSetupSpeedMinMax = setup(m, "MenuItemSetupSpeedMinMax", QStringLiteral("Sp&eed Min / Max..."), QString(),
                                     &menuwindows::SpeedMinMax);
    AddSeparator(m);
    MenuItemSetupAuxTables = setup(m, "MenuItemSetupAuxTables", QStringLiteral("Ta&bles..."),
                                   QStringLiteral("Changes the Tables Setup"), &menuwindows::AuxTable);
    MenuItemSetupTimers = setup(m, "MenuItemSetupTimers", QStringLiteral("&Timers..."),
                                QStringLiteral("Changes the Timers Setup"), &menuwindows::Timers);
    MenuItemUserConditions = setup(m, "MenuItemUserConditions", QStringLiteral("&User Conditions..."),
                                   QStringLiteral("Changes the User Conditions Setup"), &menuwindows::UserConditions);
    MenuItemSetupChannelAssigns = setup(m, "MenuItemSetupChannelAssigns", QStringLiteral("&Channel Maths..."),
                                        QStringLiteral("Changes the Channel Maths Setup"),
                                        &menuwindows::SetupChannelAssigns);
    MenuItemSetupAdvancedMaths = setup(m, "MenuItemSetupAdvancedMaths", QStringLiteral("&Advanced Maths..."),
                                       QStringLiteral("Changes the Advanced Maths Setup"),
                                       &menuwindows::AdvancedMathsChannelsEditor);
    // Has a click method of its own instead of a window maker, so it goes through AddItem and has
    // to name the Config rule that setup would have supplied.
    MenuItemSetupBitCombine = AddItem(m, "MenuItemSetupBitCombine", QStringLiteral("&Bit Combine..."),
                                      QStringLiteral("Changes the Bit Combine configuration"), config,
                                      &TFormMain::MenuItemSetupBitCombineClick);
    AddSeparator(m);
    MenuItemSetupPIDControl = setup(m, "MenuItemSetupPIDControl", QStringLiteral("&PID Control..."),
                                    QStringLiteral("Changes the PID Control Setup"), &menuwindows::PIDSetup);
    AddSeparator(m);
    MenuItemSetupRemoteControl = setup(m, "MenuItemSetupRemoteControl", QStringLiteral("Co&nstants..."),
                                       QStringLiteral("Changes the Constants setup"), &menuwindows::RemoteControl);

    SubMenuFunctions = addMenu(nullptr, "SubMenuFunctions", QStringLiteral("F&unctions"));
    m = SubMenuFunctions;
    MenuItemSetupLogging = setup(m, "MenuItemSetupLogging", QStringLiteral("&Logging..."),
                                 QStringLiteral("Changes the Logging Setup"), &menuwindows::Logging);
    MenuItemSetupDisplay = setup(m, "MenuItemSetupDisplay", QStringLiteral("&Display..."),
                                 QStringLiteral("Changes the Display Setup"), &menuwindows::Display);
    MenuItemSetupAlarms = setup(m, "MenuItemSetupAlarms", QStringLiteral("&Alarms..."),
                                QStringLiteral("Changes the Alarms Setup"), &menuwindows::AlarmSetup);
    AddSeparator(m);
    MenuItemSetupShiftLights = setup(m, "MenuItemSetupShiftLights", QStringLiteral("&Shift Lights..."),
                                     QStringLiteral("Changes the Shift Lights Setup"), &menuwindows::ShiftLights);
    MenuItemShiftLightModules = setup(m, "MenuItemShiftLightModules", QStringLiteral("&Shift Light Module..."),
                                      QStringLiteral("Changes the Shift Light Module Setup"),
                                      &menuwindows::ShiftLightModules);
    MenuItemSetupTelemetry = setup(m, "MenuItemSetupTelemetry", QStringLiteral("&Telemetry..."),
                                   QStringLiteral("Changes the Telemetry Setup"), &menuwindows::TelemetryMain);
    AddSeparator(m);
    MenuItemSetupTelltales = setup(m, "MenuItemSetupTelltales", QStringLiteral("T&ell-tales Setup..."),
                                   QStringLiteral("Changes the Tell-tales Setup"), &menuwindows::SetupTelltales);
    MenuItemSetupEngineLog = setup(m, "MenuItemSetupEngineLog", QStringLiteral("&Engine Log Setup..."),
                                   QStringLiteral("Changes the Engine Log Setup"), &menuwindows::EngineLog);
    MenuItemSetupDiagnosticLog = setup(m, "MenuItemSetupDiagnosticLog", QStringLiteral("D&iagnostic Log Setup..."),
                                       QStringLiteral("Changes the Diagnostic Conditions setup"),
                                       &menuwindows::DiagnosticLogs);
    AddSeparator(m);
    MenuItemSetupPreserves = setup(m, "MenuItemSetupPreserves", QStringLiteral("P&reserved Channels..."),
                                   QStringLiteral("Changes the Preserved Channels setup"), &menuwindows::Preserves);

    SubMenuOnline = addMenu(nullptr, "SubMenuOnline", QStringLiteral("&Online"));
    m = SubMenuOnline;
    // Idle without Config: logged data can be fetched with no configuration loaded, but not while
    // simulating.
    MenuItemLoggingRetrieve = AddItem(m, "MenuItemLoggingRetrieve", QStringLiteral("&Get Logged Data"),
                                      QStringLiteral("Gets logged data from the dash"), idle,
                                      &TFormMain::MenuItemLoggingRetrieveClick);
    // Fixed keys are used here and for sending, as Qt has no standard action for either. F1, F5
    // and F8 are taken in this method; if a second action in the window had one of them, Qt would
    // treat the key as ambiguous and trigger neither.
    MenuItemLoggingRetrieve->setShortcut(QKeySequence(Qt::Key_F8));
    AddSeparator(m);
    // The one item with the combined rule: there must be a configuration to send, and no
    // simulation may be running. Get Configuration below needs only the second, because it does
    // not start from a loaded configuration.
    MenuItemSendConfigurationToDash = AddItem(m, "MenuItemSendConfigurationToDash", QStringLiteral("&Send Configuration"),
                                              QStringLiteral("Sends the current configuration to the device"),
                                              Enabling::ConfigAndIdle, &TFormMain::MenuItemSendConfigurationToDashClick);
    MenuItemSendConfigurationToDash->setShortcut(QKeySequence(Qt::Key_F5));
    MenuItemGetDashConfiguration = AddItem(m, "MenuItemGetDashConfiguration", QStringLiteral("Get &Configuration"),
                                           QStringLiteral("Gets the current configuration from the dash"), idle,
                                           &TFormMain::MenuItemGetDashConfigurationClick);
    AddSeparator(m);
    MenuItemZeroSensors = AddItem(m, "MenuItemZeroSensors", QStringLiteral("&Zero Sensors..."),
                                  QStringLiteral("Zeroes input sensors"), idle, &TFormMain::MenuItemZeroSensorsClick);
    MenuItemReferenceLap = modal(m, "MenuItemReferenceLap", QStringLiteral("Set &Reference Lap..."),
                                 QStringLiteral("Sets the reference lap for lap gain/loss calculations"),
                                 &menuwindows::SetReferenceLap);
    AddSeparator(m);
    MenuItemMonitorChannels = AddItem(m, "MenuItemMonitorChannels", QStringLiteral("&Monitor Channels..."),
                                      QStringLiteral("Monitors current dash activity"), idle,
                                      &TFormMain::MenuItemMonitorChannelsClick);
    MenuItemSimulate = AddItem(m, "MenuItemSimulate", QStringLiteral("S&imulate..."),
                               QStringLiteral("Allows input values to be simulated"), idle, &TFormMain::MenuItemSimulateClick);
    // The Always rule only keeps the rule loop away from this item. It must be usable exactly when
    // Idle items are not, which no rule expresses, so UpdateMenuState sets it separately. Simulate
    // and this item are never visible together after that.
    MenuItemCloseSimulate = AddItem(m, "MenuItemCloseSimulate", QStringLiteral("C&lose Simulate"), QString(),
                                    Enabling::Always, &TFormMain::MenuItemCloseSimulateClick);
    AddSeparator(m);

    // The submenu hangs off m, while its items are added through the submenu's own pointer. m
    // keeps pointing at the Online menu, so the separators and items that follow the last submenu
    // go into the Online menu again.
    SubMenuOnlineView = addMenu(m, "SubMenuOnlineView", QStringLiteral("&View"));
    MenuItemViewTelltales = modal(SubMenuOnlineView, "MenuItemViewTelltales", QStringLiteral("&Tell-tales..."),
                                  QStringLiteral("Displays recorded min/max values"), &menuwindows::ViewTelltales);
    MenuItemViewEngineLog = modal(SubMenuOnlineView, "MenuItemViewEngineLog", QStringLiteral("&Engine Log..."),
                                  QStringLiteral("Displays the engine log"), &menuwindows::ViewEngineLog);
    MenuItemViewDiagnosticLogs = modal(SubMenuOnlineView, "MenuItemViewDiagnosticLogs", QStringLiteral("&Diagnostic Log..."),
                                       QStringLiteral("View Diagnostic Events"), &menuwindows::ViewDiagLogs);
    MenuItemViewPreservedChannels = modal(SubMenuOnlineView, "MenuItemViewPreservedChannels",
                                          QStringLiteral("&Preserved Channels..."), QString(), &menuwindows::PreservesSet);
    MenuItemViewRunningTotals = modal(SubMenuOnlineView, "MenuItemViewRunningTotals", QStringLiteral("&Running Totals..."),
                                      QStringLiteral("Lap counter and distance running totals"),
                                      &menuwindows::ViewRunningTotals);

    SubMenuOnlineRetrieve = addMenu(m, "SubMenuOnlineRetrieve", QStringLiteral("R&etrieve"));
    // The retrieve items have click methods and do not pass through modal, so each names the Idle
    // rule itself.
    MenuItemGetTellTales = AddItem(SubMenuOnlineRetrieve, "MenuItemGetTellTales", QStringLiteral("&Tell-Tales"),
                                   QStringLiteral("Gets logged minimum/maximum values"), idle,
                                   &TFormMain::MenuItemGetTellTalesClick);
    MenuItemEngineLogRetrieve = AddItem(SubMenuOnlineRetrieve, "MenuItemEngineLogRetrieve", QStringLiteral("&Engine Log"),
                                        QStringLiteral("Gets summary logged engine data from the dash"), idle,
                                        &TFormMain::MenuItemEngineLogRetrieveClick);
    MenuItemSystemLogRetrieve = AddItem(SubMenuOnlineRetrieve, "MenuItemSystemLogRetrieve", QStringLiteral("&System Log"),
                                        QStringLiteral("Retrieves the KVR system log for diagnostic purposes"), idle,
                                        &TFormMain::MenuItemSystemLogRetrieveClick);

    SubMenuOnlineTest = addMenu(m, "SubMenuOnlineTest", QStringLiteral("&Test"));
    MenuItemTestAnalogInputs = modal(SubMenuOnlineTest, "MenuItemTestAnalogInputs", QStringLiteral("All I&nputs..."),
                                     QStringLiteral("Tests the analog inputs"), &menuwindows::KVRTestInputs);
    MenuItemTestAuxiliaryOutputs = modal(SubMenuOnlineTest, "MenuItemTestAuxiliaryOutputs",
                                         QStringLiteral("Auxiliary &Outputs..."), QStringLiteral("Tests the auxiliary outputs"),
                                         &menuwindows::TestOutputs);
    MenuItemTestDisplay = modal(SubMenuOnlineTest, "MenuItemTestDisplay", QStringLiteral("&Display..."),
                                QStringLiteral("Tests the dash display"), &menuwindows::TestDisplay);

    SubMenuOnlineMisc = addMenu(m, "SubMenuOnlineMisc", QStringLiteral("Miscell&aneous"));
    MenuItemClearLogNoDownload = AddItem(SubMenuOnlineMisc, "MenuItemClearLogNoDownload", QStringLiteral("&Erase Logged Data"),
                                         QString(), idle, &TFormMain::MenuItemClearLogNoDownloadClick);
    MenuItemViewSerialNumber = modal(SubMenuOnlineMisc, "MenuItemViewSerialNumber", QStringLiteral("Show Serial &Number"),
                                     QStringLiteral("Displays the serial number of the dash currently connected"),
                                     &menuwindows::KVRSerialNumber);
    MenuItemChangeDisplayMode = modal(SubMenuOnlineMisc, "MenuItemChangeDisplayMode", QStringLiteral("Change &Display Mode..."),
                                      QStringLiteral("Changes the display mode of the dash"),
                                      &menuwindows::ChangeDisplayMode);
    MenuItemResetBeaconDefinitions = AddItem(SubMenuOnlineMisc, "MenuItemResetBeaconDefinitions",
                                             QStringLiteral("&Reset Push-Button Beacons"),
                                             QStringLiteral("Resets the push-button beacons in the dash"), idle,
                                             &TFormMain::MenuItemResetBeaconDefinitionsClick);
    AddSeparator(m);
    MenuItemUpgradeHEX = AddItem(m, "MenuItemUpgradeHEX", QStringLiteral("Update Device &Firmware"),
                                 QStringLiteral("Updates the firmware version in the device"), idle,
                                 &TFormMain::MenuItemUpgradeHEXClick);
    AddSeparator(m);
    MenuItemSetPasswords = modal(m, "MenuItemSetPasswords", QStringLiteral("Set Access Pass&words..."),
                                 QStringLiteral("Set passwords for access to Dash functions"), &menuwindows::SetPassword);

    SubMenuTools = addMenu(nullptr, "SubMenuTools", QStringLiteral("&Tools"));
    MenuItemEditChannels = AddItem(SubMenuTools, "MenuItemEditChannels", QStringLiteral("Edit &Channels..."),
                                   QStringLiteral("Changes the name and units for channels"), config,
                                   &TFormMain::MenuItemEditChannelsClick);
    AddSeparator(SubMenuTools);
    MenuItemConnectionSettings = AddItem(SubMenuTools, "MenuItemConnectionSettings", QStringLiteral("Connection &Settings..."),
                                         QStringLiteral("Configure PC connections to the Dash"), always,
                                         &TFormMain::MenuItemConnectionSettingsClick);
    // Added by hand because modal would attach the Idle rule and grey the item during a
    // simulation. With Always it stays usable at any time, and the connection below still opens
    // the window through RunModal as modal would.
    MenuItemConnectedDevices = AddItem(SubMenuTools, "MenuItemConnectedDevices", QStringLiteral("Connected &Devices..."),
                                       QString(), always, nullptr);
    connect(MenuItemConnectedDevices, &QAction::triggered, this,
            [this] { RunGuarded([this] { RunModal(&menuwindows::DeviceConnectionIPDiscover); }); });
    AddSeparator(SubMenuTools);
    MenuItemOptions = AddItem(SubMenuTools, "MenuItemOptions", QStringLiteral("&Options..."), QString(), always,
                              &TFormMain::MenuItemOptionsClick);

    SubMenuHelp = addMenu(nullptr, "SubMenuHelp", QStringLiteral("&Help"));
    MenuItemHelpTopics = AddItem(SubMenuHelp, "MenuItemHelpTopics", QStringLiteral("&Topics"),
                                 QStringLiteral("Shows the help topics screen"), always, &TFormMain::MenuItemHelpTopicsClick);
    MenuItemHelpTopics->setShortcut(QKeySequence(Qt::Key_F1));
    // Adds an item that opens one help topic. The topic number is captured by value and handed to
    // ShowHelpTopic unchanged, so each item keeps its own. Help stays available in every state,
    // hence the Always rule.
    auto helpTopic = [this](const char* name, const QString& caption, int topic) {
        QAction* item = AddItem(SubMenuHelp, name, caption, QString(), Enabling::Always, nullptr);
        connect(item, &QAction::triggered, this, [this, topic] { RunGuarded([this, topic] { ShowHelpTopic(topic); }); });
        return item;
    };
    MenuItemPinListbyPinNumber = helpTopic("MenuItemPinListbyPinNumber", QStringLiteral("KVR Pin List by Pin &Number"), 1120);
    MenuItemPinListbyPinFunction = helpTopic("MenuItemPinListbyPinFunction", QStringLiteral("KVR Pin List by &Function"), 1156);
    MenuItemGEXPinList = helpTopic("MenuItemGEXPinList", QStringLiteral("&GEX Pin List by Pin Function"), 1152);
    MenuItemGEXPinListByNumber = helpTopic("MenuItemGEXPinListByNumber", QStringLiteral("G&EX Pin List by Number"), 1151);
    MenuItemZGEXPinListByNumber = helpTopic("MenuItemZGEXPinListByNumber", QStringLiteral("&ZGEX Pin List by Pin Number"), 1153);
    MenuItemZGEXPinList = helpTopic("MenuItemZGEXPinList", QStringLiteral("ZGEX &Pin List by Function"), 1154);
    AddSeparator(SubMenuHelp);
    MenuItemReadMe = AddItem(SubMenuHelp, "MenuItemReadMe", QStringLiteral("&Release Notes"), QString(), always,
                             &TFormMain::MenuItemReadMeClick);
    AddSeparator(SubMenuHelp);
    MenuItemAbout = AddItem(SubMenuHelp, "MenuItemAbout", QStringLiteral("&About"),
                            QStringLiteral("Shows information about this program"), always, &TFormMain::MenuItemAboutClick);

    // Enabled by SetupMenus once the window is built.
    for (QMenu* menu : {SubMenuFile, SubMenuInputs, SubMenuCalculations, SubMenuFunctions, SubMenuOnline, SubMenuTools,
                        SubMenuHelp})
        menu->menuAction()->setEnabled(false);
}

// Creates a tool bar button that stands in for a menu item. The item is not set as the button's
// default action, so text, icon and enabled state do not follow by themselves: the hint supplies
// the words, CreateToolBar sets the icon, and UpdateMenuState copies the enabled state. The item
// must not be null, since it is used at once.
QToolButton* TFormMain::AddToolButton(const char* name, const QString& hint, QAction* item)
{
    auto* button = new QToolButton(PanelToolBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setFixedSize(23, 22);
    button->setIconSize(QSize(16, 16));
    // The hint has the form "short|long". For "Open File|Opens an existing file" bar is 9, so the
    // tool tip is the first 9 characters and the status tip starts at 10. Without a bar indexOf
    // gives -1; left(-1) and mid(0) both return the whole text, which then serves for both.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    button->setToolTip(hint.left(bar));
    button->setStatusTip(hint.mid(bar + 1));
    // Read out by screen readers, which see only the picture otherwise: the
    // tool tip's words, else the menu item's caption.
    QString spoken = hint.left(bar).trimmed();
    // Used when the hint has nothing before its bar. The caption loses its access-key mark and its
    // dots, so "Edit &Details..." would be read as "Edit Details". text() returns a copy, so the
    // menu item keeps its caption.
    if (spoken.isEmpty())
        spoken = item->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed();
    button->setAccessibleName(spoken);
    button->setAccessibleDescription(hint.mid(bar + 1));
    // Hidden explicitly, so the button does not appear merely because PanelToolBar is shown; it
    // has to be shown itself.
    button->hide();
    // The click is routed through the menu item, so button and item run the same handler with the
    // same RunGuarded wrapping. A change to the item's connection reaches the button without
    // further work.
    connect(button, &QToolButton::clicked, item, &QAction::trigger);
    // Two lists with different uses: m_toolButtons ties the button to its item for
    // UpdateMenuState, while m_toolBarOrder holds buttons and dividers together in the order they
    // were created.
    m_toolButtons.push_back({button, item});
    m_toolBarOrder.push_back(button);
    return button;
}

// Makes a vertical line between button groups. It joins m_toolBarOrder to keep its place among the
// buttons but not m_toolButtons, as it has no menu item to follow. Like the buttons it starts
// hidden.
QFrame* TFormMain::AddDivider(const char* name)
{
    auto* divider = new QFrame(PanelToolBar);
    divider->setObjectName(QString::fromLatin1(name));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedSize(6, 22);
    divider->hide();
    m_toolBarOrder.push_back(divider);
    return divider;
}

// Creates the buttons, fills the image list and sets the button icons. It needs PanelToolBar and
// the menu items from CreateMenus, and must run before SetupMenus, which takes its icons from the
// list filled here. The order of the calls decides the order in m_toolBarOrder, so a new button
// belongs at its place in the row and not simply at the end.
void TFormMain::CreateToolBar()
{
    SpeedButtonFileOpen = AddToolButton("SpeedButtonFileOpen", QStringLiteral("Open File|Opens an existing file"),
                                        MenuItemFileOpen);
    SpeedButtonFileSave = AddToolButton("SpeedButtonFileSave", QStringLiteral("Save File|Saves to the current file"),
                                        MenuItemFileSave);
    SpeedButtonEditDetails = AddToolButton("SpeedButtonEditDetails",
                                           QStringLiteral("Edit Details|Edits the details for event, venue and vehicle"),
                                           MenuItemEditDetails);
    SpeedButtonCheckSourceChannels = AddToolButton(
        "SpeedButtonCheckSourceChannels", QStringLiteral("Check Channels|Checks that all channels used are generated"),
        MenuItemCheckSourceChannels);
    SpeedButtonChannelSummary = AddToolButton(
        "SpeedButtonChannelSummary",
        QStringLiteral("View Configuration Summary|Displays a summary of all generated and used channels"),
        MenuItemViewChannels);
    // The dividers are created in between the buttons on purpose: each takes the next place in
    // m_toolBarOrder, here between the summary button and the device button.
    BevelToolBarDiv1 = AddDivider("BevelToolBarDiv1");
    SpeedButtonSetupInputPins = AddToolButton("SpeedButtonSetupInputPins", QStringLiteral("Setup Devices|Configures Devices"),
                                              MenuItemInputPins);
    SpeedButtonSetupLogging = AddToolButton("SpeedButtonSetupLogging", QStringLiteral("Setup Logging|Changes the Logging Setup"),
                                            MenuItemSetupLogging);
    SpeedButtonSetupDisplay = AddToolButton("SpeedButtonSetupDisplay", QStringLiteral("Setup Display|Changes the Display Setup"),
                                            MenuItemSetupDisplay);
    SpeedButtonSetupAlarms = AddToolButton("SpeedButtonSetupAlarms", QStringLiteral("Setup Alarms|Changes the Alarms Setup"),
                                           MenuItemSetupAlarms);
    BevelToolBarDiv2 = AddDivider("BevelToolBarDiv2");
    SpeedButtonSendConfigToDash = AddToolButton(
        "SpeedButtonSendConfigToDash", QStringLiteral("Send Configuration|Sends the current configuration to the device"),
        MenuItemSendConfigurationToDash);
    BevelToolBarDiv3 = AddDivider("BevelToolBarDiv3");
    SpeedButtonZeroSensors = AddToolButton("SpeedButtonZeroSensors", QStringLiteral("Zero Sensors|Zeroes input sensors"),
                                           MenuItemZeroSensors);
    // Button hints are written separately from the menu items' status tips and may differ, as
    // here, where the menu says "Monitors current dash activity". Changing one does not change the
    // other.
    SpeedButtonMonitorActiveChannels = AddToolButton(
        "SpeedButtonMonitorActiveChannels",
        QStringLiteral("Monitor Channels|Displays the value of the currently active channels"), MenuItemMonitorChannels);
    SpeedButtonSimulate = AddToolButton("SpeedButtonSimulate", QStringLiteral("Simulate|Allows input values to be simulated"),
                                        MenuItemSimulate);
    BevelToolBarDiv4 = AddDivider("BevelToolBarDiv4");
    SpeedButtonLoggingRetrieve = AddToolButton("SpeedButtonLoggingRetrieve",
                                               QStringLiteral("Get Logged Data|Gets logged data from the device"),
                                               MenuItemLoggingRetrieve);
    SpeedButtonGetConfig = AddToolButton("SpeedButtonGetConfig",
                                         QStringLiteral("Get Configuration|Gets the current configuration from the device"),
                                         MenuItemGetDashConfiguration);
    BevelToolBarDiv5 = AddDivider("BevelToolBarDiv5");
    SpeedButtonHelpTopics = AddToolButton("SpeedButtonHelpTopics", QStringLiteral("Help|Shows the help topics screen"),
                                          MenuItemHelpTopics);

    // Must come before the first Icon call, both in the loop below and in SetupMenus.
    FillMainMenuImages(*ImageListMenu);
    // Pairs each button with its picture. A new button needs a line here, or it shows no icon; a
    // matching line in SetupMenus gives its menu item the same picture.
    const std::pair<QToolButton*, int> images[] = {
        {SpeedButtonFileOpen, ImageOpen},
        {SpeedButtonFileSave, ImageSave},
        {SpeedButtonEditDetails, ImageEditDetails},
        {SpeedButtonCheckSourceChannels, ImageCheckChannels},
        {SpeedButtonChannelSummary, ImageConfigSummary},
        {SpeedButtonSetupInputPins, ImageDevices},
        {SpeedButtonSetupLogging, ImageLogging},
        {SpeedButtonSetupDisplay, ImageDisplay},
        {SpeedButtonSetupAlarms, ImageAlarms},
        {SpeedButtonSendConfigToDash, ImageSendConfiguration},
        {SpeedButtonZeroSensors, ImageZeroSensors},
        {SpeedButtonMonitorActiveChannels, ImageMonitorChannels},
        {SpeedButtonSimulate, ImageSimulate},
        {SpeedButtonLoggingRetrieve, ImageGetLoggedData},
        {SpeedButtonGetConfig, ImageGetConfiguration},
        {SpeedButtonHelpTopics, ImageHelpTopics},
    };
    // Runs after all the buttons exist, because the table above copies the member pointers at the
    // moment it is built.
    for (const auto& [button, index] : images)
        button->setIcon(ImageListMenu->Icon(index));
}

// Finishes the menus once CreateMenus and CreateToolBar have both run: icons, the About caption,
// and the top-level menus that CreateMenus left disabled. It does not apply the enabling rules;
// that is left to UpdateMenuState.
void TFormMain::SetupMenus()
{
    // The items that have a tool button, each with the same image index as its button in
    // CreateToolBar. The two tables are kept by hand, so a changed picture has to be changed in
    // both.
    const std::pair<QAction*, int> images[] = {
        {MenuItemFileOpen, ImageOpen},
        {MenuItemFileSave, ImageSave},
        {MenuItemEditDetails, ImageEditDetails},
        {MenuItemCheckSourceChannels, ImageCheckChannels},
        {MenuItemViewChannels, ImageConfigSummary},
        {MenuItemInputPins, ImageDevices},
        {MenuItemSetupLogging, ImageLogging},
        {MenuItemSetupDisplay, ImageDisplay},
        {MenuItemSetupAlarms, ImageAlarms},
        {MenuItemSendConfigurationToDash, ImageSendConfiguration},
        {MenuItemLoggingRetrieve, ImageGetLoggedData},
        {MenuItemZeroSensors, ImageZeroSensors},
        {MenuItemMonitorChannels, ImageMonitorChannels},
        {MenuItemSimulate, ImageSimulate},
        {MenuItemHelpTopics, ImageHelpTopics},
        {MenuItemGetDashConfiguration, ImageGetConfiguration},
    };
    // The icons are available only because CreateToolBar has already filled ImageListMenu.
    for (const auto& [item, index] : images)
        item->setIcon(ImageListMenu->Icon(index));

    // Replaces the bare "&About" from CreateMenus, so the caption ends with the application's
    // title.
    MenuItemAbout->setText(QStringLiteral("&About ") + Application().Title());
    MenuItemPinListbyPinNumber->setText(QStringLiteral("KVR Pin List by Pin &Number"));
    MenuItemPinListbyPinFunction->setText(QStringLiteral("KVR Pin List by &Function"));

    // These are the same seven menus that CreateMenus disabled, and the lists must match: a menu
    // missing here would stay grey, because addMenu registers no rule and UpdateMenuState never
    // touches it. The submenus of Online are absent because they were never disabled.
    for (QMenu* menu : {SubMenuFile, SubMenuInputs, SubMenuCalculations, SubMenuFunctions, SubMenuOnline, SubMenuTools,
                        SubMenuHelp})
        menu->menuAction()->setEnabled(true);
}

// Applies the rules to the items and then copies the result to the tool buttons. Nothing here
// watches for changes, so it has to be called again whenever the device configuration or
// SimulateForm is set or cleared. It uses the tool buttons too and therefore needs CreateToolBar
// to have run.
void TFormMain::UpdateMenuState()
{
    const bool config = GetDeviceConfig() != nullptr;
    // Idle means that no simulation window is held; it says nothing about whether a device is
    // connected.
    const bool idle = !SimulateForm;
    for (const MenuRule& rule : m_menuRules) {
        // With a configuration loaded and a simulation running, config is true and idle is false:
        // Save stays enabled, Get Logged Data is greyed, and Send Configuration is greyed because
        // it needs both. Always items keep whatever state they already have.
        switch (rule.Rule) {
        case Enabling::Always: break;
        case Enabling::Config: rule.Item->setEnabled(config); break;
        case Enabling::Idle: rule.Item->setEnabled(idle); break;
        case Enabling::ConfigAndIdle: rule.Item->setEnabled(config && idle); break;
        }
    }
    // Simulate and Close Simulate take turns in the menu. This has to follow the rule loop, which
    // does not handle visibility and skips Close Simulate altogether.
    MenuItemSimulate->setVisible(idle);
    MenuItemCloseSimulate->setVisible(!idle);
    MenuItemCloseSimulate->setEnabled(!idle);
    // Must come after the rules, because it copies their outcome; done earlier, the buttons would
    // show the previous state.
    for (const ToolButtonLink& link : m_toolButtons)
        link.Button->setEnabled(link.Item->isEnabled());
    // Set after the loop, so this button is on whatever state was copied from its menu item.
    SpeedButtonEditDetails->setEnabled(true);
}

// Replaces the recent-file items between the two history bars with the current history. The old
// items are removed first, so an empty or absent history also clears the menu. It can be called
// repeatedly; each call starts from the bars alone.
void TFormMain::RebuildHistoryMenu()
{
    // A snapshot of the menu: removing actions below does not shift the indexes in this list.
    const QList<QAction*> items = SubMenuFile->actions();
    const qsizetype start = items.indexOf(MenuItemStartHistoryBar);
    const qsizetype end = items.indexOf(MenuItemEndHistoryBar);
    // One test covers a missing bar as well as a wrong order, since a missing end bar gives -1,
    // which is below any valid start. Bars standing next to each other pass the test, and the loop
    // below then has nothing to remove.
    if (start < 0 || start >= end)
        return;
    // In the menu as CreateMenus builds it, the start bar is at 13. With three recent files the
    // end bar is at 17, and positions 14 to 16 go. removeAction only detaches an action; without
    // the delete, the old items would pile up as children of SubMenuFile.
    for (qsizetype i = start + 1; i < end; ++i) {
        SubMenuFile->removeAction(items[i]);
        delete items[i];
    }

    // The helper may not exist yet, which counts as an empty history. Past the next check history
    // is not null, and so DeviceConfigHelper is known to be set for the calls in the loop.
    THistoryList* history = DeviceConfigHelper ? DeviceConfigHelper->GetHistory() : nullptr;
    if (history == nullptr || history->GetCount() == 0) {
        // Only the start bar is hidden. The end bar stays, so one line still separates Exit from
        // the items above.
        MenuItemStartHistoryBar->setVisible(false);
        return;
    }
    // Needed because an earlier call with an empty history may have hidden the bar.
    MenuItemStartHistoryBar->setVisible(true);

    const std::vector<std::string>& names = history->GetNames();
    const int count = static_cast<int>(names.size());
    // Runs from the last entry to the first because each item is inserted directly after the start
    // bar and pushes the earlier ones down. With three entries the steps give 3, then 2 3, then 1
    // 2 3.
    for (int n = count - 1; n >= 0; --n) {
        const std::string& path = names[static_cast<std::size_t>(n)];
        // A file that is gone gets no item but keeps its number: if the second of four is missing,
        // the menu shows 1, 3 and 4. The entry itself stays in the history.
        if (!ProgramFileExists(path))
            continue;
        QString prefix;
        // The number shown is n + 1, and the digit after the & is the access key. An entry with n
        // = 2 in a list of four gives "&3"; in a list of ten it gets two leading spaces to line up
        // with the wider "10". For n = 9 the prefix is "1&0", since an access key is a single
        // character and 1 is already taken by the first entry.
        if (n <= 8)
            prefix = (count > 9 ? QStringLiteral("  &") : QStringLiteral("&")) + QString::number(n + 1);
        else
            prefix = QStringLiteral("1&0");
        // SubMenuFile owns the item until the next rebuild deletes it. It gets no enabling rule,
        // so recent files stay available during a simulation and with no configuration loaded.
        auto* item = new QAction(prefix + QStringLiteral(" ") + DeviceConfigHelper->HistoryDisplayName(path), SubMenuFile);
        item->setStatusTip(QStringLiteral("Opens the configuration file ") + AnsiToUnicode(path));
        // Stores the index into the history, counted from 0, and not the number in the caption.
        // HistoryItemClick reads it back, so the entry is found without parsing the text. It is
        // the position at the time of this rebuild; if the history changes, the menu has to be
        // rebuilt to match.
        item->setData(n);
        connect(item, &QAction::triggered, this, [this, item] { RunGuarded([this, item] { HistoryItemClick(item); }); });
        // The actions are read again on every pass, because insertAction places the item before a
        // given action and the one that follows the start bar changes with each insertion. There
        // is always a following action, since the end bar comes after the start bar.
        const QList<QAction*> now = SubMenuFile->actions();
        SubMenuFile->insertAction(now[now.indexOf(MenuItemStartHistoryBar) + 1], item);
    }
}

// Opens the history entry that belongs to the clicked item. The argument is a plain QObject, so it
// is cast first; anything that is not a QAction, null included, is ignored.
void TFormMain::HistoryItemClick(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    // The helper is tested again, as the click comes long after the rebuild that created the item.
    // The index goes on counted from 0: the item captioned 3 passes 2.
    if (item != nullptr && DeviceConfigHelper)
        DeviceConfigHelper->OpenHistoryItem(item->data().toInt());
}
