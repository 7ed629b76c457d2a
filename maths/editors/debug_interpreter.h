/*
 * Lists compiled maths code as text by overriding the step that handles a single instruction. That
 * step appends one line and returns the instruction's operand count, or -1 without a line for a
 * null pointer or an unknown word.
 */
#pragma once

#include "maths/code_element.h"
#include "maths/maths_code_walker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Walks compiled maths code and turns every instruction into one listing
// line instead of running it.
template <typename Dev>
class CDebugInterpreter : public CAdvancedMathsInterpreterBase<Dev> {
public:
    explicit CDebugInterpreter(CDeviceConfigT<Dev>* configuration = nullptr)
        : CAdvancedMathsInterpreterBase<Dev>(configuration)
    {
    }

    int Execute(std::int16_t* code) override
    {
        if (code == nullptr)
            return -1;
        const auto& opcodes = this->GetOpcodeMap();
        // Opcodes found in the map count as having no operand words, so the result is 0.
        const auto found = opcodes.find(static_cast<ADVMATHS_OP>(*code));
        if (found != opcodes.end()) {
            m_lines.push_back(found->second.Dump());
            return 0;
        }
        std::unique_ptr<CCodeElement> element;
        if (*code == CImmediateInstruction::kOpcode)
            element = std::make_unique<CImmediateInstruction>();
        else if (*code == CChannelInstruction::kLoadOpcode || *code == CChannelInstruction::kStoreOpcode)
            element = std::make_unique<CChannelInstruction>(*code);
        else
            return -1;
        // Read has to come first, so that the line shows this instruction's operands.
        element->Read(code);
        m_lines.push_back(element->Dump());
        return element->OperandWords();
    }

    const std::vector<std::string>& GetLines() const { return m_lines; }

private:
    // Lines pile up over calls and are not cleared here, so each listing needs its own
    // interpreter.
    std::vector<std::string> m_lines;
};
