#pragma once

#include "maths/code_element.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Opcodes of the logger's advanced maths code. Filter families share one
// mnemonic; their members differ only in number.
enum class ADVMATHS_OP : std::int16_t {
    STOP = 0,
    UMINUS = 100,
    ABS = 101,
    ROUND_DOWN = 102,
    ROUND_UP = 103,
    FRAC = 104,
    INT = 105,
    ROUND = 106,
    SGN = 107,
    SIN = 108,
    SINH = 109,
    COS = 110,
    COSH = 111,
    TAN = 112,
    TANH = 113,
    ASIN = 114,
    ASINH = 115,
    ACOS = 116,
    ACOSH = 117,
    ATAN = 118,
    ATANH = 119,
    EXP = 120,
    EXP10 = 121,
    LN = 122,
    LOG = 123,
    SQR = 124,
    SQRT = 125,
    NOT = 126,
    ADD = 200,
    SUB = 201,
    MUL = 202,
    DIV = 203,
    REMAINDER = 204,
    MIN = 205,
    MAX = 206,
    HYPOT = 207,
    POWER = 208,
    LT = 209,
    LE = 210,
    GT = 211,
    GE = 212,
    EQ = 213,
    NE = 214,
    AND = 215,
    OR = 216,
    FLIP_FLOP = 217,
    IMMEDIATE = 300,
    LOADCHAN = 301,
    STORECHAN = 302,
    CHOOSE = 303,
    STAT_END = 304,
    STAT_MAX = 305,
    STAT_MEAN = 306,
    STAT_MIN = 307,
    STAT_START = 308,
    STAT_STD_DEV = 309,
    TIME_VALID = 310,
    EDGE_DELAY = 311,
    FILTER_HP_1 = 321,
    FILTER_HP_2 = 322,
    FILTER_HP_3 = 323,
    FILTER_LP_1 = 331,
    FILTER_LP_2 = 332,
    FILTER_LP_3 = 333,
    CHEBY_BP_2 = 342,
    CHEBY_BP_4 = 344,
    CHEBY_BP_6 = 346,
    OP_CHEBY_BS_2 = 352,
    OP_CHEBY_BS_4 = 354,
    OP_CHEBY_BS_6 = 356,
    OP_CHEBY_HP_2 = 362,
    OP_CHEBY_HP_4 = 364,
    OP_CHEBY_HP_6 = 366,
    OP_CHEBY_LP_2 = 372,
    OP_CHEBY_LP_4 = 374,
    OP_CHEBY_LP_6 = 376,
};

// One entry of the opcode table: the opcode and its instruction.
struct COpPair_t {
    ADVMATHS_OP opcode;
    CInstruction instruction;
};

constexpr std::size_t kOpcodeTableSize = 73;

// The opcode table in its fixed order; IMMEDIATE, LOADCHAN and STORECHAN have
// instruction classes of their own and are not in it.
const std::array<COpPair_t, kOpcodeTableSize>& GetOpcodeTable();

// Words behind the opcode word under the code format: two for IMMEDIATE,
// LOADCHAN and STORECHAN, none for any other word.
constexpr std::int32_t InstructionOperandWords(std::int16_t opcode)
{
    return opcode >= 300 && opcode <= 302 ? 2 : 0;
}

// The advanced maths area of a binary configuration image; the same for
// every device kind.
constexpr std::int32_t kAdvancedMathsAreaOffset = 676830;
constexpr std::int32_t kAdvancedMathsAreaBytes = 6200;
// The code block at the start of the area.
constexpr std::int32_t kAdvancedMathsCodeWords = 3000;
constexpr std::int32_t kAdvancedMathsCodeBytes = kAdvancedMathsCodeWords * 2;

// Words from the first up to the last non-zero word of a code block of
// kAdvancedMathsCodeWords words; 0 for a block of zeros or none.
std::uint32_t GetUsedCodeLength(const std::int16_t* block);

// The code block of an advanced maths area (little-endian words).
std::vector<std::int16_t> ReadAdvancedMathsCode(const std::uint8_t* area);
