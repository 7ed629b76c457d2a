#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CMathNode;

// One way of calling a maths function: its exact argument count and the
// signature shown to users, such as "min(x, y)".
class CMathsFunctionSignatureOverload
{
public:
    CMathsFunctionSignatureOverload(const std::string& signature, std::int32_t argCount);

    std::int32_t GetArgCount() const { return m_argCount; }
    const std::string& GetSignature() const { return m_signature; }

private:
    std::int32_t m_argCount;
    std::string m_signature;
};

// Describes one built-in maths function: help text, overloads and opcode.
class CMathsFunction
{
public:
    CMathsFunction(std::int32_t argCount, const std::string& signature, const std::string& helpText);
    CMathsFunction(const CMathsFunction&) = delete;
    CMathsFunction& operator=(const CMathsFunction&) = delete;
    virtual ~CMathsFunction();

    virtual bool GetOpcode(const std::vector<CMathNode*>& arguments, std::int32_t& opcode) const = 0;
    // Position counts from 1; position 0 asks whether a call may be empty.
    virtual bool AcceptsArgument(std::int32_t position, CMathNode* argument) const;

    const std::string& GetHelpText() const { return m_helpText; }
    bool HasOverloadWithArgCount(std::int32_t count) const;
    bool TakesArguments() const;
    // Every signature followed by a line feed.
    std::string GetOverloadList() const;
    // The first signature's name followed by "()".
    bool GetCallTemplate(std::string& text) const;
    bool GetSignatureText(std::set<std::string>& signatures) const;

protected:
    // Only for descriptors whose overloads are laid out differently.
    CMathsFunction(const std::string& helpText, std::vector<CMathsFunctionSignatureOverload> overloads);

private:
    std::string m_helpText;
    std::vector<CMathsFunctionSignatureOverload> m_overloads;
};

// A function whose opcode is its id, whatever its arguments.
class CIndependentFunction : public CMathsFunction
{
public:
    CIndependentFunction(std::int32_t id, std::int32_t argCount, const std::string& signature,
                         const std::string& helpText);

    bool GetOpcode(const std::vector<CMathNode*>& arguments, std::int32_t& opcode) const override;
    std::int32_t GetId() const { return m_id; }

private:
    std::int32_t m_id;
};
