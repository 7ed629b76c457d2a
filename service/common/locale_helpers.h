#pragma once

#include <string>

// Process-wide locale settings. None of these is synchronised: they are used
// while no other thread formats or parses numbers or texts.
namespace qrn {

// The user's locale for every category, the time zone read again, the user's
// locale for the standard streams, and the decimal separator forgotten.
void SetupLocale();

// The user's decimal separator in a process-wide buffer of 5 characters; its
// length is read on the first call and after each SetupLocale.
const wchar_t* GetDecimalSeparator(int* length);

// Switches the process and the standard streams to the neutral English ("C")
// locale for its lifetime, so numbers are written with a dot.
class CEnglishLocaleScope {
public:
    CEnglishLocaleScope();
    ~CEnglishLocaleScope();
    CEnglishLocaleScope(const CEnglishLocaleScope&) = delete;
    CEnglishLocaleScope& operator=(const CEnglishLocaleScope&) = delete;

private:
    std::string m_previous;
};

} // namespace qrn
