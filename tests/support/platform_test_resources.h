// Small stand-ins for the resources the platform loads and lends, built to
// the constructor forms the platform calls, and counting their lives.
#ifndef TESTS_SUPPORT_PLATFORM_TEST_RESOURCES_H
#define TESTS_SUPPORT_PLATFORM_TEST_RESOURCES_H

#include <atomic>
#include <string>
#include <vector>

#include "ostrale-platform-implementation.h"

namespace ostrale_test {

// Counts constructions and destructions of each stand-in class.
struct life_count {
    std::atomic<int> built{0};
    std::atomic<int> destroyed{0};
    // The two counters are read one after the other, so the result is exact only while no other
    // thread is building or destroying.
    int alive() const { return built - destroyed; }
    // Objects that outlive a reset still count their destruction: one survivor leaves built at 0
    // and destroyed at 1, and alive() gives -1.
    void reset() { built = destroyed = 0; }
};

// Consumes the stream from its current position to the end; a second call on the same stream finds
// only what is left.
std::string read_all(ostrale::byte_stream_interface& stream);

// A compiled index: reads its whole stream; contents "bad" is refused.
class test_index : public ostrale::cache_element_interface {
public:
    test_index(ostrale::memory_allocator_interface&, ostrale::byte_stream_interface& stream, const char* identification,
               ostrale::character open, ostrale::character close);
    ~test_index() override { ++lives.destroyed; }
    std::string contents;
    std::string identification;
    // The character codes of the two characters passed in, kept as plain numbers.
    ostrale::uint open, close;
    static life_count lives;
};

// Built over an index that it does not own. It keeps the address, so a test can tell by comparing
// pointers whether two lexicons share one index, and the index must live as long as it is read
// through here.
class test_fsm_lexicon {
public:
    test_fsm_lexicon(ostrale::memory_allocator_interface&, const test_index& index, ostrale::uint a, ostrale::uint b,
                     ostrale::uint c)
        : index(&index), sizes{a, b, c} {
        ++lives.built;
    }
    ~test_fsm_lexicon() { ++lives.destroyed; }
    const test_index* index;
    ostrale::uint sizes[3];
    static life_count lives;
};

// Reads its whole stream like test_index and likewise throws resource_mangled for the contents
// "bad", but keeps no identification.
class test_network : public ostrale::cache_element_interface {
public:
    test_network(ostrale::memory_allocator_interface&, ostrale::byte_stream_interface& stream, const char* identification);
    ~test_network() override { ++lives.destroyed; }
    std::string contents;
    static life_count lives;
};

// Refers to a network without owning it; the network has to outlive any use of the pointer.
class test_activation {
public:
    explicit test_activation(const test_network& network) : network(&network) { ++lives.built; }
    ~test_activation() { ++lives.destroyed; }
    const test_network* network;
    static life_count lives;
};

// A lexicon that borrows one finite-state lexicon per child of its spec
// (a simple spec counts as one child) and hands them back when deleted.
class test_lexicon {
public:
    // Null language and identifier are stored as empty strings. The configuration pointer and the
    // two flags are kept just as given, so a test can check what was passed.
    test_lexicon(ostrale::platform_interface& platform, const ostrale::lexicon_spec& spec, const char* language,
                 const char* identifier, const ostrale::resource_configuration_interface* configuration, bool first,
                 bool second);
    ~test_lexicon();
    const ostrale::lexicon_spec& get_lexicon_spec() const { return spec; }
    const char* get_language() const { return language.c_str(); }
    const char* get_identifier() const { return identifier.c_str(); }

    // The destructor releases through this reference, so the platform must outlive the lexicon.
    ostrale::platform_implementation& platform;
    ostrale::lexicon_spec spec;
    std::string language, identifier;
    const ostrale::resource_configuration_interface* configuration;
    bool first, second;
    // Each finite-state lexicon with the spec it was asked for by, since the release needs both.
    // The spec pointers lead into the member spec.
    std::vector<std::pair<const ostrale::resource_spec_interface*, test_fsm_lexicon*>> borrowed;
    static life_count lives;
};

// Unlike test_lexicon it borrows nothing from the platform. It takes its configuration by
// reference and keeps the address, so the configuration must outlive any use of that pointer.
class test_cha_lexicon {
public:
    test_cha_lexicon(ostrale::platform_interface& platform, const ostrale::lexicon_spec& spec, const char* language,
                     const char* identifier, const ostrale::resource_configuration_interface& configuration)
        : spec(spec), language(language ? language : ""), identifier(identifier ? identifier : ""),
          configuration(&configuration) {
        (void)platform;
        ++lives.built;
    }
    ~test_cha_lexicon() { ++lives.destroyed; }
    const ostrale::lexicon_spec& get_lexicon_spec() const { return spec; }
    const char* get_language() const { return language.c_str(); }
    const char* get_identifier() const { return identifier.c_str(); }
    ostrale::lexicon_spec spec;
    std::string language, identifier;
    const ostrale::resource_configuration_interface* configuration;
    static life_count lives;
};

// A path-kind resource: keeps the paths it was given.
class test_table : public ostrale::cache_element_interface {
public:
    // The second path may be null and is then kept as empty; the first must not be null, as a
    // std::string is built from it directly.
    test_table(const char* first, const char* second) : first(first), second(second ? second : "") { ++lives.built; }
    ~test_table() override { ++lives.destroyed; }
    std::string first, second;
    static life_count lives;
};

void reset_lives();

}  // namespace ostrale_test

#endif
