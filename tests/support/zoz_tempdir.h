// A scratch directory for tests that read the driver's files; removed with
// everything in it when the object goes.
#ifndef ZOZ_TEMPDIR_H
#define ZOZ_TEMPDIR_H

#include <string>

class ZozTempDir {
public:
    ZozTempDir();
    ~ZozTempDir();
    ZozTempDir(const ZozTempDir&) = delete;
    ZozTempDir& operator=(const ZozTempDir&) = delete;

    // The directory with a trailing '/', as the driver joins file names to it.
    const std::string& dir() const { return dir_; }
    // Writes content to the file name in the directory; returns its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string dir_;
};

// The shipped locale directory's driver folder, with a trailing '/'.
std::string ShippedZozDir();

#endif
