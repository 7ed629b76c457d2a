#include "comms/dbc/dbc_encoding.h"

#include <algorithm>
#include <cstdint>

namespace dbc {

namespace {

void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the UTF-8 sequence at the text's position, 0 when none is.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        code = c & 0x1F;
        least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        code = c & 0x0F;
        least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        code = c & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t n = 1; n < length; ++n) {
        const auto next = static_cast<unsigned char>(text[at + n]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

Utf8Count CountUtf8(const std::string& text)
{
    Utf8Count count;
    for (std::size_t at = 0; at < text.size();) {
        // Runs of plain ASCII, the bulk of any DBC file, eight bytes at a time.
        while (at + 8 <= text.size()) {
            std::uint64_t word = 0;
            for (int n = 0; n < 8; ++n)
                word |= std::uint64_t(static_cast<unsigned char>(text[at + n])) << (8 * n);
            if ((word & 0x8080808080808080ull) != 0)
                break;
            at += 8;
        }
        if (at >= text.size())
            break;
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0) {
            ++count.Faults;
            ++at;
        } else {
            if (length > 1) {
                const auto lead = static_cast<unsigned char>(text[at]);
                count.Telling += length > 2 || lead < 0xC4 ? 1 : 0;
                count.First = std::min(count.First, at);
                ++count.Sequences;
            }
            at += length;
        }
    }
    return count;
}

namespace {

// UTF-8 with each byte that starts no sequence made U+FFFD, told line by line.
std::string MendUtf8(const std::string& text, std::vector<std::string>& warnings)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::string bytes;
    std::size_t faults = 0;
    int line = 1;
    const auto tell = [&] {
        if (faults > 0)
            warnings.push_back("Line " + std::to_string(line) + ": " + (faults == 1 ? "byte " : "bytes ") + bytes
                               + (faults == 1 ? " is" : " are") + " not UTF-8; read as \xEF\xBF\xBD");
        bytes.clear();
        faults = 0;
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(text[at]);
            bytes += std::string(faults == 0 ? "" : ", ") + "0x" + kHex[byte >> 4] + kHex[byte & 0xF];
            ++faults;
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        if (text[at] == '\n') {
            tell();
            ++line;
        }
        out.append(text, at, length);
        at += length;
    }
    tell();
    return out;
}

// Bytes 0x80 to 0x9F of Windows-1252; the five it leaves undefined keep
// their own code points, as the program's conversion does.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
            AppendUtf8(out, byte < 0xA0 ? kCp1252High[byte - 0x80] : byte);
    }
    return out;
}

std::string Utf16ToUtf8(const std::string& text, bool bigEndian, std::size_t first)
{
    std::string out;
    out.reserve(text.size() / 2);
    const auto unit = [&](std::size_t at) {
        const auto a = static_cast<unsigned char>(text[at]);
        const auto b = static_cast<unsigned char>(text[at + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t at = first; at + 1 < text.size(); at += 2) {
        std::uint32_t code = unit(at);
        if (code >= 0xD800 && code <= 0xDBFF && at + 3 < text.size()) {
            const std::uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        AppendUtf8(out, code);
    }
    return out;
}

// UTF-16 without its mark, told by its NUL bytes: the high bytes of the
// ASCII a DBC file is mostly made of. 0: none, 1: little-endian, 2: big-endian.
int Utf16ByNuls(const std::string& text)
{
    const std::size_t pairs = std::min<std::size_t>(text.size(), 64 * 1024) / 2;
    std::size_t even = 0;
    std::size_t odd = 0;
    for (std::size_t n = 0; n < pairs; ++n) {
        even += text[2 * n] == '\0' ? 1 : 0;
        odd += text[2 * n + 1] == '\0' ? 1 : 0;
    }
    if (2 * odd >= pairs && odd > 0 && 16 * even <= odd)
        return 1;
    if (2 * even >= pairs && even > 0 && 16 * odd <= even)
        return 2;
    return 0;
}

} // namespace

// A telling sequence makes the file UTF-8 however many bytes stray from it:
// a guess by their numbers alone would read its degree signs as two letters
// each, unwarned. Pairs Windows-1252 makes by chance are weighed against the
// bytes that are no UTF-8, so that a stray "ß“" does not turn every "°" of
// the file into U+FFFD.
void DecodeDbcText(std::string& text, std::vector<std::string>& warnings)
{
    if (text.size() >= 2 && (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)) {
        text = Utf16ToUtf8(text, text[0] == '\xFE', 2);
        return;
    }
    if (const int utf16 = Utf16ByNuls(text)) {
        text = Utf16ToUtf8(text, utf16 == 2, 0);
        return;
    }
    const bool mark = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (mark)
        text.erase(0, 3);
    Utf8Count count = CountUtf8(text);
    count.Sequences += mark ? 1 : 0;
    if (count.Faults == 0)
        return;
    if (count.Sequences > 0 && (mark || count.Telling > 0 || count.Faults <= count.Sequences)) {
        text = MendUtf8(text, warnings);
        return;
    }
    if (count.Sequences > 0) {
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count.First), '\n');
        warnings.push_back("Line " + std::to_string(line) + ": the file's bytes above 127 are mostly not UTF-8 ("
                           + std::to_string(count.Faults) + " bytes against " + std::to_string(count.Sequences)
                           + (count.Sequences == 1 ? " UTF-8 sequence" : " UTF-8 sequences")
                           + ", the first here); the file is read as Windows-1252");
    }
    text = Cp1252ToUtf8(text);
}

} // namespace dbc
