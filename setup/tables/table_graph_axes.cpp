/*
 * Builds the naming, decimals and raw-to-display conversion that the table graphs use for one
 * axis.
 */
#include "setup/tables/table_graph_axes.h"

#include "channels/units/display_units.h"

#include <algorithm>
#include <cmath>

TableGraphAxis MakeTableGraphAxis(const QString& channelName, const DisplayUnits& units)
{
    TableGraphAxis axis;
    axis.Name = channelName;
    axis.Unit = QString::fromStdString(units.GetBracketedAbbreviation(false));
    axis.Decimals = std::max<int>(0, units.GetDisplayDecimals());
    // Units are captured by value, so the function outlives the caller's object. Mantissa 125 with
    // exponent -1 gives 12.5.
    axis.Value = [units](std::int16_t raw) {
        std::int16_t mantissa = 0;
        std::int16_t exponent = 0;
        try {
            units.Raw16ToDisplay(raw, mantissa, exponent);
        } catch (...) {
            // A number the unit cannot show is graphed as stored.
            return static_cast<double>(raw);
        }
        return mantissa * std::pow(10.0, exponent);
    };
    return axis;
}
