#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// Reading HEX files (Motorola S-records): lines of at most 255 characters
// with a CR LF line end read as LF; a longer line arrives in pieces, each a
// line of its own.
class CHexLineReader {
public:
    explicit CHexLineReader(std::istream& in) : m_in(in) {}
    // The next line with its line end, if it has one; false at the end.
    bool Next(std::string& line);

private:
    std::istream& m_in;
};

// One S-record as read from a line.
struct HexRecord {
    int Type = 0;
    std::uint32_t Address = 0;
    // The data bytes of a data record (types 1 to 3).
    std::vector<std::uint8_t> Data;
    // The same bytes as their hexadecimal digits, as the line has them.
    std::string DataDigits;
};

// Result codes of reading a line.
namespace hex_result {
constexpr int Ok = 0;
constexpr int Checksum = 4;
constexpr int ShortRecord = 5;
} // namespace hex_result

// Reads a line into the record: Checksum when the line fails its checksum or
// holds anything but hexadecimal pairs from its third character to its end,
// or more pairs than its byte count; ShortRecord when a data record is under
// 12 characters or holds fewer pairs than its byte count. Types other than
// 1, 2 and 3 carry no data.
int ReadHexRecord(const std::string& line, HexRecord& record);
inline bool IsDataRecord(int type)
{
    return type >= 1 && type <= 3;
}
