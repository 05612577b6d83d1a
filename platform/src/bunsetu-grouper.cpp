/*
 * Writes the tags of a morpheme sequence into one text, looks it up in the lexicon from the
 * analyzer start state, and turns marks in the first result into flags on the morphemes. Input and
 * marks grow together, one marks entry per added tag, so counting end markers in the result leads
 * back to the morpheme. Morphemes go in by sentence order before a lookup; group appends an EOS
 * entry of its own.
 */
#include "bunsetu-grouper.h"

namespace ostrale {

bunsetu_grouper::bunsetu_grouper(fsm_lexicon& lexicon)
    : separator(character::tag_open),
      end_marker(character::tag_close),
      c_lexicon(lexicon),
      c_start(fsmindex::name_to_code("analyzer")),
      c_scratch(new char[scratch_size]) {
    input.reserve(512);
    marks.reserve(512);
}

void bunsetu_grouper::add(const char* tag_name) {
    input.push_back(separator);
    input.push_back(character('^'));
    for (const char* p = tag_name; *p; ++p) input.push_back(character(static_cast<uint>(static_cast<int>(*p))));
    input.push_back(end_marker);
    marks.push_back(morph_info{0, 0});
}

void bunsetu_grouper::add_tag(const text& lookup_text) {
    input.insert(input.end(), lookup_text.characters(), lookup_text.characters() + lookup_text.length());
    marks.push_back(morph_info{0, 0});
}

bool bunsetu_grouper::lookup_marks(uint mark, uchar morph_info::*flag) {
    suballocator arena(c_scratch.get(), scratch_size, 1024, 2.0f);
    sequence<text> results(arena);
    const text word(input.data(), static_cast<uint>(input.size()));
    // Only the first result is read, so the walk stops at it: a grammar with
    // many outputs for a long sentence costs no more than one.
    auto first = c_lexicon.lookup(word, c_start, false, true, results.end(), arena);
    if (first == results.end()) return false;
    const text& result = *first;
    size_t k = 0;
    for (uint i = 0; i < result.length(); ++i) {
        const uint c = result.characters()[i].code();
        if (c == character::tag_close) {
            // A mark after the second end marker finds k at 2 and flags marks[1]; one before the
            // first end marker is passed over.
            ++k;
        } else if (c == mark && k > 0 && k - 1 < marks.size()) {
            marks[k - 1].*flag = 1;
        }
    }
    return true;
}

void bunsetu_grouper::group() {
    add("EOS");
    // EOS is the last entry by now, so size - 2 below is the last morpheme the caller added.
    if (!lookup_marks('|', &morph_info::word_end)) {
        // The whole sequence is one word.
        if (marks.size() >= 2) marks[marks.size() - 2].word_end = 1;
        marks[0].head = 1;
    }
}

void bunsetu_grouper::mark_head_word() {
    if (marks.empty()) return;
    if (!lookup_marks('*', &morph_info::head)) marks[0].head = 1;
}

}  // namespace ostrale
