// A scratch data directory for the platform's tests: made empty under the
// system's temporary directory, filled with small files, removed at the end.
#ifndef TESTS_SUPPORT_PLATFORM_DATA_DIR_H
#define TESTS_SUPPORT_PLATFORM_DATA_DIR_H

#include <string>

namespace ostrale_test {

class platform_data_dir {
public:
    platform_data_dir();
    ~platform_data_dir();
    platform_data_dir(const platform_data_dir&) = delete;
    platform_data_dir& operator=(const platform_data_dir&) = delete;

    // The directory path, without a trailing slash.
    const std::string& path() const { return s_path; }
    // Writes (or replaces) a file below the directory; relative may hold
    // sub-directories, which are made as needed. Returns the full path.
    std::string write(const std::string& relative, const std::string& contents) const;
    void remove(const std::string& relative) const;

private:
    std::string s_path;
};

}  // namespace ostrale_test

#endif
