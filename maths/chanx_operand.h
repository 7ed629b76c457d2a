#pragma once

#include "channels/chanx.h"
#include "maths/maths_code.h"

#include <cstdint>

// Words behind the opcode word at a code position: 2 for IMMEDIATE, LOADCHAN
// and STORECHAN, 0 for any other word and for no position.
inline std::int32_t GetChannelOperandCount(const std::int16_t* code)
{
    return code != nullptr ? InstructionOperandWords(*code) : 0;
}

// The channel record behind the opcode of a LOADCHAN or STORECHAN. The
// record stays a pair of code words: it is only ever read back through
// ChanxRecordId or as words of its buffer.
inline CHANX* ChanxAfterOpcode(std::int16_t* code)
{
    return reinterpret_cast<CHANX*>(code + 1);
}

inline std::int16_t* ChanxRecordWords(CHANX* record)
{
    return reinterpret_cast<std::int16_t*>(record);
}

// The channel id word of a record found by ChanxAfterOpcode.
inline std::int16_t ChanxRecordId(const CHANX* record)
{
    return *reinterpret_cast<const std::int16_t*>(record);
}
