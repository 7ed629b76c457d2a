/*
 * Turns a syntax tree into text for tests to compare, by walking it once with a stack of strings.
 * The walk reaches children before their parent, so a visit method pops the texts of its children
 * and pushes one text that replaces them. At the end exactly one string must be left, the text of
 * the root.
 */
#pragma once

#include "maths/math_node.h"

#include <string>
#include <vector>

// Renders a syntax tree as a bracketed prefix text, e.g. "(+ 1 (* 2 3))":
// channels as 'name' with [units], edges as edge:TEXT, groups as (group x),
// calls as name(args...).
class CTreeText : public CMathNodeVisitor
{
public:
    static std::string Of(CMathNode* root)
    {
        if (root == nullptr)
            return "none";
        CTreeText printer;
        root->Accept(printer);
        // More or fewer strings mean that some visit popped the wrong number; the marker then
        // makes the comparison fail.
        return printer.m_stack.size() == 1 ? printer.m_stack.back() : "<broken stack>";
    }

    void VisitLiteral(CLiteralNode& node) override
    {
        const std::string text = node.GetValueToken().text;
        m_stack.push_back(dynamic_cast<CEnumNode*>(&node) != nullptr ? "edge:" + text : text);
    }
    void VisitChannel(CChannelNode& node) override
    {
        std::string text = "'" + std::string(node.GetToken().text) + "'";
        if (!node.GetUnitsToken().IsEmpty())
            text += "[" + std::string(node.GetUnitsToken().text) + "]";
        m_stack.push_back(text);
    }
    void VisitGroup(CGroupNode&) override { m_stack.push_back("(group " + Pop() + ")"); }
    void VisitUnary(CUnaryOperation& node) override
    {
        m_stack.push_back("(" + OperatorName(node.GetOperator()) + " " + Pop() + ")");
    }
    void VisitBinary(CBinaryOperation& node) override
    {
        // The right operand was pushed last and comes off first; the other order would turn 1 - 2
        // into (- 2 1).
        const std::string right = Pop();
        const std::string left = Pop();
        m_stack.push_back("(" + OperatorName(node.GetOperator()) + " " + left + " " + right + ")");
    }
    void VisitFunctionCall(CFunctionCall& node) override
    {
        std::vector<std::string> arguments;
        // Arguments come off the stack last first, so putting each in front restores the source
        // order.
        for (int i = 0; i < node.GetArgCount(); ++i)
            arguments.insert(arguments.begin(), Pop());
        std::string text = node.GetName() + "(";
        for (std::size_t i = 0; i < arguments.size(); ++i)
            text += (i == 0 ? "" : " ") + arguments[i];
        m_stack.push_back(text + ")");
    }

    static std::string OperatorName(EMathOperator op)
    {
        // Indexed by the value of EMathOperator, 1 to 19, so the order here has to follow the
        // enumeration.
        static const char* const names[] = {"?",   "neg", "not", "bnot", "+",  "-",  "*",
                                             "/",   "and", "or",  "band", "bor", "xor", "<",
                                             ">",   "<=",  ">=",  "==",   "!=", "^"};
        return op >= 1 && op <= 19 ? names[op] : "?";
    }

private:
    std::string Pop()
    {
        if (m_stack.empty())
            return "<missing>";
        std::string top = m_stack.back();
        m_stack.pop_back();
        return top;
    }

    std::vector<std::string> m_stack;
};
