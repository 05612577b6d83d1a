// A scratch directory for tests that read the driver's files; removed with
// everything in it when the object goes.
#ifndef ZOZ_TEMPDIR_H
#define ZOZ_TEMPDIR_H

#include <functional>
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
    // Makes a FIFO of the name in the directory; returns its path.
    std::string MakeFifo(const std::string& name) const;

private:
    std::string dir_;
};

// Runs work on a thread of its own and tells whether it ended without
// waiting on the FIFO at fifo.  Work still running after a long while is
// taken to wait there: writers then open and close the FIFO until the work
// ends (it reads an empty file), so that a test fails rather than hangs.
bool FinishesWithoutWaitingOn(const std::string& fifo, std::function<void()> work);

// The shipped locale directory's driver folder, with a trailing '/'.
std::string ShippedZozDir();

#endif
