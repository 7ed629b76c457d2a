#pragma once

#include "online/live_session.h"
#include "online/windows/start_on_show_dialog.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class CDeviceConfig;
class CMainFormDeviceConfigHelper;
class QLabel;
class QPushButton;
class QTimer;
class TFrameKVRZeroSensorsCustomTab;

// "Zero Sensors": zeroes sensors of the connected logger in a copy of the
// current configuration, which OK writes back. It works only while the
// device holds the configuration loaded on the PC, and offers Send or Get
// Configuration until it does.
class TFormKVRZeroSensors : public TStartOnShowDialog {
public:
    static constexpr int RawReadingCount = 456;
    static constexpr int kRefreshMs = 200;
    static constexpr int kHelpTopic = 1111;
    // Get Configuration runs that may leave the PC without a configuration
    // before the window gives up.
    static constexpr int kMaxEmptyGets = 3;

    TFormKVRZeroSensors(QWidget* owner, CMainFormDeviceConfigHelper* helper);
    ~TFormKVRZeroSensors() override;

    bool IsConfigurationChanged() const { return m_changed; }
    bool ChangesMade() const { return m_changed; }
    COnlineDeviceAccess& DeviceAccess() { return m_access; }
    CDeviceConfig* GetConfigCopy() const { return m_copy.get(); }

    TFrameKVRZeroSensorsCustomTab* CustomTab;
    QWidget* PageControl;
    QLabel* LabelStatus;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
    QTimer* TimerRefresh;

    void ButtonOKClick();
    void TimerRefreshTimer();

protected:
    void FormClose(bool ok) override;

private:
    void Start();
    bool CheckDeviceConfiguration();
    bool ReadDeviceConfigCrc(std::uint32_t& crc);
    bool ReadRawReadings();
    void ReadChannelValues();
    void Close() { done(QDialog::Rejected); }
    // True while nothing was zeroed or edited, so a lost device costs nothing.
    bool NothingToKeep() const;

    CMainFormDeviceConfigHelper* m_helper;
    std::unique_ptr<CDeviceConfig> m_copy;
    bool m_changed = false;
    bool m_closing = false;
    // The window's polls run on its session's worker.
    CLiveSession m_session;
    COnlineDeviceAccess& m_access = m_session.Access();
    std::vector<std::int32_t> m_raw;
    std::vector<std::int16_t> m_values;
};
