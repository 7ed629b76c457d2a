/*
 * Writes 16-bit code words into a caller's byte area through an advancing cursor, and folds each
 * write's outcome into a success flag shared by a run of expressions.
 */
#include "maths/maths_data_filler.h"

#include "maths/maths_code.h"

#include <cstring>

CAdvancedMathsDataFiller::CAdvancedMathsDataFiller(std::uint8_t* area)
    : m_cursor(area), m_end(area != nullptr ? area + kAdvancedMathsCodeBytes : nullptr)
{
    if (area != nullptr)
        std::memset(area, 0, kAdvancedMathsAreaBytes);
}

bool CAdvancedMathsDataFiller::AppendWord(std::int16_t word)
{
    if (m_cursor == nullptr || m_cursor >= m_end)
        return false;
    // Going unsigned keeps sign bits out of the shift: -2 becomes 0xFFFE and is stored as FE, FF.
    const auto bits = static_cast<std::uint16_t>(word);
    m_cursor[0] = static_cast<std::uint8_t>(bits & 0xFF);
    m_cursor[1] = static_cast<std::uint8_t>(bits >> 8);
    m_cursor += 2;
    ++m_count;
    return true;
}

bool AppendCodeWord(CAdvancedMathsDataFiller& filler, std::int16_t word)
{
    return filler.AppendWord(word);
}

void EmitCodeWord(CAdvancedMathsFillState& state, std::int16_t word)
{
    const bool written = state.filler != nullptr && state.filler->AppendWord(word);
    // Once false the flag stays false, yet later words are still appended.
    if (state.success != nullptr)
        *state.success = *state.success && written;
}
