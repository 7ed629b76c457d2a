#pragma once

#include "telemetry/gauges/form_channel_gauge_options.h"

#include <functional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class TStdCheckBox;

// What the bar's and the dial's options share: the range of the channel in
// its units, the two markers with their colours, and their checks.
class TFormRangeGaugeOptions : public TFormChannelGaugeOptions {
    Q_OBJECT
public:
    // The names of the marker colour buttons and panels: "...Col" for the
    // bar, "...Color" for the dial.
    TFormRangeGaugeOptions(TTelemetryGauge& gauge, const QString& caption, ChannelList* channels, QWidget* owner,
                           const char* markerColourSuffix);

    QWidget* TabSheetMarkers;
    QGroupBox* GroupBoxRange;
    TStdEdit* EditMinValue;
    QLabel* LabelMinValue;
    QLabel* LabelMinValueUnits;
    TStdEdit* EditMaxValue;
    QLabel* LabelMaxValue;
    QLabel* LabelMaxValueUnits;
    TStdCheckBox* CheckBoxMarker1;
    TStdEdit* EditMarker1;
    QLabel* LabelMarker1Units;
    TColourPanel* PanelMarker1Colour;
    TStdCheckBox* CheckBoxMarker2;
    TStdEdit* EditMarker2;
    QLabel* LabelMarker2Units;
    TColourPanel* PanelMarker2Colour;

protected:
    // The pages: the channel page with the channel, the range and the text,
    // then "Indicator and Markers" (its layout answered) before the options.
    QVBoxLayout* LayOutRangePages();
    // The range group's grid, for rows of a kind's own below the range.
    QGridLayout* RangeGrid() const { return m_rangeGrid; }
    // Puts the marker rows into a grid from the row on; the markers group
    // becomes their parent.
    void PlaceMarkerRows(QWidget* group, QGridLayout* grid, int row);
    // The channel's name, units and default range, the marker fields
    // emptied; range and marker boxes enabled only for a listed channel.
    void ShowChannelRange();
    // The gauge's range and shown markers, for a listed channel.
    void LoadRange(std::int16_t min, std::int16_t max, const std::function<bool(int)>& shown,
                   const std::function<std::int16_t(int)>& point);
    // The range and marker checks, for one field or (with none) all as OK
    // runs them; extra checks the kind's fields between the maximum and the
    // markers.
    bool CheckRangeEntries(QLineEdit* only, const std::function<bool(QLineEdit* only)>& extra = {});
    // Each marker shown with its field's value when its box is checked and
    // enabled and the field is not empty, else not shown (its point kept).
    void ApplyMarkers(const std::function<void(int, bool)>& setShown,
                      const std::function<void(int, std::int16_t)>& setPoint) const;
    TStdCheckBox* MarkerBox(int marker) const { return marker == 0 ? CheckBoxMarker1 : CheckBoxMarker2; }
    TStdEdit* MarkerField(int marker) const { return marker == 0 ? EditMarker1 : EditMarker2; }

private:
    QGridLayout* m_rangeGrid;
};
