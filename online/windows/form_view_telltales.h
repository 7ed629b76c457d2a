#pragma once

#include "online/online_device_access.h"
#include "online/windows/online_config_reader.h"
#include "online/windows/start_on_show_dialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDeviceConfig;
class QPushButton;
class ReportCanvas;
class QTableWidget;

// "View Tell-tale Values": the tell-tale items of the logger's own
// configuration with the extreme values it recorded; clears and prints them.
class TFormViewTelltales : public TStartOnShowDialog {
public:
    static constexpr int kHelpTopic = 1109;
    static constexpr int kClearPolls = 40;
    static constexpr int kClearPollMs = 250;

    explicit TFormViewTelltales(QWidget* owner);
    ~TFormViewTelltales() override;

    void SetConfigReader(OnlineConfigReader reader) { m_reader = std::move(reader); }
    COnlineDeviceAccess& DeviceAccess() { return m_access; }

    QTableWidget* StringGrid1;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;
    QPushButton* ButtonClear;
    QPushButton* ButtonPrint;

    void ButtonClearClick();
    void ButtonPrintClick();

    // The report of the grid's body rows (four cells each), the last one
    // underlined.
    using ReportRow = std::array<std::string, 4>;
    static void WriteReport(ReportCanvas& report, const std::vector<ReportRow>& rows, const std::string& printed);

private:
    void Start();
    void InitGrid();
    void SetupGridColumns(int rows);
    // The 40 values; false when they could not be read.
    bool ReadValues();
    void FillItems();
    void FillValues();
    const std::uint8_t* Section() const;

    OnlineConfigReader m_reader;
    COnlineDeviceAccess m_access;
    std::unique_ptr<CDeviceConfig> m_config;
    std::array<std::int16_t, 40> m_values {};
    bool m_valuesRead = false;
};
