#pragma once

#include "maths/math_node.h"

#include <cstdint>
#include <set>
#include <string>

// Finds the innermost built-in function call around a caret position in an
// expression and collects its help text and signatures.
class CFunctionHelpVisitor : public CMathNodeVisitor
{
public:
    // caret counts characters of the trimmed expression before the caret.
    CFunctionHelpVisitor(std::int32_t caret, std::string& helpText, std::set<std::string>& signatures);

    // Parses the text with the process-wide parser, replacing its last tree.
    bool CollectHelp(const std::string& expression);
    void VisitFunctionCall(CFunctionCall& call) override;

private:
    std::int32_t m_caret;
    std::string& m_helpText;
    std::set<std::string>& m_signatures;
};
