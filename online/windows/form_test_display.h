#pragma once

#include "app/dialogs/setup_dialog.h"
#include "online/online_device_access.h"
#include "online/test_block.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

// "Test Display": lights the chosen elements of the logger's dash display
// through the display part of the test control block, so that every segment
// can be checked. Needs no configuration.
class TFormTestDisplay : public TSetupDialog {
public:
    static constexpr int kHelpTopic = 1106;
    static constexpr std::uint16_t kBarGraphLevel = 100;
    static constexpr std::uint16_t kElementLevel = 800;
    static constexpr int kElementCount = TestBlock::DisplayLevelCount;

    explicit TFormTestDisplay(QWidget* owner);

    COnlineDeviceAccess& DeviceAccess() { return m_access; }
    bool IsRunning() const { return m_running; }
    bool IsWritten() const { return m_written; }

    QGroupBox* GroupBox1;
    QCheckBox* CheckBoxBarGraph;
    QCheckBox* CheckBoxBarGraphTicks;
    QCheckBox* CheckBoxAlpha;
    QCheckBox* CheckBoxLeftNum;
    QCheckBox* CheckBoxRightNum;
    QCheckBox* CheckBoxTopNum;
    QCheckBox* CheckBoxGear;
    QCheckBox* CheckBoxMode;
    QPushButton* ButtonToggle;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;

    // An all-zero block with the enable word and the level of every checked
    // element.
    void FillTestBlock(TestBlock& block) const;
    // The whole block, each try over a comms object of its own; false when
    // the user gave up.
    bool WriteTestBlock(const TestBlock& block);
    void ButtonToggleClick();
    void CheckBoxClick();

protected:
    void FormClose(bool ok) override;

private:
    // In block order, from offset 70.
    std::array<QCheckBox*, kElementCount> Elements() const;

    COnlineDeviceAccess m_access;
    bool m_running = false;
    bool m_written = false;
};
