/*
 * Converts bytes to UTF-16 units and back through an ICU converter opened by name. Decoding is a
 * stream: ICU holds an unfinished character between calls, while byte_offset counts the bytes of
 * earlier calls so that reported offsets run on until reset. Encoding takes one whole text per
 * call and carries nothing over. A name ICU cannot open stops the decoder's constructor, but the
 * encoder keeps the null converter and fails at conversion.
 */
#include "icu-converter.h"

#include <algorithm>
#include <memory>

#include "ostrale-failure.h"
#include "ostrale-message.h"

namespace ostrale {

namespace {

// ICU's own name for what went wrong closes every failure text.
[[noreturn]] void throw_to_unicode_failure(const char* name, UErrorCode e)
{
    message m(0);
    m << "An internal error occurred while converting" << " a buffer from "
      << "\"" << name << "\"" << " to Unicode (" << u_errorName(e) << ") \n";
    throw encoding_conversion_failure(m, character(0), name);
}

[[noreturn]] void throw_from_unicode_failure(const char* name, UErrorCode e)
{
    message m(0);
    m << "An internal error occurred while converting "
      << " a buffer from Unicode to " << "\"" << name << "\"" << " ("
      << u_errorName(e) << ") \n";
    throw encoding_conversion_failure(m, character(0), name);
}

}  // namespace

// --- decoding ---------------------------------------------------------------

legacy_to_unicode::legacy_to_unicode(const char* encoding_name)
    : name(encoding_name), status(U_ZERO_ERROR), converter(nullptr),
      byte_offset(0)
{
    converter = ucnv_open(name.ptr(), &status);
    // Anything but U_ZERO_ERROR is refused, so an ICU warning fails too. A warning can come with
    // an open converter, which must be closed here because the destructor does not run when a
    // constructor throws.
    if (status != U_ZERO_ERROR) {
        if (converter)
            ucnv_close(converter);
        message m(0);
        m << "Character encoding \"" << name.ptr()
          << "\" cannot be opened by ICU (" << u_errorName(status) << ").";
        throw encoding_not_supported(m, name.ptr());
    }
}

// The constructor throws unless the open succeeded, so there is a converter to close.
legacy_to_unicode::~legacy_to_unicode() { ucnv_close(converter); }

uint legacy_to_unicode::unicode_string_size(uint n)
{
    return 4 * n / static_cast<uint>(ucnv_getMinCharSize(converter));
}

void legacy_to_unicode::reset()
{
    // Both parts of the stream state go together: bytes ICU still held would otherwise be joined
    // to the next input, and offsets would continue from the old stream.
    ucnv_reset(converter);
    byte_offset = 0;
}

uint legacy_to_unicode::convert_byte_string(const uchar* bytes, uint n,
                                            character* out, bool machine_order)
{
    return convert_byte_string(bytes, n, out, nullptr, machine_order);
}

uint legacy_to_unicode::convert_byte_string(const uchar* bytes, uint n,
                                            character* out, uint* offsets,
                                            bool)
{
    if (n == 0)
        return 0;
    // This sizes the scratch buffer for one pass and does not limit the output, since the loop
    // below drains it as often as needed.
    uint capacity = n / static_cast<uint>(static_cast<signed char>(
                            ucnv_getMinCharSize(converter)));
    // One byte of a two-byte-minimum encoding gives 0, yet it may complete a held character, and a
    // buffer without room could never take the unit.
    if (capacity == 0)
        capacity = 1;
    std::unique_ptr<UChar[]> units(new UChar[capacity]);
    std::unique_ptr<int32_t[]> unit_offsets(offsets ? new int32_t[capacity]
                                                    : nullptr);
    // A character begun by the previous call reports ICU offset -1; it
    // starts where the bytes ICU still holds began.
    status = U_ZERO_ERROR;
    // With byte_offset 10 and one byte held, the character that this call completes is reported at
    // offset 9.
    int32_t held = ucnv_toUCountPending(converter, &status);
    if (U_FAILURE(status) || held < 0)
        held = 0;
    const char* source = reinterpret_cast<const char*>(bytes);
    const char* const source_end = source + n;
    uint written = 0;
    // Units ICU delivers without an offset of this pass (from bytes held
    // earlier, or kept back when the unit buffer was full) keep the offset
    // of the character before them.
    uint previous = byte_offset - static_cast<uint>(held);
    for (;;) {
        // ICU counts offsets from where source stood when the pass began. For byte_offset 1000, a
        // pass starting at byte 100 and an ICU offset of 5, the reported offset is 1105.
        const uint pass_start =
            static_cast<uint>(source - reinterpret_cast<const char*>(bytes));
        // Entries ICU leaves unwritten must read as -1, not as leftovers of the pass before.
        if (offsets)
            std::fill(unit_offsets.get(), unit_offsets.get() + capacity, -1);
        UChar* target = units.get();
        // ICU returns at once when handed a failing status, so each pass starts with a clear one.
        status = U_ZERO_ERROR;
        // Flush is false, so a character cut off at the end of the buffer stays in the converter
        // for the next call. ICU moves source and target forward, which lets the next pass resume
        // where this one stopped.
        ucnv_toUnicode(converter, &target, units.get() + capacity, &source,
                       source_end, unit_offsets.get(), false, &status);
        // A full buffer is no failure: the units are copied out and another pass follows.
        const bool full = status == U_BUFFER_OVERFLOW_ERROR;
        if (full)
            status = U_ZERO_ERROR;
        else if (U_FAILURE(status))
            throw_to_unicode_failure(name.ptr(), status);
        const uint produced = static_cast<uint>(target - units.get());
        for (uint k = 0; k < produced; ++k, ++written) {
            out[written] = character(units[k]);
            if (offsets) {
                int32_t o = unit_offsets[k];
                // An offset outside the bytes left to this pass is ignored and the unit keeps the
                // previous one.
                if (o >= 0 && static_cast<uint>(o) < n - pass_start)
                    previous = byte_offset + pass_start + static_cast<uint>(o);
                offsets[written] = previous;
            }
        }
        if (!full)
            break;
    }
    // Held bytes are counted here as well, which is why the next call subtracts them to find where
    // their character began.
    byte_offset += n;
    return written;
}

// --- encoding ---------------------------------------------------------------

unicode_to_legacy::unicode_to_legacy(const char* encoding_name)
    : name(encoding_name), status(U_ZERO_ERROR), converter(nullptr)
{
    // The status is kept so that a later conversion can name the reason the open failed.
    converter = ucnv_open(name.ptr(), &status);
}

unicode_to_legacy::~unicode_to_legacy()
{
    if (converter)
        ucnv_close(converter);
}

uint unicode_to_legacy::byte_string_size(const text& t)
{
    // The same factor of 6 is the limit given to ICU below, so the caller's buffer must hold this
    // many bytes.
    return 6 * t.length();
}

uint unicode_to_legacy::convert_unicode_string(const text& t, uchar* out,
                                               bool, bool)
{
    // This test has to come before status is cleared below, or the reason for the failed open
    // would be lost. A null converter without a failing status is reported as an illegal argument.
    if (!converter)
        throw_from_unicode_failure(name.ptr(), U_FAILURE(status)
                                                   ? status
                                                   : U_ILLEGAL_ARGUMENT_ERROR);
    const uint n = t.length();
    // Each character goes to ICU as one unit, its low 16 bits.
    std::unique_ptr<UChar[]> units(new UChar[n ? n : 1]);
    for (uint i = 0; i < n; ++i)
        units[i] = static_cast<UChar>(t.characters()[i].code());
    // The whole text in one flushed call from a fresh converter state, as
    // ucnv_fromUChars does, but without the NUL it may append: nothing past
    // the bytes written changes in the caller's buffer.
    status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter);
    char* const start = reinterpret_cast<char*>(out);
    char* target = start;
    const UChar* source = units.get();
    // Flush is true because the text is complete: an unpaired lead surrogate at its end is dealt
    // with now instead of being held.
    ucnv_fromUnicode(converter, &target, start + 6 * static_cast<size_t>(n),
                     &source, units.get() + n, nullptr, true, &status);
    if (U_FAILURE(status))
        throw_from_unicode_failure(name.ptr(), status);
    return static_cast<uint>(target - start);
}

}  // namespace ostrale
