#pragma once

#include "channels/chanx.h"
#include "maths/chanx_operand.h"
#include "maths/code_element.h"
#include "maths/maths_code_walker.h"

#include <cstdint>
#include <vector>

// Collects, in code order, the channel records of the stores (kind 1) or the
// loads (kind 0) of compiled maths code; the records point into the walked
// buffer.
template <typename Dev>
class CChanxPtrsRetriever : public CAdvancedMathsInterpreterBase<Dev> {
public:
    // Not owned: the caller's vector, appended to.
    CChanxPtrsRetriever(int kind, std::vector<CHANX*>& output)
        : CAdvancedMathsInterpreterBase<Dev>(nullptr), m_kind(kind), m_output(&output)
    {
    }

    int Execute(std::int16_t* code) override
    {
        if (MakeChannelInstruction(m_kind, code))
            m_output->push_back(ChanxAfterOpcode(code));
        return GetChannelOperandCount(code);
    }

private:
    int m_kind;
    std::vector<CHANX*>* m_output;
};
