// How a component names its data: a resource spec names one resource, a
// lexicon spec one resource or a combination of several; the two key types
// under which the platform caches and pools what it builds from them.
#ifndef OSTRALE_RESOURCE_SPEC_H
#define OSTRALE_RESOURCE_SPEC_H

#include <iosfwd>

#include "ostrale-failure.h"
#include "ostrale-list.h"
#include "ostrale-suballocator.h"

namespace ostrale {

// The abstract name of one resource.
class resource_spec_interface {
public:
    enum resource_type {
        ordinary_resource = 0,   // inside a lexicon spec: a compiled finite-state lexicon
        client_dictionary = 1,
        configuration_resource = 2  // also reported by specs that name nothing
    };

    virtual resource_type get_type() const = 0;
    // A new copy owned by the caller (deleted through the virtual destructor);
    // null for a spec that names nothing.
    virtual resource_spec_interface* make_copy(memory_allocator_interface& allocator) const = 0;
    virtual bool operator==(const resource_spec_interface& other) const = 0;
    virtual ~resource_spec_interface() {}
};

// Names nothing: never equal to anything, not even to itself.
class empty_resource_spec : public resource_spec_interface {
public:
    resource_type get_type() const override { return configuration_resource; }
    resource_spec_interface* make_copy(memory_allocator_interface&) const override { return nullptr; }
    bool operator==(const resource_spec_interface&) const override { return false; }
    ~empty_resource_spec() override {}
};

// Base of every resource the platform's shared cache holds; the platform
// deletes cached elements through it.
class cache_element_interface {
public:
    virtual ~cache_element_interface() {}
};

// A lexicon: one resource, or children combined by a rule. A value type:
// every copy is deep and owns all it points to.
class lexicon_spec {
public:
    // Any value may arrive (it prints as "composition" when unknown).
    enum combination_type : int {
        simple = 0,
        composition = 1,     // each child's outputs are the next child's inputs
        simple_union = 2,    // the results of every child together
        priority_union = 3   // the results of the first child that yields any
    };

    explicit lexicon_spec(const resource_spec_interface& s);
    // A combination of a and b; c must not be simple.
    lexicon_spec(combination_type c, const resource_spec_interface& a, const resource_spec_interface& b);
    lexicon_spec(const lexicon_spec& other);
    lexicon_spec& operator=(const lexicon_spec&) = delete;
    ~lexicon_spec();

    // Appends a simple spec of s as the last child.
    void add(const resource_spec_interface& s);

    const resource_spec_interface& get_simple_spec() const;
    combination_type get_combination_type() const { return s_type; }
    sequence<lexicon_spec>::const_iterator first_child() const { return s_children.begin(); }
    sequence<lexicon_spec>::const_iterator end_child() const { return s_children.end(); }

    bool operator==(const lexicon_spec& other) const;
    bool operator!=(const lexicon_spec& other) const { return !(*this == other); }

    new_delete_memory_allocator s_allocator;  // handed to make_copy
    suballocator s_arena;                     // holds the children and their nodes
    combination_type s_type;
    resource_spec_interface* s_spec;          // the simple spec's own copy, else null
    sequence<lexicon_spec> s_children;        // in insertion order
};

// The printed name of a spec's combination rule.
const char* combo_type(const lexicon_spec& spec);
std::ostream& operator<<(std::ostream& out, const lexicon_spec& spec);

// The two names of a key: the language ("no_language" for none) and the
// identifier (empty for none), owned heap copies; both null in a key whose
// spec names nothing.
class key_names {
public:
    key_names() : s_language(nullptr), s_id(nullptr), s_owned(true) {}
    key_names(const char* language, const char* identifier);
    // Borrows the caller's strings (with the same defaults) for a lookup:
    // nothing is allocated, and the strings must outlive the names. A copy
    // of borrowed names owns its strings.
    struct borrow {};
    key_names(borrow, const char* language, const char* identifier);
    key_names(const key_names& other);
    key_names& operator=(const key_names& other);
    ~key_names();

    void swap(key_names& other);
    bool operator==(const key_names& other) const;
    // h = 5h + c over the language's bytes, each taken as a signed value.
    unsigned int hash() const;

    const char* language() const { return s_language; }
    const char* id() const { return s_id; }

private:
    char* s_language;
    char* s_id;
    bool s_owned;
};

// Key of the shared cache and of the finite-state lexicon and tagger pools:
// a spec copy and the two names.
class res_spec_pointer {
public:
    res_spec_pointer(const resource_spec_interface* spec, memory_allocator_interface* allocator, const char* language,
                     const char* identifier);
    // A lookup key that borrows the spec and the names as given: it hashes
    // and compares exactly as the stored copy would, and allocates nothing.
    // A copy of it is an ordinary owning key. A spec whose copy is null
    // (a spec that names nothing) still differs here: such keys only match
    // through an owning key.
    res_spec_pointer(key_names::borrow, const resource_spec_interface& spec, memory_allocator_interface* allocator,
                     const char* language, const char* identifier);
    res_spec_pointer(const res_spec_pointer& other);
    res_spec_pointer& operator=(const res_spec_pointer& other);
    ~res_spec_pointer();

    const resource_spec_interface& get_spec() const { return *s_spec; }
    bool has_spec() const { return s_spec != nullptr; }
    const char* get_language() const { return s_names.language(); }
    const char* get_id() const { return s_names.id(); }

    // A new heap copy of the string (of "" for null); the caller frees it
    // with delete[].
    static char* copy_identifier(const char* s);

    bool operator==(const res_spec_pointer& other) const;
    // Keys of one language share a hash; a key without spec hashes to 1.
    unsigned int hash() const { return s_spec ? s_names.hash() : 1; }

    struct hasher {
        size_t operator()(const res_spec_pointer& k) const { return k.hash(); }
    };

private:
    memory_allocator_interface* s_allocator;
    resource_spec_interface* s_spec;
    key_names s_names;
    bool s_owned;  // false while the spec is borrowed
};

// Key of the lexicon and CJK lexicon pools: a deep copy of the lexicon spec
// and the two names with the same defaults.
class lex_spec_pointer {
public:
    // The allocator is not used.
    lex_spec_pointer(const lexicon_spec* spec, memory_allocator_interface* allocator, const char* language,
                     const char* identifier);
    lex_spec_pointer(const lex_spec_pointer& other);
    lex_spec_pointer& operator=(const lex_spec_pointer& other);
    ~lex_spec_pointer();

    const lexicon_spec& get_spec() const { return *s_spec; }
    bool has_spec() const { return s_spec != nullptr; }
    const char* get_language() const { return s_names.language(); }
    const char* get_id() const { return s_names.id(); }

    bool operator==(const lex_spec_pointer& other) const;
    unsigned int hash() const { return s_spec ? s_names.hash() : 1; }

    struct hasher {
        size_t operator()(const lex_spec_pointer& k) const { return k.hash(); }
    };

private:
    lexicon_spec* s_spec;
    key_names s_names;
};

}  // namespace ostrale

#endif
