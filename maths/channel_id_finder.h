#pragma once

#include "maths/chanx_operand.h"
#include "maths/code_element.h"
#include "maths/maths_code_walker.h"

#include <cstdint>
#include <vector>

// Collects, in code order and with repeats, the channel ids that compiled
// maths code stores to (kind 1) or loads from (kind 0).
template <typename Dev>
class CChannelIdFinder : public CAdvancedMathsInterpreterBase<Dev> {
public:
    CChannelIdFinder(CDeviceConfigT<Dev>* configuration, int kind)
        : CAdvancedMathsInterpreterBase<Dev>(configuration), m_kind(kind)
    {
    }

    int Execute(std::int16_t* code) override
    {
        if (auto instruction = MakeChannelInstruction(m_kind, code)) {
            instruction->Read(code);
            m_ids.push_back(instruction->GetId().GetWord());
        }
        // Skips an IMMEDIATE's constant words as well as a channel record.
        return GetChannelOperandCount(code);
    }

    const std::vector<std::int16_t>& GetIds() const { return m_ids; }

private:
    int m_kind;
    std::vector<std::int16_t> m_ids;
};
