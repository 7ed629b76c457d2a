#pragma once

#include "service/ui/discovery_dialog.h"

#include <QEvent>
#include <QSystemTrayIcon>

class QMenu;

namespace qrn {

// The tray's posted notification: the mouse message it carries.
class CTrayNotifyEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(1025);
    explicit CTrayNotifyEvent(int mouseMessage) : QEvent(kType), m_mouseMessage(mouseMessage) {}
    int MouseMessage() const { return m_mouseMessage; }

private:
    int m_mouseMessage;
};

// The hidden status window as the program's main window, with the tray icon
// and its menu: a double click or "Open..." shows the window; "Exit", greyed
// while the window is visible, ends the service at once.
class CDiscoveryMessageWindow : public CDiscoveryDialog {
    Q_OBJECT

public:
    // The mouse messages the tray reports.
    static constexpr int kLeftButtonDoubleClick = 515;
    static constexpr int kRightButtonDown = 516;
    static constexpr int kContextMenu = 123;
    // The menu's commands.
    static constexpr int kCommandOpen = 991;
    static constexpr int kCommandExit = 992;

    explicit CDiscoveryMessageWindow(QWidget* parent = nullptr);
    ~CDiscoveryMessageWindow() override;

    // Adds the icon with the tip "Quarn Device Discovery" and gives the window
    // the same icon; false when the desktop has no tray.
    bool AddTrayIcon();
    void DeleteTrayIcon();

    // One tray mouse message; always answers 0.
    int OnTrayNotify(int mouseMessage);
    // False when no menu can be made.
    bool BuildTrayMenu();
    // The menu while it is open, else null.
    QMenu* TrayMenu() const { return m_trayMenu; }

signals:
    void quitRequested();

protected:
    bool event(QEvent* event) override;

private:
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void OnTrayCommand(int command);

    QSystemTrayIcon* m_trayIcon = nullptr;
    QMenu* m_trayMenu = nullptr;
};

} // namespace qrn
