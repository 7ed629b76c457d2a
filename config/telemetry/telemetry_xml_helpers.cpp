/*
 * Builds the text and XML pieces of the telemetry description. Numbers pass through
 * FormatRealWithDot, which prints with the C library and then has ReplaceDecimalSeparatorWithDot
 * undo the locale's separator. The Detail writers convert names and values to Unicode and leave
 * the XML writer positioned after a closed element.
 */
#include "config/telemetry/telemetry_xml_helpers.h"

#include "channels/units/display_units.h"

#include "platform/ansi_text.h"

#include <QString>
#include <QXmlStreamWriter>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>

std::string ReplaceDecimalSeparatorWithDot(const std::string& text)
{
    const char* separator = std::localeconv()->decimal_point;
    // A missing or empty separator counts as a dot, which returns the text unchanged. The
    // separator is a string, as a locale may use more than one byte for it.
    const std::string from = separator != nullptr && *separator != '\0' ? separator : ".";
    if (from == ".")
        return text;
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, from.size(), from) == 0) {
            result += '.';
            i += from.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

std::string FormatRealWithDot(double value)
{
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Fixed point down to 0.00001 as the run-time library's general format
    // has it; the C library turns to exponents one decade earlier.
    if (magnitude >= 0.00001 && magnitude < 0.0001) {
        // The first significant digit here is the fifth decimal, so 19 decimals give 15
        // significant digits. 0.00005 prints as 0.0000500000000000000 and is cut to 0.00005; a
        // nonzero digit always remains after the point.
        std::snprintf(buffer, sizeof buffer, "%.19f", value);
        std::string fixed = ReplaceDecimalSeparatorWithDot(buffer);
        fixed.erase(fixed.find_last_not_of('0') + 1);
        return fixed;
    }
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = ReplaceDecimalSeparatorWithDot(buffer);
    // The run-time library writes the exponent without a plus sign or
    // leading zeros: 1E-6, 1E20.
    const std::size_t e = text.find('e');
    if (e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        bool negative = false;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            negative = exponent[0] == '-';
            exponent.erase(0, 1);
        }
        // The minimum keeps one digit should the exponent be all zeros. For 0.000001 the text
        // 1e-06 splits into 1 and 06, and becomes 1E-6.
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        text = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    return text;
}

std::string TelemetryUnitsText(const DisplayUnits& units)
{
    const std::string& abbreviation = units.GetAbbreviation();
    return abbreviation == "angle%" ? "%" : abbreviation;
}

void AddXmlDetailText(QXmlStreamWriter& xml, const std::string& name, const std::string& value)
{
    xml.writeStartElement(QStringLiteral("Detail"));
    xml.writeAttribute(QStringLiteral("Name"), AnsiToUnicode(name));
    xml.writeAttribute(QStringLiteral("Value"), AnsiToUnicode(value));
    xml.writeEndElement();
}

void AddXmlDetailValue(QXmlStreamWriter& xml, const std::string& name, double value, const std::string& unit)
{
    xml.writeStartElement(QStringLiteral("Detail"));
    xml.writeAttribute(QStringLiteral("Name"), AnsiToUnicode(name));
    xml.writeAttribute(QStringLiteral("Value"), AnsiToUnicode(FormatRealWithDot(value)));
    xml.writeAttribute(QStringLiteral("Unit"), AnsiToUnicode(unit));
    xml.writeEndElement();
}
