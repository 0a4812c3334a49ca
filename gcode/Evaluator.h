#pragma once
// The expression evaluator: a lexer over the text and a recursive-descent
// parser that computes in double precision while it parses. One evaluation
// object per call; nothing is kept between calls.
namespace kadrun {

class Runner;

// flag, when given, becomes 0 when the evaluation ends at an invalid token;
// it is never set to 1.
double Evaluate(Runner& r, const char* text, int length, int* flag);

} // namespace kadrun
