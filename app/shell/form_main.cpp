/*
 * Runs the main window's life: the constructor builds the controls, helpers and handlers in a
 * fixed order, and posted messages carry on the start-up once events are delivered. Showing the
 * window fits it to the screen and posts the next start-up message. Closing asks the configuration
 * and then the simulation, drops the helpers and ends the program. After that DeviceConfigHelper
 * is null, which is why so many methods test it first. Event handlers run their work through
 * RunGuarded.
 */
#include "app/shell/form_main.h"

#include "app/dialogs/application.h"
#include "app/dialogs/command_line.h"
#include "app/dialogs/window_fit.h"
#include "comms/connection_manager.h"
#include "app/help/html_help.h"
#include "firmware/main_form_firmware_helper.h"
#include "app/shell/product_services.h"
#include "app/dialogs/startup_trace.h"
#include "app/controls/status_bar.h"
#include "online/simulate/live_channels_pane.h"
#include "app/controls/window_message.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/version_info.h"
#include "platform/ansi_text.h"
#include "platform/quarn_compression.h"
#include "workflow/main_form_device_config_helper.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusTipEvent>

TFormMain* FormMain = nullptr;

QIcon TImageList::Icon(int index) const
{
    // The range is tested before the cast to an unsigned index; -1 gives an empty icon instead of
    // a huge index.
    if (index < 0 || index >= Count())
        return QIcon();
    return m_icons[static_cast<std::size_t>(index)];
}

TFormMain::TFormMain(QWidget* owner, MainFormWiring wiring)
    : QMainWindow(owner), m_wiring(std::move(wiring))
{
    // 1. The designed window.
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Drops the first entry: {"p", "a"} leaves {"a"}.
    Arguments = ProcessArguments().mid(1);
    CreateComponents();
    CreateMenus();
    CreateToolBar();
    // The designed height is that of the inside, so the menu bar's height is added. The centred
    // work-area size further down replaces it.
    resize(1008, 664 + MainMenu->sizeHint().height());

    // 2. SingleInstance is named "OneInstance-" + the title; no helpers yet.
    IsFirstInstance = true;

    // 3.
    Application().SetOnException([this](const Exception& exception) { AppException(exception); });

    // 4.
    CQrnHtmlHelp::Open(DefaultHelpFilePath(), m_wiring.Help);
    CQrnHtmlHelp::SetWindowName("BHelp");

    // 5. Its result tells nothing the program acts on.
    QrnCompressionInit();

    // 6. and 7.
    IProductServices& product = *m_wiring.Product;
    // Created first because the configuration helper gets a plain pointer to it. The destructor
    // and FormClose therefore release them the other way round.
    FirmwareHelper = product.CreateFirmwareHelper();
    DeviceConfigHelper = product.CreateDeviceConfigHelper(*this, FirmwareHelper.get());

    // 8. and 9. A second copy carries on like the first; the start-up decides later.
    SingleInstance.SetName(product.GetSingleInstanceName());
    IsFirstInstance = SingleInstance.Check(false, false);
    if (IsFirstInstance)
        SetInstanceHandoverHandler([this](const std::vector<std::string>& arguments) { TakeHandedOverCommandLine(arguments); });

    // 10.
    Application().SetOnHint([this] { ApplicationHint(); });

    // 11.
    WindowRect rect;
    CenterRectOnWorkArea(1024, 720, rect);
    const QRect screen = WorkAreaRectToScreen(rect);
    resize(screen.width(), screen.height());
    move(screen.left(), screen.top());

    // 12. to 17.
    ShowBranding();
    SetupMenus();
    LayoutToolBar();
    DeviceConfigHelper->SetCurrentFileName(std::string());
    GetDeviceConnectionMgr().Load();
    // A second copy that hands its command line over talks to no device, so
    // it starts no discovery; one that works on its own registers then.
    if (IsFirstInstance)
        product.RegisterDiscoveryServiceTypes();

    // 18. to 20. Only the batch decision shows the window.
    Application().ShowMainForm = false;
    // Posted rather than called, so the batch arguments are handled only after the constructor has
    // finished.
    PostWindowMessage(this, WM_BATCH_ARGUMENTS, 0, 0);
    UpdateMenuState();
}

