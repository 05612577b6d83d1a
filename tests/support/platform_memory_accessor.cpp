/*
 * Serves named strings as byte streams and keeps count of requests, openings and returns. A get
 * resolves the spec to a name, looks it up in the map and lends out a stream, which stays in the
 * set of open ones until deallocate_byte_stream takes it back. One mutex guards the maps, the set
 * and the naming object.
 */
#include "platform_memory_accessor.h"

namespace ostrale_test {

namespace {

// A stream over its own copy of the contents.
class owned_stream : public ostrale::byte_array_byte_stream {
public:
    explicit owned_stream(const std::string& contents) : s_contents(contents) {
        // The base reads through s_data, which points into s_contents; that string must not change
        // while the stream lives. Having its own copy, an open stream is unaffected by a later put
        // or erase.
        s_data = reinterpret_cast<const unsigned char*>(s_contents.data());
        s_size = static_cast<unsigned int>(s_contents.size());
    }

private:
    std::string s_contents;
};

}  // namespace

void memory_accessor::put(const std::string& identification, const std::string& contents) {
    std::lock_guard<std::mutex> hold(s_mutex);
    s_files[identification] = contents;
}

void memory_accessor::erase(const std::string& identification) {
    std::lock_guard<std::mutex> hold(s_mutex);
    s_files.erase(identification);
}

ostrale::byte_stream_interface* memory_accessor::get(const ostrale::resource_spec_interface& spec,
                                                     const char* language, const char* identifier) {
    // This must come before the lock: get_spec_identification takes the same mutex, which is not
    // recursive, so calling it with the lock held would deadlock.
    std::string name = get_spec_identification(spec, language, identifier);
    std::lock_guard<std::mutex> hold(s_mutex);
    // Counted before the lookup, so requests that fail show up in gets_of as well.
    ++s_gets[name];
    auto found = s_files.find(name);
    if (found == s_files.end())
        throw ostrale::resource_load_failure(("Failed to load resource: " + name).c_str(), name.c_str());
    owned_stream* stream = new owned_stream(found->second);
    s_open.insert(stream);
    ++s_opened;
    return stream;
}

void memory_accessor::deallocate_byte_stream(ostrale::byte_stream_interface* stream) {
    std::lock_guard<std::mutex> hold(s_mutex);
    // Only a stream that is still in the open set is deleted and counted; one handed back twice or
    // never lent here is ignored.
    if (s_open.erase(stream)) {
        delete stream;
        ++s_closed;
    }
}

const char* memory_accessor::get_spec_identification(const ostrale::resource_spec_interface& spec,
                                                     const char* language, const char* identifier) {
    std::lock_guard<std::mutex> hold(s_mutex);
    return s_names.get_spec_identification(spec, language, identifier);
}

int memory_accessor::gets_of(const std::string& identification) const {
    std::lock_guard<std::mutex> hold(s_mutex);
    // find is used because operator[] would add an entry for a name never asked for, and cannot be
    // called in a const method.
    auto found = s_gets.find(identification);
    return found == s_gets.end() ? 0 : found->second;
}

}  // namespace ostrale_test
