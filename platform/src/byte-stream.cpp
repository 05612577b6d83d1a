// The kit's byte sources over files and caller buffers, and the read buffer.
#include "ostrale-byte-stream.h"

#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrale {

namespace {

// Null when the file cannot be opened, as open_regular_descriptor.
std::FILE* open_regular_file(const char* path) {
    const int fd = open_regular_descriptor(path);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "r");
    if (!file) ::close(fd);
    return file;
}

}  // namespace

int open_regular_descriptor(const char* path, struct stat* status) {
    // The caller's opens happen while it holds the platform's locks.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat own;
    if (!status) status = &own;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, status) != 0 || !S_ISREG(status->st_mode) || flags == -1 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

file_byte_stream::file_byte_stream(const char* path) : s_file(open_regular_file(path)) {
    if (!s_file) {
        std::string description = std::string("In file_byte_stream, the file \"") + path + "\" could not be opened";
        throw file_not_found(description.c_str(), path);
    }
}

file_byte_stream::~file_byte_stream() {
    if (s_file) std::fclose(s_file);
    s_file = nullptr;
}

unsigned int file_byte_stream::read(void* buffer, unsigned int size) {
    if (!s_file || size == 0) return 0;
    return static_cast<unsigned int>(std::fread(buffer, 1, size, s_file));
}

unsigned int byte_array_byte_stream::read(void* buffer, unsigned int size) {
    // An owner that left the position past the end gets nothing rather than
    // a read outside its buffer.
    if (!s_data || s_position >= s_size) return 0;
    unsigned int n = s_size - s_position;
    if (size < n) n = size;
    std::memcpy(buffer, s_data + s_position, n);
    s_position += n;
    return n;
}

byte_stream_buffer::byte_stream_buffer(suballocator& arena, byte_stream_interface& stream, unsigned int capacity)
    : s_arena(&arena),
      s_stream(&stream),
      s_capacity(capacity),
      s_filled(0),
      s_buffer(static_cast<unsigned char*>(arena.allocate(capacity))),
      s_position(0) {}

unsigned char byte_stream_buffer::peek_byte() {
    if (s_position >= s_filled) {
        unsigned int n = s_stream->read(s_buffer, s_capacity);
        // A stream that claims more than it was asked for is not trusted.
        if (n > s_capacity) n = s_capacity;
        s_filled = n;
        s_position = 0;
        if (n == 0) throw end_of_file("ostrale::byte_stream_buffer: end of file");
    }
    return s_buffer[s_position];
}

}  // namespace ostrale
