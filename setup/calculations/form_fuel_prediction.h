/*
 * Declares a tabbed dialog that edits one device configuration's fuel calculations. The record
 * being edited is held in m_section, while m_outputs ties an output's channel to the check box,
 * text field and select button that stand for it. Handlers shared by several controls take the
 * sender, and OutputOf leads from a control to its row. Checks such as InputChecked and Configured
 * are given the page and control they concern, the same pair that ShowPage takes. ValidateSettings
 * and StoreSection are separate steps, which keeps checking apart from writing.
 */
#pragma once

#include "app/dialogs/setup_dialog.h"
#include "setup/calculations/fuel_prediction_section.h"

#include <cstdint>

// Forward declarations are enough because these types appear here only as pointers; code that
// calls into the controls has to include their headers itself.
class CDeviceConfig;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFormConditionPanel;

// The logger's fuel used, total fuel used, fuel remaining and laps remaining
// calculations, with the current vehicle and venue whose tank capacity and
// laps per tank they need. Edits a copy of the record and writes it back on
// OK, with the chosen vehicle and venue made current.
class TFormFuelPrediction : public TSetupDialog {
    Q_OBJECT
public:
    // The outputs, in the order of the window's output table.
    enum OutputRow {
        // Numbering starts at 0 and follows the table, so moving an entry moves its output to
        // another row.
        kFuelRemainingRow,
        kFuelUsedRow,
        kFuelUsageRow,
        kFuelUsedPerLapRow,
        kLapsByTankRow,
        kLapsByLastLapRow,
        kTotalFuelUsedRow,
        // Stays last so that its value equals the number of outputs, 7, which sizes m_outputs. A
        // new output goes above it.
        kOutputRows,
    };

    TFormFuelPrediction(CDeviceConfig* config, QWidget* owner);
    ~TFormFuelPrediction() override;

    void ButtonOkClick();
    void ComboBoxMethodChange();
    void ComboBoxFuelRemainMethodChange();
    void CheckBoxChecked(const QObject* sender);
    void ButtonSelectOutputChannelClick(const QObject* sender);
    void ButtonSelectRawFuelUsedClick();
    void ButtonSelectFuelLevelClick();
    void ButtonChangeDetailsClick(const QObject* sender);
    void ComboBoxVehiclesChange();
    void ComboBoxVenuesChange();
    bool ValidateSettings();

    // Returns a reference to the dialog's own record, which shows later edits and is valid only
    // while the dialog lives.
    const FUEL_PREDICTION& Section() const { return m_section; }

