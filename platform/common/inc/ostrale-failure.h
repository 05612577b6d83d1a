// The kit's failures. Every kit operation reports trouble by throwing one of
// these; error_number() tells the class to a caller that catches the base.
#ifndef OSTRALE_FAILURE_H
#define OSTRALE_FAILURE_H

#include <exception>

#include "ostrale-assertion.h"
#include "ostrale-charptr.h"
#include "ostrale-text.h"
#include "ostrale-types.h"

namespace ostrale {

class memory_allocator_interface;

enum error_code {
    general_error = 1,
    assertion_error = 2,
    file_not_found_error = 3,
    resource_load_error = 4,
    resource_unspecified_error = 5,
    resource_absent_error = 6,
    resource_mangled_error = 7,
    resource_wrong_syntax_error = 8,
    resource_mismatch_error = 9,
    symbol_outside_alphabet_error = 10,
    language_not_supported_error = 11,
    encoding_not_supported_error = 12,
    encoding_not_declared_error = 13,
    inconsistent_encoding_setting_error = 14,
    encoding_conversion_error = 15,
    unknown_format_error = 16,
    html_wrong_syntax_error = 17,
    unbalanced_markup_error = 18
};

// The allocator arguments below are accepted for the callers' convenience;
// descriptions and names always come from the global heap.
class failure : public std::exception {
public:
    failure();
    explicit failure(const char* description);
    explicit failure(memory_allocator_interface& allocator);
    failure(memory_allocator_interface& allocator, const char* description);
    ~failure() override;

