// Markup configuration files as lists of items, the reading machinery most
// configurations share, and the two configurations of document analysis.
#ifndef OSTRALE_ANALYSIS_CONFIG_H
#define OSTRALE_ANALYSIS_CONFIG_H

#include <set>

#include "ostrale-charptr.h"
#include "ostrale-resource-spec.h"
#include "ostrale-segment.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {

// Base of the list-style configurations. A file is a sequence of top-level
// lists; each list holds items whose first attribute "key" carries the value.
class analysis_config : public cache_element_interface {
public:
    // Shorter texts first, then code by code.
    struct text_cmp {
        bool operator()(const text& a, const text& b) const { return a < b; }
    };
    typedef std::set<text, text_cmp> text_set;

    explicit analysis_config(const char* identification);
    analysis_config(const analysis_config&) = delete;
    analysis_config& operator=(const analysis_config&) = delete;
    ~analysis_config() override;

    // Reads the children of one list element.
    virtual void read_list(sequence<markup>::const_iterator list);
    // Stores one item of the current list.
    virtual void read_item(sequence<markup>::const_iterator item) = 0;

    // True when t holds exactly the bytes of s, one character per byte.
    bool compare(const text& t, const char* s) const;

    const char* identification() const { return c_identification; }

    // Shared steps of the readers.
    // The value of an item's first attribute, after checking that the item
    // has one and that it is named "key".
    const text& key_value(sequence<markup>::const_iterator item) const;
    // Copies t into the configuration's arena.
    text keep(const text& t);
    // The decimal rule: n = 10n + (code - 48) for every character, modulo 2^32.
    static uint decimal(const text& t);
    [[noreturn]] void fail(const char* description) const;

    // Walks the segment's top-level markups: "item" and "list" fail, any
    // other markup is offered to read_known, which reads it and returns
    // true when it is one of the configuration's lists; others are skipped.
    template <class ReadKnown>
    void read_lists(const segment_interface& segment, ReadKnown read_known) {
        for (sequence<markup>::const_iterator m = segment.first_markup(); m != segment.end_markup(); ++m) {
            if (compare(m->type_name(), "item") || compare(m->type_name(), "list"))
                fail("An \"item\" or \"list\" markup must be nested");
            read_known(m);
        }
    }

    // A list name of a configuration and the kind it stands for.
    template <class Kind>
    struct named_list {
        const char* name;
        Kind kind;
    };

    // read_lists over a table of list names: a known list becomes the
    // current one and goes to read_list.
    template <class Kind, size_t N>
    void read_named_lists(const segment_interface& segment, const named_list<Kind> (&lists)[N], Kind& current) {
        read_lists(segment, [&](sequence<markup>::const_iterator m) {
            for (const named_list<Kind>& l : lists)
                if (compare(m->type_name(), l.name)) {
                    current = l.kind;
                    read_list(m);
                    return true;
                }
            return false;
        });
    }

    // A list of keyed sub-lists: items directly in the list and comments are
    // ignored, each "list" needs a first attribute "key", and the items of a
    // sub-list go to read_item(item, key); anything else in a sub-list is
    // skipped.
    template <class ReadItem>
    void read_sublists(sequence<markup>::const_iterator list, ReadItem read_item) {
        for (sequence<markup>::const_iterator m = list->first_markup(); m != list->end_markup(); ++m) {
            const text& name = m->type_name();
            if (compare(name, "item") || compare(name, "!")) continue;
            if (!compare(name, "list")) fail("Only \"item\" or \"list\" markup or comments can be nested");
            if (m->first_attribute() == m->end_attribute()) fail("No first attribute found within the \"list\" markup");
            if (!compare(m->first_attribute()->attribute(), "key"))
                fail("The first attribute in the \"list\" markup must be \"key\"");
            const text& key = m->first_attribute()->value();
            for (sequence<markup>::const_iterator i = m->first_markup(); i != m->end_markup(); ++i)
                if (compare(i->type_name(), "item")) read_item(i, key);
        }
    }

protected:
    char_ptr c_identification;
    suballocator c_arena;
};

class analysis_markup_config : public analysis_config {
public:
    explicit analysis_markup_config(const char* identification);
    ~analysis_markup_config() override;

