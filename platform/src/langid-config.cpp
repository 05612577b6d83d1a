// Readers of the language-identification configuration, the frequency
// files and the unsupported-language configuration.
#include "ostrale-langid-config.h"

#include "config-text.h"
#include "ostrale-character-utils.h"
#include "ostrale-language-encoding.h"
#include "ostrale-plaintext-config.h"
#include "ostrale-platform-implementation.h"

namespace ostrale {

using config_text::equals;
using config_text::narrow;

// --- langid_config --------------------------------------------------------------------

langid_config::langid_config(platform_interface& platform, const resource_configuration_interface& configuration,
                             const char* identification)
    : analysis_config(identification),
      c_platform(platform),
      c_manager(&dynamic_cast<platform_implementation&>(platform.get_implementation())),
      c_current(no_list),
      c_automatic_encoding_detection(false),
      c_use_charset_setting(false),
      c_highest_ngram_order(3),
      c_markup_threshold(0),
      c_langid_buffer_size(4096),
      c_detection_buffer_size(256),
      c_encoding_buffer_size(256),
      c_first_time_html(false),
      c_first_time_encoding(false),
      c_first_time_language(false),
      c_languages_by_encoding(100),
      c_map(c_manager->get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr)),
      c_key_encoder("cp_1252"),
      c_own_identification(identification) {}

langid_config::~langid_config() {}

// Ties the list names of the file to the list_kind values. read_item chooses its case by
// c_current, so c_current has to hold the kind of the surrounding list before an item is read; it
// is handed to read_named_lists for that purpose.
void langid_config::read_config_file(const segment_interface& segment) {
    static const named_list<list_kind> lists[] = {
        {"first-time-only", first_time_only_list},
        {"automatic-encoding-detection", automatic_encoding_detection_list},
        {"highest-ngram-order", highest_ngram_order_list},
        {"markup-threshold", markup_threshold_list},
        {"langid-buffer-size", langid_buffer_size_list},
        {"detection-buffer-size", detection_buffer_size_list},
        {"encoding-buffer-size", encoding_buffer_size_list},
        {"encodings-languages-covered", encodings_languages_covered_list},
        {"markup-elements", markup_elements_list},
        {"remove-markup-content", remove_markup_content_list},
        {"use-charset-setting", use_charset_setting_list},
    };
    read_named_lists(segment, lists, c_current);
}

// Reads one top-level list. Items go straight to read_item; a nested list is accepted just for the
// encodings and their languages, where its key names the encoding. Markup named "!" is passed over
// and anything else is an error.
void langid_config::read_list(sequence<markup>::const_iterator list) {
    for (sequence<markup>::const_iterator m = list->first_markup(); m != list->end_markup(); ++m) {
        const text& name = m->type_name();
        if (compare(name, "item")) {
            read_item(m, char_ptr(""));
        } else if (compare(name, "list")) {
            // This test has to come before the next one, which dereferences the first attribute.
            if (!config_text::has_attribute(m)) fail("No first attribute found within the \"list\" markup");
            if (!compare(m->first_attribute()->attribute(), "key"))
                fail("The first attribute in the \"list\" markup must be \"key\"");
            if (c_current != encodings_languages_covered_list)
                fail("LID configuration does not expect a nested \"list\" markup except for encodings-languages-covered");
            std::string key = encode_key(c_key_encoder, m->first_attribute()->value());
            // The call is made for its exception alone and the mapped name is dropped. The key is
            // therefore stored in the spelling of the file: a list keyed "utf-8" is entered as
            // "utf-8", not as "utf_8", and languages_covered has to be asked with that spelling.
            try {
                c_map.map_encoding(key.c_str());
            } catch (const encoding_not_supported&) {
                fail(("Language ID configuration: unknown encoding: " + key + ".").c_str());
            }
            char_ptr name_key(key.c_str());
            // The entry must exist before the nested items are read, because read_item looks it up
            // and adds languages to it. A second list for the same encoding finds the entry
            // present and extends its array.
            if (c_languages_by_encoding.find(name_key) == c_languages_by_encoding.end())
                c_languages_by_encoding.insertUnique(std::make_pair(name_key, resizable_array<char_ptr>()));
            c_encodings.push_back(name_key);
            read_list(m, key.c_str());
        } else if (!compare(name, "!")) {
            fail("Only \"item\" or \"list\" markup or comments can be nested");
        }
    }
}

