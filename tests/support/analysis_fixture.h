// A platform over an in-memory data directory holding tiny machines and
// configurations for the analysis stages, and segments made from UTF-8
// text by the plain-text generator or by hand.
#ifndef TESTS_SUPPORT_ANALYSIS_FIXTURE_H
#define TESTS_SUPPORT_ANALYSIS_FIXTURE_H

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fsm_fixture.h"
#include "ostrale-analysis.h"
#include "ostrale-byte-stream.h"
#include "ostrale-generator.h"
#include "ostrale-platform-implementation.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-segment.h"
#include "platform_memory_accessor.h"

namespace ostrale_test {

typedef std::vector<std::pair<std::string, std::string>> string_pairs;

// The characters the analysis machines know besides a..z.
extern const char* const analysis_symbols;

// A transducer from "analyzer" over letters and analysis_symbols: each
// pair maps its first text to its second.
std::string analysis_machine(const string_pairs& pairs);

// A markup configuration file: one top-level element per key, holding one
// item per value.
std::string config_file(const std::vector<std::pair<std::string, std::vector<std::string>>>& keys);

typedef std::unique_ptr<ostrale::fillable_segment_with_offset_interface,
                        void (*)(ostrale::fillable_segment_with_offset_interface*)>
    segment_pointer;
typedef std::unique_ptr<ostrale::term_segmentation_interface, void (*)(ostrale::term_segmentation_interface*)>
    segmentation_pointer;
typedef std::unique_ptr<ostrale::document_analysis_interface, void (*)(ostrale::document_analysis_interface*)>
    analysis_pointer;

class analysis_data {
public:
    // Files of configuration "std" for english: segmenter, abbreviations and
    // multiwords (empty machines), and the generator's own files.
    analysis_data();

    void segmenter(const string_pairs& pairs) { files.put("mem/english-std.segmenter", analysis_machine(pairs)); }
    void abbreviations(const std::vector<std::string>& words);
    void multiwords(const string_pairs& pairs) { files.put("mem/english-std.multiword", analysis_machine(pairs)); }
    void put(const std::string& name, const std::string& contents) { files.put(name, contents); }

    // Every segment the plain-text generator makes of the text (UTF-8).
    std::vector<segment_pointer> segments(const std::string& utf8, const char* language = "english");
    // One segment; fails the test when the text makes several.
    segment_pointer segment(const std::string& utf8, const char* language = "english");
    // A segment filled by hand: one text unit per text (characters one per
    // byte), each starting at the given offset, with the language setting
    // over [0, end) unless language is null.
    segment_pointer units(const std::vector<std::pair<std::string, ostrale::uint>>& texts, const char* language,
                          ostrale::uint end = 1000);
    // The word segmentation of a segment over this configuration, joining
    // phrases or cutting the text without a segmenter machine when asked.
    segmentation_pointer segment_words(const ostrale::segment_interface& s, bool phrases = false, bool veld = false);
    // The document analysis of a segment over its tokens.
    analysis_pointer analyse(const ostrale::segment_interface& s, const ostrale::term_segmentation_interface& words);

    // Lends and gives back each lexicon and machine of the pipeline once,
    // so that each has a free instance in its pool.
    void prime();
    // True when lending each of them again builds nothing new: every
    // instance made or lent since prime() is free again.
    bool nothing_lent();

    ostrale::new_delete_memory_allocator heap;
    memory_accessor files;
    ostrale::platform_implementation platform;
    ostrale::file_configuration configuration;
    // Kept while their segments live: a generator's markup names may point
    // into its own storage.
    std::deque<std::string> documents;
    std::deque<ostrale::byte_array_byte_stream> streams;
    std::vector<std::unique_ptr<ostrale::generator_interface, void (*)(ostrale::generator_interface*)>> generators;
};

// Tokens written as UTF-8 words separated by blanks; a word starting with
// '~' touches the one before it (no blank between them in the document).
// Attributes as the word segmentation gives them.
class token_list : public ostrale::term_segmentation_interface {
public:
    token_list(ostrale::platform_interface& platform, const std::string& words);
    // Appends one word at a given offset.
    void add(const std::string& utf8_word, ostrale::uint offset);

