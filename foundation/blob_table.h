#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// One cell of a blob table: owns its bytes, kept with one extra 0 byte so a
// text cell reads as a NUL-terminated string.
class CBlobCell {
public:
    // nullptr for a cell without bytes.
    const unsigned char* GetData() const { return m_data.get(); }
    std::int32_t GetLength() const { return m_length; }
    // Leaves the bytes alone; a negative length is taken as 0.
    void SetLength(std::int32_t length);
    // Copies GetLength() bytes from source into a new buffer; nothing for length 0.
    void SetData(const void* source);
    void Assign(const void* source, std::int32_t length);
    // Copies GetLength() bytes, zeros past the bytes the cell holds; nothing
    // when it holds none.
    void CopyTo(void* destination) const;

private:
    friend class CBlobTable;
    // count bytes: those the buffer holds, then zeros. The buffer's size may
    // differ from the length after SetLength.
    void CopyPadded(void* destination, std::int32_t count) const;

    std::unique_ptr<unsigned char[]> m_data;
    std::int32_t m_dataSize = 0;
    std::int32_t m_length = 0;
};

// One column: a cell per row and either one fixed cell size or 0 for cells
// of their own length.
class CBlobColumn {
public:
    explicit CBlobColumn(std::int32_t count);

    CBlobCell* GetCell(std::int32_t row);
    const CBlobCell* GetCell(std::int32_t row) const;
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_cells.size()); }
    std::int32_t GetCellSize() const { return m_cellSize; }
    // Also sets every cell's length (bytes untouched).
    void SetCellSize(std::int32_t size);

private:
    std::vector<CBlobCell> m_cells;
    std::int32_t m_cellSize = 0;
};

// A small table of byte cells in columns and rows with a file section of its
// own: a description chunk, then a table chunk of version 100.
class CBlobTable {
public:
    static constexpr std::int32_t kTableVersion = 100;

    CBlobTable() = default;
    CBlobTable(std::int32_t columns, std::int32_t rows);

    void Resize(std::int32_t columns, std::int32_t rows);
    CBlobColumn* GetColumn(std::int32_t index);
    const CBlobColumn* GetColumn(std::int32_t index) const;
    std::int32_t GetColumnCount() const { return static_cast<std::int32_t>(m_columns.size()); }
    std::int32_t GetRowCount() const { return m_rowCount; }
    // 0 for a column out of range; setting one out of range does nothing.
    std::int32_t GetColumnCellSize(std::int32_t column) const;
    void SetColumnCellSize(std::int32_t column, std::int32_t size);
    CBlobCell* GetCell(std::int32_t column, std::int32_t row);
    const CBlobCell* GetCell(std::int32_t column, std::int32_t row) const;

    std::int64_t GetBodySize() const;
    // Serialises the body into a zeroed buffer of GetBodySize() bytes.
    void WriteBody(unsigned char* buffer) const;
    // Parses a whole body; EFileFormat when a count or length runs past its
    // end, and then the table is left as it was.
    void ReadBody(const unsigned char* body, std::size_t size);

    void Write(std::ostream& stream, std::int32_t version, const std::string& tag) const;
    // Reads the table chunk behind a description chunk the caller consumed.
    // A chunk of another version leaves the table as it was and is not read
    // past its header.
    void Read(std::istream& stream);

private:
    std::vector<std::unique_ptr<CBlobColumn>> m_columns;
    std::int32_t m_rowCount = 0;
};
