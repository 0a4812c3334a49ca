#pragma once
// Number text of the spin edits and the keypad, always in the C locale:
// "." as the decimal point, no group separators, whatever the user's locale.
#include <QString>

#include <optional>

// Optional blanks, optional sign, digits with at most one ".", an optional
// exponent, optional blanks. No "nan", "inf", hex or values beyond double's
// range ("1e999"): those do not convert.
std::optional<double> ParseDecimal(const QString& text);

// A text that is no number yet but becomes one by what is typed after it:
// blanks only, a sign or a point with no digit yet ("", "-", "+", ".",
// "-."), or a number whose exponent has no digit yet ("1e", "2.5E-").
bool IsPartialDecimal(const QString& text);

// Optional blanks, optional sign, decimal digits, optional blanks; within int.
std::optional<int> ParseInteger(const QString& text);

// Rounded half away from zero to `decimals` places (0..17), at least one
// integer digit, no point when decimals is 0, never "-0".
QString FormatFixed(double value, int decimals);

// The shortest plain form with up to 15 significant digits ("-1", "0.1",
// "1E20", "1E-7").
QString FormatGeneral(double value);
