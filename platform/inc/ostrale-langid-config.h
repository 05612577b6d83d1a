// Language and encoding identification settings, frequency models and the
// settings of the tokenizer for languages without an analysis of their own.
#ifndef OSTRALE_LANGID_CONFIG_H
#define OSTRALE_LANGID_CONFIG_H

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "ostrale-analysis-config.h"
#include "ostrale-array.h"
#include "ostrale-charptr.h"
#include "ostrale-converter.h"
#include "ostrale-hash.h"
#include "ostrale-platform-interface.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-segment.h"
#include "ostrale-text.h"

namespace ostrale {

// Turns markup configuration files into three kinds of lookup object: identification settings,
// scored texts with their number series, and tokenizing choices per language. An object is built
// empty and then given the segments of its file in order through read_config_file; the list and
// item readers below it store the values, with c_current telling them which list they are in. The
// platform then hands the object out by const reference to whoever asks for the same resource.
// Loading therefore has to be finished before the first query, and the const queries must stay
// free of hidden writes.
class platform_implementation;
class language_encoding_map;

// Holds references to the platform and to a language-encoding map that it does not own, so both
// have to outlive it.
class langid_config : public analysis_config {
public:
    // Pointers returned by languages_covered lead into this table, so they are good only as long
    // as the configuration object lives.
    typedef HashMap<char_ptr, resizable_array<char_ptr>> languages_by_encoding;

    // Asks the platform for the configuration's language-encoding map.
    langid_config(platform_interface& platform, const resource_configuration_interface& configuration,
                  const char* identification);
    ~langid_config() override;

    void read_config_file(const segment_interface& segment);
    void read_list(sequence<markup>::const_iterator list) override;
    // Passes a fixed key so that items without a sub-list key end in the same keyed overload as
    // the others.
    void read_item(sequence<markup>::const_iterator item) override { read_item(item, char_ptr("")); }
    void read_list(sequence<markup>::const_iterator list, const char* key);
    void read_item(sequence<markup>::const_iterator item, char_ptr key);

    bool automatic_encoding_detection() const { return c_automatic_encoding_detection; }
    bool use_charset_setting() const { return c_use_charset_setting; }
    uint highest_ngram_order() const { return c_highest_ngram_order; }
    uint markup_threshold() const { return c_markup_threshold; }
    uint langid_buffer_size() const { return c_langid_buffer_size; }
    uint detection_buffer_size() const { return c_detection_buffer_size; }
    uint encoding_buffer_size() const { return c_encoding_buffer_size; }
    bool first_time_only_html() const { return c_first_time_html; }
    bool first_time_only_encoding() const { return c_first_time_encoding; }
    bool first_time_only_language() const { return c_first_time_language; }
    bool is_markup_element(const text& name) const { return c_markup_elements.count(name) != 0; }
    // Independent of is_markup_element: the two lists fill separate sets, so a name may be in one,
    // both or neither.
    bool is_remove_markup_content(const text& name) const { return c_remove_markup_content.count(name) != 0; }
    // The languages covered by an encoding, null when it has no entry.
    const resizable_array<char_ptr>* languages_covered(const char* encoding) const;
    // The encodings of the sub-lists, in file order (repeats kept).
    const resizable_array<char_ptr>& encodings() const { return c_encodings; }
    const language_encoding_map& get_language_encoding_map() const { return c_map; }
    // Constness does not reach through a reference member, so even a shared const configuration
    // gives out a modifiable platform.
    platform_interface& get_platform() const { return c_platform; }

private:
    // Kinds and fields do not match one to one: the three c_first_time flags have the single kind
    // first_time_only_list. A new setting needs an enumerator here, a field below and its handling
    // in the readers.
    enum list_kind {
        no_list,
        first_time_only_list,
        automatic_encoding_detection_list,
        highest_ngram_order_list,
        markup_threshold_list,
        langid_buffer_size_list,
        detection_buffer_size_list,
        encoding_buffer_size_list,
        encodings_languages_covered_list,
        markup_elements_list,
        remove_markup_content_list,
        use_charset_setting_list
    };

