#include "one-word-stemmer.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <typeinfo>

namespace ostrale {

namespace {

const uint compound_mark = '#';

bool is_upper(character c) { return c.code() >= 'A' && c.code() <= 'Z'; }
bool is_lower(character c) { return c.code() >= 'a' && c.code() <= 'z'; }

// A copy of the word in the arena, each character passed through change.
template <class Change>
text changed_copy(const text& word, suballocator& arena, Change change) {
    if (word.length() == 0) return text();
    character* out = static_cast<character*>(arena.allocate(word.length() * sizeof(character)));
    for (uint i = 0; i < word.length(); ++i) out[i] = change(i, word.characters()[i]);
    return text(out, word.length());
}

character* writable(const text& t) { return const_cast<character*>(t.characters()); }

}  // namespace

// --- case variants -------------------------------------------------------------------------------

text make_lowercase_word(const text& word, suballocator& arena) {
    return changed_copy(word, arena, [](uint, character c) { return is_upper(c) ? character(c.code() + 32) : c; });
}

text make_uppercase_word(const text& word, suballocator& arena) {
    return changed_copy(word, arena, [](uint, character c) { return is_lower(c) ? character(c.code() - 32) : c; });
}

text make_init_lowercase_word(const text& word, suballocator& arena) {
    (void)word[0];  // the word must not be empty
    return changed_copy(word, arena, [](uint i, character c) { return i == 0 ? character(c.code() + 32) : c; });
}

text make_init_uppercase_word(const text& word, suballocator& arena) {
    (void)word[0];
    return changed_copy(word, arena, [](uint i, character c) { return i == 0 ? character(c.code() - 32) : c; });
}

bool is_init_cap(const text& word) { return is_upper(word[0]); }

bool is_all_capitalized(const text& word) {
    for (uint i = 0; i < word.length(); ++i)
        if (is_lower(word.characters()[i])) return false;
    return true;
}

// --- stemmer_utils -------------------------------------------------------------------------------

bool stemmer_utils::has_CPD_prefix(sequence<text>::iterator stem) {
    const text& t = *stem;
    if (t.length() <= 6) return false;
    const character* c = t.characters();
    return c[0].code() == character::tag_open && c[1].code() == '^' && c[2].code() == 'C' && c[3].code() == 'P' &&
           c[4].code() == 'D' && c[5].code() == character::tag_close;
}

text stemmer_utils::find_shortest_stem(sequence<text>& stems) {
    OSTRALE_CHECK(!stems.empty(), "one-word-stemmer");
    sequence<text>::iterator shortest = stems.begin();
    for (sequence<text>::iterator i = stems.begin(); i != stems.end(); ++i)
        if (i->length() < shortest->length()) shortest = i;
    return *shortest;
}

bool stemmer_utils::decompose_stem(sequence<text>::iterator stem, character delimiter) {
    const text whole = *stem;
    const character* c = whole.characters();
    bool split = false;
    uint start = 0;
    for (uint i = 0; i < whole.length(); ++i)
        if (c[i] == delimiter) {
            stem.insert_before(text(c + start, i - start));
            start = i + 1;
            split = true;
        }
    if (split) stem.insert_before(text(c + start, whole.length() - start));
    return split;
}

void stemmer_utils::replace_delim(character* characters, uint length, character from, character to) {
    if (from == to || length == 0 || characters[0] == from) return;
    for (uint i = 0; i < length; ++i)
        if (characters[i] == from) characters[i] = to;
}

// --- the algorithm ---------------------------------------------------------------------------------

namespace {

word_stemmer_resource_implementation& implementation_of(word_stemmer_resource& resource) {
    word_stemmer_resource_interface* given = resource.get();
    // The exact class is the usual case and needs no search of the hierarchy.
    if (given && typeid(*given) == typeid(word_stemmer_resource_implementation))
        return *static_cast<word_stemmer_resource_implementation*>(given);
    word_stemmer_resource_implementation* kit = dynamic_cast<word_stemmer_resource_implementation*>(given);
    if (!kit) throw assertion_failure("A word-stemmer resource made by make_word_stemmer_resource is needed");
    return *kit;
}

// The texts to look up, in lookup order: at most three. A variant that
// spells an earlier one is not looked up again: its stems would be the same
// texts, which the sorting and the removal of duplicates fold into one.
struct variant_list {
    text forms[3];
    uint n = 0;
    void push_back(const text& t) {
        for (uint i = 0; i < n; ++i)
            if (forms[i] == t) return;
        forms[n++] = t;
    }
    // For a text known to differ from every earlier one.
    void push_distinct(const text& t) { forms[n++] = t; }
    void clear() { n = 0; }
};

// The folded variants, made in one pass over the word: the word in lower
// case; then with a capital initial, when it starts with a small letter;
// then in capitals, when a small letter follows the first character (else
// the capitals spell one of the first two). These are the distinct texts of
// lower case, capital initial and capitals, in that order. The last two
// begin with the same character: when the lexicon is the one finite-state
// lexicon plain and finds nothing for a word that begins with it, as a
// lexicon of small letters does for a capital, they are not made.
typedef uint32_t four_codes __attribute__((vector_size(16)));
static_assert(sizeof(character) == 4, "a character is its 32-bit code");

// A code with an ASCII capital lowered, and one with an ASCII small letter
// raised; without branches, since a word's letters would make them hard to
// predict. A lane's comparison is all ones or zero.
uint lowered(uint c) { return c + (static_cast<uint>(c - 'A' < 26) << 5); }
four_codes lowered(four_codes c) { return c + (reinterpret_cast<four_codes>(c - 'A' < 26) & 32); }
uint raised(uint c) { return c - (static_cast<uint>(c - 'a' < 26) << 5); }

void add_folded_variants(const text& word, suballocator& arena, variant_list& out,
                         const simple_fsm_spec_lookup* plain) {
    const uint n = word.length();
    if (n == 0) {
        out.push_back(text());
        return;
    }
    const character* w = word.characters();
    if (plain) {
        if (plain->finds_nothing_after(character(raised(lowered(w[0].code()))))) {
            character* lower = static_cast<character*>(arena.allocate(n * sizeof(character)));
            uint i = 0;
            for (; i + 4 <= n; i += 4) {
                four_codes c;
                std::memcpy(&c, w + i, sizeof c);
                const four_codes l = lowered(c);
                std::memcpy(static_cast<void*>(lower + i), &l, sizeof l);
            }
            for (; i < n; ++i) lower[i] = character(lowered(w[i].code()));
            out.push_distinct(text(lower, n));
            return;
        }
    }
    character* lower = static_cast<character*>(arena.allocate(n * sizeof(character)));
    character* initial = static_cast<character*>(arena.allocate(n * sizeof(character)));
    character* upper = static_cast<character*>(arena.allocate(n * sizeof(character)));
    // Four characters at a time, then one by one.
    four_codes small_lanes = {0, 0, 0, 0};
    four_codes counted = {0, ~0u, ~0u, ~0u};  // the first character's smallness does not count
    uint i = 0;
    for (; i + 4 <= n; i += 4) {
        four_codes c;
        std::memcpy(&c, w + i, sizeof c);
        const four_codes l = lowered(c);
        const four_codes small = reinterpret_cast<four_codes>(l - 'a' < 26);
        const four_codes u = l - (small & 32);
        std::memcpy(static_cast<void*>(lower + i), &l, sizeof l);
        std::memcpy(static_cast<void*>(initial + i), &l, sizeof l);
        std::memcpy(static_cast<void*>(upper + i), &u, sizeof u);
        small_lanes |= small & counted;
        counted = four_codes{~0u, ~0u, ~0u, ~0u};
    }
    uint small_seen = (small_lanes[0] | small_lanes[1] | small_lanes[2] | small_lanes[3]) & 1;
    for (; i < n; ++i) {
        const uint l = lowered(w[i].code());
        const uint small = l - 'a' < 26;
        lower[i] = initial[i] = character(l);
        upper[i] = character(l - (small << 5));
        small_seen |= small & static_cast<uint>(i > 0);
    }
    const bool small_after_first = small_seen != 0;
    out.push_distinct(text(lower, n));
    if (is_lower(lower[0])) {
        initial[0] = upper[0];
        out.push_distinct(text(initial, n));
    }
    if (small_after_first) out.push_distinct(text(upper, n));
}

void add_variants(const text& word, input_case variants, suballocator& arena, variant_list& out,
                  const simple_fsm_spec_lookup* plain) {
    out.push_back(word);
    switch (variants) {
        case input_case_mixed:
            if (is_all_capitalized(word)) {
                out.push_back(make_lowercase_word(word, arena));
                const character first = word[0];
                text rest = make_lowercase_word(word, arena);
                writable(rest)[0] = first;
                out.push_back(rest);
            } else if (is_upper(word[0])) {
                out.push_back(make_init_lowercase_word(word, arena));
            }
            break;
        case input_case_lower_initial:
            if (is_init_cap(word)) out.push_back(make_init_lowercase_word(word, arena));
            break;
        case input_case_raise:
            if (!is_init_cap(word) && !is_all_capitalized(word)) {
                if (is_lower(word[0])) out.push_back(make_init_uppercase_word(word, arena));
                out.push_back(make_uppercase_word(word, arena));
            }
            break;
        case input_case_folded:
            out.clear();
            add_folded_variants(word, arena, out, plain);
            break;
        default:
            break;
    }
}

}  // namespace

bool get_stems(const text& word, input_case variants, word_stemmer_resource& resource, suballocator& arena,
               sequence<text>& out) {
    word_stemmer_resource_implementation& stemmer = implementation_of(resource);
    variant_list forms;
    simple_fsm_spec_lookup* plain = stemmer.plain_root();
    add_variants(word, variants, arena, forms, plain);

    sequence<text>::iterator where = out.begin();
    if (plain) {
        for (uint i = 0; i < forms.n; ++i) where = plain->find(where, arena, forms.forms[i]);
    } else {
        spec_lookup& root = *stemmer.get_lexicon().root;
        for (uint i = 0; i < forms.n; ++i) where = root.lookup(where, arena, forms.forms[i]);
    }

    if (out.empty()) {
        out.push_back(word);
        return false;
    }

    if (stemmer.is_korean() && stemmer_utils::has_CPD_prefix(out.begin())) {
        text shortest_stem = stemmer_utils::find_shortest_stem(out);
        OSTRALE_CHECK(shortest_stem.length() > 6, "one-word-stemmer");
        out.clear();
        out.push_back(text(shortest_stem.characters() + 6, shortest_stem.length() - 6));
        sequence<text>::iterator stem = out.begin();
        if (stemmer.replaces_delimiters()) {
            stemmer_utils::replace_delim(writable(*stem), stem->length(), compound_mark, stemmer.delimiter());
        } else if (stemmer_utils::decompose_stem(stem, compound_mark)) {
            out.erase(stem);
        }
        return true;
    }

    // A single stem, as most words have, is sorted and unique already.
    sequence<text>::iterator second = out.begin();
    if (++second != out.end()) {
        sequence<text>::insertion_sort(out.begin(), out.end());
        sequence<text>::unique(out.begin(), out.end());
    }
    if (stemmer.replaces_delimiters()) {
        if (!(stemmer.delimiter() == character(compound_mark)))
            for (sequence<text>::iterator stem = out.begin(); stem != out.end(); ++stem)
                stemmer_utils::replace_delim(writable(*stem), stem->length(), compound_mark, stemmer.delimiter());
    } else {
        for (sequence<text>::iterator stem = out.begin(); stem != out.end();) {
            if (stemmer_utils::decompose_stem(stem, compound_mark))
                stem = out.erase(stem);
            else
                ++stem;
        }
    }
    return true;
}

// --- the resource and the per-word object ---------------------------------------------------------------

word_stemmer_resource_implementation::word_stemmer_resource_implementation(
    platform_interface& platform, const resource_configuration_interface& configuration, const char* language,
    const char* encoding, bool decompose, character delimiter, bool tagged)
    : s_platform(dynamic_cast<platform_implementation*>(&platform.get_implementation())),
      s_language(language),
      s_encoding(encoding),
      s_spec(nullptr),
      s_lexicon(nullptr),
      s_delimiter(delimiter),
      s_replace_delimiters(!decompose),
      s_is_korean(language != nullptr && std::strcmp(language, "korean") == 0),
      s_plain_root(nullptr) {
    if (!s_platform) throw assertion_failure("A word-stemmer resource needs the kit's own platform");
    s_spec = tagged ? &configuration.tagged_stemmer() : &configuration.stemmer();
    // The names as given: the pool finds the lexicon under them again.
    s_lexicon = &s_platform->get_one_word_stemmer_lexicon(configuration, *s_spec, language, encoding, tagged);
    // The exact class only: a node of another class derived from it would
    // have a lookup of its own.
    spec_lookup* root = s_lexicon->root;
    if (root && typeid(*root) == typeid(simple_fsm_spec_lookup)) s_plain_root = static_cast<simple_fsm_spec_lookup*>(root);
}

word_stemmer_resource_implementation::~word_stemmer_resource_implementation() {
    try {
        s_platform->release_lexicon(*s_lexicon);
    } catch (...) {
    }
}

stem_word_implementation::stem_word_implementation(const text& word, input_case variants,
                                                   word_stemmer_resource& resource)
    : s_arena(s_buffer, sizeof s_buffer, 1024, 2.0f), s_stems(s_arena), s_found(false) {
    s_found = get_stems(word, variants, resource, s_arena, s_stems);
}

void stem_word_implementation::restem(const text& word, input_case variants, word_stemmer_resource& resource) {
    s_stems.clear();
    s_found = false;
    // The arena over the first block again: clear() alone would leave the
    // buffer unused and take a heap block for the next word.
    s_arena.restart(s_buffer, sizeof s_buffer, 1024);
    s_found = get_stems(word, variants, resource, s_arena, s_stems);
}

uint stem_word_implementation::count() const {
    uint n = 0;
    for (sequence<text>::const_iterator i = s_stems.begin(); i != s_stems.end(); ++i) ++n;
    return n;
}

word_stemmer_resource_interface* make_word_stemmer_resource(platform_interface& platform,
                                                            const resource_configuration_interface& configuration,
                                                            const char* language, const char* encoding, bool decompose,
                                                            character delimiter, bool tagged) {
    return new word_stemmer_resource_implementation(platform, configuration, language, encoding, decompose, delimiter,
                                                    tagged);
}

void delete_word_stemmer_resource(word_stemmer_resource_interface* resource) { delete resource; }

namespace {

// Stem objects that delete_stem_word gave back, for the next make_stem_word
// of the same thread: a driver stems word after word, and a word then takes
// no heap block (the object, its list and its arena's first block are
// reused). A thread keeps to one slot; threads that pick the same slot
// share it, and the slot's atomic exchange hands an object to one of them
// only.
class spare_stem_words {
public:
    constexpr spare_stem_words() = default;
    spare_stem_words(const spare_stem_words&) = delete;
    spare_stem_words& operator=(const spare_stem_words&) = delete;
    ~spare_stem_words() {
        for (slot& s : s_slots) delete s.kept.exchange(nullptr);
    }

