/*
 * Resolves the named and numeric character references of markup text to character codes. The
 * constructor loads the entity table into a hash map and fills a 32-entry code table; the lookups
 * then just read both. find_entity and find_numeric do the work and report failure by returning
 * false, while map_entity_string and map_numeric_string wrap them and throw invalid_reference
 * instead. The code table is allocated from the suballocator given to the constructor, so that
 * arena has to outlive the map.
 */
#include "html-reference-map.h"

namespace ostrale {

namespace {

// Windows-1252 characters of the bytes 0x80 to 0x9F; the five bytes it
// leaves unassigned stand for themselves.
const uint cp1252_high_controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

invalid_reference::invalid_reference(const char* description) : failure(description) {}

uint entity_name_hash::operator()(const text& name) const {
    uint h = 0;
    for (uint i = 0, n = name.length(); i < n; ++i) h = 31 * h + name.characters()[i].code();
    return h;
}

bool entity_name_equal::operator()(const text& a, const text& b) const { return a == b; }

html_reference_map::html_reference_map(suballocator& arena)
    : m_suballocator(arena), html_entity_reference_map(number_entity_references), m_code_table(nullptr) {
    for (uint i = 0; i < number_entity_references; ++i) {
        text_suballocation name(m_suballocator, entity_reference_array[i].name);
        html_entity_reference_map.findOrInsert(entity_map::value_type(name.get_text(), 0)).second =
            entity_reference_array[i].code;
    }
    // A name that occurs twice in the table would land on the same map entry and leave the map
    // smaller than the table, which stops construction here.
    if (html_entity_reference_map.size() != number_entity_references)
        throw internal_assertion_failure(
            "assertion failed (html_entity_reference_map.size() == number_entity_references) in "
            "html-reference-map");
    m_code_table = static_cast<uint*>(m_suballocator.allocate(32 * sizeof(uint)));
    for (uint i = 0; i < 32; ++i) m_code_table[i] = 0;
    for (uint i = 0; i < 32; ++i) m_code_table[i] = cp1252_high_controls[i];
}

html_reference_map::~html_reference_map() {}

uint html_reference_map::size() const { return html_entity_reference_map.size(); }

bool html_reference_map::find_entity(const text& name, uint& code) const {
    entity_map::const_iterator it = html_entity_reference_map.find(name);
    if (it == html_entity_reference_map.end()) return false;
    code = it->second;
    return true;
}

uint html_reference_map::map_entity_string(const text& name) {
    uint code = 0;
    if (!find_entity(name, code)) throw invalid_reference("unknown entity reference");
    return code;
}

// Builds the value digit by digit: "#x41" with start 2 and base 16 gives 4, then 4 * 16 + 1 = 65.
// On a character that is no digit of the base it returns false and leaves code untouched.
bool html_reference_map::find_numeric(const text& body, int start, int base, bool cp1252,
                                      uint& code) const {
    uint value = 0;
    const character* c = body.characters();
    for (uint i = start < 0 ? 0 : static_cast<uint>(start), n = body.length(); i < n; ++i) {
        uint d = c[i].code();
        if (d >= '0' && d <= '9')
            d -= '0';
        else if (base == 16 && d >= 'A' && d <= 'F')
            d -= 'A' - 10;
        else if (base == 16 && d >= 'a' && d <= 'f')
            d -= 'a' - 10;
        else
            return false;
        // Unsigned arithmetic: an over-long value wraps at 32 bits.
        value = value * static_cast<uint>(base) + d;
    }
    // With cp1252 set, 128 (0x80) selects entry 0 and yields 0x20AC; without it the result stays
    // 0x80. The range test also keeps the table index within 0 to 31.
    code = (cp1252 && value >= 0x80 && value <= 0x9F) ? m_code_table[value - 0x80] : value;
    return true;
}

uint html_reference_map::map_numeric_string(const text& body, int start, int base,
                                            bool cp1252) const {
    uint code = 0;
    if (!find_numeric(body, start, base, cp1252, code))
        throw invalid_reference("bad numberic character reference");
    return code;
}

}  // namespace ostrale
