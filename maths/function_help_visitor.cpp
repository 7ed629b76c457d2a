/*
 * Parses an expression, walks its tree and fills the caller's help text and signatures from the
 * first function call found around the caret.
 */
#include "maths/function_help_visitor.h"

#include "maths/maths_function_manager.h"
#include "maths/maths_parser.h"
#include "foundation/string_utils.h"

CFunctionHelpVisitor::CFunctionHelpVisitor(std::int32_t caret, std::string& helpText,
                                           std::set<std::string>& signatures)
    : m_caret(caret), m_helpText(helpText), m_signatures(signatures)
{
}

// Only the signatures are cleared here. The help text must be empty on entry, because
// VisitFunctionCall skips every call while it holds something.
bool CFunctionHelpVisitor::CollectHelp(const std::string& expression)
{
    m_signatures.clear();
    CMathsParser& parser = *CSingleton<CMathsParser>::Instance();
    parser.Clear();
    if (CMathNode* root = parser.Parse(TrimString(expression)))
        root->Accept(*this);
    return !m_signatures.empty();
}

void CFunctionHelpVisitor::VisitFunctionCall(CFunctionCall& call)
{
    // Calls are visited inside out, so the first hit is the innermost one.
    if (!m_helpText.empty())
        return;
    int start = 0;
    int end = 0;
    GetNodeExtent(call, start, end);
    // Both bounds are exclusive: for a call spanning 0 to 6, carets 1 to 5 match.
    if (!(start < m_caret && m_caret < end))
        return;
    const std::string name = ReplaceLineBreaks(call.GetName(), "");
    const CMathsFunctionManager& functions = *CSingleton<CMathsFunctionManager>::Instance();
    functions.GetHelpText(name, m_helpText);
    functions.GetSignatureText(name, m_signatures);
}
