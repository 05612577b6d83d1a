/*
 * Turns a segment into a chain of tokens, with tags and stems on request, entirely within the
 * engine's constructor. The text is converted to UTF-8 and each non-empty sentence is run through
 * the tokenizer, whose path of morphemes becomes either grouped words or single-morpheme tokens.
 * For each token, make_term comes first, white space is dropped, and the tag and stem follow
 * before the next token overwrites the shared working buffers. Results live in the arena and are
 * linked in text order. The map, tokenizer and lexicons are released at the end of construction,
 * so later calls read only finished chains and tables.
 */
#include "cha-wseg.h"

#include <cstring>

#include "encoding-converter.h"
#include "ostrale-character-utils.h"

namespace ostrale {

// A destructor is noexcept by default, so an exception that left it would end the program; hence
// the catch-all.
lent_cha_lexicon::~lent_cha_lexicon() {
    try {
        c_platform.release_cha_lexicon(*c_lexicon);
    } catch (...) {
        // Only a pool that lost track of its own loan refuses it.
    }
}

// --- character classes ------------------------------------------------------------

bool cha_is_punctuation_char(uint c) {
    // Both ends of a range are included. Symbols in the gaps are not punctuation here: '+' (0x2B)
    // falls between 0x25-0x2A and 0x2C-0x2F, and its full-width form 0xFF0B falls into the
    // matching gap.
    static const uint ranges[][2] = {
        {0x21, 0x23},     {0x25, 0x2A},     {0x2C, 0x2F},     {0x3A, 0x3B},     {0x3F, 0x40},     {0x5B, 0x5D},
        {0x5F, 0x5F},     {0x7B, 0x7B},     {0x7D, 0x7D},     {0xA1, 0xA1},     {0xAB, 0xAB},     {0xAD, 0xAD},
        {0xB7, 0xB7},     {0xBB, 0xBB},     {0xBF, 0xBF},     {0x2010, 0x2027}, {0x2030, 0x2043}, {0x2045, 0x2046},
        {0x2048, 0x204D}, {0x207D, 0x207E}, {0x208D, 0x208E}, {0x2329, 0x232A}, {0x3001, 0x3003}, {0x3008, 0x3011},
        {0x3014, 0x301F}, {0x3030, 0x3030}, {0x30FB, 0x30FB}, {0xFE30, 0xFE44}, {0xFE49, 0xFE52}, {0xFE54, 0xFE61},
        {0xFE63, 0xFE63}, {0xFE68, 0xFE68}, {0xFE6A, 0xFE6B}, {0xFF01, 0xFF03}, {0xFF05, 0xFF0A}, {0xFF0C, 0xFF0F},
        {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF20}, {0xFF3B, 0xFF3D}, {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF5B}, {0xFF5D, 0xFF5D},
        {0xFF61, 0xFF65},
    };
    for (const auto& r : ranges)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

namespace {

// A code past the end of the attribute table gets 0 instead of reading beyond the array.
uint category_of(uint c) {
    return c < unicode_character_utils::CHAR_ATTR_ARRAY_SIZE ? unicode_character_utils::char_attribute_array[c] : 0;
}

bool word_char(uint c) {
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3220 && c <= 0x3240) ||
        (c >= 0x3280 && c <= 0x32FE) || (c >= 0x3300 && c <= 0x337F) || (c >= 0x33E0 && c <= 0x33FE))
        return true;
    // Tested before the category so that the 0 that category_of gives for such codes is never
    // compared with the letter range.
    if (c >= unicode_character_utils::CHAR_ATTR_ARRAY_SIZE) return false;
    const uint k = category_of(c);
    // Relies on the letter categories being numbered together, from Lu to Lo.
    return k >= unicode_character_utils::Lu && k <= unicode_character_utils::Lo;
}

bool space_char(uint c) {
    // Tab to carriage return are control characters in Unicode, not separators, so the category
    // test below would miss them.
    if (c >= 9 && c <= 13) return true;
    const uint k = category_of(c);
    return k == unicode_character_utils::Zs || k == unicode_character_utils::Zl || k == unicode_character_utils::Zp;
}

}  // namespace

