#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDeviceConfig;
class CZeroSensor;
class CZeroSensorGroup;
class CZeroSensorMgr;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The zeroing window's content: the zero-sensor groups of the configuration
// copy on the left, the selected group's sensors with method, setting and
// live value on the right. Edits change the live model; SaveToConfig writes
// the groups back into the copy.
class TFrameKVRZeroSensorsCustomTab : public QWidget {
public:
    explicit TFrameKVRZeroSensorsCustomTab(QWidget* owner);
    ~TFrameKVRZeroSensorsCustomTab() override;

    virtual void UpdateCurrentValues(const std::vector<std::int32_t>& raw, const std::vector<std::int16_t>& values);
    virtual void LoadFromConfig(CDeviceConfig* config);
    virtual bool SaveToConfig();

    CZeroSensorMgr* GetManager() const { return m_manager.get(); }
    // Count of zeroings and group or sensor edits since LoadFromConfig.
    int GetEditCount() const { return m_edits; }

    QListWidget* ListBxFilterGroup;
    QPushButton* BttnAddGroup;
    QPushButton* BttnChangeGroup;
    QPushButton* BttnDeleteGroup;
    QTreeWidget* ListView;
    QPushButton* ButtonAdd;
    QPushButton* ButtonChange;
    QPushButton* ButtonRemove;
    QPushButton* ButtonZero;
    QPushButton* ButtonZeroAll;

    void ButtonAddClick();
    void ButtonChangeClick() { ChangeSensor(); }
    void ButtonRemoveClick();
    void ButtonZeroClick();
    void ButtonZeroAllClick();
    void ListBxFilterGroupClick() { RefreshSensors(); }
    void BttnAddGroupClick();
    void BttnChangeGroupClick();
    void BttnDeleteGroupClick();

private:
    void ClearLists();
    void RefreshGroups(bool selectLast);
    void RefreshSensors();
    void AddSensorItem(CZeroSensor* sensor);
    void UpdateSensorItem(QTreeWidgetItem* row);
    void UpdateButtons();
    void ChangeSensor();
    CZeroSensorGroup* SelectedGroup() const;
    QTreeWidgetItem* SelectedRow() const;
    static CZeroSensor* SensorOf(const QTreeWidgetItem* row);
    QWidget* DialogOwner() const;

    QWidget* m_owner;
    CDeviceConfig* m_config = nullptr;
    std::unique_ptr<CZeroSensorMgr> m_manager;
    int m_edits = 0;
};
