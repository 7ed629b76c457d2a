#pragma once

#include "calibration/measurement_methods.h"
#include "channels/units/display_units.h"
#include "foundation/file_chunk.h"

#include <cstdint>
#include <iosfwd>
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
