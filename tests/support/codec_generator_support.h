// Test doubles for the plain-text generator: a bare platform, resources
// with settable limits, analysis sets and list-item words, and a driver
// that runs a whole text into segments and describes what came out.
#ifndef CODEC_GENERATOR_SUPPORT_H
#define CODEC_GENERATOR_SUPPORT_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ostrale-byte-stream.h"
#include "ostrale-platform-interface.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-suballocator.h"
#include "plain-text-generator.h"

namespace codec_test {

class bare_platform : public ostrale::platform_interface {
public:
    const char* software_version() const override { return "test"; }
    ostrale::memory_allocator_interface& get_memory_allocator() const override;
    ostrale::platform_interface& get_implementation() override { return *this; }

private:
    mutable ostrale::new_delete_memory_allocator allocator;
};

// Settings the next generator made by generator_fixture reads.
struct resource_settings {
    unsigned maximum_segment_size = 131072;
    unsigned paragraphs_in_segment = 3;
    bool analysis = true;                  // an analysis configuration exists
    std::set<std::u32string> sentence_ending_punct = {U".", U"!", U"?"};
    std::set<std::u32string> uncapitalized_title_words = {U"of", U"the"};
    std::set<std::u32string> list_markers = {U"*", U"-", U"1."};
    std::vector<std::string> analysis_requests;  // languages asked for
};

class settable_resources : public ostrale::plain_text_resources {
public:
    explicit settable_resources(resource_settings& s) : settings(s) {}
    unsigned maximum_segment_size() const override;
    unsigned paragraphs_in_segment() const override;
    const char* map_language(const char* name) const override;
    const char* map_encoding(const char* name) const override;
    void fetch_analysis_configuration(const char* language) override;
    bool has_analysis_configuration() const override;
    bool is_sentence_ending_punct(const ostrale::text& t) const override;
    bool is_uncapitalized_title_word(const ostrale::text& t) const override;
    void list_item_lookup(ostrale::sequence<ostrale::text>::iterator where,
                          ostrale::suballocator& arena,
                          const ostrale::text& word) override;

private:
    resource_settings& settings;
    bool fetched = false;
};

// One paragraph as a segment holds it: markup name, text, positions.
struct paragraph {
    std::string name;
    std::u32string chars;
    unsigned start, end;
    bool operator==(const paragraph& o) const
    {
        return name == o.name && chars == o.chars && start == o.start &&
               end == o.end;
    }
};

struct segment_record {
    std::vector<paragraph> paragraphs;
    unsigned start_offset;
    std::vector<unsigned> byte_offsets;
    std::string encoding, format, language;
    unsigned language_start, language_end;
};

class generator_fixture {
public:
    explicit generator_fixture(resource_settings s = resource_settings(),
                               bool skip_analysis = false);
    // Points the stream at the text and starts a new document.
    void start(const std::string& bytes, const char* language = "english",
               const char* encoding = "utf_8");
    std::vector<segment_record> run();
    segment_record next_segment();

    resource_settings settings;
    bare_platform platform;
    ostrale::file_configuration configuration;
    ostrale::byte_array_byte_stream stream;
    std::string document;
    std::unique_ptr<ostrale::plain_text_generator_implementation> generator;
};

std::string utf8(const std::u32string& s);

}  // namespace codec_test

#endif
