// Random word lists and pairs through the index writer, then the round trip:
// the kit's reader loads the file and every entry gives exactly its
// analyses, only the first of them when a transducer's lookup asks for the
// first only, and a prefix that is no entry gives none (the lexicon's
// forward lookups take a machine's word form when it has one). Byte 0 picks
// an acceptor or a transducer (and the long form); then entries follow,
// each a length byte and that many symbol bytes, for the word (or upper
// text) and its tags (or lower text; a word's tag count byte from 0xF0 on
// gives it 4 to 19 tags). Symbol bytes map to letters of
// several charset blocks and to tags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fsm_writer.h"
#include "fsm_written.h"

namespace {

const char32_t letters[] = {U'a', U'b', U'c', U'e', U'n', U's', U'\u00e9', U'\u00df', U'\u0431', U'\u0436',
                            U'\u4e00', U'\u4e2d', U'-', U' ', U'Z', U'1'};

std::u32string tag(unsigned n) {
    return std::u32string(1, ostrale_fsm::tag_open) + U"T" + std::u32string(1, char32_t(U'A' + n % 20)) +
           std::u32string(1, ostrale_fsm::tag_close);
}

struct reader {
    const uint8_t* data;
    size_t size, at;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

// A text of symbol bytes: a letter, or (with tags allowed) a tag.
std::u32string text_of(reader& r, bool tags) {
    std::u32string t;
    for (unsigned n = r.next() % 12; n > 0 && r.more(); --n) {
        uint8_t b = r.next();
        if (tags && b >= 0xE0)
            t += tag(b);
        else
            t += letters[b % 16];
    }
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    reader r{data, size, 1};
    bool transducer = data[0] & 1;
    ostrale_fsm::fsm_writer w(transducer ? ostrale_fsm::fsm_kind::transducer : ostrale_fsm::fsm_kind::acceptor);
    if (data[0] & 2) w.use_long_form();
    std::map<std::u32string, std::set<std::u32string>> expected;
    for (int entries = 0; r.more() && entries < 64; ++entries) {
        std::u32string upper = text_of(r, transducer);
        if (transducer) {
            std::u32string lower = text_of(r, true);
            w.add_pair(12, upper, lower);
            expected[upper].insert(lower);
        } else {
            std::vector<std::u32string> tags;
            const uint8_t count = r.next();  // from 0xF0 on: many tags, as a tagger's lexicon has
            for (unsigned n = count >= 0xF0 ? 4 + (count & 15) : 1 + count % 3; n > 0; --n) {
                std::u32string t = tag(r.next());
                tags.push_back(t.substr(1, t.size() - 2));
                expected[upper].insert(t);
            }
            w.add_word(12, upper, tags);
        }
    }
    ostrale_test::written_fsm m(w.build());
    for (const auto& e : expected) {
        std::vector<std::u32string> got = m.lookup(e.first);
        std::set<std::u32string> as_set(got.begin(), got.end());
        if (as_set != e.second || got.size() != as_set.size()) std::abort();
        if (transducer &&
            m.lookup(e.first, 12, false, true) != std::vector<std::u32string>(got.begin(), got.begin() + 1))
            std::abort();
        for (size_t n = 1; n < e.first.size(); ++n) {
            const std::u32string prefix = e.first.substr(0, n);
            const size_t open = prefix.rfind(ostrale_fsm::tag_open), close = prefix.rfind(ostrale_fsm::tag_close);
            if (open != std::u32string::npos && (close == std::u32string::npos || close < open)) continue;  // half a tag
            if (!expected.count(prefix) && !m.lookup(prefix).empty()) std::abort();
        }
    }
    return 0;
}
