#pragma once

#include "telemetry/gauges/form_channel_gauge_options.h"

class QLabel;
class TWarningLight;

// "Status Light Options": the channel and the bits tested, the label and its
// font, the fill and label colours while lit.
class TFormWarningLightOptions : public TFormChannelGaugeOptions {
    Q_OBJECT
public:
    TFormWarningLightOptions(TWarningLight* gauge, ChannelList* channels, QWidget* owner);

    TStdEdit* EditBitMask;
    QLabel* LabelBitMask;
    TColourPanel* PanelActiveBackColor;
    TColourPanel* PanelActiveTextColor;

    void ShowChannel();
    // Whether the bit mask is asked for: a channel is chosen and it is not an
    // off/on channel of the list.
    bool BitMaskShown() const { return m_maskShown; }

protected:
    void UpdateChannel() override { ShowChannel(); }
    bool CheckEntry(QLineEdit* field) override;
    bool CheckFields() override;
    void ApplyToGauge() override;

private:
    bool CheckBitMask();

    TWarningLight& m_light;
    bool m_maskShown = false;
};
