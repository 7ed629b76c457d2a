#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"

#include <QMetaType>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TCalibrateTableAndGraph;
class TClipStringGrid;
class TStdButton;

// "Calibration Form": the calibration of one input pin as a table of input
// against output values, with the method and the sensor settings that go
// with it. The window holds the controls and the user's interaction; every
// fact about the pin and every change to it goes through the abstract
// operations, which a product-family window supplies. OK and Save As store
// everything; Cancel stores nothing the window itself holds.
class TFormCalibDefault : public TSetupDialog {
    Q_OBJECT
public:
    explicit TFormCalibDefault(QWidget* owner);
    ~TFormCalibDefault() override;

    // What a data cell held when it was last parsed or written: an empty
    // text with value 0 marks a blank cell. Storing reads only these.
    struct CGridCellDetail {
        double Value = 0.0;
        std::string Text;
    };

    QWidget* PanelSetup;
    QGroupBox* GroupBoxCalibrationSettings;
    QLabel* Label1;
    QLineEdit* EditName;
    QLabel* LabelMeasurementMethod;
    QComboBox* ComboBoxMethod;
    QLabel* LabelReference;
    QComboBox* ComboBoxReferencePin;
    QGroupBox* GroupBoxAnalog;
    QLabel* LabelPullup;
    // The pull-up field (object name "EditPullup"); EditPullup is the operation.
    QLineEdit* EditPullupValue;
    QLabel* LabelPullupUnits;
    TStdButton* ButtonEditPullup;
    QLabel* LabelRange;
    QLabel* LabelAVCharacteristics;
    QGroupBox* GroupBoxDigital;
    QLabel* LabelSamples;
    QLineEdit* EditSamples;
    QSpinBox* UpDownSamples;
    QLabel* LabelTimeout;
    QLineEdit* EditTimeout;
    QLabel* LabelTimeoutUnits;
    QCheckBox* CheckBoxTimeout;
    QCheckBox* CheckBoxIgnTiming;
    QLabel* LabelBaseTiming;
    QLineEdit* EditBaseTiming;
    QLabel* LabelBTDC;
    QLabel* Label2;
    QLabel* LabelDigCharacteristics;
    QWidget* PanelMiddle;
    QGroupBox* GroupBoxCalTable;
    QWidget* PanelGraphPlaceholder;
    QWidget* ButtonPanel;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;
    TStdButton* ButtonLoad;
    TStdButton* ButtonSave;

    TCalibrateTableAndGraph* TableEditor;
    TStdButton* ButtonReadValue;
    TStdButton* ButtonCopyTable;

    std::uint16_t CurrentMethod = 0;
    // Set once the grid shows the calibration's table.
    bool GridLoaded = false;
    std::vector<QGroupBox*> VisibleGroupBoxes;

    void FormShow() override;
    void ButtonOkClick();
    void ButtonOpenTableClick();
    void ButtonSaveTableClick();
    void ComboBoxMethodChange();
    void ButtonEditPullupClick();
    void CheckBoxTimeoutClick();
    void CheckBoxIgnTimingClick();
    void PanelSetupResize();
    void ButtonReadValueClick();
    void ButtonCopyTableClick();

