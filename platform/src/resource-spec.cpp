// Resource specs, lexicon specs and the value keys of the platform's tables.
#include "ostrale-resource-spec.h"

#include <cstring>
#include <ostream>
#include <utility>

namespace ostrale {

namespace {

// Replaces a null language, so that comparing and hashing have a string to read. A null language
// therefore equals a language spelled "no_language".
const char no_language[] = "no_language";

}  // namespace

// --- lexicon_spec -----------------------------------------------------------

lexicon_spec::lexicon_spec(const resource_spec_interface& s)
    : s_arena(1024, 2.0f), s_type(simple), s_spec(nullptr), s_children(s_arena) {
    // The node owns this copy and deletes it in its destructor, so the caller's spec may be a
    // temporary.
    s_spec = s.make_copy(s_allocator);
}

lexicon_spec::lexicon_spec(combination_type c, const resource_spec_interface& a, const resource_spec_interface& b)
    : s_arena(1024, 2.0f), s_type(c), s_spec(nullptr), s_children(s_arena) {
    // A node of type simple must carry a spec of its own, which this constructor never sets;
    // get_simple_spec would reject such a node later.
    if (c == simple) throw internal_assertion_failure("assertion failed (c != simple) in ostrale-platform");
    add(a);
    add(b);
}

lexicon_spec::lexicon_spec(const lexicon_spec& other)
    : s_arena(1024, 2.0f), s_type(other.s_type), s_spec(nullptr), s_children(s_arena) {
    if (other.s_spec) s_spec = other.s_spec->make_copy(s_allocator);
    try {
        for (sequence<lexicon_spec>::const_iterator i = other.s_children.begin(); i != other.s_children.end(); ++i)
            s_children.push_back(*i);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the copied spec
        // must be released here. The children are a member and clean up by themselves.
        delete s_spec;
        throw;
    }
}

lexicon_spec::~lexicon_spec() { delete s_spec; }

void lexicon_spec::add(const resource_spec_interface& s) {
    // Wraps the spec in a simple node, because the children of a combination are lexicon specs
    // themselves.
    lexicon_spec child(s);
    s_children.push_back(child);
}

const resource_spec_interface& lexicon_spec::get_simple_spec() const {
    if (s_type != simple) throw internal_assertion_failure("assertion failed (s_type == simple) in ../inc/ostrale-platform");
    if (!s_spec) throw internal_assertion_failure("assertion failed (s_spec != 0) in ../inc/ostrale-platform");
    return *s_spec;
}

bool lexicon_spec::operator==(const lexicon_spec& other) const {
    if (s_type != other.s_type) return false;
    // Both sides must agree on having a spec before either is dereferenced; combined nodes have
    // none and are told apart by their children.
    if ((s_spec == nullptr) != (other.s_spec == nullptr)) return false;
    if (s_spec && !(*s_spec == *other.s_spec)) return false;
    return s_children == other.s_children;
}

const char* combo_type(const lexicon_spec& spec) {
    switch (spec.s_type) {
        case lexicon_spec::simple:
            return "simple";
        case lexicon_spec::simple_union:
            return "union";
        case lexicon_spec::priority_union:
            return "priority-union";
        // Any type besides the three named above reads as "composition".
        default:
            return "composition";
    }
}

std::ostream& operator<<(std::ostream& out, const lexicon_spec& spec) {
    out << "{lexicon_spec: " << combo_type(spec) << " ";
    if (spec.s_type == lexicon_spec::simple) {
        // Prints the address of the spec and not its content, so two equal specs give different
        // output.
        out << static_cast<const void*>(&spec.get_simple_spec());
    } else {
        // A separator follows the last child too: a union of two prints as "{lexicon_spec: union
        // {...}, {...}, }".
        for (sequence<lexicon_spec>::const_iterator i = spec.first_child(); i != spec.end_child(); ++i)
            out << *i << ", ";
    }
    return out << "}";
}

// --- key_names ------------------------------------------------------------------

key_names::key_names(borrow, const char* language, const char* identifier)
    : s_language(const_cast<char*>(language ? language : no_language)),
      s_id(const_cast<char*>(identifier ? identifier : "")),
      s_owned(false) {}

// The owning form copies both strings. If the second copy throws, the first must be freed by hand,
// since the destructor will not run.
key_names::key_names(const char* language, const char* identifier)
    : s_language(nullptr), s_id(nullptr), s_owned(true) {
    s_language = res_spec_pointer::copy_identifier(language ? language : no_language);
    try {
        s_id = res_spec_pointer::copy_identifier(identifier);
    } catch (...) {
        delete[] s_language;
        throw;
    }
}

// A copy owns its strings even when the source only borrows them, so it can outlive the caller's
// strings. A source without a language gives a copy with null names.
key_names::key_names(const key_names& other) : s_language(nullptr), s_id(nullptr), s_owned(true) {
    if (other.s_language) {
        key_names copy(other.s_language, other.s_id);
        swap(copy);
    }
}

key_names& key_names::operator=(const key_names& other) {
    if (this != &other) {
        // The copy is made before anything changes, so a failed allocation leaves this object as
        // it was. The old strings go with the local copy.
        key_names copy(other);
        swap(copy);
    }
    return *this;
}

key_names::~key_names() {
    // Borrowed strings belong to the caller and must not be deleted here.
    if (!s_owned) return;
    delete[] s_language;
    delete[] s_id;
}

void key_names::swap(key_names& other) {
    std::swap(s_language, other.s_language);
    std::swap(s_id, other.s_id);
    // The ownership flag has to travel with the pointers; otherwise borrowed strings would be
    // deleted or owned ones lost.
    std::swap(s_owned, other.s_owned);
}

// Needs non-null names on both sides. The two spec pointer classes compare names only after
// finding a spec on both sides.
bool key_names::operator==(const key_names& other) const {
    return std::strcmp(s_language, other.s_language) == 0 && std::strcmp(s_id, other.s_id) == 0;
}

unsigned int key_names::hash() const {
    unsigned int h = 0;
    // The identifier is left out, so keys that differ only there share a hash and are separated by
    // the comparison. Bytes above 127 count as negative and the sum wraps. For "ab" the result is
    // 5 * 97 + 98 = 583.
    for (const char* c = s_language; *c; ++c) h = 5 * h + static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(*c)));
    return h;
}

