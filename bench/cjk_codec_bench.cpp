// The kit's Chinese, Korean and Japanese decoders and encoders against
// ICU's converter for the same code page, in one run, over the same real
// text in that page, converted from UTF-8 by iconv when the benchmark
// starts (bench_texts.h): Chinese prose (fortunes-zh) in GBK and Big5
// (1.5 and 1.4 MB), the Japanese manual pages (4 MB of manpages-ja in UTF-8)
// in EUC-JP and Shift_JIS (3 MB each), the Korean manual pages (all there
// are) in UHC (0.45 MB). Characters a page lacks are left out, for both sides alike. Kit
// decoding includes its normal form.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "bench_texts.h"
#include "ostrale-converter.h"

namespace {

// This wraps the sized text call in a function without parameters, so that it fits the utf8
// pointer in page. The static keeps one UTF-8 copy, which both the euc_jp and the shift_jis rows
// convert from.
const std::string& japanese()
{
    static const std::string text = bench_texts::JapaneseManualPages(4u << 20);
    return text;
}

// One code page under the names that the kit, ICU and iconv each know it by, with the source of
// its UTF-8 text. The icu pointer also serves as the row's identity in page_bytes, so each row
// needs its own.
struct page {
    const char* kit;
    const char* icu;
    const char* iconv;
    const std::string& (*utf8)();
};

const page pages[] = {
    {"euc_cn", "windows-936-2000", "GBK", bench_texts::ChineseProse},
    {"big5", "windows-950-2000", "BIG5", bench_texts::ChineseProse},
    {"euc_kr", "windows-949-2000", "CP949", bench_texts::KoreanManualPages},
    {"euc_jp", "ibm-954_P101-2007", "EUC-JP", japanese},
    {"shift_jis", "ibm-943_P15A-2003", "CP932", japanese},
};

// The page's bytes of its text, made once.
const std::vector<unsigned char>& page_bytes(const page& p)
{
    static std::vector<unsigned char> cache[sizeof pages / sizeof pages[0]];
    // The slot is the row's index in pages, found by comparing the icu pointers and not the
    // characters, so a copied page still finds its slot: the euc_jp row gives 3. A page whose
    // pointer is not in the table would give 5, one past the last slot, so pass only rows of pages
    // or copies of them.
    std::vector<unsigned char>& b = cache[std::find_if(std::begin(pages), std::end(pages), [&](const page& q) { return q.icu == p.icu; }) - pages];
    // An empty slot means not converted yet. A text that came out empty is therefore tried again
    // at the next call, and available() reports it.
    if (b.empty()) {
        const std::string converted = bench_texts::Converted(p.utf8(), p.iconv);
        b.assign(converted.begin(), converted.end());
    }
    return b;
}

// When this returns false the benchmark is already marked as skipped, and the caller must return
// before its timing loop.
bool available(benchmark::State& state, const page& p)
{
    if (!page_bytes(p).empty())
        return true;
    state.SkipWithError("text not available (see bench_texts.h; iconv)");
    return false;
}

std::vector<ostrale::character> kit_characters(const page& p)
{
    const std::vector<unsigned char>& b = page_bytes(p);
    ostrale::x_to_unicode_converter decoder(p.kit);
    std::vector<ostrale::character> out(decoder.unicode_string_size(b.size()));
    // The buffer is sized from the byte count before decoding, then cut to the number of
    // characters the decoder reports.
    out.resize(decoder.convert_byte_string(b.data(), b.size(), out.data(),
                                           false));
    return out;
}

std::vector<UChar> icu_units(const page& p)
{
    const std::vector<unsigned char>& b = page_bytes(p);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(p.icu, &status);
    // No character in these pages gives more UTF-16 units than it has bytes, so one unit per byte
    // is enough. The extra one leaves room for the terminating NUL, which the returned length does
    // not count.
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
    if (!available(state, p))
        return;
    const std::vector<unsigned char>& b = page_bytes(p);
    ostrale::x_to_unicode_converter decoder(p.kit);
    std::vector<ostrale::character> out(decoder.unicode_string_size(b.size()));
    for (auto _ : state) {
        // The decoder is built once outside the timing, so each pass has to put it back to its
        // starting state itself.
        decoder.reset();
        benchmark::DoNotOptimize(decoder.convert_byte_string(
            b.data(), b.size(), out.data(), false));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * b.size());
}

void icu_decoding(benchmark::State& state, const page& p)
{
    if (!available(state, p))
        return;
    const std::vector<unsigned char>& b = page_bytes(p);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(p.icu, &status);
    std::vector<UChar> out(b.size() + 1);
    for (auto _ : state) {
        // ICU functions return at once when the status passed in already holds a failure. Without
        // this line, one failed pass would leave the later ones timing almost nothing.
        status = U_ZERO_ERROR;
        ucnv_reset(c);
        // ucnv_toUnicode advances both pointers, so each pass sets them to the start again.
        // Afterwards target marks the end of the output.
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
    if (!available(state, p))
        return;
    std::vector<ostrale::character> chars = kit_characters(p);
    ostrale::text t(chars.data(), chars.size());
    ostrale::unicode_to_x_converter encoder(p.kit);
    std::vector<unsigned char> out(encoder.byte_string_size(t));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            encoder.convert_unicode_string(t, out.data(), false, false));
    // The rate counts the bytes of the encoded page, not the size of the characters read, so the
    // kit and ICU are measured by the same number.
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            page_bytes(p).size());
}

void icu_encoding(benchmark::State& state, const page& p)
{
    if (!available(state, p))
        return;
    std::vector<UChar> units = icu_units(p);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(p.icu, &status);
    std::vector<char> out(units.size() * 4 + 1);
    for (auto _ : state) {
        status = U_ZERO_ERROR;
        // ucnv_fromUChars resets the converter itself, so unlike icu_decoding this loop has no
        // ucnv_reset.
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
        // Asking for the size here converts each page's text before any benchmark runs, and a
        // count of 0 shows early which pages will be skipped.
        std::fprintf(stderr, "%s: %zu bytes\n", p.kit, page_bytes(p).size());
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
    // Registration has to come before RunSpecifiedBenchmarks, which runs only what is registered
    // by then. As it also precedes the reading of the flags, all the texts are converted even when
    // a filter picks a single benchmark.
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
