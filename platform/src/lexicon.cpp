/*
 * Builds a tree of lookup nodes from a lexicon spec and sends words through it. The lexicon
 * constructor has create_spec_lookup recurse over the spec, then owns the finished tree until its
 * own destructor deletes the root. A lookup enters at the root and passes down to the leaves,
 * which insert results into the caller's list; the returned iterator tells the parent whether
 * something was found and where the next child may insert. Finite-state leaves give their lexicon
 * back on destruction, so the platform must outlive the tree. Composition nodes reuse work lists
 * between calls, so a tree serves one lookup at a time.
 */
#include "lexicon.h"

#include "cha-stemmer.h"

#include <cstring>
#include <string>

#include "ostrale-extend.h"

namespace ostrale {

// --- spec_lookup -------------------------------------------------------------------------------

void spec_lookup::add(spec_lookup* child) {
    // Ownership passes at the call, not on success: when growing the array throws, child is
    // already deleted, so a caller must not delete it again.
    try {
        c_children.push_back(child);
    } catch (...) {
        delete child;
        throw;
    }
}

spec_lookup::~spec_lookup() {
    for (uint i = 0; i < c_children.size(); ++i) delete c_children[i];
}

// With the node classes of lexicon.h this comes to 0 at every level: leaves report 0 and inner
// nodes add up only their children, leaving out a composition's work arena.
uint spec_lookup::children_bytes_allocated() const {
    uint total = 0;
    for (uint i = 0; i < c_children.size(); ++i) total += c_children[i]->get_bytes_allocated();
    return total;
}

// --- leaves ------------------------------------------------------------------------------------

namespace {

const char analyzer_start_state[] = "analyzer";
const char no_language_name[] = "no_language";

}  // namespace

simple_fsm_spec_lookup::simple_fsm_spec_lookup(const resource_spec_interface& spec, const char* language,
                                               const char* identifier, platform_implementation& platform)
    : c_platform(platform),
      c_fsm(platform.get_fsm_lexicon(spec, language, identifier)),
      c_key(&spec, &platform.get_memory_allocator(), language, identifier),
      c_start_state_name(analyzer_start_state),
      c_start_state(nonexistent_start_state) {
    // The destructor does not run when the constructor fails: give the
    // finite-state lexicon back here, or it would stay lent for good.
    try {
        c_start_state = c_fsm.get_function_code(c_start_state_name);
        // The throw lands in the outer handler below, which returns the lexicon to the pool before
        // the failure leaves the constructor.
        if (!c_fsm.valid_function_code(c_start_state)) {
            std::string description = std::string("All resources must  be valid with the  start_state_code of \"") +
                                      analyzer_start_state + "\" ";
            throw resource_mangled(description.c_str(), platform.get_spec_identification(spec, language, identifier));
        }
        // Coded as nothing alone, a character codes every word it begins
        // as nothing. A code too long for the buffer is not refused here:
        // such a character is left to the lookup.
        const fsmindex& index = c_fsm.get_index();
        uchar codes[4096];
        for (uint c = 0; c < 256; ++c) {
            const character one(c);
            try {
                // Zero codes for the one-character text marks the character as uncoded. An
                // exception stores false, the cautious value: find() then merely makes the full
                // lookup, whereas a wrong true would hide real results.
                c_uncoded[c] = index.string_to_codes(text(&one, 1), codes, sizeof codes, true,
                                                     index.strict_with_tags()) == 0;
            } catch (...) {
                c_uncoded[c] = false;
            }
        }
    } catch (...) {
        platform.release_fsm_lexicon(c_fsm, c_key.get_spec(), c_key.get_language(), c_key.get_id());
        throw;
    }
}

simple_fsm_spec_lookup::~simple_fsm_spec_lookup() {
    // A destructor may not throw; the pool only refuses an instance it does
    // not hold, which cannot happen to one it lent under this key.
    try {
        c_platform.release_fsm_lexicon(c_fsm, c_key.get_spec(), c_key.get_language(), c_key.get_id());
    } catch (...) {
    }
}

sequence<text>::iterator simple_dict_spec_lookup::lookup(sequence<text>::iterator where, suballocator& arena,
                                                         const text& word) {
    // The dictionary is only pointed to and never released by this node, so it has to stay alive
    // as long as the tree does.
    return c_dictionary->lookup(word, where, arena);
}

// --- combinations ------------------------------------------------------------------------------

sequence<text>::iterator simple_union_spec_lookup::lookup(sequence<text>::iterator where, suballocator& arena,
                                                          const text& word) {
    sequence<text>::iterator first = where;
    // Each child inserts before the first result so far. If child 0 gives a1, a2 and child 1 gives
    // b1, the list reads b1, a1, a2, where. A child that finds nothing returns first unchanged,
    // and duplicates between children are kept.
    for (uint i = 0; i < c_children.size(); ++i) first = c_children[i]->lookup(first, arena, word);
    return first;
}

sequence<text>::iterator priority_union_spec_lookup::lookup(sequence<text>::iterator where, suballocator& arena,
                                                            const text& word) {
    for (uint i = 0; i < c_children.size(); ++i) {
        sequence<text>::iterator first = c_children[i]->lookup(where, arena, word);
        // Getting where itself back is the sign of an empty result, so every node must return
        // exactly that iterator when it inserts nothing. Children after the first successful one
        // are not asked.
        if (first != where) return first;
    }
    return where;
}

composition_spec_lookup::composition_spec_lookup() : c_work(new work_area) {}

sequence<text>::iterator composition_spec_lookup::lookup(sequence<text>::iterator where, suballocator& arena,
                                                         const text& word) {
    // An empty pipeline finds nothing; it does not hand the word through as its own result.
    if (c_children.size() == 0) return where;
    // The renewal must come before the references below are taken, since it destroys both lists
    // along with their arena. The bound is tested only here, so a single lookup may grow past it.
    if (c_work->arena.total_allocated() > work_bound) c_work.reset(new work_area);
    sequence<text>& input = c_work->input;
    sequence<text>& output = c_work->output;
    input.clear();
    output.clear();
    input.push_back(word);
    for (uint i = 0; i < c_children.size(); ++i) {
        output.clear();
        // Inserting at output.end() appends, so the results of one input follow those of the input
        // before it. The returned iterator is not needed, as emptiness is tested after the whole
        // stage. Characters of intermediate results come from the caller's arena too and stay
        // there.
        for (sequence<text>::iterator t = input.begin(); t != input.end(); ++t)
            c_children[i]->lookup(output.end(), arena, *t);
        // Nothing has been inserted into the caller's list yet, so returning where is enough to
        // report an empty result.
        if (output.empty()) {
            input.clear();
            return where;
        }
        // The outputs become the next stage's inputs: swapping the lists'
        // contents by copy keeps both in the work arena.
        input = output;
    }
    uint inserted = 0;
    for (sequence<text>::iterator t = input.begin(); t != input.end(); ++t, ++inserted)
        where.insert_before(text_suballocation(arena, *t).get_text());
    // Since where keeps its place behind the new results, stepping back once per insertion reaches
    // the first: after three insertions, three steps. The input was not empty here, so the result
    // always differs from where, as a priority union above this node requires.
    sequence<text>::iterator first = where;
    while (inserted--) --first;
    // The lists would otherwise hold on to texts whose characters lie in the caller's arena, which
    // may be gone before the next lookup.
    input.clear();
    output.clear();
    return first;
}

// --- lexicon -----------------------------------------------------------------------------------

namespace {

platform_implementation* kit_platform(platform_interface& platform) {
    platform_implementation* kit = dynamic_cast<platform_implementation*>(&platform.get_implementation());
    if (!kit) throw assertion_failure("A lexicon needs the kit's own platform");
    return kit;
}

// The match is exact and case-sensitive; any other spelling gets the ordinary tree.
bool is_cjk_language(const char* language) {
    return std::strcmp(language, "simplified-chinese") == 0 || std::strcmp(language, "traditional-chinese") == 0 ||
           std::strcmp(language, "japanese") == 0;
}

}  // namespace

lexicon::lexicon(platform_interface& platform, const lexicon_spec& spec, const char* language,
                 const char* identifier, const resource_configuration_interface* configuration, bool first_flag,
                 bool second_flag)
    : c_platform(kit_platform(platform)),
      c_configuration(configuration),
      c_language(language),
      c_language_given(language != nullptr),
      c_identifier(identifier),
      root(nullptr),
      c_spec(nullptr) {
    // create_spec_lookup reads the platform, configuration, language and identifier members, so
    // they must be set before this call. The smart pointer holds the tree while the spec is
    // copied: if the copy throws, ~lexicon does not run, and the tree would otherwise leak with
    // its lent lexicons.
    std::unique_ptr<spec_lookup> tree(create_spec_lookup(spec, first_flag, second_flag));
    c_spec = new lexicon_spec(spec);
    root = tree.release();
}

lexicon::~lexicon() {
    delete root;
    delete c_spec;
}

spec_lookup* lexicon::create_spec_lookup(const lexicon_spec& spec, bool first_flag, bool second_flag) {
    // Neither the language nor second_flag changes during the recursion, so this test is decided
    // at the top call. With second_flag set, these languages get the ordinary tree as well.
    if (!second_flag && is_cjk_language(c_language)) {
        // The Chinese and Japanese stemmer lookup replaces the whole tree.
        if (!c_configuration)
            throw assertion_failure("A Chinese or Japanese lexicon needs a resource configuration");
        return make_cha_stemmer_lookup(*c_platform, *c_configuration, c_language.ptr(), c_identifier.ptr(), first_flag);
    }
    if (spec.get_combination_type() != lexicon_spec::simple) {
        // Owning the node here covers a failure among its children: if the third cannot be built,
        // the first two are deleted with the node, and finite-state leaves among them go back to
        // the pool.
        std::unique_ptr<spec_lookup> node;
        switch (spec.get_combination_type()) {
            case lexicon_spec::simple_union:
                node.reset(new simple_union_spec_lookup);
                break;
            case lexicon_spec::priority_union:
                node.reset(new priority_union_spec_lookup);
                break;
            default:  // a composition, like every other value, as the spec prints it
                node.reset(new composition_spec_lookup);
                break;
        }
        // Children are added in spec order, and that order carries meaning: it ranks the children
        // of a priority union and sets the stages of a composition.
        for (sequence<lexicon_spec>::const_iterator child = spec.first_child(); child != spec.end_child(); ++child)
            node->add(create_spec_lookup(*child, first_flag, second_flag));
        return node.release();
    }
    const resource_spec_interface& resource = spec.get_simple_spec();
    // Without a language the leaves are asked for with none, so that they
    // are keyed, and read, as "no_language" like every other such resource.
    const char* leaf_language = c_language.ptr()[0] ? c_language.ptr() : no_language_name;
    switch (resource.get_type()) {
        case resource_spec_interface::ordinary_resource:
            return new simple_fsm_spec_lookup(resource, leaf_language, c_identifier, *c_platform);
        case resource_spec_interface::client_dictionary:
            return new simple_dict_spec_lookup(c_platform->get_dictionary(resource, leaf_language, c_identifier));
        default:
            throw assertion_failure("Only client dictionaries and fsm_lexicons are valid types for lexicon_spec");
    }
}

}  // namespace ostrale
