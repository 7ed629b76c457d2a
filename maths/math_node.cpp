/*
 * Implements the expression tree: each inner node owns its children, deletes them, and passes a
 * visitor to them before reporting itself. Visitors therefore see operands before operators and
 * inner calls before outer ones, an order CFunctionHelpVisitor relies on. Source extents are
 * computed by such a visitor, which widens a range over the nodes it meets.
 */
#include "maths/math_node.h"

#include <algorithm>
#include <cstring>

// strnlen bounds the read to the token's buffer, so a text that fills it without a terminator is
// still read correctly.
CParseIdent::CParseIdent(const CParseToken& identifier)
    : m_name(identifier.text, ::strnlen(identifier.text, kTextSize))
{
    position = identifier.position;
    length = identifier.length;
}

// Joins a further part to the name. Appending max to min with a dot gives min.max and length 3 + 1
// + 3 = 7. An empty name gets no separator.
void CParseIdent::Append(char separator, const CParseToken& part)
{
    if (!m_name.empty()) {
        m_name += separator;
        length += 1;
    }
    m_name.append(part.text, ::strnlen(part.text, kTextSize));
    length += part.length;
}

void CMathNode::GetExtent(int& start, int& end)
{
    CTokenExtentCalculator calculator;
    Accept(calculator);
    start = calculator.start;
    end = calculator.end;
}

CLiteralNode::CLiteralNode(const CParseToken& value)
{
    m_token.Assign(value);
}

CLiteralNode::CLiteralNode(const CLiteralNode& other) : CMathNode()
{
    m_token = other.m_token;
}

void CLiteralNode::Accept(CMathNodeVisitor& visitor)
{
    visitor.VisitLiteral(*this);
}

CLiteralNode* CLiteralNode::Clone() const
{
    return new CLiteralNode(*this);
}

CEnumNode::CEnumNode(const CParseToken& keyword) : CLiteralNode(keyword) {}

CEnumNode::CEnumNode(const CEnumNode& other) : CLiteralNode(other) {}

// Overridden so that a copy stays a CEnumNode; the base version would return a plain literal.
CLiteralNode* CEnumNode::Clone() const
{
    return new CEnumNode(*this);
}

CChannelNode::CChannelNode(const CParseToken& name)
{
    m_token.Assign(name);
}

void CChannelNode::Accept(CMathNodeVisitor& visitor)
{
    visitor.VisitChannel(*this);
}

CGroupNode::CGroupNode(CMathNode* expression) : m_expression(expression) {}

CGroupNode::~CGroupNode()
{
    delete m_expression;
}

void CGroupNode::Accept(CMathNodeVisitor& visitor)
{
    m_expression->Accept(visitor);
    visitor.VisitGroup(*this);
}

CCompoundNode::CCompoundNode(CMathNode* left, CMathNode* right) : m_left(left), m_right(right) {}

CCompoundNode::~CCompoundNode()
{
    delete m_left;
    delete m_right;
}

// Reports only its two parts and makes no visit call for itself, so visitors never see the
// argument chain as a node.
void CCompoundNode::Accept(CMathNodeVisitor& visitor)
{
    m_left->Accept(visitor);
    m_right->Accept(visitor);
}

CUnaryOperation::CUnaryOperation(EMathOperator op, CMathNode* operand)
    : m_operator(op), m_operand(operand)
{
}

CUnaryOperation::~CUnaryOperation()
{
    delete m_operand;
}

void CUnaryOperation::Accept(CMathNodeVisitor& visitor)
{
    m_operand->Accept(visitor);
    visitor.VisitUnary(*this);
}

CBinaryOperation::CBinaryOperation(EMathOperator op, CMathNode* left, CMathNode* right)
    : m_operator(op), m_left(left), m_right(right)
{
}

CBinaryOperation::~CBinaryOperation()
{
    delete m_left;
    delete m_right;
}

void CBinaryOperation::Accept(CMathNodeVisitor& visitor)
{
    m_left->Accept(visitor);
    m_right->Accept(visitor);
    visitor.VisitBinary(*this);
}

// The token receives only position and length; the name is kept in m_name.
CFunctionCall::CFunctionCall(const CParseIdent& identifier, CMathNode* arguments)
    : m_name(identifier.GetName()), m_arguments(arguments)
{
    m_token.position = identifier.position;
    m_token.length = identifier.length;
}

CFunctionCall::~CFunctionCall()
{
    delete m_arguments;
}

void CFunctionCall::Accept(CMathNodeVisitor& visitor)
{
    // A call without arguments has a null pointer here.
    if (m_arguments != nullptr)
        m_arguments->Accept(visitor);
    visitor.VisitFunctionCall(*this);
}

namespace {
// Leaves of the argument chain, left before right; calls are leaves too.
void CollectArguments(CMathNode* node, std::vector<CMathNode*>& arguments)
{
    // The chain leans left, so walk the left spine without recursing.
    std::vector<CMathNode*> rights;
    while (auto* compound = dynamic_cast<CCompoundNode*>(node)) {
        rights.push_back(compound->GetRight());
        node = compound->GetLeft();
    }
    arguments.push_back(node);
    // The right-hand parts were gathered from last to first, so they are read backwards. For ((a,
    // b), c) the walk stores c, then b, and ends at a; the result is a, b, c.
    for (auto it = rights.rbegin(); it != rights.rend(); ++it) {
        if (dynamic_cast<CCompoundNode*>(*it) != nullptr)
            CollectArguments(*it, arguments);
        else
            arguments.push_back(*it);
    }
}
} // namespace

int CFunctionCall::GetArgCount() const
{
    if (m_arguments == nullptr)
        return 0;
    std::vector<CMathNode*> arguments;
    CollectArguments(m_arguments, arguments);
    return static_cast<int>(arguments.size());
}

// Replaces the vector's contents. The pointers still belong to this call and must not be deleted
// by the caller.
void CFunctionCall::GetArgs(std::vector<CMathNode*>& arguments) const
{
    arguments.clear();
    if (m_arguments != nullptr)
        CollectArguments(m_arguments, arguments);
}

void CFunctionCall::SetParenTokens(const CParseToken& open, const CParseToken& close)
{
    m_openParen = open;
    m_closeParen = close;
}

void CTokenExtentCalculator::Take(const CMathNode& node)
{
    start = std::min(start, node.GetStart());
    end = std::max(end, node.GetEnd());
}

void CTokenExtentCalculator::VisitFunctionCall(CFunctionCall& node)
{
    start = std::min(start, node.GetStart());
    // The call ends one character past its closing parenthesis, not at the end of its name. With
    // that parenthesis at position 5 the end is 6. SetParenTokens must have run before this is
    // meaningful.
    end = std::max(end, node.GetCloseParenToken().position + 1);
}

void GetNodeExtent(CMathNode& node, int& start, int& end)
{
    node.GetExtent(start, end);
}
