#pragma once

#include "channels/units/display_units.h"

#include <cstdint>
#include <string>
#include <vector>

class CChannelListFiler;
class CDeviceConfig;

// One comparison of a condition list as the configuration image stores it:
// 28 bytes, little-endian. Spare bytes are carried along unchanged.
struct COMPARISON {
    std::int16_t Channel = 0;      // > 0: entry in use
    std::uint8_t Spare1[2] = {};
    std::int16_t Channel2 = 0;     // < 1: compare against Value
    std::uint8_t Spare2[2] = {};
    std::int16_t Value = 0;        // raw, in the compared channel's units
    std::int16_t Operator = 0;     // eCOMPARE_TYPE
    std::int16_t NewRow = 0;       // 1: begins a new row
    std::int16_t Delay = 0;        // hundredths of a second
    std::int16_t Invert = 0;
    std::int16_t ModifyBy = 0;     // trigger value modifier, relative raw value
    std::int16_t ModifyCount = 0;
    std::int16_t ResetDelay = 0;   // hundredths of a second
    std::uint8_t Spare3[4] = {};
};
static_assert(sizeof(COMPARISON) == 28);

enum eCOMPARE_TYPE : std::int16_t {
    COMPARE_LESS = 0,
    COMPARE_GREATER = 1,
    COMPARE_LESS_EQUAL = 2,
    COMPARE_GREATER_EQUAL = 3,
    COMPARE_TRUE = 4,
    COMPARE_FALSE = 5,
    COMPARE_EQUAL = 6,
    COMPARE_BIT_AND = 7,
    COMPARE_UPDATED = 8,
    COMPARE_CHANGED_BY = 9,
};
constexpr int kCompareTypeCount = 10;

struct CompareTypeInfo {
    eCOMPARE_TYPE Code;
    const char* EditorText;
    const char* RowText;
    bool HasOperand;
    bool DelayAllowed;
};

// The entry of an operator code 0 to 9, or null for any other code.
const CompareTypeInfo* FindCompareType(int code);

// All zero with operator ">=".
COMPARISON NewComparison();

// The units of the delay and reset delay fields: seconds, raw hundredths.
const DisplayUnits& ConditionTimeUnits();

// The rows of a list of `capacity` entries: empty entries skipped, the first
// used entry beginning row 1, later entries with flag 1 beginning the next.
using ConditionRows = std::vector<std::vector<COMPARISON>>;
ConditionRows ReadConditionRows(const COMPARISON* entries, int capacity);

// Zeroes all `capacity` entries, then writes the rows compacted from entry 0
// (empty rows dropped, flag 1 on each later row's first comparison, 0 inside
// a row). Returns the number written, at most capacity and 32767.
int WriteConditionRows(const ConditionRows& rows, COMPARISON* entries, int capacity);

// The text of one comparison, empty for an unused entry.
std::string FormatComparisonText(const CChannelListFiler& filer, const COMPARISON& comparison, bool modifier);

// One line for entries 0 to count-1 joined by " and " / " or ".
std::string FormatConditionsText(const CChannelListFiler& filer, const COMPARISON* comparisons, int count,
                                 bool modifier);
std::string FormatConditionsText(const CDeviceConfig& config, const COMPARISON* comparisons, int count,
                                 bool modifier);
