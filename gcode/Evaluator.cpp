/*
 * Evaluates an expression given as text and returns a double, computing values while it parses
 * without building a tree. The lexer skips blanks and turns characters into tokens. It reads
 * #-variables, X inputs and Y outputs from the Runner as numbers as it goes. A recursive-descent
 * parser of thirteen levels calls the lexer once per token. An invalid token stops every level
 * from consuming more, and Run then clears *flag.
 */
#include "Evaluator.h"

#include "DeviceLayer.h"
#include "RunConvert.h"
#include "Runner.h"
#include "Variables.h"

#include <cmath>
#include <cstdint>

namespace kadrun {
namespace {

// isFunction relies on Sin through Sqrt staying contiguous in this order.
enum class Tok {
    End, Number, LParen, RParen, Not, Tilde, Caret,
    Sin, Cos, Tan, Asin, Acos, Atan, Log, Log10, Sqrt,
    Mul, Div, Mod, Plus, Minus, Shl, Shr, Lt, Le, Gt, Ge, Eq, Ne,
    And, Xor, Or, LAnd, LOr, Semi, Invalid,
};

bool isFunction(Tok t) { return t >= Tok::Sin && t <= Tok::Sqrt; }

// Only ASCII letters are folded to lower case.
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Logical operators compare RoundToInt of each operand with zero, not the raw double.
double rounded(double v) { return RoundToInt(v); }

class Evaluation {
public:
    // The length is clamped to 0..0xFFFF. Null text gives length 0, so the first token is End and
    // the result is 0.
    Evaluation(Runner& r, const char* text, int length)
        : r_(r), text_(text), length_(text && length > 0 ? (length > 0xFFFF ? 0xFFFF : length) : 0) {}

    // *flag is only ever cleared, never set, so the caller must preset it.
    double Run(int* flag) {
        NextChar();
        NextToken();
        const double v = Level1();
        if (flag && tok_ == Tok::Invalid)
            *flag = 0;
        return v;
    }

private:
    // --- Lexer ---
    void NextChar() {
        while (pos_ < length_ && text_[pos_] == ' ')
            ++pos_;
        c_ = pos_ < length_ ? text_[pos_++] : '\n';
    }

    // The next character after the current one, blanks skipped, not consumed.
    char Peek() const {
        int p = pos_;
        while (p < length_ && text_[p] == ' ')
            ++p;
        return p < length_ ? text_[p] : '\n';
    }

    // Consumes the letters of rest (any case) while they match; true when all did.
    bool Spell(const char* rest) {
        for (; *rest; ++rest) {
            if (lower(c_) != *rest)
                return false;
            NextChar();
        }
        return true;
    }

    // Has no sign or exponent: "12.25" builds 12, then adds 2/10 and 5/100. "3." reads as 3.
    double ReadNumber() {
        double v = 0;
        while (isDigit(c_)) {
            v = v * 10 + (c_ - '0');
            NextChar();
        }
        if (c_ == '.') {
            NextChar();
            double divisor = 10;
            while (isDigit(c_)) {
                v += (c_ - '0') / divisor;
                divisor *= 10;
                NextChar();
            }
        }
        return v;
    }

    // A lone dot is not a number, but ".5" is.
    bool NumberFollows() const { return isDigit(c_) || (c_ == '.' && isDigit(Peek())); }

    // The index after #, X or Y.
    int ReadIndex() {
        if (NumberFollows())
            return RoundToInt(ReadNumber()) & 0xFFFF;
        if (c_ == '#') {
            NextChar();
            if (NumberFollows())
                return GetVarInt(r_, RoundToInt(ReadNumber()) & 0xFFFF) & 0xFFFF;
        }
        return 0;
    }

    void Set(Tok t) {
        tok_ = t;
        NextChar();
    }

