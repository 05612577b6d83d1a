/*
 * Builds grouper grammars as a tree of byte nodes inside an fsm_fixture. The constructor sets the
 * tag codes, which must be there before a pattern or context asks for the bytes of a name.
 * Patterns grow from arcs(), and contexts grow from the node a pattern returns.
 */
#include "grouper_fixture.h"

#include <sstream>

namespace ostrale_test {

bytes spell_tags(const fsm_fixture& f, const std::string& tags) {
    bytes out;
    std::istringstream in(tags);
    for (std::string t; in >> t;) {
        bytes b = f.tag(t);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// An empty b returns the starting node itself, so a context with no tags ends on its marker node.
fsm_node& spell(fsm_node& from, const bytes& b) {
    fsm_node* c = &from;
    for (ostrale::uchar x : b) c = &c->child(x);
    return *c;
}

std::vector<ostrale::character> tag_chars(const std::string& tags) {
    std::vector<ostrale::character> out;
    std::istringstream in(tags);
    for (std::string t; in >> t;) {
        out.push_back(ostrale::character::tag_open);
        for (char c : t) out.push_back(static_cast<ostrale::uchar>(c));
        out.push_back(ostrale::character::tag_close);
    }
    return out;
}

grouper_grammar::grouper_grammar(bool with_end) {
    f.with_end = with_end;
    f.threshold = 0x40;
    // The high bytes repeat the grouper_class markers, for example 0x2400 for left = 0x24; change
    // both together.
    f.extra_diacritics = {{"*TYPE*", 0x2000},
                          {"*LEFT*", 0x2400},
                          {"*RIGHT*", 0x2800},
                          {"*LEFT-NOT*", 0x3400},
                          {"*RIGHT-NOT*", 0x3800}};
    f.extra_tags = {{"DET", 0xC800}, {"P", 0xCC00}, {"PUNCT", 0xCC01},
                    {"NP", 0xD000},  {"AP", 0xD001}, {"PP", 0xD400}};
    f.machines[12].cls = fsm_class::filler;
}

// The final flag is assigned on every call, so spelling the same pattern again replaces the
// earlier flag.
fsm_node& grouper_grammar::pattern(const std::string& tags, const std::string& type, bool final) {
    fsm_node& t = spell(spell(arcs(), spell_tags(f, tags)).child(grouper_class::type), f.tag(type));
    t.final = final;
    return t;
}

fsm_node& grouper_grammar::context(fsm_node& at, ostrale::uchar marker, const std::string& tags, bool final) {
    fsm_node& c = spell(at.child(marker), spell_tags(f, tags));
    c.final = final;
    return c;
}

}  // namespace ostrale_test
