#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"

#include <array>
#include <string>

class IInputPin;
class ISpeedCalibration;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TCalibrateTableAndGraph;
class TStdButton;

// "Speed sensor calibration": how a speed input detects its pulses, either at
// one Hall voltage threshold or at magnetic trigger levels that depend on the
// speed. Edits the speed calibration of one pin, giving the pin its default
// calibration first when it has none; only OK changes the calibration.
class TFormKVRCalibSpeedLevels : public TSetupDialog {
    Q_OBJECT
public:
    // The pin is not owned and outlives the window.
    TFormKVRCalibSpeedLevels(QWidget* owner, IInputPin* pin);
    ~TFormKVRCalibSpeedLevels() override;

    // The sensor type codes the type list carries.
    static constexpr int kHallEffect = 0;
    static constexpr int kMagnetic = 1;
    static constexpr int kMaxLevels = 8;

    // One table row as the window keeps it: the level in volts and the speed
    // in raw channel units, with the texts the grid showed for them.
    struct CSpdLevelDetail {
        double Level = 0.0;
        double Speed = 0.0;
        std::string LevelText;
        std::string SpeedText;
    };

    QGroupBox* GroupBoxSensorType;
    QLabel* LabelType;
    QComboBox* ComboBoxType;
    QLabel* LabelHallVoltageThreshold;
    QLineEdit* EditHallVoltageThreshold;
    QLabel* LabelHallVoltageThresholdUnits;
    QGroupBox* GroupBoxCalTable;
    QWidget* PanelGraphPlaceholder;
    TCalibrateTableAndGraph* Table;
    QWidget* PanelButtons;
    TStdButton* ButtonOK;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void FormShow() override;
    void ComboBoxTypeChange();
    void ButtonOKClick();
    // True when the table's cells are within range; rewrites each changed
    // cell as the value that will be stored.
    bool ValidateLevelTable();
    bool ValidateSpeedLevels();

protected:
    void FormClose(bool ok) override;

private:
    int SelectedType() const;
    void FillLevelGrid();
    void ReadLevelGrid();
    void UpdateLevelGraph();
    void EnableSensorControls();
    void SaveSettings();
    // The level and speed as the calibration will store them.
    double SnapLevel(double volts) const;
    double SnapSpeed(double speed) const;

    IInputPin* m_pin;
    ISpeedCalibration* m_speedCal;
    std::array<CSpdLevelDetail, kMaxLevels> m_rows;
    double m_hallVolts = 0.0;
    bool m_updating = false;
    // Set while the window's own checks move the grid's current cell.
    bool m_checking = false;
    bool m_shown = false;
    DisplayUnits m_levelUnits;
    DisplayUnits m_speedUnits;
    DisplayUnits m_thresholdUnits;
};
