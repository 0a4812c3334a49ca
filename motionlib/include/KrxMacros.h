#pragma once
// Preprocessor helpers for the family tables: per-name flags without listing
// every name. A flag is a macro named <PREFIX><name> that expands to
// KRX_PROBE; KRX_IS_PROBE turns "defined as a probe" into 1 and anything else
// into 0, so a table row can ask "is this name marked?".

#define KRX_CAT_(a, b) a##b
#define KRX_CAT(a, b) KRX_CAT_(a, b)

#define KRX_SECOND_(a, b, ...) b
#define KRX_SECOND(...) KRX_SECOND_(__VA_ARGS__)

#define KRX_PROBE ~, 1
#define KRX_IS_PROBE(...) KRX_SECOND(__VA_ARGS__, 0, ~)

// KRX_IF(c, t, f): t when c is 1, f when c is 0 (t and f without bare commas).
#define KRX_IF_0(t, f) f
#define KRX_IF_1(t, f) t
#define KRX_IF(c, t, f) KRX_CAT(KRX_IF_, c)(t, f)

// KRX_WHEN(c)(...) keeps its tokens when c is 1, KRX_UNLESS(c)(...) when c is 0.
#define KRX_KEEP_(...) __VA_ARGS__
#define KRX_DROP_(...)
#define KRX_WHEN_0 KRX_DROP_
#define KRX_WHEN_1 KRX_KEEP_
#define KRX_UNLESS_0 KRX_KEEP_
#define KRX_UNLESS_1 KRX_DROP_
#define KRX_WHEN(c) KRX_CAT(KRX_WHEN_, c)
#define KRX_UNLESS(c) KRX_CAT(KRX_UNLESS_, c)

// A parenthesised argument list as further arguments: f(a KRX_MORE_ARGS (x, y))
// gives f(a, x, y), and f(a) for ().
#define KRX_MORE_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
