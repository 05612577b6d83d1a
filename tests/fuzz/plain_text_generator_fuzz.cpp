// Random documents through the plain-text generator with random limits,
// languages and encodings; the segments must tile the text and carry one
// byte offset per character plus the closing one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codec_generator_support.h"
#include "ostrale-failure.h"

namespace {

// Ends the process at once, whatever the build settings, unlike an assert.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const languages[] = {"english", "french", "japanese", "korean"};
// UTF-8 stands twice, so two of the four values of the low bits pick it.
const char* const encodings[] = {"utf_8", "cp_1252", "utf_16", "utf_8"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    codec_test::resource_settings settings;
    // The limits run from 0 to 255 and from 0 to 7, zero included.
    settings.maximum_segment_size = data[0];
    settings.paragraphs_in_segment = data[1] & 0x07;
    settings.analysis = data[1] & 0x08;
    const bool skip = data[1] & 0x10;
    // A third byte of 6 gives French from bits 2 and 3 and UTF-16 from the low two.
    const char* language = languages[(data[2] >> 2) & 3];
    const char* encoding = encodings[data[2] & 3];
    codec_test::generator_fixture f(settings, skip);
    f.start(std::string(reinterpret_cast<const char*>(data + 3), size - 3),
            language, encoding);

    // Neither is reset between segments, so a gap or overlap at a segment border fails too.
    unsigned position = 0, last_byte = 0;
    while (f.generator->more()) {
        codec_test::segment_record s = f.next_segment();
        check(s.start_offset == position);
        for (const codec_test::paragraph& p : s.paragraphs) {
            check(p.start == position);
            check(p.end == p.start + p.chars.size());
            position = p.end;
        }
        check(s.language_end == position);
        // Three characters need four offsets, and an empty segment still needs one.
        check(s.byte_offsets.size() == position - s.start_offset + 1);
        for (unsigned b : s.byte_offsets) {
            // Equal neighbours are allowed, and no offset may pass the document's length without
            // the three setting bytes.
            check(b >= last_byte && b <= size - 3);
            last_byte = b;
        }
    }
    return 0;
}