// A character that is neither a word character nor punctuation, such as a digit, decides the
// result at once. A kanji followed by an ideographic full stop sets both flags and gives
// other_attribute. With n of 0 the result is punctuation_attribute.
term::attribute_type cha_attribute(const character* c, uint n) {
    bool words = false, others = false;
    for (uint i = 0; i < n; ++i) {
        const uint code = c[i].code();
        // The word test comes first, which matters for U+30FB: it lies in both sets and counts as
        // a word character.
        if (word_char(code))
            words = true;
        else if (cha_is_punctuation_char(code))
            others = true;
        else
            return term::other_attribute;
    }
    if (!words) return term::punctuation_attribute;
    return others ? term::other_attribute : term::word_attribute;
}

bool cha_is_space_token(const term& t) {
    // Word terms are settled without looking at their characters. A term with an empty name passes
    // the loop and counts as white space.
    if (t.attribute == term::word_attribute) return false;
    for (uint i = 0; i < t.name().length(); ++i)
        if (!space_char(t.name().characters()[i].code())) return false;
    return true;
}

void append_main_tag(std::vector<character>& out, const char* name) {
    // The signed step gives the same values whether plain char is signed or not: 'N' stays 0x4E,
    // while a byte 0xE3 becomes -29 and, with a 32-bit uint, 0xFFFFFFE3.
    for (const char* p = name; *p && *p != '+'; ++p)
        out.push_back(character(static_cast<uint>(static_cast<int>(static_cast<signed char>(*p)))));
}

// The surface must point at the morpheme's own first byte. For 書い with a stem length of 3 bytes
// and the basic ending く, the result is 書く. A base form, if there is one, replaces all of this.
// Nothing is appended when there is no base form, the stem length is 0 and the conjugation type is
// 0.
void append_stem_bytes(std::vector<uchar>& out, const uchar* surface, const morph& m, const conjugation_table& forms) {
    if (m.base_form && *m.base_form) {
        out.insert(out.end(), m.base_form, m.base_form + std::strlen(m.base_form));
        return;
    }
    if (m.stem_length > 0) out.insert(out.end(), surface, surface + m.stem_length);
    if (m.conjugation_type != 0) {
        const kform_t& basic = forms.form(m.conjugation_type, static_cast<uint>(forms.type(m.conjugation_type).basic));
        if (basic.ending) out.insert(out.end(), basic.ending, basic.ending + basic.ending_length);
    }
}

// Needs at least one morpheme, since the fallback takes the front one. For a numeric head tagged
// "Num+X" and a later "Case+Y" the text becomes "Num_Case".
const morph* word_main_tag(const std::vector<const morph*>& morphs, const tag_table& tags, bunsetu_grouper& heads,
                           bool search, std::vector<character>& out) {
    const morph* lead = nullptr;
    if (search) {
        heads.clear();
        // One entry is added per morpheme, in order, so that marks[i] belongs to morphs[i].
        for (const morph* m : morphs) heads.add(tags[static_cast<uint>(m->tag)].name);
        heads.mark_head_word();
        bool numeric_head = false, case_added = false;
        for (size_t i = 0; i < morphs.size(); ++i) {
            const pos_entry& tag = tags[static_cast<uint>(morphs[i]->tag)];
            const bool head = i < heads.marks.size() && heads.marks[i].head;
            // Once out holds text, further heads are ignored, so the first head that yields a main
            // tag leads.
            if (head && out.empty()) {
                lead = morphs[i];
                numeric_head = tag.numeric != 0;
                append_main_tag(out, tag.name);
            } else if (numeric_head && !case_added && std::strncmp(tag.name, "Case", 4) == 0 && !out.empty()) {
                out.push_back(character('_'));
                append_main_tag(out, tag.name);
                case_added = true;
            }
        }
    }
    // Also reached when the heads' tags have an empty main part; lead is then replaced, so it
    // matches the text.
    if (out.empty()) {
        lead = morphs.front();
        append_main_tag(out, tags[static_cast<uint>(lead->tag)].name);
    }
    return lead;
}

// --- the engine -----------------------------------------------------------------------