    // operandExpected_ follows from the token being left behind, so Level12 can tell a sign from a
    // binary plus or minus. After a number or ')' an operator is expected; after any other token
    // an operand is.
    void NextToken() {
        // What the token being left says about the next one.
        switch (tok_) {
        case Tok::Number:
        case Tok::RParen:
            operandExpected_ = false;
            break;
        case Tok::End:
        case Tok::Semi:
        case Tok::Invalid:
            break;
        default:
            operandExpected_ = true;
            break;
        }
        if (started_ == false) {
            started_ = true;
            operandExpected_ = true;
        }
        const char c = c_;
        switch (c) {
        case '\n':
            tok_ = Tok::End;
            return;
        // A lone '!' is Not, and "!!" is exclusive or.
        case '!':
            NextChar();
            if (c_ == '=')
                Set(Tok::Ne);
            else if (c_ == '!')
                Set(Tok::Xor);
            else
                tok_ = Tok::Not;
            return;
        // After '#', the index is read and the variable's real value becomes the number: "##2"
        // reads the variable whose index is the value of variable 2.
        case '#': {
            NextChar();
            const int index = ReadIndex();
            number_ = GetVarReal(r_, index);
            tok_ = Tok::Number;
            return;
        }
        case '%': Set(Tok::Mod); return;
        case '&':
            NextChar();
            if (c_ == '&')
                Set(Tok::LAnd);
            else
                tok_ = Tok::And;
            return;
        case '(': Set(Tok::LParen); return;
        case ')': Set(Tok::RParen); return;
        case '*': Set(Tok::Mul); return;
        case '+': Set(Tok::Plus); return;
        case '-': Set(Tok::Minus); return;
        case '/': Set(Tok::Div); return;
        case ';': Set(Tok::Semi); return;
        case '^': Set(Tok::Caret); return;
        case '~': Set(Tok::Tilde); return;
        case '<':
            NextChar();
            if (c_ == '<')
                Set(Tok::Shl);
            else if (c_ == '=')
                Set(Tok::Le);
            else
                tok_ = Tok::Lt;
            return;
        // A lone '=' is invalid; "=>" and "=<" are accepted as >= and <=.
        case '=':
            NextChar();
            if (c_ == '=')
                Set(Tok::Eq);
            else if (c_ == '>')
                Set(Tok::Ge);
            else if (c_ == '<')
                Set(Tok::Le);
            else
                tok_ = Tok::Invalid;
            return;
        case '>':
            NextChar();
            if (c_ == '>')
                Set(Tok::Shr);
            else if (c_ == '=')
                Set(Tok::Ge);
            else
                tok_ = Tok::Gt;
            return;
        case '|':
            NextChar();
            if (c_ == '|')
                Set(Tok::LOr);
            else
                tok_ = Tok::Or;
            return;
        default:
            break;
        }
        // Function names are matched case-insensitively. "log1" followed by anything but '0' is
        // invalid.
        switch (lower(c)) {
        case 'a':
            NextChar();
            if (lower(c_) == 's')
                tok_ = Spell("sin") ? Tok::Asin : Tok::Invalid;
            else if (lower(c_) == 'c')
                tok_ = Spell("cos") ? Tok::Acos : Tok::Invalid;
            else if (lower(c_) == 't')
                tok_ = Spell("tan") ? Tok::Atan : Tok::Invalid;
            else
                tok_ = Tok::Invalid;
            return;
        case 'c':
            NextChar();
            tok_ = Spell("os") ? Tok::Cos : Tok::Invalid;
            return;
        case 'l':
            NextChar();
            if (!Spell("og")) {
                tok_ = Tok::Invalid;
            } else if (c_ == '1') {
                NextChar();
                if (c_ == '0')
                    Set(Tok::Log10);
                else
                    tok_ = Tok::Invalid;
            } else {
                tok_ = Tok::Log;
            }
            return;
        case 's':
            NextChar();
            if (lower(c_) == 'i')
                tok_ = Spell("in") ? Tok::Sin : Tok::Invalid;
            else if (lower(c_) == 'q')
                tok_ = Spell("qrt") ? Tok::Sqrt : Tok::Invalid;
            else
                tok_ = Tok::Invalid;
            return;
        case 't':
            NextChar();
            tok_ = Spell("an") ? Tok::Tan : Tok::Invalid;
            return;
        // X reads a digital input and Y a digital output, each giving 1 or 0.
        case 'x':
        case 'y': {
            NextChar();
            const int index = ReadIndex();
            const bool state = lower(c) == 'x' ? r_.Device().GetDigitalInput(index) : r_.Device().GetDigitalOutput(index);
            number_ = state ? 1.0 : 0.0;
            tok_ = Tok::Number;
            return;
        }
        default:
            break;
        }
        if (NumberFollows()) {
            number_ = ReadNumber();
            tok_ = Tok::Number;
            return;
        }
        tok_ = Tok::Invalid;
    }

