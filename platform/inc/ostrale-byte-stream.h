// The kit's byte sources: the abstract stream, a stream over an open file,
// one over a caller's buffer, and the read buffer that binary readers take a
// stream through byte by byte.
#ifndef OSTRALE_BYTE_STREAM_H
#define OSTRALE_BYTE_STREAM_H

#include <cstdio>

#include <sys/stat.h>

#include "ostrale-failure.h"
#include "ostrale-suballocator.h"

namespace ostrale {

class byte_stream_interface {
public:
    // Copies at most size bytes into buffer and returns how many; 0 at the end.
    virtual unsigned int read(void* buffer, unsigned int size) = 0;
    virtual ~byte_stream_interface() {}
};

// Opens a regular file for reading without waiting: a FIFO or a device in
// place of a data file would otherwise block the open (for a FIFO, until a
// writer comes, which may be never). Anything but a regular file, judged on
// the open descriptor, counts as unopenable. The descriptor, blocking again,
// with its status in *status when given; -1 when the file cannot be opened.
int open_regular_descriptor(const char* path, struct stat* status = nullptr);

// Reads a file opened by path; a file that cannot be opened, or is no regular
// file (a directory, a FIFO, a device), throws file_not_found naming the path.
class file_byte_stream : public byte_stream_interface {
public:
    explicit file_byte_stream(const char* path);
    file_byte_stream(const file_byte_stream&) = delete;
    file_byte_stream& operator=(const file_byte_stream&) = delete;
    ~file_byte_stream() override;

    unsigned int read(void* buffer, unsigned int size) override;

    // The open file (null once closed).
    std::FILE* file() const { return s_file; }

private:
    std::FILE* s_file;
};

// Reads a caller's buffer, which the stream never owns. The owner re-points
// the stream by setting the three fields; position <= size is its to keep.
class byte_array_byte_stream : public byte_stream_interface {
public:
    byte_array_byte_stream() : s_data(nullptr), s_size(0), s_position(0) {}
    byte_array_byte_stream(const unsigned char* data, unsigned int size, unsigned int position = 0)
        : s_data(data), s_size(size), s_position(position) {}
    ~byte_array_byte_stream() override {}

    unsigned int read(void* buffer, unsigned int size) override;

    const unsigned char* s_data;
    unsigned int s_size;
    unsigned int s_position;
};

// A read buffer on the owner's arena over a stream.
class byte_stream_buffer {
public:
    byte_stream_buffer(suballocator& arena, byte_stream_interface& stream, unsigned int capacity);
    virtual ~byte_stream_buffer() {}

    // The next byte, without consuming it; refills from the stream when the
    // buffer is used up, and throws end_of_file when the stream has no more.
    unsigned char peek_byte();
    // Consumes one byte.
    unsigned char get_byte() {
        unsigned char b = peek_byte();
        ++s_position;
        return b;
    }
    void advance() { ++s_position; }

    suballocator* s_arena;
    byte_stream_interface* s_stream;
    unsigned int s_capacity;
    unsigned int s_filled;
    unsigned char* s_buffer;
    unsigned int s_position;
};

}  // namespace ostrale

#endif