    void read_config_file(const segment_interface& segment);
    void read_item(sequence<markup>::const_iterator item) override;

    uint sentence_ambiguity_limit() const { return c_sentence_ambiguity_limit; }
    uint sentence_token_limit() const { return c_sentence_token_limit; }
    bool strip_unbalanced_quotes() const { return c_strip_unbalanced_quotes; }
    bool is_paragraph_breaking_markup(const text& name) const { return c_paragraph_breaking.count(name) != 0; }
    bool is_sentence_breaking_markup(const text& name) const { return c_sentence_breaking.count(name) != 0; }
    bool is_title_enclosing_markup(const text& name) const { return c_title_enclosing.count(name) != 0; }
    bool is_query_enclosing_markup(const text& name) const { return c_query_enclosing.count(name) != 0; }
    bool is_document_enclosing_markup(const text& name) const { return c_document_enclosing.count(name) != 0; }
    const text_set& paragraph_breaking_markup() const { return c_paragraph_breaking; }
    const text_set& sentence_breaking_markup() const { return c_sentence_breaking; }
    const text_set& title_enclosing_markup() const { return c_title_enclosing; }
    const text_set& query_enclosing_markup() const { return c_query_enclosing; }
    const text_set& document_enclosing_markup() const { return c_document_enclosing; }

private:
    enum list_kind {
        no_list,
        sentence_ambiguity_list,
        sentence_token_list,
        strip_quotes_list,
        paragraph_breaking_list,
        sentence_breaking_list,
        title_enclosing_list,
        query_enclosing_list,
        document_enclosing_list
    };

    list_kind c_current;
    uint c_sentence_ambiguity_limit;
    uint c_sentence_token_limit;
    bool c_strip_unbalanced_quotes;
    text_set c_paragraph_breaking;
    text_set c_sentence_breaking;
    text_set c_title_enclosing;
    text_set c_query_enclosing;
    text_set c_document_enclosing;
};

class analysis_language_config : public analysis_config {
public:
    explicit analysis_language_config(const char* identification);
    ~analysis_language_config() override;

    void read_config_file(const segment_interface& segment);
    void read_item(sequence<markup>::const_iterator item) override;

    bool is_sentence_ending_punct(const text& t) const { return c_sets[sentence_ending_punct].count(t) != 0; }
    bool is_start_bibliography_section(const text& t) const { return c_sets[start_bibliography_section].count(t) != 0; }
    bool is_end_bibliography_section(const text& t) const { return c_sets[end_bibliography_section].count(t) != 0; }
    bool is_non_sentence_ending_abbrev(const text& t) const { return c_sets[non_sentence_ending_abbrev].count(t) != 0; }
    bool is_sentence_start(const text& t) const { return c_sets[sentence_starts].count(t) != 0; }
    bool is_sentence_ending(const text& t) const { return c_sets[sentence_endings].count(t) != 0; }
    bool is_uncapitalized_title_word(const text& t) const { return c_sets[uncapitalized_title_words].count(t) != 0; }
    const text_set& sentence_ending_punct_set() const { return c_sets[sentence_ending_punct]; }
    const text_set& start_bibliography_section_set() const { return c_sets[start_bibliography_section]; }
    const text_set& end_bibliography_section_set() const { return c_sets[end_bibliography_section]; }
    const text_set& non_sentence_ending_abbrev_set() const { return c_sets[non_sentence_ending_abbrev]; }
    const text_set& sentence_starts_set() const { return c_sets[sentence_starts]; }
    const text_set& sentence_endings_set() const { return c_sets[sentence_endings]; }
    const text_set& uncapitalized_title_words_set() const { return c_sets[uncapitalized_title_words]; }

private:
    enum list_kind {
        sentence_ending_punct,
        start_bibliography_section,
        end_bibliography_section,
        non_sentence_ending_abbrev,
        sentence_starts,
        sentence_endings,
        uncapitalized_title_words,
        number_of_lists,
        no_list = number_of_lists
    };

    int c_current;
    text_set c_sets[number_of_lists];
};

}  // namespace ostrale

#endif
