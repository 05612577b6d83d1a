/*
 * Takes word forms and their stems to one common spelling, gathers them in a sorted table and
 * writes the table as a transducer. Every lookup and insertion passes through stemmer_form, so a
 * caller may give any spelling and still meet the entry stored for it. The sorted map and sets
 * make build independent of the order in which pairs were added.
 */
#include "stemmer_source.h"

#include "fsm_writer.h"

namespace ostrale_data {

namespace {

// The base letter and the combining mark of U+00C0..U+00FF, as the kit's
// decoder splits them; 0 for the characters it leaves whole.
struct split_letter {
    char32_t base, mark;
};
const split_letter kLatin1[64] = {
    {'A', 0x300}, {'A', 0x301}, {'A', 0x302}, {'A', 0x303}, {'A', 0x308}, {'A', 0x30A}, {0, 0},       {'C', 0x327},
    {'E', 0x300}, {'E', 0x301}, {'E', 0x302}, {'E', 0x308}, {'I', 0x300}, {'I', 0x301}, {'I', 0x302}, {'I', 0x308},
    {0, 0},       {'N', 0x303}, {'O', 0x300}, {'O', 0x301}, {'O', 0x302}, {'O', 0x303}, {'O', 0x308}, {0, 0},
    {0, 0},       {'U', 0x300}, {'U', 0x301}, {'U', 0x302}, {'U', 0x308}, {'Y', 0x301}, {0, 0},       {0, 0},
    {'a', 0x300}, {'a', 0x301}, {'a', 0x302}, {'a', 0x303}, {'a', 0x308}, {'a', 0x30A}, {0, 0},       {'c', 0x327},
    {'e', 0x300}, {'e', 0x301}, {'e', 0x302}, {'e', 0x308}, {'i', 0x300}, {'i', 0x301}, {'i', 0x302}, {'i', 0x308},
    {0, 0},       {'n', 0x303}, {'o', 0x300}, {'o', 0x301}, {'o', 0x302}, {'o', 0x303}, {'o', 0x308}, {0, 0},
    {0, 0},       {'u', 0x300}, {'u', 0x301}, {'u', 0x302}, {'u', 0x308}, {'y', 0x301}, {0, 0},       {'y', 0x308},
};

}  // namespace

std::u32string stemmer_form(const std::u32string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // A base of 0 marks a character kept whole: é (U+00E9) becomes e and U+0301, while ×
        // (U+00D7) passes unchanged.
        if (c >= 0xC0 && c <= 0xFF && kLatin1[c - 0xC0].base) {
            out += kLatin1[c - 0xC0].base;
            out += kLatin1[c - 0xC0].mark;
        } else {
            out += c;
        }
    }
    // Lowering comes after the split, so É ends as e and U+0301; a capital left whole, such as Æ,
    // keeps its case.
    for (char32_t& c : out)
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return out;
}

void stem_table::add(const std::u32string& form, const std::u32string& stem) {
    // The set reports whether the stem was new, which keeps s_pairs equal to the sum of the set
    // sizes.
    if (s_stems[stemmer_form(form)].insert(stemmer_form(stem)).second) ++s_pairs;
}

bool stem_table::has(const std::u32string& form) const { return s_stems.count(stemmer_form(form)) != 0; }

// The pointer leads into the table itself and must not outlive it; null means an unknown form.
const std::set<std::u32string>* stem_table::stems_of(const std::u32string& form) const {
    auto it = s_stems.find(stemmer_form(form));
    return it == s_stems.end() ? nullptr : &it->second;
}

std::string stem_table::build(const progress_fn& progress) const {
    ostrale_fsm::fsm_writer writer(ostrale_fsm::fsm_kind::transducer);
    const unsigned analyzer = ostrale_fsm::start_code_of("analyzer");
    size_t done = 0;
    for (const auto& e : s_stems) {
        for (const std::u32string& stem : e.second) writer.add_pair(analyzer, e.first, stem);
        if (progress && ++done % 4096 == 0) progress(done, s_stems.size());
    }
    std::string bytes = writer.build();
    if (progress) progress(s_stems.size(), s_stems.size());
    return bytes;
}

}  // namespace ostrale_data
