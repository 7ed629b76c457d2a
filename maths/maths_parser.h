#pragma once

#include "device/singleton.h"
#include "maths/math_error_dictionary.h"

#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <unordered_set>

class CMathNode;
class CParseIdent;
struct CParseToken;

// State of the current parse: tree, error texts and extent, open calls.
struct CParserContext
{
    CMathNode* root = nullptr;
    std::int32_t errorPosition = 0;
    std::int32_t errorLength = 0;
    bool unknownCharacter = false;
    std::list<std::string> errors;
    std::deque<std::string> callContext;

    void Reset();
};

// Process-wide front end of the maths language: runs lexer and grammar over
// one expression and keeps its tree, errors and open-call messages until the
// next parse or clear.
class CMathsParser : public CSingleton<CMathsParser>
{
public:
    CMathsParser();
    ~CMathsParser() override;

    // The tree belongs to the parser and lives until the next parse or clear.
    CMathNode* Parse(const std::string& text);
    void Clear();
    bool HasErrors() const { return !m_context.errors.empty(); }
    int GetErrorPosition() const { return m_context.errorPosition; }
    int GetErrorLength() const { return m_context.errorLength; }
    // Moves the texts to the front of the destination.
    bool TakeErrors(std::list<std::string>& destination);
    // Message of the innermost call left open; empty when none is.
    std::string GetLastError() const;

    // For the lexer.
    void SetToken(CParseToken& token, const char* match, int position);
    void SetTrimmedToken(CParseToken& token, const char* match, int position);
    void SetUnknownCharacter() { m_context.unknownCharacter = true; }
    void AddError(EMathSyntaxErrorCode code);

    // For the grammar.
    void SetRoot(CMathNode* root) { m_context.root = root; }
    void AddErrorAt(EMathSyntaxErrorCode code, const CParseToken& token);
    void AddErrorAt(EMathSyntaxErrorCode code, const CParseIdent& identifier);
    void PushCallContext(const std::string& name);
    void PopCallContext();

    // Nodes and identifiers the grammar makes are tracked until a parent,
    // or the root, takes them over, so an abandoned parse leaks nothing.
    template <class Node>
    Node* TrackNode(Node* node)
    {
        m_looseNodes.insert(node);
        return node;
    }
    CMathNode* AdoptNode(CMathNode* node);
    CParseIdent* TrackIdent(CParseIdent* identifier);
    void DestroyIdent(CParseIdent* identifier);

private:
    void ReleaseTree();
    void ReleaseLoose();

    CParserContext m_context;
    std::unordered_set<CMathNode*> m_looseNodes;
    std::unordered_set<CParseIdent*> m_idents;
};
