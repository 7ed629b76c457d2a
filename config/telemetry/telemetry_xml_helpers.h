#pragma once

#include <string>

class DisplayUnits;
class QXmlStreamWriter;

// Text forms of the telemetry description.

// General float text (15 significant digits, no trailing zeros) with a "."
// whatever the locale's decimal separator.
std::string FormatRealWithDot(double value);
std::string ReplaceDecimalSeparatorWithDot(const std::string& text);
// The units' abbreviation, "angle%" written as "%".
std::string TelemetryUnitsText(const DisplayUnits& units);

// A "Detail" element with Name and Value; the numeric form adds Unit.
void AddXmlDetailText(QXmlStreamWriter& xml, const std::string& name, const std::string& value);
void AddXmlDetailValue(QXmlStreamWriter& xml, const std::string& name, double value, const std::string& unit);
