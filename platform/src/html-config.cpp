// Reader of the HTML generator's configuration file.
#include "ostrale-html-config.h"

#include <string>

#include "config-text.h"

namespace ostrale {

using config_text::narrow;

// Turns a parsed configuration document into the name sets, priorities and limits that govern how
// HTML is handled. Construction sets the defaults, and read_config_file then walks the top-level
// elements once, replacing or adding to them. Lists made of items pass through a shared loop that
// validates an item's attributes before a reader for that kind of list uses them, while settings
// held on the element itself take their value through own_key. Names are copied into the object's
// arena as they are stored, and the sets filled so far are consulted to refuse a name in
// conflicting lists. Errors end in fail, which throws, so settings read before the error remain
// changed.
html_config::html_config(const char* identification)
    : c_arena(1024, 2.0f),
      c_favor_cp1252(true),
      c_maximum_segment_size(131072),
      c_maximum_markup_depth(200),
      c_segment_boundary_threshold(1024),
      c_identification(identification) {}

html_config::~html_config() {}

bool html_config::is_equal(const text& t, const char* s) { return config_text::equals(t, s); }

// Builds the number digit by digit: "205" passes through 2, 20 and 205. A sign, space or other
// character gives false and leaves the digits read so far in value, so "12x" leaves 12. An empty
// text succeeds with 0, which the callers that need a positive number turn away with their own
// test for zero.
bool html_config::convert_to_int(const text& t, uint& value) {
    value = 0;
    for (uint i = 0; i < t.length(); ++i) {
        uint c = t.characters()[i].code();
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Does not return. Callers rely on this and go on to use the value just tested without a branch of
// their own.
void html_config::fail(const std::string& description) const {
    throw resource_wrong_syntax(description.c_str(), c_identification);
}

// A result of 0 means that the name is not in the list. It cannot be confused with a stored
// priority, because read_segment_markup refuses 0.
uint html_config::segment_markup_priority(const text& name) const {
    std::map<text, uint, text_less>::const_iterator found = c_segment_priorities.find(name);
    return found == c_segment_priorities.end() ? 0 : found->second;
}

// Looks through the entries stored under the tag for one whose enclosing name matches; a tag with
// no entries gives false.
bool html_config::is_optional_end_tag(const text& tag, const text& enclosing) const {
    auto range = c_optional_end_tags.equal_range(tag);
    for (auto i = range.first; i != range.second; ++i)
        if (i->second == enclosing) return true;
    return false;
}

void html_config::read_config_file(const segment_interface& segment) {
    // Ties a list's name in the file to the kind that read_items switches on. A new list made of
    // items needs a row here and a case there.
    static const struct {
        const char* name;
        item_list kind;
    } item_lists[] = {
        {"embedded-markup", embedded_list},     {"empty-markup", empty_list},
        {"multimedia-markup", multimedia_list}, {"remove-markup", remove_list},
        {"remove-region", remove_region_list},  {"segment-markup", segment_list},
        {"maximum-segment-size", segment_size_list}, {"maximum-markup-depth", markup_depth_list},
    };
    for (markup_iterator m = segment.first_markup(); m != segment.end_markup(); ++m) {
        const text& name = m->type_name();
        if (is_equal(name, "optional-end-tag")) {
            read_optional_end_tag(m);
        } else if (is_equal(name, "favor-cp1252-numeric-references")) {
            read_char_reference_option(m);
        } else if (is_equal(name, "segment-boundary-threshold")) {
            // Comments and the XML declaration show up as elements named "!" and "?xml" and are
            // passed over; without this branch they would be reported as unexpected lists.
            read_segment_bound_threshold(m);
        } else if (is_equal(name, "!") || is_equal(name, "?xml")) {
            continue;
        } else {
            bool known = false;
            for (const auto& l : item_lists)
                if (is_equal(name, l.name)) {
                    read_items(m, l.kind, l.name);
                    known = true;
                    break;
                }
            if (!known) fail("Reading HTML configuration file, unexpected list: " + narrow(name));
        }
    }
}

void html_config::read_items(markup_iterator list, item_list kind, const char* name) {
    for (markup_iterator m = list->first_markup(); m != list->end_markup(); ++m) {
        if (is_equal(m->type_name(), "!")) continue;
        if (!is_equal(m->type_name(), "item"))
            fail(std::string("Reading HTML configuration file, in ") + name + " list: tag name \"" +
                 narrow(m->type_name()) + "unrecognized.");
        // Validation has to come before the switch, because the readers take the first attribute,
        // and for segment-markup the second, without testing that it exists.
        validate_item(m, kind == segment_list);
        switch (kind) {
            case embedded_list: read_embedded_markup(m); break;
            case empty_list: read_empty_markup(m); break;
            case multimedia_list: read_multimedia_markup(m); break;
            case remove_list: read_remove_markup(m); break;
            case remove_region_list: read_remove_region_markup(m); break;
            case segment_list: read_segment_markup(m); break;
            // The two limits hold a single value, so reading stops at the first item and later
            // ones in the same list are not looked at. The other kinds break and carry on with the
            // next item.
            case segment_size_list: read_segment_size_limit(m); return;
            case markup_depth_list: read_markup_depth_limit(m); return;
        }
    }
}

void html_config::validate_item(markup_iterator item, bool with_priority) {
    if (!is_equal(item->type_name(), "item")) fail("Expected <item> instead of <" + narrow(item->type_name()) + ">");
    // Must precede the use of first_attribute, which needs an attribute to be there.
    if (!config_text::has_attribute(item)) fail("Expecting a \"key\" attribute in each item");
    if (!is_equal(item->first_attribute()->attribute(), "key"))
        fail("Expecting a \"key\" attribute instead of \"" + narrow(item->first_attribute()->attribute()) + "\"");
    if (with_priority) {
        // Attributes are matched by position: "key" has to be first and "priority" second, and the
        // same two in reverse order are refused.
        auto second = config_text::second_attribute(item);
        if (second == item->end_attribute()) fail("Expecting attributes: \"key\" and \"priority\" in each item");
        if (!is_equal(second->attribute(), "priority"))
            fail("Expecting \"priority\" instead of \"" + narrow(second->attribute()) + "\"");
    }
}

// Fails if the name is already in the given set; the kinds without a case of their own are not
// tested. The message is joined from an opening quote, the name and a tail that begins with the
// closing quote, for example "div" also appears in remove-markup list.
void html_config::check_absent(const text& name, item_list kind) {
    const char* where = nullptr;
    switch (kind) {
        case segment_list:
            if (c_segment_priorities.count(name)) where = "\" also appears in segment-markup list";
            break;
        case remove_list:
            if (c_remove.count(name)) where = "\" also appears in remove-markup list";
            break;
        case remove_region_list:
            if (c_remove_region.count(name)) where = "\" also appears in remove-region list";
            break;
        case embedded_list:
            if (c_embedded.count(name)) where = "\" also appears in embedded-markup list";
            break;
        case empty_list:
            if (c_empty.count(name)) where = "\" also appears in empty-markup list";
            break;
        default:
            break;
    }
    if (where) fail("\"" + narrow(name) + where);
}

namespace {

// Adds a copy of the name unless the set holds it already.
void add_name(html_config::name_set& set, suballocator& arena, const text& name) {
    // Testing first means that a repeated name takes no further room in the arena.
    if (!set.count(name)) set.insert(config_text::keep(arena, name));
}

}  // namespace

// Segment, remove, remove-region and embedded names exclude one another. Each of the four readers
// tests the other three sets, so a clash is found whichever list comes first in the file. A repeat
// within one list is accepted.
void html_config::read_embedded_markup(markup_iterator item) {
    const text& name = item->first_attribute()->value();
    check_absent(name, segment_list);
    check_absent(name, remove_list);
    check_absent(name, remove_region_list);
    add_name(c_embedded, c_arena, name);
}

void html_config::read_remove_markup(markup_iterator item) {
    const text& name = item->first_attribute()->value();
    check_absent(name, segment_list);
    check_absent(name, remove_region_list);
    check_absent(name, embedded_list);
    add_name(c_remove, c_arena, name);
}

void html_config::read_remove_region_markup(markup_iterator item) {
    const text& name = item->first_attribute()->value();
    check_absent(name, segment_list);
    check_absent(name, remove_list);
    check_absent(name, embedded_list);
    add_name(c_remove_region, c_arena, name);
}

// Only embedded and empty names are tested, so a multimedia name may also stand in the segment
// list, for example.
void html_config::read_multimedia_markup(markup_iterator item) {
    const text& name = item->first_attribute()->value();
    check_absent(name, embedded_list);
    check_absent(name, empty_list);
    add_name(c_multimedia, c_arena, name);
}

void html_config::read_empty_markup(markup_iterator item) { add_name(c_empty, c_arena, item->first_attribute()->value()); }

void html_config::read_segment_markup(markup_iterator item) {
    const text& name = item->first_attribute()->value();
    check_absent(name, remove_list);
    check_absent(name, remove_region_list);
    check_absent(name, embedded_list);
    uint priority = 0;
    // The second attribute is known to exist because read_items validates segment items with the
    // priority flag set.
    if (!convert_to_int(config_text::second_attribute(item)->value(), priority))
        fail("The priority value for \"" + narrow(name) + "\" is not a valid decimal value");
    // Zero is kept free as the answer of segment_markup_priority for names not in the list.
    if (priority == 0) fail("The priority value of \"" + narrow(name) + "\" must be > 0.");
    std::map<text, uint, text_less>::iterator found = c_segment_priorities.find(name);
    // A repeated name takes the later priority: "p" with 3 and then with 5 ends as 5. The stored
    // key is reused, so the name is copied into the arena only the first time.
    if (found != c_segment_priorities.end())
        found->second = priority;
    else
        c_segment_priorities[config_text::keep(c_arena, name)] = priority;
}

void html_config::read_segment_size_limit(markup_iterator item) {
    const text& value = item->first_attribute()->value();
    uint size = 0;
    if (!convert_to_int(value, size))
        fail("The max segment size '" + narrow(value) + "' is not a non-negative decimal value");
    // Also catches an empty value, which converts to 0. The member is assigned only after both
    // tests, so the default of 131072 stands until a valid size has been read.
    if (size == 0) fail("The max segment size must be > 0");
    c_maximum_segment_size = size;
}

void html_config::read_markup_depth_limit(markup_iterator item) {
    uint depth = 0;
    if (!convert_to_int(item->first_attribute()->value(), depth))
        fail("The maximum markup depth must be a non-negative decimal value");
    // As with the segment size, zero and an empty value are refused before the default of 200 is
    // replaced.
    if (depth == 0) fail("The maximum markup depth must be > 0");
    c_maximum_markup_depth = depth;
}

// For elements that carry their setting themselves and not through item children. They do not pass
// through validate_item, so the presence and the name of the attribute are tested here.
const text& html_config::own_key(markup_iterator element) {
    if (!config_text::has_attribute(element)) fail("Expecting a \"key\" attribute");
    if (!is_equal(element->first_attribute()->attribute(), "key"))
        fail("Expecting a \"key\" attribute instead of \"" + narrow(element->first_attribute()->attribute()) + "\"");
    return element->first_attribute()->value();
}

void html_config::read_segment_bound_threshold(markup_iterator element) {
    const text& value = own_key(element);
    uint threshold = 0;
    if (!convert_to_int(value, threshold))
        fail("The segment bound threshold window size '" + narrow(value) + "' is not a non-negative decimal value");
    // Zero is accepted here, unlike for the segment size and the markup depth.
    c_segment_boundary_threshold = threshold;
}

void html_config::read_char_reference_option(markup_iterator element) {
    // The option starts as true and only "false" changes it; another value leaves it as it is and
    // raises no error.
    if (is_equal(own_key(element), "false")) c_favor_cp1252 = false;
}

// Reads two levels: a list names the enclosing element and its items name the tags whose end may
// be left out inside it. A list with key "ul" and an item with key "li" make is_optional_end_tag
// true for "li" within "ul".
void html_config::read_optional_end_tag(markup_iterator element) {
    const std::string lead = "Reading HTML configuration file, in < optional-end-tag> list: \n";
    for (markup_iterator list = element->first_markup(); list != element->end_markup(); ++list) {
        if (is_equal(list->type_name(), "!")) continue;
        if (!is_equal(list->type_name(), "list")) fail(lead + "Expecting <list> instead of <" + narrow(list->type_name()) + ">");
        if (!config_text::has_attribute(list)) fail(lead + "Expected a \"key\" attribute in the <list>");
        const text& enclosing = list->first_attribute()->value();
        for (markup_iterator m = list->first_markup(); m != list->end_markup(); ++m) {
            if (is_equal(m->type_name(), "!")) continue;
            if (!is_equal(m->type_name(), "item")) fail(lead + "Expected \"item\" or comments, not " + narrow(m->type_name()));
            validate_item(m, false);
            // Stored the other way round from the file, with the tag as the key and the enclosing
            // name as the value, because lookups start from the tag. The enclosing name is copied
            // again for each item.
            c_optional_end_tags.emplace(config_text::keep(c_arena, m->first_attribute()->value()),
                                        config_text::keep(c_arena, enclosing));
        }
    }
}

}  // namespace ostrale
