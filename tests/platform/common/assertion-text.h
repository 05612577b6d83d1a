// The text of the internal assertion a call throws, or "nothing thrown".
#ifndef OSTRALE_TEST_ASSERTION_TEXT_H
#define OSTRALE_TEST_ASSERTION_TEXT_H

#include <string>

#include "ostrale-assertion.h"

namespace ostrale_test {

template <class F>
std::string assertion_text(F f) {
    try {
        f();
    } catch (const ostrale::internal_assertion_failure& a) {
        return a.what();
    }
    return "nothing thrown";
}

}  // namespace ostrale_test

#endif
