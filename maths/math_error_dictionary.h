#pragma once

#include "device/singleton.h"

#include <cstdint>
#include <map>
#include <string>

// Numbers of the errors that the maths language and compiler report.
enum EMathSyntaxErrorCode : std::int32_t {
    MATHERR_UNARY_OPERATOR = 0,
    MATHERR_BINARY_OPERATOR = 1,
    MATHERR_UNKNOWN_FUNCTION = 2,
    MATHERR_ARGUMENT_COUNT = 3,
    MATHERR_ARGUMENT_TYPE = 4,
    MATHERR_UNKNOWN_CHANNEL = 5,
    MATHERR_UNKNOWN_CONSTANT = 6,
    MATHERR_UNKNOWN_CHANNEL_OR_CONSTANT = 7,
    MATHERR_UNTERMINATED_NAME_QUOTE = 8,
    MATHERR_UNKNOWN_CHARACTERS = 9,
    MATHERR_CANNOT_CAST = 10,
    MATHERR_UNKNOWN_DIMENSION_FUNCTION = 11,
    MATHERR_MISMATCHED_PARENTHESES = 12,
    MATHERR_INCOMPLETE_UNITS = 13,
    MATHERR_MISSING_EXPRESSION = 14,
    MATHERR_EXPECTING_BINARY_OPERATOR = 15,
    MATHERR_UNKNOWN_UNITS = 16,
    MATHERR_CANNOT_CONVERT_UNITS = 17,
    MATHERR_UNTERMINATED_STRING_QUOTE = 18,
    MATHERR_CANNOT_CAST_TO_CHANNEL = 19,
    MATHERR_CANNOT_CAST_TO_ARRAY = 20,
    MATHERR_INCOMPLETE_FUNCTION = 21,
    MATHERR_MISSING_FUNCTION_ARGUMENTS = 22,
    MATHERR_UNKNOWN_OUTPUT_CHANNEL = 23,
    MATHERR_INCOMPLETE_EXPRESSION = 24,
};

// Process-wide table from maths error number to its English message text.
class CMathErrorDictionary : public CSingleton<CMathErrorDictionary>
{
public:
    CMathErrorDictionary();
    ~CMathErrorDictionary() override;

    // Replaces text with the code's message; "Undefined Error" and false for
    // a code without an entry.
    bool GetMessage(EMathSyntaxErrorCode code, std::string& text) const;

private:
    std::map<EMathSyntaxErrorCode, std::string> m_messages;
};
