#pragma once

#include "online/engine_log_histogram.h"
#include "online/online_device_access.h"
#include "online/windows/online_config_reader.h"
#include "online/windows/start_on_show_dialog.h"
#include "config/records/engine_log_records.h"

#include <array>
#include <cstdint>
#include <memory>

class CDeviceConfig;
class CGraphInteraction;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QTabWidget;

// "View Engine Log": the four engine logs of the connected logger, one tab
// each, with running time, revolutions, the running-time histogram over RPM
// and the log's condition. Clears, prints, saves and loads them.
class TFormViewEngineLog : public TStartOnShowDialog {
public:
    static constexpr int kHelpTopic = 1108;
    static constexpr int kLogs = engine_log::kLogs;
    static constexpr int kAllLogs = -1;
    static constexpr int kClearPolls = 40;
    static constexpr int kClearPollMs = 250;
    static constexpr std::uint32_t kLogsBytes = kLogs * sizeof(ENGINE_LOG_DATA);
    static constexpr std::uint32_t kCopyOffset = 408;

    explicit TFormViewEngineLog(QWidget* owner);
    ~TFormViewEngineLog() override;

    void SetConfigReader(OnlineConfigReader reader) { m_reader = std::move(reader); }
    COnlineDeviceAccess& DeviceAccess() { return m_access; }
    const std::array<ENGINE_LOG_DATA, kLogs>& Records() const { return m_records; }
    const engine_log_view::HISTOGRAM_RANGE& Range() const { return m_range; }

    // The controls of log 0 to 3; another index raises Exception "Bad Engine
    // Log index ...".
    QLabel* RunningTimeLabel(int log) const;
    QLabel* RevolutionsLabel(int log) const;
    QLabel* LogImage(int log) const;
    QLabel* ConditionText(int log) const;
    CGraphInteraction& Graph(int log) const;
    QPushButton* PrintButton(int log) const;
    QPushButton* ClearButton(int log) const;

    double CountsToSeconds(std::uint32_t count) const;
    std::string RunningTimeText(const ENGINE_LOG_DATA& record) const;
    bool FindHistogramRange(const ENGINE_LOG_DATA& record);
    // On screen the graph's zoom and pan move the bars; the printout has none.
    void DrawHistogram(QPainter& canvas, const engine_log_view::Rect& area, bool printing,
                       const ENGINE_LOG_DATA& record, CGraphInteraction* graph = nullptr);
    void DrawNoPoints(QPainter& canvas, const engine_log_view::Rect& area, bool printing);
    void PaintLogImage(const ENGINE_LOG_DATA& record, QLabel* image);

    QTabWidget* PageControl1;
    QWidget* ButtonPanel;
    QPushButton* ButtonPrintAll;
    QPushButton* ButtonClearAll;
    QPushButton* ButtonLoad;
    QPushButton* ButtonSaveAs;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;

    void ButtonClearClick(int log);
    void ButtonClearAllClick();
    void ButtonPrintClick(int log);
    void ButtonPrintAllClick();
    void ButtonSaveAsClick();
    void ButtonLoadClick();

private:
    struct LogControls {
        QWidget* Tab;
        QGroupBox* Group;
        QLabel* RunningTime;
        QLabel* Revolutions;
        QWidget* Panel;
        QLabel* Image;
        QLabel* Memo;
        QPushButton* Print;
        QPushButton* Clear;
        CGraphInteraction* Graph;
    };
    const LogControls& Controls(int log) const;

    void ReadFromDevice();
    void ReadLogs();
    void ShowLogs();
    void ShowCondition(QLabel* memo, int log);
    // The log's picture on any painter: the screen's image or a saved one.
    void PaintLog(QPainter& canvas, int log, const QSize& size);
    bool CheckEngineLogPassword();
    void ClearEngineLogs(int log);
    void PrintEngineLogs(int log);
    bool PrintEngineLog(const ENGINE_LOG_DATA& record, const ENGINE_LOGS& setup);
    bool LogInUse(const ENGINE_LOG_SECTION& section, int log) const;

    OnlineConfigReader m_reader;
    COnlineDeviceAccess m_access;
    std::unique_ptr<CDeviceConfig> m_config;
    std::array<std::uint8_t, 128> m_passwords {};
    std::array<ENGINE_LOG_DATA, kLogs> m_records {};
    engine_log_view::HISTOGRAM_RANGE m_range;
    std::array<LogControls, kLogs> m_logs {};
};
