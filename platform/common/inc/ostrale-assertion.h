// Internal consistency checks. A broken invariant throws
// internal_assertion_failure (never aborts); it is deliberately not a
// `failure`, so handlers for input and resource problems do not swallow it.
#ifndef OSTRALE_ASSERTION_H
#define OSTRALE_ASSERTION_H

#include <exception>

namespace ostrale {

class internal_assertion_failure : public std::exception {
public:
    // text is static: "assertion failed (EXPR) in HEADER".
    explicit internal_assertion_failure(const char* text) noexcept : s_text(text) {}
    ~internal_assertion_failure() override {}
    const char* what() const noexcept override { return s_text; }

private:
    const char* s_text;
};

// Out of line and cold, so that a check costs one compare and branch.
[[noreturn]] void throw_internal_assertion(const char* text);

}  // namespace ostrale

// OSTRALE_CHECK(i < size(), "../common/inc/ostrale-array") throws with the
// text "assertion failed (i < size()) in ../common/inc/ostrale-array".
#define OSTRALE_CHECK(expr, header)                                                      \
    do {                                                                                 \
        if (__builtin_expect(!(expr), 0))                                                \
            ::ostrale::throw_internal_assertion("assertion failed (" #expr ") in " header); \
    } while (0)

#endif
