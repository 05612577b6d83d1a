/*
 * Gives a test its own directory under the system's temporary path, to be filled with files and
 * FIFOs, and checks that a piece of work does not block on a FIFO. The directory lives as long as
 * its object.
 */
#include "zoz_tempdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

ZozTempDir::ZozTempDir() {
    // mkdtemp writes the chosen name over the X's, so it needs this writable string.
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

std::string ZozTempDir::MakeFifo(const std::string& name) const {
    std::string path = dir_ + name;
    if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("cannot make FIFO " + path);
    return path;
}

bool FinishesWithoutWaitingOn(const std::string& fifo, std::function<void()> work) {
    std::packaged_task<void()> task(std::move(work));
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    // Generous: a sanitized build's opening takes its time too.
    bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Skipped when the work is done. A non-blocking open for writing fails at once while the FIFO
    // has no reader, so this loop cannot hang itself.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        // Succeeds once a reader waits in its open, which it then ends.
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    // Joined before get(), which may throw: destroying a joinable thread would end the process.
    runner.join();
    done.get();  // passes on what the work threw
    return finished;
}

std::string ShippedZozDir() { return std::string(OSTRALE_SOURCE_DIR) + "/locale/zoz/"; }
