// Markup trees for the configuration readers' tests: a segment filled by
// hand with the records a strict markup generator would give, so that the
// readers are tested apart from the generator.
#ifndef TESTS_SUPPORT_PLATFORM_MARKUP_H
#define TESTS_SUPPORT_PLATFORM_MARKUP_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ostrale-failure.h"
#include "ostrale-platform-interface.h"
#include "ostrale-segment.h"

namespace ostrale_test {

// One element: its name as the generator gives it (folded to lower case),
// its attributes in document order and its child elements.
struct markup_node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<markup_node> children;
};

inline markup_node element(const std::string& name, std::vector<markup_node> children = {}) {
    return markup_node{name, {}, std::move(children)};
}
// An element whose first attribute is key="value".
inline markup_node keyed(const std::string& name, const std::string& value, std::vector<markup_node> children = {}) {
    return markup_node{name, {{"key", value}}, std::move(children)};
}
inline markup_node item(const std::string& value) { return keyed("item", value); }
inline markup_node comment() { return element("!"); }

// A platform that offers nothing but its allocator: enough to own segments.
class bare_platform : public ostrale::platform_interface {
public:
    const char* software_version() const override { return "test"; }
    ostrale::memory_allocator_interface& get_memory_allocator() const override { return s_allocator; }
    ostrale::platform_interface& get_implementation() override { return *this; }

private:
    mutable ostrale::new_delete_memory_allocator s_allocator;
};

// A segment holding the given top-level markups; the characters of every
// name and value are one per byte of the strings (UTF-8 is decoded).
class markup_segment {
public:
    markup_segment(ostrale::platform_interface& platform, const std::vector<markup_node>& top);
    ~markup_segment();
    markup_segment(const markup_segment&) = delete;
    markup_segment& operator=(const markup_segment&) = delete;

    const ostrale::segment_interface& get() const { return *s_segment; }
    operator const ostrale::segment_interface&() const { return *s_segment; }

private:
    ostrale::fillable_segment_with_offset_interface* s_segment;
};

// A text on the heap, for lookups in the configurations' sets.
class owned_text {
public:
    explicit owned_text(const std::string& utf8);
    operator ostrale::text() const { return ostrale::text(s_characters.data(), static_cast<ostrale::uint>(s_characters.size())); }
    ostrale::text get() const { return *this; }

private:
    std::vector<ostrale::character> s_characters;
};

// Reads one segment of the given markups into the configuration.
template <class Config>
void read_markup(Config& config, ostrale::platform_interface& platform, const std::vector<markup_node>& top) {
    markup_segment segment(platform, top);
    config.read_config_file(segment);
}

// Expects reading the markups to fail with resource_wrong_syntax of the
// given text, naming the given resource.
template <class Config>
void expect_wrong_syntax(Config& config, ostrale::platform_interface& platform, const std::vector<markup_node>& top,
                         const std::string& text, const char* identification) {
    try {
        read_markup(config, platform, top);
        ADD_FAILURE() << "accepted; expected " << text;
    } catch (const ostrale::resource_wrong_syntax& f) {
        EXPECT_EQ(std::string(f.what()), text);
        EXPECT_STREQ(f.identification(), identification);
        EXPECT_EQ(f.error_number(), ostrale::resource_wrong_syntax_error);
    }
}

}  // namespace ostrale_test

#endif
