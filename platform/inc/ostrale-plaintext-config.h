// The plain-text generator's segment limits and the word segmenter's
// morphemes and flags, read from markup configuration files.
#ifndef OSTRALE_PLAINTEXT_CONFIG_H
#define OSTRALE_PLAINTEXT_CONFIG_H

#include <map>
#include <set>
#include <string>

#include "ostrale-analysis-config.h"
#include "ostrale-charptr.h"
#include "ostrale-converter.h"
#include "ostrale-resource-spec.h"
#include "ostrale-segment.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {

// Collects settings for two consumers: segment limits and title words for plain-text generation,
// and affix morphemes with two switches for word segmentation. Both classes are fed a file segment
// by segment through read_config_file, which leads on to the list and item readers, with c_current
// naming the list being read. The platform shares the loaded objects as const references, so
// reading must be complete before the first query.
class plaintext_config : public cache_element_interface {
public:
    // This comparer decides which words count as the same in the title-word set, both when filling
    // it and when testing it.
    typedef analysis_config::text_cmp text_cmp;

    // The allocator is not used.
    plaintext_config(memory_allocator_interface& allocator, const char* identification);
    plaintext_config(const plaintext_config&) = delete;
    plaintext_config& operator=(const plaintext_config&) = delete;
    ~plaintext_config() override;

    void read_config_file(const segment_interface& segment);

    uint get_maximum_segment_size() const { return c_maximum_segment_size; }
    uint get_paragraphs_in_segment() const { return c_paragraphs_in_segment; }
    bool is_uncapitalized_title_word(const text& word) const { return c_uncapitalized_title_words.count(word) != 0; }
    const std::set<text, text_cmp>& uncapitalized_title_words() const { return c_uncapitalized_title_words; }
    const char* identification() const { return c_identification; }

private:
    enum list_kind { no_list, title_words_list, segment_size_list, paragraphs_list };
    void read_list(sequence<markup>::const_iterator list);
    void read_item(sequence<markup>::const_iterator item);
    [[noreturn]] void fail(const char* description) const;

    // Comes before the word set so that it is destroyed after it.
    suballocator c_arena;
    list_kind c_current;
    uint c_maximum_segment_size;
    uint c_paragraphs_in_segment;
    std::set<text, text_cmp> c_uncapitalized_title_words;
    char_ptr c_identification;
};

// Morphemes are stored per language, while the two segmentation switches apply to the whole
// object.
class wordseg_config : public analysis_config {
public:
    explicit wordseg_config(const char* identification);
    ~wordseg_config() override;

    void read_config_file(const segment_interface& segment);
    void read_list(sequence<markup>::const_iterator list) override;
    void read_list(sequence<markup>::const_iterator list, const text& key);
    // Items directly in a morpheme list are not read.
    void read_item(sequence<markup>::const_iterator) override {}
    void read_item(sequence<markup>::const_iterator item, const text& key);
    void set_segment_whitespace_value(sequence<markup>::const_iterator list);
    void set_segment_hiragana_on_newline_value(sequence<markup>::const_iterator list);

    bool is_prefix_morpheme(const char* language, const text& morpheme) const;
    bool is_suffix_morpheme(const char* language, const text& morpheme) const;
    bool segment_whitespace() const { return c_segment_whitespace; }
    bool segment_hiragana_on_newline() const { return c_segment_hiragana_on_newline; }

    // Ordered by language alone: two prefixes of one language share a key, so finding the language
    // does not settle whether a given morpheme is listed.
    typedef std::multimap<std::string, text> morpheme_map;

private:
    enum list_kind { no_list, prefix_list, suffix_list };
    // Takes the target by reference, so one reader can serve both switches.
    void read_flag(sequence<markup>::const_iterator list, bool& flag);
    // Works on the map it is given, so the prefix and suffix tests can share it.
    static bool holds(const morpheme_map& map, const char* language, const text& morpheme);

    list_kind c_current;
    morpheme_map c_prefix_morphemes;
    morpheme_map c_suffix_morphemes;
    // Turns text keys into the byte strings that index the maps. Encoding needs a non-const
    // encoder, so it belongs to loading and not to the const queries.
    unicode_to_x_converter c_key_encoder;
    char_ptr c_own_identification;
    bool c_segment_whitespace;
    bool c_segment_hiragana_on_newline;
};

// The bytes of a sub-list key in the encoder's encoding.
std::string encode_key(unicode_to_x_converter& encoder, const text& key);

}  // namespace ostrale

#endif
