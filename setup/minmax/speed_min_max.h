#pragma once

#include "app/dialogs/setup_dialog.h"
#include "device/ident_change_scope.h"

#include "channels/units/display_units.h"
#include "setup/minmax/min_max_section.h"

class CDeviceConfig;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The minimum corner speed and maximum straight speed channels made from the
// vehicle speed, each with its hysteresis in the speed channel's units. Edits
// a copy of the whole min/max section and writes it all back on OK.
class TFormSpeedMinMax : public TSetupDialog {
    Q_OBJECT
public:
    static constexpr std::int16_t kGroundSpeed = 121;
    static constexpr std::int16_t kMinimumOutput = 7305;
    static constexpr std::int16_t kMaximumOutput = 7304;
    static constexpr std::int16_t kHysteresis = 200;

    TFormSpeedMinMax(QWidget* owner, CDeviceConfig* config);
    ~TFormSpeedMinMax() override;

    void ButtonOkClick();
    void ButtonSelectMinMaxOutClick();
    void ButtonSelectMinHysteresisOutClick();
    void ButtonSelectMaxHysteresisOutClick();
    void CheckBoxMinHysteresisClick();
    void CheckBoxMaxHysteresisClick();
    void EditHysteresisMinUnitsExit();
    void EditHysteresisMaxUnitsExit();
    void Refresh();

    const SPEED_MIN_MAX& Settings() const { return m_section.Speed; }
    bool ChannelDataChanged = false;

    QLabel* LabelInput;
    QLineEdit* EditInput;
    QPushButton* ButtonSelectMinMaxOut;
    QLabel* LabelMinHysteresis;
    QLineEdit* EditHysteresisMinUnits;
    QLabel* LabelMinUnits;
    QLabel* LabelMaxHysteresis;
    QLineEdit* EditHysteresisMaxUnits;
    QLabel* LabelMaxUnits;
    QCheckBox* CheckBoxMinHysteresis;
    QLineEdit* EditMinOutput;
    QPushButton* ButtonSelectMinHysteresisOut;
    QCheckBox* CheckBoxMaxHysteresis;
    QLineEdit* EditMaxOutput;
    QPushButton* ButtonSelectMaxHysteresisOut;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One of the two outputs with its controls and state.
    struct Side {
        CHANX* Output;
        std::int16_t* Hysteresis;
        std::int16_t DefaultOutput;
        QCheckBox* Box;
        QLineEdit* Field;
        QPushButton* Select;
        QLabel* Label;
        QLineEdit* Edit;
        QLabel* Units;
        bool Known = false;
        bool Left = false;
    };

    void RefreshControls();
    void UpdateUnits();
    void BoxClicked(Side& side);
    void SelectOutput(Side& side);
    void EditExit(Side& side);
    bool Validate(Side* only);
    void Store(Side& side);

    CDeviceConfig* m_config; // not owned
    MIN_MAX_SECTION m_section;
    DisplayUnits m_inputUnits;
    Side m_min;
    Side m_max;
    bool m_refreshing = false;
    CIdentChangeScope m_identChanges;
};