    QTabWidget* PageControl1;
    QWidget* TabSheetCalculation;
    QWidget* TabSheetFuelUsed;
    QWidget* TabSheetFuelRemaining;
    QWidget* TabSheetLapsRemaining;
    QWidget* TabSheetSaveFuelUsed;
    QComboBox* ComboBoxMethod;
    QLineEdit* EditRawFuelUsed;
    QPushButton* ButtonSelectRawFuelUsed;
    QLabel* LabelFuelMathsTitle;
    QLabel* LabelFuelMaths1;
    QLineEdit* EditAdder;
    QLabel* LabelFuelMaths2;
    QLineEdit* EditMultiplier;
    QLabel* LabelFuelMaths3;
    QLineEdit* EditDivisor;
    QLabel* LabelFuelMathsUnits;
    QCheckBox* CheckBoxIgnoreZero;
    QWidget* PanelPlaceholder;
    QCheckBox* CheckBoxFuelUsed;
    QLineEdit* EditFuelUsed;
    QPushButton* ButtonSelectFuelUsed;
    QCheckBox* CheckBoxFuelUsage;
    QLineEdit* EditFuelUsage;
    QPushButton* ButtonSelectFuelUsage;
    QCheckBox* CheckBoxFuelUsedPerLap;
    QLineEdit* EditFuelUsedPerLap;
    QPushButton* ButtonSelectFuelUsedPerLap;
    QCheckBox* CheckBoxTotalFuelUsed;
    QLineEdit* EditTotalFuelUsed;
    QPushButton* ButtonTotalFuelUsed;
    QGroupBox* GroupBoxResetTotalFuelUsed;
    QWidget* PanelResetTotalFuelUsed;
    QComboBox* ComboBoxFuelRemainMethod;
    QLineEdit* EditFuelLevel;
    QPushButton* ButtonSelectFuelLevel;
    QLineEdit* EditFilter;
    QLabel* LabelFilterUnits;
    QComboBox* ComboBoxVehicles;
    QLineEdit* EditTankCapacity;
    QLabel* LabelTankCapacityUnits;
    QPushButton* ButtonChangeTankCapacity;
    QCheckBox* CheckBoxFuelRemaining;
    QLineEdit* EditFuelRemaining;
    QPushButton* ButtonSelectFuelRemaining;
    QCheckBox* CheckBoxLapsByTank;
    QLineEdit* EditLapsRemLapsPerTank;
    QPushButton* ButtonSelectLapsRemLapsPerTank;
    QCheckBox* CheckBoxLapsByLastLap;
    QLineEdit* EditLapsRemLastLap;
    QPushButton* ButtonSelectLapsRemLastLap;
    QComboBox* ComboBoxVenues;
    QLineEdit* EditLapsPerTank;
    QPushButton* ButtonChangeLapsPerTank;
    QWidget* PanelSaveFuelUsed;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    // The panels start as null, so code that may run before one is built can test for it.
    TFormConditionPanel* FuelUsedResetPanel = nullptr;
    TFormConditionPanel* TotalFuelUsedResetPanel = nullptr;
    TFormConditionPanel* SaveFuelUsedPanel = nullptr;

protected:
    // Routes the base class's OK request through ButtonOkClick, so there is one path for accepting
    // the dialog.
    void OkRequested() override { ButtonOkClick(); }

private:
    // Joins one output's channel with its controls. Neither these members nor m_outputs have
    // initialisers, so a row must be filled before its pointers are read.
    struct Output {
        CHANX* Channel;
        const char* Name;
        std::int16_t Default;
        std::int16_t Category;
        QCheckBox* Box;
        QLineEdit* Field;
        QPushButton* Select;
    };
    enum class Input { RawFuelUsed, FuelLevel };

    void BuildCalculationPage();
    void BuildFuelUsedPage();
    void BuildFuelRemainingPage();
    void BuildLapsRemainingPage();
    void BuildSaveFuelUsedPage();
    void FormCreate();
    Output* OutputOf(const QObject* control);
    void AssignDefaultChannel(Output& row);
    void AssignDefaultInput(Input input);
    void RefreshChannelNames();
    void RefreshAll();
    void ShowDetails();
    void UpdateEnables();
    bool FuelUsedOn() const;
    bool LevelSensorChosen() const;
    bool Generated(std::int16_t id) const;
    int Ask(const std::string& text, unsigned icon);
    void ShowPage(QWidget* page, QWidget* focus = nullptr);
    bool InputChecked(std::int16_t id, const char* name, QWidget* page, QLineEdit* field);
    bool NeedsFuelUsed(const Output& row);
    bool Configured(const Output& row, QWidget* page, QWidget* focus);
    bool NeedsFuelRemaining(const Output& row);
    bool NonZeroChecked(QLineEdit* edit, const char* name);
    void StoreSection();

    // The configuration has to outlive the dialog, which keeps just this pointer to it.
    CDeviceConfig* m_config; // not owned
    // The braces value-initialise the record, so it holds no indeterminate data before one is
    // copied in.
    FUEL_PREDICTION m_section {};
    // Indexed by OutputRow: m_outputs[kLapsByTankRow] is element 4.
    Output m_outputs[kOutputRows];
    bool m_busy = false;
};
