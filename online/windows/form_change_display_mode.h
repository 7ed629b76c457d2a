#pragma once

#include "online/online_device_access.h"
#include "online/windows/start_on_show_dialog.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;

// "Change Display Mode": shows the dash display's mode (RACE, PRACTICE,
// WARMUP) of the connected logger and switches it. Works on the device only.
class TFormChangeDisplayMode : public TStartOnShowDialog {
public:
    static constexpr int kHelpTopic = 1091;
    static constexpr int kModeArea = 11;
    static constexpr std::uint32_t kModeOffset = 2;
    static constexpr int kModeCount = 3;

    explicit TFormChangeDisplayMode(QWidget* owner);

    COnlineDeviceAccess& DeviceAccess() { return m_access; }
    // The checked item, -1 for none.
    int ItemIndex() const;

    QGroupBox* RadioGroup1;
    QButtonGroup* RadioButtons;
    QPushButton* ButtonOk;
    QPushButton* ButtonHelp;

    void RadioGroup1Click();

private:
    void ReadMode();
    bool TransferMode(bool write);
    void SetItemIndex(int index);

    COnlineDeviceAccess m_access;
    bool m_busy = false;
};
