/*
 * Turns plain markup_node trees into the platform's markup records. Strings are decoded from UTF-8
 * and copied into the segment's own suballocator, and each tree is built recursively before it is
 * inserted at the end of the segment. The texts therefore last only as long as the segment, which
 * the destructor deletes.
 */
#include "platform_markup.h"

namespace ostrale_test {

namespace {

// The lead byte gives the number of continuation bytes, each of which adds six bits. For the bytes
// C3 A9, code starts as 3 with extra 1, and (3 << 6) | 0x29 gives E9, one character. A sequence
// cut off by the end of the string yields the bits read so far.
std::vector<ostrale::character> decode(const std::string& s) {
    std::vector<ostrale::character> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned int code = c, extra = 0;
        if (c >= 0xF0) code = c & 0x07, extra = 3;
        else if (c >= 0xE0) code = c & 0x0F, extra = 2;
        else if (c >= 0xC0) code = c & 0x1F, extra = 1;
        ++i;
        for (unsigned int k = 0; k < extra && i < s.size(); ++k, ++i) code = (code << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        out.push_back(ostrale::character(code));
    }
    return out;
}

ostrale::text arena_text(ostrale::suballocator& arena, const std::string& s) {
    std::vector<ostrale::character> chars = decode(s);
    // An empty string takes no arena memory and gives a default text.
    if (chars.empty()) return ostrale::text();
    ostrale::character* copy =
        static_cast<ostrale::character*>(arena.allocate(static_cast<ostrale::uint>(chars.size() * sizeof(ostrale::character))));
    for (size_t i = 0; i < chars.size(); ++i) copy[i] = chars[i];
    return ostrale::text(copy, static_cast<ostrale::uint>(chars.size()));
}

ostrale::markup build(ostrale::suballocator& arena, const markup_node& node, ostrale::uint& number) {
    // The number is taken before the children are built, so numbering follows document order: a
    // root with two leaf children gets 0, and they get 1 and 2.
    ostrale::markup m(arena, arena_text(arena, node.name), false, 0, number++);
    for (const auto& a : node.attributes)
        m.s_attributes.push_back(
            ostrale::markup::attribute_value_pair(arena_text(arena, a.first), arena_text(arena, a.second)));
    for (const markup_node& child : node.children) m.s_markups.push_back(build(arena, child, number));
    return m;
}

}  // namespace

markup_segment::markup_segment(ostrale::platform_interface& platform, const std::vector<markup_node>& top)
    : s_segment(ostrale::make_segment(platform)) {
    // One counter runs through all the top-level trees, so no two markups of the segment share a
    // number.
    ostrale::uint number = 0;
    for (const markup_node& node : top) {
        ostrale::markup m = build(s_segment->get_suballocator(), node, number);
        s_segment->insert_markup_before(s_segment->end_markup(), m);
    }
}

markup_segment::~markup_segment() { ostrale::delete_segment(s_segment); }

owned_text::owned_text(const std::string& utf8) : s_characters(decode(utf8)) {}

}  // namespace ostrale_test