    const ostrale::term* first_term() const override { return terms.empty() ? nullptr : &terms.front(); }
    ostrale::term* first_term() override { return terms.empty() ? nullptr : &terms.front(); }
    const ostrale::term* end_term() const override { return nullptr; }
    ostrale::term* end_term() override { return nullptr; }
    ostrale::uint token_number_limit() const override { return static_cast<ostrale::uint>(terms.size()); }
    ostrale::uint term_number_limit() const override { return static_cast<ostrale::uint>(terms.size()); }
    ostrale::platform_interface& get_platform() const override { return s_platform; }

    std::deque<ostrale::term> terms;

private:
    ostrale::platform_interface& s_platform;
    std::deque<std::vector<ostrale::character>> s_chars;
};

// A document analysis of sentences linked by hand: one paragraph from the
// first sentence added, language settings each given its first and end
// sentence.
class hand_analysis : public ostrale::document_analysis_interface {
public:
    explicit hand_analysis(ostrale::platform_interface& platform);

    // A setting over [n*100, n*100+99) for its running number n.
    ostrale::sequence<ostrale::language_setting>::const_iterator add_setting(const char* language,
                                                                             const ostrale::sentence* first,
                                                                             const ostrale::sentence* end);
    // A sentence over first..end numbered in order, chained after the last
    // chained one when chained.
    ostrale::sentence* add(const ostrale::term* first, const ostrale::term* end, bool chained = true);
    // The paragraph of every chained sentence.
    void close();

    ostrale::sequence<ostrale::language_setting>::const_iterator first_language_setting() const override;
    ostrale::sequence<ostrale::language_setting>::iterator first_language_setting() override;
    ostrale::sequence<ostrale::language_setting>::const_iterator end_language_setting() const override;
    ostrale::sequence<ostrale::language_setting>::iterator end_language_setting() override;
    ostrale::sequence<ostrale::language_setting>::iterator insert_language_setting_before(
        ostrale::sequence<ostrale::language_setting>::iterator p, const ostrale::language_setting& l) override;
    ostrale::sequence<ostrale::paragraph>::const_iterator first_paragraph() const override;
    ostrale::sequence<ostrale::paragraph>::const_iterator end_paragraph() const override;
    ostrale::sequence<ostrale::paragraph>::const_iterator first_paragraph(
        ostrale::sequence<ostrale::markup>::const_iterator) const override;
    ostrale::sequence<ostrale::paragraph>::const_iterator end_paragraph(
        ostrale::sequence<ostrale::markup>::const_iterator) const override;
    const ostrale::sentence* first_sentence(ostrale::sequence<ostrale::markup>::const_iterator) const override;
    const ostrale::sentence* end_sentence(ostrale::sequence<ostrale::markup>::const_iterator) const override;
    const ostrale::sentence* first_sentence(
        ostrale::sequence<ostrale::language_setting>::const_iterator) const override;
    const ostrale::sentence* end_sentence(ostrale::sequence<ostrale::language_setting>::const_iterator) const override;
    const ostrale::sentence* first_bibliography_sentence() const override { return nullptr; }
    const ostrale::sentence* end_bibliography_sentence() const override { return nullptr; }
    // The number of sentences added, unless limit is set.
    ostrale::uint sentence_number_limit() const override;
    ostrale::uint paragraph_number_limit() const override;
    ostrale::platform_interface& get_platform() const override { return s_platform; }

    std::deque<ostrale::sentence> sentences;
    ostrale::uint limit = 0;

private:
    ostrale::platform_interface& s_platform;
    ostrale::suballocator s_arena;
    ostrale::sequence<ostrale::language_setting> s_settings;
    ostrale::sequence<ostrale::paragraph> s_paragraphs;
    std::vector<std::pair<const ostrale::sentence*, const ostrale::sentence*>> s_bounds;
    ostrale::sentence* s_last = nullptr;
};

// The words of a sentence's tokens, blank-separated.
std::string words_of(const ostrale::sentence* s);

// The name of a term as UTF-8 (characters above 0x7F as UTF-8 too).
std::string utf8(const ostrale::text& t);

// One token as "name@start-end/attribute".
std::string show(const ostrale::term& t);
std::vector<std::string> show_chain(const ostrale::term* first, const ostrale::term* end = nullptr);

}  // namespace ostrale_test

#endif
