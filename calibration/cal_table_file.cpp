/*
 * Fills a calibration table from a pin, and saves and loads it as a file of tagged chunks: file
 * description, table description, input column, output column, points. ReadCalTableFile chooses
 * the reader by the version in the first chunk header. Version 1 goes through CCal1TableFile,
 * which keeps the file's integers until ConvertTo turns them into a CKvrCalTable; other versions
 * go to CKvrCalTable::Read. Each reader starts again from the beginning of the stream and passes
 * tags, versions and counts to the format checks as it goes. The byte offsets in the helpers are
 * the file format, so reading and writing must agree on them.
 */
#include "calibration/cal_table_file.h"

#include "calibration/pin_helpers.h"
#include "channels/dictionary/channel_list_entry.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "foundation/stream_io.h"
#include "platform/conversion_errors.h"

#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

constexpr const char* kFileTag = "CALFILE";
constexpr const char* kDescriptionTag = "CALDESC";
constexpr const char* kColumnTag = "CAL_COL";
constexpr const char* kTableTag = "CALTABL";
constexpr std::int32_t kFileChunkLength = 256;
// Counts the file chunk itself, the table description, two columns and the points: 1 + 1 + 2 + 1 =
// 5.
constexpr std::int32_t kFileChunkCount = 5;
constexpr const char* kFileDescription = "Calibration table";

bool TagIs(const TFileChunkHeader& header, const char* tag)
{
    // The comparison stops after kTagChars, so the tag in the header needs no terminating zero.
    return std::strncmp(header.Tag, tag, TFileChunkHeader::kTagChars) == 0;
}

// Only the tag is checked here. Versions are left to the callers, which accept different ones.
TFileChunkHeader ReadHeader(std::istream& stream, const char* tag)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    CheckFileFormat(TagIs(header, tag));
    return header;
}

void ReadFileChunk(std::istream& stream, std::int32_t version, TFileDescriptionBlock& block)
{
    const TFileChunkHeader header = ReadHeader(stream, kFileTag);
    CheckFileVersion(header.Version == version);
    CheckFileFormat(header.Length == kFileChunkLength);
    StreamReadDescriptionBlock(block, stream);
    CheckFileFormat(block.ChunkCount == kFileChunkCount);
}

