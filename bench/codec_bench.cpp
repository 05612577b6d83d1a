// The kit's UTF-8 and Windows-1252 codecs against ICU's converters over the
// same few MB of text, in one run. Kit decoding includes its normal form.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "ostrale-converter.h"

namespace {

// Mixed scripts: Latin with accents, Greek, Cyrillic, Chinese, Japanese,
// Korean, punctuation and digits.
const char* const mixed_paragraph =
    "The quick brown fox jumps over the lazy dog; 1234567890.\n"
    "Voix ambiguë d'un cœur qui, au zéphyr, préfère les jattes de kiwis.\n"
    "Falsches Üben von Xylophonmusik quält jeden größeren Zwerg.\n"
    "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. Съешь же ещё этих мягких "
    "французских булок, да выпей чаю.\n"
    "我能吞下玻璃而不伤身体。いろはにほへと ちりぬるを わかよたれそ。"
    "다람쥐 헌 쳇바퀴에 타고파.\n";

const char* const latin_paragraph =
    "Voix ambigu\xEB d'un c\x9C" "ur qui, au z\xE9phyr, pr\xE9" "f\xE8re les "
    "jattes de kiwis. Falsches \xDC" "ben von Xylophonmusik qu\xE4lt jeden "
    "gr\xF6\xDF" "eren Zwerg. \x93" "Quotes\x94 \x80 100 \x85\n";

std::vector<unsigned char> repeat(const char* paragraph, size_t size)
{
    std::string s;
    while (s.size() < size)
        s += paragraph;
    return std::vector<unsigned char>(s.begin(), s.end());
}

const size_t text_size = 4 << 20;

const std::vector<unsigned char>& mixed_utf8()
{
    static const std::vector<unsigned char> b = repeat(mixed_paragraph,
                                                       text_size);
    return b;
}

const std::vector<unsigned char>& latin_cp1252()
{
    static const std::vector<unsigned char> b = repeat(latin_paragraph,
                                                       text_size);
    return b;
}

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
    ostrale::x_to_unicode_converter decoder(encoding);
    unsigned size = decoder.unicode_string_size(input.size());
    std::vector<ostrale::character> out(size);
    std::vector<unsigned> offset_list(size);
    for (auto _ : state) {
        decoder.reset();
        unsigned n = offsets
            ? decoder.convert_byte_string(input.data(), input.size(),
                                          out.data(), offset_list.data(),
                                          false)
            : decoder.convert_byte_string(input.data(), input.size(),
                                          out.data(), false);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}

void icu_decoding(benchmark::State& state, const char* encoding,
                  const std::vector<unsigned char>& input)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(encoding, &status);
    std::vector<UChar> out(input.size() * 2);
    for (auto _ : state) {
        ucnv_reset(cnv);
        UChar* target = out.data();
        const char* source = reinterpret_cast<const char*>(input.data());
        status = U_ZERO_ERROR;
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
    state.SetBytesProcessed(state.iterations() * input.size());
}

void icu_encoding(benchmark::State& state, const char* encoding,
                  const std::vector<unsigned char>& input)
{
    std::vector<UChar> units = icu_decode(encoding, input);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(encoding, &status);
    std::vector<char> out(units.size() * 4);
    for (auto _ : state) {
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

void Utf8DecodeKit(benchmark::State& s) { kit_decoding(s, "utf_8", mixed_utf8(), false); }
void Utf8DecodeKitOffsets(benchmark::State& s) { kit_decoding(s, "utf_8", mixed_utf8(), true); }
void Utf8DecodeIcu(benchmark::State& s) { icu_decoding(s, "UTF-8", mixed_utf8()); }
void Utf8EncodeKit(benchmark::State& s) { kit_encoding(s, "utf_8", mixed_utf8()); }
void Utf8EncodeIcu(benchmark::State& s) { icu_encoding(s, "UTF-8", mixed_utf8()); }
void Cp1252DecodeKit(benchmark::State& s) { kit_decoding(s, "cp_1252", latin_cp1252(), false); }
void Cp1252DecodeIcu(benchmark::State& s) { icu_decoding(s, "windows-1252", latin_cp1252()); }
void Cp1252EncodeKit(benchmark::State& s) { kit_encoding(s, "cp_1252", latin_cp1252()); }
void Cp1252EncodeIcu(benchmark::State& s) { icu_encoding(s, "windows-1252", latin_cp1252()); }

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

BENCHMARK_MAIN();
