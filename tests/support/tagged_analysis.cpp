/*
 * Builds sentences, terms and tag assignments from "word/TAG" strings and answers the analysis and
 * tagging interfaces from them. make_sentence does the parsing and chaining; add_setting links its
 * sentences along next, and add_alternative hangs one on an existing sentence. Lookups go by
 * number: a sentence's number indexes first_tags and a setting's number indexes setting_first, so
 * these vectors must grow in step with the numbers given out. Everything made lies in the two
 * arenas and lasts as long as the analysis.
 */
#include "tagged_analysis.h"

#include <sstream>

namespace ostrale_test {

using namespace ostrale;

namespace {

text arena_text(suballocator& arena, const std::string& s) {
    // The extra character keeps the request above zero bytes for an empty string; it is not
    // counted in the length. Each byte becomes one character, with no UTF-8 decoding.
    character* c = static_cast<character*>(arena.allocate(static_cast<uint>((s.size() + 1) * sizeof(character))));
    for (size_t i = 0; i < s.size(); ++i) c[i] = character(static_cast<unsigned char>(s[i]));
    return text(c, static_cast<uint>(s.size()));
}

}  // namespace

tagged_analysis::tagged_analysis(platform_interface& platform, bool shared_tags)
    : platform(platform),
      arena(1024, 2.0f),
      tag_arena(1024, 2.0f),
      settings(arena),
      paragraphs(arena),
      shared_tags(shared_tags) {}

tagged_analysis::~tagged_analysis() {}

sequence<language_setting>::iterator tagged_analysis::insert_language_setting_before(
    sequence<language_setting>::iterator position, const language_setting& setting) {
    // After the insertion position still stands behind the new setting, so one step back reaches
    // it.
    position.insert_before(setting);
    return --position;
}

sentence* tagged_analysis::make_sentence(const std::string& words) {
    std::istringstream in(words);
    // Head and tail of two parallel chains, terms and assignments. The first word sets the head,
    // and each later one is hung on the tail's next, which keeps the word order.
    term *first = nullptr, *last = nullptr;
    tag_assignment *first_tag = nullptr, *last_tag = nullptr;
    for (std::string w; in >> w;) {
        // The last slash separates the tag, so "1/2/CD" is the word "1/2" with tag "CD". A word
        // without a slash gets an empty tag.
        size_t slash = w.rfind('/');
        std::string name = slash == std::string::npos ? w : w.substr(0, slash);
        std::string tag = slash == std::string::npos ? std::string() : w.substr(slash + 1);
        text chars = arena_text(arena, name);
        term* t = new (arena.allocate(sizeof(term)))
            term(chars.characters(), chars.length(), term::word_attribute, offset, offset + chars.length(), nullptr,
                 term_count++);
        // One position is left between words: from offset 0, "the/DT cat/NN" gives terms at 0 to 3
        // and 4 to 7, and the next sentence starts at 8.
        offset += chars.length() + 1;
        (last ? last->next : first) = t;
        last = t;
        // This is raw memory with no constructor run, so every field that is read later has to be
        // set by hand below.
        tag_assignment* a = static_cast<tag_assignment*>(tag_arena.allocate(sizeof(tag_assignment)));
        a->next = a->alternative = nullptr;
        if (shared_tags) {
            auto named = tag_texts.find(tag);
            // The map lives as long as the analysis, so equal tags share one text across sentences
            // too, not just within one.
            if (named == tag_texts.end()) named = tag_texts.emplace(tag, arena_text(arena, tag)).first;
            a->tag = named->second;
        } else {
            a->tag = arena_text(arena, tag);
        }
        a->term = t;
        a->number = tag_count++;
        (last_tag ? last_tag->next : first_tag) = a;
        last_tag = a;
    }
    // Taken before the push, so the number is the index of this sentence in both vectors. A
    // sentence without words still gets an entry, with a null first tag.
    uint number = static_cast<uint>(sentences.size());
    sentence* s = new (arena.allocate(sizeof(sentence))) sentence(first, nullptr, false, false, number);
    sentences.push_back(s);
    first_tags.push_back(first_tag);
    return s;
}

std::vector<const sentence*> tagged_analysis::add_setting(const char* language,
                                                          const std::vector<std::string>& words) {
    std::vector<const sentence*> out;
    sentence* previous = nullptr;
    for (const std::string& w : words) {
        sentence* s = make_sentence(w);
        if (previous) previous->next = s;
        previous = s;
        out.push_back(s);
    }
    uint number = static_cast<uint>(setting_first.size());
    // An empty list of sentences still records a null, or the numbers of later settings would no
    // longer match their places.
    setting_first.push_back(out.empty() ? nullptr : out.front());
    settings.end().insert_before(language_setting(language, 0, offset, number));
    return out;
}

const sentence* tagged_analysis::add_alternative(const sentence* s, const std::string& words) {
    sentence* a = make_sentence(words);
    // The alternative is reached only through s, not along next or from its setting, yet it has
    // its own number and so its own tag chain.
    const_cast<sentence*>(s)->alternative = a;
    return a;
}

const sentence* tagged_analysis::first_sentence(sequence_const_setting setting) const {
    // A setting added through insert_language_setting_before makes no entry in setting_first; a
    // number beyond the vector gives null.
    return setting->number() < setting_first.size() ? setting_first[setting->number()] : nullptr;
}

const tag_assignment* tagged_analysis::first_tag_assignment(const sentence* s) const {
    return s->number() < first_tags.size() ? first_tags[s->number()] : nullptr;
}

std::string tagged_analysis::words(const tag_assignment* first, const tag_assignment* end) {
    std::string out;
    // The end assignment is left out. With a null end, or one that is not in the chain, the walk
    // runs to the chain's last word.
    for (const tag_assignment* a = first; a && a != end; a = a->next) {
        if (!out.empty()) out += ' ';
        for (uint i = 0; i < a->term->name().length(); ++i)
            out += static_cast<char>(a->term->name().characters()[i].code());
    }
    return out;
}

}  // namespace ostrale_test
