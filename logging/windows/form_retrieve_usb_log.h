#pragma once

#include "platform/removable_volumes.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QTimer;
class TQuarnLabel;
class TStdButton;
class TStdCheckBox;
class TStdComboBox;

// One item of the drive list.
struct CDriveInfo {
    CDriveInfo(const QString& drive, bool hasLog) : m_Drive(drive), m_HasLog(hasLog) {}
    QString m_Drive;
    bool m_HasLog;
};

// Picks the removable drive that holds a logger's USB log and whether the
// log is erased after the import. The list follows volumes as they are
// mounted and unmounted while the window is open.
class TFormRetrieveUSBLog : public QDialog {
    Q_OBJECT
public:
    // The drives listed are the volumes' (the system's unless a test gives its own).
    explicit TFormRetrieveUSBLog(QWidget* owner, RemovableVolumeSource volumes = &RemovableVolumes);
    ~TFormRetrieveUSBLog() override;

    QString DrivePath() const { return m_SelectedDrive; }
    bool EraseAfterRetrieve() const { return m_EraseLog; }

    void FillDriveList();
    void UpdateDriveInfo();
    void ComboBoxUSBDevicesChange();
    void ButtonOKClick();
    void ButtonHelpClick();
    // Rebuilds the list when the mounted volumes changed since the last look.
    void PollVolumes();

    int HelpContext = 1155;

    TStdComboBox* ComboBoxUSBDevices;
    TQuarnLabel* LabelInfo;
    TStdCheckBox* CheckBoxEraseLog;
    TStdButton* ButtonOK;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

private:
    int m_SelectedIndex = -1;
    std::unique_ptr<CDriveInfo> m_SelectedInfo;
    QString m_SelectedDrive;
    bool m_EraseLog = true;
    std::vector<std::unique_ptr<CDriveInfo>> m_items;
    RemovableVolumeSource m_volumes;
    std::vector<QString> m_seenVolumes;
    QTimer* m_poll;
};