    stem_word_implementation* take() { return mine().kept.exchange(nullptr, std::memory_order_acquire); }
    // False when the thread's slot is taken: the caller deletes the object.
    bool give(stem_word_implementation* stems) {
        stem_word_implementation* none = nullptr;
        return mine().kept.compare_exchange_strong(none, stems, std::memory_order_release, std::memory_order_relaxed);
    }

private:
    static constexpr unsigned slot_count = 16;  // the hash below gives 4 bits
    struct alignas(64) slot {
        std::atomic<stem_word_implementation*> kept{nullptr};
    };

    // The caller's slot, picked by where its stack lies: each thread's
    // stack is a region of its own, while a thread-local index would cost a
    // call at every use in a module loaded at run time. Threads whose
    // stacks pick the same slot share it.
    slot& mine() {
        char here;
        const uint64_t region = reinterpret_cast<uintptr_t>(&here) >> 16;
        return s_slots[(region * 0x9E3779B97F4A7C15ull) >> 60];
    }

    slot s_slots[slot_count];
};

spare_stem_words spares;

}  // namespace

stem_word_interface* make_stem_word(const text& word, input_case variants, word_stemmer_resource& resource) {
    stem_word_implementation* kept = spares.take();
    if (!kept) return new stem_word_implementation(word, variants, resource);
    try {
        kept->restem(word, variants, resource);
    } catch (...) {
        delete kept;
        throw;
    }
    return kept;
}

void delete_stem_word(stem_word_interface* stems) {
    // Only the exact class is kept: its storage is all the next word needs.
    if (stems && typeid(*stems) == typeid(stem_word_implementation) &&
        spares.give(static_cast<stem_word_implementation*>(stems)))
        return;
    delete stems;
}

}  // namespace ostrale
