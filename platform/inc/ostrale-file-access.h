// Resource access: the interface through which the kit fetches every data
// file, and the host's implementation over a data directory with the file_spec
// class that names one of its files.
#ifndef OSTRALE_FILE_ACCESS_H
#define OSTRALE_FILE_ACCESS_H

#include <cstring>
#include <unordered_set>

#include "ostrale-byte-stream.h"
#include "ostrale-charptr.h"
#include "ostrale-resource-spec.h"
#include "ostrale-suballocator.h"

namespace ostrale {

class resource_accessor_interface {
public:
    // A new stream at the first byte of the named resource.
    virtual byte_stream_interface* get(const resource_spec_interface& spec, const char* language,
                                       const char* identifier) = 0;
    // Ends the use of a stream obtained from get of this accessor.
    virtual void deallocate_byte_stream(byte_stream_interface* stream) = 0;
    // The printable identification of the resource, the same every time.
    virtual const char* get_spec_identification(const resource_spec_interface& spec, const char* language,
                                                const char* identifier) = 0;
    virtual ~resource_accessor_interface() {}
};

// Names one data file: a configuration name, a resource name, and whether
// the file is shared by all languages.
class file_spec : public resource_spec_interface {
public:
    enum spec_type { language_dependent = 0, language_independent = 1 };

    file_spec(const char* configuration, const char* resource);
    file_spec(const char* configuration, const char* resource, spec_type type);
    file_spec(const file_spec& other);
    file_spec& operator=(const file_spec&) = delete;
    ~file_spec() override {}

    resource_type get_type() const override;
    resource_spec_interface* make_copy(memory_allocator_interface& allocator) const override;
    // The other spec must be a file_spec (else std::bad_cast).
    bool operator==(const resource_spec_interface& other) const override;

    const char* configuration_name() const { return s_configuration; }
    const char* resource_name() const { return s_resource; }
    bool is_language_independent() const { return s_language_independent; }

private:
    char_ptr s_configuration;
    char_ptr s_resource;
    bool s_language_independent;
};

// A set of strings compared by contents whose stored copies never move and
// live as long as the table.
class string_table {
public:
    string_table();
    string_table(const string_table&) = delete;
    string_table& operator=(const string_table&) = delete;

    // The table's own copy of s; equal strings always give the same pointer.
    const char* intern(const char* s);

    struct eqstr {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
    };
    struct hashstr {
        size_t operator()(const char* s) const;
    };

private:
    suballocator s_arena;
    std::unordered_set<const char*, hashstr, eqstr> s_strings;
};

// Opens the files of one data directory: the file of a spec is the
// directory, the optional identifier (a sub-directory), the language and "-"
// unless the file_spec is language-independent, the configuration name, "." and
// the resource name. Names that would lead outside the directory are refused,
// and so is a file that lies outside it once every link is followed.
// Not thread-safe: the platform serialises every call.
class file_accessor : public resource_accessor_interface {
public:
    explicit file_accessor(const char* directory);
    file_accessor(const file_accessor&) = delete;
    file_accessor& operator=(const file_accessor&) = delete;
    ~file_accessor() override;

    byte_stream_interface* get(const resource_spec_interface& spec, const char* language,
                               const char* identifier) override;
    void deallocate_byte_stream(byte_stream_interface* stream) override;
    const char* get_spec_identification(const resource_spec_interface& spec, const char* language,
                                        const char* identifier) override;

    // The separator: the first slash or backslash of the directory, else '/'.
    static char get_delim(const char* directory);
    // A heap copy of the directory ending with the accessor's separator
    // (freed with delete[]).
    char* get_dir(const char* directory) const;

    char separator() const { return s_delim; }
    const char* directory() const { return s_dir; }

private:
    string_table s_table;
    char s_delim;
    char* s_dir;
};

// Opens a data file for reading that the kit opens by its identification
// rather than through an accessor's stream, with the accessor's guards: the
// open never blocks (on a FIFO or a device put in a data file's place), only
// a regular file counts, and a path inside the data directory of a live
// file_accessor must lead inside it once every link is followed, judged
// before the open and again on the open file. The descriptor, blocking again,
// with its status in *status when given; -1 when the file cannot be opened
// or is no regular file. A file outside the directory is refused with
// resource_load_failure.
int open_data_file(const char* path, struct stat* status = nullptr);

}  // namespace ostrale

#endif
