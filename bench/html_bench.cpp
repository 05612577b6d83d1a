// Segments generated from real HTML, against libxml2's HTML parser reading
// the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include <libxml/HTMLparser.h>

#include "html_fixture.h"

namespace {

using namespace ostrale;

// The sample pages, repeated to a few megabytes.
const std::string& sample() {
    static const std::string bytes = [] {
        std::ifstream in(std::string(OSTRALE_SOURCE_DIR) + "/tests/data/html/libxslt-docs.html", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string one = s.str(), all;
        for (int i = 0; i < 3; ++i) all += one;
        return all;
    }();
    return bytes;
}

void BM_html_generator(benchmark::State& state) {
    const std::string& bytes = sample();
    static const ostrale_test::html_test_rules rules = ostrale_test::html_test_rules::html();
    html_generator_settings s;
    s.strict = false;
    s.fixed_language = true;
    s.ignore_encoding_settings = false;
    s.language_map = &ostrale_test::html_test_language_map();
    s.rules = &rules;
    s.maximum_segment_size = 131072;
    s.maximum_markup_depth = 200;
    s.segment_boundary_threshold = 1024;
    size_t units = 0;
    for (auto _ : state) {
        byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<unsigned>(bytes.size()));
        html_generator_implementation generator(ostrale_test::html_test_platform(), stream, 65536, s);
        generator.set_language("english");
        generator.set_encoding("cp_1252");
        while (generator.more()) {
            fillable_segment_with_offset_interface* segment = make_segment(ostrale_test::html_test_platform());
            generator.generate_segment(*segment);
            for (sequence<text_unit>::const_iterator u = segment->first_text_unit(); u != segment->end_text_unit(); ++u)
                ++units;
            delete_segment(segment);
        }
    }
    benchmark::DoNotOptimize(units);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_html_generator)->Unit(benchmark::kMillisecond);

void BM_libxml2_htmlReadMemory(benchmark::State& state) {
    const std::string& bytes = sample();
    for (auto _ : state) {
        htmlDocPtr doc = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "sample.html", "windows-1252",
                                        HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_libxml2_htmlReadMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