    const char* what() const noexcept override { return s_description.ptr(); }
    virtual error_code error_number() const { return general_error; }

private:
    char_ptr s_description;
};

class assertion_failure : public failure {
public:
    explicit assertion_failure(const char* description) : failure(description) {}
    assertion_failure(memory_allocator_interface& a, const char* description) : failure(a, description) {}
    error_code error_number() const override { return assertion_error; }
};

class file_not_found : public failure {
public:
    file_not_found(const char* description, const char* file) : failure(description), s_file(file) {}
    file_not_found(memory_allocator_interface& a, const char* description, const char* file)
        : failure(a, description), s_file(file) {}
    error_code error_number() const override { return file_not_found_error; }
    const char* file() const { return s_file; }

private:
    char_ptr s_file;
};

class resource_load_failure : public failure {
public:
    resource_load_failure(const char* description, const char* identification)
        : failure(description), s_identification(identification) {}
    explicit resource_load_failure(const char* description) : failure(description) {}
    resource_load_failure(memory_allocator_interface& a, const char* description) : failure(a, description) {}
    error_code error_number() const override { return resource_load_error; }
    const char* identification() const { return s_identification; }

private:
    char_ptr s_identification;
};

#define OSTRALE_RESOURCE_FAILURE(name, number)                                                   \
    class name : public resource_load_failure {                                                  \
    public:                                                                                      \
        name(const char* description, const char* identification)                                \
            : resource_load_failure(description, identification) {}                              \
        explicit name(const char* description) : resource_load_failure(description) {}           \
        name(memory_allocator_interface& a, const char* description)                             \
            : resource_load_failure(a, description) {}                                           \
        error_code error_number() const override { return number; }                              \
    }

OSTRALE_RESOURCE_FAILURE(resource_unspecified, resource_unspecified_error);
OSTRALE_RESOURCE_FAILURE(resource_absent, resource_absent_error);
OSTRALE_RESOURCE_FAILURE(resource_mangled, resource_mangled_error);
OSTRALE_RESOURCE_FAILURE(resource_wrong_syntax, resource_wrong_syntax_error);
OSTRALE_RESOURCE_FAILURE(resource_mismatch, resource_mismatch_error);

#undef OSTRALE_RESOURCE_FAILURE

// Keeps its own copy of the symbol, so it stays readable after the text it
// came from is gone.
class symbol_outside_alphabet : public failure {
public:
    symbol_outside_alphabet(const char* description, character symbol);
    symbol_outside_alphabet(const char* description, const text& symbol);
    symbol_outside_alphabet(const symbol_outside_alphabet& other);
    symbol_outside_alphabet(memory_allocator_interface& a, const char* description, character symbol);
    // This form keeps an empty symbol.
    symbol_outside_alphabet(memory_allocator_interface& a, const char* description, const text& symbol);
    error_code error_number() const override { return symbol_outside_alphabet_error; }
    text symbol() const { return s_symbol.get_text(); }

private:
    text_allocation s_symbol;
};

#define OSTRALE_NAMED_FAILURE(name, number, accessor)                                            \
    class name : public failure {                                                                \
    public:                                                                                      \
        name(const char* description, const char* value) : failure(description), s_name(value) {} \
        explicit name(const char* description) : failure(description) {}                         \
        name(memory_allocator_interface& a, const char* description) : failure(a, description) {} \
        error_code error_number() const override { return number; }                              \
        const char* accessor() const { return s_name; }                                          \
                                                                                                 \
    private:                                                                                     \
        char_ptr s_name;                                                                         \
    }

OSTRALE_NAMED_FAILURE(language_not_supported, language_not_supported_error, language);
OSTRALE_NAMED_FAILURE(encoding_not_supported, encoding_not_supported_error, encoding);

#undef OSTRALE_NAMED_FAILURE

class encoding_not_declared : public failure {
public:
    explicit encoding_not_declared(const char* description) : failure(description) {}
    error_code error_number() const override { return encoding_not_declared_error; }
};

class inconsistent_encoding_setting : public failure {
public:
    explicit inconsistent_encoding_setting(const char* description) : failure(description) {}
    error_code error_number() const override { return inconsistent_encoding_setting_error; }
};

class encoding_conversion_failure : public failure {
public:
    encoding_conversion_failure(const char* description, character c, const char* encoding)
        : failure(description), s_character(c), s_encoding(encoding) {}
    explicit encoding_conversion_failure(const char* description) : failure(description) {}
    error_code error_number() const override { return encoding_conversion_error; }
    character failed_character() const { return s_character; }
    const char* encoding() const { return s_encoding; }

private:
    character s_character;
    char_ptr s_encoding;
};

class unknown_format : public failure {
public:
    unknown_format(const char* description, const char* format) : failure(description), s_format(format) {}
    explicit unknown_format(const char* description) : failure(description) {}
    error_code error_number() const override { return unknown_format_error; }
    const char* format() const { return s_format; }

private:
    char_ptr s_format;
};

#define OSTRALE_OFFSET_FAILURE(name, number)                                                     \
    class name : public failure {                                                                \
    public:                                                                                      \
        name(const char* description, uint offset) : failure(description), s_offset(offset) {}   \
        explicit name(const char* description) : failure(description), s_offset(0) {}            \
        error_code error_number() const override { return number; }                              \
        uint offset() const { return s_offset; }                                                 \
                                                                                                 \
    private:                                                                                     \
        uint s_offset;                                                                           \
    }

OSTRALE_OFFSET_FAILURE(html_wrong_syntax, html_wrong_syntax_error);
OSTRALE_OFFSET_FAILURE(unbalanced_markup, unbalanced_markup_error);

#undef OSTRALE_OFFSET_FAILURE

// Failures of the platform's locks; each has its fixed text.
class lock_failure : public failure {
public:
    explicit lock_failure(const char* description) : failure(description) {}
};

class lock_creation_failure : public lock_failure {
public:
    lock_creation_failure() : lock_failure("An error occurred while trying to create a lock") {}
};

class lock_acquire_failure : public lock_failure {
public:
    lock_acquire_failure() : lock_failure("An error occurred while trying to acquire a lock") {}
};

class lock_release_failure : public lock_failure {
public:
    lock_release_failure() : lock_failure("An error occurred while trying to release a lock") {}
};

class lock_destroy_failure : public lock_failure {
public:
    lock_destroy_failure() : lock_failure("An error occurred while trying to destroy a lock") {}
};

class end_of_file : public failure {
public:
    explicit end_of_file(const char* description) : failure(description) {}
};

// The end of a data file's stream, from a reader that knows the file: the
// text stays the reader's own, and the file goes with it as its
// identification, as with a load failure.
class end_of_data_file : public end_of_file {
public:
    end_of_data_file(const char* description, const char* identification)
        : end_of_file(description), s_identification(identification) {}
    const char* identification() const { return s_identification; }

private:
    char_ptr s_identification;
};

}  // namespace ostrale

#endif
