// The grouper walk of a fixed noun-phrase grammar (loops, a table, left and
// right contexts, negative ones among them) over a tag string made from the
// input: each byte picks a tag, some unknown to the grammar, one with an
// empty name; a byte of 0xFF leaves the last tag unclosed. The groups must
// lie inside the string, come in order of their first tag, and never
// overlap within one type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fsmlexicon.h"
#include "grouper_fixture.h"

namespace {

using ostrale_test::fsm_node;
using ostrale_test::spell;
namespace gc = ostrale_test::grouper_class;

ostrale_test::fsm_fixture grammar() {
    ostrale_test::grouper_grammar g(true);
    // NP: DET? ADJ* N+, the loops are references back to named lists.
    fsm_node& det = g.arcs().child(gc::det);
    det.list_name = "adjectives";
    det.child(g.f.tag("ADJ")[0]).list_of = "adjectives";
    fsm_node& noun = det.child(g.f.tag("N")[0]);
    noun.list_name = "nouns";
    noun.child(g.f.tag("N")[0]).list_of = "nouns";
    spell(noun.child(gc::type), g.f.tag("NP")).final = true;
    g.arcs().child(g.f.tag("ADJ")[0]).list_of = "adjectives";
    g.arcs().child(g.f.tag("N")[0]).list_of = "nouns";
    // PP: P DET N, when not followed by N; AP: ADJ ADJ after DET or at
    // the start, when V follows.
    g.context(g.pattern("P DET N", "PP", false), gc::right_not, "N");
    fsm_node& ap = g.pattern("ADJ ADJ", "AP", false);
    g.context(g.context(ap, gc::left, "DET", false), gc::right, "V");
    ap.child(gc::left).child(ostrale_test::fsm_class::end).final = true;
    // A table of arcs after PUNCT: PUNCT N, and PUNCT DET N unless P is
    // before it.
    fsm_node& table = spell(g.arcs(), g.f.tag("PUNCT")).add(ostrale_test::fsm_class::tablelabel);
    spell(table.add(g.f.tag("N")[0]).child(gc::type), g.f.tag("NP")).final = true;
    g.context(spell(table.add(gc::det).child(g.f.tag("N")[0]).child(gc::type), g.f.tag("NP")), gc::left_not, "P");
    return g.f;
}

struct machine {
    machine() : index(ostrale_test::load_fsm(grammar().build(), "fuzz.grouper")), lexicon(heap, *index, 16, 16, 4) {}
    ostrale::new_delete_memory_allocator heap;
    std::unique_ptr<ostrale::fsmindex> index;
    ostrale::fsm_lexicon lexicon;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static machine m;
    static const char* const names[] = {"DET", "ADJ", "N", "V", "P", "PL", "PUNCT", "FOO", ""};
    std::vector<ostrale::character> tags;
    unsigned count = 0;
    bool unclosed = false;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            unclosed = true;
            break;
        }
        tags.push_back(ostrale::character::tag_open);
        for (const char* c = names[data[i] % 9]; *c; ++c) tags.push_back(static_cast<unsigned char>(*c));
        tags.push_back(ostrale::character::tag_close);
        ++count;
    }
    if (unclosed && !tags.empty()) tags.pop_back();
    ostrale::suballocator arena(1024, 2.0f);
    ostrale::sequence<ostrale::group_struct> groups(arena);
    try {
        m.lexicon.grouper_lookup(ostrale::text(tags.data(), static_cast<unsigned>(tags.size())), 12, false,
                                 groups.end(), arena);
    } catch (const ostrale::wrong_tag_syntax&) {
        if (!unclosed) std::abort();
        return 0;
    }
    if (unclosed && count) std::abort();
    std::map<std::vector<unsigned>, unsigned> type_end;
    unsigned last_start = 0;
    for (ostrale::sequence<ostrale::group_struct>::iterator g = groups.begin(); g != groups.end(); ++g) {
        if (!(g->start < g->end && g->end <= count && g->start >= last_start)) std::abort();
        last_start = g->start;
        std::vector<unsigned> name;
        for (unsigned i = 0; i < g->name.length(); ++i) name.push_back(g->name.characters()[i].code());
        unsigned& end = type_end[name];
        if (g->start < end) std::abort();
        end = g->end;
    }
    return 0;
}
