#pragma once

#include "app/help/html_help.h"
#include "app/shell/logging_services.h"
#include "app/shell/main_form_services.h"
#include "app/shell/product_services.h"
#include "foundation/single_instance_check.h"
#include "online/simulate/simulate_device.h"
#include "online/simulate/simulation_window.h"
#include "workflow/main_form_view.h"

#include <QIcon>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CDeviceConfig;
class CMainFormDeviceConfigHelper;
class Exception;
class IMainFormFirmwareHelper;
class ISimulationWindow;
class QAction;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;
class TStatusBar;
class TWindowMessage;
struct WindowArgs;

// Private messages of the main window, all posted.
inline constexpr int WM_MAINFORM_STARTUP = 2024;
inline constexpr int WM_BATCH_ARGUMENTS = 2035;

// The menu and tool bar images, by index.
class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(QObject* parent = nullptr) : QObject(parent) {}

    void Add(const QIcon& icon) { m_icons.push_back(icon); }
    int Count() const { return static_cast<int>(m_icons.size()); }
    QIcon Icon(int index) const;

private:
    std::vector<QIcon> m_icons;
};

// Makes the Monitor Channels window over the device; null when it cannot be made.
using MonitorWindowMaker =
    std::function<std::unique_ptr<ISimulationWindow>(QWidget* owner, const SimulateDevice& device)>;
// The real one.
std::unique_ptr<ISimulationWindow> MakeMonitorWindow(QWidget* owner, const SimulateDevice& device);

// What the main window takes from outside itself: the program's own unless a
// test of the main window gives fakes (none owned).
struct MainFormWiring {
    IProductServices* Product = &KvrProductServices();
    IMainFormServices* Services = &ProgramMainFormServices();
    ILoggingServices* Logging = &ProgramLoggingServices();
    // What the Simulate and Monitor Channels windows run over; empty members
    // are the connected logger's.
    SimulateDevice Simulate;
    MonitorWindowMaker Monitor = &MakeMonitorWindow;
    // The help viewer of the program-wide help the window opens.
    HtmlHelpLoader Help = &LoadHtmlHelpViewer;
};

