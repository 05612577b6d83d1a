// A lexicon: the lookup tree built from a lexicon spec. Leaves look words up
// in finite-state lexicons lent by the platform or in client dictionaries
// from its shared cache; inner nodes combine their children's results as a
// union, a priority union or a composition. The platform lends lexicons
// from its pool to one user at a time.
#ifndef OSTRALE_LEXICON_H
#define OSTRALE_LEXICON_H

#include <memory>

#include "client-dictionary.h"
#include "fsmlexicon.h"
#include "ostrale-array.h"
#include "ostrale-charptr.h"
#include "ostrale-list.h"
#include "ostrale-platform-implementation.h"
#include "ostrale-resource-spec.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {

// One node of the tree. Every lookup inserts its results before where
// (which keeps its place), takes their characters from arena, and returns
// the first result inserted, or where when nothing was found.
class spec_lookup {
public:
    spec_lookup() {}
    spec_lookup(const spec_lookup&) = delete;
    spec_lookup& operator=(const spec_lookup&) = delete;

    virtual sequence<text>::iterator lookup(sequence<text>::iterator where, suballocator& arena,
                                            const text& word) = 0;
    // The node takes ownership of child.
    virtual void add(spec_lookup* child);
    virtual ~spec_lookup();
    virtual uint get_bytes_allocated() const = 0;

    uint child_count() const { return c_children.size(); }

protected:
    // The sum over the children.
    uint children_bytes_allocated() const;

    resizable_array<spec_lookup*> c_children;
};

// A compiled finite-state lexicon, searched from its "analyzer" start state.
class simple_fsm_spec_lookup : public spec_lookup {
public:
    simple_fsm_spec_lookup(const resource_spec_interface& spec, const char* language, const char* identifier,
                           platform_implementation& platform);
    ~simple_fsm_spec_lookup() override;

    sequence<text>::iterator lookup(sequence<text>::iterator where, suballocator& arena, const text& word) override {
        return find(where, arena, word);
    }
    uint get_bytes_allocated() const override { return 0; }

    // The lookup without the virtual call, for a caller that knows this is
    // the node it holds. A word whose first character the index cannot code
    // is coded as nothing and finds nothing: it is answered here, without
    // the call to the finite-state lexicon.
    sequence<text>::iterator find(sequence<text>::iterator where, suballocator& arena, const text& word) {
        if (word.length() != 0 && finds_nothing_after(word.characters()[0])) return where;
        return c_fsm.lookup(word, c_start_state, false, false, where, arena);
    }
    // Whether every word that begins with first finds nothing.
    bool finds_nothing_after(character first) const { return first.code() < 256 && c_uncoded[first.code()]; }

private:
    platform_implementation& c_platform;
    fsm_lexicon& c_fsm;
    // The characters 0 to 255 that the index does not code, each tried
    // alone through the index's own coding once.
    bool c_uncoded[256];
    res_spec_pointer c_key;  // the key the finite-state lexicon was lent under
    char_ptr c_start_state_name;
    start_state_code c_start_state;
};

// A client dictionary shared through the platform's cache.
class simple_dict_spec_lookup : public spec_lookup {
public:
    explicit simple_dict_spec_lookup(const dictionary& dictionary) : c_dictionary(&dictionary) {}

    sequence<text>::iterator lookup(sequence<text>::iterator where, suballocator& arena, const text& word) override;
    uint get_bytes_allocated() const override { return 0; }

private:
    const dictionary* c_dictionary;
};

// Every result of every child: the last child's results stand first.
class simple_union_spec_lookup : public spec_lookup {
public:
    sequence<text>::iterator lookup(sequence<text>::iterator where, suballocator& arena, const text& word) override;
    uint get_bytes_allocated() const override { return children_bytes_allocated(); }
};

// The results of the first child that finds anything.
class priority_union_spec_lookup : public spec_lookup {
public:
    sequence<text>::iterator lookup(sequence<text>::iterator where, suballocator& arena, const text& word) override;
    uint get_bytes_allocated() const override { return children_bytes_allocated(); }
};

// A pipeline: each child looks up every result of the child before it; a
// stage that finds nothing ends the lookup with nothing.
class composition_spec_lookup : public spec_lookup {
public:
    composition_spec_lookup();

    sequence<text>::iterator lookup(sequence<text>::iterator where, suballocator& arena, const text& word) override;
    uint get_bytes_allocated() const override { return children_bytes_allocated(); }

    // The bytes the work sequences hold now.
    uint work_bytes() const { return c_work->arena.total_allocated(); }

private:
    // The stages' sequences; their nodes live in the node's own arena, which
    // is renewed once it has grown past a bound, so that a long-lived
    // lexicon does not grow with every word it looks up.
    struct work_area {
        work_area() : arena(1024, 2.0f), input(arena), output(arena) {}
        suballocator arena;
        sequence<text> input;
        sequence<text> output;
    };
    static const uint work_bound = 65536;

    std::unique_ptr<work_area> c_work;
};

class lexicon {
public:
    // The configuration is needed only by the Chinese and Japanese stemmer
    // lookup; it may be null otherwise.
    lexicon(platform_interface& platform, const lexicon_spec& spec, const char* language, const char* identifier,
            const resource_configuration_interface* configuration, bool first_flag, bool second_flag);
    lexicon(const lexicon&) = delete;
    lexicon& operator=(const lexicon&) = delete;
    ~lexicon();

    const lexicon_spec& get_lexicon_spec() const { return *c_spec; }
    // The names the lexicon was lent under: null when none was given, so
    // that the pool key rebuilt from them on release is the one it was lent
    // under ("no_language" for a missing language).
    const char* get_language() const { return c_language_given ? c_language.ptr() : nullptr; }
    const char* get_identifier() const { return c_identifier.ptr(); }

    spec_lookup* create_spec_lookup(const lexicon_spec& spec, bool first_flag, bool second_flag);

private:
    platform_implementation* c_platform;
    const resource_configuration_interface* c_configuration;
    char_ptr c_language;  // empty when none was given
    bool c_language_given;
    char_ptr c_identifier;  // empty when none was given

public:
    // Users look words up through the root.
    spec_lookup* root;

private:
    lexicon_spec* c_spec;
};

}  // namespace ostrale

#endif
