#include "codec_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace codec_test {

decoded decode(ostrale::x_to_unicode_converter_interface& decoder,
               const std::vector<bytes>& chunks, bool machine_order)
{
    decoded result;
    for (const bytes& chunk : chunks) {
        unsigned size = decoder.unicode_string_size(chunk.size());
        std::vector<ostrale::character> out(size + 1);
        std::vector<unsigned> offsets(size + 1);
        unsigned n = decoder.convert_byte_string(chunk.data(), chunk.size(),
                                                 out.data(), offsets.data(),
                                                 machine_order);
        for (unsigned k = 0; k < n; ++k) {
            result.characters.push_back(out[k].code());
            result.offsets.push_back(offsets[k]);
        }
    }
    return result;
}

codes decode_once(ostrale::x_to_unicode_converter_interface& decoder,
                  const bytes& input, bool machine_order)
{
    unsigned size = decoder.unicode_string_size(input.size());
    std::vector<ostrale::character> out(size + 1);
    unsigned n = decoder.convert_byte_string(input.data(), input.size(),
                                             out.data(), machine_order);
    codes result;
    for (unsigned k = 0; k < n; ++k)
        result.push_back(out[k].code());
    return result;
}

bytes encode(ostrale::unicode_to_x_converter_interface& encoder,
             const codes& input, bool byte_order_mark, bool machine_order)
{
    std::vector<ostrale::character> chars;
    for (uint32_t c : input)
        chars.push_back(ostrale::character(c));
    ostrale::text t(chars.data(), chars.size());
    bytes out(encoder.byte_string_size(t) + 3);
    unsigned n = encoder.convert_unicode_string(t, out.data(),
                                                byte_order_mark,
                                                machine_order);
    out.resize(n);
    return out;
}

bytes from_string(const std::string& s) { return bytes(s.begin(), s.end()); }

std::string hex(const bytes& b)
{
    std::string s;
    char buf[8];
    for (unsigned char c : b) {
        std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", c);
        s += buf;
    }
    return s;
}

std::string hex(const codes& c)
{
    std::string s;
    char buf[16];
    for (uint32_t v : c) {
        std::snprintf(buf, sizeof buf, "%s%04X", s.empty() ? "" : " ", v);
        s += buf;
    }
    return s;
}

void PrintTo(const decode_case& c, std::ostream* os) { *os << c.label; }

void expect_decodes(const decode_case& c)
{
    ostrale::x_to_unicode_converter decoder(c.encoding);
    decoded d = decode(decoder, c.chunks);
    EXPECT_EQ(hex(c.characters), hex(d.characters));
    EXPECT_EQ(c.offsets, d.offsets);
}

}  // namespace codec_test