// The program's one main window: the menus and tool bar through which all
// work is reached, the branding panel and status bar, the start-up that
// continues through its private messages, and the objects that carry the
// program's state between operations (configuration helper, firmware helper,
// single-instance check, simulation window).
class TFormMain : public QMainWindow, public IMainFormView {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* owner = nullptr, MainFormWiring wiring = {});
    ~TFormMain() override;

    SingleInstanceCheck SingleInstance;
    bool IsFirstInstance = true;
    // Null after FormClose.
    std::unique_ptr<CMainFormDeviceConfigHelper> DeviceConfigHelper;
    // Released in FormClose.
    std::unique_ptr<IMainFormFirmwareHelper> FirmwareHelper;
    // The modeless simulation window while it is open.
    std::unique_ptr<ISimulationWindow> SimulateForm;
    // The process's arguments without the program's own path.
    QStringList Arguments;

    // Client area: tool bar panel, branding panel and status bar.
    QWidget* ClientArea;
    QWidget* PanelToolAndBmpBar;
    QWidget* PanelToolBar;
    QWidget* PanelBmpBar;
    QLabel* ToolbarLogo;
    QToolButton* SpeedButtonFileOpen;
    QToolButton* SpeedButtonFileSave;
    QToolButton* SpeedButtonEditDetails;
    QToolButton* SpeedButtonCheckSourceChannels;
    QToolButton* SpeedButtonChannelSummary;
    QFrame* BevelToolBarDiv1;
    QToolButton* SpeedButtonSetupInputPins;
    QToolButton* SpeedButtonSetupLogging;
    QToolButton* SpeedButtonSetupDisplay;
    QToolButton* SpeedButtonSetupAlarms;
    QFrame* BevelToolBarDiv2;
    QToolButton* SpeedButtonSendConfigToDash;
    QFrame* BevelToolBarDiv3;
    QToolButton* SpeedButtonZeroSensors;
    QToolButton* SpeedButtonMonitorActiveChannels;
    QToolButton* SpeedButtonSimulate;
    QFrame* BevelToolBarDiv4;
    QToolButton* SpeedButtonLoggingRetrieve;
    QToolButton* SpeedButtonGetConfig;
    QFrame* BevelToolBarDiv5;
    QToolButton* SpeedButtonHelpTopics;
    TStatusBar* StatusBar;
    QFrame* PanelCentreBitmap;
    QWidget* PanelBitmapBackground;
    QLabel* ImageCentreBitmap;
    QLabel* LabelCurrentConnection;
    QLabel* LabelNotForRelease;
    QLabel* LabelHexVersion;
    QLabel* LabelProgramVersion;

    QMenuBar* MainMenu;
    TImageList* ImageListMenu;
    QMenu* SubMenuFile;
    QAction* MenuItemFileNew;
    QAction* MenuItemFileOpen;
    QAction* MenuItemFileSave;
    QAction* MenuItemFileSaveAs;
    QAction* MenuItemEditDetails;
    QAction* MenuItemCheckSourceChannels;
    QAction* MenuItemEditConfigComments;
    QAction* MenuItemViewChannels;
    QAction* MenuItemImportFromUSB;
    QAction* MenuItemConvertLoggingImage;
    QAction* MenuItemStartHistoryBar;
    QAction* MenuItemEndHistoryBar;
    QAction* MenuItemExit;
    QMenu* SubMenuInputs;
    QAction* MenuItemInputPins;
    QAction* MenuItemSetupComms;
    QAction* MenuItemCanBusDiagnosticChannels;
    QMenu* SubMenuCalculations;
    QAction* MenuItemSetupLapTimeNumber;
    QAction* MenuItemSetupCalculatedSpeeds;
    QAction* MenuItemSetupLapGainLoss;
    QAction* MenuItemSetupGearDetection;
    QAction* MenuItemSetupFuelPrediction;
    QAction* MenuItemSetupMinMax;
    QAction* MenuItemSetupSpeedMinMax;
    QAction* MenuItemSetupAuxTables;
    QAction* MenuItemSetupTimers;
    QAction* MenuItemUserConditions;
    QAction* MenuItemSetupChannelAssigns;
    QAction* MenuItemSetupAdvancedMaths;
    QAction* MenuItemSetupBitCombine;
    QAction* MenuItemSetupPIDControl;
    QAction* MenuItemSetupRemoteControl;
    QMenu* SubMenuFunctions;
    QAction* MenuItemSetupLogging;
    QAction* MenuItemSetupDisplay;
    QAction* MenuItemSetupAlarms;
    QAction* MenuItemSetupShiftLights;
    QAction* MenuItemShiftLightModules;
    QAction* MenuItemSetupTelemetry;
    QAction* MenuItemSetupTelltales;
    QAction* MenuItemSetupEngineLog;
    QAction* MenuItemSetupDiagnosticLog;
    QAction* MenuItemSetupPreserves;
    QMenu* SubMenuOnline;
    QAction* MenuItemLoggingRetrieve;
    QAction* MenuItemSendConfigurationToDash;
    QAction* MenuItemGetDashConfiguration;
    QAction* MenuItemZeroSensors;
    QAction* MenuItemReferenceLap;
    QAction* MenuItemMonitorChannels;
    QAction* MenuItemSimulate;
    QAction* MenuItemCloseSimulate;
    QMenu* SubMenuOnlineView;
    QAction* MenuItemViewTelltales;
    QAction* MenuItemViewEngineLog;
    QAction* MenuItemViewDiagnosticLogs;
    QAction* MenuItemViewPreservedChannels;
    QAction* MenuItemViewRunningTotals;
    QMenu* SubMenuOnlineRetrieve;
    QAction* MenuItemGetTellTales;
    QAction* MenuItemEngineLogRetrieve;
    QAction* MenuItemSystemLogRetrieve;
    QMenu* SubMenuOnlineTest;
    QAction* MenuItemTestAnalogInputs;
    QAction* MenuItemTestAuxiliaryOutputs;
    QAction* MenuItemTestDisplay;
    QMenu* SubMenuOnlineMisc;
    QAction* MenuItemClearLogNoDownload;
    QAction* MenuItemViewSerialNumber;
    QAction* MenuItemChangeDisplayMode;
    QAction* MenuItemResetBeaconDefinitions;
    QAction* MenuItemUpgradeHEX;
    QAction* MenuItemSetPasswords;
    QMenu* SubMenuTools;
    QAction* MenuItemEditChannels;
    QAction* MenuItemConnectionSettings;
    QAction* MenuItemConnectedDevices;
    QAction* MenuItemOptions;
    QMenu* SubMenuHelp;
    QAction* MenuItemHelpTopics;
    QAction* MenuItemPinListbyPinNumber;
    QAction* MenuItemPinListbyPinFunction;
    QAction* MenuItemGEXPinList;
    QAction* MenuItemGEXPinListByNumber;
    QAction* MenuItemZGEXPinListByNumber;
    QAction* MenuItemZGEXPinList;
    QAction* MenuItemReadMe;
    QAction* MenuItemAbout;

    // Start-up, messages and close.
    void AppException(const Exception& exception);
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    // A simulation window agreed to close: the Simulate window is forgotten
    // and deleted from the event loop; any other is its opener's to delete.
    void OnSimulateClosed(ISimulationWindow* window);
    // The window's agreement to close reaches OnSimulateClosed from the event loop.
    void WatchSimulationClose(ISimulationWindow& window);
    CDeviceConfig* GetDeviceConfig();
    void RefreshState() override;

    // What the configuration helper needs of the window.
    QWidget* GetOwnerWidget() override { return this; }
    QString GetApplicationTitle() override;
    // The caption without the mark of unsaved changes, which messages take.
    QString GetCaption() override { return m_caption.isEmpty() ? windowTitle() : m_caption; }
    void SetCaption(const QString& caption) override
    {
        m_caption = caption;
        ShowCaption();
    }

    // Command line and batch modes.
    void HandleBatchArguments();
    void ProcessStartup();
    // A second copy hands its command line to the first and ends.
    void HandOverToFirstCopy();
    // The first copy runs a later copy's command line as its own start-up
    // would, opening the file as File > Open does.
    void TakeHandedOverCommandLine(const std::vector<std::string>& arguments);
    void PumpMessages();
    void PrintChannelSummary();

    // Menus and tool bar.
    void SetupMenus();
    void UpdateMenuState();
    void RebuildHistoryMenu() override;
    void ShowSendOutcome(const QString& text) override;
    void HistoryItemClick(QObject* sender);

    void MenuItemFileNewClick();
    void MenuItemFileOpenClick();
    void MenuItemFileSaveClick();
    void MenuItemFileSaveAsClick();
    void MenuItemEditDetailsClick();
    void MenuItemCheckSourceChannelsClick();
    void MenuItemEditConfigCommentsClick();
    void MenuItemViewChannelsClick();
    void MenuItemImportFromUSBClick();
    void MenuItemConvertLoggingImageClick();
    void MenuItemExitClick();
    void MenuItemLoggingRetrieveClick();
    void MenuItemSendConfigurationToDashClick();
    void MenuItemGetDashConfigurationClick();
    void MenuItemZeroSensorsClick();
    void MenuItemReferenceLapClick();
    void MenuItemMonitorChannelsClick();
    void MenuItemSimulateClick();
    void MenuItemCloseSimulateClick();
    void MenuItemGetTellTalesClick();
    void MenuItemEngineLogRetrieveClick();
    void MenuItemSystemLogRetrieveClick();
    void MenuItemClearLogNoDownloadClick();
    void MenuItemResetBeaconDefinitionsClick();
    void MenuItemUpgradeHEXClick();
    void MenuItemEditChannelsClick();
    void MenuItemConnectionSettingsClick();
    void MenuItemOptionsClick();
    void MenuItemHelpTopicsClick();
    void MenuItemReadMeClick();
    void MenuItemAboutClick();
    void MenuItemSetupBitCombineClick();
    // After the zero sensors window changed calibrations: offers to send them.
    void SensorsZeroed();

    // Display.
    void ShowBranding();
    static QColor ContrastTextColour(const QColor& colour);
    void FormResize();
    void LayoutToolBar();
    void ApplicationHint();
    void ShowActiveConnection();
    void RefreshChannelCheckStatus() override;
    // False when the key is left to the normal handling.
    bool FormKeyPress(QChar& key);

    // The brand picture built into the program.
    static QImage BrandLogoMain();

