// The kit's UTF-8 and Windows-1252 codecs against ICU's converters over the
// same few MB of real text, in one run. Kit decoding includes its normal
// form; ICU's ucnv_toUnicode has none.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "bench_texts.h"
#include "ostrale-converter.h"

namespace {

// Real text of a few MB, never a short sample repeated (that one would stay
// in the caches): UTF-8 is the multilingual text of bench_texts.h (about
// 4 MB in six languages and scripts); Windows-1252 its German, Spanish and
// Italian parts (about 2.4 MB) converted by iconv.
std::vector<unsigned char> bytes_of(const std::string& s)
{
    // Where char is signed, a byte from 0x80 up is negative in the string; the conversion to
    // unsigned char brings back its value, so -61 becomes 195 (0xC3).
    return std::vector<unsigned char>(s.begin(), s.end());
}

const std::vector<unsigned char>& mixed_utf8()
{
    // Made at the first call and kept until the program ends, so the UTF-8 benchmarks share one
    // buffer. The wrappers below call this while passing arguments, before any timing loop starts.
    static const std::vector<unsigned char> b = bytes_of(bench_texts::Multilingual());
    return b;
}

const std::vector<unsigned char>& latin_cp1252()
{
    // The lambda runs once, at the first call. It joins the wanted parts in the order the list
    // gives them and converts them together, so the result is a single input with no conversion
    // left for the timed code.
    static const std::vector<unsigned char> b = [] {
        std::string latin;
        for (const bench_texts::Part& p : bench_texts::MultilingualParts())
            if (std::string(p.lang) == "de" || std::string(p.lang) == "es" || std::string(p.lang) == "it")
                latin += p.text;
        return bytes_of(bench_texts::Converted(latin, "CP1252"));
    }();
    return b;
}

// Every benchmark body calls this first and returns on false, so an empty input never reaches a
// converter or a timing loop.
bool available(benchmark::State& state, const std::vector<unsigned char>& input)
{
    if (!input.empty())
        return true;
    state.SkipWithError("text not available (see bench_texts.h; iconv)");
    return false;
}

// Prepares the input of kit_encoding outside the timing. The returned count replaces the size
// estimated from the bytes, so no unused characters at the end get encoded.
std::vector<ostrale::character> kit_decode(const char* encoding,
                                           const std::vector<unsigned char>& b)
{
    ostrale::x_to_unicode_converter decoder(encoding);
    std::vector<ostrale::character> out(decoder.unicode_string_size(b.size()));
    out.resize(decoder.convert_byte_string(b.data(), b.size(), out.data(),
                                           false));
    return out;
}

std::vector<UChar> icu_decode(const char* encoding,
                              const std::vector<unsigned char>& b)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(encoding, &status);
    // Two units per byte is more than UTF-8 or Windows-1252 can need: a four-byte UTF-8 character
    // gives two units, and a single byte gives one. The call returns the length without the
    // terminating NUL, and the resize below cuts the rest.
    std::vector<UChar> out(b.size() * 2);
    int n = ucnv_toUChars(cnv, out.data(), out.size(),
                          reinterpret_cast<const char*>(b.data()), b.size(),
                          &status);
    ucnv_close(cnv);
    out.resize(n);
    return out;
}

