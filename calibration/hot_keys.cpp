/*
 * Picks accelerator letters in two passes over a caption, consonants before vowels, against a set
 * of used letters that the caller owns and each pick extends. Captions that already carry an '&'
 * have to be registered first, or a later pick can repeat their letter.
 */
#include "calibration/hot_keys.h"

#include <cctype>
#include <cstring>

namespace {

char Upper(char c)
{
    // The cast is needed because toupper is undefined for negative char values.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void Use(std::set<char>& used, char c)
{
    used.insert(Upper(c));
    used.insert(Lower(c));
}

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool IsHotKeyVowel(char c)
{
    // strchr also finds the terminating zero, so '\0' has to be ruled out first.
    return c != '\0' && std::strchr("AEIOUaeiou", c) != nullptr;
}

bool IsPoorHotKeyChar(char c)
{
    if (!IsAsciiLetterOrDigit(c))
        return true;
    return c == 'g' || c == 'j' || c == 'p' || c == 'q' || c == 'y';
}

char GetCaptionHotKey(const std::string& caption)
{
    for (std::size_t k = caption.size(); k >= 2; --k) {
        if (caption[k - 2] == '&' && caption[k - 1] != '&')
            return caption[k - 1];
    }
    return 0;
}

void RegisterCaptionHotKey(std::set<char>& used, const std::string& caption)
{
    if (const char c = GetCaptionHotKey(caption))
        Use(used, c);
}

// With an empty set "Speed" becomes "&Speed"; with S used, p is poor and e waits for the vowel
// pass, giving "Sp&eed".
std::string PickUniqueHotKey(std::set<char>& used, const std::string& caption)
{
    if (caption.size() < 2)
        return caption;
    const std::size_t candidates = caption.size() - 1;
    for (const bool vowelsToo : {false, true}) {
        for (std::size_t i = 0; i < candidates; ++i) {
            const char c = caption[i];
            if (IsPoorHotKeyChar(c) || (!vowelsToo && IsHotKeyVowel(c)) || used.count(c) != 0)
                continue;
            Use(used, c);
            std::string result = caption;
            result.insert(i, 1, '&');
            return result;
        }
    }
    return caption;
}
