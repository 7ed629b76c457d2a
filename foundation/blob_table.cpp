#include "foundation/blob_table.h"

#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

constexpr const char* kBlobTableDescription = "Blob Table";
constexpr std::int32_t kSectionChunkCount = 2;

void PutInt32(unsigned char*& at, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        *at++ = static_cast<unsigned char>(bits >> (8 * i));
}

// Reads the body with every count checked against the bytes left.
class BodyReader {
public:
    BodyReader(const unsigned char* data, std::size_t size) : m_at(data), m_left(size) {}

    std::size_t Left() const { return m_left; }

    std::int32_t Int32()
    {
        CheckFileFormat(m_left >= 4);
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(m_at[i]) << (8 * i);
        Skip(4);
        return static_cast<std::int32_t>(bits);
    }

    const unsigned char* Bytes(std::int32_t count)
    {
        CheckFileFormat(count >= 0 && static_cast<std::size_t>(count) <= m_left);
        const unsigned char* start = m_at;
        Skip(static_cast<std::size_t>(count));
        return start;
    }

private:
    void Skip(std::size_t count)
    {
        m_at += count;
        m_left -= count;
    }

    const unsigned char* m_at;
    std::size_t m_left;
};

} // namespace

void CBlobCell::SetLength(std::int32_t length)
{
    m_length = std::max<std::int32_t>(length, 0);
}

void CBlobCell::SetData(const void* source)
{
    if (m_length == 0)
        return;
    auto data = std::make_unique<unsigned char[]>(static_cast<std::size_t>(m_length) + 1);
    std::memcpy(data.get(), source, static_cast<std::size_t>(m_length));
    data[static_cast<std::size_t>(m_length)] = 0;
    m_data = std::move(data);
    m_dataSize = m_length;
}

void CBlobCell::Assign(const void* source, std::int32_t length)
{
    SetLength(length);
    SetData(source);
}

void CBlobCell::CopyTo(void* destination) const
{
    if (m_data)
        CopyPadded(destination, m_length);
}

void CBlobCell::CopyPadded(void* destination, std::int32_t count) const
{
    const std::int32_t held = m_data ? std::min(count, m_dataSize) : 0;
    if (held > 0)
        std::memcpy(destination, m_data.get(), static_cast<std::size_t>(held));
    if (count > held)
        std::memset(static_cast<unsigned char*>(destination) + held, 0, static_cast<std::size_t>(count - held));
}

CBlobColumn::CBlobColumn(std::int32_t count) : m_cells(static_cast<std::size_t>(std::max<std::int32_t>(count, 0))) {}

CBlobCell* CBlobColumn::GetCell(std::int32_t row)
{
    return row >= 0 && row < GetCount() ? &m_cells[static_cast<std::size_t>(row)] : nullptr;
}

const CBlobCell* CBlobColumn::GetCell(std::int32_t row) const
{
    return row >= 0 && row < GetCount() ? &m_cells[static_cast<std::size_t>(row)] : nullptr;
}

void CBlobColumn::SetCellSize(std::int32_t size)
{
    m_cellSize = std::max<std::int32_t>(size, 0);
    for (auto& cell : m_cells)
        cell.SetLength(m_cellSize);
}

CBlobTable::CBlobTable(std::int32_t columns, std::int32_t rows)
{
    if (columns != 0 && rows != 0)
        Resize(columns, rows);
}

void CBlobTable::Resize(std::int32_t columns, std::int32_t rows)
{
    m_columns.clear();
    m_rowCount = std::max<std::int32_t>(rows, 0);
    const auto count = std::max<std::int32_t>(columns, 0);
    m_columns.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        m_columns.push_back(std::make_unique<CBlobColumn>(m_rowCount));
}

CBlobColumn* CBlobTable::GetColumn(std::int32_t index)
{
    return index >= 0 && index < GetColumnCount() ? m_columns[static_cast<std::size_t>(index)].get() : nullptr;
}

const CBlobColumn* CBlobTable::GetColumn(std::int32_t index) const
{
    return index >= 0 && index < GetColumnCount() ? m_columns[static_cast<std::size_t>(index)].get() : nullptr;
}

std::int32_t CBlobTable::GetColumnCellSize(std::int32_t column) const
{
    const CBlobColumn* c = GetColumn(column);
    return c ? c->GetCellSize() : 0;
}

void CBlobTable::SetColumnCellSize(std::int32_t column, std::int32_t size)
{
    if (CBlobColumn* c = GetColumn(column))
        c->SetCellSize(size);
}

CBlobCell* CBlobTable::GetCell(std::int32_t column, std::int32_t row)
{
    CBlobColumn* c = GetColumn(column);
    return c ? c->GetCell(row) : nullptr;
}

