// Random bytes through every decoder the kit has, cut into
// random chunks, then back through the matching encoder. The first two
// bytes pick the encoding, the flags and the chunking.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ostrale-converter.h"
#include "ostrale-failure.h"

namespace {

const char* const encodings[] = {
    "utf_8",      "utf_16",     "ucs_2",      "ucs_4",      "cp_1252",
    "shift_jis",  "euc_jp",     "euc_kr",     "euc_cn",     "big5",
    "iso_8859_2", "iso_8859_5", "iso_8859_6", "iso_8859_7", "iso_8859_9",
    "cp_1250",    "cp_1251",    "cp_1253",    "cp_1256",    "koi8_r",
    "gb_18030",
};
const unsigned encoding_count = sizeof encodings / sizeof encodings[0];

void check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t control = data[0];
    const char* name = encodings[(control ^ data[1]) % encoding_count];
    const bool machine_order = control & 0x08;
    const bool with_offsets = control & 0x10;
    const size_t chunk = 1 + (data[1] & 0x0F) * ((control >> 5) + 1);
    data += 2;
    size -= 2;

    ostrale::x_to_unicode_converter decoder(name);
    ostrale::unicode_to_x_converter encoder(name);
    std::vector<ostrale::character> text;
    uint32_t last_offset = 0;
    for (size_t at = 0; at < size; at += chunk) {
        unsigned n = static_cast<unsigned>(size - at < chunk ? size - at : chunk);
        unsigned bound = decoder.unicode_string_size(n);
        // Exactly the bound, so that ASan sees any write past it.
        std::vector<ostrale::character> out(bound);
        std::vector<unsigned> offsets(bound);
        unsigned got = with_offsets
            ? decoder.convert_byte_string(data + at, n, out.data(),
                                          offsets.data(), machine_order)
            : decoder.convert_byte_string(data + at, n, out.data(),
                                          machine_order);
        check(got <= bound);
        for (unsigned k = 0; with_offsets && k < got; ++k) {
            check(offsets[k] <= at + n);
            check(offsets[k] >= last_offset);
            last_offset = offsets[k];
        }
        text.insert(text.end(), out.begin(), out.begin() + got);
    }

    ostrale::text t(text.data(), static_cast<unsigned>(text.size()));
    std::vector<unsigned char> bytes(encoder.byte_string_size(t) + 3);
    try {
        unsigned written = encoder.convert_unicode_string(t, bytes.data(),
                                                          control & 0x20,
                                                          machine_order);
        check(written <= bytes.size());
    } catch (const ostrale::encoding_conversion_failure&) {
        // Decoded values above U+10FFFF (or U+FFFF for UCS-2) have no code.
    }
    return 0;
}
