/*
 * Runs a parse and owns what it produces: the syntax tree, the nodes and identifiers not yet
 * attached, the error messages and the extent of the last token. Parse clears the previous result,
 * feeds the text to the lexer and runs the grammar, which calls back into this object to track
 * pieces and report errors. Nodes leave the loose set as they are adopted, so whatever remains
 * there after the run belongs to no tree and is deleted. The finished tree stays with the parser.
 */
#include "maths/maths_parser.h"

#include "maths/math_node.h"
#include "maths/maths_function_manager.h"
#include "maths/maths_grammar.h"
#include "maths/maths_lexer.h"

void CParserContext::Reset()
{
    // Only forgets the pointer; the tree must be released beforehand, as Clear does.
    root = nullptr;
    errorPosition = 0;
    errorLength = 0;
    unknownCharacter = false;
    errors.clear();
    callContext.clear();
}

CMathsParser::CMathsParser() = default;

CMathsParser::~CMathsParser()
{
    ReleaseLoose();
    ReleaseTree();
}

void CMathsParser::ReleaseTree()
{
    delete m_context.root;
    m_context.root = nullptr;
}

void CMathsParser::ReleaseLoose()
{
    for (CMathNode* node : m_looseNodes)
        delete node;
    m_looseNodes.clear();
    for (CParseIdent* identifier : m_idents)
        delete identifier;
    m_idents.clear();
}

CMathNode* CMathsParser::Parse(const std::string& text)
{
    Clear();
    MathsLexerStart(text);
    MathsParserRun();
    // What the grammar left unattached (an abandoned parse) goes now.
    if (m_context.root != nullptr)
        m_looseNodes.erase(m_context.root);
    // The root was taken out of the set above, otherwise this would delete the tree about to be
    // returned. That tree lasts until the next Parse or Clear, or the parser's destruction, and
    // callers must not delete it.
    ReleaseLoose();
    return m_context.root;
}

void CMathsParser::Clear()
{
    ReleaseLoose();
    ReleaseTree();
    m_context.Reset();
}

bool CMathsParser::TakeErrors(std::list<std::string>& destination)
{
    if (m_context.errors.empty())
        return false;
    // Moves the messages ahead of those already in the destination and leaves the own list empty,
    // so a second call returns false.
    destination.splice(destination.begin(), m_context.errors);
    return true;
}

std::string CMathsParser::GetLastError() const
{
    return m_context.callContext.empty() ? std::string() : m_context.callContext.back();
}

void CMathsParser::SetToken(CParseToken& token, const char* match, int position)
{
    token.SetText(match);
    token.position = position;
    token.length = static_cast<std::int32_t>(std::char_traits<char>::length(token.text));
    m_context.errorPosition = token.position;
    m_context.errorLength = token.length;
}

void CMathsParser::SetTrimmedToken(CParseToken& token, const char* match, int position)
{
    token.SetText(match);
    TrimTrailingWhiteSpace(token.text);
    token.position = position;
    // Measured after trimming, so the error extent leaves out trailing blanks.
    token.length = static_cast<std::int32_t>(std::char_traits<char>::length(token.text));
    m_context.errorPosition = token.position;
    m_context.errorLength = token.length;
}

void CMathsParser::AddError(EMathSyntaxErrorCode code)
{
    // After an unknown character the lexer reports the end of input, and the syntax error this may
    // cause would mislead; the real cause is repeated instead.
    if (m_context.unknownCharacter)
        code = MATHERR_UNKNOWN_CHARACTERS;
    std::string text;
    CSingleton<CMathErrorDictionary>::Instance()->GetMessage(code, text);
    m_context.errors.push_back(text);
}

void CMathsParser::AddErrorAt(EMathSyntaxErrorCode code, const CParseToken& token)
{
    AddError(code);
    // Replaces the extent of the token read last, which may already lie beyond the one at fault.
    m_context.errorPosition = token.position;
    m_context.errorLength = token.length;
}

void CMathsParser::AddErrorAt(EMathSyntaxErrorCode code, const CParseIdent& identifier)
{
    AddErrorAt(code, static_cast<const CParseToken&>(identifier));
}

void CMathsParser::PushCallContext(const std::string& name)
{
    const CMathsFunctionManager& functions = *CSingleton<CMathsFunctionManager>::Instance();
    std::string callForm;
    std::string overloads;
    // For an unknown name both texts stay empty, but an entry is still pushed so that pushes and
    // pops stay paired. With nested calls the innermost one is on top, where GetLastError reads
    // it.
    functions.GetCallTemplate(name, callForm);
    functions.GetOverloadList(name, overloads);
    m_context.callContext.push_back(callForm + " must match one of the following overloads " + overloads);
}

void CMathsParser::PopCallContext()
{
    if (!m_context.callContext.empty())
        m_context.callContext.pop_back();
}

CMathNode* CMathsParser::AdoptNode(CMathNode* node)
{
    // From here on the caller must attach or delete the node; ReleaseLoose no longer reaches it.
    m_looseNodes.erase(node);
    return node;
}

CParseIdent* CMathsParser::TrackIdent(CParseIdent* identifier)
{
    m_idents.insert(identifier);
    return identifier;
}

void CMathsParser::DestroyIdent(CParseIdent* identifier)
{
    // Must leave the set as well, or ReleaseLoose would delete it a second time.
    m_idents.erase(identifier);
    delete identifier;
}
