#pragma once

#include "calibration/editors/form_calib_default.h"

class IInputPin;
class ICalTableStyleCalibration;
class TStdChannelField;

// The calibration table window of one input pin of the logger or its
// expanders: the default window's operations on the pin and its calibration,
// with the input gain of analog pins and the compensation channel of
// thermocouple inputs. A method or gain chosen here reaches the pin at once;
// everything else waits for OK or Save As.
class TFormKVRCalibDefault : public TFormCalibDefault {
    Q_OBJECT
public:
    // The pin is not owned and outlives the window. A pin that was "Off"
    // gets its default calibration and method here.
    TFormKVRCalibDefault(IInputPin* pin, QWidget* owner);
    ~TFormKVRCalibDefault() override;

    QLabel* LabelCompensation;
    TStdChannelField* EditChanReference;
    TStdButton* ButtonSelectJunctionTemp;
    QComboBox* ComboBoxGain;

    void ComboBoxGainChange();
    void ButtonSelectJunctionTempClick();

    // The name of a measurement method below 14; empty for any other code.
    static const char* MethodName(int code);
    // The timeout units: seconds shown, milliseconds stored.
    static DisplayUnits TimeoutUnits();

protected:
    std::string GetCalibrationTitle() override;
    void FillMethodList(QComboBox* combo) override;
    bool FillReferencePinList(QComboBox* combo) override;
    std::uint16_t GetMeasurementMethod() override;
    std::string GetCalibrationName() override;
    int GetMaxNameLength() override { return 256; }
    bool IsDigitalInput() override;
    bool IsAnalogInput() override;
    bool IsLambdaInput() override;
    bool IsAnalogTempInput() override;
    double GetPullup() override;
    bool MethodUsesPullup(std::uint16_t method) override { return method == 6; }
    DisplayUnits GetPullupUnits() override;
    bool HasSampleCount() override;
    int GetSampleCount() override;
    bool IsSampleCountLocked() override { return false; }
    bool MethodUsesSamples(std::uint16_t method) override;
    DisplayUnits GetTimeoutUnits() override { return TimeoutUnits(); }
    int GetDefaultTimeout() override { return 2000; }
    int GetTimeoutOverride() override;
    bool MethodUsesTimeout(std::uint16_t method) override;
    bool IsIgnTimingOn() override;
    bool IsIgnTimingMethod() override { return CurrentMethod == 13; }
    int GetDefaultBaseTiming() override;
    bool IsBaseTimingValid() override;
    int GetBaseTiming() override;
    double SnapInputValue(double value) override;
    int GetMaxRows() override;
    double GetInputMax() override;
    double GetInputMin() override;
    double GetRangeHigh(std::uint16_t method) override;
    double GetRangeLow(std::uint16_t method) override;
    bool AllowsZeroOutsideRange(std::uint16_t method) override { return method == 4; }
    double GetResolution() override;
    std::string GetResolutionText() override;
    bool IsThermocouplePinType() override;
    bool IsReferencePinSet(QComboBox* combo) override;
    bool IsValueWithinTimeout(std::uint16_t method, int timeout, double value) override;
    double GetTimeoutForValue(std::uint16_t method, double value) override;
    DisplayUnits GetColumnUnits(int column, std::uint16_t method) override;
    std::string GetColumnTitle(int column, std::uint16_t method) override;
    std::uint16_t GetColumnCount() override { return 2; }
    std::uint16_t GetRowCount() override;
    double GetCellValue(int column, int row) override;
    void SetCellValue(int column, int row, double value) override;
    DisplayUnits GetInputUnits(std::uint16_t method) override;
    DisplayUnits GetOutputUnits() override;
    void BeginStore() override;
    void EndStore() override;
    void ApplyMeasurementMethod(std::uint16_t method) override;
    void SetSampleCount(int count) override;
    void SetTimeoutOverride(int raw) override;
    void SetCalibrationName(const std::string& name) override;
    void SetRowCount(int count) override;
    void SetReferencePin(QComboBox* combo) override;
    void SetIgnTiming(bool on) override;
    void SetBaseTiming(int raw) override;
    bool ReadDeviceValue(std::uint16_t method, double& value) override;
    bool LoadTableFile() override;
    bool SaveTableFile() override;
    bool EditPullup() override;
    bool ValidateSettings() override;
    virtual void SetPullup(double value);
    bool eventFilter(QObject* watched, QEvent* event) override;

    IInputPin* Pin;

private:
    ICalTableStyleCalibration* Table() const;
    void FillGainList();
    bool GainChanged();
    bool ThermocoupleChecks();
    void ShowCompensationChannel();
};
