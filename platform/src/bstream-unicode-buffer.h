// The buffered decoder the document generators read through: a byte stream
// decoded a chunk at a time, characters looked at and consumed by index,
// and the byte offset of every character kept until a segment takes it.
#ifndef OSTRALE_BSTREAM_UNICODE_BUFFER_H
#define OSTRALE_BSTREAM_UNICODE_BUFFER_H

#include "ostrale-array.h"
#include "ostrale-byte-stream.h"
#include "ostrale-charptr.h"
#include "ostrale-converter.h"
#include "ostrale-list.h"
#include "ostrale-text.h"

namespace ostrale {

// A source of characters already decoded, with their byte offsets.
class unicode_character_stream_with_offset_interface {
public:
    // Writes up to capacity characters and their byte offsets, advances
    // *byte_offset by the bytes consumed, returns the characters written.
    // again is true when the last chunk is to be delivered once more (after
    // an encoding switch).
    virtual uint read(character* buffer, uint capacity, uint* offsets,
                      uint* byte_offset, bool again) = 0;
    virtual void set_encoding(const char* name) = 0;
    virtual const char* get_encoding() const = 0;
    virtual ~unicode_character_stream_with_offset_interface() {}
};

class bstream_unicode_buffer {
public:
    struct offset_info {
        uint* offsets;  // one per character of its chunk; owned
        uint count;
        uint consumed;  // entries already handed out
    };

    // preview: bytes the caller read ahead of the stream, delivered first;
    // they must stay valid until the first refill.
    bstream_unicode_buffer(byte_stream_interface& stream, uint buffer_size,
                           const uchar* preview, uint preview_length,
                           const char* encoding);
    // Takes the encoding from the stream; the argument is not used.
    bstream_unicode_buffer(
        unicode_character_stream_with_offset_interface& stream,
        uint buffer_size, const char* encoding);
    virtual ~bstream_unicode_buffer();

    // Decodes the next chunk into the character buffer from index 0; false
    // at the end of the input. Leaves the read position to the caller.
    bool refill_more();
    // The character at the read position, refilling first when every
    // buffered character has been read; throws end_of_file at the end.
    character peek_character();
    // Consumes the character peek_character returned.
    void advance() { ++read_position; }
    // Whether a character remains, refilling when needed.
    bool more_input();

    // Hands out the byte offsets of the next n characters not yet handed
    // out, then the offset where the character after them begins.
    void get_offsets(resizable_array<uint>& offsets, uint n);

    void reset();
    void set_encoding(const char* name);
    const char* encoding() const { return encoding_name.ptr(); }

    // The reading state, read and advanced by the generators.
    character* characters;
    uint character_count;
    uint read_position;

private:
    void make_room(uint needed);
    uint decode_chunk(uint* offsets);
    void drop_records();

    byte_stream_interface* byte_stream;
    unicode_character_stream_with_offset_interface* unicode_stream;
    char_ptr encoding_name;
    const uchar* preview;
    uint preview_length;
    uchar* byte_buffer;
    uint buffer_size;
    uint bytes_in_buffer;
    uint character_capacity;
    uint bytes_read;
    // Where in the document the current decoder's first byte lies: a decoder
    // counts its offsets from there, while the offsets handed out count from
    // the document's first byte since the last reset.
    uint decoder_origin;
    list<offset_info> records;
    x_to_unicode_converter decoder;

    bstream_unicode_buffer(const bstream_unicode_buffer&);
    bstream_unicode_buffer& operator=(const bstream_unicode_buffer&);
};

}  // namespace ostrale

#endif