// Copying bytes avoids unaligned access and keeps struct padding out of the format. Values are in
// the machine's own byte order, and the caller must keep offset plus size inside the record.
template <class T>
T Get(const unsigned char* bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

template <class T>
void Put(unsigned char* bytes, std::size_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

void ReadBytes(std::istream& stream, unsigned char* bytes, std::size_t count)
{
    ReadStreamBlock(stream, bytes, count);
}

CalTableDescription ReadDescription(std::istream& stream)
{
    unsigned char bytes[CalTableDescription::kSize] = {};
    ReadBytes(stream, bytes, sizeof bytes);
    CalTableDescription record;
    record.PointCount = Get<std::int16_t>(bytes, 0);
    record.ColumnCount = Get<std::int16_t>(bytes, 2);
    record.Method = Get<std::int16_t>(bytes, 4);
    // The three shorts end at byte 6 and the double begins at 8, so bytes 6 and 7 are a gap. The
    // gain flag is the single byte after the double.
    record.Gain = Get<double>(bytes, 8);
    record.HasGain = bytes[16] != 0;
    return record;
}

CalTableColumn ReadColumn(std::istream& stream)
{
    unsigned char bytes[CalTableColumn::kSize] = {};
    ReadBytes(stream, bytes, sizeof bytes);
    CalTableColumn column;
    column.DataType = Get<std::int16_t>(bytes, 0);
    column.Unit = Get<std::int16_t>(bytes, 2);
    column.Exponent = Get<std::int16_t>(bytes, 4);
    column.BaseUnit = Get<std::int16_t>(bytes, 6);
    return column;
}

void WriteColumn(std::ostream& stream, const DisplayUnits& units)
{
    unsigned char bytes[CalTableColumn::kSize] = {};
    Put<std::int16_t>(bytes, 0, static_cast<std::int16_t>(units.GetDataType()));
    Put<std::int16_t>(bytes, 2, units.GetUnits());
    // The exponent is written as 0 because the points are saved already scaled, and Read refuses
    // anything else.
    Put<std::int16_t>(bytes, 4, 0);
    Put<std::int16_t>(bytes, 6, DisplayUnits::GetBaseUnits(units.GetDataType()).GetUnits());
    WriteChunk(bytes, sizeof bytes, 2, kColumnTag, stream);
}

DisplayUnits ColumnUnits(const CalTableColumn& column)
{
    // The column's exponent is left out: version 2 requires it to be 0, and version 1 applies it
    // to the points in ConvertTo.
    return DisplayUnits(column.DataType, column.Unit, 0, -1);
}

// A version-2 or version-1 column: the chunk header and its record.
CalTableColumn ReadColumnChunk(std::istream& stream, std::int32_t version)
{
    const TFileChunkHeader header = ReadHeader(stream, kColumnTag);
    CheckFileVersion(header.Version == version);
    return ReadColumn(stream);
}

} // namespace

CKvrCalTable::CKvrCalTable()
    : InputUnits(caldata::kUnitless, 0, 0, -1), OutputUnits(caldata::kUnitless, 0, 0, -1)
{
}

void CKvrCalTable::ConvertFromDevice(const IInputPin* pin)
{
    CHANNEL_LIST_ENTRY entry {};
    if (!pin || !pin->GetChannelEntry(&entry))
        throw EConvertError("The pin has no channel to save the calibration of.");
    const std::int16_t m = pin->GetMethod();
    std::int32_t dataType = 0;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    GetCalTableFormat(pin, m, dataType, unit, exponent);
    MeasurementMethod = m;
    InputUnits = DisplayUnits(dataType, static_cast<std::int16_t>(unit), 0, -1);
    // The units carry no exponent because the channel's exponent goes into the points below.
    // ApplyToPin takes it out again when it loads them.
    OutputUnits = DisplayUnits(entry.DataType, entry.Units, 0, -1);
    if (const auto* table = InterfaceOf<ICalTableStyleCalibration>(pin->GetCalibration())) {
        // Rows are gathered here first, so Points is filled only once every device value has
        // converted.
        std::vector<CalPoint> read;
        for (int i = 0; i < table->GetRowCount(); ++i) {
            double x = 0.0;
            if (!DeviceToEngineeringValue(pin, table->GetDeviceValue(i), x))
                throw EConvertError("Could not convert device value to table value.\nThis may be caused by trying "
                                    "to save an unsupported\npin type to file.");
            read.emplace_back(x, static_cast<double>(table->GetChannelValue(i)));
        }
        ScaleRealCalPoints(read, 0.0, entry.DecimalExponent, Points);
    }
    // Cleared first so that a pin without ranges does not keep the gain of an earlier conversion.
    HasGain = false;
    Gain = 0.0;
    CGexnetAVPinParameters parameters;
    const int gain = pin->GetRange();
    // The range must be tested for being negative before the cast, which would turn -1 into a huge
    // index.
    if (GetInputPinRange(pin, parameters) && gain >= 0 && static_cast<std::size_t>(gain) < parameters.Gains.size()) {
        Gain = parameters.Gains[static_cast<std::size_t>(gain)];
        HasGain = true;
    }
}

void CKvrCalTable::Write(std::ostream& stream) const
{
    TFileDescriptionBlock block;
    block.SetDescription(kFileDescription);
    block.ChunkCount = kFileChunkCount;
    block.FileKind = 0;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    // Read accepts this chunk only with version 2, a length of 256 and a chunk count of five, so a
    // change here needs one there.
    WriteChunkHeader(TFileDescriptionBlock::kSize, 2, kFileTag, stream);
    StreamWriteDescriptionBlock(block, stream);

    // Starting from zeros gives the gap bytes a fixed value in the file.
    unsigned char description[CalTableDescription::kSize] = {};
    Put<std::int16_t>(description, 0, static_cast<std::int16_t>(Points.size()));
    Put<std::int16_t>(description, 2, 2);
    Put<std::int16_t>(description, 4, static_cast<std::int16_t>(MeasurementMethod));
    Put<double>(description, 8, Gain);
    description[16] = HasGain ? 1 : 0;
    // Version 3 marks a description whose gain fields count.
    WriteChunk(description, sizeof description, 3, kDescriptionTag, stream);

    WriteColumn(stream, InputUnits);
    WriteColumn(stream, OutputUnits);

    // Each point is two doubles of 8 bytes, so three points make a length of 48.
    WriteChunkHeader(static_cast<std::int32_t>(16 * Points.size()), 3, kTableTag, stream);
    for (const CalPoint& point : Points) {
        WriteStreamDouble(stream, point.first);
        WriteStreamDouble(stream, point.second);
    }
}

void CKvrCalTable::Read(std::istream& stream)
{
    // ReadCalTableFile has already consumed the first header, so reading starts over. The error
    // state is cleared first because seekg does nothing on a failed stream. The stream must be
    // seekable, with the table at its very beginning.
    stream.clear();
    stream.seekg(0);
    TFileDescriptionBlock block;
    ReadFileChunk(stream, 2, block);

    const TFileChunkHeader descriptionHeader = ReadHeader(stream, kDescriptionTag);
    CheckFileVersion(descriptionHeader.Version == 2 || descriptionHeader.Version == 3);
    const CalTableDescription description = ReadDescription(stream);
    // In a version 2 description the gain bytes are ignored, and the table counts as having no
    // gain.
    HasGain = descriptionHeader.Version == 3 && description.HasGain;
    Gain = descriptionHeader.Version == 3 ? description.Gain : 0.0;
    CheckFileFormat(description.ColumnCount == 2);

    const CalTableColumn input = ReadColumnChunk(stream, 2);
    CheckFileFormat(input.Exponent == 0);
    const CalTableColumn output = ReadColumnChunk(stream, 2);
    CheckFileFormat(output.Exponent == 0);

    const TFileChunkHeader tableHeader = ReadHeader(stream, kTableTag);
    std::int32_t tableVersion = tableHeader.Version;
    // A version 2 point table is read like version 3 unless the method is frequency or period. For
    // those two it stays at 2 and fails the version check below.
    if (tableVersion == 2 && description.Method != method::kFrequency && description.Method != method::kPeriod)
        tableVersion = 3;
    CheckFileVersion(tableVersion == 3);

    MeasurementMethod = description.Method;
    InputUnits = ColumnUnits(input);
    OutputUnits = ColumnUnits(output);
    // A count of 0 is valid and adds no points.
    CheckFileFormat(description.PointCount >= 0);
    for (int i = 0; i < description.PointCount; ++i) {
        double x = 0.0;
        double y = 0.0;
        ReadStreamDouble(stream, x);
        ReadStreamDouble(stream, y);
        // Points are appended, so the caller should pass a table that holds none yet.
        Points.emplace_back(x, y);
    }
}

void CCal1TableFile::Read(std::istream& stream)
{
    stream.clear();
    stream.seekg(0);
    ReadFileChunk(stream, 1, Description);

    const TFileChunkHeader descriptionHeader = ReadHeader(stream, kDescriptionTag);
    CheckFileVersion(descriptionHeader.Version == 1);
    Header = ReadDescription(stream);
    CheckFileFormat(Header.ColumnCount == 2);
    // The rest of the chunk is a description text nobody reads back.
    ReadCountedText(descriptionHeader.Length - 64, stream);

    // The order matters: ConvertTo takes the first column as the input and the second as the
    // output.
    for (CalTableColumn& column : Columns)
        column = ReadColumnChunk(stream, 1);

    const TFileChunkHeader tableHeader = ReadHeader(stream, kTableTag);
    CheckFileVersion(tableHeader.Version == 1);
    // Version 1 stores a point as two 16-bit integers, 4 bytes instead of 16. They stay unscaled
    // until ConvertTo.
    for (int i = 0; i < Header.PointCount; ++i) {
        std::int16_t x = 0;
        std::int16_t y = 0;
        ReadStreamShort(stream, x);
        ReadStreamShort(stream, y);
        Points.emplace_back(x, y);
    }
}

void CCal1TableFile::ConvertTo(CKvrCalTable& table) const
{
    // Version 1 has no gain, so whatever ReadDescription took from those bytes is not passed on.
    table.HasGain = false;
    table.Gain = 0.0;
    table.InputUnits = ColumnUnits(Columns[0]);
    table.OutputUnits = ColumnUnits(Columns[1]);
    std::int16_t deviceMethod = 0;
    // Version 1 numbers its methods differently, so the stored number cannot be used for a pin
    // directly.
    TranslateMeasurementMethod(Header.Method, deviceMethod);
    table.MeasurementMethod = deviceMethod;
    // Each coordinate is scaled by its own column's exponent, which is why the units set above
    // carry none.
    ScaleIntCalPoints(Points, Columns[0].Exponent, Columns[1].Exponent, table.Points);
}

bool ReadCalTableFile(std::istream& stream, CKvrCalTable& table)
{
    const TFileChunkHeader header = ReadHeader(stream, kFileTag);
    // The result tells the caller whether the file was version 1 and had to be converted.
    if (header.Version == 1) {
        CCal1TableFile file;
        file.Read(stream);
        file.ConvertTo(table);
        return true;
    }
    // An unknown version also arrives here and is refused, since Read checks for version 2 in the
    // file chunk.
    table.Read(stream);
    return false;
}