// --- res_spec_pointer ---------------------------------------------------------

char* res_spec_pointer::copy_identifier(const char* s) {
    // Null becomes an empty string, so the result can be compared without a null test. The caller
    // releases it with delete[].
    if (!s) s = "";
    size_t n = std::strlen(s) + 1;
    char* copy = new char[n];
    std::memcpy(copy, s, n);
    return copy;
}

res_spec_pointer::res_spec_pointer(const resource_spec_interface* spec, memory_allocator_interface* allocator,
                                   const char* language, const char* identifier)
    : s_allocator(allocator), s_spec(nullptr), s_names(), s_owned(true) {
    if (!spec || !allocator) throw internal_assertion_failure("assertion failed (spec != 0) in ostrale-platform");
    // The names are built first as a local: if copying the spec then throws, they are freed with
    // it, and the closing swap only exchanges pointers.
    key_names names(language, identifier);
    s_spec = spec->make_copy(*allocator);
    s_names.swap(names);
}

// Keeps the caller's spec and strings without copying, so they must outlive this object. The
// const_cast only fits the member's type; the cleared flag keeps the destructor from deleting the
// spec.
res_spec_pointer::res_spec_pointer(key_names::borrow, const resource_spec_interface& spec,
                                   memory_allocator_interface* allocator, const char* language,
                                   const char* identifier)
    : s_allocator(allocator),
      s_spec(const_cast<resource_spec_interface*>(&spec)),
      s_names(key_names::borrow(), language, identifier),
      s_owned(false) {
    if (!allocator) throw internal_assertion_failure("assertion failed (spec != 0) in ostrale-platform");
}

// A source without spec gives a copy without spec and without names.
res_spec_pointer::res_spec_pointer(const res_spec_pointer& other)
    : s_allocator(other.s_allocator), s_spec(nullptr), s_names(), s_owned(true) {
    if (!other.s_spec) return;
    key_names names(other.s_names);
    s_spec = other.s_spec->make_copy(*s_allocator);
    s_names.swap(names);
}

res_spec_pointer& res_spec_pointer::operator=(const res_spec_pointer& other) {
    if (this != &other) {
        res_spec_pointer copy(other);
        std::swap(s_allocator, copy.s_allocator);
        std::swap(s_spec, copy.s_spec);
        // Ownership moves with the spec, so a borrowed spec held before the assignment is not
        // deleted with the local copy.
        std::swap(s_owned, copy.s_owned);
        s_names.swap(copy.s_names);
    }
    return *this;
}

res_spec_pointer::~res_spec_pointer() {
    if (s_owned) delete s_spec;
}

bool res_spec_pointer::operator==(const res_spec_pointer& other) const {
    // Two keys without a spec are equal, whatever their names; one without a spec never equals one
    // with it.
    if (!s_spec || !other.s_spec) return !s_spec && !other.s_spec;
    return *s_spec == *other.s_spec && s_names == other.s_names;
}

// --- lex_spec_pointer ---------------------------------------------------------

lex_spec_pointer::lex_spec_pointer(const lexicon_spec* spec, memory_allocator_interface*, const char* language,
                                   const char* identifier)
    : s_spec(nullptr), s_names() {
    if (!spec) throw internal_assertion_failure("assertion failed (spec != 0) in ostrale-platform");
    key_names names(language, identifier);
    // This class has no borrowed form: the lexicon spec is always a copy made with new, and the
    // destructor deletes it unconditionally.
    s_spec = new lexicon_spec(*spec);
    s_names.swap(names);
}

lex_spec_pointer::lex_spec_pointer(const lex_spec_pointer& other) : s_spec(nullptr), s_names() {
    if (!other.s_spec) return;
    key_names names(other.s_names);
    s_spec = new lexicon_spec(*other.s_spec);
    s_names.swap(names);
}

lex_spec_pointer& lex_spec_pointer::operator=(const lex_spec_pointer& other) {
    if (this != &other) {
        // Copying first keeps the old value intact if the copy throws; after the swaps the old
        // spec and names are released with the local.
        lex_spec_pointer copy(other);
        std::swap(s_spec, copy.s_spec);
        s_names.swap(copy.s_names);
    }
    return *this;
}

lex_spec_pointer::~lex_spec_pointer() { delete s_spec; }

bool lex_spec_pointer::operator==(const lex_spec_pointer& other) const {
    if (!s_spec || !other.s_spec) return !s_spec && !other.s_spec;
    return *s_spec == *other.s_spec && s_names == other.s_names;
}

}  // namespace ostrale