    // --- Parser: lowest precedence first; a chain groups from the right. ---
    double Level1() {
        const double a = Level2();
        if (tok_ == Tok::LOr) {
            NextToken();
            const double b = Level1();
            return rounded(a) != 0 || rounded(b) != 0 ? 1.0 : 0.0;
        }
        return a;
    }
    double Level2() {
        const double a = Level3();
        if (tok_ == Tok::LAnd) {
            NextToken();
            const double b = Level2();
            return rounded(a) != 0 && rounded(b) != 0 ? 1.0 : 0.0;
        }
        return a;
    }
    double Level3() {
        const double a = Level4();
        if (tok_ == Tok::Or) {
            NextToken();
            const double b = Level3();
            // Bitwise operators work on operands rounded to 32-bit integers.
            return static_cast<int32_t>(RoundToInt(a) | RoundToInt(b));
        }
        return a;
    }
    double Level4() {
        const double a = Level5();
        if (tok_ == Tok::Xor) {
            NextToken();
            const double b = Level4();
            return static_cast<int32_t>(RoundToInt(a) ^ RoundToInt(b));
        }
        return a;
    }
    double Level5() {
        const double a = Level6();
        if (tok_ == Tok::And) {
            NextToken();
            const double b = Level5();
            return static_cast<int32_t>(RoundToInt(a) & RoundToInt(b));
        }
        return a;
    }
    double Level6() {
        const double a = Level7();
        if (tok_ == Tok::Eq || tok_ == Tok::Ne) {
            const Tok op = tok_;
            NextToken();
            const double b = Level6();
            // Equality compares the doubles exactly, without rounding.
            return (op == Tok::Eq) == (a == b) ? 1.0 : 0.0;
        }
        return a;
    }
    double Level7() {
        const double a = Level8();
        if (tok_ == Tok::Lt || tok_ == Tok::Le || tok_ == Tok::Gt || tok_ == Tok::Ge) {
            const Tok op = tok_;
            NextToken();
            const double b = Level7();
            const bool v = op == Tok::Lt ? a < b : op == Tok::Le ? a <= b : op == Tok::Gt ? a > b : a >= b;
            return v ? 1.0 : 0.0;
        }
        return a;
    }
    double Level8() {
        const double a = Level9();
        if (tok_ == Tok::Shl || tok_ == Tok::Shr) {
            const Tok op = tok_;
            NextToken();
            const double b = Level8();
            // The shift count keeps only its low five bits. A left shift is done unsigned, and a
            // right shift of a negative value stays on the signed value.
            const unsigned n = static_cast<uint32_t>(RoundToInt(b)) & 31u;
            const int32_t left = RoundToInt(a);
            if (op == Tok::Shl)
                return static_cast<int32_t>(static_cast<uint32_t>(left) << n);
            return left >> n;
        }
        return a;
    }
    // Right grouping applies to minus too: 8-4-2 is 8-(4-2), which is 6.
    double Level9() {
        const double a = Level10();
        if (tok_ == Tok::Plus || tok_ == Tok::Minus) {
            const Tok op = tok_;
            NextToken();
            const double b = Level9();
            return op == Tok::Plus ? a + b : a - b;
        }
        return a;
    }
    double Level10() {
        const double a = Level11();
        if (tok_ == Tok::Mul || tok_ == Tok::Div || tok_ == Tok::Mod) {
            const Tok op = tok_;
            NextToken();
            const double b = Level10();
            if (op == Tok::Mul)
                return a * b;
            // Division by zero follows IEEE doubles and gives an infinity or NaN.
            if (op == Tok::Div)
                return a / b;
            // Remainder of the truncated operands in double: by zero it is NaN.
            return std::fmod(std::trunc(a), std::trunc(b));
        }
        return a;
    }
    // The left operand is used only by ^; for the prefix operators and functions, Level12 has
    // found no operand and its 0 is dropped. "2^3^2" gives 2^9 = 512, and "sin 0" gives sin(0).
    double Level11() {
        const double a = Level12();
        const Tok op = tok_;
        if (op == Tok::Not || op == Tok::Tilde || op == Tok::Caret || isFunction(op)) {
            NextToken();
            const double b = Level11();
            switch (op) {
            case Tok::Not: return RoundToInt(b) == 0 ? 1.0 : 0.0;
            case Tok::Tilde: return ~RoundToInt(b);
            case Tok::Caret: return std::pow(a, b);
            case Tok::Sin: return std::sin(b);
            case Tok::Cos: return std::cos(b);
            case Tok::Tan: return std::tan(b);
            case Tok::Asin: return std::asin(b);
            case Tok::Acos: return std::acos(b);
            case Tok::Atan: return std::atan(b);
            case Tok::Log: return std::log(b);
            case Tok::Log10: return std::log10(b);
            case Tok::Sqrt: return std::sqrt(b);
            default: break;
            }
        }
        return a;
    }
    // The sign binds tighter than ^, so "-2^2" gives (-2)^2 = 4.
    double Level12() {
        const double a = Level13();
        if ((tok_ == Tok::Plus || tok_ == Tok::Minus) && operandExpected_) {
            const Tok op = tok_;
            NextToken();
            const double b = Level12();
            return op == Tok::Minus ? -b : b;
        }
        return a;
    }
    // A missing ')' is accepted. Any other token leaves 0 and is left for the caller.
    double Level13() {
        double v = 0;
        if (tok_ == Tok::Number) {
            v = number_;
            NextToken();
        }
        if (tok_ == Tok::LParen) {
            NextToken();
            v = Level1();
            if (tok_ == Tok::RParen)
                NextToken();
        }
        return v;
    }

    Runner& r_;
    const char* text_;
    int length_;
    int pos_ = 0;
    char c_ = '\n';
    Tok tok_ = Tok::End;
    double number_ = 0;
    // Starts true, and the first NextToken forces it true again.
    bool operandExpected_ = true;
    bool started_ = false;
};

} // namespace

// Each call parses from scratch with a fresh Evaluation.
double Evaluate(Runner& r, const char* text, int length, int* flag) {
    return Evaluation(r, text, length).Run(flag);
}

} // namespace kadrun
