/*
 * Copies a fixed message array into a map once, at construction, and afterwards answers lookups by
 * error code from that map.
 */
#include "maths/math_error_dictionary.h"

namespace {
// Each text ends with one blank, which separates it from what a caller adds.
const char* const kMessages[] = {
    "Unary operator does not apply to this operand ",
    "Binary operator does not apply to these operands ",
    "Unknown function ",
    "Incorrect number of function arguments ",
    "Incorrect argument type or value in function for parameter ",
    "Unknown channel ",
    "Unknown constant ",
    "Unknown channel or constant ",
    "Unterminated channel or constant quote ",
    "Unknown characters ",
    "Can't cast to required type ",
    "Unknown dimension function ",
    "Mismatched parentheses ",
    "Incomplete units ",
    "Missing expression ",
    "Expecting binary operator ",
    "Unknown units ",
    "Can't convert units ",
    "Unterminated string quote ",
    "Can't cast expression to channel type ",
    "Can't cast expression to an array ",
    "Incomplete function or missing parenthesis ",
    "Missing function arguments or missing parenthesis ",
    "Unknown Output Channel ",
    "Incomplete expression ",
};
} // namespace

CMathErrorDictionary::CMathErrorDictionary()
{
    // The array index is the error code, so the texts must keep the order of EMathSyntaxErrorCode.
    // Index 5, for example, is the text for MATHERR_UNKNOWN_CHANNEL. Inserting a text in the
    // middle shifts all later codes.
    for (int code = 0; code < static_cast<int>(std::size(kMessages)); ++code)
        m_messages[static_cast<EMathSyntaxErrorCode>(code)] = kMessages[code];
}

CMathErrorDictionary::~CMathErrorDictionary() = default;

bool CMathErrorDictionary::GetMessage(EMathSyntaxErrorCode code, std::string& text) const
{
    const auto it = m_messages.find(code);
    if (it == m_messages.end()) {
        // The caller's text is overwritten on a miss too, so it can be shown without testing the
        // result. This fallback has no trailing blank.
        text = "Undefined Error";
        return false;
    }
    text = it->second;
    return true;
}