void kit_decoding(benchmark::State& state, const char* encoding,
                  const std::vector<unsigned char>& input, bool offsets)
{
    if (!available(state, input))
        return;
    ostrale::x_to_unicode_converter decoder(encoding);
    // One size serves both lists, since the decoder is given an offset list with as many entries
    // as the character buffer. Both are allocated before the loop, and the offset list even when
    // offsets is false.
    unsigned size = decoder.unicode_string_size(input.size());
    std::vector<ostrale::character> out(size);
    std::vector<unsigned> offset_list(size);
    for (auto _ : state) {
        decoder.reset();
        // The choice of overload is made once per pass over the whole input, so it adds next to
        // nothing to the measured time.
        unsigned n = offsets
            ? decoder.convert_byte_string(input.data(), input.size(),
                                          out.data(), offset_list.data(),
                                          false)
            : decoder.convert_byte_string(input.data(), input.size(),
                                          out.data(), false);
        benchmark::DoNotOptimize(n);
        // This makes the compiler assume that memory is read here, so the characters written to
        // out cannot be treated as unused; the line above does the same for the count.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}

void icu_decoding(benchmark::State& state, const char* encoding,
                  const std::vector<unsigned char>& input)
{
    if (!available(state, input))
        return;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(encoding, &status);
    std::vector<UChar> out(input.size() * 2);
    for (auto _ : state) {
        // Reset, pointers and status all belong to the pass: the call moves target and source
        // forward, and a failure left in status would make the next call return at once.
        ucnv_reset(cnv);
        UChar* target = out.data();
        const char* source = reinterpret_cast<const char*>(input.data());
        status = U_ZERO_ERROR;
        // The flush argument is true because this one call holds the entire input, so a sequence
        // cut off at its end is treated as incomplete and not kept for a later call.
        ucnv_toUnicode(cnv, &target, out.data() + out.size(), &source,
                       source + input.size(), nullptr, true, &status);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    ucnv_close(cnv);
    state.SetBytesProcessed(state.iterations() * input.size());
}

void kit_encoding(benchmark::State& state, const char* encoding,
                  const std::vector<unsigned char>& input)
{
    if (!available(state, input))
        return;
    // The kit encodes what its own decoder made of the input, while icu_encoding starts from ICU's
    // decoding of the same bytes. Both are prepared before the loop, so only encoding is timed.
    std::vector<ostrale::character> chars = kit_decode(encoding, input);
    ostrale::text t(chars.data(), chars.size());
    ostrale::unicode_to_x_converter encoder(encoding);
    std::vector<unsigned char> out(encoder.byte_string_size(t));
    for (auto _ : state) {
        unsigned n = encoder.convert_unicode_string(t, out.data(), false,
                                                    true);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // The rate is taken over the encoded input that the characters came from, as in decoding,
    // which lets the encoding and decoding figures be compared.
    state.SetBytesProcessed(state.iterations() * input.size());
}

void icu_encoding(benchmark::State& state, const char* encoding,
                  const std::vector<unsigned char>& input)
{
    if (!available(state, input))
        return;
    std::vector<UChar> units = icu_decode(encoding, input);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(encoding, &status);
    // UTF-8 needs at most three bytes for one UTF-16 unit, and four for a surrogate pair of two,
    // so four per unit always fits. ucnv_fromUnicode is given the buffer's end and writes no NUL,
    // so no extra byte is reserved.
    std::vector<char> out(units.size() * 4);
    for (auto _ : state) {
        // ucnv_fromUnicode keeps the converter's state between calls, so each pass must start from
        // a fresh one.
        ucnv_reset(cnv);
        char* target = out.data();
        const UChar* source = units.data();
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(cnv, &target, out.data() + out.size(), &source,
                         source + units.size(), nullptr, true, &status);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    ucnv_close(cnv);
    state.SetBytesProcessed(state.iterations() * input.size());
}

// BENCHMARK takes a function of the state alone, so these wrappers bind the encoding and the text.
// The kit and ICU use different names for the same encoding, such as cp_1252 and windows-1252.
void Utf8DecodeKit(benchmark::State& s) { kit_decoding(s, "utf_8", mixed_utf8(), false); }
void Utf8DecodeKitOffsets(benchmark::State& s) { kit_decoding(s, "utf_8", mixed_utf8(), true); }
void Utf8DecodeIcu(benchmark::State& s) { icu_decoding(s, "UTF-8", mixed_utf8()); }
void Utf8EncodeKit(benchmark::State& s) { kit_encoding(s, "utf_8", mixed_utf8()); }
void Utf8EncodeIcu(benchmark::State& s) { icu_encoding(s, "UTF-8", mixed_utf8()); }
void Cp1252DecodeKit(benchmark::State& s) { kit_decoding(s, "cp_1252", latin_cp1252(), false); }
void Cp1252DecodeIcu(benchmark::State& s) { icu_decoding(s, "windows-1252", latin_cp1252()); }
void Cp1252EncodeKit(benchmark::State& s) { kit_encoding(s, "cp_1252", latin_cp1252()); }
void Cp1252EncodeIcu(benchmark::State& s) { icu_encoding(s, "windows-1252", latin_cp1252()); }

// These register the wrappers during static initialization, before main. No text is loaded then;
// that waits until a benchmark using it runs.
BENCHMARK(Utf8DecodeKit)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8DecodeKitOffsets)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8DecodeIcu)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8EncodeKit)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8EncodeIcu)->Unit(benchmark::kMillisecond);
BENCHMARK(Cp1252DecodeKit)->Unit(benchmark::kMillisecond);
BENCHMARK(Cp1252DecodeIcu)->Unit(benchmark::kMillisecond);
BENCHMARK(Cp1252EncodeKit)->Unit(benchmark::kMillisecond);
BENCHMARK(Cp1252EncodeIcu)->Unit(benchmark::kMillisecond);

}  // namespace

// This expands to main, which has to be a global function, so it stands outside the unnamed
// namespace.
BENCHMARK_MAIN();