const CBlobCell* CBlobTable::GetCell(std::int32_t column, std::int32_t row) const
{
    const CBlobColumn* c = GetColumn(column);
    return c ? c->GetCell(row) : nullptr;
}

std::int64_t CBlobTable::GetBodySize() const
{
    std::int64_t size = 8 + 4 * static_cast<std::int64_t>(m_columns.size());
    for (const auto& column : m_columns) {
        const std::int32_t cellSize = column->GetCellSize();
        if (cellSize != 0) {
            // A fixed column always stores its cell size, whatever a cell was given.
            size += static_cast<std::int64_t>(cellSize) * column->GetCount();
            continue;
        }
        for (std::int32_t row = 0; row < column->GetCount(); ++row)
            size += 4 + column->GetCell(row)->GetLength();
    }
    return size;
}

void CBlobTable::WriteBody(unsigned char* buffer) const
{
    unsigned char* at = buffer;
    PutInt32(at, GetColumnCount());
    PutInt32(at, m_rowCount);
    for (const auto& column : m_columns) {
        const std::int32_t cellSize = column->GetCellSize();
        PutInt32(at, cellSize);
        for (std::int32_t row = 0; row < column->GetCount(); ++row) {
            const CBlobCell* cell = column->GetCell(row);
            const std::int32_t length = cellSize != 0 ? cellSize : cell->GetLength();
            if (cellSize == 0)
                PutInt32(at, length);
            cell->CopyPadded(at, length);
            at += length;
        }
    }
}

void CBlobTable::ReadBody(const unsigned char* body, std::size_t size)
{
    BodyReader reader(body, size);
    const std::int32_t columns = reader.Int32();
    const std::int32_t rows = reader.Int32();
    CheckFileFormat(columns >= 0 && rows >= 0);
    // Every column needs its size field and every cell at least one byte (a
    // length field or a fixed size of 1 or more), so the counts are checked
    // against the body before anything is allocated from them.
    const auto left = static_cast<std::uint64_t>(reader.Left());
    CheckFileFormat(4 * static_cast<std::uint64_t>(columns) <= left);
    CheckFileFormat(columns == 0 ||
                    static_cast<std::uint64_t>(columns) * static_cast<std::uint64_t>(rows) <= left - 4 * static_cast<std::uint64_t>(columns));

    CBlobTable table;
    table.Resize(columns, rows);
    for (std::int32_t c = 0; c < columns; ++c) {
        CBlobColumn* column = table.GetColumn(c);
        const std::int32_t cellSize = reader.Int32();
        CheckFileFormat(cellSize >= 0);
        column->SetCellSize(cellSize);
        for (std::int32_t row = 0; row < rows; ++row) {
            const std::int32_t length = cellSize != 0 ? cellSize : reader.Int32();
            const unsigned char* bytes = reader.Bytes(length);
            column->GetCell(row)->Assign(bytes, length);
        }
    }
    *this = std::move(table);
}

void CBlobTable::Write(std::ostream& stream, std::int32_t version, const std::string& tag) const
{
    const std::int64_t bodySize = GetBodySize();
    if (bodySize > std::numeric_limits<std::int32_t>::max() - static_cast<std::int64_t>(TFileChunkHeader::kSize))
        throw EFileWrite();

    TFileDescriptionBlock block;
    block.SetDescription(kBlobTableDescription);
    block.ChunkCount = kSectionChunkCount;
    block.FileKind = 0;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    std::ostringstream description;
    StreamWriteDescriptionBlock(block, description);
    const std::string blockBytes = description.str();
    WriteChunk(blockBytes.data(), static_cast<std::int32_t>(blockBytes.size()), version, tag, stream);

    WriteChunkHeader(static_cast<std::int32_t>(bodySize), kTableVersion, std::string(), stream);
    std::vector<unsigned char> body(static_cast<std::size_t>(bodySize), 0);
    WriteBody(body.data());
    WriteStreamBlock(stream, body.data(), body.size());
}

void CBlobTable::Read(std::istream& stream)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    if (header.Version != kTableVersion)
        return;
    CheckFileFormat(header.Length >= static_cast<std::int32_t>(TFileChunkHeader::kSize));
    const auto bodySize = static_cast<std::size_t>(header.Length) - TFileChunkHeader::kSize;

    // Grow the buffer as bytes arrive: a huge length in a short file must not
    // become one huge allocation.
    constexpr std::size_t kPiece = 64 * 1024;
    std::vector<unsigned char> body;
    while (body.size() < bodySize) {
        const std::size_t start = body.size();
        body.resize(start + std::min(kPiece, bodySize - start));
        ReadStreamBlock(stream, body.data() + start, body.size() - start);
    }
    ReadBody(body.data(), body.size());
}
