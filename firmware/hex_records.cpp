/*
 * Splits a HEX stream into lines and decodes each into a record. ReadHexRecord relies on the
 * checksum test coming first: the digit arithmetic after it has no check for the -1 that HexValue
 * gives for other characters.
 */
#include "firmware/hex_records.h"

#include "firmware/firmware_loader.h"

namespace {

constexpr std::size_t kMaxLine = 255;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool CHexLineReader::Next(std::string& line)
{
    line.clear();
    while (line.size() < kMaxLine) {
        const int c = m_in.get();
        if (c == std::char_traits<char>::eof())
            break;
        // Only a CR directly before LF is dropped; a lone CR stays in the line.
        if (c == '\r' && m_in.peek() == '\n')
            continue;
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !line.empty();
}

int ReadHexRecord(const std::string& line, HexRecord& record)
{
    record = HexRecord();
    if (!CFirmwareLoader::RecordChecksumOk(line.c_str(), static_cast<int>(line.size())))
        return hex_result::Checksum;
    std::size_t end = line.size();
    if (line[end - 1] == '\n')
        --end;
    // Every pair is hexadecimal: the checksum rule made sure of it.
    const std::size_t pairs = (end - 2) / 2;
    // Pair 0 is the byte count, at characters 2 and 3, just after the type.
    const auto byteAt = [&line](std::size_t pair) {
        return static_cast<std::uint8_t>(HexValue(line[2 + 2 * pair]) * 16 + HexValue(line[3 + 2 * pair]));
    };
    const std::size_t byteCount = byteAt(0);
    if (pairs - 1 > byteCount)
        return hex_result::Checksum;
    record.Type = HexValue(line[1]);
    if (!IsDataRecord(record.Type))
        return hex_result::Ok;
    // Types 1, 2 and 3 have addresses of 2, 3 and 4 bytes.
    const std::size_t addressBytes = static_cast<std::size_t>(record.Type) + 1;
    if (line.size() < 12 || pairs - 1 < byteCount || byteCount < addressBytes + 1)
        return hex_result::ShortRecord;
    for (std::size_t i = 0; i < addressBytes; ++i)
        record.Address = (record.Address << 8) | byteAt(1 + i);
    // The byte count covers address, data and checksum: a type 1 record with count 0x13 (19) holds
    // 19 - 2 - 1 = 16 data bytes.
    const std::size_t dataCount = byteCount - addressBytes - 1;
    const std::size_t first = 1 + addressBytes;
    record.Data.reserve(dataCount);
    for (std::size_t i = 0; i < dataCount; ++i)
        record.Data.push_back(byteAt(first + i));
    record.DataDigits = line.substr(2 + 2 * first, 2 * dataCount);
    return hex_result::Ok;
}
