#pragma once

#include <QDialog>

namespace qrn {

// The status window: made hidden when the process starts, shown from the tray
// and hidden again instead of closed. Until the device list arrives it only
// says that it is not available yet.
class CDiscoveryDialog : public QDialog {
    Q_OBJECT

public:
    explicit CDiscoveryDialog(QWidget* parent = nullptr);

    // Shows the window normally (and, once the device list exists, fills it).
    void ShowWindow();
    void HideWindow();
};

} // namespace qrn
