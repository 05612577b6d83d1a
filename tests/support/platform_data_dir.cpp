/*
 * Makes a uniquely named directory on construction, resolves each relative name against it, and
 * deletes the whole tree on destruction.
 */
#include "platform_data_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ostrale_test {

platform_data_dir::platform_data_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrale-data-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's writable buffer; pattern
    // then holds the real name.
    if (!mkdtemp(&pattern[0])) throw std::runtime_error("cannot make a scratch data directory");
    s_path = pattern;
}

platform_data_dir::~platform_data_dir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(s_path, ignored);
}

std::string platform_data_dir::write(const std::string& relative, const std::string& contents) const {
    // An absolute name would replace s_path in this join, so relative must not start with a slash.
    std::filesystem::path full = std::filesystem::path(s_path) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + full.string());
    return full.string();
}

void platform_data_dir::remove(const std::string& relative) const {
    // A file that is already gone is no error here.
    std::filesystem::remove(std::filesystem::path(s_path) / relative);
}

}  // namespace ostrale_test
