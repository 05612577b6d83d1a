// Part-of-speech tagging of the general path, and its factory.
#include "tagger.h"

#include "cha-tagger.h"

#include <algorithm>
#include <new>
#include <string>

#include "hmm.h"
#include "lexicon.h"
#include "ostrale-extend.h"
#include "tokenization.h"

namespace ostrale {

namespace {

const char* first_language(const document_analysis_interface& analysis) {
    return leading_language_setting(analysis)->language();
}

// What the construction borrowed from the platform's pools; given back in
// the order workspace, tagger lexicon, guesser lexicon, also when the
// construction fails.
class borrowed_resources {
public:
    borrowed_resources(platform_implementation& platform, const resource_configuration_interface& config,
                       const char* language, const char* encoding)
        : s_platform(platform),
          s_config(config),
          s_language(language),
          s_encoding(encoding),
          tagger(nullptr),
          guesser(nullptr),
          workspace(nullptr) {}
    borrowed_resources(const borrowed_resources&) = delete;
    borrowed_resources& operator=(const borrowed_resources&) = delete;
    // On the way out of a failure: a second failure while giving back must
    // not end the program, and the first one is the caller's to see.
    ~borrowed_resources() {
        try {
            give_back();
        } catch (...) {
        }
    }

    void borrow(bool disambiguate) {
        tagger = &s_platform.get_lexicon(s_config.tagger_lexicon(), s_language, s_encoding, false);
        guesser = &s_platform.get_lexicon(s_config.tagger_guesser(), s_language, s_encoding, false);
        if (disambiguate) workspace = &s_platform.get_hmm_activation(s_config.hmm(), s_language, s_encoding);
    }