cha_wseg_implementation::cha_wseg_implementation(const resource_configuration_interface& config,
                                                 const segment_interface& segment, const char* language,
                                                 const char* encoding, bool tagging, bool stemming, bool basic)
    : c_segment(segment),
      c_platform_interface(&segment.get_platform()),
      c_platform(dynamic_cast<platform_implementation*>(&segment.get_platform().get_implementation())),
      c_arena(5120, 2.0f),
      c_language(language),
      c_encoding(encoding),
      c_tag_set(nullptr),
      c_matrix(nullptr),
      c_tagging(tagging),
      c_stemming(stemming),
      c_japanese(language && std::strcmp(language, "japanese") == 0),
      c_forms(nullptr),
      c_config(nullptr),
      c_next_term(1),
      c_next_tag(1),
      c_next_stem(1),
      c_basic(basic),
      c_buffer(nullptr) {
    // The cast gives null for a foreign platform implementation. It must be checked before the
    // tables and lexicons below are requested.
    if (!c_platform) throw assertion_failure("The CJK word segmentation needs the kit's own platform");
    platform_implementation& p = *c_platform;
    c_lexicon.reset(new lent_cha_lexicon(p, config, config.segmenter(), language, encoding));
    c_bunsetu.reset(new fsm_lexicon_resource(p, &config.cj_bunsetu_spec(), language, encoding));
    c_tag_set = &p.get_tag_table(config.tag_table_spec(), language, encoding);
    c_matrix = &p.get_matrix_table(config.matrix_spec(), config.matrix_table_spec(), language, encoding);
    c_word_grouper.reset(new bunsetu_grouper(c_bunsetu->get()));
    if (tagging) c_tagger.reset(new fsm_lexicon_resource(p, &config.cj_tagger_spec(), language, encoding));
    // Without tagging there is no tagger lexicon, so the grouper is built on the bunsetsu lexicon
    // merely to have a valid one. The stem grouper does the same.
    c_tag_grouper.reset(new bunsetu_grouper(tagging ? c_tagger->get() : c_bunsetu->get()));
    if (stemming) c_stemmer.reset(new fsm_lexicon_resource(p, &config.cj_tagged_stemmer_spec(), language, encoding));
    c_stem_grouper.reset(new bunsetu_grouper(stemming ? c_stemmer->get() : c_bunsetu->get()));
    c_forms = &p.get_conjugation_table(config.conjugation_form_spec(), language, encoding);
    c_config = &p.get_wordseg_config(config.word_seg_config(), encoding, nullptr);
    // The map asks whether to join across white space, the configuration whether to segment at it,
    // hence the negation.
    c_map.reset(
        new utf8_text_to_doc_map(segment, !c_config->segment_whitespace(), c_config->segment_hiragana_on_newline()));
    c_tokenizer.reset(new cha_morph_tokenizer(c_lexicon->get(), *c_tag_set, *c_matrix, language, encoding));
    c_tag_table.reserve(512);
    c_stem_table.reserve(512);
    // Needs everything set up above. If it throws, the members are destroyed in reverse order of
    // declaration, which also removes the tokenizer and groupers before their lexicons.
    make_terms();
    // The lent lexicons go back at once; what uses them is not needed again.
    c_tokenizer.reset();
    // c_buffer points into the map's buffer and is not valid after this. The private methods that
    // read the map, the buffer or the tokenizer must not be called once construction is over.
    c_map.reset();
    c_stem_grouper.reset();
    c_tag_grouper.reset();
    c_word_grouper.reset();
    // The lexicons go after the groupers and the tokenizer that were built on them.
    c_bunsetu.reset();
    c_tagger.reset();
    c_stemmer.reset();
    c_lexicon.reset();
}

cha_wseg_implementation::~cha_wseg_implementation() {}

// Tag numbers start at 1, so tag n has its flag at index n - 1. Each creation of a tag is paired
// with exactly one push to c_found, which keeps the two in step.
bool cha_wseg_implementation::found(const tag_assignment& t) const {
    return t.number != 0 && t.number <= c_found.size() && c_found[t.number - 1];
}

// Works only while the tokenizer exists, because the path holds just an index into its morphemes.
const morph& cha_wseg_implementation::morph_of(const path* p) const {
    return *c_tokenizer->morphs()[static_cast<size_t>(p->morph_index)];
}

const pos_entry& cha_wseg_implementation::tag_of(const path* p) const {
    return (*c_tag_set)[static_cast<uint>(morph_of(p).tag)];
}

