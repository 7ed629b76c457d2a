#include "foundation/string_utils.h"

#include "platform/ansi_text.h"

#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Space, tab, LF, VT, FF and CR.
bool IsFullWhitespace(char32_t c)
{
    return c == U' ' || (c >= U'\t' && c <= U'\r');
}

// Whether word begins a word of text: at its start, after a blank or an "_".
bool BeginsAWord(const QString& text, const QString& word)
{
    qsizetype i = text.indexOf(word, 0);
    while (i >= 0) {
        if (i == 0)
            return true;
        const QChar before = text.at(i - 1);
        if (IsFullWhitespace(before.unicode()) || before == QLatin1Char('_'))
            return true;
        i = text.indexOf(word, i + 1);
    }
    return false;
}

} // namespace

std::string TrimLeftString(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(WhitespaceChars);
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string TrimRightString(const std::string& text)
{
    const std::size_t last = text.find_last_not_of(WhitespaceChars);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string TrimString(const std::string& text)
{
    return TrimLeftString(TrimRightString(text));
}

std::string RemoveWhitespaceString(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (std::string_view(WhitespaceChars).find(c) == std::string_view::npos)
            result.push_back(c);
    }
    return result;
}

std::string LowerCaseString(const std::string& text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), AsciiLower);
    return result;
}

std::string UpperCaseString(const std::string& text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
    return result;
}

std::string ReverseString(const std::string& text)
{
    return std::string(text.rbegin(), text.rend());
}

std::string RightString(const std::string& text, int count)
{
    if (count <= 0)
        return {};
    if (static_cast<std::size_t>(count) >= text.size())
        return text;
    return text.substr(text.size() - static_cast<std::size_t>(count));
}

std::string ReplaceAllString(const std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty())
        return text;
    std::string result(text);
    std::size_t pos = result.find(search);
    while (pos != std::string::npos) {
        result.replace(pos, search.size(), replacement);
        pos = result.find(search, pos + replacement.size());
    }
    return result;
}

std::string ReplaceLineBreaks(const std::string& text, const std::string& replacement)
{
    return ReplaceAllString(text, "\r\n", replacement);
}

std::string GuidToString(const Guid& guid)
{
    const auto& d = guid.Data4;
    return FormatString("%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X",
                        static_cast<unsigned long>(guid.Data1), unsigned(guid.Data2), unsigned(guid.Data3),
                        unsigned(d[0]), unsigned(d[1]), unsigned(d[2]), unsigned(d[3]),
                        unsigned(d[4]), unsigned(d[5]), unsigned(d[6]), unsigned(d[7]));
}

std::string NewGuidString()
{
    return GuidToString(CreateGuid());
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

std::string FormatStringV(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n <= 0)
        return {};
    // One more for the terminator vsnprintf writes; the text keeps n characters.
    std::string result(static_cast<std::size_t>(n) + 1, '\0');
    va_list write;
    va_copy(write, args);
    std::vsnprintf(result.data(), result.size(), format, write);
    va_end(write);
    result.resize(static_cast<std::size_t>(n));
    return result;
}

std::string ReplaceText(const std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty())
        return text;
    const std::size_t end = std::min(text.find('\0'), text.size());
    std::string result;
    std::size_t i = 0;
    while (i < end) {
        if (end - i >= search.size() && text.compare(i, search.size(), search) == 0) {
            result += replacement;
            i += search.size();
        } else {
            result.push_back(text[i++]);
        }
    }
    return result;
}

std::string CapitaliseWords(const std::string& text)
{
    std::string result(text);
    for (std::size_t i = 0; i < result.size(); ++i) {
        const bool startsWord = i == 0 || IsFullWhitespace(static_cast<unsigned char>(text[i - 1]));
        result[i] = startsWord ? AsciiUpper(text[i]) : AsciiLower(text[i]);
    }
    return result;
}

bool AllBytesEqual(const void* data, std::uint8_t value, unsigned count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (unsigned i = 0; i < count; ++i) {
        if (bytes[i] != value)
            return false;
    }
    return true;
}

std::string BytesToHexText(const void* data, unsigned count)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::string result;
    result.reserve(std::size_t(count) * 2);
    for (unsigned i = 0; i < count; ++i) {
        result.push_back(Digits[bytes[i] >> 4]);
        result.push_back(Digits[bytes[i] & 0x0F]);
    }
    return result;
}

void RemoveInvalidFileNameChars(QString& text)
{
    static const QString Invalid = QStringLiteral("\\/:*?\"<>|") + QChar(u'\0');
    text.removeIf([](QChar c) { return Invalid.contains(c); });
}

int FilterListByWords(const StringList& source, const std::string& search, StringList& result)
{
    const QLocale locale = QLocale::system();
    const QString lowered = locale.toLower(AnsiToUnicode(search));

    QStringList words;
    qsizetype start = 0;
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        if (IsFullWhitespace(lowered.at(i).unicode())) {
            words.append(lowered.mid(start, i - start));
            start = i + 1;
        }
    }
    if (start < lowered.size())
        words.append(lowered.mid(start));
    if (words.isEmpty())
        return 0;

    StringList working(source);
    for (const QString& word : words) {
        result.clear();
        for (const StringListItem& item : working) {
            if (BeginsAWord(locale.toLower(item.Text), word))
                result.push_back(item);
        }
        working = result;
    }
    return static_cast<int>(words.size());
}

CStringTokenizer::CStringTokenizer(const std::string& text, const std::string& delimiter)
{
    if (text.empty() || delimiter.empty())
        return;
    m_remaining = text;
    m_delimiter = delimiter;

    const std::size_t len = m_delimiter.size();
    std::size_t p = m_remaining.find(m_delimiter);
    while (p != std::string::npos) {
        const std::size_t q = p + len;
        while (m_remaining.compare(q, len, m_delimiter) == 0)
            m_remaining.erase(q, len);
        p = m_remaining.find(m_delimiter, q);
    }
    if (m_remaining.compare(0, len, m_delimiter) == 0)
        m_remaining.erase(0, len);
    const std::size_t last = m_remaining.rfind(m_delimiter);
    if (last != std::string::npos && last + len == m_remaining.size())
        m_remaining.erase(last);
}

bool CStringTokenizer::HasMoreTokens() const
{
    return !m_remaining.empty();
}

int CStringTokenizer::CountTokens() const
{
    if (m_remaining.empty())
        return 0;
    int count = 1;
    for (std::size_t p = m_remaining.find(m_delimiter); p != std::string::npos;
         p = m_remaining.find(m_delimiter, p + m_delimiter.size()))
        ++count;
    return count;
}

std::string CStringTokenizer::NextToken()
{
    if (m_remaining.empty())
        return {};
    const std::size_t p = m_remaining.find(m_delimiter);
    std::string token;
    if (p == std::string::npos) {
        token.swap(m_remaining);
    } else {
        token = m_remaining.substr(0, p);
        m_remaining.erase(0, p + m_delimiter.size());
    }
    return token;
}
