// Readers of the plain-text and word-segmentation configuration files.
#include "ostrale-plaintext-config.h"

#include "config-text.h"
#include "ostrale-facades.h"

namespace ostrale {

using config_text::equals;

// The bytes are copied out by length, so the result stays valid once the conversion object is
// gone.
std::string encode_key(unicode_to_x_converter& encoder, const text& key) {
    conversion_to_byte_string bytes(encoder, key, false, false);
    return std::string(bytes.c_str(), bytes.length());
}

// --- plaintext_config ------------------------------------------------------------------

plaintext_config::plaintext_config(memory_allocator_interface&, const char* identification)
    : c_arena(1024, 2.0f),
      c_current(no_list),
      c_maximum_segment_size(131072),
      c_paragraphs_in_segment(3),
      c_identification(identification) {}

plaintext_config::~plaintext_config() {}

void plaintext_config::fail(const char* description) const {
    throw resource_wrong_syntax(description, c_identification);
}

void plaintext_config::read_config_file(const segment_interface& segment) {
    // Ties the name of each list to the kind that read_item switches on; c_current carries the
    // kind between the two.
    static const analysis_config::named_list<list_kind> lists[] = {
        {"uncapitalized-title-words", title_words_list},
        {"maximum-segment-size", segment_size_list},
        {"paragraphs-in-segment", paragraphs_list},
    };
    config_text::read_listed(segment, lists, c_current, [this](const char* d) { fail(d); },
                             [this](sequence<markup>::const_iterator m) { read_list(m); });
}

void plaintext_config::read_list(sequence<markup>::const_iterator list) {
    // The items go on to read_item; a list inside a list is refused with the message given here.
    config_text::read_items_only(list, "Plaintext configuration does not expect a nested \"list\" markup",
                                 [this](const char* d) { fail(d); },
                                 [this](sequence<markup>::const_iterator m) { read_item(m); });
}

void plaintext_config::read_item(sequence<markup>::const_iterator item) {
    // The attribute has to exist before its name and value can be read, so this test comes first.
    if (!config_text::has_attribute(item)) fail("No first attribute found within the \"item\" markup");
    if (!equals(item->first_attribute()->attribute(), "key"))
        fail("The first attribute in the \"item\" markup must be \"key\"");
    const text& value = item->first_attribute()->value();
    switch (c_current) {
        case title_words_list:
            // Looked up before it is kept, so a word listed twice takes arena room only once.
            if (!c_uncapitalized_title_words.count(value))
                c_uncapitalized_title_words.insert(config_text::keep(c_arena, value));
            break;
        case segment_size_list:
            // The last item read wins; without one the constructor's 131072 stays.
            c_maximum_segment_size = config_text::decimal(value);
            break;
        case paragraphs_list:
            // As with the size, a later item replaces an earlier one, and 3 stays if there is
            // none.
            c_paragraphs_in_segment = config_text::decimal(value);
            break;
        // Before a known list has been named, an item is checked but changes nothing.
        case no_list:
            break;
    }
}

// --- wordseg_config ---------------------------------------------------------------------

wordseg_config::wordseg_config(const char* identification)
    : analysis_config(identification),
      c_current(no_list),
      c_key_encoder("cp_1252"),
      c_own_identification(identification),
      c_segment_whitespace(false),
      c_segment_hiragana_on_newline(false) {}

wordseg_config::~wordseg_config() {}

void wordseg_config::read_config_file(const segment_interface& segment) {
    // The function returns true for a list it has dealt with and false for a name it does not
    // know, which it leaves to read_lists.
    read_lists(segment, [this](sequence<markup>::const_iterator m) {
        if (compare(m->type_name(), "prefix-morphemes")) {
            // Set before read_list, because read_item learns from c_current alone which map a
            // morpheme goes to.
            c_current = prefix_list;
            read_list(m);
        } else if (compare(m->type_name(), "suffix-morphemes")) {
            c_current = suffix_list;
            read_list(m);
        } else if (compare(m->type_name(), "segment-whitespace")) {
            set_segment_whitespace_value(m);
        } else if (compare(m->type_name(), "segment-hiragana-on-newline")) {
            set_segment_hiragana_on_newline_value(m);
        } else {
            return false;
        }
        return true;
    });
}

void wordseg_config::read_list(sequence<markup>::const_iterator list) {
    // read_sublists supplies a key with each item, and read_item takes that key as the language.
    read_sublists(list, [this](sequence<markup>::const_iterator item, const text& key) { read_item(item, key); });
}

void wordseg_config::read_list(sequence<markup>::const_iterator list, const text& key) {
    // Here one key holds for all items directly in the list; markup of other types is passed over.
    for (sequence<markup>::const_iterator m = list->first_markup(); m != list->end_markup(); ++m)
        if (compare(m->type_name(), "item")) read_item(m, key);
}

void wordseg_config::read_item(sequence<markup>::const_iterator item, const text& key) {
    const text& value = key_value(item);
    // The language is stored as cp_1252 bytes, so that holds can look it up by a plain char string
    // such as "japanese".
    std::string language = encode_key(c_key_encoder, key);
    text morpheme = keep(value);
    if (c_current == prefix_list)
        c_prefix_morphemes.emplace(language, morpheme);
    else if (c_current == suffix_list)
        c_suffix_morphemes.emplace(language, morpheme);
}

// Items are applied in turn, so the last one decides, and a list without items leaves flag as it
// was. If a later item is refused, the effect of the earlier ones remains.
void wordseg_config::read_flag(sequence<markup>::const_iterator list, bool& flag) {
    for (sequence<markup>::const_iterator m = list->first_markup(); m != list->end_markup(); ++m) {
        const text& name = m->type_name();
        if (compare(name, "!")) continue;
        // These three name no resource.
        if (!compare(name, "item")) throw resource_wrong_syntax("Only \"item\" markup or comments can be nested", "");
        if (!config_text::has_attribute(m)) fail("No first attribute found within the \"item\" markup");
        if (!compare(m->first_attribute()->attribute(), "key"))
            throw resource_wrong_syntax("The first attribute in the markup must be \"key\"", "");
        const text& value = m->first_attribute()->value();
        // Any other word, such as "yes", is an error and does not touch flag.
        if (compare(value, "true"))
            flag = true;
        else if (compare(value, "false"))
            flag = false;
        else
            throw resource_wrong_syntax("The allowed values are either \"true\" or \"false\" ", "");
    }
}

void wordseg_config::set_segment_whitespace_value(sequence<markup>::const_iterator list) {
    read_flag(list, c_segment_whitespace);
}

void wordseg_config::set_segment_hiragana_on_newline_value(sequence<markup>::const_iterator list) {
    read_flag(list, c_segment_hiragana_on_newline);
}

bool wordseg_config::holds(const morpheme_map& map, const char* language, const text& morpheme) {
    // A null language matches nothing and is turned away before it is used as a key.
    if (!language) return false;
    // Goes through all entries under the language. The name must agree byte for byte with what
    // encode_key stored.
    auto range = map.equal_range(language);
    for (auto i = range.first; i != range.second; ++i)
        if (i->second == morpheme) return true;
    return false;
}

bool wordseg_config::is_prefix_morpheme(const char* language, const text& morpheme) const {
    return holds(c_prefix_morphemes, language, morpheme);
}

bool wordseg_config::is_suffix_morpheme(const char* language, const text& morpheme) const {
    return holds(c_suffix_morphemes, language, morpheme);
}

}  // namespace ostrale
