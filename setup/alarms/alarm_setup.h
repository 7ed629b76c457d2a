#pragma once

#include "app/dialogs/setup_dialog.h"
#include "setup/alarms/alarm_section.h"

#include <QIcon>
#include <QList>

class CDeviceConfig;
class CListViewFormState;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TListView;

// The configuration's alarms, listed in the order the logger checks them,
// with the warning light output and the acknowledge button input they share.
// Edits a copy of the whole section that OK writes back.
class TFormAlarmSetup : public TSetupDialog {
    Q_OBJECT
public:
    TFormAlarmSetup(CDeviceConfig* config, QWidget* owner);
    ~TFormAlarmSetup() override;

    void ButtonAddAlarmClick();
    void ButtonChangeAlarmClick();
    void ButtonClearAlarmClick();
    void ButtonRemoveAllClick();
    void ButtonMoveUpClick();
    void ButtonMoveDownClick();
    void CheckBoxChanWarningClick();
    void ButtonSelectWarningChanClick();
    void CheckBoxChanAcknowledgeClick();
    void ButtonSelectAcknowledgeChanClick();
    void ButtonOkClick();
    void FormShow() override;
    // The list row (0 upwards) the buttons act on.
    void SelectRow(int row);

    const ALARM_SECTION& Section() const { return m_section; }

    QLabel* LabelTableSpace;
    TListView* ListViewAlarms;
    QPushButton* ButtonAddAlarm;
    QPushButton* ButtonChangeAlarm;
    QPushButton* ButtonClearAlarm;
    QPushButton* ButtonRemoveAll;
    QPushButton* ButtonMoveUp;
    QPushButton* ButtonMoveDown;
    QCheckBox* CheckBoxChanWarning;
    QLineEdit* EditChanWarning;
    QPushButton* ButtonSelectWarningChan;
    QCheckBox* CheckBoxChanAcknowledge;
    QLineEdit* EditChanAcknowledge;
    QPushButton* ButtonSelectAcknowledgeChan;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void OkRequested() override { ButtonOkClick(); }
    void FormClose(bool ok) override;

private:
    void Compact();
    void FillList();
    void SetRow(int row, int alarm);
    void UpdateStates();
    void ShowNames();
    // The record index of the selected row; -1 when none.
    int SelectedAlarm() const;

    CDeviceConfig* m_config; // not owned
    ALARM_SECTION m_section;
    QList<QIcon> m_images;
};
