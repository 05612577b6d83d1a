/*
 * Lets tests query an index file with plain char32_t strings. The constructor loads the index and
 * builds a lexicon on it. A lookup turns the word into kit characters, gathers results in the
 * fixture's arena and converts each one back.
 */
#include "fsm_written.h"

#include "fsm_fixture.h"

namespace ostrale_test {

// The lexicon is built from heap and *index, so both must stay declared before it: members are
// initialised in declaration order.
written_fsm::written_fsm(const std::string& file, const char* name)
    : index(load_fsm(file, name)), lexicon(new ostrale::fsm_lexicon(heap, *index, 1024, 1024, 100)) {}

std::vector<std::u32string> written_fsm::lookup(const std::u32string& word, ostrale::start_state_code code,
                                                bool inverse, bool first_only) {
    ostrale::sequence<ostrale::text> results(arena);
    // ostrale::text gets only a pointer and a length, so this vector has to stay alive and
    // unchanged during the lookup.
    std::vector<ostrale::character> c = kit_chars(word);
    lexicon->lookup(ostrale::text(c.data(), static_cast<ostrale::uint>(c.size())), code, inverse, first_only,
                    results.end(), arena);
    std::vector<std::u32string> out;
    for (ostrale::sequence<ostrale::text>::iterator i = results.begin(); i != results.end(); ++i)
        out.push_back(from_kit(*i));
    return out;
}

std::vector<ostrale::character> kit_chars(const std::u32string& s) {
    std::vector<ostrale::character> out;
    for (char32_t c : s) out.push_back(ostrale::character(static_cast<ostrale::uint>(c)));
    return out;
}

std::u32string from_kit(const ostrale::text& t) {
    std::u32string out;
    for (ostrale::uint i = 0; i < t.length(); ++i) out += static_cast<char32_t>(t.characters()[i].code());
    return out;
}

std::string readable(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        // The tag marks are tested before the ranges, or they would come out as ordinary
        // characters. U+00E9 takes the two-byte form: 0xC0 | 3, then 0x80 | 0x29, giving C3 A9.
        if (c == ostrale_fsm::tag_open)
            out += '<';
        else if (c == ostrale_fsm::tag_close)
            out += '>';
        else if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
            out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
        else
            out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace ostrale_test
