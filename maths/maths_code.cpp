/*
 * Supplies the opcode table from which walkers build their opcode map, and turns the binary form
 * of a code block into words. The table is built once from plain rows and then shared by
 * reference. ReadAdvancedMathsCode decodes the bytes of the area, and GetUsedCodeLength tells how
 * much of a block a walk has to cover.
 */
#include "maths/maths_code.h"

#include <utility>

namespace {

struct OpcodeRow {
    ADVMATHS_OP opcode;
    const char* mnemonic;
};

// Expands the indices into one braced list, so every pair is constructed directly from its row and
// COpPair_t needs no default constructor.
template <std::size_t... I>
std::array<COpPair_t, sizeof...(I)> MakeTable(const OpcodeRow (&rows)[sizeof...(I)], std::index_sequence<I...>)
{
    return {COpPair_t{rows[I].opcode,
                      CInstruction(static_cast<std::int16_t>(rows[I].opcode), rows[I].mnemonic, 0, 0)}...};
}

} // namespace

const std::array<COpPair_t, kOpcodeTableSize>& GetOpcodeTable()
{
    using Op = ADVMATHS_OP;
    // One row too many fails to compile, but one too few leaves a zeroed last row, a second STOP
    // with a null mnemonic. Change kOpcodeTableSize together with the rows.
    static const OpcodeRow rows[kOpcodeTableSize] = {
        {Op::STOP, "STOP"},
        {Op::UMINUS, "UMINUS"},
        {Op::ABS, "ABS"},
        {Op::ROUND_DOWN, "ROUND_DOWN"},
        {Op::ROUND_UP, "ROUND_UP"},
        {Op::FRAC, "FRAC"},
        {Op::INT, "INT"},
        {Op::ROUND, "ROUND"},
        {Op::SGN, "SGN"},
        {Op::SIN, "SIN"},
        {Op::SINH, "SINH"},
        {Op::COS, "COS"},
        {Op::COSH, "COSH"},
        {Op::TAN, "TAN"},
        {Op::TANH, "TANH"},
        {Op::ASIN, "ASIN"},
        {Op::ASINH, "ASINH"},
        {Op::ACOS, "ACOS"},
        {Op::ACOSH, "ACOSH"},
        {Op::ATAN, "ATAN"},
        {Op::ATANH, "ATANH"},
        {Op::EXP, "EXP"},
        {Op::EXP10, "EXP10"},
        {Op::LN, "LN"},
        {Op::LOG, "LOG"},
        {Op::SQR, "SQR"},
        {Op::SQRT, "SQRT"},
        {Op::NOT, "NOT"},
        {Op::ADD, "ADD"},
        {Op::SUB, "SUB"},
        {Op::MUL, "MUL"},
        {Op::DIV, "DIV"},
        {Op::REMAINDER, "REMAINDER"},
        {Op::MIN, "MIN"},
        {Op::MAX, "MAX"},
        {Op::HYPOT, "HYPOT"},
        {Op::POWER, "POWER"},
        {Op::LT, "LT"},
        {Op::LE, "LE"},
        {Op::GT, "GT"},
        {Op::GE, "GE"},
        {Op::EQ, "EQ"},
        {Op::NE, "NE"},
        {Op::AND, "AND"},
        {Op::OR, "OR"},
        {Op::FLIP_FLOP, "FLIP_FLOP"},
        {Op::CHOOSE, "CHOOSE"},
        {Op::STAT_END, "STAT_END"},
        {Op::STAT_MAX, "STAT_MAX"},
        {Op::STAT_MEAN, "STAT_MEAN"},
        {Op::STAT_MIN, "STAT_MIN"},
        {Op::STAT_START, "STAT_START"},
        {Op::STAT_STD_DEV, "STAT_STD_DEV"},
        {Op::TIME_VALID, "TIME_VALID"},
        {Op::EDGE_DELAY, "EDGE_DELAY"},
        {Op::FILTER_HP_1, "FILTER_HP"},
        {Op::FILTER_HP_2, "FILTER_HP"},
        {Op::FILTER_HP_3, "FILTER_HP"},
        {Op::FILTER_LP_1, "FILTER_LP"},
        {Op::FILTER_LP_2, "FILTER_LP"},
        {Op::FILTER_LP_3, "FILTER_LP"},
        {Op::CHEBY_BP_2, "CHEBY_BP"},
        {Op::CHEBY_BP_4, "CHEBY_BP"},
        {Op::CHEBY_BP_6, "CHEBY_BP"},
        {Op::OP_CHEBY_BS_2, "OP_CHEBY_BS"},
        {Op::OP_CHEBY_BS_4, "OP_CHEBY_BS"},
        {Op::OP_CHEBY_BS_6, "OP_CHEBY_BS"},
        {Op::OP_CHEBY_HP_2, "OP_CHEBY_HP"},
        {Op::OP_CHEBY_HP_4, "OP_CHEBY_HP"},
        {Op::OP_CHEBY_HP_6, "OP_CHEBY_HP"},
        {Op::OP_CHEBY_LP_2, "OP_CHEBY_LP"},
        {Op::OP_CHEBY_LP_4, "OP_CHEBY_LP"},
        {Op::OP_CHEBY_LP_6, "OP_CHEBY_LP"},
    };
    static const std::array<COpPair_t, kOpcodeTableSize> table =
        MakeTable(rows, std::make_index_sequence<kOpcodeTableSize>());
    return table;
}

std::uint32_t GetUsedCodeLength(const std::int16_t* block)
{
    if (block == nullptr)
        return 0;
    // Scanning from the end keeps zeros between used words: 300, 0, 5 gives 3. A zero operand at
    // the very end is not counted: 302, 7, 0 gives 2, so a walk also needs the full block size to
    // reach it.
    std::uint32_t used = kAdvancedMathsCodeWords;
    while (used > 0 && block[used - 1] == 0)
        --used;
    return used;
}

std::vector<std::int16_t> ReadAdvancedMathsCode(const std::uint8_t* area)
{
    // The result has the full block size even without an area, so it can be passed to
    // GetUsedCodeLength.
    std::vector<std::int16_t> words(kAdvancedMathsCodeWords, 0);
    if (area == nullptr)
        return words;
    for (std::int32_t i = 0; i < kAdvancedMathsCodeWords; ++i) {
        // Joining the bytes by hand works for any host byte order and alignment: 0x2C, 0x01
        // becomes 0x012C, or 300.
        const auto low = static_cast<std::uint16_t>(area[2 * i]);
        const auto high = static_cast<std::uint16_t>(area[2 * i + 1]);
        words[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    return words;
}
