// Language and encoding names: maps from the spellings the kit meets to its
// canonical names, built in or read from a configuration file.
#ifndef OSTRALE_LANGUAGE_ENCODING_H
#define OSTRALE_LANGUAGE_ENCODING_H

#include <cstring>
#include <set>
#include <unordered_map>

#include "ostrale-charptr.h"
#include "ostrale-resource-spec.h"
#include "ostrale-segment.h"
#include "ostrale-suballocator.h"

namespace ostrale {

class platform_implementation;

// Byte equality of NUL-terminated strings.
struct char_string_equal {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};

struct char_string_hash {
    size_t operator()(const char* s) const;
};

// Shorter strings first; at equal lengths the first differing byte decides,
// bytes compared as signed 8-bit values.
struct char_string_less {
    bool operator()(const char* a, const char* b) const;
};

class language_encoding_map : public cache_element_interface {
public:
    typedef std::unordered_map<const char*, const char*, char_string_hash, char_string_equal> name_map;

    explicit language_encoding_map(platform_implementation& platform);
    language_encoding_map(const language_encoding_map&) = delete;
    language_encoding_map& operator=(const language_encoding_map&) = delete;
    ~language_encoding_map() override;

    // The canonical language of a known name; an unknown non-empty name
    // comes back as the very pointer given; null or empty throws
    // language_not_supported.
    virtual const char* map_language(const char* name) const;
    // A language declared in a document: the whole name, else its leading
    // run of ASCII letters ("en-US" gives "english"); unknown throws.
    virtual const char* map_document_language(const char* name) const;
    // The canonical encoding; unknown throws encoding_not_supported.
    virtual const char* map_encoding(const char* name) const;

    platform_implementation& get_platform() const { return c_platform; }
    const name_map& language_map() const { return c_language_map; }
    const name_map& encoding_map() const { return c_encoding_map; }

protected:
    suballocator c_arena;
    platform_implementation& c_platform;
    name_map c_language_map;
    name_map c_encoding_map;
};

// The built-in map over the program's static name tables.
class default_language_encoding_map : public language_encoding_map {
public:
    explicit default_language_encoding_map(platform_implementation& platform);
    ~default_language_encoding_map() override;
};

// A map read from a language-encoding configuration file. It knows exactly
// the names its file lists, and each internal encoding name as itself.
class language_encoding_config : public language_encoding_map {
public:
    language_encoding_config(const char* identification, platform_implementation& platform);
    ~language_encoding_config() override;

    const char* map_encoding(const char* name) const override;

    // Reads one segment of the file; the getter feeds every segment in order.
    void read_config_file(const segment_interface& segment);

    const char* identification() const { return c_identification; }

private:
    void read_list(sequence<markup>::const_iterator list, name_map& map);
    void validate_item(sequence<markup>::const_iterator item, const char* expected_name);
    const char* allocate_char_string(const text& t);
    static bool is_equal(const text& t, const char* s);

    std::set<const char*, char_string_less> c_default_encodings;
    char_ptr c_identification;
};

// The built-in tables: (alias, canonical) pairs and the internal encodings.
extern const char* const language_array[][2];
extern const unsigned int number_languages;
extern const char* const encoding_array[][2];
extern const unsigned int number_encodings;
extern const char* const internal_encoding_name_array[];
extern const unsigned int number_internal_encodings;

}  // namespace ostrale

#endif
