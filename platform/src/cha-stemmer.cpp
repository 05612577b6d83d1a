/*
 * Turns one word into stem texts: lookup converts the word to UTF-8, the tokenizer cuts it into
 * morphemes, stem_bytes gathers the stem's bytes and decode writes them as characters into the
 * caller's arena. Plain mode follows a single path and gives at most one stem. Tagged mode first
 * splits the tag off the word, then walks every collected path and keeps those whose derived tag
 * has the same index. The working buffers are members that each call overwrites, so one object can
 * serve only one call at a time.
 */
#include "cha-stemmer.h"

#include <cstring>

#include "cha-wseg.h"
#include "encoding-converter.h"
#include "ostrale-assertion.h"

namespace ostrale {

// An exception leaving a destructor would end the program, so a refused return is swallowed here.
kept_fsm_lexicon::~kept_fsm_lexicon() {
    try {
        c_platform.release_fsm_lexicon(c_lexicon, c_key.get_spec(), c_key.get_language(), c_key.get_id());
    } catch (...) {
        // Only a pool that lost track of its own loan refuses it.
    }
}

// What the stemmer borrows for its whole life, given back in the reverse
// order of borrowing however far construction got.
struct cha_stemmer_lexicon::borrowed {
    std::unique_ptr<lent_cha_lexicon> lexicon;
    std::unique_ptr<kept_fsm_lexicon> stemmer;
    std::unique_ptr<kept_fsm_lexicon> tagger;
    ~borrowed() {
        tagger.reset();
        stemmer.reset();
        lexicon.reset();
    }
};

// c_borrowed is complete before the first loan is taken. If a later step throws, this class's
// destructor does not run, but the member's does, and it returns whatever was lent so far.
cha_stemmer_lexicon::cha_stemmer_lexicon(platform_implementation& platform,
                                         const resource_configuration_interface& configuration, const char* language,
                                         const char* encoding, bool tagged)
    : c_platform(platform),
      c_tagged(tagged),
      c_borrowed(new borrowed),
      c_tags(nullptr),
      c_matrix(nullptr),
      c_forms(nullptr),
      c_map(false, false) {
    c_borrowed->lexicon.reset(
        new lent_cha_lexicon(platform, configuration, configuration.stemmer(), language, encoding));
    c_tags = &platform.get_tag_table(configuration.tag_table_spec(), language, encoding);
    c_matrix =
        &platform.get_matrix_table(configuration.matrix_spec(), configuration.matrix_table_spec(), language, encoding);
    c_forms = &platform.get_conjugation_table(configuration.conjugation_form_spec(), language, encoding);
    c_borrowed->stemmer.reset(new kept_fsm_lexicon(platform, configuration.cj_stemmer_spec(), language, encoding));
    c_stem_grouper.reset(new bunsetu_grouper(c_borrowed->stemmer->get()));
    if (tagged)
        c_borrowed->tagger.reset(
            new kept_fsm_lexicon(platform, configuration.cj_tagged_stemmer_spec(), language, encoding));
    // Without a tagged lexicon the tag grouper reads the stemmer's one, so c_tag_grouper is set in
    // both modes.
    c_tag_grouper.reset(new bunsetu_grouper(tagged ? c_borrowed->tagger->get() : c_borrowed->stemmer->get()));
    c_tokenizer.reset(new cha_morph_tokenizer(c_borrowed->lexicon->get(), *c_tags, *c_matrix, language, encoding));
}

// The tokenizer and groupers were built over the borrowed lexicons, so they must go before
// c_borrowed gives those back.
cha_stemmer_lexicon::~cha_stemmer_lexicon() {
    c_tokenizer.reset();
    c_tag_grouper.reset();
    c_stem_grouper.reset();
    c_borrowed.reset();
}

spec_lookup* make_cha_stemmer_lookup(platform_implementation& platform,
                                     const resource_configuration_interface& configuration, const char* language,
                                     const char* encoding, bool tagged) {
    return new cha_stemmer_lexicon(platform, configuration, language, encoding, tagged);
}

namespace {

sequence<text>::iterator insert_before(sequence<text>::iterator where, const text& t) {
    where.insert_before(t);
    // The result stands on the new element, so a caller that passes it in again puts the next stem
    // ahead of this one.
    return --where;
}

}  // namespace

sequence<text>::iterator cha_stemmer_lexicon::lookup(sequence<text>::iterator where, suballocator& arena,
                                                     const text& word) {
    // In plain mode a word without a stem leaves the sequence and the iterator as they were.
    if (!c_tagged) {
        const uchar* utf8 = c_map.convert(word);
        const text stem = get_stem(utf8, arena);
        if (stem.length() == 0) return where;
        return insert_before(where, stem);
    }
    if (word.length() == 0)
        throw internal_assertion_failure("assertion failed (initial_allocation > 0) in ../common/inc/ostrale-extend");
    const character* c = word.characters();
    // Splits the word at its tag marks. With three characters, tag_open, a two-character tag and
    // tag_close, open is 3, tag_start 4 and close 6, which gives a tag of length 2. Without
    // tag_open the tag is empty and the whole word is converted; without tag_close the tag runs to
    // the end.
    uint open = 0;
    while (open < word.length() && c[open].code() != character::tag_open) ++open;
    uint close = open < word.length() ? open + 1 : open;
    const uint tag_start = close;
    while (close < word.length() && c[close].code() != character::tag_close) ++close;
    const text tag(c + tag_start, close - tag_start);
    const uchar* utf8 = c_map.convert(text(c, open));
    const uint index = c_tags->get_pos_index(tag);
    return get_stems(where, utf8, index, arena);
}

text cha_stemmer_lexicon::decode(suballocator& arena) const {
    // A UTF-8 sequence of one or more bytes makes one character, so the byte count bounds the
    // output. The characters go to the arena because c_bytes is reused for the next path.
    character* out =
        static_cast<character*>(arena.allocate(static_cast<uint>((c_bytes.size() + 4) * sizeof(character))));
    utf8_to_unicode decoder;
    const uint n = decoder.convert_byte_string(c_bytes.data(), static_cast<uint>(c_bytes.size()), out, true);
    return text(out, n);
}

void cha_stemmer_lexicon::stem_bytes(const uchar* word, const std::vector<const morph*>& morphs,
                                     const std::vector<uint>& starts, bool use_heads) {
    c_bytes.clear();
    if (use_heads) {
        c_stem_grouper->clear();
        for (const morph* m : morphs) c_stem_grouper->add(tag_of(m).name);
        c_stem_grouper->mark_head_word();
        // A morpheme beyond the end of marks counts as no head.
        for (size_t i = 0; i < morphs.size(); ++i)
            if (i < c_stem_grouper->marks.size() && c_stem_grouper->marks[i].head)
                append_stem_bytes(c_bytes, word + starts[i], *morphs[i], *c_forms);
    }
    // Reached without a head search, or when the heads gave no bytes: then all morphemes
    // contribute, in order.
    if (c_bytes.empty())
        for (size_t i = 0; i < morphs.size(); ++i) append_stem_bytes(c_bytes, word + starts[i], *morphs[i], *c_forms);
}

text cha_stemmer_lexicon::get_stem(const uchar* word, suballocator& arena) {
    c_stem_grouper->clear();
    // The length comes from strlen, so a NUL inside the word ends it early.
    c_tokenizer->tokenize(word, static_cast<uint>(std::strlen(reinterpret_cast<const char*>(word))), false);
    c_morphs.clear();
    c_starts.clear();
    for (const path* p = c_tokenizer->hmm().head(); p; p = p->next) {
        c_morphs.push_back(c_tokenizer->morphs()[static_cast<size_t>(p->morph_index)]);
        c_starts.push_back(p->start);
    }
    // Also guards the front() call below, which needs at least one morpheme.
    if (c_morphs.empty()) return text();
    // Heads are searched only among two or more morphemes, and only if the first one's tag asks
    // for it.
    stem_bytes(word, c_morphs, c_starts, c_morphs.size() >= 2 && tag_of(c_morphs.front()).stemmer_head_search);
    return decode(arena);
}

// Leaves the tag in c_tag. The list must not be empty, which get_stems ensures by always taking
// entry 0 of a path.
void cha_stemmer_lexicon::derive_tag(const std::vector<const morph*>& morphs) {
    c_tag.clear();
    word_main_tag(morphs, *c_tags, *c_tag_grouper, tag_of(morphs.front()).tagger_head_search != 0, c_tag);
}

sequence<text>::iterator cha_stemmer_lexicon::get_stems(sequence<text>::iterator where, const uchar* word, uint tag,
                                                        suballocator& arena) {
    c_stem_grouper->clear();
    c_tokenizer->tokenize(word, static_cast<uint>(std::strlen(reinterpret_cast<const char*>(word))), true);
    for (const std::vector<one_word_path>& p : c_tokenizer->collected_paths()) {
        c_morphs.clear();
        c_starts.clear();
        // Entries are linked by index, starting at 0 and ending at a negative next. With next
        // values 2, -1, 1 the visit order is 0, 2, 1.
        for (int i = 0; i >= 0; i = p[static_cast<size_t>(i)].next) {
            c_morphs.push_back(c_tokenizer->morphs()[static_cast<size_t>(p[static_cast<size_t>(i)].morph_index)]);
            c_starts.push_back(p[static_cast<size_t>(i)].start);
        }
        derive_tag(c_morphs);
        const uint index = c_tags->get_pos_index(text(c_tag.data(), static_cast<uint>(c_tag.size())));
        // Tags are compared by table index, not by text. Two matching paths with the same stem
        // insert it twice.
        if (index == tag) {
            stem_bytes(word, c_morphs, c_starts, true);
            if (!c_bytes.empty()) where = insert_before(where, decode(arena));
        }
        c_tag.clear();
    }
    return where;
}

}  // namespace ostrale
