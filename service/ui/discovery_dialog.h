#pragma once

#include "service/common/ref_counted.h"
#include "service/engine/discovery_events.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QSizeGrip;
class QTabWidget;

namespace qrn {

class CLogo;
class CQrnDiscovery;

// The status window: what the engine sees, one row per device location, and
// the mDNS library's log lines. Made hidden when the process starts, shown
// from the tray and hidden again instead of closed. Its controls carry their
// resource numbers as object names ("201", "202", ...).
//
// Engine events and log lines arrive on other threads; each is handed to
// the window's thread as a queued call in the order raised, so no other
// thread ever waits for the window's thread, and the window's thread may
// take the fan-out lock (adding and removing its sink) at any time.
class CDiscoveryDialog : public QDialog, public IDiscoveryEvents, public IDiscoveryLogEvent {
    Q_OBJECT

public:
    class CView;

    explicit CDiscoveryDialog(QWidget* parent = nullptr);
    ~CDiscoveryDialog() override;

    // Listens to the engine, fills the device list and shows the window.
    void ShowWindow();
    // Stops listening, empties the device list and hides the window.
    void HideWindow();

    CView& View() { return *m_view; }

    // Exit asks first; on Yes the window hides and the process ends with 0.
    void OnExit();
    void OnHide();

    // Engine thread.
    void OnDevicesChanged() override {}
    void OnDeviceAdded(const char*, const char*) override {}
    void OnDeviceRemoved(const char*, const char*) override {}
    void OnDeviceLocationAdded(const char* type, const char* name, const char* location) override;
    void OnDeviceLocationResolved(const char* type, const char* name, const char* location) override;
    void OnDeviceLocationRemoved(const char* type, const char* name, const char* location) override;
    // Any thread.
    void OnLog(std::int32_t level, const char* text) override;

protected:
    // The close box and Escape hide the window.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // How a control follows the window's size.
    enum Follow { kFixed = 0, kMoveX = 1, kMoveY = 2, kGrowX = 4, kGrowY = 8 };
    struct CAnchor {
        QWidget* widget;
        QRect initial;
        int follow;
    };

    void InitControls();
    void SetTitle();
    void InitWarningIcon();
    void Place(QWidget* widget, const QRect& rect, int follow);
    // Runs the change on the window's thread, unless the window has been
    // shown or hidden since the event was raised.
    void PostLocationChange(std::function<void()> change);

    QLabel* m_title = nullptr;
    QLabel* m_warningIcon = nullptr;
    CLogo* m_logo = nullptr;
    QTabWidget* m_tabs = nullptr;
    QSizeGrip* m_grip = nullptr;
    std::unique_ptr<CView> m_view;
    std::vector<CAnchor> m_anchors;
    QSize m_initialSize;
    // Held while the window is a sink of its events, so the sink is always
    // removed from the engine it was added to.
    CRef<CQrnDiscovery> m_engine;
    bool m_listening = false;
    // Changes with every show and hide; events raised before are dropped.
    std::atomic<unsigned> m_session{0};
};

} // namespace qrn
