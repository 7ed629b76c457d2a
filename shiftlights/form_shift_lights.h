#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "shiftlights/shift_light_records.h"

#include <array>
#include <cstdint>
#include <vector>

class CDeviceConfig;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TClipStringGrid;
class TStdChannelField;

// Edits the RPM and gear shift light record of a configuration: the engine
// RPM and gear inputs, filter and hysteresis, the up and down methods with
// their RPM tables and the generated outputs. The image is written only by an
// OK that passes every check and the channel-limit check.
class TFormShiftLights : public TSetupDialog {
    Q_OBJECT
public:
    static constexpr int kOutputCount = 7;
    static constexpr int kUpLightOutputs = 4;
    static constexpr int kFirstDownOutput = 5;

    TFormShiftLights(CDeviceConfig* config, QWidget* owner);
    ~TFormShiftLights() override;

    // Handlers.
    void ButtonOkClick();
    void ButtonSelectRPMChannelClick();
    void ButtonSelectGearChannelClick();
    void ButtonSelectClick(int output);
    void CheckBoxChecked(int output);
    void RadioButtonUpClick();
    void RadioButtonDownClick();
    void EditFilterExit();
    void EditHysteresisExit();
    void EditDownShiftThresholdRPMExit();
    void StringGridExit(TClipStringGrid* grid);
    // True when the key was handled.
    bool StringGridKeyDown(TClipStringGrid* grid, int key);
    // False keeps the selection where it was.
    bool StringGridSelectCell(TClipStringGrid* grid);
    void StringGridTablePasted(TClipStringGrid* grid);

    const SHIFT_LIGHTS& WorkingCopy() const { return m_record; }
    std::int16_t& OutputChannel(int output);
    // The output's name, "Up Shift Light 1" ... "Down Shift RPM".
    static QString OutputName(int output);

    QTabWidget* PageControl;
    QWidget* TabSheetMethod;
    QWidget* TabSheetUpShift;
    QWidget* TabSheetDownShift;
    TStdChannelField* EditRPMChannel;
    QPushButton* ButtonSelectRPMChannel;
    QLabel* LabelHysteresis;
    QLineEdit* EditHysteresis;
    QLabel* LabelHysteresisUnits;
    QLabel* LabelFilter;
    QLineEdit* EditFilter;
    QLabel* LabelFilterUnits;
    TStdChannelField* EditGearChannel;
    QPushButton* ButtonSelectGearChannel;
    QRadioButton* RadioButtonUpSimple;
    QRadioButton* RadioButtonUpGear;
    QRadioButton* RadioButtonUpOff;
    QRadioButton* RadioButtonDownGear;
    QRadioButton* RadioButtonDownSimple;
    QRadioButton* RadioButtonDownOff;
    QGroupBox* GroupBoxUpSettings;
    TClipStringGrid* StringGridUpSimple;
    TClipStringGrid* StringGridUpGear;
    QLabel* LabelUpOff;
    QGroupBox* GroupBoxDownSettings;
    QLabel* LabelDownShiftThresholdRPM;
    QLineEdit* EditDownShiftThresholdRPM;
    TClipStringGrid* StringGridDownGear;
    QLabel* LabelDownOff;
    std::array<QCheckBox*, kOutputCount> CheckBoxOutput{};
    std::array<TStdChannelField*, kOutputCount> EditOutput{};
    std::array<QPushButton*, kOutputCount> ButtonSelectOutput{};
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void OkRequested() override { ButtonOkClick(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What one validation run covers: everything, or the control left.
    bool ValidateShiftLights(QObject* only);
    bool ValidateGrid(TClipStringGrid* grid, const QString& name, QWidget* page);
    bool ValidateInput(TStdChannelField* field, std::int16_t channel, const QString& name);
    void ShowChannelNames();
    void LayoutSettings();
    void EnableControls();
    void AdjustInputs();
    void TakeDefaultChannel(int output);
    bool IsGenerated(std::int16_t id) const;
    QWidget* OutputPage(int output) const;
    std::int16_t GridValue(TClipStringGrid* grid, int column, int row) const;
    bool LeavingForCancel() const;

    CDeviceConfig* m_config; // not owned
    SHIFT_LIGHTS m_record;
    DisplayUnits m_rpmUnits;
    DisplayUnits m_filterUnits;
    QMetaObject::Connection m_focusConnection;
    bool m_selecting = false;
};
