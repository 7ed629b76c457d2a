#include "foundation/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace {

// Room for the whole match and 99 groups; a match needing more counts as none.
constexpr uint32_t kOffsetPairs = 300 / 3;

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

MatchData NewMatchData()
{
    return MatchData(pcre2_match_data_create(kOffsetPairs, nullptr));
}

// Number of pairs set (whole match included), or 0 for no match.
int Search(const pcre2_code* code, const std::string& text, size_t start, pcre2_match_data* data)
{
    if (!code || !data)
        return 0;
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0,
                               data, nullptr);
    return rc > 0 ? rc : 0;
}

// A group that took no part in the match gives an empty text.
std::string GroupText(const std::string& text, const PCRE2_SIZE* offsets, int group)
{
    const PCRE2_SIZE begin = offsets[2 * group];
    const PCRE2_SIZE end = offsets[2 * group + 1];
    if (begin == PCRE2_UNSET || end == PCRE2_UNSET || end <= begin || end > text.size())
        return std::string();
    return text.substr(begin, end - begin);
}

} // namespace

CRegEx::CRegEx(const std::string& pattern)
{
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &errorCode,
                           &errorOffset, nullptr);
}

CRegEx::~CRegEx()
{
    pcre2_code_free(m_code);
}

bool CRegEx::IsMatch(const std::string& text) const
{
    if (!m_code)
        return false;
    MatchData data = NewMatchData();
    return Search(m_code, text, 0, data.get()) > 0;
}

bool CRegEx::Match(const std::string& text, std::vector<std::string>& groups) const
{
    groups.clear();
    if (!m_code)
        return false;
    MatchData data = NewMatchData();
    const int pairs = Search(m_code, text, 0, data.get());
    if (pairs == 0)
        return false;
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
    for (int group = 1; group < pairs; ++group)
        groups.push_back(GroupText(text, offsets, group));
    return !groups.empty();
}

void CRegEx::Split(const std::string& text, std::vector<std::string>& list, bool between) const
{
    list.clear();
    if (!m_code)
        return;
    MatchData data = NewMatchData();
    size_t start = 0;
    for (;;) {
        const int pairs = Search(m_code, text, start, data.get());
        if (pairs == 0)
            break;
        const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
        const size_t matchBegin = offsets[0];
        const size_t matchEnd = offsets[1];
        size_t end = offsets[2 * (pairs - 1) + 1];
        // A group can end before the match begins (inside a look-behind); the
        // search would then stand still, so carry on from the match's end.
        if (end == PCRE2_UNSET || end <= matchBegin || end > text.size())
            end = matchEnd;
        if (between)
            list.push_back(text.substr(start, matchBegin > start ? matchBegin - start : 0));
        else
            list.push_back(text.substr(matchBegin, end - matchBegin));
        start = end;
        if (matchBegin == matchEnd)
            break;
    }
    if (between)
        list.push_back(start < text.size() ? text.substr(start) : std::string());
}
