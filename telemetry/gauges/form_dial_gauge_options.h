#pragma once

#include "telemetry/gauges/form_range_gauge_options.h"

class QLabel;
class QSpinBox;
class TDialGauge2;
class TStdCheckBox;
class TStdComboBox;

// "Dial Gauge Options": channel, range and tick counts, label and font, the
// indicator and marker styles with their colours, the two markers, and the
// face and tick colours of one dial. A bar indicator never keeps the "Bar"
// marker style.
class TFormDialGaugeOptions : public TFormRangeGaugeOptions {
    Q_OBJECT
public:
    TFormDialGaugeOptions(TDialGauge2* gauge, ChannelList* channels, QWidget* owner);

    TStdEdit* EditMajorTicks;
    QSpinBox* UpDownMajorTicks;
    TStdEdit* EditMinorTicks;
    QSpinBox* UpDownMinorTicks;
    TStdComboBox* ComboBoxIndicatorStyle;
    QLabel* LabelIndColorHelp;
    TColourPanel* PanelIndicatorColor;
    QLabel* LabelIndDialColorHelp;
    TColourPanel* PanelDialColor;
    TStdComboBox* ComboBoxMarkerStyle;
    QLabel* LabelMarkerHelp1;
    QLabel* LabelMarkerHelp2;
    QLabel* LabelMarkerHelp3;
    QLabel* LabelMarkerHelp4;
    TColourPanel* PanelGraphBackColor;
    TColourPanel* PanelTickColor;

    // The value of the selected item, or the gauge's own while the list is empty.
    std::int32_t SelectedIndicatorStyle() const;
    std::int32_t SelectedMarkerStyle() const;

    void ComboBoxIndicatorStyleChange();
    void UpdateControls();

protected:
    void UpdateChannel() override;
    bool CheckEntry(QLineEdit* field) override;
    bool CheckFields() override;
    void ApplyToGauge() override;

private:
    void FillIndicatorList();
    void FillMarkerList();
    bool CheckEntries(QLineEdit* only);
    // A tick count's field with its up-down arrows, kept in step.
    QSpinBox* TickCount(TStdEdit* field, const char* name, int minimum, int maximum, std::int32_t value);

    TDialGauge2& m_dial;
};
