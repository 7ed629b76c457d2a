/* LALR(1) grammar of maths expressions. Every error rule reports its own
   code and abandons the parse; recovery never resumes. */

%code requires {
#include "maths/math_node.h"
#include "maths/parse_token.h"

struct MathsGrammarValue
{
    CParseToken token;
    CMathNode* node = nullptr;
    CParseIdent* ident = nullptr;
};
}

%code {
#include "maths/maths_grammar.h"
#include "maths/maths_lexer.h"
#include "maths/maths_parser.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

namespace {

CMathNode* g_acceptedRoot = nullptr;

CMathsParser& Parser()
{
    return *CSingleton<CMathsParser>::Instance();
}

template <class Node>
Node* Track(Node* node)
{
    return Parser().TrackNode(node);
}

CMathNode* Adopt(CMathNode* node)
{
    return Parser().AdoptNode(node);
}

CMathNode* Binary(EMathOperator op, CMathNode* left, const CParseToken& token, CMathNode* right)
{
    auto* node = Track(new CBinaryOperation(op, Adopt(left), Adopt(right)));
    node->SetToken(token);
    return node;
}

CMathNode* Unary(EMathOperator op, const CParseToken& token, CMathNode* operand)
{
    auto* node = Track(new CUnaryOperation(op, Adopt(operand)));
    node->SetToken(token);
    return node;
}

CMathNode* Call(CParseIdent* identifier, CMathNode* arguments, const CParseToken& open,
                const CParseToken& close)
{
    auto* call = Track(new CFunctionCall(*identifier, arguments != nullptr ? Adopt(arguments) : nullptr));
    Parser().PopCallContext();
    Parser().DestroyIdent(identifier);
    call->SetParenTokens(open, close);
    return call;
}

void Report(EMathSyntaxErrorCode code, const CParseToken& at)
{
    Parser().AddErrorAt(code, at);
}

void Report(EMathSyntaxErrorCode code, const CParseIdent& at)
{
    Parser().AddErrorAt(code, at);
}

} // namespace

int maths_grammar_lex();
void maths_grammar_error(const char* description);
}

%define api.prefix {maths_grammar_}
%define api.value.type {MathsGrammarValue}
%define api.token.prefix {GTOK_}

%token TOK_CHANNEL_NAME 258
%token TOK_OPEN_CHANNEL_NAME 259
%token TOK_INTEGER 260
%token TOK_EDGE 261
%token TOK_DECIMAL 262
%token TOK_CONSTANT_NAME 263
%token TOK_UNITS 264
%token TOK_IDENTIFIER 265
%token TOK_MUL 266
%token TOK_DIV 267
%token TOK_PLUS 268
%token TOK_MINUS 269
%token TOK_GT 270
%token TOK_GE 271
%token TOK_LT 272
%token TOK_LE 273
%token TOK_EQ 274
%token TOK_NE 275
%token TOK_AND 276
%token TOK_OR 277
%token TOK_NOT 278
%token TOK_BAND 279
%token TOK_BOR 280
%token TOK_XOR 281
%token TOK_BNOT 282
%token TOK_POWER 283
%token TOK_LPAREN 284
%token TOK_RPAREN 285
%token TOK_COMMA 286
%token TOK_DOT 287
%token TOK_COLON 288
%token TOK_LBRACKET 289

%start expression_text

%%

expression_text
    : %empty                                { g_acceptedRoot = nullptr; }
    | expression                            { g_acceptedRoot = $1.node; }
    ;

expression
    : or_expr
    | or_expr TOK_NOT                       { Report(MATHERR_EXPECTING_BINARY_OPERATOR, $2.token); YYABORT; }
    | or_expr TOK_BNOT                      { Report(MATHERR_EXPECTING_BINARY_OPERATOR, $2.token); YYABORT; }
    ;