// Reads the items of a nested list and passes the encoding along with each. Other markup at this
// depth is skipped without an error, so there is no third level.
void langid_config::read_list(sequence<markup>::const_iterator list, const char* key) {
    for (sequence<markup>::const_iterator m = list->first_markup(); m != list->end_markup(); ++m)
        if (compare(m->type_name(), "item")) read_item(m, char_ptr(key));
}

// Stores one item in the setting that c_current selects. The key parameter matters just for
// encodings_languages_covered_list, where it is the encoding of the enclosing list; the other
// cases ignore it.
void langid_config::read_item(sequence<markup>::const_iterator item, char_ptr key) {
    const text& value = key_value(item);
    switch (c_current) {
        case first_time_only_list: {
            // Such an item needs two attributes: the first value names the phase, the second must
            // be "true". The comparison with end_attribute comes first, as the second attribute
            // may be absent. An item with any other second value leaves the flags as they were.
            auto second = config_text::second_attribute(item);
            if (second == item->end_attribute() || !compare(second->value(), "true")) break;
            if (compare(value, "html"))
                c_first_time_html = true;
            else if (compare(value, "encoding"))
                c_first_time_encoding = true;
            else if (compare(value, "language"))
                c_first_time_language = true;
            break;
        }
        case automatic_encoding_detection_list:
            // The constructor starts this flag at false and nothing here clears it, so one "true"
            // item is enough and other values have no effect.
            if (compare(value, "true")) c_automatic_encoding_detection = true;
            break;
        case use_charset_setting_list:
            if (compare(value, "true")) c_use_charset_setting = true;
            break;
        // The numeric settings replace the defaults set in the constructor, here 3. When a list
        // holds several items, the last one read wins.
        case highest_ngram_order_list: c_highest_ngram_order = decimal(value); break;
        case markup_threshold_list: c_markup_threshold = decimal(value); break;
        case langid_buffer_size_list: c_langid_buffer_size = decimal(value); break;
        case detection_buffer_size_list: c_detection_buffer_size = decimal(value); break;
        case encoding_buffer_size_list: c_encoding_buffer_size = decimal(value); break;
        case markup_elements_list:
            // The count test lets just the first occurrence of an element name through to keep, so
            // a repeated item makes no second copy.
            if (!c_markup_elements.count(value)) c_markup_elements.insert(keep(value));
            break;
        case remove_markup_content_list:
            if (!c_remove_markup_content.count(value)) c_remove_markup_content.insert(keep(value));
            break;
        case encodings_languages_covered_list: {
            std::string language = encode_key(c_key_encoder, value);
            // A language the map holds no entry for is unknown, although
            // map_language hands such a name back unchanged.
            if (language.empty() || !c_map.language_map().count(language.c_str()))
                fail(("Language ID configuration: unknown language: " + language + ".").c_str());
            // For items of a nested list the entry is present, since read_list inserts it before
            // descending. If no entry matches the key, the language has been checked but is not
            // recorded.
            languages_by_encoding::iterator entry = c_languages_by_encoding.find(key);
            if (entry != c_languages_by_encoding.end()) (*entry).second.push_back(char_ptr(language.c_str()));
            break;
        }
        case no_list:
            break;
    }
}

// Returns a pointer into the map, which the caller must not free. A null result means that the
// encoding has no list in the configuration; a list without items gives an empty array instead.
const resizable_array<char_ptr>* langid_config::languages_covered(const char* encoding) const {
    languages_by_encoding::const_iterator entry = c_languages_by_encoding.find(char_ptr(encoding));
    return entry == c_languages_by_encoding.end() ? nullptr : &(*entry).second;
}

// --- frequency_file -------------------------------------------------------------------

size_t frequency_file::text_hash::operator()(const text& t) const {
    size_t h = 0;
    // Works on character codes, so texts with the same characters hash alike wherever they are
    // stored: the codes 97 and 98 give 31 * 97 + 98 = 3105.
    for (uint i = 0; i < t.length(); ++i) h = 31 * h + t.characters()[i].code();
    return h;
}

frequency_file::frequency_file(const char* identification)
    : c_arena(1024, 2.0f), c_current(no_list), c_identification(identification) {}

frequency_file::~frequency_file() {}

