#pragma once

#include "maths/code_element.h"
#include "maths/maths_code.h"

#include <cstddef>
#include <cstdint>
#include <map>

template <typename Dev>
class CDeviceConfigT;

// Base of every walker over compiled maths code: hands each instruction of a
// code buffer to the derived walker and skips the operand words it reports.
// An instruction whose operand words would lie past the end of the buffer is
// never handed on, so a walker may always read the format's operand words.
template <typename Dev>
class CAdvancedMathsInterpreterBase {
public:
    using OpcodeMap = std::map<ADVMATHS_OP, CInstruction>;

    explicit CAdvancedMathsInterpreterBase(CDeviceConfigT<Dev>* configuration = nullptr)
        : m_configuration(configuration)
    {
        for (const COpPair_t& pair : GetOpcodeTable())
            m_opcodeMap.emplace(pair.opcode, pair.instruction);
    }
    virtual ~CAdvancedMathsInterpreterBase() = default;

    // One instruction at its opcode word: the number of operand words behind
    // it, or a negative value when the walker cannot handle it.
    virtual int Execute(std::int16_t* code) = 0;

    // Walks count words of a buffer that holds exactly count words.
    bool Walk(std::int16_t* code, unsigned count) { return Walk(code, count, count); }

    // Walks the first count words of a buffer of bufferWords words; operand
    // words behind count are read while they lie inside the buffer.
    bool Walk(std::int16_t* code, unsigned count, std::size_t bufferWords)
    {
        if (code == nullptr || count == 0)
            return false;
        const std::size_t walked = count < bufferWords ? count : bufferWords;
        bool result = true;
        std::size_t position = 0;
        while (position < walked) {
            const std::int32_t operands = InstructionOperandWords(code[position]);
            if (position + static_cast<std::size_t>(operands) >= bufferWords) {
                // Cut off by the end of the buffer: not an instruction.
                result = false;
                ++position;
                continue;
            }
            const int answer = Execute(code + position);
            if (answer >= 0) {
                position += static_cast<std::size_t>(answer) + 1;
            } else {
                result = false;
                ++position;
            }
        }
        return result;
    }

    const OpcodeMap& GetOpcodeMap() const { return m_opcodeMap; }
    CDeviceConfigT<Dev>* GetConfiguration() const { return m_configuration; }

private:
    OpcodeMap m_opcodeMap;
    CDeviceConfigT<Dev>* m_configuration;
};

// Walks the used part of a code block of kAdvancedMathsCodeWords words; false
// without a block and for a block of zeros.
template <typename Dev>
bool WalkAdvancedMathsCode(CAdvancedMathsInterpreterBase<Dev>& walker, std::int16_t* block)
{
    if (block == nullptr)
        return false;
    return walker.Walk(block, GetUsedCodeLength(block), kAdvancedMathsCodeWords);
}
