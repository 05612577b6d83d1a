/*
 * Prepares input for the analysis stages and shows their results as strings. analysis_data
 * compiles small transducers and configuration files into an in-memory store that its platform
 * reads; text then goes through segments, segment or units to segment_words and on to analyse.
 * token_list and hand_analysis take the place of the last two results, with terms and sentences
 * linked by hand. Both keep their elements in deques, because the links between them are plain
 * pointers that must survive later additions.
 */
#include "analysis_fixture.h"

#include <gtest/gtest.h>

#include "codec_generator_support.h"
#include "fsmlexicon.h"
#include "lexicon.h"
#include "ostrale-byte-stream.h"
#include "ostrale-extend.h"
#include "ostrale-plain-text-generator.h"
#include "wordseg.h"

namespace ostrale_test {

using namespace ostrale;

// A test word with a character outside a..z and this list, such as B or a digit, needs that
// character added here first.
const char* const analysis_symbols = " .,'!()-USAITPC";

// An empty pair list is allowed and gives a machine that ordinary text does not match, which is
// how the constructor fills in resources a test does not care about.
std::string analysis_machine(const string_pairs& pairs) {
    fsm_fixture f;
    f.transducer = true;
    f.extra_symbols = analysis_symbols;
    // A machine needs a path to exist at all; one no text reaches.
    f.add_pair_path(12, f.word("zzzzzzzz"), f.word("zzzzzzzz"));
    for (const auto& p : pairs) f.add_pair_path(12, f.word(p.first), f.word(p.second));
    return f.build();
}

// Keys and values are written as they stand, so a value holding a double quote or an ampersand has
// to be passed as a character reference. A key without values gives an empty element.
std::string config_file(const std::vector<std::pair<std::string, std::vector<std::string>>>& keys) {
    std::string out;
    for (const auto& k : keys) {
        out += "<" + k.first + ">";
        for (const std::string& v : k.second) out += "<item key=\"" + v + "\"/>";
        out += "</" + k.first + ">\n";
    }
    return out;
}

analysis_data::analysis_data() : platform(heap, files, platform_threading_enabled), configuration("std") {
    segmenter({});
    abbreviations({});
    multiwords({});
    files.put("mem/std.list-item", analysis_machine({{"li", "li"}}));
    // Both limits are far above the size of a test text, so that a short document stays in one
    // segment, as segment() expects.
    files.put("mem/std.plaintext-config",
              config_file({{"maximum-segment-size", {"100000"}}, {"paragraphs-in-segment", {"100000"}}}));
    files.put("mem/std.wordseg-config", "");
    files.put("mem/std.analysis-markup-config", "");
    files.put("mem/english-std.analysis-language-config", config_file({{"sentence-ending-punct", {".", "!", "?"}}}));
}

// An abbreviation maps to itself, so the machine only has to recognise it.
void analysis_data::abbreviations(const std::vector<std::string>& words) {
    string_pairs pairs;
    for (const std::string& w : words) pairs.push_back({w, w});
    files.put("mem/english-std.abbrev", analysis_machine(pairs));
}

std::vector<segment_pointer> analysis_data::segments(const std::string& utf8, const char* language) {
    documents.push_back(utf8);
    // The stream is built on the bytes of the stored copy, not of the argument, which may be a
    // temporary. A deque leaves its earlier strings in place when it grows; a vector would move
    // them, and short strings carry their bytes with them.
    const std::string& document = documents.back();
    streams.emplace_back(reinterpret_cast<const unsigned char*>(document.data()),
                         static_cast<unsigned>(document.size()));
    generators.emplace_back(make_plain_text_generator(configuration, platform, streams.back(), false),
                            &delete_plain_text_generator);
    generator_interface& generator = *generators.back();
    // Reset, language and encoding all come before the first call of more(), so that they apply
    // from the first segment on.
    generator.reset();
    generator.set_language(language);
    generator.set_encoding("utf-8");
    std::vector<segment_pointer> out;
    while (generator.more()) {
        out.emplace_back(make_segment(platform), &delete_segment);
        generator.generate_segment(*out.back());
    }
    return out;
}

segment_pointer analysis_data::segment(const std::string& utf8, const char* language) {
    std::vector<segment_pointer> all = segments(utf8, language);
    // A wrong count marks the test as failed but does not stop it, so something usable must still
    // be returned: an empty segment when there was none, otherwise the first, while the others are
    // destroyed.
    EXPECT_EQ(all.size(), 1u) << utf8;
    if (all.empty()) return segment_pointer(make_segment(platform), &delete_segment);
    return std::move(all.front());
}

// Offsets are the caller's and may leave gaps: the text "ab" at 10 makes a unit from 10 to 12.
// Units are appended in the order given.
segment_pointer analysis_data::units(const std::vector<std::pair<std::string, uint>>& texts, const char* language,
                                     uint end) {
    segment_pointer s(make_segment(platform), &delete_segment);
    for (const auto& t : texts) {
        text chars = text_suballocation(s->get_suballocator(), t.first.c_str()).get_text();
        uint length = chars.length();
        s->insert_text_unit_before(s->end_text_unit(),
                                   text_unit(s->get_suballocator(), chars, t.second, t.second + length, false));
    }
    // The setting does not grow with the units; when one ends beyond the default of 1000, pass a
    // larger end.
    if (language) s->insert_language_setting_before(s->end_language_setting(), language_setting(language, 0, end, 0));
    return s;
}

segmentation_pointer analysis_data::segment_words(const segment_interface& s, bool phrases, bool veld) {
    return segmentation_pointer(make_word_segmentation(configuration, s, nullptr, phrases, veld),
                                &delete_word_segmentation);
}

analysis_pointer analysis_data::analyse(const segment_interface& s, const term_segmentation_interface& words) {
    return analysis_pointer(make_document_analysis(configuration, s, words, nullptr), &delete_document_analysis);
}

// Runs the check only for its side effect. Its result is dropped because the first lending has to
// build the instances and so makes the pools grow.
void analysis_data::prime() { nothing_lent(); }

// Needs prime() to have run first. If a stage still holds the one abbreviation lexicon, lending it
// here takes that pool from one instance to two and the result is false.
bool analysis_data::nothing_lent() {
    uint fsm_before = platform.pool_size_fsm_lexicon();
    uint lexicon_before = platform.pool_size_lexicon();
    // Each resource of the pipeline, lent and given back at once: a free
    // instance is reused, a lent one makes the pool grow.
    const lexicon_spec* specs[] = {&configuration.abbrev(), &configuration.multiword()};
    std::vector<lexicon*> lent;
    for (const lexicon_spec* s : specs) {
        // A resource that throws failure is left out of the list, so that only what was really
        // lent is given back below.
        try {
            lent.push_back(&platform.get_lexicon(*s, "english", nullptr, false));
        } catch (const failure&) {
        }
    }
    fsm_lexicon* fsm = nullptr;
    try {
        fsm = &platform.get_fsm_lexicon(configuration.segmenter().get_simple_spec(), "english", nullptr);
    } catch (const failure&) {
    }
    bool ok = platform.pool_size_fsm_lexicon() == fsm_before && platform.pool_size_lexicon() == lexicon_before;
    for (lexicon* l : lent) platform.release_lexicon(*l);
    if (fsm) platform.release_fsm_lexicon(*fsm, configuration.segmenter().get_simple_spec(), "english", nullptr);
    return ok;
}

std::string utf8(const text& t) {
    std::u32string s;
    for (uint i = 0; i < t.length(); ++i) s += static_cast<char32_t>(t[i].code());
    return codec_test::utf8(s);
}

// Offsets count characters, not bytes. "ab cd ~." gives ab at 0-2, cd at 3-5 and the full stop at
// 5-6, since the mark suppresses the step for the blank. Repeated blanks count as one, and a lone
// '~' is an ordinary word.
token_list::token_list(platform_interface& platform, const std::string& words) : s_platform(platform) {
    uint offset = 0;
    size_t i = 0;
    while (i < words.size()) {
        size_t j = words.find(' ', i);
        if (j == std::string::npos) j = words.size();
        std::string w = words.substr(i, j - i);
        i = j + 1;
        if (w.empty()) continue;
        bool touching = w[0] == '~' && w.size() > 1;
        if (touching)
            w = w.substr(1);
        else if (!terms.empty())
            ++offset;
        add(w, offset);
        offset += terms.back().name().length();
    }
}

void token_list::add(const std::string& utf8_word, uint offset) {
    std::vector<character> c;
    for (size_t i = 0; i < utf8_word.size();) {
        unsigned char b = static_cast<unsigned char>(utf8_word[i]);
        // The first byte tells how many bytes follow and which of its own bits count. For C3 A9
        // one byte follows, and 3 shifted by six bits joined with 29 hex gives E9.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        uint code = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra && i + k < utf8_word.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8_word[i + k]) & 0x3F);
        c.push_back(character(code));
        i += 1 + extra;
    }
    // The term below is given a pointer into this stored vector, so the characters must outlive
    // the local one and stay at their address.
    s_chars.push_back(c);
    std::vector<character>& kept = s_chars.back();
    uint n = static_cast<uint>(kept.size());
    // The size is read before the new term is in, so tokens are numbered from 0.
    terms.emplace_back(kept.data(), n, segmenter::determine_token_attribute(kept.data(), n), offset, offset + n,
                       nullptr, static_cast<uint>(terms.size()));
    if (terms.size() > 1) terms[terms.size() - 2].next = &terms.back();
}

// The arena is declared before both sequences, so it exists when they are built on it and is
// destroyed after them.
hand_analysis::hand_analysis(platform_interface& platform)
    : s_platform(platform), s_arena(1024, 2.0f), s_settings(s_arena), s_paragraphs(s_arena) {}

sequence<language_setting>::const_iterator hand_analysis::add_setting(const char* language, const sentence* first,
                                                                      const sentence* end) {
    // The number doubles as the index into s_bounds, where first_sentence and end_sentence look it
    // up, so the two lists must grow together here.
    uint n = static_cast<uint>(s_bounds.size());
    s_settings.push_back(language_setting(language, n * 100, n * 100 + 99, n));
    s_bounds.push_back({first, end});
    sequence<language_setting>::const_iterator it = s_settings.end();
    return --it;
}

// An unchained sentence takes a number but no link: after chained 0, unchained 1 and chained 2,
// the next of sentence 0 is sentence 2.
sentence* hand_analysis::add(const term* first, const term* end, bool chained) {
    sentences.emplace_back(first, end, false, false, static_cast<uint>(sentences.size()));
    sentence* s = &sentences.back();
    if (chained) {
        if (s_last) s_last->next = s;
        s_last = s;
    }
    return s;
}

// Call it after at least one sentence was added. The paragraph starts at the first one added, so
// that one has to be chained.
void hand_analysis::close() { s_paragraphs.push_back(paragraph(&sentences.front(), nullptr, 0)); }

sequence<language_setting>::const_iterator hand_analysis::first_language_setting() const { return s_settings.begin(); }
sequence<language_setting>::iterator hand_analysis::first_language_setting() { return s_settings.begin(); }
sequence<language_setting>::const_iterator hand_analysis::end_language_setting() const { return s_settings.end(); }
sequence<language_setting>::iterator hand_analysis::end_language_setting() { return s_settings.end(); }
sequence<language_setting>::iterator hand_analysis::insert_language_setting_before(
    sequence<language_setting>::iterator p, const language_setting& l) {
    return s_settings.insert(p, l);
}
sequence<paragraph>::const_iterator hand_analysis::first_paragraph() const { return s_paragraphs.begin(); }
sequence<paragraph>::const_iterator hand_analysis::end_paragraph() const { return s_paragraphs.end(); }
sequence<paragraph>::const_iterator hand_analysis::first_paragraph(sequence<markup>::const_iterator) const {
    return s_paragraphs.begin();
}
sequence<paragraph>::const_iterator hand_analysis::end_paragraph(sequence<markup>::const_iterator) const {
    return s_paragraphs.end();
}
const sentence* hand_analysis::first_sentence(sequence<markup>::const_iterator) const { return nullptr; }
const sentence* hand_analysis::end_sentence(sequence<markup>::const_iterator) const { return nullptr; }
// A setting put in through insert_language_setting_before may carry a number without bounds; it
// then has null for both its first and end sentence.
const sentence* hand_analysis::first_sentence(sequence<language_setting>::const_iterator l) const {
    return l->number() < s_bounds.size() ? s_bounds[l->number()].first : nullptr;
}
const sentence* hand_analysis::end_sentence(sequence<language_setting>::const_iterator l) const {
    return l->number() < s_bounds.size() ? s_bounds[l->number()].second : nullptr;
}
// A limit of 0 counts as not set.
uint hand_analysis::sentence_number_limit() const { return limit ? limit : static_cast<uint>(sentences.size()); }
uint hand_analysis::paragraph_number_limit() const { return static_cast<uint>(s_paragraphs.empty() ? 0 : 1); }

// The end token must be reachable from the first one through next, or be null for a sentence that
// runs to the end of the chain.
std::string words_of(const sentence* s) {
    std::string out;
    for (const term* t = s->first_token; t != s->end_token; t = t->next)
        out += (out.empty() ? "" : " ") + utf8(t->name());
    return out;
}

std::string show(const term& t) {
    return utf8(t.name()) + "@" + std::to_string(t.start) + "-" + std::to_string(t.end) + "/" +
           std::to_string(static_cast<int>(t.attribute));
}

// Stops at end or at the end of the chain, whichever comes first; a null first gives an empty
// list.
std::vector<std::string> show_chain(const term* first, const term* end) {
    std::vector<std::string> out;
    for (const term* t = first; t && t != end; t = t->next) out.push_back(show(*t));
    return out;
}

}  // namespace ostrale_test
