// File specs, the interned identifications and the file accessor over the
// data directory.
#include "ostrale-file-access.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace ostrale {

// --- file_spec ------------------------------------------------------------------

file_spec::file_spec(const char* configuration, const char* resource)
    : s_configuration(configuration), s_resource(resource), s_language_independent(false) {}

file_spec::file_spec(const char* configuration, const char* resource, spec_type type)
    : s_configuration(configuration), s_resource(resource), s_language_independent(type == language_independent) {}

file_spec::file_spec(const file_spec& other)
    : resource_spec_interface(),
      s_configuration(other.s_configuration),
      s_resource(other.s_resource),
      s_language_independent(other.s_language_independent) {}

resource_spec_interface::resource_type file_spec::get_type() const {
    const char* name = s_resource.ptr();
    size_t n = std::strlen(name);
    if (std::strcmp(name, "config") == 0) return configuration_resource;
    if (n > 3 && std::strcmp(name + n - 3, "-cd") == 0) return client_dictionary;
    return ordinary_resource;
}

resource_spec_interface* file_spec::make_copy(memory_allocator_interface&) const { return new file_spec(*this); }

bool file_spec::operator==(const resource_spec_interface& other) const {
    const file_spec& o = dynamic_cast<const file_spec&>(other);
    return std::strcmp(s_configuration, o.s_configuration) == 0 && std::strcmp(s_resource, o.s_resource) == 0 &&
           s_language_independent == o.s_language_independent;
}

// --- string_table ---------------------------------------------------------------

size_t string_table::hashstr::operator()(const char* s) const {
    size_t h = 0;
    for (; *s; ++s) h = 31 * h + static_cast<unsigned char>(*s);
    return h;
}

string_table::string_table() : s_arena(1024, 2.0f) {}

const char* string_table::intern(const char* s) {
    auto found = s_strings.find(s);
    if (found != s_strings.end()) return *found;
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(s_arena.allocate(static_cast<uint>(n)));
    std::memcpy(copy, s, n);
    s_strings.insert(copy);
    return copy;
}

// --- file_accessor --------------------------------------------------------------

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

[[noreturn]] void refuse(const char* what, const char* value) {
    std::string description = std::string("Resource refused: the ") + what + " \"" + value +
                              "\" would reach outside the data directory";
    throw resource_load_failure(description.c_str(), value);
}

// A language, configuration or resource name is one part of a file name: it
// may hold no separator at all.
void check_name(const char* what, const char* value) {
    for (const char* p = value; *p; ++p)
        if (is_separator(*p)) refuse(what, value);
}

// The identifier names a sub-directory below the data directory: it may not
// be absolute nor climb with a ".." part.
void check_identifier(const char* value) {
    if (is_separator(value[0])) refuse("identifier", value);
    const char* part = value;
    for (const char* p = value;; ++p) {
        if (*p == '\0' || is_separator(*p)) {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') refuse("identifier", value);
            if (*p == '\0') break;
            part = p + 1;
        }
    }
}

// The last part of the path: "." would name the directory itself and ".." its
// parent (a language-independent spec whose names are "." and "" spells it).
void check_file_name(const std::string& name) {
    if (name == "." || name == "..") refuse("file name", name.c_str());
}

// The path with every link and "." or ".." part resolved; empty when it
// cannot be resolved (it does not exist, or a part of it is unreadable).
std::string resolved(const char* path) {
    // Freed also when the copy runs out of memory.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path, nullptr), &std::free);
    if (!real) return std::string();
    return std::string(real.get());
}

// Whether the file the path leads to, after every link is followed, lies
// inside the directory, itself resolved. A path that does not resolve is not
// judged here: opening it fails as for any missing file. When the file is
// given open, the resolved path must still lead to that very file, so a link
// changed between the check and the open is caught.
bool resolves_inside(const char* path, const char* directory, const struct stat* opened) {
    std::string file = resolved(path);
    if (file.empty()) return opened == nullptr;
    std::string root = resolved(directory);
    if (root.empty()) return false;
    if (root.back() != '/') root += '/';
    if (file.compare(0, root.size(), root) != 0) return false;
    if (!opened) return true;
    struct stat now;
    return ::stat(file.c_str(), &now) == 0 && now.st_dev == opened->st_dev && now.st_ino == opened->st_ino;
}

// The data directories of the live accessors. The tables that open their
// files by identification are given the path alone; the directory it came
// from is found here.
struct data_directories {
    std::mutex lock;
    std::vector<std::pair<const file_accessor*, std::string>> all;
};

data_directories& live_directories() {
    static data_directories* directories = new data_directories;  // outlives every accessor
    return *directories;
}

