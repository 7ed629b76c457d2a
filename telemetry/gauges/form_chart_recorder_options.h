#pragma once

#include "channels/units/display_units.h"
#include "platform/colour.h"
#include "telemetry/gauges/form_gauge_options.h"

#include <QRect>

#include <array>
#include <cstdint>

class ChannelList;
class QColorDialog;
class QGroupBox;
class QLabel;
class QPainter;
class QSpinBox;
class QTabWidget;
class TChartRecorder2;
class TColourPanel;
class TStdChannelField;
class TStdEdit;
class TStringGridOwnerDraw;

// The chart recorder's options: the main channel with its range, divisions,
// colour and trace width, up to three secondary channels in the main
// channel's units, the horizontal axis (a time span, or a distance span over
// the reference lap), colours and font, and the zero and marker lines.
class TFormChartRecorderOptions : public TFormGaugeOptions {
    Q_OBJECT
public:
    // channels: what the main channel's picker offers; none means the list in use.
    TFormChartRecorderOptions(TChartRecorder2* gauge, ChannelList* channels, QWidget* owner);

    QTabWidget* PageControl1;
    QWidget* TabSheetChannels;
    QWidget* TabSheetOptions;
    QWidget* TabSheetMarkers;

    QGroupBox* GroupBoxMainChannel;
    TStdChannelField* EditChannel;
    TStdButton* ButtonSelectChannel;
    TStdEdit* EditMinValue;
    QLabel* LabelMinValue;
    QLabel* LabelMinValueUnits;
    TStdEdit* EditMaxValue;
    QLabel* LabelMaxValue;
    QLabel* LabelMaxValueUnits;
    TStdEdit* EditVertDivisions;
    QSpinBox* UpDownVertDivisions;
    TStdButton* ButtonTraceColor;
    TColourPanel* PanelTraceColor;
    TStdEdit* EditTraceWidth;
    QSpinBox* UpDownTraceWidth;

    QGroupBox* GroupBoxSecChannels;
    TStringGridOwnerDraw* StringGridSecChannels;
    TStdButton* ButtonExtraChannelSelect;
    TStdButton* ButtonExtraChannelClear;
    TStdButton* ButtonExtraChannelColor;

    QGroupBox* GroupBoxXAxis;
    TStdEdit* EditDuration;
    QLabel* LabelDuration;
    QLabel* LabelDurationUnits;
    TStdCheckBox* CheckBoxUseReferenceLap;
    TStdEdit* EditHorizDivisions;
    QSpinBox* UpDownHorizDivisions;
    QGroupBox* GroupBoxColors;
    TStdButton* ButtonGraphBackColor;
    TColourPanel* PanelGraphBackColor;
    TStdButton* ButtonReferenceLapColor;
    TColourPanel* PanelReferenceLapColor;
    QGroupBox* GroupBoxText;

    QGroupBox* GroupBoxZeroLine;
    TStdCheckBox* CheckBoxShowZeroLine;
    TStdButton* ButtonZeroLineColor;
    TColourPanel* PanelZeroLineColor;
    QGroupBox* GroupBoxMinLine;
    TStdCheckBox* CheckBoxShowMinLine;
    TStdEdit* EditMinLineVal;
    QLabel* LabelMinLineUnits;
    TStdButton* ButtonMinLineColor;
    TColourPanel* PanelMinLineColor;
    QGroupBox* GroupBoxMaxLine;
    TStdCheckBox* CheckBoxShowMaxLine;
    TStdEdit* EditMaxLineVal;
    QLabel* LabelMaxLineUnits;
    TStdButton* ButtonMaxLineColor;
    TColourPanel* PanelMaxLineColor;

    QColorDialog* ColorDialog1;

    void ButtonSelectChannelClick();
    void ValidateOnExit(QLineEdit* sender);
    // From a click, a mode equal to the axis units' changes nothing.
    void CheckBoxUseReferenceLapClick(bool fromClick = true);
    void ButtonExtraChannelSelectClick();
    void ButtonExtraChannelClearClick();
    void ButtonExtraChannelColorClick();
    void StringGridSecChannelsDrawCell(int column, int row, const QRect& rect, QPainter& canvas);
    void StringGridSecChannelsClick();
    void CheckBoxShowZeroLineClick() { UpdateMarkerControls(); }
    void CheckBoxShowMinLineClick() { UpdateMarkerControls(); }
    void CheckBoxShowMaxLineClick() { UpdateMarkerControls(); }

    // One control's check, or every check in OK's order for none.
    bool ValidateEntries(QLineEdit* only);
    void ShowChannel();
    void UpdateMarkerControls();
    void FillSecondaryChannels();
    void UpdateSecondaryButtons();
    void RefreshChannelNames();

    bool ChannelKnown() const { return m_channelKnown; }
    std::int16_t WorkingChannel() const { return m_channel; }
    std::int16_t SecondaryChannel(int index) const { return m_secondary[static_cast<std::size_t>(index)]; }
    TColor SecondaryColour(int index) const { return m_secondaryColours[static_cast<std::size_t>(index)]; }
    const DisplayUnits& AxisUnits() const { return m_axisUnits; }

protected:
    bool CheckFields() override { return ValidateEntries(nullptr); }
    void ApplyToGauge() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitSecondaryColumnsToCaptions();
    TColourPanel* ColourChoice(QWidget* parent, TStdButton*& button, const QString& caption, const char* buttonName,
                               const char* panelName, TColor colour);
    void RunColourDialog(TColourPanel* panel);
    bool IsDistanceAxis() const { return m_axisUnits.GetDataType() == 3; }
    // The grid's current data row (0 to 2), or -1.
    int CurrentSecondary() const;
    std::int16_t RawOf(const QLineEdit* field) const;
    QString ChannelText(std::int16_t raw) const;

    TChartRecorder2& m_chart;
    ChannelList* m_channels;
    DisplayUnits m_axisUnits;
    QString m_distanceSpan;
    QString m_timeSpan;
    DisplayUnits m_channelUnits;
    bool m_channelKnown = false;
    std::int16_t m_channel;
    std::array<std::int16_t, 3> m_secondary{};
    std::array<TColor, 3> m_secondaryColours{};
};

// Runs the dialog on the gauge; true when it closed with OK.
bool RunChartRecorderOptions(TChartRecorder2& gauge);
