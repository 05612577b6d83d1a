// A resource accessor over files held in memory, which counts what the
// platform asks of it: loads can be counted and failures provoked.
#ifndef TESTS_SUPPORT_PLATFORM_MEMORY_ACCESSOR_H
#define TESTS_SUPPORT_PLATFORM_MEMORY_ACCESSOR_H

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "ostrale-file-access.h"

namespace ostrale_test {

class memory_accessor : public ostrale::resource_accessor_interface {
public:
    // Resources are named as the file accessor names them under the data
    // directory "mem" (for example mem/english-std.hmm).
    void put(const std::string& identification, const std::string& contents);
    void erase(const std::string& identification);

    ostrale::byte_stream_interface* get(const ostrale::resource_spec_interface& spec, const char* language,
                                        const char* identifier) override;
    void deallocate_byte_stream(ostrale::byte_stream_interface* stream) override;
    const char* get_spec_identification(const ostrale::resource_spec_interface& spec, const char* language,
                                        const char* identifier) override;

    // Streams opened by get, handed back, and still open.
    int opened() const { return s_opened; }
    int closed() const { return s_closed; }
    // Number of get calls for one identification.
    int gets_of(const std::string& identification) const;

private:
    mutable std::mutex s_mutex;  // the accessor is used under the platform's lock, tests check that too
    ostrale::file_accessor s_names{"mem"};
    std::map<std::string, std::string> s_files;
    std::map<std::string, int> s_gets;
    std::set<ostrale::byte_stream_interface*> s_open;
    std::atomic<int> s_opened{0};
    std::atomic<int> s_closed{0};
};

}  // namespace ostrale_test

#endif
