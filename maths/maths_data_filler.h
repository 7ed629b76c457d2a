#pragma once

#include <cstdint>
#include <list>
#include <string>

class CDeviceConfig;

// Writes code words, low byte first, into the code block of an advanced maths
// area; never past the block's last word, so the zero word behind a full
// block stays the code's end.
class CAdvancedMathsDataFiller {
public:
    // Clears the whole area (when there is one) and starts at word 0.
    explicit CAdvancedMathsDataFiller(std::uint8_t* area);

    // False, writing nothing, without an area or once the block is full.
    bool AppendWord(std::int16_t word);

    std::int32_t GetCount() const { return m_count; }

private:
    std::uint8_t* m_cursor;
    std::uint8_t* m_end; // one word past the block's last word
    std::int32_t m_count = 0;
};

// The same write under the name the configuration image builder uses.
bool AppendCodeWord(CAdvancedMathsDataFiller& filler, std::int16_t word);

// What the advanced maths fill carries from one expression to the next.
struct CAdvancedMathsFillState {
    CAdvancedMathsDataFiller* filler = nullptr;
    // Cleared once any expression failed or any word was refused.
    bool* success = nullptr;
    CDeviceConfig* configuration = nullptr;
    std::list<std::string>* errors = nullptr;
};

// Appends the word and ANDs the outcome into the fill's success flag.
void EmitCodeWord(CAdvancedMathsFillState& state, std::int16_t word);