    // Members are initialized in declaration order, so the platform and manager are set before
    // c_map is bound. Moving c_map above them would break an initializer that reads either one.
    platform_interface& c_platform;
    platform_implementation* c_manager;
    list_kind c_current;
    bool c_automatic_encoding_detection;
    bool c_use_charset_setting;
    uint c_highest_ngram_order;
    uint c_markup_threshold;
    uint c_langid_buffer_size;
    uint c_detection_buffer_size;
    uint c_encoding_buffer_size;
    bool c_first_time_html;
    bool c_first_time_encoding;
    bool c_first_time_language;
    languages_by_encoding c_languages_by_encoding;
    text_set c_markup_elements;
    text_set c_remove_markup_content;
    const language_encoding_map& c_map;
    unicode_to_x_converter c_key_encoder;
    char_ptr c_own_identification;
    // Kept beside c_languages_by_encoding because a hash table cannot give back the order in which
    // the file named the encodings.
    resizable_array<char_ptr> c_encodings;
};

// Derives from the cache interface directly, not from analysis_config as the other two classes do,
// and so brings its own arena, list state and failure routine.
class frequency_file : public cache_element_interface {
public:
    // Must give equal hashes for texts that compare equal, since score_map pairs it with the
    // default equality; otherwise a stored score could not be found.
    struct text_hash {
        size_t operator()(const text& t) const;
    };
    typedef std::unordered_map<text, double, text_hash> score_map;

    explicit frequency_file(const char* identification);
    frequency_file(const frequency_file&) = delete;
    frequency_file& operator=(const frequency_file&) = delete;
    ~frequency_file() override;

    void read_config_file(const segment_interface& segment);

    const resizable_array<double>& lambda_values() const { return c_lambda_values; }
    const resizable_array<double>& alpha_values() const { return c_alpha_values; }
    // The score of a text; false when the text has none.
    bool score(const text& t, double& value) const;
    const score_map& scores() const { return c_scores; }
    const char* identification() const { return c_identification; }

    // Decimal with an optional leading "-" and an optional fraction; no
    // character is checked.
    static double convert_to_double(const text& t);

private:
    enum list_kind { no_list, lambda_list, alpha_list, scores_list };
    void read_list(sequence<markup>::const_iterator list);
    void read_item(sequence<markup>::const_iterator item);
    // Serves the lambda and the alpha list alike; the caller chooses the array that receives the
    // numbers.
    void read_numbers(const text& value, resizable_array<double>& numbers);
    // Must leave by throwing: returning from a noreturn function is undefined behaviour, and
    // callers may have no code after the call.
    [[noreturn]] void fail(const char* description) const;

    // Declared before the containers and so destroyed after them: memory taken from it stays valid
    // while they are torn down.
    suballocator c_arena;
    list_kind c_current;
    resizable_array<double> c_lambda_values;
    resizable_array<double> c_alpha_values;
    score_map c_scores;
    char_ptr c_identification;
};

class unsupported_config : public analysis_config {
public:
    explicit unsupported_config(const char* identification);
    ~unsupported_config() override;

    void read_config_file(const segment_interface& segment);
    void read_list(sequence<markup>::const_iterator list) override;
    void read_list(sequence<markup>::const_iterator list, const text& key);
    // Items outside a keyed sub-list are dropped, because without a key there is no language to
    // file them under.
    void read_item(sequence<markup>::const_iterator) override {}
    void read_item(sequence<markup>::const_iterator item, const text& key);

    // The language's own value, else that of "other", else false (0).
    bool perform_whitespace_tokenization(const char* language) const;
    bool perform_punctuation_tokenization(const char* language) const;
    // A language's own 0 wins over "other": with "other" at 2 and the language at 0 the result is
    // 0, and with no entry for the language it is 2. A result of 0 therefore does not show whether
    // anything was configured.
    uint perform_ngram_tokenization(const char* language) const;
    // No "other" fallback.
    bool is_filter_word(const char* language, const text& word) const;

private:
    enum list_kind { no_list, whitespace_list, punctuation_list, ngram_list, filter_list };
    // One body for the bool and the uint maps. The map is const, so a search cannot insert a
    // missing language as operator[] would, and shared queries stay read-only.
    template <class Map>
    static typename Map::mapped_type lookup(const Map& map, const char* language);

    list_kind c_current;
    // A multimap, as one language has many words; the maps below hold a single value per language.
    std::multimap<std::string, text> c_filter_words;
    std::map<std::string, bool> c_tokenize_whitespace;
    std::map<std::string, bool> c_tokenize_punctuation;
    std::map<std::string, uint> c_ngram_order;
    unicode_to_x_converter c_key_encoder;
    char_ptr c_own_identification;
};

}  // namespace ostrale

#endif
