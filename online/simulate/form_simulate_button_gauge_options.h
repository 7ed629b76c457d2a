#pragma once

#include "online/simulate/form_simulate_gauge_options.h"

class TSimulateGaugeButton;
class TStdMemo;
class TStdRadioButton;

// "Simulate Button Graph Options": the channel, the values sent when pressed
// and released, the button's behaviour and text, the label and its font.
class TFormSimulateButtonGaugeOptions : public TFormSimulateGaugeOptions {
    Q_OBJECT
public:
    TFormSimulateButtonGaugeOptions(TSimulateGaugeButton* gauge, QWidget* owner);

    TStdEdit* PressValueEdit = nullptr;
    TStdEdit* ReleaseValueEdit = nullptr;
    TStdMemo* MemoButtonText = nullptr;
    TStdRadioButton* PushRadioButton = nullptr;
    TStdRadioButton* ToggleRadioButton = nullptr;
    TStdRadioButton* SetRadioButton = nullptr;

    bool ValidateFields(QLineEdit* field) override;
    void PressValueEditChange();
    void RadioButtonClick();

protected:
    std::string DefaultLabelText() const override;
    void ApplyToGauge() override;

private:
    // Release follows Press while Set is chosen.
    bool ReleaseFollowsPress() const;

    TSimulateGaugeButton& m_button;
};
