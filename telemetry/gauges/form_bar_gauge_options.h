#pragma once

#include "telemetry/gauges/form_range_gauge_options.h"

class QLabel;
class TBarGauge2;
class TStdRadioButton;

// "Bar Graph Options": channel, range, label and font, the two markers with
// their colours, the indicator and background colours and the style of one
// bar gauge. A label the user typed survives a change of style; an untouched
// one follows it.
class TFormBarGaugeOptions : public TFormRangeGaugeOptions {
    Q_OBJECT
public:
    TFormBarGaugeOptions(TBarGauge2* gauge, ChannelList* channels, QWidget* owner);

    TColourPanel* PanelIndicatorColor;
    TColourPanel* PanelGraphBackColor;
    TStdRadioButton* RadioButtonHorizontal;
    TStdRadioButton* RadioButtonVertical;

    bool LabelIsDefault() const { return m_labelIsDefault; }

    void UpdateMarkerControls();
    void EditLabelChange();
    void RadioButtonHorizontalClick();

protected:
    void UpdateChannel() override;
    bool CheckEntry(QLineEdit* field) override;
    bool CheckFields() override;
    void ApplyToGauge() override;

private:
    std::string DefaultLabel() const;

    TBarGauge2& m_bar;
    bool m_labelIsDefault = true;
};
