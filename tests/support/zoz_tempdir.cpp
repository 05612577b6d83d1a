#include "zoz_tempdir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

ZozTempDir::ZozTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zozXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern + "/";
}

ZozTempDir::~ZozTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string ZozTempDir::Write(const std::string& name, const std::string& content) const {
    std::string path = dir_ + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
}

std::string ShippedZozDir() { return std::string(OSTRALE_SOURCE_DIR) + "/locale/zoz/"; }
