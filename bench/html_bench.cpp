// Segments generated from real HTML, against libxml2's HTML parser reading
// the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include <libxml/HTMLparser.h>

#include "html_fixture.h"
#include "platform_data_dir.h"

namespace {

using namespace ostrale;

// The sample pages, repeated to a few megabytes.
const std::string& sample() {
    // The function-local static runs the lambda once, on the first call, so the file is read and
    // tripled outside the timed loops and both benchmarks share one buffer. A file that can't be
    // opened yields an empty string here, not an error.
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

// A markup configuration for HTML: void and inline elements, implied ends,
// script as literal content, block elements as segment boundaries.
const char* const html_configuration =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<embedded-markup><item key='b'/><item key='i'/><item key='em'/><item key='strong'/><item key='span'/>"
    "<item key='code'/><item key='tt'/><item key='a'/></embedded-markup>\n"
    "<empty-markup><item key='br'/><item key='img'/><item key='hr'/><item key='meta'/><item key='link'/>"
    "<item key='input'/><item key='area'/><item key='base'/><item key='col'/><item key='param'/>"
    "<item key='?xml'/></empty-markup>\n"
    "<multimedia-markup><item key='script'/></multimedia-markup>\n"
    "<remove-markup><item key='font'/></remove-markup>\n"
    "<remove-region><item key='style'/></remove-region>\n"
    "<segment-markup><item key='p' priority='1'/><item key='h1' priority='1'/><item key='h2' priority='1'/>"
    "<item key='h3' priority='1'/><item key='div' priority='2'/><item key='body' priority='3'/></segment-markup>\n"
    "<optional-end-tag><list key='p'><item key='p'/></list><list key='li'><item key='li'/></list>"
    "<list key='dd'><item key='dt'/><item key='dd'/></list><list key='dt'><item key='dt'/><item key='dd'/></list>"
    "<list key='tr'><item key='tr'/></list><list key='td'><item key='td'/></list></optional-end-tag>\n";

// Locals are destroyed in reverse order, so dir, allocator and accessor, declared first, outlive
// the platform built on them, which is deleted by hand after the loop. Keep that order when adding
// locals.
void BM_html_generator(benchmark::State& state) {
    const std::string& bytes = sample();
    ostrale_test::platform_data_dir dir;
    // The std in this name matches the argument of file_configuration below, and the accessor is
    // given this directory's path.
    dir.write("std.html-config", html_configuration);
    new_delete_memory_allocator allocator;
    file_accessor accessor(dir.path().c_str());
    platform_interface* platform = make_platform(allocator, accessor, platform_threading_enabled);
    file_configuration configuration("std");
    size_t units = 0;
    for (auto _ : state) {
        // Stream and generator are built anew in each iteration, so their setup counts towards the
        // time, while that of the platform and the configuration object doesn't.
        byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<unsigned>(bytes.size()));
        html_generator generator(make_html_generator(configuration, *platform, stream, 65536, false, false));
        generator.set_language("english");
        generator.set_encoding("cp_1252");
        while (generator.more()) {
            fillable_segment_with_offset_interface* segment = make_segment(*platform);
            generator.generate_segment(*segment);
            // Walking the units makes traversal part of the measured work. The count serves only
            // to keep that walk alive, through DoNotOptimize after the loop.
            for (sequence<text_unit>::const_iterator u = segment->first_text_unit(); u != segment->end_text_unit(); ++u)
                ++units;
            delete_segment(segment);
        }
    }
    delete_platform(platform);
    benchmark::DoNotOptimize(units);
    // With 3,000,000 bytes and 10 iterations this records 30,000,000 bytes. The libxml2 benchmark
    // uses the same formula, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_html_generator)->Unit(benchmark::kMillisecond);

void BM_libxml2_htmlReadMemory(benchmark::State& state) {
    const std::string& bytes = sample();
    for (auto _ : state) {
        // windows-1252 is the character set the generator is given as cp_1252. The options keep
        // error and warning output for malformed markup out of the timing.
        htmlDocPtr doc = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "sample.html", "windows-1252",
                                        HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        // Freeing the tree is timed, just as delete_segment is in the other benchmark.
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_libxml2_htmlReadMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
