#pragma once

#include "maths/parse_token.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// Operator codes of unary and binary nodes.
enum EMathOperator : std::int32_t {
    MATHOP_NEGATE = 1,
    MATHOP_NOT = 2,
    MATHOP_BNOT = 3,
    MATHOP_ADD = 4,
    MATHOP_SUBTRACT = 5,
    MATHOP_MULTIPLY = 6,
    MATHOP_DIVIDE = 7,
    MATHOP_AND = 8,
    MATHOP_OR = 9,
    MATHOP_BAND = 10,
    MATHOP_BOR = 11,
    MATHOP_XOR = 12,
    MATHOP_LT = 13,
    MATHOP_GT = 14,
    MATHOP_LE = 15,
    MATHOP_GE = 16,
    MATHOP_EQ = 17,
    MATHOP_NE = 18,
    MATHOP_POWER = 19,
};

class CMathNode;
class CLiteralNode;
class CChannelNode;
class CGroupNode;
class CUnaryOperation;
class CBinaryOperation;
class CFunctionCall;

// Post-order visitor over a syntax tree; every operation does nothing unless
// overridden.
class CMathNodeVisitor
{
public:
    virtual void VisitLiteral(CLiteralNode&) {}
    virtual void VisitChannel(CChannelNode&) {}
    virtual void VisitGroup(CGroupNode&) {}
    virtual void VisitUnary(CUnaryOperation&) {}
    virtual void VisitBinary(CBinaryOperation&) {}
    virtual void VisitFunctionCall(CFunctionCall&) {}

protected:
    ~CMathNodeVisitor() = default;
};

// Function name being read by the grammar, dotted parts joined with ".".
// Only position and length of the token part are used.
class CParseIdent : public CParseToken
{
public:
    explicit CParseIdent(const CParseToken& identifier);
    void Append(char separator, const CParseToken& part);
    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
};

// One node of a maths syntax tree; keeps the source token it was built from.
class CMathNode
{
public:
    CMathNode() = default;
    CMathNode(const CMathNode&) = delete;
    CMathNode& operator=(const CMathNode&) = delete;
    virtual ~CMathNode() = default;

    virtual void Accept(CMathNodeVisitor& visitor) = 0;

    CParseToken& GetToken() { return m_token; }
    const CParseToken& GetToken() const { return m_token; }
    void SetToken(const CParseToken& token) { m_token = token; }
    int GetStart() const { return m_token.position; }
    int GetEnd() const { return m_token.position + m_token.length; }
    // Half-open range of source offsets covered by the subtree.
    void GetExtent(int& start, int& end);

protected:
    CParseToken m_token;
};

// A number or a double-quoted constant name, kept as written.
class CLiteralNode : public CMathNode
{
public:
    explicit CLiteralNode(const CParseToken& value);
    CLiteralNode(const CLiteralNode& other);

    void Accept(CMathNodeVisitor& visitor) override;
    virtual CLiteralNode* Clone() const;
    const CParseToken& GetValueToken() const { return m_token; }
};

// An edge keyword (RISE, rise, FALL, fall); visited as a literal.
class CEnumNode : public CLiteralNode
{
public:
    explicit CEnumNode(const CParseToken& keyword);
    CEnumNode(const CEnumNode& other);

    CLiteralNode* Clone() const override;
};

// A single-quoted channel name with the units written behind it, if any.
class CChannelNode : public CMathNode
{
public:
    explicit CChannelNode(const CParseToken& name);

    void Accept(CMathNodeVisitor& visitor) override;
    void SetUnitsToken(const CParseToken& units) { m_units.Assign(units); }
    const CParseToken& GetUnitsToken() const { return m_units; }

private:
    CParseToken m_units;
};

// A parenthesised expression; its token is the "(".
class CGroupNode : public CMathNode
{
public:
    explicit CGroupNode(CMathNode* expression);
    ~CGroupNode() override;

    void Accept(CMathNodeVisitor& visitor) override;

private:
    CMathNode* m_expression;
};

// Links the arguments of a call: left is the list so far, right the next one.
class CCompoundNode : public CMathNode
{
public:
    CCompoundNode(CMathNode* left, CMathNode* right);
    ~CCompoundNode() override;

    void Accept(CMathNodeVisitor& visitor) override;
    CMathNode* GetLeft() const { return m_left; }
    CMathNode* GetRight() const { return m_right; }

private:
    CMathNode* m_left;
    CMathNode* m_right;
};

// Base of the nodes that apply an operation to their operands.
class CFuncNode : public CMathNode
{
public:
    CFuncNode() = default;
};

class CUnaryOperation : public CFuncNode
{
public:
    CUnaryOperation(EMathOperator op, CMathNode* operand);
    ~CUnaryOperation() override;

    void Accept(CMathNodeVisitor& visitor) override;
    EMathOperator GetOperator() const { return m_operator; }

private:
    EMathOperator m_operator;
    CMathNode* m_operand;
};

class CBinaryOperation : public CFuncNode
{
public:
    CBinaryOperation(EMathOperator op, CMathNode* left, CMathNode* right);
    ~CBinaryOperation() override;

    void Accept(CMathNodeVisitor& visitor) override;
    EMathOperator GetOperator() const { return m_operator; }

private:
    EMathOperator m_operator;
    CMathNode* m_left;
    CMathNode* m_right;
};

// A call of a built-in function; the token spans the (joined) name.
class CFunctionCall : public CFuncNode
{
public:
    CFunctionCall(const CParseIdent& identifier, CMathNode* arguments);
    ~CFunctionCall() override;

    void Accept(CMathNodeVisitor& visitor) override;
    const std::string& GetName() const { return m_name; }
    int GetArgCount() const;
    // The arguments in source order; the tree keeps owning them.
    void GetArgs(std::vector<CMathNode*>& arguments) const;
    void SetParenTokens(const CParseToken& open, const CParseToken& close);
    const CParseToken& GetOpenParenToken() const { return m_openParen; }
    const CParseToken& GetCloseParenToken() const { return m_closeParen; }

private:
    std::string m_name;
    CMathNode* m_arguments;
    CParseToken m_openParen;
    CParseToken m_closeParen;
};

// Collects the smallest token start and largest token end of a subtree.
class CTokenExtentCalculator : public CMathNodeVisitor
{
public:
    void VisitLiteral(CLiteralNode& node) override { Take(node); }
    void VisitChannel(CChannelNode& node) override { Take(node); }
    void VisitGroup(CGroupNode& node) override { Take(node); }
    void VisitUnary(CUnaryOperation& node) override { Take(node); }
    void VisitBinary(CBinaryOperation& node) override { Take(node); }
    void VisitFunctionCall(CFunctionCall& node) override;

    std::int32_t start = INT_MAX;
    std::int32_t end = INT_MIN;

private:
    void Take(const CMathNode& node);
};

// Extent of the node's subtree; a call ends just after its ")".
void GetNodeExtent(CMathNode& node, int& start, int& end);
