/*
 * Turns tray activity into mouse message numbers that OnTrayNotify alone acts on, by showing the
 * window or opening the menu. A chosen menu entry reaches OnTrayCommand through the number stored
 * in its action. Open then travels back as a posted CTrayNotifyEvent, which event() hands to
 * OnTrayNotify as a double click, while Exit only emits quitRequested.
 */
#include "service/process/message_window.h"

#include "service/common/resource_strings.h"
#include "service/process/clamp_popup.h"
#include "service/process/tray_icon_image.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

namespace qrn {

namespace {

QString MenuText(std::uint32_t id)
{
    return QString::fromStdWString(LoadResourceString(id));
}

} // namespace

CDiscoveryMessageWindow::CDiscoveryMessageWindow(QWidget* parent) : CDiscoveryDialog(parent)
{
}

CDiscoveryMessageWindow::~CDiscoveryMessageWindow() = default;

bool CDiscoveryMessageWindow::AddTrayIcon()
{
    const QIcon icon = MakeDiscoveryIcon();
    // Set before the tray check, so the window has its icon even when the result is false.
    setWindowIcon(icon);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // A repeated call keeps the existing icon and its one connection, and only shows it again.
    if (!m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(icon, this);
        m_trayIcon->setToolTip(QStringLiteral("Quarn Device Discovery"));
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, &CDiscoveryMessageWindow::OnTrayActivated);
    }
    m_trayIcon->show();
    return true;
}

void CDiscoveryMessageWindow::DeleteTrayIcon()
{
    delete m_trayIcon;
    // Cleared so that a second call deletes nothing and AddTrayIcon can make a new icon.
    m_trayIcon = nullptr;
}

void CDiscoveryMessageWindow::OnTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Other reasons, such as a single left click, are ignored.
    if (reason == QSystemTrayIcon::DoubleClick)
        OnTrayNotify(kLeftButtonDoubleClick);
    else if (reason == QSystemTrayIcon::Context)
        OnTrayNotify(kRightButtonDown);
}

int CDiscoveryMessageWindow::OnTrayNotify(int mouseMessage)
{
    switch (mouseMessage) {
    case kLeftButtonDoubleClick:
        if (!isVisible())
            ShowWindow();
        raise();
        activateWindow();
        break;
    case kRightButtonDown:
    case kContextMenu: {
        // One menu at a time.
        if (m_trayMenu || !BuildTrayMenu())
            break;
        const QPoint cursor = QCursor::pos();
        // Bottom-aligned at the cursor, as menus above a panel open.
        const QPoint at(ClampPopupX(cursor.x(), cursor.y()), cursor.y() - m_trayMenu->sizeHint().height());
        // Returns at once, so the menu has to outlive this call; its aboutToHide handler disposes
        // of it.
        m_trayMenu->popup(at);
        break;
    }
    default:
        break;
    }
    return 0;
}

bool CDiscoveryMessageWindow::BuildTrayMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("TrayMenu"));
    QAction* open = menu->addAction(MenuText(IDS_TRAY_OPEN));
    open->setObjectName(QStringLiteral("MenuItemOpen"));
    open->setData(kCommandOpen);
    menu->setDefaultAction(open);
    menu->addSeparator();
    QAction* exit = menu->addAction(MenuText(IDS_TRAY_EXIT));
    exit->setObjectName(QStringLiteral("MenuItemExit"));
    exit->setData(kCommandExit);
    // While the window shows, its own Exit, which asks first, is the way out.
    exit->setEnabled(!isVisible());
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { OnTrayCommand(action->data().toInt()); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
        if (m_trayMenu == menu)
            m_trayMenu = nullptr;
        // Deferred, because the menu is still emitting its own signal here and its actions may yet
        // be needed for triggered.
        menu->deleteLater();
    });
    m_trayMenu = menu;
    return true;
}

void CDiscoveryMessageWindow::OnTrayCommand(int command)
{
    if (command == kCommandOpen)
        QCoreApplication::postEvent(this, new CTrayNotifyEvent(kLeftButtonDoubleClick));
    else if (command == kCommandExit)
        emit quitRequested();
}

bool CDiscoveryMessageWindow::event(QEvent* event)
{
    // The type number is what makes the cast below valid; other events go on to the base class.
    if (event->type() == CTrayNotifyEvent::kType) {
        OnTrayNotify(static_cast<CTrayNotifyEvent*>(event)->MouseMessage());
        return true;
    }
    return CDiscoveryDialog::event(event);
}

} // namespace qrn