// Throws on each call. The readers rely on this: the statements after a failed check dereference
// the very attribute that the check found missing.
void frequency_file::fail(const char* description) const {
    throw resource_wrong_syntax(description, c_identification);
}

// Separates a word without an entry from one with a low score: on false, value keeps what the
// caller put there.
bool frequency_file::score(const text& t, double& value) const {
    score_map::const_iterator found = c_scores.find(t);
    if (found == c_scores.end()) return false;
    value = found->second;
    return true;
}

// Converts plain decimal notation with an optional leading minus, without consulting a locale. For
// "-3.25" the whole part becomes 3, the fraction 0.25, and the sign is applied to the sum at the
// end. Empty text gives 0.
double frequency_file::convert_to_double(const text& t) {
    uint i = 0, n = t.length();
    bool negative = n > 0 && t.characters()[0].code() == '-';
    if (negative) i = 1;
    double whole = 0.0;
    for (; i < n && t.characters()[i].code() != '.'; ++i) whole = whole * 10.0 + static_cast<double>(t.characters()[i].code() - 48u);
    double fraction = 0.0;
    if (i < n) {
        double f = 0.0;
        // Runs from the last digit back to the one after the point, so that each step shifts the
        // digits to its right by one place. For ".25" f is 5, then 5 / 10 + 2 = 2.5, and the final
        // division makes it 0.25. The bound i + 1 stops the loop before the point.
        for (uint k = n; k > i + 1; --k) f = f / 10.0 + static_cast<double>(t.characters()[k - 1].code() - 48u);
        fraction = f / 10.0;
    }
    double result = whole + fraction;
    return negative ? -result : result;
}

// Reads the lambda values, alpha values and word scores. The shared reader gets the list table,
// c_current and two callbacks: one raises errors under this file's identification, the other hands
// over a list.
void frequency_file::read_config_file(const segment_interface& segment) {
    static const analysis_config::named_list<list_kind> lists[] = {
        {"lambda-values", lambda_list},
        {"alpha-values", alpha_list},
        {"frequency-scores", scores_list},
    };
    config_text::read_listed(segment, lists, c_current, [this](const char* d) { fail(d); },
                             [this](sequence<markup>::const_iterator m) { read_list(m); });
}

// Unlike the reader of langid_config, this one takes no nested lists in any section; the message
// passed along is the error text for that case.
void frequency_file::read_list(sequence<markup>::const_iterator list) {
    config_text::read_items_only(list, "Language ID configuration does not expect a nested \"list\" markup",
                                 [this](const char* d) { fail(d); },
                                 [this](sequence<markup>::const_iterator m) { read_item(m); });
}

namespace {

bool is_number_separator(uint c) {
    // The control characters tab to carriage return (9 to 13) are tested by number, ahead of the
    // attribute lookup for the space, line and paragraph separators.
    if (c >= 9 && c <= 13) return true;
    // Keeps the index inside the attribute array; a character beyond its end counts as part of a
    // number.
    if (c >= unicode_character_utils::CHAR_ATTR_ARRAY_SIZE) return false;
    unsigned char attribute = unicode_character_utils::char_attribute_array[c];
    return attribute == unicode_character_utils::Zs || attribute == unicode_character_utils::Zl ||
           attribute == unicode_character_utils::Zp;
}

}  // namespace

// Splits the value at separators and appends the numbers to what the array already holds, so
// several items of one list add up in file order. "0.5 0.25" appends 0.5 and 0.25.
void frequency_file::read_numbers(const text& value, resizable_array<double>& numbers) {
    uint start = 0, n = value.length();
    while (start < n) {
        uint end = start;
        while (end < n && !is_number_separator(value.characters()[end].code())) ++end;
        numbers.push_back(convert_to_double(text(value.characters() + start, end - start)));
        // Steps over the separator itself. After a trailing separator start equals n and the loop
        // ends without adding a number.
        start = end + 1;
    }
}

