#include "setup/tables/aux_table_file.h"

#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <cstring>

const char* const AuxTable2DFileType = "Auxiliary Table";
const char* const AuxTable2DFileExtension = "T21";
const char* const AuxTable3DFileType = "Auxiliary Table";
const char* const AuxTable3DFileExtension = "T31";

namespace {

constexpr const char* kFileTag = "AUXTABL";
constexpr const char* kDescriptorTag = "ATBLDSC";
constexpr const char* kAxisTag = "ATBLAXS";
constexpr const char* kPointsTag = "ATBLAXV";
constexpr const char* kValuesTag = "ATBLVAL";
constexpr std::int32_t kAxisBodyBytes = 32;
constexpr std::int32_t kHeaderBytes = static_cast<std::int32_t>(TFileChunkHeader::kSize);

void PutInt16(unsigned char* at, std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    at[0] = static_cast<unsigned char>(bits);
    at[1] = static_cast<unsigned char>(bits >> 8);
}

std::int16_t GetInt16(const unsigned char* at)
{
    return static_cast<std::int16_t>(at[0] | (at[1] << 8));
}

// The header must carry the tag, the version and the length given; the tag
// and length are format faults, the version a version fault.
void ReadExpectedHeader(std::istream& stream, const char* tag, std::int32_t version, std::int32_t length)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    CheckFileFormat(std::memcmp(header.Tag, tag, TFileChunkHeader::kTagChars) == 0);
    CheckFileVersion(header.Version == version);
    CheckFileFormat(header.Length == length);
}

void WriteValues(const std::int16_t* values, int count, std::ostream& stream)
{
    for (int i = 0; i < count; ++i)
        WriteStreamShort(stream, values[i]);
}

void ReadValues(std::int16_t* values, int count, std::istream& stream)
{
    for (int i = 0; i < count; ++i)
        ReadStreamWord(values[i], stream);
}

// A damaged count outside 0 to 20 is written as the points the record can
// hold, so the file stays readable and nothing is read past the record.
int UsedPoints(std::int16_t count)
{
    return count < 0 ? 0 : count > aux_tables::kMaxPoints ? aux_tables::kMaxPoints : count;
}

} // namespace

void WriteAuxTableHeader(const AuxTableDescriptor& descriptor, std::ostream& stream)
{
    TFileDescriptionBlock block;
    block.SetDescription("Auxiliary table");
    block.ChunkCount = 2 * descriptor.Kind + 3;
    block.FileKind = 0;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize), 1, kFileTag, stream);
    StreamWriteDescriptionBlock(block, stream);

    unsigned char body[AuxTableDescriptor::kSize] = {};
    PutInt16(body + 0, descriptor.Kind);
    PutInt16(body + 2, descriptor.Output);
    PutInt16(body + 4, descriptor.Extra2Low);
    PutInt16(body + 6, descriptor.Extra1);
    WriteChunkHeader(static_cast<std::int32_t>(sizeof body), 1, kDescriptorTag, stream);
    WriteStreamBlock(stream, body, sizeof body);
}

void WriteAuxTableAxis(const AUX_TABLE_AXIS& axis, std::ostream& stream)
{
    const int count = UsedPoints(axis.Count);
    unsigned char body[kAxisBodyBytes] = {};
    PutInt16(body + 0, axis.Input.ID);
    PutInt16(body + 2, static_cast<std::int16_t>(count));
    PutInt16(body + 4, axis.Hysteresis);
    WriteChunkHeader(kAxisBodyBytes, 1, kAxisTag, stream);
    WriteStreamBlock(stream, body, sizeof body);
    WriteChunkHeader(2 * count, 1, kPointsTag, stream);
    WriteValues(axis.Points, count, stream);
}

AuxTableDescriptor ReadAuxTableHeader(std::istream& stream, std::int16_t expectedKind)
{
    ReadExpectedHeader(stream, kFileTag, 1, kHeaderBytes + static_cast<std::int32_t>(TFileDescriptionBlock::kSize));
    TFileDescriptionBlock block;
    StreamReadDescriptionBlock(block, stream);
    CheckFileFormat(block.ChunkCount == 2 * expectedKind + 3);

    ReadExpectedHeader(stream, kDescriptorTag, 1, kHeaderBytes + static_cast<std::int32_t>(AuxTableDescriptor::kSize));
    unsigned char body[AuxTableDescriptor::kSize];
    ReadStreamBlock(stream, body, sizeof body);
    AuxTableDescriptor descriptor;
    descriptor.Kind = GetInt16(body + 0);
    descriptor.Output = GetInt16(body + 2);
    descriptor.Extra2Low = GetInt16(body + 4);
    descriptor.Extra1 = GetInt16(body + 6);
    CheckFileFormat(descriptor.Kind == expectedKind);
    return descriptor;
}