    void give_back() {
        if (hmm_activation* w = workspace) {
            workspace = nullptr;
            s_platform.release_hmm_activation(*w, s_config.hmm(), s_language, s_encoding);
        }
        if (lexicon* t = tagger) {
            tagger = nullptr;
            s_platform.release_lexicon(*t);
        }
        if (lexicon* g = guesser) {
            guesser = nullptr;
            s_platform.release_lexicon(*g);
        }
    }

private:
    platform_implementation& s_platform;
    const resource_configuration_interface& s_config;
    const char* s_language;
    const char* s_encoding;

public:
    lexicon* tagger;
    lexicon* guesser;
    hmm_activation* workspace;
};

// A chain of tag assignments through one of their links.
template <tag_assignment* tag_assignment::*link>
struct assignment_chain {
    void append(tag_assignment* a) {
        if (last)
            last->*link = a;
        else
            first = a;
        last = a;
    }
    tag_assignment* first = nullptr;
    tag_assignment* last = nullptr;
};

text default_tag_text(suballocator& arena) { return text_suballocation(arena, "Nn").get_text(); }

}  // namespace

text tag_text_of(const text& output) {
    const uint n = output.length();
    const character* c = output.characters();
    uint start = 0;
    for (uint i = 0; i < n; ++i)
        if (c[i].code() == character::tag_open) {
            start = i + 1;
            break;
        }
    uint end = n;
    for (uint i = 0; i < n; ++i)
        if (c[i].code() == character::tag_close) {
            end = i;
            break;
        }
    // A close before the open leaves no tag inside the output.
    if (end < start) end = start;
    return text(c + start, end - start);
}

text main_tag_of(const text& tag_text) {
    uint n = 0;
    while (n < tag_text.length() && tag_text.characters()[n].code() != '+') ++n;
    return text(tag_text.characters(), n);
}

part_of_speech_tagging_implementation::part_of_speech_tagging_implementation(
    const resource_configuration_interface& config, const document_analysis_interface& analysis,
    const normalization_interface& normalization, const char* encoding, bool disambiguate, bool record_found)
    : s_platform(dynamic_cast<platform_implementation&>(analysis.get_platform().get_implementation())),
      s_analysis(analysis),
      s_arena(1024, 2.0f),
      s_normalization(normalization),
      s_tagger_lexicon(nullptr),
      s_guesser_lexicon(nullptr),
      s_workspace(nullptr),
      s_first_tag_assignments(analysis.sentence_number_limit(), nullptr),
      s_visited(analysis.sentence_number_limit(), false),
      s_count(0),
      s_disambiguate(disambiguate),
      s_record_found(record_found),
      s_default_tag(default_tag_text(s_arena)),
      s_scratch() {
    if (analysis.first_language_setting() == analysis.end_language_setting())
        throw assertion_failure("Document analysis must contain at least one language setting");
    const char* language = first_language(analysis);
    borrowed_resources borrowed(s_platform, config, language, encoding);
    borrowed.borrow(disambiguate);
    s_tagger_lexicon = borrowed.tagger;
    s_guesser_lexicon = borrowed.guesser;
    s_workspace = borrowed.workspace;
    s_scratch.reset(new suballocator(1024, 2.0f));
    try {
        for (sequence<language_setting>::const_iterator setting = analysis.first_language_setting();
             setting != analysis.end_language_setting(); ++setting)
            tag_graph(analysis.first_sentence(setting), setting);
    } catch (...) {
        s_scratch.reset();
        s_tagger_lexicon = s_guesser_lexicon = nullptr;
        s_workspace = nullptr;
        throw;
    }
    s_scratch.reset();
    s_tagger_lexicon = s_guesser_lexicon = nullptr;
    s_workspace = nullptr;
    s_terms.clear();
    s_terms.shrink_to_fit();
    borrowed.give_back();
}

part_of_speech_tagging_implementation::~part_of_speech_tagging_implementation() {}

const tag_assignment* part_of_speech_tagging_implementation::first_tag_assignment(const sentence* s) const {
    if (!s || s->number() >= s_first_tag_assignments.size()) return nullptr;
    return s_first_tag_assignments[s->number()];
}

bool part_of_speech_tagging_implementation::found(const tag_assignment* a) const {
    return s_record_found && a && a->number < s_found.size() && s_found[a->number];
}

// Depth-first pre-order without recursion (a next chain is as long as the
// document): a sentence, everything reachable through its next link, then
// through its alternative link.
void part_of_speech_tagging_implementation::tag_graph(const sentence* first,
                                                      sequence<language_setting>::const_iterator setting) {
    const sentence* const end = s_analysis.end_sentence(setting);
    std::vector<const sentence*> pending;
    pending.push_back(first);
    while (!pending.empty()) {
        const sentence* s = pending.back();
        pending.pop_back();
        if (!s || s == end || s->number() >= s_visited.size() || s_visited[s->number()]) continue;
        s_first_tag_assignments[s->number()] = s_disambiguate ? tag_sentence_and_disambiguate(*s) : tag_sentence(*s);
        s_visited[s->number()] = true;
        if (s->alternative && s->alternative != end) pending.push_back(s->alternative);
        if (s->next && s->next != end) pending.push_back(s->next);
    }
}

void part_of_speech_tagging_implementation::renew_scratch_when_full() {
    if (s_scratch->total_allocated() > scratch_bound) s_scratch.reset(new suballocator(1024, 2.0f));
}

bool part_of_speech_tagging_implementation::look_up_spellings(const term& t, lexicon& l, candidates& out) {
    suballocator& outputs_arena = s_disambiguate ? *s_scratch : s_arena;
    sequence<text> results(*s_scratch);
    bool any = false;
    for (const term* spelling = &t; spelling; spelling = spelling->alternative) {
        results.clear();
        l.root->lookup(results.end(), outputs_arena, spelling->name());
        if (results.empty()) continue;
        any = true;
        s_spelling.clear();
        for (sequence<text>::iterator i = results.begin(); i != results.end(); ++i) s_spelling.push_back(*i);
        std::sort(s_spelling.begin(), s_spelling.end());
        s_spelling.erase(std::unique(s_spelling.begin(), s_spelling.end()), s_spelling.end());
        // A later spelling's outputs go before the earlier ones'.
        out.outputs.insert(out.outputs.begin(), s_spelling.begin(), s_spelling.end());
    }
    return any;
}

void part_of_speech_tagging_implementation::tag_term(const term& t, candidates& out) {
    out.outputs.clear();
    out.tags.clear();
    out.found = look_up_spellings(t, *s_tagger_lexicon, out);
    if (!out.found) look_up_spellings(t, *s_guesser_lexicon, out);
    for (const text& output : out.outputs) out.tags.push_back(tag_text_of(output));
}

tag_assignment* part_of_speech_tagging_implementation::make_assignment(const text& tag, const term& t) {
    tag_assignment* a = static_cast<tag_assignment*>(s_arena.allocate(static_cast<uint>(sizeof(tag_assignment))));
    a->next = nullptr;
    a->alternative = nullptr;
    a->tag = main_tag_of(tag);
    a->term = &t;
    a->number = s_count++;
    return a;
}

tag_assignment* part_of_speech_tagging_implementation::tag_sentence(const sentence& s) {
    if (s_terms.empty()) s_terms.resize(1);
    candidates& c = s_terms[0];
    assignment_chain<&tag_assignment::next> terms;
    for (const term* t = s_normalization.first_term(&s); t && t != s_normalization.end_term(&s); t = t->next) {
        tag_term(*t, c);
        if (c.tags.empty()) c.tags.push_back(s_default_tag);
        assignment_chain<&tag_assignment::alternative> tags;
        for (const text& tag : c.tags) {
            s_found.push_back(c.found);
            tags.append(make_assignment(tag, *t));
        }
        terms.append(tags.first);
    }
    renew_scratch_when_full();
    return terms.first;
}

tag_assignment* part_of_speech_tagging_implementation::tag_sentence_and_disambiguate(const sentence& s) {
    s_workspace->reset();
    uint n = 0;
    const term* end = s_normalization.end_term(&s);
    for (const term* t = s_normalization.first_term(&s); t && t != end; t = t->next, ++n) {
        if (s_terms.size() <= n) s_terms.resize(n + 1);
        candidates& c = s_terms[n];
        tag_term(*t, c);
        s_found.push_back(c.found);
        s_workspace->load(c.tags);
    }
    s_workspace->disambiguate();
    assignment_chain<&tag_assignment::next> terms;
    uint i = 0;
    for (const term* t = s_normalization.first_term(&s); t && t != end && i < n; t = t->next, ++i) {
        const text chosen = s_workspace->tag_assignment(i);
        const uint number = s_count;
        if (s_record_found && s_found[number]) {
            const std::vector<text>::size_type k = s_terms[i].tags.size();
            bool among = false;
            for (std::vector<text>::size_type j = 0; j < k && !among; ++j) among = s_terms[i].tags[j] == chosen;
            if (!among) s_found[number] = false;
        }
        terms.append(make_assignment(chosen, *t));
    }
    renew_scratch_when_full();
    return terms.first;
}

tagging_interface* make_part_of_speech_tagging(const resource_configuration_interface& config,
                                               const document_analysis_interface& analysis,
                                               const normalization_interface& normalization, const char* encoding,
                                               bool disambiguate, bool record_found) {
    if (analysis.first_language_setting() == analysis.end_language_setting())
        throw assertion_failure("Document analysis must contain at least one language setting");
    const char* language = first_language(analysis);
    if (takes_cjk_path(language)) return new cha_tagger(config, analysis, normalization, encoding);
    if (char_ptr_utils::char_ptr_equal(language, "korean")) disambiguate = false;
    return new part_of_speech_tagging_implementation(config, analysis, normalization, encoding, disambiguate,
                                                     record_found);
}

void delete_part_of_speech_tagging(tagging_interface* tagging) { delete tagging; }

}  // namespace ostrale
