#pragma once

// Runs the LALR(1) automaton over the lexer's current input, building the
// tree into the process-wide parser. 0 accepted, 1 abandoned, 2 stacks full.
int MathsParserRun();

// Reports a syntax error or stack overflow (the description is not used).
void MathsSyntaxErrorHook(const char* description);
