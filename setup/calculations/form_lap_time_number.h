/*
 * A tabbed Qt dialog that keeps its widgets as plain pointers and leaves the settings, document
 * access and beacon checks to one owned helper. The build functions are split by page, and the six
 * lap outputs can also be reached by index through an array of control groups. The base class's OK
 * hook leads into ButtonOkClick, so an OK that arrives through the base takes the same path as a
 * direct call. The widget pointers have no initial value, so each must be assigned before any
 * handler reads it.
 */
#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "setup/calculations/lap_time_number_helper.h"

#include <memory>

class CDeviceConfig;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFormConditionPanel;

// The lap timing of the KVR logger: beacon type with its ID, mode, ignore
// time and GPS trigger, the lap outputs, the lap time reset conditions, the
// split time reference and the two lap counters. Works on its helper's copy
// of the lap settings and commits it on OK.
class TFormLapTimeNumber : public TSetupDialog {
    Q_OBJECT
public:
    TFormLapTimeNumber(QWidget* owner, CDeviceConfig* config);
    ~TFormLapTimeNumber() override;

    bool FormCloseQuery() override;
    void ButtonOkClick();
    void ComboBeaconTypeChange();
    void CheckBoxClick(const QObject* sender);
    void SelectOutputChannelClick(const QObject* sender);
    void ValidateOnExit(QLineEdit* edit);
    void RadioCoordsEntryClick();
    void RadioPushBttnEntryClick();
    void ChannelFieldPushBttnChanHolderDblClick();
    void StdButtonEditCoordinatesClick();
    void ComboBoxUnitsSelectorChange();
    // The checks of one control, or all of them for OK (null).
    bool ValidateFields(const QWidget* control);

    // Dereferences without a test, so it may be called only while m_helper holds an object.
    CLapTimeNumberHelper& Helper() { return *m_helper; }

    QTabWidget* PageControl1;
    QWidget* TabSheetBeacon;
    QWidget* TabSheetTime;
    QWidget* TabSheetSplits;
    QWidget* TabSheetLapCounter1;
    QWidget* TabSheetLapCounter2;
    QWidget* TabSheetOptions;

    QComboBox* ComboBeaconType;
    QWidget* PanelBeaconModeEntry;
    QLabel* LabelMode;
    QComboBox* ComboMode;
    QLabel* LabelBeaconId;
    QLineEdit* EditBeaconId;
    QWidget* PanelGpsBeaconModeEntry;
    QRadioButton* RadioCoordsEntry;
    QPushButton* StdButtonEditCoordinates;
    QRadioButton* RadioPushBttnEntry;
    QLineEdit* ChannelFieldPushBttnChanHolder;
    QLineEdit* EditGPSLineLength;
    QComboBox* ComboBoxUnitsSelector;
    QLineEdit* EditIgnoreTime;

    QCheckBox* CheckBoxLapTime;
    QLineEdit* EditLapTimeChannel;
    QPushButton* ButtonSelectLapTime;
    QCheckBox* CheckBoxRunningLapTime;
    QLineEdit* EditRunningLapTimeChannel;
    QPushButton* ButtonSelectRunningLapTime;
    QCheckBox* CheckBoxSplitTime;
    QLineEdit* EditSplitTimesChannel;
    QPushButton* ButtonSelectSplitTimes;
    QCheckBox* CheckBoxLapSpeed;
    QLineEdit* EditLapSpeedChannel;
    QPushButton* ButtonSelectLapSpeed;
    QCheckBox* CheckBoxLapCounter1;
    QLineEdit* EditLapCounter1Channel;
    QPushButton* ButtonSelectLapCounter1;
    QCheckBox* CheckBoxLapCounter2;
    QLineEdit* EditLapCounter2Channel;
    QPushButton* ButtonSelectLapCounter2;

    QWidget* PanelTimeConditions;
    QRadioButton* RadioButtonPreviousBeacon;
    QRadioButton* RadioButtonLapBeacon;
    QRadioButton* RadioButtonLap1CountUp;
    QRadioButton* RadioButtonLap1CountDown;
    QLineEdit* EditLap1Preset;
    QWidget* PanelLap1PresetConditions;
    QCheckBox* CheckBoxCountfirstBeaconLapCounter1;
    QRadioButton* RadioButtonLap2CountUp;
    QRadioButton* RadioButtonLap2CountDown;
    QLineEdit* EditLap2Preset;
    QWidget* PanelLap2PresetConditions;
    QCheckBox* CheckBoxCountfirstBeaconLapCounter2;
    QLineEdit* EditLapCountHoldoff;

    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    // Unlike the widget pointers above, the three panels start as null, so code that runs before
    // they are created can test for them.
    TFormConditionPanel* TimeConditions = nullptr;
    TFormConditionPanel* Lap1PresetConditions = nullptr;
    TFormConditionPanel* Lap2PresetConditions = nullptr;

protected:
    // Keeps a single OK path: a change to what OK does belongs in ButtonOkClick, not here.
    void OkRequested() override { ButtonOkClick(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One lap output's controls and the page it is on.
    struct Output {
        QCheckBox* Box;
        QLineEdit* Field;
        QPushButton* Select;
        QWidget* Page;
    };
    enum class BeaconState { Wn2, WithoutId, Splits, Gps };

    void BuildBeaconPage();
    void BuildTimePage();
    void BuildSplitsPage();
    QWidget* BuildCounterPage(int counter);
    void BuildOptionsPage();
    void FormCreate();
    void LoadBeaconControls();
    void SetBeaconState(BeaconState state);
    void ShowGpsEntry();
    void HideGpsEntry();
    void SetTrigger(bool pushButton);
    void ChoosePushButtonChannel();
    int OutputOf(const QObject* sender) const;
    void RefreshChannelNames();
    void FullRefresh();
    void UpdateEnables();
    DisplayUnits RadiusUnits() const;
    void StoreSettings();

    CDeviceConfig* m_config; // not owned
    // The helper's constructor begins the document's ident changes and its destructor resets them,
    // so the lifetime of this object is the span of that session. Replacing it early would drop
    // the channels noted so far.
    std::unique_ptr<CLapTimeNumberHelper> m_helper;
    // Value-initialised, so an entry holds null pointers until it is filled. The size comes from
    // the settings header, so a new output there also needs its entry filled here.
    Output m_outputs[lap_settings::kOutputCount] {};
    bool m_loading = false;
    bool m_refreshing = false;
    // The same data type, 3, from which the helper lists the distance units. The two must agree,
    // or the unit ids in the selector would be looked up under another type.
    std::int32_t m_radiusDataType = 3;
    std::int16_t m_radiusExponent = 0;
    // The selector has already moved on when its change is handled, so the unit that the radius
    // text was written in has to be remembered separately.
    int m_previousUnitIndex = 0;
};
