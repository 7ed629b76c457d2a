#pragma once

#include "channels/units/display_units.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// The text form of the advanced maths expressions of a configuration file,
// apart from the record class. Every item is ended by one line feed; counts
// and numbers are decimal text; the expression text and the data type are
// counted strings. A record of the current form:
//   expression (counted), output channel id, data type (counted), empty line,
//   unit id, decimal exponent, empty line.
// The older form (block version 100) has no exponent line.

enum class EMathExpressionText {
    Version100, // no exponent line; the exponent reads as 0
    Current,    // block versions 101 and up
};

// What one stored record holds.
struct CMathExpressionFields {
    std::string Expression;
    std::int16_t OutputChannel = 0;
    DisplayUnits Units{22, 0, 0, -1};
};

// Reading leaves white space to the format and puts the stream's flags back
// afterwards.
class CMathTextStreamGuard {
public:
    explicit CMathTextStreamGuard(std::ios_base& stream);
    ~CMathTextStreamGuard();

    CMathTextStreamGuard(const CMathTextStreamGuard&) = delete;
    CMathTextStreamGuard& operator=(const CMathTextStreamGuard&) = delete;

private:
    std::ios_base& m_stream;
    std::ios_base::fmtflags m_flags;
};

// Raises EFileWrite when the stream fails.
void WriteMathExpressionCount(std::ostream& stream, std::size_t count);
void WriteMathExpressionFields(std::ostream& stream, const std::string& expression, std::int16_t outputChannel,
                               const DisplayUnits& units);

// The record count and its line end; a count that cannot be read is 0.
std::int32_t ReadMathExpressionCount(std::istream& stream);
// One record without its closing empty line. A record whose text ends before
// the data type is read, or whose counts do not fit what follows, raises
// EFileFormat; a data type that is not a number EConvertError; units the
// tables do not know the units' error. Unit id and exponent lines missing at
// the end of the text read as 0.
CMathExpressionFields ReadMathExpressionFields(std::istream& stream, EMathExpressionText form);
// The empty line that closes a record.
void SkipMathExpressionLine(std::istream& stream);
