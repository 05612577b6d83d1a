// The kit's Chinese, Korean and Japanese decoders and encoders against
// ICU's converter for the same code page, in one run, over the same 4 MB:
// the Chinese, Japanese or Korean line of tests/data/mixed-scripts.txt and
// the English lines around it, converted to the page by ICU and repeated.
// Kit decoding includes its normal form.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ostrale-converter.h"

namespace {

struct page {
    const char* kit;
    const char* icu;
    const char* line_prefix;  // the sample line in this page's language
};

const page pages[] = {
    {"euc_cn", "windows-936-2000", "中文"},
    {"big5", "windows-950-2000", "中文"},
    {"euc_kr", "windows-949-2000", "한국어"},
    {"euc_jp", "ibm-954_P101-2007", "日本語"},
    {"shift_jis", "ibm-943_P15A-2003", "日本語"},
};

const size_t text_size = 4 << 20;

// The page's language line between two English lines, as UTF-8.
std::string sample_utf8(const page& p)
{
    std::ifstream in(OSTRALE_SOURCE_DIR "/tests/data/mixed-scripts.txt");
    std::string line, english, cjk;
    while (std::getline(in, line)) {
        if (line.compare(0, 8, "English:") == 0 ||
            line.compare(0, 12, "Did anyone s") == 0)
            english += line + "\n";
        if (line.compare(0, std::string(p.line_prefix).size(),
                         p.line_prefix) == 0)
            cjk = line + "\n";
    }
    if (cjk.empty()) {
        std::fprintf(stderr, "no %s line in the sample\n", p.line_prefix);
        std::abort();
    }
    return cjk + english + cjk + cjk;
}

std::vector<UChar> to_utf16(const std::string& utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open("utf-8", &status);
    std::vector<UChar> out(utf8.size() + 1);
    int32_t n = ucnv_toUChars(c, out.data(), out.size(), utf8.data(),
                              utf8.size(), &status);
    ucnv_close(c);
    out.resize(n);
    return out;
}

// The page's bytes of the sample, repeated to text_size; characters the
// page lacks become ICU's substitute, for both sides alike.
const std::vector<unsigned char>& page_bytes(const page& p)
{
    static std::vector<unsigned char> cache[sizeof pages / sizeof pages[0]];
    std::vector<unsigned char>& b = cache[std::find_if(std::begin(pages), std::end(pages), [&](const page& q) { return q.icu == p.icu; }) - pages];
    if (!b.empty())
        return b;
    std::vector<UChar> units = to_utf16(sample_utf8(p));
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(p.icu, &status);
    std::vector<char> once(units.size() * 4 + 1);
    int32_t n = ucnv_fromUChars(c, once.data(), once.size(), units.data(),
                                units.size(), &status);
    ucnv_close(c);
    while (b.size() < text_size)
        b.insert(b.end(), once.begin(), once.begin() + n);
    return b;
}

std::vector<ostrale::character> kit_characters(const page& p)
{
    const std::vector<unsigned char>& b = page_bytes(p);
    ostrale::x_to_unicode_converter decoder(p.kit);
    std::vector<ostrale::character> out(decoder.unicode_string_size(b.size()));
    out.resize(decoder.convert_byte_string(b.data(), b.size(), out.data(),
                                           false));
    return out;
}

std::vector<UChar> icu_units(const page& p)
{
    const std::vector<unsigned char>& b = page_bytes(p);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(p.icu, &status);
    std::vector<UChar> out(b.size() + 1);
    int32_t n = ucnv_toUChars(c, out.data(), out.size(),
                              reinterpret_cast<const char*>(b.data()),
                              b.size(), &status);
    ucnv_close(c);
    out.resize(n);
    return out;
}

void kit_decoding(benchmark::State& state, const page& p)
{
    const std::vector<unsigned char>& b = page_bytes(p);
    ostrale::x_to_unicode_converter decoder(p.kit);
    std::vector<ostrale::character> out(decoder.unicode_string_size(b.size()));
    for (auto _ : state) {
        decoder.reset();
        benchmark::DoNotOptimize(decoder.convert_byte_string(
            b.data(), b.size(), out.data(), false));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * b.size());
}

void icu_decoding(benchmark::State& state, const page& p)
{
    const std::vector<unsigned char>& b = page_bytes(p);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(p.icu, &status);
    std::vector<UChar> out(b.size() + 1);
    for (auto _ : state) {
        status = U_ZERO_ERROR;
        ucnv_reset(c);
        UChar* target = out.data();
        const char* source = reinterpret_cast<const char*>(b.data());
        ucnv_toUnicode(c, &target, out.data() + out.size(), &source,
                       source + b.size(), nullptr, true, &status);
        benchmark::DoNotOptimize(target);
    }
    ucnv_close(c);
    state.SetBytesProcessed(int64_t(state.iterations()) * b.size());
}

void kit_encoding(benchmark::State& state, const page& p)
{
    std::vector<ostrale::character> chars = kit_characters(p);
    ostrale::text t(chars.data(), chars.size());
    ostrale::unicode_to_x_converter encoder(p.kit);
    std::vector<unsigned char> out(encoder.byte_string_size(t));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            encoder.convert_unicode_string(t, out.data(), false, false));
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            page_bytes(p).size());
}

void icu_encoding(benchmark::State& state, const page& p)
{
    std::vector<UChar> units = icu_units(p);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(p.icu, &status);
    std::vector<char> out(units.size() * 4 + 1);
    for (auto _ : state) {
        status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_fromUChars(
            c, out.data(), out.size(), units.data(), units.size(), &status));
    }
    ucnv_close(c);
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            page_bytes(p).size());
}

void register_all()
{
    for (const page& p : pages) {
        std::string name = p.kit;
        benchmark::RegisterBenchmark(("decode/" + name + "/kit").c_str(),
                                     kit_decoding, p);
        benchmark::RegisterBenchmark(("decode/" + name + "/icu").c_str(),
                                     icu_decoding, p);
        benchmark::RegisterBenchmark(("encode/" + name + "/kit").c_str(),
                                     kit_encoding, p);
        benchmark::RegisterBenchmark(("encode/" + name + "/icu").c_str(),
                                     icu_encoding, p);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
