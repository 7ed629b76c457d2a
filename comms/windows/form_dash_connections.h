#pragma once

#include <QDialog>

#include <memory>
#include <vector>

class CDeviceConnectionInfo;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// "Connection Settings": the user's connections, added, changed, removed and
// one marked active, on copies; OK hands the copies to the process-wide list
// and saves it, Cancel leaves the list as it was.
class TFormDashConnections : public QDialog {
public:
    static constexpr int kHelpContext = 1115;

    explicit TFormDashConnections(QWidget* owner);
    ~TFormDashConnections() override;

    void ButtonAddConnectionClick();
    void ButtonChangeConnectionClick();
    void ButtonRemoveConnectionClick();
    void ButtonMakeActiveClick();
    void ButtonOkClick();

    // The working list and its active record (null for none).
    int GetWorkingCount() const { return static_cast<int>(m_working.size()); }
    CDeviceConnectionInfo* GetWorking(int index) const { return m_working[static_cast<std::size_t>(index)].get(); }
    CDeviceConnectionInfo* GetActive() const { return m_active; }

    QGroupBox* GroupBox1 = nullptr;
    QTreeWidget* ListViewConnections = nullptr;
    QPushButton* ButtonAddConnection = nullptr;
    QPushButton* ButtonChangeConnection = nullptr;
    QPushButton* ButtonRemoveConnection = nullptr;
    QPushButton* ButtonMakeActive = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillList();
    void RedrawRows();
    void SelectRow(int index);
    CDeviceConnectionInfo* SelectedRecord() const;
    int SelectedIndex() const;
    void AddRecord(std::unique_ptr<CDeviceConnectionInfo> record);

    std::vector<std::unique_ptr<CDeviceConnectionInfo>> m_working;
    CDeviceConnectionInfo* m_active = nullptr;
};
