/*
 * Turns a byte stream, or a stream of characters already decoded, into a buffer of characters read
 * by index. Each successful refill replaces the characters and appends a record with their byte
 * offsets, and get_offsets later uses the records up from the oldest. Characters and offsets thus
 * advance separately: a chunk's characters may be overwritten while its offsets still wait. An
 * encoding switch in the middle of a chunk decodes that chunk again and rebuilds its record.
 */
#include "bstream-unicode-buffer.h"

#include <memory>

#include "ostrale-failure.h"

namespace ostrale {

namespace {

// Called from the initialiser lists, where encoding_name is set before decoder, so a null name
// throws before the decoder is built with it.
const char* checked_encoding(const char* name)
{
    if (!name)
        throw assertion_failure("bstream_unicode_buffer: no encoding given");
    return name;
}

}  // namespace

bstream_unicode_buffer::bstream_unicode_buffer(byte_stream_interface& stream,
                                               uint size,
                                               const uchar* preview_bytes,
                                               uint preview_bytes_length,
                                               const char* encoding)
    : characters(nullptr), character_count(0), read_position(0),
      byte_stream(&stream), unicode_stream(nullptr),
      encoding_name(checked_encoding(encoding)), preview(preview_bytes),
      preview_length(preview_bytes ? preview_bytes_length : 0),
      byte_buffer(nullptr), buffer_size(size), bytes_in_buffer(0),
      character_capacity(0), bytes_read(0), decoder_origin(0),
      decoder(encoding)
{
    // The preview is copied whole into the byte buffer on the first refill.
    if (preview_length > buffer_size)
        throw assertion_failure(
            "bstream_unicode_buffer: the preview is longer than the buffer");
    // The destructor does not run when a constructor throws, so the first array stays with a
    // unique_ptr until the second allocation has succeeded.
    std::unique_ptr<uchar[]> bytes(new uchar[buffer_size ? buffer_size : 1]);
    characters = new character[2 * buffer_size + 1];
    character_capacity = 2 * buffer_size + 1;
    byte_buffer = bytes.release();
}

bstream_unicode_buffer::bstream_unicode_buffer(
    unicode_character_stream_with_offset_interface& stream, uint size,
    const char*)
    : characters(nullptr), character_count(0), read_position(0),
      byte_stream(nullptr), unicode_stream(&stream),
      encoding_name(checked_encoding(stream.get_encoding())), preview(nullptr),
      preview_length(0), byte_buffer(nullptr), buffer_size(size),
      bytes_in_buffer(0), character_capacity(0), bytes_read(0),
      decoder_origin(0), decoder(stream.get_encoding())
{
    characters = new character[buffer_size + 1];
    character_capacity = buffer_size + 1;
}

bstream_unicode_buffer::~bstream_unicode_buffer()
{
    delete[] byte_buffer;
    delete[] characters;
    drop_records();
}

// The records own their offset arrays but have no destructor to free them, so the arrays go before
// the list is cleared.
void bstream_unicode_buffer::drop_records()
{
    for (list<offset_info>::iterator i = records.begin(); i != records.end();
         ++i)
        delete[] i->offsets;
    records.clear();
}

// Decoders promise unicode_string_size characters at most; the character
// buffer grows to that promise rather than trust a tighter figure.
void bstream_unicode_buffer::make_room(uint needed)
{
    // Both callers set character_count to 0 first, so in those calls the loop below copies
    // nothing.
    if (needed <= character_capacity)
        return;
    character* larger = new character[needed];
    for (uint k = 0; k < character_count; ++k)
        larger[k] = characters[k];
    delete[] characters;
    characters = larger;
    character_capacity = needed;
}

// Decodes the bytes in hand and shifts the offsets from the decoder's own count to the document's.
// If the decoder took over at byte 512, its offset 3 becomes 515.
uint bstream_unicode_buffer::decode_chunk(uint* offsets)
{
    uint n = decoder.convert_byte_string(byte_buffer, bytes_in_buffer,
                                         characters, offsets, true);
    if (decoder_origin != 0)
        for (uint k = 0; k < n; ++k)
            offsets[k] += decoder_origin;
    return n;
}

bool bstream_unicode_buffer::refill_more()
{
    if (unicode_stream) {
        std::unique_ptr<uint[]> offsets(new uint[buffer_size + 1]);
        character_count = unicode_stream->read(characters, buffer_size,
                                               offsets.get(), &bytes_read,
                                               false);
        if (character_count == 0)
            return false;
        // The record is appended before the array is released, so a failing push_back still frees
        // the array.
        records.push_back(offset_info{offsets.get(), character_count, 0});
        offsets.release();
        return true;
    }
    bytes_in_buffer = 0;
    // The preview forms a chunk of its own, with no read from the stream. Clearing the pointer
    // ends the need for the caller's bytes and sends the next refill to the stream.
    if (preview) {
        for (uint k = 0; k < preview_length; ++k)
            byte_buffer[k] = preview[k];
        bytes_in_buffer = preview_length;
        preview = nullptr;
        preview_length = 0;
    } else {
        bytes_in_buffer = byte_stream->read(byte_buffer, buffer_size);
    }
    bytes_read += bytes_in_buffer;
    if (bytes_in_buffer == 0) {
        character_count = 0;
        return false;
    }
    uint bound = decoder.unicode_string_size(bytes_in_buffer);
    character_count = 0;
    make_room(bound);
    std::unique_ptr<uint[]> offsets(new uint[bound + 1]);
    character_count = decode_chunk(offsets.get());
    if (character_count == 0)
        return false;  // bytes that decode to nothing end the input
    records.push_back(offset_info{offsets.get(), character_count, 0});
    offsets.release();
    return true;
}

character bstream_unicode_buffer::peek_character()
{
    // Equality is the sign that the buffer is used up, so the read position must never pass
    // character_count.
    if (read_position == character_count) {
        if (!refill_more()) {
            preview = nullptr;
            preview_length = 0;
            character_count = 0;
            read_position = 0;
            throw end_of_file(
                "ostrale::bstream_unicode_buffer: end of input stream");
        }
        // Set only after the refill, which writes from index 0 but leaves the position alone.
        read_position = 0;
    }
    return characters[read_position];
}

bool bstream_unicode_buffer::more_input()
{
    if (read_position != character_count)
        return true;
    // When the refill fails, position and count are both 0, so a later peek_character tries to
    // refill again instead of reading old characters.
    read_position = 0;
    return refill_more();
}

// Fills n entries plus a closing one, so neighbouring entries give the byte length of each
// character. With records {0,1,2} and {3,5} and n = 4, the first record is copied and erased, 3
// comes from the second, and 5 closes the array.
void bstream_unicode_buffer::get_offsets(resizable_array<uint>& offsets,
                                         uint n)
{
    offsets.resize(n + 1, 0);
    uint k = 0, left = n;
    list<offset_info>::iterator i = records.begin();
    while (i != records.end()) {
        offset_info& r = *i;
        uint rest = r.count - r.consumed;
        // Strictly less: a record used up exactly is erased below, so any record that stays has an
        // entry left for the closing offset to read.
        if (left < rest) {
            for (uint e = 0; e < left; ++e)
                offsets[k + e] = r.offsets[r.consumed + e];
            k += left;
            r.consumed += left;
            break;
        }
        for (uint e = 0; e < rest; ++e)
            offsets[k + e] = r.offsets[r.consumed + e];
        k += rest;
        left -= rest;
        delete[] r.offsets;
        i = records.erase(i);
    }
    if (records.begin() != records.end()) {
        offset_info& r = *records.begin();
        offsets[k] = r.offsets[r.consumed];
    } else {
        // With no record waiting, the next character begins after all the bytes read so far.
        offsets[k] = bytes_read;
    }
}

// Restarts the counts and the decoder but keeps the buffers and the encoding. The underlying
// stream is not touched here, so positioning it is up to the caller.
void bstream_unicode_buffer::reset()
{
    preview = nullptr;
    preview_length = 0;
    character_count = 0;
    bytes_read = 0;
    decoder_origin = 0;
    read_position = 0;
    decoder.reset();
    drop_records();
}

void bstream_unicode_buffer::set_encoding(const char* name)
{
    if (!name)
        throw encoding_not_supported("Please specify a non-NULL encoding!",
                                     "NULL");
    // Asking for the current encoding changes nothing, so the decoder keeps its state.
    if (char_ptr_utils::char_ptr_equal(name, encoding_name.ptr()))
        return;
    if (read_position < character_count) {
        // The rest of the chunk in hand is decoded again, from its first
        // byte, with the new decoder. The characters before the read
        // position stand for the same bytes in both decodings, so the
        // entries of them already handed out are not handed out again.
        uint handed_out = 0;
        if (records.begin() != records.end()) {
            // The newest record belongs to the chunk in hand; older ones describe earlier chunks
            // and stay valid. Its consumed count is saved before the record goes.
            list<offset_info>::iterator newest = records.end();
            --newest;
            handed_out = newest->consumed;
            delete[] newest->offsets;
            records.erase(newest);
        }
        character_count = 0;
        encoding_name = char_ptr(name);
        decoder.set_encoding(name);
        if (unicode_stream)
            unicode_stream->set_encoding(name);
        uint bound = decoder.unicode_string_size(buffer_size);
        std::unique_ptr<uint[]> offsets(new uint[bound + 1]);
        if (unicode_stream) {
            character_count = unicode_stream->read(characters, buffer_size,
                                                   offsets.get(), &bytes_read,
                                                   true);
        } else {
            // The new decoder starts at the first byte of this chunk: with 1024 bytes read and 512
            // in the buffer, its origin is 512.
            decoder_origin = bytes_read - bytes_in_buffer;
            make_room(decoder.unicode_string_size(bytes_in_buffer));
            character_count = decode_chunk(offsets.get());
        }
        // The new decoding may yield fewer characters. A position of 300 in a chunk that now has
        // 256 becomes 256, which makes the next peek refill.
        if (read_position > character_count)
            read_position = character_count;
        if (handed_out > character_count)
            handed_out = character_count;
        // Keeps the rule get_offsets depends on, that a stored record has at least one entry left.
        // Otherwise the unique_ptr frees the array.
        if (handed_out < character_count) {
            records.push_back(
                offset_info{offsets.get(), character_count, handed_out});
            offsets.release();
        }
        return;
    }
    encoding_name = char_ptr(name);
    decoder.set_encoding(name);
    // The new decoder starts with the next chunk.
    decoder_origin = bytes_read;
    if (unicode_stream) {
        unicode_stream->set_encoding(name);
        character_count = unicode_stream->read(nullptr, 0, nullptr,
                                               &bytes_read, true);
        if (read_position > character_count)
            read_position = character_count;
    }
}

}  // namespace ostrale
