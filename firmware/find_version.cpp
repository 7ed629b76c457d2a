/*
 * Looks for the version text that follows a known prefix, either in a firmware hex file or in
 * plain text. For a hex file, FindInStream feeds the digits of each data record to Append until
 * enough have gathered behind the prefix, and ExtractVersion then decodes them. FindInText does
 * its own search on ordinary characters. The version argument is set only when a search succeeds.
 */
#include "firmware/find_version.h"

#include "firmware/firmware_loader.h"
#include "firmware/hex_records.h"
#include "foundation/file_open.h"
#include "foundation/string_utils.h"
#include "platform/exception.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace {

// Digits behind the prefix's first digit that a version needs.
constexpr std::size_t kVersionDigits = 200;

// Drops blanks and control characters at both ends. The unsigned casts keep bytes from 0x80 up
// from counting as negative and being trimmed too.
std::string TrimControlsAndBlanks(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

std::string LocaleUpper(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).toUpper().toLatin1().toStdString();
}

} // namespace

bool CFindVersion::FindInFile(const CFirmwareLoader& loader, const std::string& fileName, std::string& version)
{
    std::unique_ptr<std::istream> in;
    try {
        in = OpenFileForRead(fileName);
    } catch (const Exception&) {
        return false;
    }
    return FindInStream(loader, *in, version);
}

bool CFindVersion::FindInStream(const CFirmwareLoader& loader, std::istream& in, std::string& version)
{
    CFindVersion search;
    CHexLineReader reader(in);
    std::string line;
    HexRecord record;
    while (reader.Next(line)) {
        const int result = ReadHexRecord(line, record);
        // A checksum error ends the whole search, while other unreadable lines and records without
        // data are skipped.
        if (result == hex_result::Checksum)
            return false;
        if (result != hex_result::Ok || !IsDataRecord(record.Type))
            continue;
        if (search.Append(record.DataDigits, loader.GetVersionPrefixHex()))
            return ExtractVersion(loader, search.m_window, version);
    }
    return false;
}

// Gathers digits across records, so a prefix split between two of them is still found. Returns
// true once enough digits follow it.
bool CFindVersion::Append(const std::string& recordData, const std::string& pattern)
{
    const std::size_t length = pattern.size();
    if (length == 0)
        return false;
    // An even prefix of 8 digits is fed 4 at a time, an odd one of 5 digits 8 at a time, and never
    // fewer than 1.
    const std::size_t chunk = std::max<std::size_t>(length % 2 == 0 ? length / 2 : 2 * length - 2, 1);
    const std::size_t keep = 2 * length;
    for (std::size_t at = 0; at < recordData.size(); at += chunk) {
        m_window += recordData.substr(at, chunk);
        const std::size_t found = m_window.find(pattern);
        // Once the prefix is in, the window is no longer trimmed. With the prefix at the very
        // start, it is complete at 202 digits.
        if (found != std::string::npos) {
            // Counted from 1 as the window's position of the pattern.
            if (m_window.size() - (found + 1) > kVersionDigits && m_window.size() % 2 == 0)
                return true;
            continue;
        }
        if (m_window.size() > keep)
            m_window.erase(0, m_window.size() - keep);
    }
    return false;
}

bool CFindVersion::ExtractVersion(const CFirmwareLoader& loader, const std::string& window, std::string& version)
{
    const std::string& prefix = loader.GetVersionPrefixHex();
    const std::size_t found = window.find(prefix);
    if (prefix.empty() || found == std::string::npos)
        return false;
    const std::string rest = TrimString(window.substr(found + prefix.size()));
    // 20 is the hex code of a blank, which ends the version: "312E3220" yields "312E32", which
    // decodes to "1.2".
    CStringTokenizer tokens(rest, "20");
    if (!tokens.HasMoreTokens())
        return false;
    std::string collected;
    while (tokens.HasMoreTokens()) {
        const std::string token = tokens.NextToken();
        if (token.size() % 2 == 0) {
            collected += token;
            break;
        }
        // A "20" that straddled two bytes belongs to the version.
        collected += token + "20";
    }
    std::string decoded;
    const char* cursor = collected.c_str();
    const char* const end = cursor + collected.size();
    while (cursor + 1 < end) {
        const char* before = cursor;
        const char c = static_cast<char>(CFirmwareLoader::ParseHex(cursor, 2));
        // Stops if the parser didn't advance, since the loop would otherwise never end.
        if (cursor == before)
            break;
        if (c == '\0')
            break;
        decoded.push_back(c);
    }
    version = decoded;
    return true;
}

// Compares in upper case but cuts the version from the original text, keeping its case. A blank
// must follow: with prefix "Ver", "ver1.2b x" gives "1.2b", while "ver1.2b" alone fails.
bool CFindVersion::FindInText(const CFirmwareLoader& loader, const std::string& text, std::string& version)
{
    const std::string upperText = LocaleUpper(text);
    const std::string upperPrefix = LocaleUpper(loader.GetVersionPrefix());
    const std::size_t found = upperText.find(upperPrefix);
    if (upperPrefix.empty() || found == std::string::npos)
        return false;
    const std::size_t p = found + upperPrefix.size();
    if (p >= text.size())
        return false;
    const std::string rest = text.substr(p);
    const std::size_t blank = rest.find(' ');
    if (blank == std::string::npos)
        return false;
    version = TrimControlsAndBlanks(rest.substr(0, blank));
    return true;
}
