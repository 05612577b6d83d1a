// Any bytes through a tolerant markup generator with a markup configuration
// and small segments: the first bytes choose the encoding, the segment size
// and the boundary window. Only the nesting limit may stop it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html_fixture.h"

static const std::vector<const char*>& encodings() { return ostrale_test::html_decodable_encodings(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ostrale_test::html_test_rules rules = ostrale_test::html_test_rules::html();
    if (size < 3 || encodings().empty()) return 0;
    ostrale_test::html_run_options o;
    o.strict = false;
    o.default_encoding = encodings()[(data[0] & 0x0F) % encodings().size()];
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
