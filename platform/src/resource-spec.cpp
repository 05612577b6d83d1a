// Resource specs, lexicon specs and the value keys of the platform's tables.
#include "ostrale-resource-spec.h"

#include <cstring>
#include <ostream>
#include <utility>

namespace ostrale {

namespace {

const char no_language[] = "no_language";

// h = 5h + c over the bytes, each taken as a signed 8-bit value.
unsigned int language_hash(const char* s) {
    unsigned int h = 0;
    for (; *s; ++s) h = 5 * h + static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(*s)));
    return h;
}

bool same_bytes(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Frees what a half-built key had taken when a later copy fails.
struct string_pair_guard {
    char* language = nullptr;
    char* id = nullptr;
    ~string_pair_guard() {
        delete[] language;
        delete[] id;
    }
};

}  // namespace

// --- lexicon_spec -----------------------------------------------------------

lexicon_spec::lexicon_spec(const resource_spec_interface& s)
    : s_arena(1024, 2.0f), s_type(simple), s_spec(nullptr), s_children(s_arena) {
    s_spec = s.make_copy(s_allocator);
}

lexicon_spec::lexicon_spec(combination_type c, const resource_spec_interface& a, const resource_spec_interface& b)
    : s_arena(1024, 2.0f), s_type(c), s_spec(nullptr), s_children(s_arena) {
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
        delete s_spec;
        throw;
    }
}

lexicon_spec::~lexicon_spec() { delete s_spec; }

void lexicon_spec::add(const resource_spec_interface& s) {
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
        default:
            return "composition";
    }
}

std::ostream& operator<<(std::ostream& out, const lexicon_spec& spec) {
    out << "{lexicon_spec: " << combo_type(spec) << " ";
    if (spec.s_type == lexicon_spec::simple) {
        out << static_cast<const void*>(&spec.get_simple_spec());
    } else {
        for (sequence<lexicon_spec>::const_iterator i = spec.first_child(); i != spec.end_child(); ++i)
            out << *i << ", ";
    }
    return out << "}";
}

// --- res_spec_pointer ---------------------------------------------------------

char* res_spec_pointer::copy_identifier(const char* s) {
    if (!s) s = "";
    size_t n = std::strlen(s) + 1;
    char* copy = new char[n];
    std::memcpy(copy, s, n);
    return copy;
}

res_spec_pointer::res_spec_pointer(const resource_spec_interface* spec, memory_allocator_interface* allocator,
                                   const char* language, const char* identifier)
    : s_allocator(allocator), s_spec(nullptr), s_language(nullptr), s_id(nullptr) {
    if (!spec || !allocator) throw internal_assertion_failure("assertion failed (spec != 0) in ostrale-platform");
    string_pair_guard guard;
    guard.language = copy_identifier(language ? language : no_language);
    guard.id = copy_identifier(identifier);
    s_spec = spec->make_copy(*allocator);
    s_language = guard.language;
    s_id = guard.id;
    guard.language = guard.id = nullptr;
}

res_spec_pointer::res_spec_pointer(const res_spec_pointer& other)
    : s_allocator(other.s_allocator), s_spec(nullptr), s_language(nullptr), s_id(nullptr) {
    if (!other.s_spec) return;
    string_pair_guard guard;
    guard.language = copy_identifier(other.s_language ? other.s_language : no_language);
    guard.id = copy_identifier(other.s_id);
    s_spec = other.s_spec->make_copy(*s_allocator);
    s_language = guard.language;
    s_id = guard.id;
    guard.language = guard.id = nullptr;
}

res_spec_pointer& res_spec_pointer::operator=(const res_spec_pointer& other) {
    if (this != &other) {
        res_spec_pointer copy(other);
        swap(copy);
    }
    return *this;
}

void res_spec_pointer::swap(res_spec_pointer& other) {
    std::swap(s_allocator, other.s_allocator);
    std::swap(s_spec, other.s_spec);
    std::swap(s_language, other.s_language);
    std::swap(s_id, other.s_id);
}

res_spec_pointer::~res_spec_pointer() {
    delete s_spec;
    delete[] s_language;
    delete[] s_id;
}

bool res_spec_pointer::operator==(const res_spec_pointer& other) const {
    if (!s_spec || !other.s_spec) return !s_spec && !other.s_spec;
    return *s_spec == *other.s_spec && same_bytes(s_language, other.s_language) && same_bytes(s_id, other.s_id);
}

unsigned int res_spec_pointer::hash() const { return s_spec ? language_hash(s_language) : 1; }

// --- lex_spec_pointer ---------------------------------------------------------

lex_spec_pointer::lex_spec_pointer(const lexicon_spec* spec, memory_allocator_interface*, const char* language,
                                   const char* identifier)
    : s_spec(nullptr), s_language(nullptr), s_id(nullptr) {
    if (!spec) throw internal_assertion_failure("assertion failed (spec != 0) in ostrale-platform");
    string_pair_guard guard;
    guard.language = res_spec_pointer::copy_identifier(language ? language : no_language);
    guard.id = res_spec_pointer::copy_identifier(identifier);
    s_spec = new lexicon_spec(*spec);
    s_language = guard.language;
    s_id = guard.id;
    guard.language = guard.id = nullptr;
}

lex_spec_pointer::lex_spec_pointer(const lex_spec_pointer& other) : s_spec(nullptr), s_language(nullptr), s_id(nullptr) {
    if (!other.s_spec) return;
    string_pair_guard guard;
    guard.language = res_spec_pointer::copy_identifier(other.s_language ? other.s_language : no_language);
    guard.id = res_spec_pointer::copy_identifier(other.s_id);
    s_spec = new lexicon_spec(*other.s_spec);
    s_language = guard.language;
    s_id = guard.id;
    guard.language = guard.id = nullptr;
}

lex_spec_pointer& lex_spec_pointer::operator=(const lex_spec_pointer& other) {
    if (this != &other) {
        lex_spec_pointer copy(other);
        swap(copy);
    }
    return *this;
}

void lex_spec_pointer::swap(lex_spec_pointer& other) {
    std::swap(s_spec, other.s_spec);
    std::swap(s_language, other.s_language);
    std::swap(s_id, other.s_id);
}

lex_spec_pointer::~lex_spec_pointer() {
    delete s_spec;
    delete[] s_language;
    delete[] s_id;
}

bool lex_spec_pointer::operator==(const lex_spec_pointer& other) const {
    if (!s_spec || !other.s_spec) return !s_spec && !other.s_spec;
    return *s_spec == *other.s_spec && same_bytes(s_language, other.s_language) && same_bytes(s_id, other.s_id);
}

unsigned int lex_spec_pointer::hash() const { return s_spec ? language_hash(s_language) : 1; }

}  // namespace ostrale
