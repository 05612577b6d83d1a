// A fuzzed plain-text document through the front of the analysis pipeline
// (word segmentation, document analysis, case normalization) over fixed
// tiny machines and configurations: the token chain must run forward
// through the document, every sentence lie on it, and every walk end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "ostrale-failure.h"
#include "ostrale-plain-text-generator.h"

namespace {

using namespace ostrale;

// Aborts rather than throws, so the handler for kit failures in the entry function cannot swallow
// a broken result.
void check(bool condition) {
    if (!condition) std::abort();
}

// Made on the first call and never freed: all inputs run over the same machines, configuration and
// platform.
ostrale_test::analysis_data& data() {
    static ostrale_test::analysis_data* d = [] {
        auto* a = new ostrale_test::analysis_data;
        const ostrale_test::string_pairs segmenter = {
            {"a,", "a ,"}, {"can't", "can not"}, {"ab'cd", "ab 'cd"}, {"x.y", "x . y"}};
        const ostrale_test::string_pairs abbreviations = {{"U.S.", "U.S."}, {"e.g.", "e.g."}, {"St.", "St."}};
        // One input may have two outputs: new york is listed with xP and again with xC, while new
        // has xP alone.
        const ostrale_test::string_pairs multiwords = {
            {"new", "xP"}, {"new york", "xP"}, {"new york", "xC"}, {"rock '", "xP"}, {"rock ' n", "xC"}};
        // Both languages get the same three machines, so a difference between an English and a
        // Korean run never comes from the machine data.
        for (const char* language : {"english", "korean"}) {
            std::string prefix = std::string("mem/") + language + "-std.";
            a->put(prefix + "segmenter", ostrale_test::analysis_machine(segmenter));
            a->put(prefix + "abbrev", ostrale_test::analysis_machine(abbreviations));
            a->put(prefix + "multiword", ostrale_test::analysis_machine(multiwords));
        }
        a->put("mem/std.wordseg-config",
               "<prefix-morphemes><list key=\"english\"><item key=\"re\"/></list></prefix-morphemes>"
               "<suffix-morphemes><list key=\"english\"><item key=\"s\"/></list></suffix-morphemes>");
        // The limits are low so that a short input can reach them: forty tokens fit in under a
        // hundred bytes.
        a->put("mem/std.analysis-markup-config",
               ostrale_test::config_file({{"paragraph-breaking-markup", {"p", "h1", "li"}},
                                          {"title-enclosing-markup", {"h1"}},
                                          {"sentence-token-limit", {"40"}},
                                          {"sentence-ambiguity-limit", {"4"}},
                                          {"strip-unbalanced-quotes", {"true"}}}));
        a->put("mem/english-std.analysis-language-config",
               ostrale_test::config_file({{"sentence-ending-punct", {".", "!", "?"}},
                                          {"sentence-starts", {"and"}},
                                          {"start-bibliography-section", {"references"}},
                                          {"end-bibliography-section", {"Appendix"}},
                                          {"uncapitalized-title-words", {"of"}}}));
        a->put("mem/korean-std.analysis-language-config",
               ostrale_test::config_file({{"sentence-ending-punct", {"."}}}));
        a->put("mem/std.unsupported-config",
               "<tokenize-whitespace><list key=\"other\"><item key=\"true\"/></list></tokenize-whitespace>"
               "<tokenize-ngram-order><list key=\"korean\"><item key=\"2\"/></list></tokenize-ngram-order>");
        // Small limits let a fuzzed document of modest length come out as several segments, which
        // takes the entry function's loop round more than once.
        a->put("mem/std.plaintext-config",
               ostrale_test::config_file({{"maximum-segment-size", {"512"}}, {"paragraphs-in-segment", {"4"}}}));
        return a;
    }();
    return *d;
}

// Every term of the chain and of the normalized graphs; numbers within
// their limits.
void walk(const term_segmentation_interface& w, const document_analysis_interface& a,
          const normalization_interface& n) {
    // Starts may repeat but not go back, since one stretch of text can give several tokens: 5, 5,
    // 7 passes and 5, 4 aborts.
    uint previous_start = 0;
    for (const term* t = w.first_term(); t; t = t->next) {
        // The limit is exclusive, so a table of that many slots can be indexed by term number.
        check(t->number() < w.term_number_limit());
        check(t->start <= t->end);
        check(t->start >= previous_start);
        previous_start = t->start;
        check(t->name().length() > 0);
    }
    for (auto p = a.first_paragraph(); p != a.end_paragraph(); ++p)
        for (const sentence* s = p->first_sentence; s != p->end_sentence; s = s->next) {
            check(s->number() < a.sentence_number_limit());
            // The end token is the one after the sentence's last, so equal pointers would mean a
            // sentence without tokens.
            check(s->first_token != s->end_token);
            // Counts the terms and their alternatives together, anew for each sentence. The cap
            // turns a loop in either kind of link into an abort at the millionth step instead of a
            // hang.
            uint count = 0;
            for (const term* t = n.first_term(s); t; t = t->next)
                for (const term* v = t; v; v = v->alternative) {
                    check(v->number() < n.term_number_limit());
                    check(++count < 1000000);
                }
        }
    // Declared before the iterator that uses it, so it is destroyed after it.
    suballocator arena(1024, 2.0f);
    sentence_iterator it(arena, a);
    for (auto l = a.first_language_setting(); l != a.end_language_setting(); ++l) {
        // The one iterator is set anew for each language setting, and its count starts again with
        // it.
        it.reset(l);
        uint count = 0;
        while (!it.done()) {
            check(it.next_sentence() != nullptr);
            // This bound is inclusive because it holds a count, not a number: under a limit of 3
            // the numbers are 0 to 2, but three sentences may come.
            check(++count <= a.sentence_number_limit());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1) return 0;
    ostrale_test::analysis_data& d = data();
    // The low three bits choose the run: a first byte of 5 turns phrases on, leaves veld off and
    // picks Korean.
    const bool phrases = bytes[0] & 1, veld = bytes[0] & 2;
    const char* language = bytes[0] & 4 ? "korean" : "english";
    byte_array_byte_stream stream(bytes + 1, static_cast<unsigned>(size - 1));
    // What the factory makes goes back through its own delete function. The generator is declared
    // after the stream it reads, so it is gone before the stream is.
    std::unique_ptr<generator_interface, void (*)(generator_interface*)> generator(
        make_plain_text_generator(d.configuration, d.platform, stream, false), &delete_plain_text_generator);
    // Language and encoding are set before the first call of more(), so they hold from the first
    // segment on.
    generator->reset();
    generator->set_language(language);
    generator->set_encoding("utf-8");
    while (generator->more()) {
        ostrale_test::segment_pointer s(make_segment(d.platform), &delete_segment);
        generator->generate_segment(*s);
        // A segment without a language setting is skipped, and the loop goes on with the next.
        if (s->first_language_setting() == s->end_language_setting()) continue;
        // The try covers one segment, so a failure in its analysis still lets the later ones run.
        // Generation lies outside it: a failure thrown there escapes and counts as a crash.
        try {
            // Each stage is built on the one before, and the reverse order of destruction removes
            // the normalization first and the segmentation last.
            ostrale_test::segmentation_pointer w = d.segment_words(*s, phrases, veld);
            ostrale_test::analysis_pointer a = d.analyse(*s, *w);
            std::unique_ptr<normalization_interface, void (*)(normalization_interface*)> n(
                make_case_normalization(d.configuration, *a, nullptr), &delete_case_normalization);
            walk(*w, *a, *n);
        } catch (const failure&) {
            // A failure the stages report is an answer; only crashes and
            // broken results count here.
        }
    }
    return 0;
}