void frequency_file::read_item(sequence<markup>::const_iterator item) {
    if (!config_text::has_attribute(item)) fail("No first attribute found within the \"item\" markup");
    if (!equals(item->first_attribute()->attribute(), "key"))
        fail("The first attribute in the \"item\" markup must be \"key\"");
    auto second = config_text::second_attribute(item);
    switch (c_current) {
        case scores_list: {
            const text& word = item->first_attribute()->value();
            // The first score of a word stands; testing before keep also avoids copying a repeated
            // word into the arena.
            if (c_scores.count(word)) break;
            // A word listed without a second attribute gets the score -20, whereas lambda and
            // alpha items without one are rejected below.
            double value = second == item->end_attribute() ? -20.0 : convert_to_double(second->value());
            c_scores.emplace(config_text::keep(c_arena, word), value);
            break;
        }
        case lambda_list:
        case alpha_list:
            if (second == item->end_attribute()) fail("There must be a score associated with lambda or alpha values.");
            read_numbers(second->value(), c_current == lambda_list ? c_lambda_values : c_alpha_values);
            break;
        case no_list:
            break;
    }
}

// --- unsupported_config ---------------------------------------------------------------

unsupported_config::unsupported_config(const char* identification)
    : analysis_config(identification), c_current(no_list), c_key_encoder("utf_8"), c_own_identification(identification) {}

unsupported_config::~unsupported_config() {}

// Settings for tokenizing text of languages without full support. As in langid_config, c_current
// tells read_item which of the four maps an item belongs to.
void unsupported_config::read_config_file(const segment_interface& segment) {
    static const named_list<list_kind> lists[] = {
        {"tokenize-whitespace", whitespace_list},
        {"tokenize-punctuation", punctuation_list},
        {"tokenize-ngram-order", ngram_list},
        {"filter-word-list", filter_list},
    };
    read_named_lists(segment, lists, c_current);
}

// The items sit one level down, in sublists keyed by language; read_sublists supplies that key
// with each item.
void unsupported_config::read_list(sequence<markup>::const_iterator list) {
    read_sublists(list, [this](sequence<markup>::const_iterator item, const text& key) { read_item(item, key); });
}

void unsupported_config::read_list(sequence<markup>::const_iterator list, const text& key) {
    for (sequence<markup>::const_iterator m = list->first_markup(); m != list->end_markup(); ++m)
        if (compare(m->type_name(), "item")) read_item(m, key);
}

void unsupported_config::read_item(sequence<markup>::const_iterator item, const text& key) {
    const text& value = key_value(item);
    std::string language = encode_key(c_key_encoder, key);
    switch (c_current) {
        // Any value other than "true" is stored as false rather than left out. The stored false
        // matters: it keeps lookup from falling back to the "other" entry for that language.
        case whitespace_list: c_tokenize_whitespace.emplace(language, compare(value, "true")); break;
        case punctuation_list: c_tokenize_punctuation.emplace(language, compare(value, "true")); break;
        case ngram_list:
            if (value.length() > 0 && (value.characters()[0].code() < '0' || value.characters()[0].code() > '5'))
                fail("The n-gram order must be a positive integer between 0 and 5.");
            c_ngram_order.emplace(language, decimal(value));
            break;
        // A language has one entry for each filter word, which is why is_filter_word walks an
        // equal_range instead of using lookup.
        case filter_list: c_filter_words.emplace(language, keep(value)); break;
        case no_list: break;
    }
}

// Looks for the language first, then for "other", and finally returns the default of the type,
// false or 0. With an n-gram order of 3 under "other" and no entry for "danish", the answer for
// "danish" is 3. A null language skips the first search, since it cannot serve as a key.
template <class Map>
typename Map::mapped_type unsupported_config::lookup(const Map& map, const char* language) {
    typename Map::const_iterator found = map.end();
    if (language) found = map.find(language);
    if (found == map.end()) found = map.find("other");
    return found == map.end() ? typename Map::mapped_type() : found->second;
}

bool unsupported_config::perform_whitespace_tokenization(const char* language) const {
    return lookup(c_tokenize_whitespace, language);
}

bool unsupported_config::perform_punctuation_tokenization(const char* language) const {
    return lookup(c_tokenize_punctuation, language);
}

uint unsupported_config::perform_ngram_tokenization(const char* language) const {
    return lookup(c_ngram_order, language);
}

// Filter words have no fallback to "other": a language without a list, or a null language, filters
// nothing.
bool unsupported_config::is_filter_word(const char* language, const text& word) const {
    if (!language) return false;
    auto range = c_filter_words.equal_range(language);
    for (auto i = range.first; i != range.second; ++i)
        if (i->second == word) return true;
    return false;
}

}  // namespace ostrale
