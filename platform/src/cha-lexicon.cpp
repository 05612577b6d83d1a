/*
 * Turns a lexicon spec into a tree of lookup nodes and answers prefix lookups through it.
 * cha_lexicon's constructor calls create_cha_spec_lookup, which recurses over union specs and
 * makes a leaf for each simple one from tables the platform supplies. A lookup then enters at the
 * root, and the leaves append their morphs to the caller's list. Each node deletes its children,
 * so deleting the root frees the whole tree.
 */
#include "cha-lexicon.h"

#include <memory>

namespace ostrale {

// Ownership passes even on failure: if the array cannot grow, child is deleted before the
// exception goes on, so the caller must not delete it again.
void cha_spec_lookup::add(cha_spec_lookup* child) {
    try {
        c_children.push_back(child);
    } catch (...) {
        delete child;
        throw;
    }
}

cha_spec_lookup::~cha_spec_lookup() {
    for (uint i = 0; i < c_children.size(); ++i) delete c_children[i];
}

uint simple_pat_spec_lookup::lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) {
    return c_lexicon.lookup(text, length, out, arena);
}

// The dictionary is borrowed, not owned, and must outlive this node.
uint simple_dict_cha_spec_lookup::lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) {
    return c_dictionary->lookup(text, length, out, arena);
}

// No duplicates are removed: an entry found by two children appears twice in out. Children finding
// 0, 2 and 5 morphs give 7.
uint simple_union_cha_spec_lookup::lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) {
    uint count = 0;
    for (uint i = 0; i < c_children.size(); ++i) count += c_children[i]->lookup(text, length, out, arena);
    return count;
}

// Order decides: with children that would find 0, 2 and 5 morphs, the second's 2 are returned and
// the third is not asked.
uint priority_union_cha_spec_lookup::lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) {
    for (uint i = 0; i < c_children.size(); ++i)
        if (uint count = c_children[i]->lookup(text, length, out, arena)) return count;
    return 0;
}

cha_lexicon::cha_lexicon(platform_interface& platform, const lexicon_spec& spec, const char* language,
                         const char* encoding, const resource_configuration_interface& configuration)
    : c_platform(&dynamic_cast<platform_implementation&>(platform.get_implementation())),
      c_spec(spec),
      c_language(language),
      c_encoding(encoding),
      root(nullptr) {
    // Built in the body because the call reads c_platform, c_language and c_encoding, which must
    // be set by then. If it throws, the destructor does not run and there is no root to free.
    root = create_cha_spec_lookup(spec, configuration);
}

cha_lexicon::~cha_lexicon() { delete root; }

cha_spec_lookup* cha_lexicon::create_cha_spec_lookup(const lexicon_spec& spec,
                                                     const resource_configuration_interface& configuration) {
    const char* language = c_language;
    const char* encoding = c_encoding;
    switch (spec.get_combination_type()) {
        case lexicon_spec::simple:
            break;
        case lexicon_spec::simple_union:
        case lexicon_spec::priority_union: {
            // Holds the unfinished node, so an exception from a nested spec frees it with the
            // children added so far.
            std::unique_ptr<cha_spec_lookup> node;
            if (spec.get_combination_type() == lexicon_spec::simple_union)
                node.reset(new simple_union_cha_spec_lookup);
            else
                node.reset(new priority_union_cha_spec_lookup);
            // A union without children is accepted; its lookup finds nothing and returns 0.
            for (sequence<lexicon_spec>::const_iterator child = spec.first_child(); child != spec.end_child(); ++child)
                node->add(create_cha_spec_lookup(*child, configuration));
            // From here the caller owns the node: the enclosing union through add(), or
            // cha_lexicon through root.
            return node.release();
        }
        default:
            // Nested specs come through this switch too, so an unsupported combination at any
            // depth stops construction.
            throw assertion_failure("Composition operation is not supported for CCJ languages");
    }
    const resource_spec_interface& resource = spec.get_simple_spec();
    switch (resource.get_type()) {
        case resource_spec_interface::ordinary_resource: {
            // Only the type counts: the dictionary is always the configuration's.
            const pat_index& index = c_platform->get_pat_index(configuration.pat_lexicon_spec(),
                                                               configuration.pat_index_spec(), language, encoding);
            const conjugation_table& forms =
                c_platform->get_conjugation_table(configuration.conjugation_form_spec(), language, encoding);
            return new simple_pat_spec_lookup(index, forms);
        }
        case resource_spec_interface::client_dictionary: {
            const tag_table& tags = c_platform->get_tag_table(configuration.tag_table_spec(), language, encoding);
            const matrix_table& matrix = c_platform->get_matrix_table(
                configuration.matrix_spec(), configuration.matrix_table_spec(), language, encoding);
            // The leaf keeps a pointer to this dictionary, which therefore has to stay loaded as
            // long as the tree exists.
            return new simple_dict_cha_spec_lookup(
                c_platform->get_cj_dictionary(tags, matrix, resource, language, encoding));
        }
        default:
            // The message carries the resource's identification, so the offending entry of a
            // larger spec can be found.
            throw resource_wrong_syntax("Only client dictionaries and fsm_lexicons are valid types for lexicon_spec",
                                        c_platform->get_spec_identification(resource, language, encoding));
    }
}

}  // namespace ostrale
