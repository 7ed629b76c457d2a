#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "device/ident_change_scope.h"
#include "setup/alarms/alarm_section.h"

class CDeviceConfig;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TFormConditionPanel;

// One alarm: the conditions and racing modes that activate it, its message
// with an optional live value, the warning light, acknowledgement and
// redisplay, and a status output channel. The caller's record is overwritten
// on OK only.
class TFormAlarmSetupDetail : public TSetupDialog {
    Q_OBJECT
public:
    TFormAlarmSetupDetail(ALARM_SETUP* record, QWidget* owner, CDeviceConfig* config);
    ~TFormAlarmSetupDetail() override;

    void CheckBoxIncludeValueClick();
    void ButtonSelectValueChannelClick();
    void ComboBoxUnitsChange();
    void EditDecimalPlacesChange();
    void CheckBoxAckAutoClick();
    void CheckBoxOutputChannelClick();
    void ButtonSelectOutputChannelClick();
    void ButtonOkClick();

    const ALARM_SETUP& Entry() const { return m_entry; }
    // Set when a picker of this window or of its condition list changed the
    // channel list; the alarm list then fills its rows again.
    bool ChannelListChanged = false;

    QTabWidget* PageControl;
    QWidget* TabSheetConditions;
    QWidget* TabSheetMessage;
    QWidget* TabSheetOptions;
    QWidget* PanelConditions;
    TFormConditionPanel* ConditionPanel;
    QCheckBox* CheckBoxShowModeRace;
    QCheckBox* CheckBoxShowModePractice;
    QCheckBox* CheckBoxShowModeWarmup;
    QLineEdit* EditMessage;
    QCheckBox* CheckBoxFlashMessage;
    QCheckBox* CheckBoxIncludeValue;
    QLabel* LabelValueChannel;
    QLineEdit* EditValueChannel;
    QPushButton* ButtonSelectValueChannel;
    QLabel* LabelUnits;
    QComboBox* ComboBoxUnits;
    QLabel* LabelDecimalPlaces;
    QLineEdit* EditDecimalPlaces;
    QSpinBox* UpDownDecimalPlaces;
    QRadioButton* RadioButtonShowCurrentValue;
    QRadioButton* RadioButtonShowTriggeredValue;
    QRadioButton* RadioButtonLightOff;
    QRadioButton* RadioButtonLightOn;
    QRadioButton* RadioButtonLightFlash;
    QCheckBox* CheckBoxAckAuto;
    QLineEdit* EditAckTime;
    QLabel* LabelAckSeconds;
    QLineEdit* EditRedisplayTime;
    QCheckBox* CheckBoxOutputChannel;
    QLineEdit* EditOutputChannel;
    QPushButton* ButtonSelectOutputChannel;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowNames();
    void RefreshNames();
    void EnableValueControls();
    void FillUnits(std::int32_t dataType);
    void SetDecimalPlacesText(int places);
    void CutMessage();
    // The units the value channel is listed in; false when it is not listed.
    bool ValueChannelUnits(DisplayUnits& units) const;
    bool Validate();
    void ShowPage(QWidget* page, QWidget* focus);

    ALARM_SETUP* m_record; // the caller's
    ALARM_SETUP m_entry;
    CDeviceConfig* m_config; // not owned
    // Whole seconds.
    DisplayUnits m_ackUnits;
    // Power of ten of one shown step in the base unit, kept across units.
    std::int16_t m_resolution = 0;
    bool m_busy = false;
    CIdentChangeScope m_identChanges;
};
