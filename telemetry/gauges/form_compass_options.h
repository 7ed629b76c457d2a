#pragma once

#include "telemetry/gauges/form_channel_gauge_options.h"

class TCompass;
class TStdCheckBox;
class TStdComboBox;

// "Compass Options": channel, label, font, whether the value shows, the
// ticks and direction names, and the needle, face and tick colours of one
// compass. OK runs no check; the label follows every change of channel.
class TFormCompassOptions : public TFormChannelGaugeOptions {
    Q_OBJECT
public:
    TFormCompassOptions(TCompass* gauge, ChannelList* channels, QWidget* owner);

    TStdCheckBox* CheckBoxShowCurrentValue;
    TStdComboBox* ComboBoxPoints;
    TStdComboBox* ComboBoxLabels;
    TColourPanel* PanelIndicatorColor;
    TColourPanel* PanelGraphBackColor;
    TColourPanel* PanelTickColor;

protected:
    void UpdateChannel() override;
    void ApplyToGauge() override;

private:
    TCompass& m_compass;
};
