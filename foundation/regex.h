#pragma once

#include <string>
#include <vector>

struct pcre2_real_code_8;

// One compiled Perl-compatible regular expression, searched over 8-bit texts.
// A pattern that does not compile leaves no expression, and every search then
// reports no match.
class CRegEx {
public:
    explicit CRegEx(const std::string& pattern);
    ~CRegEx();

    CRegEx(const CRegEx&) = delete;
    CRegEx& operator=(const CRegEx&) = delete;

    bool IsMatch(const std::string& text) const;

    // The captured groups of the first match (group 0 left out); false when
    // nothing matched or the pattern has no groups.
    bool Match(const std::string& text, std::vector<std::string>& groups) const;

    // Every match in order, or (between) the pieces of the text cut at them.
    void Split(const std::string& text, std::vector<std::string>& list, bool between) const;

private:
    pcre2_real_code_8* m_code = nullptr;
};
