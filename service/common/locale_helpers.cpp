/*
 * Sets the process's C and C++ locales from the user's settings and caches the user's decimal
 * separator. CEnglishLocaleScope switches both locales to classic for its lifetime and then
 * restores them; the change reaches every thread.
 */
#include "service/common/locale_helpers.h"

#include "service/common/text_conversion.h"

#include <clocale>
#include <ctime>
#include <cwchar>
#include <langinfo.h>
#include <locale>
#include <stdexcept>

namespace qrn {

namespace {

wchar_t g_decimalSeparator[5];
// -1 means not read yet; SetupLocale sets it back to force a new read.
int g_decimalSeparatorLength = -1;

// The separator of the user's own settings, whatever the process uses now.
void ReadDecimalSeparator()
{
    std::wstring separator = L".";
    // A separate locale object from the environment, so the answer is the user's even inside a
    // CEnglishLocaleScope.
    if (locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(0))) {
        separator = FromUtf8(nl_langinfo_l(RADIXCHAR, user));
        freelocale(user);
    }
    const std::size_t length = std::min<std::size_t>(separator.size(), 4);
    std::wmemcpy(g_decimalSeparator, separator.data(), length);
    g_decimalSeparator[length] = L'\0';
    g_decimalSeparatorLength = int(length);
}

void SetStreamLocale(const char* name)
{
    try {
        std::locale::global(std::locale(name));
    } catch (const std::runtime_error&) {
        // A locale the library does not know leaves the streams as they were.
    }
}

} // namespace

void SetupLocale()
{
    std::setlocale(LC_ALL, "");
    tzset();
    SetStreamLocale("");
    g_decimalSeparatorLength = -1;
}

const wchar_t* GetDecimalSeparator(int* length)
{
    if (g_decimalSeparatorLength < 0)
        ReadDecimalSeparator();
    if (length)
        *length = g_decimalSeparatorLength;
    // Points to the shared buffer, which a later read overwrites.
    return g_decimalSeparator;
}

CEnglishLocaleScope::CEnglishLocaleScope()
{
    // Saved before the first change, since both calls below alter the C locale.
    if (const char* current = std::setlocale(LC_ALL, nullptr))
        m_previous = current;
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
}

CEnglishLocaleScope::~CEnglishLocaleScope()
{
    if (m_previous.empty())
        return;
    SetStreamLocale(m_previous.c_str());
    // Comes last, so the C locale returns even if the C++ library rejects the name.
    std::setlocale(LC_ALL, m_previous.c_str());
}

} // namespace qrn
