#pragma once

#include "online/simulate/form_simulate_gauge_options.h"

class QLabel;
class TSimulateGaugeBar;
class TStdRadioButton;

// "Simulate Slider Options": the channel, the slider's range and direction,
// the label, its font and the current value's colour.
class TFormSimulateBarGaugeOptions : public TFormSimulateGaugeOptions {
    Q_OBJECT
public:
    TFormSimulateBarGaugeOptions(TSimulateGaugeBar* gauge, QWidget* owner);

    TStdEdit* EditMinValue = nullptr;
    TStdEdit* EditMaxValue = nullptr;
    QLabel* LabelMinUnits = nullptr;
    QLabel* LabelMaxUnits = nullptr;
    TStdRadioButton* RadioButtonHorizontal = nullptr;
    TStdRadioButton* RadioButtonVertical = nullptr;

    bool ValidateFields(QLineEdit* field) override;
    void RadioButtonHorizontalClick();

protected:
    std::string DefaultLabelText() const override;
    void ChannelShown() override;
    void ApplyToGauge() override;

private:
    TSimulateGaugeBar& m_bar;
};