TFormMain::~TFormMain()
{
    // After a normal close the helpers are already gone and these resets do nothing; they matter
    // when the window is deleted without being closed.
    DeviceConfigHelper.reset();
    SimulateForm.reset();
    FirmwareHelper.reset();
    // This handler and the two Application handlers below capture this, so they must be removed
    // before the window is gone.
    if (IsFirstInstance)
        SetInstanceHandoverHandler(nullptr);
    SingleInstance.Close();
    // The help this window opened, with its windows, ends here, before the
    // application object does.
    CQrnHtmlHelp::Close();
    Application().SetOnException(nullptr);
    Application().SetOnHint(nullptr);
    // Leaves the global alone if another main window has taken it over since.
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::AppException(const Exception& exception)
{
    const QString caption = Application().Title() + QStringLiteral(" ") + AnsiToUnicode(GetFileVersionText());
    const QString text = QStringLiteral("A fatal error has occurred, the application will be terminated.\r\n")
                         + QStringLiteral("Please contact Quarn for assistance.\r\n\r\n")
                         + QStringLiteral("----- Error Details -----\r\n\r\n") + exception.Message();
    ShowMessageBox(text, caption, MB_OK | MB_ICONERROR);
    // Set before Terminate, so the program ends with the fatal error's code.
    Application().ExitCode = kFatalErrorExitCode;
    Application().Terminate();
}

void TFormMain::FormShow()
{
    // Centred by its inside: on a small screen the frame around it would
    // reach past the work area, with the status bar under the screen's edge.
    FitWindowToScreen(this);
    StartupTrace(QStringLiteral("main window at %1,%2 size %3x%4").arg(x()).arg(y()).arg(width()).arg(height()));
    FormResize();
    // Posted, so that the show in progress completes before the start-up work begins.
    PostWindowMessage(this, WM_MAINFORM_STARTUP, 0, 0);
}

void TFormMain::BringSimulationForward()
{
    QWidget* window = SimulateForm ? SimulateForm->Window() : nullptr;
    // A hidden or disabled window could not take the focus, so it is left as it is.
    if (window == nullptr || !window->isVisible() || !window->isEnabled())
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    window->setFocus();
}

bool TFormMain::FormCloseQuery()
{
    // A missing helper counts as consent. The simulation is asked only once the configuration has
    // agreed, and the file name is cleared only when both have, so a refused close leaves
    // everything named as before.
    bool canClose = DeviceConfigHelper ? DeviceConfigHelper->QueryCloseConfiguration() : true;
    if (canClose && SimulateForm) {
        BringSimulationForward();
        canClose = SimulateForm->CloseQuery();
    }
    if (canClose && DeviceConfigHelper)
        DeviceConfigHelper->SetCurrentFileName(std::string());
    return canClose;
}

void TFormMain::FormClose()
{
    DeviceConfigHelper.reset();
    FirmwareHelper.reset();
}

void TFormMain::WatchSimulationClose(ISimulationWindow& window)
{
    // The window tells this from inside its own update, which goes on once
    // it is heard: queued, and the window is deleted from the event loop.
    connect(
        &window.Pane(), &TLiveChannelsPane::Closed, this,
        [this](ISimulationWindow* closed) { RunGuarded([this, closed] { OnSimulateClosed(closed); }); },
        Qt::QueuedConnection);
}

void TFormMain::OnSimulateClosed(ISimulationWindow* window)
{
    // The notice is queued, so by now the window may be gone or replaced; the comparison keeps a
    // late notice from removing a newer one.
    if (SimulateForm && window == SimulateForm.get()) {
        // Released first, so SimulateForm is null at once and a close query no longer asks this
        // window, while deleteLater leaves the deletion to the event loop.
        ISimulationWindow* closed = SimulateForm.release();
        closed->Window()->hide();
        closed->Window()->deleteLater();
    }
    // The notice can also arrive after FormClose, when there is no helper left to refresh from.
    if (DeviceConfigHelper) {
        UpdateMenuState();
        RefreshChannelCheckStatus();
        ShowActiveConnection();
    }
}

CDeviceConfig* TFormMain::GetDeviceConfig()
{
    return DeviceConfigHelper ? DeviceConfigHelper->GetDeviceConfig() : nullptr;
}

QString TFormMain::GetApplicationTitle()
{
    return Application().Title();
}

void TFormMain::RefreshState()
{
    UpdateMenuState();
    RefreshChannelCheckStatus();
    ShowCaption();
}

void TFormMain::ShowCaption()
{
    // Until a caption has been set, the window title is left untouched.
    if (m_caption.isEmpty())
        return;
    const bool modified = DeviceConfigHelper && GetDeviceConfig() != nullptr && DeviceConfigHelper->IsModified();
    setWindowTitle(modified ? m_caption + QStringLiteral(" *") : m_caption);
}

bool TFormMain::event(QEvent* event)
{
    // Cast to int because the WM_ values are not enumerators of QEvent::Type.
    switch (static_cast<int>(event->type())) {
    case WM_BATCH_ARGUMENTS:
        RunGuarded([this] { HandleBatchArguments(); });
        return true;
    case WM_MAINFORM_STARTUP:
        RunGuarded([this] { ProcessStartup(); });
        return true;
    case QEvent::StatusTip:
        // Handled here so that the hint goes to Application; QMainWindow would look for a status
        // bar of its own.
        Application().SetHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    default:
        return QMainWindow::event(event);
    }
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window, and must not run the start-up again.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // The helpers are gone after the first accepted close, so a later one is let through without
    // asking again.
    if (m_closed) {
        event->accept();
        return;
    }
    // Starts as a refusal, so the window closes only when the query has actually answered yes.
    bool canClose = false;
    RunGuarded([this, &canClose] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    // Set before FormClose, so a close arriving meanwhile does not start a second query.
    m_closed = true;
    RunGuarded([this] { FormClose(); });
    event->accept();
    // Closing the main window ends the program.
    Application().Terminate();
}

void TFormMain::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Arrow keys carry no text and Enter carries an unprintable character; such keys go straight
    // to QMainWindow.
    if (text.size() != 1 || !text[0].isPrint()) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    QChar key = text[0];
    bool handled = false;
    RunGuarded([this, &key, &handled] { handled = FormKeyPress(key); });
    // Either a true result or a key turned null means the character is used up.
    if (handled || key.isNull())
        event->accept();
    else
        QMainWindow::keyPressEvent(event);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    // The bars are placed by hand whenever the client area changes size: in an area 600 high, a
    // status bar of 20 sits at 580. The event is still passed on, so the area handles its own
    // resize too.
    if (watched == ClientArea && event->type() == QEvent::Resize) {
        PanelToolAndBmpBar->setGeometry(0, 0, ClientArea->width(), PanelToolAndBmpBar->height());
        const int statusHeight = StatusBar->height();
        StatusBar->setGeometry(0, ClientArea->height() - statusHeight, ClientArea->width(), statusHeight);
        RunGuarded([this] { FormResize(); });
    }
    return QMainWindow::eventFilter(watched, event);
}