protected:
    // The window's message dispatch: the private messages go to their
    // handlers, everything else to the normal handling.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The caption, with " *" behind it while the configuration has unsaved changes.
    void ShowCaption();
    QString m_caption;

    enum class Enabling { Always, Config, Idle, ConfigAndIdle };
    struct MenuRule {
        QAction* Item;
        Enabling Rule;
    };
    struct ToolButtonLink {
        QToolButton* Button;
        QAction* Item;
    };

    void CreateComponents();
    void CreateMenus();
    void CreateToolBar();
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QString& hint,
                     Enabling rule, void (TFormMain::*handler)());
    QAction* AddSeparator(QMenu* menu, const char* name = nullptr);
    QToolButton* AddToolButton(const char* name, const QString& hint, QAction* item);
    QFrame* AddDivider(const char* name);
    void RunSetup(std::unique_ptr<QDialog> (*make)(const WindowArgs&));
    void RunModal(std::unique_ptr<QDialog> (*make)(const WindowArgs&));
    // True when the retrieval did its work.
    bool RunRetrieval(int flags, bool cancellable);
    void ShowHelpTopic(int topic);
    void BringSimulationForward();
    void SelectStartConnection(const std::string& name);
    // The switches' work in their order; the exit code of the first not done.
    int RunStartSwitches(const std::vector<std::string>& arguments);

    std::vector<MenuRule> m_menuRules;
    std::vector<ToolButtonLink> m_toolButtons;
    // The tool bar's buttons and dividers in their order.
    std::vector<QWidget*> m_toolBarOrder;
    MainFormWiring m_wiring;
    bool m_closed = false;
};

// The one main window; other subsystems reach it here.
extern TFormMain* FormMain;
