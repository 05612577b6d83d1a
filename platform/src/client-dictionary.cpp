/*
 * Turns a customer's markup file into key and value texts and stores them for two kinds of lookup.
 * load_entries pulls segments from a generator, walk descends to the known lists, and the items
 * found there end in a call of the virtual add_entry. There dictionary copies both texts for
 * exact-word lookup, while cj_dictionary splits the value into stem and tag and files it under a
 * trie number. Loading has to come first, since the lookups just read what add_entry stored.
 */
#include "client-dictionary.h"

#include <new>
#include <utility>
#include <vector>

#include "cha-itool.h"
#include "config-text.h"
#include "html-generator.h"
#include "ostrale-facades.h"
#include "shared-resources.h"

namespace ostrale {

namespace {

// The texts of the checks an item of the file can fail.
const char* const key_check = "assertion failed (compare(attr,\"key\")) in client-dictionary";
const char* const stem_check = "assertion failed (compare(attr,\"stem\")) in client-dictionary";
const char* const empty_key_check = "assertion failed (n < character_count) in ../common/inc/ostrale-text";

// The generator's read buffer: large enough that a dictionary file of
// ordinary size is one segment.
const uint generator_buffer_size = 65536;

// A known file gives the failure that names it; without one the bare check text is thrown. Being
// noreturn, it lets callers use the checked value on the next line.
[[noreturn]] void fail(const char* check, const char* identification) {
    if (identification) throw dictionary_item_failure(check, identification);
    throw internal_assertion_failure(check);
}

bool is_named(const markup& m, const char* name) { return config_text::equals(m.type_name(), name); }

// Visits the markups of [first, last) and their descendants depth first in
// document order; the children of a markup are visited only when visit
// returns true. Iterative, so that a deeply nested file costs no stack.
template <class Visit>
void walk(sequence<markup>::const_iterator first, sequence<markup>::const_iterator last, Visit visit) {
    std::vector<std::pair<sequence<markup>::const_iterator, sequence<markup>::const_iterator>> pending;
    pending.emplace_back(first, last);
    while (!pending.empty()) {
        if (pending.back().first == pending.back().second) {
            pending.pop_back();
            continue;
        }
        // The range is advanced before the children are pushed, because emplace_back may
        // reallocate the vector. m is a copy of the iterator and stays usable.
        sequence<markup>::const_iterator m = pending.back().first++;
        if (visit(*m)) pending.emplace_back(m->first_markup(), m->end_markup());
    }
}

// The key of an item: the value of its first attribute, which must be "key".
text item_key(const markup& item, const char* identification) {
    sequence<markup::attribute_value_pair>::const_iterator a = item.first_attribute();
    if (a == item.end_attribute() || !config_text::equals(a->attribute(), "key")) fail(key_check, identification);
    return a->value();
}

// n characters in the arena, or none for an empty text.
character* arena_characters(suballocator& arena, uint n) {
    if (n == 0) return nullptr;
    // A byte count past 32 bits would be cut by the cast below and give a block too small for n
    // characters.
    if (n > 0xFFFFFFFFu / sizeof(character)) throw std::bad_alloc();
    return static_cast<character*>(arena.allocate(static_cast<uint>(n * sizeof(character))));
}

void fill_marker(extensible_array<character>& marker, character open, const char* word, character close) {
    marker.append(open);
    for (const char* c = word; *c; ++c) marker.append(character(static_cast<uchar>(*c)));
    marker.append(close);
}

}  // namespace

// --- dictionary_loader ----------------------------------------------------------------

dictionary_loader::dictionary_loader(platform_interface& platform, character open_tag, character close_tag)
    : s_platform(&platform),
      s_arena(1024, 2.0f),
      s_open_tag(open_tag),
      s_close_tag(close_tag),
      s_prefix_marker(s_arena, 16),
      s_complete_marker(s_arena, 16) {
    fill_marker(s_prefix_marker, open_tag, "Prefix", close_tag);
    s_prefix_text = text(s_prefix_marker.rightsize(), s_prefix_marker.length());
    fill_marker(s_complete_marker, open_tag, "Complete", close_tag);
    s_complete_text = text(s_complete_marker.rightsize(), s_complete_marker.length());
}

dictionary_loader::~dictionary_loader() {}

void dictionary_loader::load_entries(byte_stream_interface& stream, const char* language) {
    load_entries(stream, language, nullptr);
}

void dictionary_loader::load_entries(byte_stream_interface& stream, const char* language,
                                     const char* identification) {
    // Without a file name this is the generator make_html_generator makes.
    html_generator_implementation generator(*s_platform, stream, generator_buffer_size, identification);
    generator.set_language(language);
    generator.set_encoding("cp_1252");
    try {
        while (generator.more()) {
            // A fresh segment each round, gone at the end of it, so load_segment must finish with
            // its markups here. Entries handed on before a failure stay with the subclass; nothing
            // is rolled back.
            segment next(generator);
            load_segment(next, identification);
        }
    } catch (const assertion_failure& f) {
        // An entry its dictionary refuses (no stem, a tag the tag set lacks)
        // is a fault of this file.
        if (!identification) throw;
        throw assertion_failure(naming_file(f.what(), identification).c_str());
    }
}

void dictionary_loader::load_segment(const segment_interface& segment, const char* identification) {
    // A known list is given to its loader, which walks the inside itself, so false keeps walk from
    // descending into it again. Other markup answers true, and lists are found however deep they
    // lie in it.
    walk(segment.first_markup(), segment.end_markup(), [&](const markup& m) {
        if (is_named(m, "tag-stem-list")) {
            load_list(m, true, identification);
        } else if (is_named(m, "explicit-pair-list")) {
            load_list(m, false, identification);
        } else if (is_named(m, "multiword-list")) {
            load_multiword_list(m, identification);
        } else {
            return true;
        }
        return false;
    });
}

// Items stand at any depth below the list; an inner list keeps the outer kind.
void dictionary_loader::load_list(const markup& list, bool tag_stem, const char* identification) {
    walk(list.first_markup(), list.end_markup(), [&](const markup& m) {
        if (is_named(m, "item")) load_item(m, tag_stem, identification);
        return true;
    });
}

void dictionary_loader::load_multiword_list(const markup& list, const char* identification) {
    walk(list.first_markup(), list.end_markup(), [&](const markup& m) {
        if (is_named(m, "item")) load_multiword_item(m, identification);
        return true;
    });
}

// key="word" and an optional second attribute "analysis" or "stem" whose
// value is stored; without it the word maps to itself. Later attributes are
// ignored.
void dictionary_loader::load_item(const markup& item, bool tag_stem, const char* identification) {
    // item_key throws on an item without attributes, so the ++a below can't run past the end. For
    // key="mice" analysis="mouse[Noun]" the call is add_entry("mice", "mouse[Noun]", tag_stem);
    // with the key alone both texts are "mice".
    text key = item_key(item, identification);
    text value = key;
    sequence<markup::attribute_value_pair>::const_iterator a = item.first_attribute();
    if (++a != item.end_attribute()) {
        if (!config_text::equals(a->attribute(), "analysis") && !config_text::equals(a->attribute(), "stem"))
            fail(stem_check, identification);
        value = a->value();
    }
    add_entry(key, value, tag_stem);
}

// Every word prefix ending before a blank is marked as a prefix, so that a
// lookup can tell to read on; the whole expression is marked complete.
void dictionary_loader::load_multiword_item(const markup& item, const char* identification) {
    // For "New York City" the blanks at 3 and 8 give the prefixes "New" and "New York", then the
    // whole key is added as complete. Expressions that share a first word add its prefix entry
    // again.
    text key = item_key(item, identification);
    if (key.length() == 0) fail(empty_key_check, identification);
    // The bound leaves out the last character, so a trailing blank doesn't make a prefix.
    for (uint i = 0; i + 1 < key.length(); ++i)
        if (key[i].code() == 0x20) add_entry(text(key.characters(), i), s_prefix_text, false);
    add_entry(key, s_complete_text, false);
}

// --- dictionary -----------------------------------------------------------------------

size_t dictionary::text_hash::operator()(const text& t) const {
    // Works on the codes alone, so equal texts get equal hashes, as the map requires. For "ab" it
    // is 31 * 97 + 98 = 3105; overflow wraps, which is well defined for size_t.
    size_t h = 0;
    for (uint i = 0; i < t.length(); ++i) h = 31 * h + t.characters()[i].code();
    return h;
}

dictionary::dictionary(platform_interface& platform, character open_tag, character close_tag)
    : dictionary_loader(platform, open_tag, close_tag), s_entry_arena(1024, 2.0f) {}

dictionary::~dictionary() {}

void dictionary::add_entry(const text& key, const text& value, bool tag_stem) {
    character* k = arena_characters(s_entry_arena, key.length());
    character* v = arena_characters(s_entry_arena, value.length());
    // Brackets are replaced in one stored copy alone. With '{' and '}' as tag characters, a
    // tag-stem entry whose key and value are both "dog[Noun]" keeps the key "dog{Noun}" and the
    // value "dog[Noun]".
    character* delimited = tag_stem ? k : v;
    for (uint i = 0; i < key.length(); ++i) k[i] = key.characters()[i];
    for (uint i = 0; i < value.length(); ++i) v[i] = value.characters()[i];
    for (uint i = 0, n = tag_stem ? key.length() : value.length(); i < n; ++i) {
        if (delimited[i].code() == '[')
            delimited[i] = s_open_tag;
        else if (delimited[i].code() == ']')
            delimited[i] = s_close_tag;
    }
    // emplace on a multimap doesn't replace: a repeated key adds a further pair, even with the
    // same value.
    s_entries.emplace(text(k, key.length()), text(v, value.length()));
}

sequence<text>::iterator dictionary::lookup(const text& word, sequence<text>::iterator where,
                                            suballocator& arena) const {
    // first moves back onto the value just inserted, so the next goes in front of it: v1, then v2
    // leaves v2, v1, where. The standard leaves the order of equal keys in an unordered_multimap
    // open, so callers can't count on file order.
    sequence<text>::iterator first = where;
    std::pair<entry_map::const_iterator, entry_map::const_iterator> found = s_entries.equal_range(word);
    for (entry_map::const_iterator e = found.first; e != found.second; ++e) {
        const text& value = e->second;
        character* copy = arena_characters(arena, value.length());
        for (uint i = 0; i < value.length(); ++i) copy[i] = value.characters()[i];
        first.insert_before(text(copy, value.length()));
        --first;
    }
    return first;
}

}  // namespace ostrale

