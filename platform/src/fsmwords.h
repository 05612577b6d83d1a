// The word form of a decoded machine: every input the forward walk relates
// to a result, in a minimal deterministic automaton over its codes laid out
// as a double array, each word's results kept as rules over the word's own
// codes (drop so many codes from its end, add these). A lookup reads one
// slot per code and never backtracks, where the walk tries every choice
// point the machine leaves along the word.
//
// It is built when the index loads, from the walk itself: the inputs the
// machine can accept are enumerated (a superset: every arc the walk could
// take), and each is walked to find its results, so the word form gives
// the walk's results in the walk's order by construction. A machine whose
// enumeration, walks or form would grow beyond bounds proportional to the
// machine, or whose building would hold more than its budget at once,
// keeps none, and its lookups take the walk; so does a machine with a word
// or a result longer than fsm_word_form::longest codes.
#ifndef OSTRALE_FSMWORDS_H
#define OSTRALE_FSMWORDS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "fsmread.h"

namespace ostrale {

class fsm_word_form {
public:
    // The results the forward walk of the machine gives for the codes of
    // input (up to its 0), with room enough for the walk; inserted before
    // where in the walk's order, only the first when first_only. Returns
    // the first inserted, or where when there is none.
    sequence<text>::iterator lookup(const fsmindex& index, const uchar* input, suballocator& arena,
                                    const sequence<text>::iterator& where, bool first_only) const {
        uint b = s_root;
        const uint* const slots = s_slots.data();
        const uchar* p = input;
        for (uint c; (c = *p) != 0; ++p) {
            const uint symbol = s_symbol[c], v = slots[b + symbol];
            if ((v & 0xFF) != symbol) return where;
            b = v >> 8;
        }
        const uint list = word_end(b);
        if (list == 0) return where;
        return emit(index, input, static_cast<uint>(p - input), list - 1, arena, where, first_only);
    }

    // The most codes a word or a result of a word form has: a machine that
    // relates a longer word, or a word to a longer result, keeps none.
    static constexpr uint longest = 255;

    // The same for a word's characters, coded as the lexicon codes them for
    // a forward lookup (string_to_codes with the end symbols), read as they
    // are coded. False, with nothing done, when one of them needs the
    // general coding (beyond 255, the tag opener, more than one code).
    bool lookup(const fsmindex& index, const text& word, suballocator& arena, const sequence<text>::iterator& where,
                bool first_only, sequence<text>::iterator& found) const {
        const character* w = word.characters();
        const uint n = word.length();
        if (n == 0 || n > longest || !s_characters) return false;
        uchar codes[longest + 8];
        const uint* const slots = s_slots.data();
        uint b = s_root;
        for (uint i = 0; i < n; ++i) {
            const uint c = w[i].code();
            const uint symbol = c < 256 ? s_char_symbol[c] : 0;
            if (symbol == 0) return false;
            const uint v = slots[b + symbol];
            if ((v & 0xFF) != symbol) return missed(w, i + 1, n, where, found);
            codes[i] = s_char_code[c];
            b = v >> 8;
        }
        uint length = n;
        for (const uchar* e = s_end; *e; ++e) {
            const uint symbol = s_symbol[*e], v = slots[b + symbol];
            if ((v & 0xFF) != symbol) return missed(w, n, n, where, found);
            codes[length++] = *e;
            b = v >> 8;
        }
        const uint list = word_end(b);
        if (list == 0) return missed(w, n, n, where, found);
        codes[length] = 0;
        found = emit(index, codes, length, list - 1, arena, where, first_only, n);
        return true;
    }

    // The most bytes the building of a word form holds at once (the
    // decoded form aside), for an index of an FSM block of this length: a
    // machine whose building would hold more keeps none.
    static uint64_t build_budget(uint fsm_length);

    size_t memory_bytes() const {
        return 4 * (s_slots.size() + s_rules.size()) + s_tails.size() + sizeof(character) * s_tail_text.size() +
               sizeof s_char_symbol + sizeof s_char_code + 256;
    }

private:
    friend class fsm_word_builder;
    fsm_word_form() = default;

    // A word that is no word of the machine: none, unless a character after
    // the mismatch needs the general coding, which may refuse the word.
    bool missed(const character* w, uint from, uint n, const sequence<text>::iterator& where,
                sequence<text>::iterator& found) const {
        for (uint i = from; i < n; ++i) {
            const uint c = w[i].code();
            if (c >= 256 || s_char_symbol[c] == 0) return false;
        }
        found = where;
        return true;
    }

    // The rule list + 1 of the word that ends at the state of base b, or 0
    // when none does.
    uint word_end(uint b) const {
        const uint v = s_slots[b];
        return v != 0 && (v & 0xFF) == 0 ? v >> 8 : 0;
    }

    // The results of a word whose codes are input, the first singles of
    // them each a character's one code.
    sequence<text>::iterator emit(const fsmindex& index, const uchar* input, uint length, uint list,
                                  suballocator& arena, const sequence<text>::iterator& where, bool first_only,
                                  uint singles = 0) const;

    // Per character below 256, coded as one code: its symbol (no_symbol when
    // the automaton never reads it or the character has no code) and that
    // code; a symbol of 0 sends the word the general way. The codes a
    // forward lookup adds after a word, up to a 0. Whether the characters
    // are read this way at all.
    uchar s_char_symbol[256];
    uchar s_char_code[256];
    uchar s_end[8];
    bool s_characters = false;
    // The symbol of each code, from 1; no_symbol, which no slot has, for a
    // code the automaton never reads.
    static constexpr uint no_symbol = 255;
    uchar s_symbol[256];
    // A slot: its label in the low 8 bits (the code's symbol, or 0 for the
    // end of a word), above them the base of the state the code leads to, or for
    // the end of a word its rule list + 1. A state's codes are at its base
    // + symbol; no two states share a base, so the label alone tells whose
    // slot it is. Free slots are 0.
    std::vector<uint> s_slots;
    uint s_root = 0;
    // A rule list: its number of rules, then for each the codes dropped
    // from the word's end, where its added codes start in s_tails, how
    // many there are, and where their characters start in s_tail_text + 1
    // (0 when they are not all plain characters).
    static constexpr uint rule_size = 4;
    std::vector<uint> s_rules;
    std::vector<uchar> s_tails;
    std::vector<character> s_tail_text;
};

class fsm_decoded_form;

// Builds the word form of a decoded machine, or gives null when it does not
// qualify (never throws).
std::unique_ptr<const fsm_word_form> build_word_form(const fsmindex& index, const fsm_decoded_form& form,
                                                     uint machine) noexcept;

}  // namespace ostrale

#endif