AUX_TABLE_AXIS ReadAuxTableAxis(std::istream& stream)
{
    ReadExpectedHeader(stream, kAxisTag, 1, kHeaderBytes + kAxisBodyBytes);
    unsigned char body[kAxisBodyBytes];
    ReadStreamBlock(stream, body, sizeof body);
    const std::int16_t count = GetInt16(body + 2);
    CheckFileFormat(count >= 0 && count <= aux_tables::kMaxPoints);
    AUX_TABLE_AXIS axis {};
    ReadExpectedHeader(stream, kPointsTag, 1, kHeaderBytes + 2 * count);
    ReadValues(axis.Points, count, stream);
    axis.Input.ID = GetInt16(body + 0);
    axis.Count = count;
    axis.Hysteresis = GetInt16(body + 4);
    return axis;
}

void WriteAuxTable2D(const AUX_TABLE_2D& table, std::ostream& stream)
{
    AuxTableDescriptor descriptor;
    descriptor.Kind = kAuxTable2DKind;
    descriptor.Output = table.Output.ID;
    descriptor.Extra2Low = static_cast<std::int16_t>(table.Extra2 & 0xFFFF);
    descriptor.Extra1 = table.Extra1;
    WriteAuxTableHeader(descriptor, stream);
    WriteAuxTableAxis(table.Axis, stream);
    const int count = UsedPoints(table.Axis.Count);
    WriteChunkHeader(2 * count, 1, kValuesTag, stream);
    WriteValues(table.Values, count, stream);
}

void WriteAuxTable3D(const AUX_TABLE_3D& table, std::ostream& stream)
{
    AuxTableDescriptor descriptor;
    descriptor.Kind = kAuxTable3DKind;
    descriptor.Output = table.Output.ID;
    descriptor.Extra2Low = static_cast<std::int16_t>(table.Extra2 & 0xFFFF);
    descriptor.Extra1 = table.Extra1;
    WriteAuxTableHeader(descriptor, stream);
    WriteAuxTableAxis(table.XAxis, stream);
    WriteAuxTableAxis(table.YAxis, stream);
    const int columns = UsedPoints(table.XAxis.Count);
    const int rows = UsedPoints(table.YAxis.Count);
    WriteChunkHeader(2 * columns * rows, 2, kValuesTag, stream);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            WriteStreamShort(stream, table.Values[aux_tables::kMaxPoints * x + y]);
}

AUX_TABLE_2D ReadAuxTable2D(std::istream& stream)
{
    AUX_TABLE_2D table {};
    const AuxTableDescriptor descriptor = ReadAuxTableHeader(stream, kAuxTable2DKind);
    table.Output.ID = descriptor.Output;
    table.Extra1 = descriptor.Extra1;
    table.Extra2 = static_cast<std::uint16_t>(descriptor.Extra2Low);
    table.Axis = ReadAuxTableAxis(stream);
    const int count = table.Axis.Count;
    ReadExpectedHeader(stream, kValuesTag, 1, kHeaderBytes + 2 * count);
    ReadValues(table.Values, count, stream);
    return table;
}

AUX_TABLE_3D ReadAuxTable3D(std::istream& stream)
{
    AUX_TABLE_3D table {};
    const AuxTableDescriptor descriptor = ReadAuxTableHeader(stream, kAuxTable3DKind);
    table.Output.ID = descriptor.Output;
    table.Extra1 = descriptor.Extra1;
    table.Extra2 = static_cast<std::uint16_t>(descriptor.Extra2Low);
    table.XAxis = ReadAuxTableAxis(stream);
    table.YAxis = ReadAuxTableAxis(stream);
    const int columns = table.XAxis.Count;
    const int rows = table.YAxis.Count;
    ReadExpectedHeader(stream, kValuesTag, 2, kHeaderBytes + 2 * columns * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            ReadStreamWord(table.Values[aux_tables::kMaxPoints * x + y], stream);
    return table;
}