// --- the CJK client dictionary ---------------------------------------------------------

namespace ostrale {

// The tables are held by address and have to outlive the dictionary, because add_entry consults
// both of them.
cj_dictionary::cj_dictionary(platform_interface& platform, const tag_table& tags, const matrix_table& matrix,
                             character open_tag, character close_tag)
    : dictionary_loader(platform, open_tag, close_tag), c_tags(&tags), c_matrix(&matrix), c_cj_arena(1024, 2.0f),
      c_encoder(new unicode_to_x_converter("utf_8")) {}

cj_dictionary::~cj_dictionary() {}

char* cj_dictionary::utf8(const text& t, uint* length) {
    // The extra byte is for the terminating NUL; an empty text skips the converter and becomes
    // just that byte.
    const uint room = checked_sum(t.length() ? c_encoder->byte_string_size(t) : 0u, 1u);
    uchar* bytes = static_cast<uchar*>(c_cj_arena.allocate(room));
    const uint n = t.length() ? c_encoder->convert_unicode_string(t, bytes, false, false) : 0;
    bytes[n] = 0;
    *length = n;
    return reinterpret_cast<char*>(bytes);
}

// Parses the value in the same way whatever the list kind, as the unnamed flag is ignored, and
// looks for the literal brackets rather than the tag characters. For "abc[Nn]" open is 3 and close
// is 6, so the stem is "abc" and the tag "Nn"; anything after the first ']' is dropped.
void cj_dictionary::add_entry(const text& key, const text& value, bool) {
    uint open = 0;
    while (open < value.length() && value[open].code() != '[') ++open;
    // An empty value lands here too, since open then stays 0.
    if (open == 0) throw assertion_failure("No stem specified for an entry in client dictionary");
    if (open == value.length()) throw assertion_failure("No tag specified for an entry in client dictionary");
    uint close = 0;
    while (close < value.length() && value[close].code() != ']') ++close;
    // Both searches take the first bracket, so "a]b[Nn]" has close 1 before open 3 and is refused.
    if (close == value.length() || close < open)
        throw assertion_failure("No tag specified for an entry in client dictionary");
    std::string tag;
    for (uint i = open + 1; i < close; ++i) tag += static_cast<char>(value[i].code() & 0xFF);
    if (tag == "Nn") tag = "Nn+U";
    if (tag == "Nn-Prop") tag = "Nn-Prop+U";
    // Both table lookups run before anything is stored, so a failure in them leaves the trie and
    // c_entries as they were.
    const uint pos = c_tags->get_pos_index(tag.c_str());
    const uint connection = c_matrix->check_table_for_undef(pos);

    uint stem_length = 0;
    char* stem = utf8(text(value.characters(), open), &stem_length);
    uint key_length = 0;
    const uchar* bytes = reinterpret_cast<const uchar*>(utf8(key, &key_length));
    // The trie numbers no empty key, and no lookup could find one.
    if (key_length == 0) return;
    // An answer of 0 is taken as a key the trie doesn't hold yet; a repeated key reuses its number
    // and so its chain.
    uint number = c_trie.regNumber(bytes, key_length);
    if (number == 0) number = c_trie.put(bytes, key_length);
    if (c_entries.size() <= number) c_entries.resize(static_cast<size_t>(number) + 1, nullptr);
    cj_entry_data* entry = static_cast<cj_entry_data*>(c_cj_arena.allocate(sizeof(cj_entry_data)));
    entry->stem = stem;
    entry->pos = static_cast<ushort>(pos);
    entry->connection = static_cast<ushort>(connection);
    entry->next = nullptr;
    // tail points at the link to fill: the slot itself for a first entry, otherwise the last
    // entry's next. It is taken after the resize, which could have moved the slots.
    cj_entry_data** tail = &c_entries[number];
    while (*tail) tail = &(*tail)->next;
    *tail = entry;
}

morph* cj_dictionary::make_morph(const cj_entry_data* entry, uint length, suballocator& arena) const {
    morph* m = allocate_morpheme(arena);
    m->base_form = entry->stem;
    m->tag = entry->pos;
    m->connection = static_cast<short>(entry->connection);
    m->length = static_cast<int>(length);
    m->cost = 0;
    return m;
}

uint cj_dictionary::lookup(const uchar* text, uint length, vector<morph*>& out, suballocator& arena) const {
    uint count = 0;
    // With two entries for "ab" and one for "abc", the bytes "abcd" add three morphs of lengths 2,
    // 2 and 3. out is appended to, not cleared.
    c_trie.each_prefix(text, length, [&](uint prefix, uint number) {
        for (const cj_entry_data* e = entries(number); e; e = e->next) {
            out.push_back(make_morph(e, prefix, arena));
            ++count;
        }
    });
    return count;
}

}  // namespace ostrale
