#pragma once

#include "online/live_session.h"
#include "online/test_block.h"
#include "online/windows/data_binder.h"
#include "online/windows/form_config_mismatch.h"
#include "online/windows/start_on_show_dialog.h"

#include <functional>
#include <map>
#include <memory>

class CDeviceConfig;
class CMainFormDeviceConfigHelper;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

// "Test Auxiliary Outputs": drives single auxiliary outputs of the logger's
// display device and of up to two I/O expanders with a chosen duty cycle and
// frequency, through the test control block of area 15. The devices come
// from the configuration read from the logger. While a test runs a keep-alive
// goes every second; closing after anything was written resets the logger,
// which returns the outputs to their configured functions.
class TFormTestOutputs : public TStartOnShowDialog {
public:
    static constexpr int kHelpTopic = 1105;
    static constexpr int kKeepAliveMs = 1000;
    static constexpr int kEndPauseMs = 500;
    static constexpr std::uint16_t kClearFrequency = 100;
    using ConfigReader = std::function<bool(std::unique_ptr<CDeviceConfig>& config)>;

    // current: the configuration loaded on the PC, or null; helper: the main
    // window's Send and Get, or null.
    TFormTestOutputs(QWidget* owner, CDeviceConfig* current, CMainFormDeviceConfigHelper* helper);
    ~TFormTestOutputs() override;

    void SetConfigReader(ConfigReader reader) { m_reader = std::move(reader); }
    COnlineDeviceAccess& DeviceAccess() { return m_access; }
    const TestBlock& Block() const { return m_block; }
    bool IsKeepAliveActive() const { return m_keepAlive; }
    bool IsWritten() const { return m_written; }
    // The binder of a tab sheet, or null.
    CDataBinder* BinderOf(QWidget* sheet) const;

    QTabWidget* PageControl1;
    QWidget* TabSheetAV;
    QWidget* TabSheetExAV1;
    QWidget* TabSheetExAV2;
    OutputTestControls ControlsAV;
    OutputTestControls ControlsEx1;
    OutputTestControls ControlsEx2;
    QLabel* LabelExpander1Type;
    QLabel* LabelExpander2Type;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;
    QTimer* Timer1;

    void SetActiveOutput();
    void ClearAllOutputs();
    void RefreshActiveEditors();
    void Timer1Timer();

protected:
    void FormClose(bool ok) override;

private:
    QWidget* MakeTab(const QString& caption, const char* name, const char* suffix, OutputTestControls& controls,
                     QLabel** typeLabel);
    void Start();
    bool CheckConfiguration();
    void CreateBinders();
    CDataBinder* ActiveBinder() const;
    bool HasActiveOutputs() const;
    // The whole block, retried through the handler.
    bool WriteBlock();
    void WriteWholeBlock();
    void EndDeviceWork();

    ConfigReader m_reader;
    CDeviceConfig* m_current;
    CMainFormDeviceConfigHelper* m_helper;
    // The window's polls run on its session's worker.
    CLiveSession m_session;
    COnlineDeviceAccess& m_access = m_session.Access();
    std::unique_ptr<CDeviceConfig> m_config;
    TestBlock m_block;
    bool m_keepAlive = false;
    bool m_written = false;
    std::map<QWidget*, std::unique_ptr<CDataBinder>> m_binders;
};

// The mismatch question of the output test, which always works with the
// configuration in the logger: Send or Get through the main window, or go on.
class TFormTestOutputsConfigMismatch : public TFormConfigMismatch {
public:
    // Without a helper OK answers Ignore.
    TFormTestOutputsConfigMismatch(QWidget* owner, CMainFormDeviceConfigHelper* helper);

protected:
    int ApplyChoice() override;
    void SetupTexts() override;

private:
    CMainFormDeviceConfigHelper* m_helper;
};
