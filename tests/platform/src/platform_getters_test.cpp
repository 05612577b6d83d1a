/*
 * Puts configuration text under paths such as "mem/std.html-config", asks a
 * platform_implementation for the parsed object, and checks its values, its identity on a second
 * request and how often the file was fetched. The parameterized fixture runs over an in-memory
 * accessor, once with the platform's locks enabled and once disabled. The later tests build their
 * own platform over an accessor that throws or over a real directory, and two of them share one
 * platform between threads. The language-encoding getter behaves differently from the others: when
 * its resource cannot be loaded it returns the platform's built-in map instead of throwing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "ostrale-analysis-config.h"
#include "ostrale-html-config.h"
#include "ostrale-langid-config.h"
#include "ostrale-language-encoding.h"
#include "ostrale-plaintext-config.h"
#include "ostrale-platform-implementation.h"
#include "platform_data_dir.h"
#include "platform_markup.h"
#include "platform_memory_accessor.h"

namespace ostrale {
namespace {

using ostrale_test::owned_text;

// The configuration getters over files read through the strict markup
// generator.
class PlatformGetterTest : public ::testing::TestWithParam<platform_threading_option> {
protected:
    PlatformGetterTest() : platform(heap, files, GetParam()) {}
    // The body runs before the members are destroyed, so the streams must already have been handed
    // back by the getters themselves, also after loads that threw, and not by the platform's own
    // teardown.
    ~PlatformGetterTest() override { EXPECT_EQ(files.opened(), files.closed()); }

    // The platform works through heap and files, so both stay declared before it: members are
    // built in this order and destroyed in reverse, which lets the platform go first.
    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    platform_implementation platform;
    file_configuration configuration{"std"};
};

TEST_P(PlatformGetterTest, MissingLanguageEncodingFileGivesTheBuiltInMapOnce) {
    const language_encoding_map& map =
        platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr);
    // Comparing addresses shows that the fallback is the platform's own map and not a copy made
    // for this request.
    EXPECT_EQ(&map, platform.get_language_encoding_map());
    // A null language and identifier ask for the same resource as "no_language" and "", so this
    // second request finds what the first one left.
    EXPECT_EQ(&platform.get_language_encoding_config(configuration.language_encoding_config(), "no_language", ""), &map);
    // One fetch for two requests: the outcome of the failed load is remembered, and the absent
    // file is not looked for again.
    EXPECT_EQ(files.gets_of("mem/std.language-encoding-config"), 1);
    EXPECT_STREQ(map.map_encoding("iso_8859_1"), "cp_1252");
}

TEST_P(PlatformGetterTest, ResetAfterTheFallbackLeavesAWorkingBuiltInMap) {
    platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr);
    // An empty file loads as a default configuration, so the reset has an ordinarily loaded object
    // to drop as well as the remembered fallback.
    files.put("mem/std.analysis-markup-config", "");
    platform.get_analysis_markup_config(configuration.analysis_markup_config(), nullptr, nullptr);
    platform.reset_all_cache();
    EXPECT_EQ(platform.cache_size(), 0u);
    // The built-in map belongs to the platform and not to the cache. A reset that deleted it would
    // leave this pointer, and each later fallback, dangling.
    ASSERT_NE(platform.get_language_encoding_map(), nullptr);
    EXPECT_STREQ(platform.get_language_encoding_map()->map_language("en"), "english");
    EXPECT_EQ(&platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr),
              platform.get_language_encoding_map());
    EXPECT_EQ(files.gets_of("mem/std.language-encoding-config"), 2) << "asked again after the reset";
}

TEST_P(PlatformGetterTest, LanguageEncodingFileIsReadAndCached) {
    // The key of a list is the name that is returned, and the items inside it are the names that
    // lead there: "deutsch" gives "german". The XML declaration, the comment and the upper-case
    // element name must not disturb the reading.
    files.put("mem/std.language-encoding-config",
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<!-- names -->\n<LANGUAGE-LIST><list key=\"german\"><item key=\"deutsch\"/>"
              "</list></LANGUAGE-LIST>\n<encoding-list><list key=\"utf_8\"><item key=\"unicode-1-1-utf-8\"/></list>"
              "</encoding-list>\n");
    const language_encoding_map& map =
        platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr);
    EXPECT_NE(&map, platform.get_language_encoding_map());
    EXPECT_STREQ(map.map_language("deutsch"), "german");
    EXPECT_STREQ(map.map_encoding("unicode-1-1-utf-8"), "utf_8");
    // The file lists "unicode-1-1-utf-8" but not "utf-8", and a name that is not found throws
    // instead of giving null.
    EXPECT_THROW(map.map_encoding("utf-8"), encoding_not_supported);
    EXPECT_EQ(&platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr), &map);
    EXPECT_EQ(files.gets_of("mem/std.language-encoding-config"), 1);
}

TEST_P(PlatformGetterTest, SyntaxErrorNamesTheFileCachesNothingAndMendedFileIsRead) {
    const char* path = "mem/std.analysis-markup-config";
    // The markup is well formed, but "entry" is not an element that may stand inside a limit, so
    // the error comes from the configuration syntax and not from the markup reader.
    files.put(path, "<sentence-token-limit><entry key=\"5\"/></sentence-token-limit>");
    try {
        platform.get_analysis_markup_config(configuration.analysis_markup_config(), nullptr, nullptr);
        // Reached only if nothing was thrown; without it the test would pass when the file is
        // wrongly accepted.
        FAIL();
    } catch (const resource_wrong_syntax& f) {
        EXPECT_STREQ(f.what(), "Only \"item\" or \"list\" markup or comments can be nested");
        EXPECT_STREQ(f.identification(), path);
    }
    EXPECT_EQ(platform.cache_size(), 0u);
    // Two items under one limit: the later one wins, so the value read is 700 and not 500. The
    // capital letters in the element name make no difference.
    files.put(path, "<Sentence-Token-Limit><item key=\"500\"/><item key=\"700\"/></Sentence-Token-Limit>");
    const analysis_markup_config& config =
        platform.get_analysis_markup_config(configuration.analysis_markup_config(), nullptr, nullptr);
    EXPECT_EQ(config.sentence_token_limit(), 700u);
    EXPECT_EQ(&platform.get_analysis_markup_config(configuration.analysis_markup_config(), "no_language", ""), &config);
    // The failed load and the good one each fetched the file, while the third request was answered
    // from the cache.
    EXPECT_EQ(files.gets_of(path), 2);
}

TEST_P(PlatformGetterTest, BrokenMarkupOrJunkFailsCleanlyAndThePlatformStaysUsable) {
    const char* path = "mem/std.html-config";
    // The inputs are an item left open, an attribute value without quotes, binary junk, an end tag
    // without a start, and a text that stops inside a tag. The junk needs its explicit length
    // because it begins with a NUL, which would otherwise end the string at once; the 14 bytes run
    // up to "<it".
    const std::string inputs[] = {
        "<maximum-markup-depth><item key=\"5\"></maximum-markup-depth>",
        "<maximum-markup-depth><item key=5/></maximum-markup-depth>",
        std::string("\x00\xFF\xFE<<<\x01\x02&#;<item", 14),
        "</segment-markup>",
        "<maximum-markup-depth><item key=\"5\"",
    };
    for (const std::string& input : inputs) {
        // Every input goes under the same path. That works only because a failed load leaves no
        // entry; otherwise the second input would never be read.
        files.put(path, input);
        try {
            platform.get_html_config(configuration.html_config(), nullptr, nullptr);
            // ADD_FAILURE records the acceptance and lets the loop go on to the remaining inputs,
            // where FAIL would leave the test.
            ADD_FAILURE() << "accepted " << input;
        } catch (const failure& f) {
            // Only exceptions derived from failure are caught here, so one of another type escapes
            // the loop and fails the test.
            EXPECT_NE(std::string(f.what()).find(path), std::string::npos) << "names the file: " << f.what();
        }
    }
    EXPECT_EQ(platform.cache_size(), 0u);
    files.put(path, "<maximum-markup-depth><item key=\"5\"/></maximum-markup-depth>");
    EXPECT_EQ(platform.get_html_config(configuration.html_config(), nullptr, nullptr).maximum_markup_depth(), 5u);
}

TEST_P(PlatformGetterTest, EmptyFilesGiveDefaults) {
    files.put("mem/std.plaintext-config", "");
    // A file that holds nothing but a comment counts as empty.
    files.put("mem/std.wordseg-config", "<!-- nothing -->");
    files.put("mem/english-std.analysis-language-config", "");
    files.put("mem/english-std.frequency-file", "");
    // The default segment size is 131072, which is 128 * 1024. The language "no_language" adds no
    // prefix to the path, whereas "english" below leads to "mem/english-std...".
    EXPECT_EQ(platform.get_plaintext_config(configuration.plain_text_config(), "no_language", nullptr)
                  .get_maximum_segment_size(),
              131072u);
    EXPECT_FALSE(platform.get_wordseg_config(configuration.word_seg_config(), "", nullptr).segment_whitespace());
    EXPECT_TRUE(platform.get_analysis_language_config(configuration.analysis_language_config(), "english", nullptr)
                    .sentence_starts_set()
                    .empty());
    EXPECT_EQ(platform.get_frequency_file(configuration.frequency_file_config(), "english", nullptr)
                  .lambda_values()
                  .size(),
              0u);
    // Default objects are cached like any others, one entry for each of the four files.
    EXPECT_EQ(platform.cache_size(), 4u);
}

TEST_P(PlatformGetterTest, ConfigurationFilesAreReadAsWindows1252) {
    // The bytes D0 B0 read as Windows-1252 are U+00D0 U+00B0, which decoding
    // leaves as they are.
    files.put("mem/std.html-config", "<empty-markup><item key=\"\xD0\xB0\"/></empty-markup>");
    const html_config& html = platform.get_html_config(configuration.html_config(), nullptr, nullptr);
    // Read as UTF-8, the same two bytes would be the single Cyrillic letter U+0430; this lookup
    // fails if the getter decodes the file that way.
    EXPECT_FALSE(html.is_empty_markup(owned_text("\xD0\xB0")));
    // C3 90 is U+00D0 and C2 B0 is U+00B0 in UTF-8, so each byte of the file has become one
    // character.
    EXPECT_TRUE(html.is_empty_markup(owned_text("\xC3\x90\xC2\xB0")));
    files.put("mem/std.unsupported-config",
              "<filter-word-list><list key=\"thai\"><item key=\"x\"/></list></filter-word-list>");
    EXPECT_TRUE(platform.get_unsupported_config(configuration.unsupported_config(), nullptr, nullptr)
                    .is_filter_word("thai", owned_text("x")));
}

TEST_P(PlatformGetterTest, UnsupportedLanguageFileIsReadAsUtf8UnlessItDeclaresOtherwise) {
    // Thai KO KAI (E0 B8 81) read as Windows-1252 is three other characters,
    // the first of them decomposed.
    const std::string list = "<filter-word-list><list key=\"thai\"><item key=\"\xE0\xB8\x81\"/></list></filter-word-list>";
    struct {
        const char* configuration;
        std::string contents;
        bool utf8;
    } cases[] = {
        {"std", list, true},
        {"declared", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>" + list, false},
    };
    // Each case has its own configuration name and so its own path and cache entry. Under a shared
    // name the second case would be answered with the object of the first.
    for (const auto& c : cases) {
        files.put(std::string("mem/") + c.configuration + ".unsupported-config", c.contents);
        file_configuration names(c.configuration);
        const unsupported_config& config = platform.get_unsupported_config(names.unsupported_config(), nullptr, nullptr);
        EXPECT_EQ(config.is_filter_word("thai", owned_text("\xE0\xB8\x81")), c.utf8) << c.configuration;
        // Byte by byte, E0 B8 81 gives U+00E0, U+00B8 and U+0081. The first decomposes into "a"
        // and the combining grave U+0300, which is CC 80 in UTF-8; the other two are C2 B8 and C2
        // 81.
        EXPECT_EQ(config.is_filter_word("thai", owned_text("a\xCC\x80\xC2\xB8\xC2\x81")), !c.utf8) << c.configuration;
    }
}

TEST_P(PlatformGetterTest, LangidConfigurationAsksForTheLanguageEncodingMapInside) {
    files.put("mem/std.langid-config",
              "<encodings-languages-covered><list key=\"utf_8\"><item key=\"english\"/></list>"
              "</encodings-languages-covered>");
    const langid_config& langid = platform.get_langid_config(configuration, configuration.lang_id_config(), nullptr, nullptr);
    // No language-encoding file was put, so the map that the langid configuration obtained while
    // loading is the fallback, the very object the platform hands out.
    EXPECT_EQ(&langid.get_language_encoding_map(), platform.get_language_encoding_map());
    // ASSERT and not EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(langid.languages_covered("utf_8"), nullptr);
    EXPECT_EQ(langid.languages_covered("utf_8")->size(), 1u);
}

// Runs each test of the fixture under both lock settings and names the runs, for example
// "Locks/PlatformGetterTest.EmptyFilesGiveDefaults/Enabled".
INSTANTIATE_TEST_SUITE_P(Locks, PlatformGetterTest,
                         ::testing::Values(platform_threading_enabled, platform_threading_disabled),
                         [](const ::testing::TestParamInfo<platform_threading_option>& info) {
                             return info.param == platform_threading_enabled ? std::string("Enabled")
                                                                             : std::string("Disabled");
                         });

TEST(PlatformGetterThreadTest, ConcurrentFirstRequestsReadEachFileOnce) {
    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    files.put("mem/std.analysis-markup-config", "<sentence-ambiguity-limit><item key=\"9\"/></sentence-ambiguity-limit>");
    files.put("mem/std.langid-config", "<highest-ngram-order><item key=\"4\"/></highest-ngram-order>");
    platform_implementation platform(heap, files, platform_threading_enabled);
    file_configuration configuration("std");
    std::vector<std::thread> threads;
    // Eight threads make 50 rounds of three requests, 1200 in all, and the first ones compete for
    // an empty cache. Still each file may be fetched only once.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                EXPECT_EQ(platform.get_analysis_markup_config(configuration.analysis_markup_config(), nullptr, nullptr)
                              .sentence_ambiguity_limit(),
                          9u);
                EXPECT_EQ(platform.get_langid_config(configuration, configuration.lang_id_config(), nullptr, nullptr)
                              .highest_ngram_order(),
                          4u);
                platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr);
            }
        });
    // The counters are read after the joins, when no thread can still change them.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(files.gets_of("mem/std.analysis-markup-config"), 1);
    EXPECT_EQ(files.gets_of("mem/std.langid-config"), 1);
    // This file was never put, so the count of 1 shows that the fallback too is settled once for
    // all threads, including the requests made inside the langid load.
    EXPECT_EQ(files.gets_of("mem/std.language-encoding-config"), 1);
}

// An accessor whose every get fails with the failure it is given.
class failing_accessor : public resource_accessor_interface {
public:
    // The failure is a plain function pointer, which a lambda without captures converts to, so
    // each test can write its throw in place.
    explicit failing_accessor(void (*fail)()) : fail(fail) {}
    byte_stream_interface* get(const resource_spec_interface&, const char*, const char*) override {
        // Counted before the throw, so failed attempts show up in gets.
        ++gets;
        fail();
        return nullptr;
    }
    // No stream is ever handed out, so there is nothing to give back.
    void deallocate_byte_stream(byte_stream_interface*) override {}
    const char* get_spec_identification(const resource_spec_interface&, const char*, const char*) override {
        return "failing/std.language-encoding-config";
    }
    void (*fail)();
    int gets = 0;
};

// Only a resource that cannot be loaded stands for the built-in map; any
// other failure of the accessor is the caller's, and nothing is remembered.
TEST(PlatformGetterFallbackTest, OnlyALoadFailureFallsBackToTheBuiltInMap) {
    // resource_absent falls back just as resource_load_failure does, but file_not_found does not,
    // although its name suggests a similar case.
    struct {
        const char* name;
        void (*fail)();
        bool falls_back;
    } cases[] = {
        {"resource_load_failure", [] { throw resource_load_failure("Failed to load resource: x", "x"); }, true},
        {"resource_absent", [] { throw resource_absent("absent", "x"); }, true},
        {"file_not_found", [] { throw file_not_found("not found", "x"); }, false},
        {"assertion_failure", [] { throw assertion_failure("no language"); }, false},
        {"failure", [] { throw failure("something else"); }, false},
        {"bad_alloc", [] { throw std::bad_alloc(); }, false},
    };
    for (const auto& c : cases) {
        // A new accessor and platform for each case keep the count at zero and the cache empty at
        // the start.
        new_delete_memory_allocator heap;
        failing_accessor accessor(c.fail);
        platform_implementation platform(heap, accessor, platform_threading_enabled);
        file_configuration configuration("std");
        // The second call tells a remembered result from a repeated attempt: a fallback leaves
        // gets at 1, a failure passed on to the caller brings it to 2.
        for (int call = 0; call < 2; ++call) {
            if (c.falls_back) {
                EXPECT_EQ(&platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr,
                                                                 nullptr),
                          platform.get_language_encoding_map())
                    << c.name;
            } else {
                EXPECT_ANY_THROW(
                    platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr))
                    << c.name;
            }
        }
        EXPECT_EQ(accessor.gets, c.falls_back ? 1 : 2) << c.name;
    }
    // The failure that passes is the accessor's own.
    failing_accessor accessor([] { throw file_not_found("not found", "x"); });
    new_delete_memory_allocator heap;
    platform_implementation platform(heap, accessor, platform_threading_enabled);
    // The loop accepts whatever is thrown; here the type is checked too, so a failure wrapped in
    // another class on its way out would be noticed.
    EXPECT_THROW(platform.get_language_encoding_config(file_configuration("std").language_encoding_config(), nullptr,
                                                       nullptr),
                 file_not_found);
}

// A FIFO in place of a data file: the thread that asks for it gets the
// failure of an unopenable file (the language-encoding file falls back to
// the built-in map), and the platform's locks it held while opening are free
// again for the others.
TEST(PlatformGetterThreadTest, FifoInPlaceOfAFileFailsWithoutStallingTheOthers) {
    ostrale_test::platform_data_dir dir;
    // A plain blocking open of a FIFO for reading waits until a writer comes, and none ever does
    // here. Mode 0600 lets the owner read it, so the failure does not come from permissions.
    ASSERT_EQ(mkfifo((dir.path() + "/std.analysis-markup-config").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir.path() + "/std.language-encoding-config").c_str(), 0600), 0);
    dir.write("std.langid-config", "<highest-ngram-order><item key=\"4\"/></highest-ngram-order>");
    new_delete_memory_allocator heap;
    file_accessor accessor(dir.path().c_str());
    platform_implementation platform(heap, accessor, platform_threading_enabled);
    file_configuration configuration("std");
    // Neither failure nor fallback may hold a lock afterwards: over 20 rounds both FIFOs are
    // requested again and again while the other thread needs the same platform.
    std::thread fifo_reader([&] {
        for (int i = 0; i < 20; ++i) {
            EXPECT_THROW(platform.get_analysis_markup_config(configuration.analysis_markup_config(), nullptr, nullptr),
                         resource_load_failure);
            EXPECT_EQ(&platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr),
                      platform.get_language_encoding_map());
        }
    });
    std::thread file_reader([&] {
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(platform.get_langid_config(configuration, configuration.lang_id_config(), nullptr, nullptr)
                          .highest_ngram_order(),
                      4u);
    });
    // A stalled open would show as a join that never returns, not as a failed expectation.
    fifo_reader.join();
    file_reader.join();
}

// The file accessor over a real directory: a missing file falls back, a
// present one is read, a hostile identifier never opens anything.
TEST(PlatformGetterFileTest, ThroughTheFileAccessor) {
    ostrale_test::platform_data_dir dir;
    dir.write("std.analysis-markup-config", "<title-enclosing-markup><item key=\"title\"/></title-enclosing-markup>");
    new_delete_memory_allocator heap;
    file_accessor accessor(dir.path().c_str());
    platform_implementation platform(heap, accessor, platform_threading_enabled);
    file_configuration configuration("std");
    EXPECT_TRUE(platform.get_analysis_markup_config(configuration.analysis_markup_config(), nullptr, nullptr)
                    .is_title_enclosing_markup(owned_text("title")));
    // The directory has no language-encoding file, so the real accessor's failure must be of the
    // kind that falls back.
    EXPECT_EQ(&platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr),
              platform.get_language_encoding_map());
    // The identifier is part of the key, so the configuration cached above cannot answer this
    // request, and the accessor has to refuse the path.
    EXPECT_THROW(platform.get_analysis_markup_config(configuration.analysis_markup_config(), nullptr, "../.."),
                 resource_load_failure);
}

}  // namespace
}  // namespace ostrale
