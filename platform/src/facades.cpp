// The owning facades and the one-step conversion classes.
#include "ostrale-facades.h"

#include "lexicon.h"
#include "ostrale-plain-text-generator.h"

namespace ostrale {

// The platform-backed makers, instantiated here where the kit's lexicon
// and plain-text configuration classes are known.
generator_interface* make_plain_text_generator(const resource_configuration_interface& configuration,
                                               platform_interface& platform, byte_stream_interface& stream, bool flag) {
    // The explicit template arguments rule out the plain overloads of the same name, so this
    // reaches the template and does not call itself.
    return make_plain_text_generator<lexicon, plaintext_config>(configuration, platform, stream, flag);
}

generator_interface* make_plain_text_generator(const resource_configuration_interface& configuration,
                                               platform_interface& platform,
                                               unicode_character_stream_with_offset_interface& stream, bool flag) {
    // As above, the template arguments keep the call from resolving back to this function.
    return make_plain_text_generator<lexicon, plaintext_config>(configuration, platform, stream, flag);
}

// make_platform is given s_allocator, so the allocator has to be constructed before s_platform.
platform::platform(resource_accessor_interface& accessor, platform_threading_option option)
    : s_allocator(), s_platform(make_platform(s_allocator, accessor, option)) {}

platform::~platform() { delete_platform(s_platform); }

// The segment must exist before the generator can fill it through this object.
segment::segment(generator_interface& generator) : s_segment(make_segment(generator.get_platform())) {
    try {
        // If generation throws, the destructor will not run for this half-built object, so the
        // handler deletes the segment itself before passing the exception on.
        generator.generate_segment(*this);
    } catch (...) {
        delete_segment(s_segment);
        throw;
    }
}

segment::~segment() { delete_segment(s_segment); }

conversion_to_unicode_string::conversion_to_unicode_string(x_to_unicode_converter& decoder, const unsigned char* bytes,
                                                           uint length, bool flag)
    : s_string(), s_count(0) {
    // The order matters: reset first, then size the string from the byte length, then decode into
    // it. s_count keeps what the converter returned, which may differ from the string's size.
    decoder.reset();
    uint n = decoder.unicode_string_size(length);
    s_string.resize(n, character(0));
    s_count = decoder.convert_byte_string(bytes, length, s_string.ptr(), flag);
}

// One byte beyond the encoder's size is reserved for the closing zero, so even an empty text
// leaves an element whose address can be taken.
conversion_to_byte_string::conversion_to_byte_string(unicode_to_x_converter& encoder, const text& t,
                                                     bool byte_order_mark, bool flag)
    : s_storage(checked_sum(encoder.byte_string_size(t), 1)), s_length(0) {
    s_length = encoder.convert_unicode_string(t, &s_storage[0], byte_order_mark, flag);
    s_storage[s_length] = 0;
}

}  // namespace ostrale
