// The reading machinery of the list-style configurations and the two
// configurations of document analysis.
#include "ostrale-analysis-config.h"

#include "config-text.h"

namespace ostrale {

// --- analysis_config --------------------------------------------------------------

analysis_config::analysis_config(const char* identification)
    : c_identification(identification), c_arena(1024, 2.0f) {}

analysis_config::~analysis_config() {}

// Exact match between a markup text and a C string, used here for markup names, attribute names
// and values alike.
bool analysis_config::compare(const text& t, const char* s) const { return config_text::equals(t, s); }

// Leaves by throwing, so code after a call to it can rely on the condition just tested. The
// identification passed to the constructor goes into the exception next to the description.
void analysis_config::fail(const char* description) const {
    throw resource_wrong_syntax(description, c_identification);
}

// Gives the value of an item's first attribute, which has to be named "key". Only that attribute
// is looked at: an item with "key" in second place is rejected, while attributes after a leading
// "key" are ignored. The result is a reference into the parsed markup, so a value needed for
// longer goes through keep.
const text& analysis_config::key_value(sequence<markup>::const_iterator item) const {
    // Must come before the name test, which dereferences the first attribute.
    if (item->first_attribute() == item->end_attribute()) fail("No first attribute found within the \"item\" markup");
    if (!compare(item->first_attribute()->attribute(), "key"))
        fail("The first attribute in the \"item\" markup must be \"key\"");
    return item->first_attribute()->value();
}

text analysis_config::keep(const text& t) { return config_text::keep(c_arena, t); }

uint analysis_config::decimal(const text& t) { return config_text::decimal(t); }

// Walks the direct children of one list and hands each "item" to the read_item of the derived
// class. Comments, whose markup name is "!", are skipped. Anything else throws, so items read
// before the offending child have already been stored by then.
void analysis_config::read_list(sequence<markup>::const_iterator list) {
    for (sequence<markup>::const_iterator m = list->first_markup(); m != list->end_markup(); ++m) {
        if (compare(m->type_name(), "item"))
            read_item(m);
        else if (compare(m->type_name(), "list"))
            fail("Document analysis configuration does not expect a nested \"list\" markup");
        else if (!compare(m->type_name(), "!"))
            fail("Only \"item\" or \"list\" markup or comments can be nested");
    }
}

// --- analysis_markup_config ---------------------------------------------------------

analysis_markup_config::analysis_markup_config(const char* identification)
    : analysis_config(identification),
      c_current(no_list),
      c_sentence_ambiguity_limit(15),
      c_sentence_token_limit(1000),
      c_strip_unbalanced_quotes(false) {}

analysis_markup_config::~analysis_markup_config() {}

// Pairs each list name with the kind that read_item switches on. c_current is the link between the
// two: it is passed along here and tells read_item where a value belongs.
void analysis_markup_config::read_config_file(const segment_interface& segment) {
    static const named_list<list_kind> lists[] = {
        {"sentence-ambiguity-limit", sentence_ambiguity_list},
        {"sentence-token-limit", sentence_token_list},
        {"strip-unbalanced-quotes", strip_quotes_list},
        {"paragraph-breaking-markup", paragraph_breaking_list},
        {"sentence-breaking-markup", sentence_breaking_list},
        {"title-enclosing-markup", title_enclosing_list},
        {"query-enclosing-markup", query_enclosing_list},
        {"document-enclosing-markup", document_enclosing_list},
    };
    read_named_lists(segment, lists, c_current);
}

// The key is checked before the kind of list is considered, so a malformed item fails even where
// its value would be dropped.
void analysis_markup_config::read_item(sequence<markup>::const_iterator item) {
    const text& value = key_value(item);
    switch (c_current) {
        case sentence_ambiguity_list:
            // A limit holds one number, so with several items in the list the last one wins; with
            // none, the constructor's 15 stays.
            c_sentence_ambiguity_limit = decimal(value);
            break;
        case sentence_token_list:
            c_sentence_token_limit = decimal(value);
            break;
        case strip_quotes_list:
            // Only the exact value "true" has an effect. Any other value leaves the flag as it
            // was, so a "false" after a "true" does not switch it off again.
            if (compare(value, "true")) c_strip_unbalanced_quotes = true;
            break;
        case paragraph_breaking_list:
            // The markup sets collect values over all items, and each value passes through keep
            // before it is inserted.
            c_paragraph_breaking.insert(keep(value));
            break;
        case sentence_breaking_list:
            c_sentence_breaking.insert(keep(value));
            break;
        case title_enclosing_list:
            c_title_enclosing.insert(keep(value));
            break;
        case query_enclosing_list:
            c_query_enclosing.insert(keep(value));
            break;
        case document_enclosing_list:
            c_document_enclosing.insert(keep(value));
            break;
        case no_list:
            break;
    }
}

// --- analysis_language_config -------------------------------------------------------

analysis_language_config::analysis_language_config(const char* identification)
    : analysis_config(identification), c_current(no_list) {}

analysis_language_config::~analysis_language_config() {}

void analysis_language_config::read_config_file(const segment_interface& segment) {
    // The kinds are plain integers here because read_item uses them directly as indexes into
    // c_sets. A new list therefore needs a row in this table and a set at its index.
    static const named_list<int> lists[] = {
        {"sentence-ending-punct", sentence_ending_punct},
        {"start-bibliography-section", start_bibliography_section},
        {"end-bibliography-section", end_bibliography_section},
        {"non-sentence-ending-abbrev", non_sentence_ending_abbrev},
        {"sentence-starts", sentence_starts},
        {"sentence-endings", sentence_endings},
        {"uncapitalized-title-words", uncapitalized_title_words},
    };
    read_named_lists(segment, lists, c_current);
}

void analysis_language_config::read_item(sequence<markup>::const_iterator item) {
    const text& value = key_value(item);
    // Without a current list there is no set to index, so the item is dropped after its key has
    // been checked.
    if (c_current != no_list) c_sets[c_current].insert(keep(value));
}

}  // namespace ostrale
