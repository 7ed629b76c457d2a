#pragma once

#include "online/live_session.h"
#include "online/running_total_ref.h"
#include "online/windows/start_on_show_dialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDeviceConfig;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

// "Running Totals": the logger's fuel used, total fuel used, lap counters, lap
// and trip distances and odometer, four times a second, with their resets and
// presets. Which totals there are comes from the logger's own configuration.
class TFormViewRunningTotals : public TStartOnShowDialog {
public:
    static constexpr int kHelpTopic = 1097;
    static constexpr int kRefreshMs = 250;
    static constexpr int kTakeLimitMs = 10000;
    // Area 11: the odometer ring, its slot index and the preset copies.
    static constexpr int kTotalsArea = 11;
    static constexpr std::uint32_t kOdometerRingOffset = 24;
    static constexpr std::uint32_t kOdometerSlotOffset = 7528;
    static constexpr std::uint32_t kTripDistanceOffset = 56;
    static constexpr std::uint32_t kFuelUsedOffset = 88;
    static constexpr std::uint32_t kTotalFuelUsedOffset = 272;
    static constexpr int kOdometerSlots = 8;

    enum Total { FuelUsed, TotalFuelUsed, LapCounter1, LapCounter2, LapDistance, TripDistance, Odometer, kTotalCount };
    // The logger's configuration, or false; tests read their own.
    using ConfigReader = std::function<bool(std::unique_ptr<CDeviceConfig>& config)>;

    explicit TFormViewRunningTotals(QWidget* owner);
    ~TFormViewRunningTotals() override;

    void SetConfigReader(ConfigReader reader) { m_reader = std::move(reader); }
    COnlineDeviceAccess& DeviceAccess() { return m_access; }
    const RUNNING_TOTAL_REF& GetRef(Total total) const { return m_refs[total]; }
    std::uint32_t GetSerialNumber() const { return m_serial; }

    std::array<QGroupBox*, kTotalCount> Groups;
    std::array<QLabel*, kTotalCount> CurrentValueLabels;
    std::array<QLabel*, kTotalCount> ValueLabels;
    std::array<QPushButton*, kTotalCount> ResetButtons;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;
    QTimer* Timer1;

    void Timer1Timer();
    void ButtonResetClick(Total total);

protected:
    void FormClose(bool ok) override;

private:
    void Start();
    void ShowConfiguredTotals();
    bool ConnectAndRead();
    void RefreshValues();
    void ShowTotal(Total total, const std::vector<std::int16_t>& values, std::uint32_t odometer);
    void ResetCounter(std::uint32_t controlOffset, std::uint16_t command, const QString& name);
    void Preset(Total total);
    void SetTotal(std::uint32_t totalsOffset, std::uint32_t value, std::uint32_t controlOffset,
                  std::uint16_t command);
    void ResetOdometer(std::uint32_t initial);
    // Writes the command word, then waits for the logger to take it.
    bool CommandTaken(std::uint32_t controlOffset, std::uint16_t command);
    void WriteCopies(std::uint32_t totalsOffset, std::uint32_t value);
    void WriteCommand(std::uint32_t controlOffset, std::uint16_t command);
    void StartRefresh();

    ConfigReader m_reader;
    // The window's polls run on its session's worker.
    CLiveSession m_session;
    COnlineDeviceAccess& m_access = m_session.Access();
    std::unique_ptr<CDeviceConfig> m_config;
    std::array<RUNNING_TOTAL_REF, kTotalCount> m_refs {};
    std::uint32_t m_serial = 0;
    bool m_closing = false;
};
