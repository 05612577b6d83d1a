/*
 * Runs the markup generator over a byte string and records what it yields as plain strings and
 * numbers. One platform is shared by all runs, while each run has its own stream, generator and
 * segments. Options choose between two ways of constructing the generator, then language and
 * encoding are set before the first segment is filled. Kit failures end up in the result instead
 * of reaching the test. The rules class answers the generator's questions about markup names from
 * lists kept in memory.
 */
#include "html_fixture.h"

#include <memory>
#include <string_view>

#include "html_segment_dump.h"
#include "ostrale-converter.h"

#include <gtest/gtest.h>

namespace ostrale_test {

using namespace ostrale;

namespace {


// The allocator and accessor are declared before the platform pointer because make_platform
// receives both. The destructor body runs before members are destroyed, so the platform is deleted
// while they still exist.
struct test_platform {
    test_platform() : accessor(OSTRALE_BINARY_DIR), platform(make_platform(allocator, accessor, platform_threading_enabled)) {}
    ~test_platform() { delete_platform(platform); }
    new_delete_memory_allocator allocator;
    file_accessor accessor;
    platform_interface* platform;
};

test_platform& shared_platform() {
    static test_platform p;
    return p;
}

}  // namespace

// Places the first character in the highest used byte: "br" gives 0x6272, while "BR" gives 0x4252,
// so case matters. Zero characters are refused because a leading one would not change the key, and
// more than eight would not fit in 64 bits.
bool html_test_rules::pack(const text& name, unsigned long long& key) {
    if (name.length() == 0 || name.length() > 8) return false;
    key = 0;
    for (uint i = 0; i < name.length(); ++i) {
        uint c = name.characters()[i].code();
        if (c == 0 || c >= 0x80) return false;
        key = key << 8 | c;
    }
    return true;
}

// Does no checking, so list names must keep to eight ASCII characters: a ninth would shift the
// first one out of the key.
unsigned long long html_test_rules::pack(const std::string& name) {
    unsigned long long key = 0;
    for (unsigned char c : name) key = key << 8 | c;
    return key;
}

const html_test_rules::entry* html_test_rules::find(const text& name) const {
    // The lists are read once, at the first query. Fill them before that, as later changes to them
    // have no effect on the answers.
    if (!m_built) {
        const std::pair<const std::set<std::string>*, unsigned> lists[] = {
            {&embedded, embedded_bit}, {&empty, empty_bit}, {&multimedia, multimedia_bit},
            {&removed, removed_bit}, {&region_removed, region_bit}};
        // Flags are or-ed together, so a name may stand in several lists; for segment priorities
        // the last entry of a name wins.
        for (const auto& l : lists)
            for (const std::string& n : *l.first) m_table[pack(n)].flags |= l.second;
        for (const auto& p : segment) m_table[pack(p.first)].priority = p.second;
        for (const auto& p : optional_end) {
            m_table[pack(p.first)].flags |= ends_bit;
            m_ends.push_back(std::make_pair(pack(p.first), pack(p.second)));
        }
        m_built = true;
    }
    unsigned long long key;
    if (!pack(name, key)) return nullptr;
    auto it = m_table.find(key);
    return it == m_table.end() ? nullptr : &it->second;
}

// Zero stands for no segment markup, so listing a name with priority 0 is the same as leaving it
// out.
uint html_test_rules::segment_priority(const text& name) const {
    const entry* e = find(name);
    return e ? e->priority : 0;
}

bool html_test_rules::ends_optionally(const text& start_name, const text& open_name) const {
    unsigned long long s, o;
    // The flag test spares the scan of m_ends for names that end nothing. With html(), start "dt"
    // and open "dd" give true, but "li" and "p" give false.
    if (!has(start_name, ends_bit) || !pack(start_name, s) || !pack(open_name, o)) return false;
    for (const auto& p : m_ends)
        if (p.first == s && p.second == o) return true;
    return false;
}

html_test_rules html_test_rules::html() {
    html_test_rules r;
    r.embedded = {"b", "i", "em", "strong", "span", "code", "tt", "a"};
    r.empty = {"br", "img", "hr", "meta", "link", "input", "area", "base", "col", "param", "?xml"};
    r.multimedia = {"script"};
    r.removed = {"font"};
    r.region_removed = {"style"};
    r.segment = {{"p", 1}, {"h1", 1}, {"h2", 1}, {"h3", 1}, {"div", 2}, {"body", 3}};
    r.optional_end = {{"p", "p"}, {"li", "li"}, {"dt", "dd"}, {"dd", "dt"}, {"dt", "dt"}, {"dd", "dd"},
                      {"tr", "tr"}, {"td", "td"}, {"th", "th"}, {"option", "option"}};
    // Alone in a test, "a" is an ordinary element: only html() makes it embedded.
    return r;
}

platform_interface& html_test_platform() { return *shared_platform().platform; }

const language_encoding_map& html_test_language_map() {
    // The cast is to a reference, so a platform with another implementation class throws
    // std::bad_cast here instead of giving a null pointer.
    platform_implementation& impl = dynamic_cast<platform_implementation&>(html_test_platform().get_implementation());
    return *impl.get_language_encoding_map();
}

const std::vector<const char*>& html_decodable_encodings() {
    // The probing happens once per process. A name stays in the list if its converter can be
    // constructed; one that throws failure is left out.
    static const std::vector<const char*> found = [] {
        static const char* const names[] = {"utf_8", "utf_16", "ucs_2", "ucs_4", "cp_1252", "shift_jis", "euc_jp",
                                            "euc_kr", "euc_cn", "big5", "iso_8859_2", "koi8_r", "gb_18030"};
        std::vector<const char*> out;
        for (const char* name : names) {
            try {
                x_to_unicode_converter decoder(name);
                out.push_back(name);
            } catch (failure&) {
            }
        }
        return out;
    }();
    return found;
}

void expect_one_segment(const html_result& r, const std::string& units, const std::string& markups,
                        const std::string& document) {
    // A failing ASSERT returns from this helper only, and the calling test goes on. These two
    // checks must come first, since units[0] and markups[0] need a segment to exist.
    ASSERT_FALSE(r.failed) << document << ": " << r.error;
    ASSERT_EQ(1u, r.segments()) << document;
    EXPECT_EQ(units, r.units[0]) << document;
    EXPECT_EQ(markups, r.markups[0]) << document;
}

// Both pointers are stored as given, so the rules and the encoding name must outlive every run
// that uses these options.
html_run_options tolerant_options(const html_markup_rules* rules, const char* encoding) {
    html_run_options o;
    o.strict = false;
    o.encoding = encoding;
    o.rules = rules;
    return o;
}

html_result run_html(const std::string& bytes, const html_run_options& options) {
    html_result result;
    byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<unsigned>(bytes.size()));
    // Declared after the stream it reads, so that it is destroyed first.
    std::unique_ptr<html_generator_implementation> generator;
    try {
        // A strict run without rules uses the shorter constructor, which gets only the buffer size
        // and file name; the size, depth, threshold and cp1252 options then have no effect.
        if (options.strict && !options.rules) {
            generator.reset(new html_generator_implementation(html_test_platform(), stream, options.buffer_size,
                                                              options.file_name));
        } else {
            html_generator_settings s;
            s.strict = options.strict;
            s.fixed_language = true;
            s.ignore_encoding_settings = false;
            s.language_map = &html_test_language_map();
            s.rules = options.rules;
            s.favor_cp1252_numeric_references = options.favor_cp1252;
            s.maximum_segment_size = options.maximum_segment_size;
            s.maximum_markup_depth = options.maximum_markup_depth;
            s.segment_boundary_threshold = options.segment_boundary_threshold;
            s.file_name = options.file_name;
            generator.reset(new html_generator_implementation(html_test_platform(), stream, options.buffer_size, s));
        }
        // Detection stops before any language or encoding is set, so the answer comes from
        // construction alone.
        if (options.detect_only) {
            if (generator->final_encoding()) result.encoding = generator->final_encoding();
            return result;
        }
        if (options.default_language)
            generator->set_default_language(options.language);
        else
            generator->set_language(options.language);
        if (options.encoding) generator->set_encoding(options.encoding);
        if (options.default_encoding) generator->set_default_encoding(options.default_encoding);
        // An empty document still gets one round even when more() is false, so its outcome is
        // recorded too. The limit ends runs that would go on for too long.
        for (std::size_t n = 0; n < options.segment_limit && (generator->more() || (n == 0 && bytes.empty())); ++n) {
            std::unique_ptr<fillable_segment_with_offset_interface, void (*)(fillable_segment_with_offset_interface*)>
                segment(make_segment(html_test_platform()), delete_segment);
            generator->generate_segment(*segment);
            // Dumps are added only after generate_segment returns. If it throws on the third
            // segment, the result keeps the first two along with the failure.
            result.units.push_back(html_units(*segment));
            result.markups.push_back(html_markups(*segment));
            result.languages.push_back(html_languages(*segment));
            result.starts.push_back(segment->get_start_unicode_offset());
            const resizable_array<uint>& list = segment->get_offset_list();
            std::vector<uint> offsets;
            for (uint i = 0; i < list.size(); ++i) offsets.push_back(const_cast<resizable_array<uint>&>(list)[i]);
            result.offsets.push_back(offsets);
            if (segment->get_character_encoding()) result.encoding = segment->get_character_encoding();
            if (segment->get_document_format()) result.format = segment->get_document_format();
        }
        // Used only when no segment named an encoding, so a name taken from a segment takes
        // precedence.
        if (generator->final_encoding() && result.encoding.empty()) result.encoding = generator->final_encoding();
    } catch (html_wrong_syntax& e) {
        result.failed = true;
        result.error_number = e.error_number();
        result.error = e.what();
        result.error_position = e.offset();
    } catch (unbalanced_markup& e) {
        result.failed = true;
        result.error_number = e.error_number();
        result.error = e.what();
        result.error_position = e.offset();
    } catch (failure& e) {
        result.failed = true;
        result.error_number = e.error_number();
        result.error = e.what();
    }
    return result;
}

}  // namespace ostrale_test
