// Helpers for driving decoders and encoders in tests: feed a byte string in
// chunks and collect characters with their offsets, encode a code list.
#ifndef CODEC_SUPPORT_H
#define CODEC_SUPPORT_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ostrale-converter.h"

namespace codec_test {

typedef std::vector<unsigned char> bytes;
typedef std::vector<uint32_t> codes;

struct decoded {
    codes characters;
    std::vector<uint32_t> offsets;
};

// Each chunk goes through one convert_byte_string call (offsets form),
// sized by unicode_string_size as a real caller does.
decoded decode(ostrale::x_to_unicode_converter_interface& decoder,
               const std::vector<bytes>& chunks, bool machine_order = false);
// The characters one call produces from one buffer.
codes decode_once(ostrale::x_to_unicode_converter_interface& decoder,
                  const bytes& input, bool machine_order = false);

bytes encode(ostrale::unicode_to_x_converter_interface& encoder,
             const codes& input, bool byte_order_mark = false,
             bool machine_order = false);

bytes from_string(const std::string& s);
std::string hex(const bytes& b);
std::string hex(const codes& c);

// One row of a decoder table: the encoding, the input in the pieces it is
// fed in, and the characters and offsets the decoder must give.
struct decode_case {
    const char* label;
    const char* encoding;
    std::vector<bytes> chunks;
    codes characters;
    std::vector<uint32_t> offsets;
};

void PrintTo(const decode_case& c, std::ostream* os);

// Decodes the row's pieces with a fresh decoder of its encoding and checks
// the characters and offsets.
void expect_decodes(const decode_case& c);

}  // namespace codec_test

#endif
