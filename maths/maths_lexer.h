#pragma once

#include "maths/parse_token.h"

#include <string>

// Token codes of the maths expression language; 0 is the end of input.
enum EMathToken : int {
    TOK_END = 0,
    TOK_CHANNEL_NAME = 258,
    TOK_OPEN_CHANNEL_NAME = 259,
    TOK_INTEGER = 260,
    TOK_EDGE = 261,
    TOK_DECIMAL = 262,
    TOK_CONSTANT_NAME = 263,
    TOK_UNITS = 264,
    TOK_IDENTIFIER = 265,
    TOK_MUL = 266,
    TOK_DIV = 267,
    TOK_PLUS = 268,
    TOK_MINUS = 269,
    TOK_GT = 270,
    TOK_GE = 271,
    TOK_LT = 272,
    TOK_LE = 273,
    TOK_EQ = 274,
    TOK_NE = 275,
    TOK_AND = 276,
    TOK_OR = 277,
    TOK_NOT = 278,
    TOK_BAND = 279,
    TOK_BOR = 280,
    TOK_XOR = 281,
    TOK_BNOT = 282,
    TOK_POWER = 283,
    TOK_LPAREN = 284,
    TOK_RPAREN = 285,
    TOK_COMMA = 286,
    TOK_DOT = 287,
    TOK_COLON = 288,
    TOK_LBRACKET = 289,
};

// Makes a copy of the text, up to its first zero byte, the lexer's input and
// restarts at its first character.
void MathsLexerStart(const std::string& text);

// Code of the next token; 0 at the end of the input or after a character no
// token begins with. Records the token in the lexer's token record and the
// parser's error extent.
int MathsLexer();

// The most recent token (the process-wide token record).
const CParseToken& MathsLexerToken();
