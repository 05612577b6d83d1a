// Named and numeric character references of the markup generator.
#ifndef OSTRALE_HTML_REFERENCE_MAP_H
#define OSTRALE_HTML_REFERENCE_MAP_H

#include "ostrale-failure.h"
#include "ostrale-hash.h"
#include "ostrale-extend.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {

struct entity_reference {
    const char* name;
    uint code;
};

enum { number_entity_references = 260 };

// The HTML 4.01 entities and eight extras (html-entity-table.cpp, generated).
extern const entity_reference entity_reference_array[number_entity_references];

// A reference that names nothing: an unknown entity or a bad numeric value.
// Hashing and equality of entity names, both over the characters.
struct entity_name_hash {
    uint operator()(const text& name) const;
};
struct entity_name_equal {
    bool operator()(const text& a, const text& b) const;
};
typedef HashMap<text, uint, entity_name_hash, entity_name_equal> entity_map;

class invalid_reference : public failure {
public:
    explicit invalid_reference(const char* description);
};

class html_reference_map {
public:
    explicit html_reference_map(suballocator& arena);
    ~html_reference_map();

    // Code point of an entity name (without '&' and ';'); exact, case-sensitive.
    uint map_entity_string(const text& name);
    // Value of a numeric reference body such as "#x41"; digits from start on.
    uint map_numeric_string(const text& body, int start, int base, bool cp1252) const;

    // The same lookups without raising: false where the others would throw.
    bool find_entity(const text& name, uint& code) const;
    bool find_numeric(const text& body, int start, int base, bool cp1252,
                      uint& code) const;

    uint size() const;

private:
    html_reference_map(const html_reference_map&);
    html_reference_map& operator=(const html_reference_map&);

    suballocator& m_suballocator;
    entity_map html_entity_reference_map;
    uint* m_code_table;  // 32 entries for the values 0x80 to 0x9F
};

}  // namespace ostrale

#endif
