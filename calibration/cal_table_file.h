#pragma once

#include "calibration/measurement_methods.h"
#include "channels/units/display_units.h"
#include "foundation/file_chunk.h"
#include "platform/exception.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class IInputPin;

// The CALDESC record of a calibration table file.
struct CalTableDescription {
    static constexpr std::size_t kSize = 48;

    std::int16_t PointCount = 0;
    std::int16_t ColumnCount = 2;
    std::int16_t Method = 0;
    double Gain = 0.0;
    bool HasGain = false;
};

// A CAL_COL record: the units of one column.
struct CalTableColumn {
    static constexpr std::size_t kSize = 16;

    std::int16_t DataType = 0;
    std::int16_t Unit = 0;
    std::int16_t Exponent = 0;
    std::int16_t BaseUnit = 0;
};

// The point table of one input pin as a calibration table file holds it:
// engineering values (volts, ohms, hertz ...) against channel values in the
// base units of the channel's data type.
class CKvrCalTable {
public:
    CKvrCalTable();

    // From the pin's channel and calibration table. Raises EConvertError when
    // the pin has no channel or a point does not convert.
    void ConvertFromDevice(const IInputPin* pin);
    // Stores the table in the pin's calibration as device values, giving the
    // pin its default calibration first when it has no usable one. Raises
    // EInvalidTableMethod or EInvalidTableDataType before the pin changes, and
    // EConvertError for too many rows or inputs the pin cannot convert.
    // clipped: an input was limited to the pin's range; truncated: an output
    // was limited to the channel's; range problems are appended to warnings.
    void ApplyToPin(IInputPin* pin, bool& clipped, bool& truncated, std::string& warnings) const;
    // A version-2 file.
    void Write(std::ostream& stream) const;
    // A version-2 file, from the stream's beginning. EFileFormat for a wrong
    // tag, length, column count or exponent and a short read, EFileVersion
    // for a version it does not take.
    void Read(std::istream& stream);

    std::int32_t MeasurementMethod = 0;
    DisplayUnits InputUnits;
    DisplayUnits OutputUnits;
    std::vector<CalPoint> Points;
    bool HasGain = false;
    double Gain = 0.0;
};

// The table's method is one the pin cannot measure.
class EInvalidTableMethod : public Exception {
public:
    EInvalidTableMethod() : Exception("Method not valid for this input") {}
};

// The table's output is of another data type than the pin's channel.
class EInvalidTableDataType : public Exception {
public:
    EInvalidTableDataType() : Exception("Data type not valid for this channel") {}
};

// The image of a version-1 file.
struct CCal1TableFile {
    TFileDescriptionBlock Description;
    CalTableDescription Header;
    CalTableColumn Columns[2];
    std::vector<CalPoint16> Points;

    // From the stream's beginning.
    void Read(std::istream& stream);
    // Into a table; EConvertError for a method the logger does not measure.
    void ConvertTo(CKvrCalTable& table) const;
};

// Reads a file of either version into the table; true when it was of
// version 1.
bool ReadCalTableFile(std::istream& stream, CKvrCalTable& table);
