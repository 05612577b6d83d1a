// The CJK lexicon: which dictionary morphemes begin at a byte position of
// a UTF-8 sentence. A lexicon spec names the sources (the PAT-tree system
// dictionary, CJK client dictionaries) and how they combine; cha_lexicon
// builds a tree of lookup nodes from it. The platform lends cha_lexicons
// from its pool to one user at a time.
#ifndef OSTRALE_CHA_LEXICON_H
#define OSTRALE_CHA_LEXICON_H

#include "cha-itool.h"
#include "client-dictionary.h"
#include "ostrale-array.h"
#include "ostrale-charptr.h"
#include "ostrale-platform-implementation.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-resource-spec.h"
#include "pat-tree.h"

namespace ostrale {

// One node of the tree; it owns its children.
class cha_spec_lookup {
public:
    cha_spec_lookup() {}
    cha_spec_lookup(const cha_spec_lookup&) = delete;
    cha_spec_lookup& operator=(const cha_spec_lookup&) = delete;

    // Appends to out a morph, made in arena, for every entry whose surface
    // is a prefix of text[0, length); returns how many.
    virtual uint lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) = 0;
    // The node takes ownership of child.
    virtual void add(cha_spec_lookup* child);
    virtual ~cha_spec_lookup();

    uint child_count() const { return c_children.size(); }

protected:
    resizable_array<cha_spec_lookup*> c_children;
};

// The PAT-tree system dictionary.
class simple_pat_spec_lookup : public cha_spec_lookup {
public:
    simple_pat_spec_lookup(const pat_index& index, const conjugation_table& forms) : c_lexicon(index, forms) {}
    uint lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) override;

private:
    pat_lexicon c_lexicon;
};

// A CJK client dictionary shared through the platform's cache.
class simple_dict_cha_spec_lookup : public cha_spec_lookup {
public:
    explicit simple_dict_cha_spec_lookup(const cj_dictionary& dictionary) : c_dictionary(&dictionary) {}
    uint lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) override;
    virtual uint get_bytes_allocated() const { return 0; }

private:
    const cj_dictionary* c_dictionary;
};

// Every child's morphs, in child order.
class simple_union_cha_spec_lookup : public cha_spec_lookup {
public:
    uint lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) override;
};

// The morphs of the first child that yields any, as the finite-state
// lexicon tree's priority union does.
class priority_union_cha_spec_lookup : public cha_spec_lookup {
public:
    uint lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) override;
};

class cha_lexicon {
public:
    // Builds the tree for the spec, taking the dictionaries and tables from
    // the platform's cache under the language and encoding; a composition
    // anywhere in the spec fails here.
    cha_lexicon(platform_interface& platform, const lexicon_spec& spec, const char* language, const char* encoding,
                const resource_configuration_interface& configuration);
    cha_lexicon(const cha_lexicon&) = delete;
    cha_lexicon& operator=(const cha_lexicon&) = delete;
    ~cha_lexicon();

    // The pool's key: the spec, the language and the encoding.
    const lexicon_spec& get_lexicon_spec() const { return c_spec; }
    const char* get_language() const { return c_language; }
    const char* get_identifier() const { return c_encoding; }

    // The root's lookup.
    uint lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) {
        return root->lookup(text, length, out, arena);
    }

    cha_spec_lookup* create_cha_spec_lookup(const lexicon_spec& spec,
                                            const resource_configuration_interface& configuration);

private:
    platform_implementation* c_platform;
    lexicon_spec c_spec;
    char_ptr c_language;
    char_ptr c_encoding;

public:
    // The lattice asks the root at every start position.
    cha_spec_lookup* root;
};

}  // namespace ostrale

#endif
