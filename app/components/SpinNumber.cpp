#include "SpinNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text without surrounding blanks, or nothing when it holds anything but ASCII.
std::optional<std::string> trimmedAscii(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::string s(bytes.constData(), std::size_t(bytes.size()));
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0')
            return std::nullopt;
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// How far a decimal runs from s[from]: an optional sign, digits with an
// optional point among them, and after a digit an exponent mark with an
// optional sign and its digits. Stops at the first character that fits none.
struct DecimalParts {
    std::size_t end = 0;     // the first character not taken
    std::size_t digits = 0;  // of the mantissa, either side of the point
    bool exponent = false;   // an e or E after the mantissa
    std::size_t exponentDigits = 0;
};

DecimalParts scanDecimal(const std::string& s, std::size_t from) {
    DecimalParts p;
    std::size_t i = from;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++p.digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++p.digits;
    }
    if (p.digits > 0 && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        p.exponent = true;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++p.exponentDigits;
    }
    p.end = i;
    return p;
}

locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

} // namespace

std::optional<double> ParseDecimal(const QString& text) {
    const auto t = trimmedAscii(text);
    if (!t || t->empty())
        return std::nullopt;
    const std::string& s = *t;
    const DecimalParts p = scanDecimal(s, 0);
    if (p.digits == 0 || (p.exponent && p.exponentDigits == 0) || p.end != s.size())
        return std::nullopt;

    errno = 0;
    const double v = strtod_l(s.c_str(), nullptr, cLocale());
    if (!std::isfinite(v) || (errno == ERANGE && std::fabs(v) > 1.0))
        return std::nullopt;
    return v; // an underflow reads as the nearest tiny value or 0
}

bool IsPartialDecimal(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const std::string s(bytes.constData(), std::size_t(bytes.size()));
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    const DecimalParts p = scanDecimal(s, i);
    return p.end == s.size() && (p.digits == 0 || (p.exponent && p.exponentDigits == 0));
}

std::optional<int> ParseInteger(const QString& text) {
    const auto t = trimmedAscii(text);
    if (!t || t->empty())
        return std::nullopt;
    const std::string& s = *t;
    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-')
        negative = s[i++] == '-';
    if (i == s.size())
        return std::nullopt;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i]))
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return std::nullopt;
    return int(v);
}

QString FormatFixed(double value, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 17)
        decimals = 17;
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    // 18 significant digits, then decimal rounding half away from zero.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
    std::string mant;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (isDigit(*p))
            mant += *p;
    const int exp10 = std::atoi(p + 1);
    // mant holds d0 d1 ... d17 meaning d0.d1d2... x 10^exp10.
    // Digits kept: those with place value >= 10^-decimals.
    const int keep = exp10 + 1 + decimals; // count of kept leading digits
    std::string digits;                     // kept digits, integer and fraction
    int intDigits = exp10 + 1;              // digits before the point
    if (keep <= 0) {
        const bool up = keep == 0 && mant[0] >= '5';
        digits = std::string(std::size_t(decimals), '0');
        intDigits = 0;
        if (up) {
            // Appended piecewise: GCC 12 sees a false overlap (-Wrestrict) in string + "1".
            digits.assign(std::size_t(decimals > 0 ? decimals - 1 : 0), '0');
            digits.push_back('1');
            if (decimals == 0)
                intDigits = 1;
        }
    } else {
        digits = mant.substr(0, std::min<std::size_t>(std::size_t(keep), mant.size()));
        if (std::size_t(keep) > mant.size())
            digits += std::string(std::size_t(keep) - mant.size(), '0');
        else if (std::size_t(keep) < mant.size() && mant[std::size_t(keep)] >= '5') {
            int k = int(digits.size()) - 1;
            while (k >= 0 && digits[std::size_t(k)] == '9')
                digits[std::size_t(k--)] = '0';
            if (k >= 0)
                ++digits[std::size_t(k)];
            else {
                digits.insert(digits.begin(), '1');
                ++intDigits;
            }
        }
    }
    if (intDigits <= 0) {
        digits.insert(0, std::size_t(-intDigits), '0');
        intDigits = 0;
    }
    std::string intPart = digits.substr(0, std::size_t(intDigits));
    std::string fracPart = digits.substr(std::size_t(intDigits));
    if (intPart.empty())
        intPart.assign(1, '0');
    std::string out = intPart;
    if (decimals > 0) {
        out.push_back('.');
        out.append(fracPart);
    }
    const bool zero = out.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !zero)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.c_str());
}

QString FormatGeneral(double value) {
    if (!std::isfinite(value))
        return FormatFixed(value, 0);
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s(buf);
    const std::size_t e = s.find('e');
    if (e == std::string::npos)
        return QString::fromLatin1(s.c_str());
    // "1.5e+20" -> "1.5E20", "1e-07" -> "1E-7"
    std::string mant = s.substr(0, e);
    const int exp10 = std::atoi(s.c_str() + e + 1);
    return QString::fromLatin1((mant + "E" + std::to_string(exp10)).c_str());
}