or_expr
    : and_expr
    | or_expr TOK_OR and_expr               { $$.node = Binary(MATHOP_OR, $1.node, $2.token, $3.node); }
    | or_expr TOK_OR error                  { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    ;

and_expr
    : bor_expr
    | and_expr TOK_AND bor_expr             { $$.node = Binary(MATHOP_AND, $1.node, $2.token, $3.node); }
    | and_expr TOK_AND error                { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    ;

bor_expr
    : xor_expr
    | bor_expr TOK_BOR xor_expr             { $$.node = Binary(MATHOP_BOR, $1.node, $2.token, $3.node); }
    | bor_expr TOK_BOR error                { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    ;

xor_expr
    : band_expr
    | xor_expr TOK_XOR band_expr            { $$.node = Binary(MATHOP_XOR, $1.node, $2.token, $3.node); }
    | xor_expr TOK_XOR error                { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    ;

band_expr
    : equality_expr
    | band_expr TOK_BAND equality_expr      { $$.node = Binary(MATHOP_BAND, $1.node, $2.token, $3.node); }
    | band_expr TOK_BAND error              { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    ;

equality_expr
    : relational_expr
    | equality_expr TOK_NE relational_expr  { $$.node = Binary(MATHOP_NE, $1.node, $2.token, $3.node); }
    | equality_expr TOK_NE error            { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    | equality_expr TOK_EQ relational_expr  { $$.node = Binary(MATHOP_EQ, $1.node, $2.token, $3.node); }
    | equality_expr TOK_EQ error            { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    ;

relational_expr
    : additive_expr
    | relational_expr TOK_LT additive_expr  { $$.node = Binary(MATHOP_LT, $1.node, $2.token, $3.node); }
    | relational_expr TOK_GT additive_expr  { $$.node = Binary(MATHOP_GT, $1.node, $2.token, $3.node); }
    | relational_expr TOK_LE additive_expr  { $$.node = Binary(MATHOP_LE, $1.node, $2.token, $3.node); }
    | relational_expr TOK_GE additive_expr  { $$.node = Binary(MATHOP_GE, $1.node, $2.token, $3.node); }
    ;

additive_expr
    : multiplicative_expr
    | additive_expr TOK_PLUS multiplicative_expr  { $$.node = Binary(MATHOP_ADD, $1.node, $2.token, $3.node); }
    | additive_expr TOK_PLUS error          { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    | additive_expr TOK_MINUS multiplicative_expr { $$.node = Binary(MATHOP_SUBTRACT, $1.node, $2.token, $3.node); }
    | additive_expr TOK_MINUS error         { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    ;

multiplicative_expr
    : unary_expr
    | multiplicative_expr TOK_MUL unary_expr  { $$.node = Binary(MATHOP_MULTIPLY, $1.node, $2.token, $3.node); }
    | multiplicative_expr TOK_MUL error     { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    | multiplicative_expr TOK_DIV unary_expr  { $$.node = Binary(MATHOP_DIVIDE, $1.node, $2.token, $3.node); }
    | multiplicative_expr TOK_DIV error     { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    ;

unary_expr
    : power_expr
    | TOK_PLUS unary_expr                   { $$.node = $2.node; }
    | TOK_MINUS unary_expr                  { $$.node = Unary(MATHOP_NEGATE, $1.token, $2.node); }
    | TOK_NOT unary_expr                    { $$.node = Unary(MATHOP_NOT, $1.token, $2.node); }
    | TOK_BNOT unary_expr                   { $$.node = Unary(MATHOP_BNOT, $1.token, $2.node); }
    ;

power_expr
    : primary
    | power_expr TOK_POWER primary          { $$.node = Binary(MATHOP_POWER, $1.node, $2.token, $3.node); }
    | power_expr TOK_POWER error            { Report(MATHERR_MISSING_EXPRESSION, $2.token); YYABORT; }
    ;

primary
    : channel_ref TOK_UNITS                 { static_cast<CChannelNode*>($1.node)->SetUnitsToken($2.token); $$.node = $1.node; }
    | channel_ref TOK_LBRACKET error        { Report(MATHERR_INCOMPLETE_UNITS, $2.token); YYABORT; }
    | channel_ref
    | function_call
    | constant
    | TOK_LPAREN expression TOK_RPAREN
        {
            auto* group = Track(new CGroupNode(Adopt($2.node)));
            group->SetToken($1.token);
            $$.node = group;
        }
    | TOK_LPAREN expression error           { Report(MATHERR_MISMATCHED_PARENTHESES, $1.token); YYABORT; }
    ;

channel_ref
    : channel_name
    ;

channel_name
    : TOK_CHANNEL_NAME                      { $$.node = Track(new CChannelNode($1.token)); }
    | TOK_OPEN_CHANNEL_NAME                 { Report(MATHERR_UNTERMINATED_NAME_QUOTE, $1.token); YYABORT; }
    ;

function_call
    : function_name TOK_LPAREN TOK_RPAREN   { $$.node = Call($1.ident, nullptr, $2.token, $3.token); }
    | function_name TOK_LPAREN argument_list TOK_RPAREN
                                            { $$.node = Call($1.ident, $3.node, $2.token, $4.token); }
    | function_name TOK_LPAREN error        { Report(MATHERR_MISSING_FUNCTION_ARGUMENTS, *$1.ident); YYABORT; }
    ;

function_name
    : TOK_IDENTIFIER
        {
            $$.ident = Parser().TrackIdent(new CParseIdent($1.token));
            Parser().PushCallContext($$.ident->GetName());
        }
    | TOK_IDENTIFIER error                  { Report(MATHERR_INCOMPLETE_FUNCTION, $1.token); YYABORT; }
    | function_name TOK_DOT TOK_IDENTIFIER
        {
            $1.ident->Append('.', $3.token);
            Parser().PushCallContext($1.ident->GetName());
            $$.ident = $1.ident;
        }
    | function_name TOK_DOT error           { Report(MATHERR_UNKNOWN_FUNCTION, *$1.ident); YYABORT; }
    | function_name TOK_DOT TOK_IDENTIFIER error
        {
            $1.ident->Append('.', $3.token);
            Report(MATHERR_INCOMPLETE_FUNCTION, *$1.ident);
            YYABORT;
        }
    ;

argument_list
    : argument_list TOK_COMMA expression
        {
            auto* compound = Track(new CCompoundNode(Adopt($1.node), Adopt($3.node)));
            compound->SetToken($2.token);
            $$.node = compound;
        }
    | argument_list TOK_COMMA error         { Report(MATHERR_MISSING_FUNCTION_ARGUMENTS, $2.token); YYABORT; }
    | expression
    ;

constant
    : TOK_DECIMAL                           { $$.node = Track(new CLiteralNode($1.token)); }
    | TOK_INTEGER                           { $$.node = Track(new CLiteralNode($1.token)); }
    | TOK_CONSTANT_NAME                     { $$.node = Track(new CLiteralNode($1.token)); }
    | TOK_EDGE                              { $$.node = Track(new CEnumNode($1.token)); }
    ;

%%

static_assert(int{GTOK_TOK_CHANNEL_NAME} == int{TOK_CHANNEL_NAME} && int{GTOK_TOK_LBRACKET} == int{TOK_LBRACKET},
              "grammar and lexer must share the token codes");

int maths_grammar_lex()
{
    const int code = MathsLexer();
    // The lookahead carries a copy of the token record; at the end of input
    // that is still the last real token.
    maths_grammar_lval.token = MathsLexerToken();
    return code;
}

void maths_grammar_error(const char* description)
{
    MathsSyntaxErrorHook(description);
}

void MathsSyntaxErrorHook(const char*)
{
    Parser().AddError(MATHERR_INCOMPLETE_EXPRESSION);
}

int MathsParserRun()
{
    g_acceptedRoot = nullptr;
    const int result = maths_grammar_parse();
    // The root is set only once the whole text has been read: the default
    // reductions reach the start symbol before a trailing token is refused.
    if (result == 0)
        Parser().SetRoot(g_acceptedRoot);
    return result;
}
