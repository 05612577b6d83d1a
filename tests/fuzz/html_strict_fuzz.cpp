// Any bytes through a strict markup generator: only its syntax, nesting and
// encoding failures may come out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "html_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ostrale_test::html_result r = ostrale_test::run_html(bytes);
    if (r.failed && r.error_number != 12 && r.error_number != 13 && r.error_number != 15 && r.error_number != 17 &&
        r.error_number != 18)
        __builtin_trap();
    return 0;
}
