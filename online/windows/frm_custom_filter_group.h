#pragma once

#include <QDialog>

class CZeroSensorGroup;
class CZeroSensorMgr;
class QLineEdit;
class QPushButton;

// Names a zero-sensor group: not blank and unique among the manager's groups
// in any letter case. The name is stored only by an accepted OK.
class TFrmCustomFilterGroup : public QDialog {
public:
    static constexpr int kMaxNameLength = 20;

    TFrmCustomFilterGroup(CZeroSensorGroup* group, CZeroSensorMgr* manager, QWidget* owner);

    QLineEdit* EditGroupName;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CZeroSensorGroup* m_group;
    CZeroSensorMgr* m_manager;
    bool m_centred = false;
};
