/*
 * Answers questions about one maths function from its list of overloads: whether an argument count
 * or position fits, and what text to show for it. The fit checks succeed as soon as a single
 * overload agrees, while the text queries are built from the stored signatures. The list is set at
 * construction and not changed afterwards; choosing the opcode is left to derived descriptors.
 */
#include "maths/maths_function.h"

CMathsFunctionSignatureOverload::CMathsFunctionSignatureOverload(const std::string& signature,
                                                                 std::int32_t argCount)
    : m_argCount(argCount), m_signature(signature)
{
}

CMathsFunction::CMathsFunction(std::int32_t argCount, const std::string& signature,
                               const std::string& helpText)
    : m_helpText(helpText)
{
    m_overloads.emplace_back(signature, argCount);
}

CMathsFunction::CMathsFunction(const std::string& helpText,
                               std::vector<CMathsFunctionSignatureOverload> overloads)
    : m_helpText(helpText), m_overloads(std::move(overloads))
{
}

CMathsFunction::~CMathsFunction() = default;

bool CMathsFunction::AcceptsArgument(std::int32_t position, CMathNode*) const
{
    for (const auto& overload : m_overloads) {
        // A position fits when some overload is at least that long. With overloads of 1 and 3
        // arguments, position 2 passes although none takes exactly 2, so the exact count has to be
        // tested with HasOverloadWithArgCount. The node itself plays no part.
        if (position == 0 ? overload.GetArgCount() == 0 : overload.GetArgCount() >= position)
            return true;
    }
    return false;
}

bool CMathsFunction::HasOverloadWithArgCount(std::int32_t count) const
{
    for (const auto& overload : m_overloads)
        if (overload.GetArgCount() == count)
            return true;
    return false;
}

bool CMathsFunction::TakesArguments() const
{
    for (const auto& overload : m_overloads)
        if (overload.GetArgCount() > 0)
            return true;
    return false;
}

std::string CMathsFunction::GetOverloadList() const
{
    std::string text;
    for (const auto& overload : m_overloads) {
        text += overload.GetSignature();
        text += '\n';
    }
    return text;
}

bool CMathsFunction::GetCallTemplate(std::string& text) const
{
    if (m_overloads.empty())
        return false;
    const std::string& signature = m_overloads.front().GetSignature();
    // Cuts at the first parenthesis, so "min(x, y)" gives "min()"; without one the caller's text
    // stays untouched.
    const std::size_t paren = signature.find('(');
    if (paren == std::string::npos)
        return false;
    text = signature.substr(0, paren) + "()";
    return true;
}

bool CMathsFunction::GetSignatureText(std::set<std::string>& signatures) const
{
    // Adds to what the set already holds; equal signatures collapse into one.
    for (const auto& overload : m_overloads)
        signatures.insert(overload.GetSignature());
    return !signatures.empty();
}

CIndependentFunction::CIndependentFunction(std::int32_t id, std::int32_t argCount,
                                           const std::string& signature, const std::string& helpText)
    : CMathsFunction(argCount, signature, helpText), m_id(id)
{
}

bool CIndependentFunction::GetOpcode(const std::vector<CMathNode*>&, std::int32_t& opcode) const
{
    opcode = m_id;
    return true;
}
