// Any bytes through a tolerant markup generator with a markup configuration
// and small segments: the first bytes choose the encoding, the segment size
// and the boundary window. Only the nesting limit may stop it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "html_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ostrale_test::html_test_rules rules = ostrale_test::html_test_rules::html();
    static const char* const encodings[] = {"utf_8", "utf_16", "ucs_2", "ucs_4", "cp_1252"};
    if (size < 3) return 0;
    ostrale_test::html_run_options o;
    o.strict = false;
    o.default_encoding = encodings[data[0] % 5];
    o.rules = (data[0] & 0x80) ? nullptr : &rules;
    o.default_language = (data[0] & 0x40) != 0;
    o.maximum_segment_size = 1 + data[1];
    o.segment_boundary_threshold = data[2] % 64;
    o.buffer_size = 16 + (data[1] & 0x3F);
    std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    ostrale_test::html_result r = ostrale_test::run_html(bytes, o);
    if (r.failed && r.error_number != 18) __builtin_trap();
    return 0;
}
