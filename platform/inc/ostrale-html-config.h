// The settings of the HTML/XML document generator: the roles of markup
// names, optional end tags, three limits and the character-reference option.
#ifndef OSTRALE_HTML_CONFIG_H
#define OSTRALE_HTML_CONFIG_H

#include <map>
#include <set>

#include "ostrale-charptr.h"
#include "ostrale-resource-spec.h"
#include "ostrale-segment.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {

class html_config : public cache_element_interface {
public:
    struct text_less {
        bool operator()(const text& a, const text& b) const { return a < b; }
    };
    typedef std::set<text, text_less> name_set;

    explicit html_config(const char* identification);
    html_config(const html_config&) = delete;
    html_config& operator=(const html_config&) = delete;
    ~html_config() override;

    // Reads one segment of the file; later segments add to and overwrite
    // what earlier ones set.
    void read_config_file(const segment_interface& segment);

    bool favor_cp1252_numeric_references() const { return c_favor_cp1252; }
    uint maximum_segment_size() const { return c_maximum_segment_size; }
    uint maximum_markup_depth() const { return c_maximum_markup_depth; }
    uint segment_boundary_threshold() const { return c_segment_boundary_threshold; }
    bool is_embedded_markup(const text& name) const { return c_embedded.count(name) != 0; }
    bool is_empty_markup(const text& name) const { return c_empty.count(name) != 0; }
    bool is_multimedia_markup(const text& name) const { return c_multimedia.count(name) != 0; }
    bool is_remove_markup(const text& name) const { return c_remove.count(name) != 0; }
    bool is_remove_region_markup(const text& name) const { return c_remove_region.count(name) != 0; }
    // 0 when the name is not a segment markup.
    uint segment_markup_priority(const text& name) const;
    // Whether the end tag of tag may be left out when enclosing ends.
    bool is_optional_end_tag(const text& tag, const text& enclosing) const;
    const std::multimap<text, text, text_less>& optional_end_tags() const { return c_optional_end_tags; }
    const char* identification() const { return c_identification; }

    // value = 10 value + digit over the digits 0 to 9; any other character
    // fails (value keeps the digits read so far). Empty gives 0.
    static bool convert_to_int(const text& t, uint& value);
    static bool is_equal(const text& t, const char* s);

private:
    typedef sequence<markup>::const_iterator markup_iterator;
    enum item_list {
        embedded_list,
        empty_list,
        multimedia_list,
        remove_list,
        remove_region_list,
        segment_list,
        segment_size_list,
        markup_depth_list
    };

    void read_items(markup_iterator list, item_list kind, const char* name);
    void read_optional_end_tag(markup_iterator element);
    void read_char_reference_option(markup_iterator element);
    void read_segment_bound_threshold(markup_iterator element);
    void read_segment_size_limit(markup_iterator item);
    void read_markup_depth_limit(markup_iterator item);
    void read_embedded_markup(markup_iterator item);
    void read_empty_markup(markup_iterator item);
    void read_multimedia_markup(markup_iterator item);
    void read_remove_markup(markup_iterator item);
    void read_remove_region_markup(markup_iterator item);
    void read_segment_markup(markup_iterator item);
    void validate_item(markup_iterator item, bool with_priority);
    // Fails when the name is in the given list already.
    void check_absent(const text& name, item_list kind);
    const text& own_key(markup_iterator element);
    [[noreturn]] void fail(const std::string& description) const;

    suballocator c_arena;
    bool c_favor_cp1252;
    uint c_maximum_segment_size;
    uint c_maximum_markup_depth;
    uint c_segment_boundary_threshold;
    name_set c_embedded;
    name_set c_empty;
    name_set c_multimedia;
    name_set c_remove;
    name_set c_remove_region;
    std::map<text, uint, text_less> c_segment_priorities;
    std::multimap<text, text, text_less> c_optional_end_tags;
    char_ptr c_identification;
};

}  // namespace ostrale

#endif
