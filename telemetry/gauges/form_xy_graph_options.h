#pragma once

#include "telemetry/gauges/form_channel_gauge_options.h"

class QLabel;
class QSpinBox;
class TXYGraph;

// "X-Y Graph Options": the Y axis is the gauge's channel, the X axis its
// second channel; each axis with its limits in its channel's units, its
// divisions and its zero line; the colours, the trail length, the label and
// the font.
class TFormXYGraphOptions : public TFormChannelGaugeOptions {
    Q_OBJECT
public:
    TFormXYGraphOptions(TXYGraph* gauge, ChannelList* channels, QWidget* owner);

    TStdChannelField* EditChannelX;
    TStdButton* ButtonSelectChannelX;
    TStdEdit* EditXMinValue;
    TStdEdit* EditXMaxValue;
    TStdEdit* EditXDivisions;
    QSpinBox* UpDownXDivisions;
    TStdCheckBox* CheckBoxXShowZeroLine;
    // The Y axis's channel field and button are the shared ones.
    TStdChannelField* EditChannelY;
    TStdButton* ButtonSelectChannelY;
    TStdEdit* EditYMinValue;
    TStdEdit* EditYMaxValue;
    TStdEdit* EditYDivisions;
    QSpinBox* UpDownYDivisions;
    TStdCheckBox* CheckBoxYShowZeroLine;
    TColourPanel* PanelGraphBackColor;
    TColourPanel* PanelIndicatorColor;
    TStdEdit* EditRetainedPoints;
    QSpinBox* UpDownRetainedPoints;

    std::int16_t WorkingXChannel() const { return m_xChannel; }
    void ButtonSelectChannelXClick();
    void ShowChannelX();
    void ShowChannelY();

protected:
    void UpdateChannel() override { ShowChannelY(); }
    bool CheckEntry(QLineEdit* field) override { return ValidateEntries(field); }
    bool CheckFields() override { return ValidateEntries(nullptr); }
    void ApplyToGauge() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // All fields (only none), or the one field that lost the focus.
    bool ValidateEntries(QLineEdit* only);
    bool Refuse(const QString& text, QWidget* focus);
    void ProposeLabel();

    TXYGraph& m_graph;
    std::int16_t m_xChannel;
    DisplayUnits m_xUnits;
    bool m_xFound = false;
    QLabel* m_xUnitLabels[2] = {};
    QLabel* m_yUnitLabels[2] = {};
    QLabel* m_xLimitLabels[2] = {};
    QLabel* m_yLimitLabels[2] = {};
};