// Each sentence gets the unit ends strictly inside it, followed by its own end. With unit ends 12,
// 30 and 45, the sentence [10, 40) gets the breaks 12, 30 and 40. The list is therefore never
// empty, and a unit end that coincides with the sentence end is not repeated.
void cha_wseg_implementation::make_terms() {
    c_buffer = c_map->convert(c_segment);
    const std::vector<uint>& ends = c_map->unit_ends;
    for (const sentence_info& s : c_map->sentences) {
        if (s.start == s.end) continue;
        c_breaks.clear();
        for (uint b : ends)
            if (b > s.start && b < s.end) c_breaks.push_back(b);
        c_breaks.push_back(s.end);
        get_ccj_tokens(s.start, s.end);
    }
}

void cha_wseg_implementation::get_ccj_tokens(uint start, uint end) {
    c_tokenizer->tokenize(c_buffer, start, end, c_breaks.data(), static_cast<uint>(c_breaks.size()));
    const path* head = c_tokenizer->hmm().head();
    if (!head) return;
    bool words = !c_basic;
    // Japanese text is grouped into words unless basic output was asked for. Other text also needs
    // at least one morpheme whose tag is marked proper_word; otherwise each morpheme becomes a
    // token.
    if (words && !c_japanese) {
        words = false;
        for (const path* p = head; p && !words; p = p->next) words = tag_of(p).proper_word != 0;
    }
    if (!words) {
        create_basic_morphemes(head);
        return;
    }
    c_word_grouper->clear();
    // Adds one tag per path node, so that create_words can step through marks and nodes together.
    for (const path* p = head; p; p = p->next) c_word_grouper->add_tag(tag_of(p).lookup_text);
    c_word_grouper->group();
    create_words(head);
}

// Cuts the path after each node marked word_end. With four nodes and marks on the second and
// fourth, the words are nodes 1-2 and 3-4.
void cha_wseg_implementation::create_words(const path* head) {
    const std::vector<morph_info>& marks = c_word_grouper->marks;
    const path* first = head;
    size_t k = 0;
    for (const path* p = head; p; p = p->next, ++k) {
        if (k >= marks.size() || !marks[k].word_end) continue;
        term* t = make_term(first, p);
        // Moved on before the white-space test, so that a dropped word is not merged into the
        // following one.
        first = p->next;
        if (cha_is_space_token(*t)) continue;
        if (c_tagging) store_tag(t);
        if (c_stemming) store_stem(t);
        c_tokens.append(t);
    }
}

// Each morpheme is its own word here, so its own tag, dictionary flag and stem are used without a
// head search.
void cha_wseg_implementation::create_basic_morphemes(const path* head) {
    for (const path* p = head; p; p = p->next) {
        term* t = make_term(p, p);
        if (cha_is_space_token(*t)) continue;
        const morph& m = morph_of(p);
        if (c_tagging) {
            c_tag_text.clear();
            append_main_tag(c_tag_text, tag_of(p).name);
            make_tag_assignment(t, c_tag_text);
            c_found.push_back(m.in_dictionary != 0);
        }
        if (c_stemming) {
            c_stem_bytes.clear();
            append_stem_bytes(c_stem_bytes, c_buffer + p->start, m, *c_forms);
            make_stem_term(c_stem_bytes, t);
        }
        c_tokens.append(t);
    }
}

// Both nodes must lie on one path, with last at or after first. The offsets may span more document
// characters than the term holds, because the map can drop white space inside a word.
term* cha_wseg_implementation::make_term(const path* first, const path* last) {
    const uint start = c_map->unicode_to_doc_offset(c_map->byte_to_char[first->start]);
    const uint end = c_map->end_doc_offset(last->end);
    const uint bytes = last->end - first->start;
    // The decoder needs room for length + 3 characters. Two kanji take 6 bytes, so 10 characters
    // are reserved and n becomes 2.
    character* chars = static_cast<character*>(c_arena.allocate((bytes + 4) * sizeof(character)));
    cha_utf8_to_unicode decoder;
    const uint n = decoder.convert_byte_string(c_buffer + first->start, bytes, chars);
    const term::attribute_type attribute = cha_attribute(chars, n);
    term* t = new (c_arena.allocate(sizeof(term))) term(chars, n, attribute, start, end, nullptr, c_next_term++);
    // The word's nodes, for its tag and stem.
    c_nodes.clear();
    for (const path* p = first;; p = p->next) {
        c_nodes.push_back(p);
        if (p == last || !p->next) break;
    }
    return t;
}

