// Maths expression texts from outside (typed by users, read from stored
// configurations) through the parser facade and the function help that parses
// them too. Errors are the dictionary's texts, every extent lies inside the
// text and a tree is whole: any other outcome is a finding.
#include "maths/function_help_visitor.h"
#include "maths/math_error_dictionary.h"
#include "maths/math_node.h"
#include "maths/maths_parser.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstring>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace {

CMathsParser& Parser()
{
    return *CSingleton<CMathsParser>::Instance();
}

const std::set<std::string>& DictionaryTexts()
{
    static const std::set<std::string> texts = [] {
        std::set<std::string> all;
        for (int code = 0; code <= 24; ++code) {
            std::string text;
            if (CSingleton<CMathErrorDictionary>::Instance()->GetMessage(static_cast<EMathSyntaxErrorCode>(code), text))
                all.insert(text);
        }
        return all;
    }();
    return texts;
}

// Every node's token lies inside the text; calls agree with their argument lists.
class CTreeCheck : public CMathNodeVisitor {
public:
    explicit CTreeCheck(int length) : m_length(length) {}

    void VisitLiteral(CLiteralNode& node) override { Token(node); }
    void VisitChannel(CChannelNode& node) override { Token(node); }
    void VisitGroup(CGroupNode& node) override { Token(node); }
    void VisitUnary(CUnaryOperation& node) override { Token(node); }
    void VisitBinary(CBinaryOperation& node) override { Token(node); }
    void VisitFunctionCall(CFunctionCall& node) override
    {
        std::vector<CMathNode*> args;
        node.GetArgs(args);
        KVR_FUZZ_REQUIRE(static_cast<int>(args.size()) == node.GetArgCount());
        for (CMathNode* arg : args)
            KVR_FUZZ_REQUIRE(arg != nullptr);
        KVR_FUZZ_REQUIRE(node.GetCloseParenToken().position >= node.GetOpenParenToken().position);
        Token(node);
    }
    int nodes = 0;

private:
    void Token(const CMathNode& node)
    {
        ++nodes;
        KVR_FUZZ_REQUIRE(node.GetStart() >= 0 && node.GetEnd() <= m_length);
        KVR_FUZZ_REQUIRE(std::memchr(node.GetToken().text, '\0', CParseToken::kTextSize) != nullptr);
    }
    int m_length;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Expression texts are C strings in the stored formats: the text ends at
    // its first NUL, as the parser itself sees it.
    const std::string text = kvrfuzz::Text(data, size);
    const int length = static_cast<int>(std::strlen(text.c_str()));

    CMathNode* root = Parser().Parse(text);
    KVR_FUZZ_REQUIRE(Parser().GetErrorPosition() >= 0 && Parser().GetErrorLength() >= 0);
    KVR_FUZZ_REQUIRE(Parser().GetErrorPosition() + Parser().GetErrorLength() <= length);
    std::list<std::string> errors;
    Parser().TakeErrors(errors);
    for (const std::string& error : errors)
        KVR_FUZZ_REQUIRE(DictionaryTexts().count(error) == 1);
    if (root != nullptr) {
        CTreeCheck check(length);
        root->Accept(check);
        KVR_FUZZ_REQUIRE(check.nodes > 0);
        int start = 0;
        int end = 0;
        GetNodeExtent(*root, start, end);
        KVR_FUZZ_REQUIRE(start >= 0 && start <= end && end <= length);
    } else if (errors.empty()) {
        // Only a text without tokens parses to nothing without complaint.
        KVR_FUZZ_REQUIRE(std::string(text.c_str()).find_first_not_of(" \t\r\n") == std::string::npos);
    }

    // Help for the call around a caret anywhere in (and just past) the text.
    const int caret = size > 0 ? data[0] % (length + 2) : 0;
    std::string help;
    std::set<std::string> signatures;
    CFunctionHelpVisitor visitor(caret, help, signatures);
    const bool found = visitor.CollectHelp(text);
    KVR_FUZZ_REQUIRE(found == !signatures.empty());
    KVR_FUZZ_REQUIRE(signatures.size() <= 1);
    Parser().Clear();
    return 0;
}
