#pragma once

#include "online/live_session.h"
#include "online/windows/online_config_reader.h"
#include "online/windows/start_on_show_dialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDeviceConfig;
class IQuarnDevice;
class ITestInputsPin;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TestInputsModel;

// "Test Inputs": the live reading of every input pin of the connected logger
// and its CAN devices, in engineering units, five times a second. The
// devices and pins come from the configuration read from the logger itself.
class TFormKVRTestInputs : public TStartOnShowDialog {
public:
    static constexpr int RawReadingsPerDevice = 57;
    static constexpr int RawReadingCount = 8 * RawReadingsPerDevice;
    static constexpr int kPollMs = 200;
    static constexpr int kSplitterMinSize = 100;
    static constexpr int kDefaultSplitterPosition = 157;
    // Tree images.
    enum Image { ImageLogger = 0, ImageDevice = 1, ImageDisplay = 2 };
    // The logger's configuration, or false; tests read their own.
    using ConfigReader = OnlineConfigReader;

    explicit TFormKVRTestInputs(QWidget* owner);
    ~TFormKVRTestInputs() override;

    void SetConfigReader(ConfigReader reader) { m_reader = std::move(reader); }
    COnlineDeviceAccess& DeviceAccess() { return m_access; }

    // The rows of the list in their shown order.
    const std::vector<ITestInputsPin*>& ShownPins() const { return m_shown; }
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_descending; }
    int LeftPanelWidth() const;
    // Clamped by the splitter's limits.
    void SetLeftPanelWidth(int width);

    QTreeWidget* TreeView1;
    QSplitter* Splitter;
    QTableView* ListViewValues;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;
    QTimer* TimerGrabValues;

    void ListViewValuesColumnClick(int column);
    void TimerGrabValuesTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PlaceOnFirstShow() override;
    void FormClose(bool ok) override;

private:
    void Start();
    void BuildTree();
    void AddDevice(IQuarnDevice* device, QTreeWidgetItem* parent);
    void RebuildShownList();
    void AppendPins(QTreeWidgetItem* item);
    void Sort();
    bool GrabValues();
    int SplitterRule(int width) const;
    void RestoreLayout();
    void SaveLayout();

    ConfigReader m_reader;
    // The window's polls run on its session's worker.
    CLiveSession m_session;
    COnlineDeviceAccess& m_access = m_session.Access();
    std::unique_ptr<CDeviceConfig> m_config;
    std::vector<std::int32_t> m_raw;
    // Every node's rows, owned; a node's data is the index of its list.
    std::vector<std::vector<ITestInputsPin*>> m_lists;
    std::vector<ITestInputsPin*> m_shown;
    int m_sortColumn = 0;
    bool m_descending = false;
    TestInputsModel* m_model;
    QWidget* m_panelSplit;
    QWidget* m_panelLeft;
};