void cha_wseg_implementation::store_tag(term* t) {
    c_tag_text.clear();
    c_word_morphs.clear();
    for (const path* p : c_nodes) c_word_morphs.push_back(&morph_of(p));
    // The tag of the word's first morpheme decides whether a head is searched for at all.
    const morph* lead = word_main_tag(c_word_morphs, *c_tag_set, *c_tag_grouper,
                                      tag_of(c_nodes.front()).tagger_head_search != 0, c_tag_text);
    // The found flag comes from the morpheme that leads the tag, not from the word as a whole.
    c_found.push_back(lead->in_dictionary != 0);
    make_tag_assignment(t, c_tag_text);
}

// Unlike the tag, the stem joins the stems of all marked heads, not just the first. Without a
// search, or if the heads yield no bytes, the stems of all the word's morphemes are joined.
void cha_wseg_implementation::store_stem(term* t) {
    c_stem_bytes.clear();
    if (tag_of(c_nodes.front()).stemmer_head_search) {
        c_stem_grouper->clear();
        for (const path* p : c_nodes) c_stem_grouper->add(tag_of(p).name);
        c_stem_grouper->mark_head_word();
        for (size_t i = 0; i < c_nodes.size(); ++i)
            if (i < c_stem_grouper->marks.size() && c_stem_grouper->marks[i].head)
                append_stem_bytes(c_stem_bytes, c_buffer + c_nodes[i]->start, morph_of(c_nodes[i]), *c_forms);
    }
    if (c_stem_bytes.empty())
        for (const path* p : c_nodes) append_stem_bytes(c_stem_bytes, c_buffer + p->start, morph_of(p), *c_forms);
    make_stem_term(c_stem_bytes, t);
}

tag_assignment* cha_wseg_implementation::make_tag_assignment(term* t, const std::vector<character>& tag) {
    character* chars =
        static_cast<character*>(c_arena.allocate(static_cast<uint>((tag.size() + 1) * sizeof(character))));
    for (size_t i = 0; i < tag.size(); ++i) chars[i] = tag[i];
    tag_assignment* a = new (c_arena.allocate(sizeof(tag_assignment)))
        tag_assignment{nullptr, nullptr, text(chars, static_cast<uint>(tag.size())), t, c_next_tag++};
    // Token numbers can have gaps where white space was dropped. With tokens 1 and 3, the table
    // has four entries, and entries 0 and 2 are null.
    if (c_tag_table.size() < t->number() + 1) c_tag_table.resize(t->number() + 1, nullptr);
    c_tag_table[t->number()] = a;
    // Appending in token order is what lets cha_tag_implementation cut this chain at sentence
    // ends.
    c_tags.append(a);
    return a;
}

// The stem takes its class and offsets from the token and is linked to it, but it is numbered by
// its own counter. If no stem bytes were found, the token's own characters are copied as the stem.
term* cha_wseg_implementation::make_stem_term(const std::vector<uchar>& bytes, term* token) {
    text name = token->name();
    if (!bytes.empty()) {
        character* chars =
            static_cast<character*>(c_arena.allocate(static_cast<uint>((bytes.size() + 4) * sizeof(character))));
        utf8_to_unicode decoder;
        const uint n = decoder.convert_byte_string(bytes.data(), static_cast<uint>(bytes.size()), chars, true);
        name = text(chars, n);
    } else {
        character* copy =
            static_cast<character*>(c_arena.allocate(static_cast<uint>((name.length() + 1) * sizeof(character))));
        for (uint i = 0; i < name.length(); ++i) copy[i] = name.characters()[i];
        name = text(copy, name.length());
    }
    term* stem = new (c_arena.allocate(sizeof(term)))
        term(name.characters(), name.length(), token->attribute, token->start, token->end, token, c_next_stem++);
    if (c_stem_table.size() < token->number() + 1) c_stem_table.resize(token->number() + 1, nullptr);
    // Indexed by the token's number, not the stem's, so that a stem can be found from its token.
    c_stem_table[token->number()] = stem;
    c_stems.append(stem);
    return stem;
}

}  // namespace ostrale
