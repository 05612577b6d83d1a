// Grouper grammars for the tests, the fuzz target and the benchmark, written
// with the finite-state fixture writer: patterns of tags, *TYPE* and a group
// type, with context conditions below a type. The markers are classes below
// the diacritic threshold 0x40, so the filler byte and every tag are above it.
//   tags: those of fsm_fixture, and DET (0xC8, 0), P (0xCC, 0), PUNCT (0xCC, 1);
//   group types: NP (0xD0, 0), AP (0xD0, 1), PP (0xD4, 0).
#ifndef OSTRALE_TEST_GROUPER_FIXTURE_H
#define OSTRALE_TEST_GROUPER_FIXTURE_H

#include <string>
#include <vector>

#include "fsm_fixture.h"

namespace ostrale_test {

namespace grouper_class {
const ostrale::uchar type = 0x20, left = 0x24, right = 0x28, left_not = 0x34, right_not = 0x38, det = 0xC8,
                     p = 0xCC;
}

// The code bytes of tags written as names between blanks ("DET ADJ N").
bytes spell_tags(const fsm_fixture& f, const std::string& tags);
// Follows (making them where absent) the nodes spelling b from a node.
fsm_node& spell(fsm_node& from, const bytes& b);
// Tags written as names between blanks, as the characters of a tag string.
std::vector<ostrale::character> tag_chars(const std::string& tags);

struct grouper_grammar {
    explicit grouper_grammar(bool with_end = false);

    // The node whose children are the pattern arcs.
    fsm_node& arcs() { return f.machines[12].child(fsm_class::tagsep); }

    // The pattern's tags, *TYPE* and the type's chain; returns the chain's
    // last node, final unless contexts are to follow it.
    fsm_node& pattern(const std::string& tags, const std::string& type, bool final = true);

    // A context below a type's chain node (or below a context's last node):
    // the marker, then the tags; the last node final unless more follows.
    fsm_node& context(fsm_node& at, ostrale::uchar marker, const std::string& tags, bool final = true);

    fsm_fixture f;
};

}  // namespace ostrale_test

#endif
