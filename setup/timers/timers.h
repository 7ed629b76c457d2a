#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "device/ident_change_scope.h"
#include "setup/timers/timer_section.h"

#include <QIcon>
#include <QList>

class CDeviceConfig;
class CListViewFormState;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFormConditionPanel;
class TListView;

// The configuration's timers, used slots first, edited in a copy of the
// whole section that OK writes back.
class TFormTimers : public TSetupDialog {
    Q_OBJECT
public:
    TFormTimers(CDeviceConfig* config, QWidget* owner);
    ~TFormTimers() override;

    void ButtonAddTimerClick();
    void ButtonEditTimerClick();
    void ButtonRemoveTimerClick();
    void ButtonRemoveAllClick();
    void ButtonMoveUpClick();
    void ButtonMoveDownClick();
    void ButtonOkClick();
    void FormShow() override;
    // The list item (slot) the buttons act on.
    void SelectItem(int index);

    const TIMERS_SECTION& Section() const { return m_section; }

    QLabel* LabelTableSpace;
    TListView* ListViewTimers;
    QPushButton* ButtonAddTimer;
    QPushButton* ButtonEditTimer;
    QPushButton* ButtonRemoveTimer;
    QPushButton* ButtonMoveDown;
    QPushButton* ButtonMoveUp;
    QPushButton* ButtonRemoveAll;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void OkRequested() override { ButtonOkClick(); }
    void FormClose(bool ok) override;

private:
    void Compact();
    void FillList();
    void SetItem(int slot);
    void UpdateButtons();
    bool HasUsers(std::int16_t id) const;

    CDeviceConfig* m_config; // not owned
    TIMERS_SECTION m_section;
    QList<QIcon> m_images;
    CIdentChangeScope m_identChanges;
};

// One timer: its Time output channel, the conditions that start and stop
// it, the count direction and limit, and the values set on start and stop.
// The caller's record is overwritten on OK only.
class TFormTimerDetail : public TSetupDialog {
    Q_OBJECT
public:
    TFormTimerDetail(TIMER_SETUP* record, QWidget* owner, CDeviceConfig* config);
    ~TFormTimerDetail() override;

    void RefreshUnits();
    void ButtonSelectOutputChannelClick();
    void ButtonOkClick();

    const TIMER_SETUP& Entry() const { return m_entry; }
    // Set when channel data changed while the window was open.
    bool ChannelsChanged = false;

    QTabWidget* PageControl1;
    QWidget* TabSheetStartStop;
    QWidget* TabSheetSettings;
    QLineEdit* EditOutputChannel;
    QPushButton* ButtonSelectOutputChannel;
    QWidget* PanelStartCondition;
    QWidget* PanelStopCondition;
    TFormConditionPanel* StartPanel;
    TFormConditionPanel* StopPanel;
    QGroupBox* RadioGroupSequence;
    QRadioButton* RadioButtonCountUp;
    QRadioButton* RadioButtonCountDown;
    QLabel* LabelLimitValue;
    QLineEdit* EditLimitValue;
    QLabel* LabelLimitValueUnits;
    QCheckBox* CheckBoxRollOver;
    QCheckBox* CheckBoxEnableStartSet;
    QLabel* LabelStartSetValue;
    QLineEdit* EditStartSet;
    QLabel* LabelStartSetUnits;
    QCheckBox* CheckBoxEnableStopSet;
    QLabel* LabelStopSetValue;
    QLineEdit* EditStopSet;
    QLabel* LabelStopSetUnits;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;

private:
    void RefreshNames();
    bool CheckValues();
    void Refuse(const QString& text);

    TIMER_SETUP* m_record; // the caller's
    TIMER_SETUP m_entry;
    CDeviceConfig* m_config; // not owned
    DisplayUnits m_units;
    bool m_unitsKnown = false;
    bool m_busy = false;
    CIdentChangeScope m_identChanges;
};
