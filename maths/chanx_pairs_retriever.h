#pragma once

#include "channels/chanx.h"
#include "maths/chanx_operand.h"
#include "maths/code_element.h"
#include "maths/maths_code_walker.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// Read channel id -> (record read, record written by the same expression).
// A channel read by several expressions has one entry per expression, in
// code order; readers that want one writer per channel take the first.
using ChanxPairs = std::multimap<std::int16_t, std::pair<CHANX*, CHANX*>>;

// Pairs every channel compiled maths code loads with the channel the next
// store writes: each expression compiles to its loads followed by one store.
template <typename Dev>
class CChanxPairsRetriever : public CAdvancedMathsInterpreterBase<Dev> {
public:
    // Not owned: the caller's map, added to.
    explicit CChanxPairsRetriever(ChanxPairs& pairs)
        : CAdvancedMathsInterpreterBase<Dev>(nullptr), m_pairs(&pairs)
    {
    }

    int Execute(std::int16_t* code) override
    {
        const int result = GetChannelOperandCount(code);
        if (MakeChannelInstruction(0, code)) {
            m_pending.push_back(ChanxAfterOpcode(code));
        } else if (MakeChannelInstruction(1, code)) {
            CHANX* written = ChanxAfterOpcode(code);
            for (CHANX* read : m_pending)
                m_pairs->emplace(ChanxRecordId(read), std::make_pair(read, written));
            m_pending.clear();
        }
        return result;
    }

private:
    ChanxPairs* m_pairs;
    // Loads since the last store.
    std::vector<CHANX*> m_pending;
};
