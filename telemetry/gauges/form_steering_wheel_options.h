#pragma once

#include "telemetry/gauges/form_channel_gauge_options.h"

class QLabel;
class TSteeringWheel;

// "Steering Wheel Options": channel, wheel and background colours, the raw
// value of a quarter turn clockwise, label, whether the value shows, font.
// OK needs a listed channel and a maximum other than 0.
class TFormSteeringWheelOptions : public TFormChannelGaugeOptions {
    Q_OBJECT
public:
    TFormSteeringWheelOptions(TSteeringWheel* gauge, ChannelList* channels, QWidget* owner);

    TColourPanel* PanelWheelColor;
    TColourPanel* PanelGraphBackColor;
    TStdEdit* EditMaxValue;
    QLabel* LabelMaxValue;
    QLabel* LabelMaxValueUnits;
    TStdCheckBox* CheckBoxShowCurrentValue;

    void ShowChannel();

protected:
    void UpdateChannel() override { ShowChannel(); }
    bool CheckEntry(QLineEdit* field) override;
    bool CheckFields() override;
    void ApplyToGauge() override;

private:
    TSteeringWheel& m_wheel;
};