// The longest live data directory the path lies in by its text; empty when
// it lies in none.
std::string directory_of(const char* path) {
    data_directories& d = live_directories();
    std::lock_guard<std::mutex> hold(d.lock);
    std::string found;
    for (const auto& entry : d.all) {
        const std::string& dir = entry.second;
        if (dir.size() > found.size() && std::strncmp(path, dir.c_str(), dir.size()) == 0) found = dir;
    }
    return found;
}

}  // namespace

int open_data_file(const char* path, struct stat* opened) {
    if (!path) return -1;
    const std::string directory = directory_of(path);
    const bool judged = !directory.empty();
    if (judged && !resolves_inside(path, directory.c_str(), nullptr)) refuse("file", path);
    struct stat own;
    struct stat& status = opened ? *opened : own;
    const int fd = open_regular_descriptor(path, &status);
    if (fd < 0) return -1;
    bool inside = true;
    try {
        inside = !judged || resolves_inside(path, directory.c_str(), &status);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (!inside) {
        ::close(fd);
        refuse("file", path);
    }
    return fd;
}

file_accessor::file_accessor(const char* directory)
    : s_table(), s_delim(get_delim(directory)), s_dir(get_dir(directory)) {
    try {
        // The registry itself is made on first use, which may run out of memory too.
        data_directories& d = live_directories();
        std::lock_guard<std::mutex> hold(d.lock);
        d.all.emplace_back(this, std::string(s_dir));
    } catch (...) {
        delete[] s_dir;
        throw;
    }
}

file_accessor::~file_accessor() {
    {
        data_directories& d = live_directories();
        std::lock_guard<std::mutex> hold(d.lock);
        for (size_t i = 0; i < d.all.size(); ++i)
            if (d.all[i].first == this) {
                d.all.erase(d.all.begin() + static_cast<long>(i));
                break;
            }
    }
    delete[] s_dir;
}

char file_accessor::get_delim(const char* directory) {
    for (const char* p = directory; p && *p; ++p)
        if (is_separator(*p)) return *p;
    return '/';
}

char* file_accessor::get_dir(const char* directory) const {
    if (!directory) directory = "";
    size_t n = std::strlen(directory);
    bool add = n == 0 || directory[n - 1] != s_delim;
    char* dir = new char[n + (add ? 2 : 1)];
    std::memcpy(dir, directory, n);
    if (add) dir[n++] = s_delim;
    dir[n] = '\0';
    return dir;
}

const char* file_accessor::get_spec_identification(const resource_spec_interface& spec, const char* language,
                                                   const char* identifier) {
    const file_spec& file = dynamic_cast<const file_spec&>(spec);
    check_name("configuration name", file.configuration_name());
    check_name("resource name", file.resource_name());

    std::string path(s_dir);
    if (identifier && *identifier) {
        check_identifier(identifier);
        path += identifier;
        if (path.back() != s_delim) path += s_delim;
    }
    if (!file.is_language_independent()) {
        if (!language) {
            std::string description = std::string("No language given for the language-dependent resource ") +
                                      file.configuration_name() + "." + file.resource_name();
            throw assertion_failure(description.c_str());
        }
        check_name("language", language);
        path += language;
        path += '-';
    }
    std::string name = file.configuration_name();
    name += '.';
    name += file.resource_name();
    if (file.is_language_independent()) check_file_name(name);
    path += name;
    return s_table.intern(path.c_str());
}

byte_stream_interface* file_accessor::get(const resource_spec_interface& spec, const char* language,
                                          const char* identifier) {
    const char* path = get_spec_identification(spec, language, identifier);
    // The names are checked one by one above; links inside the directory
    // could still lead out of it, so the resolved path is checked before the
    // open (nothing outside is opened at all) and again on the open file.
    if (!resolves_inside(path, s_dir, nullptr)) refuse("file", path);
    std::unique_ptr<file_byte_stream> stream;
    try {
        stream.reset(new file_byte_stream(path));
    } catch (const file_not_found& missing) {
        std::string description = std::string("Failed to load resource: ") + missing.what();
        throw resource_load_failure(description.c_str(), missing.file());
    }
    // The second check may itself run out of memory: the stream goes then too.
    struct stat opened;
    if (::fstat(fileno(stream->file()), &opened) != 0 || !resolves_inside(path, s_dir, &opened)) refuse("file", path);
    return stream.release();
}

void file_accessor::deallocate_byte_stream(byte_stream_interface* stream) {
    if (dynamic_cast<file_byte_stream*>(stream)) delete stream;
}

}  // namespace ostrale