    // The detail of a data cell (grid coordinates), none without one.
    std::optional<CGridCellDetail> CellDetail(int column, int row) const;
    TClipStringGrid& Grid() const;

protected:
    virtual std::string GetCalibrationTitle() = 0;
    virtual void FillMethodList(QComboBox* combo) = 0;
    virtual bool FillReferencePinList(QComboBox* combo) = 0;
    virtual std::uint16_t GetMeasurementMethod() = 0;
    virtual std::string GetCalibrationName() = 0;
    virtual int GetMaxNameLength() = 0;
    virtual bool IsDigitalInput() = 0;
    virtual bool IsAnalogInput() = 0;
    virtual bool IsLambdaInput() = 0;
    virtual bool IsAnalogTempInput() = 0;
    virtual double GetPullup() = 0;
    virtual bool MethodUsesPullup(std::uint16_t method) = 0;
    virtual DisplayUnits GetPullupUnits() = 0;
    virtual bool HasSampleCount() = 0;
    virtual int GetSampleCount() = 0;
    virtual bool IsSampleCountLocked() = 0;
    virtual bool MethodUsesSamples(std::uint16_t method) = 0;
    virtual DisplayUnits GetTimeoutUnits() = 0;
    virtual int GetDefaultTimeout() = 0;
    virtual int GetTimeoutOverride() = 0;
    virtual bool MethodUsesTimeout(std::uint16_t method) = 0;
    virtual bool IsIgnTimingOn() = 0;
    virtual bool IsIgnTimingMethod() = 0;
    virtual int GetDefaultBaseTiming() = 0;
    virtual bool IsBaseTimingValid() = 0;
    virtual int GetBaseTiming() = 0;
    virtual double SnapInputValue(double value) = 0;
    virtual int GetMaxRows() = 0;
    virtual double GetInputMax() = 0;
    virtual double GetInputMin() = 0;
    virtual double GetRangeHigh(std::uint16_t method) = 0;
    virtual double GetRangeLow(std::uint16_t method) = 0;
    virtual bool AllowsZeroOutsideRange(std::uint16_t method) = 0;
    virtual double GetResolution() = 0;
    virtual std::string GetResolutionText() = 0;
    virtual bool IsThermocouplePinType() = 0;
    virtual bool IsReferencePinSet(QComboBox* combo) = 0;
    virtual bool IsValueWithinTimeout(std::uint16_t method, int timeout, double value) = 0;
    virtual double GetTimeoutForValue(std::uint16_t method, double value) = 0;
    virtual DisplayUnits GetColumnUnits(int column, std::uint16_t method) = 0;
    virtual std::string GetColumnTitle(int column, std::uint16_t method);
    virtual std::uint16_t GetColumnCount() = 0;
    virtual std::uint16_t GetRowCount() = 0;
    virtual double GetCellValue(int column, int row) = 0;
    virtual void SetCellValue(int column, int row, double value) = 0;
    virtual DisplayUnits GetInputUnits(std::uint16_t method) = 0;
    virtual DisplayUnits GetOutputUnits() = 0;
    virtual void BeginStore() = 0;
    virtual void EndStore() = 0;
    virtual void ApplyMeasurementMethod(std::uint16_t method) = 0;
    virtual void SetSampleCount(int count) = 0;
    virtual void SetTimeoutOverride(int raw) = 0;
    virtual void SetCalibrationName(const std::string& name) = 0;
    virtual void SetRowCount(int count) = 0;
    virtual void SetReferencePin(QComboBox* combo) = 0;
    virtual void SetIgnTiming(bool on) = 0;
    virtual void SetBaseTiming(int raw) = 0;
    virtual bool ReadDeviceValue(std::uint16_t method, double& value) = 0;
    virtual bool LoadTableFile() = 0;
    virtual bool SaveTableFile() = 0;
    virtual bool EditPullup() = 0;
    virtual bool ValidateSettings();

    // For the derived window's own steps.
    void SelectMethod(std::uint16_t code);
    void MethodChanged();
    void UpdateCharacteristics();
    void RefreshGraph();
    void LoadGrid(std::uint16_t method);
    bool ParseGrid(bool force);
    void StoreGrid();
    // The text of the units' value, as the window shows it.
    static QString UnitsText(const DisplayUnits& units, double value, bool withAbbreviation);

    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SortIfComplete();
    void GridExit();
    bool CheckTableAgainstPin();
    void StoreAll();
    void UpdateTimeoutControls();
    void UpdateIgnTimingControls();
    void BuildIgnTimingTable();
    void SetDetail(int column, int row, const CGridCellDetail& detail);
    void ClearDetails();
    void SetPanelSetupHeight(bool analog);
    void SaveSettings();

    bool m_shown = false;
    bool m_ending = false; // the destructor has begun
    bool m_baseTimingBound = false;
    bool m_parsing = false;
};

Q_DECLARE_METATYPE(TFormCalibDefault::CGridCellDetail)
