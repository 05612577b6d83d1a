// The buffered decoder: chunks, offsets handed to segments, the preview,
// encoding switches and the end of the input.
#include "bstream-unicode-buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrale-byte-stream.h"
#include "ostrale-failure.h"

namespace {

using ostrale::bstream_unicode_buffer;

// Sets up a decoder over text held in memory. The default of four bytes makes even short texts
// cross several refills, which most offset checks here depend on. An empty ahead is passed as a
// null pointer with length 0, so the decoder starts with no preview at all.
struct fixture {
    explicit fixture(const std::string& text, unsigned size = 4,
                     const char* encoding = "utf_8",
                     const std::string& ahead = "")
        : bytes(text), preview(ahead),
          stream(reinterpret_cast<const unsigned char*>(bytes.data()),
                 bytes.size()),
          buffer(stream, size,
                 preview.empty()
                     ? nullptr
                     : reinterpret_cast<const unsigned char*>(preview.data()),
                 preview.size(), encoding)
    {
    }

    // Reads every character, as the generators do.
    std::vector<unsigned> read_all()
    {
        // Starts from the current read position, so after earlier reads or an encoding switch it
        // returns just what is left. more_input() is asked first because peek_character() throws
        // end_of_file once the input is used up.
        std::vector<unsigned> out;
        while (buffer.more_input()) {
            out.push_back(buffer.peek_character().code());
            buffer.advance();
        }
        return out;
    }

    // Asks for the offsets of the next n characters and gets n + 1 numbers: the start of each
    // character and the end of the last. That end is the first number of the following call, as
    // with 0 to 6 and then 6 to 10 over "abcdefghij".
    std::vector<unsigned> offsets(unsigned n)
    {
        ostrale::resizable_array<unsigned> list;
        buffer.get_offsets(list, n);
        return std::vector<unsigned>(list.begin(), list.end());
    }

    // The order of these members matters: stream points into bytes, and buffer reads from stream
    // and is given a pointer into preview, so the strings must be constructed first and destroyed
    // last.
    std::string bytes, preview;
    ostrale::byte_array_byte_stream stream;
    bstream_unicode_buffer buffer;
};

TEST(BufferedDecoder, EmptyStream)
{
    fixture f("");
    EXPECT_THROW(f.buffer.peek_character(), ostrale::end_of_file);
    EXPECT_FALSE(f.buffer.more_input());
    // No characters still give one offset, the end position 0.
    EXPECT_EQ(std::vector<unsigned>{0}, f.offsets(0));
    try {
        f.buffer.peek_character();
    } catch (const ostrale::end_of_file& e) {
        EXPECT_STREQ("ostrale::bstream_unicode_buffer: end of input stream",
                     e.what());
    }
}

TEST(BufferedDecoder, ChunksAndOffsets)
{
    // Ten bytes arrive as chunks of 4, 4 and 2. The first request for six offsets ends inside the
    // second chunk, and the next one goes on from there.
    fixture f("abcdefghij");
    EXPECT_EQ(10u, f.read_all().size());
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6}), f.offsets(6));
    EXPECT_EQ((std::vector<unsigned>{6, 7, 8, 9, 10}), f.offsets(4));
}

TEST(BufferedDecoder, OffsetsEndingAtAChunkEnd)
{
    // The first request ends exactly where the first chunk does, so offset 4 closes one list and
    // opens the next.
    fixture f("abcdef");
    f.read_all();
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3, 4}), f.offsets(4));
    EXPECT_EQ((std::vector<unsigned>{4, 5, 6}), f.offsets(2));
}

TEST(BufferedDecoder, OffsetsStayUntilHandedOut)
{
    fixture f("abcdefgh");
    f.buffer.peek_character();
    f.buffer.advance();
    // Only one character read, but a segment may take its offsets later.
    EXPECT_EQ((std::vector<unsigned>{0, 1}), f.offsets(1));
    f.read_all();
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8}), f.offsets(7));
}

TEST(BufferedDecoder, CharacterSplitAcrossRefills)
{
    // The first refill of four bytes ends with 0xC3, and its second byte 0xA9 comes with the next
    // refill. The decoder holds the half character back, then gives it decomposed as e and 0x301.
    // Both start at offset 3, and z follows at 5.
    fixture f("abc\xC3\xA9z");  // e-acute's bytes at 3 and 4
    EXPECT_EQ((std::vector<unsigned>{'a', 'b', 'c', 'e', 0x301, 'z'}),
              f.read_all());
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3, 3, 5, 6}), f.offsets(6));
}

TEST(BufferedDecoder, PreviewComesFirst)
{
    // The stream is empty, so every character comes from the preview, whose bytes count as offsets
    // 0 to 5 of the document.
    fixture f("", 8, "utf_8", "<?xml");
    EXPECT_EQ((std::vector<unsigned>{'<', '?', 'x', 'm', 'l'}), f.read_all());
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3, 4, 5}), f.offsets(5));
}

TEST(BufferedDecoder, PreviewLongerThanTheBufferIsRefused)
{
    ostrale::byte_array_byte_stream stream;
    const unsigned char ahead[] = "abcdef";
    EXPECT_THROW(bstream_unicode_buffer(stream, 4, ahead, 6, "utf_8"),
                 ostrale::assertion_failure);
}

TEST(BufferedDecoder, UnknownEncodingFailsConstruction)
{
    ostrale::byte_array_byte_stream stream;
    EXPECT_THROW(bstream_unicode_buffer(stream, 4, nullptr, 0, "utf-8"),
                 ostrale::encoding_not_supported);
}

TEST(BufferedDecoder, ChunkDecodingToNothingEndsTheInput)
{
    // The first chunk of three bytes is exactly the UTF-8 byte order mark, which yields no
    // character. more_input() takes a chunk without characters as the end, so abc is not reached.
    fixture f("\xEF\xBB\xBF" "abc", 3);
    EXPECT_TRUE(f.read_all().empty());
}

TEST(BufferedDecoder, ResetReadsOnFromTheStream)
{
    fixture f("abcdef", 4);
    // This peek loads a, b, c and d. The reset drops them, while the stream itself stays at byte
    // 4, so reading goes on with e and offsets count from 0 again.
    f.buffer.peek_character();
    f.buffer.reset();
    EXPECT_EQ((std::vector<unsigned>{'e', 'f'}), f.read_all());
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2}), f.offsets(2));
    // A reset does not rewind the stream. Setting its position back by hand is what brings all six
    // characters again.
    f.stream.s_position = 0;
    f.buffer.reset();
    EXPECT_EQ(6u, f.read_all().size());
}

TEST(BufferedDecoder, SetEncodingWithTheSameNameDoesNothing)
{
    fixture f("a\xE9", 8, "cp_1252");
    f.buffer.peek_character();
    f.buffer.set_encoding("cp_1252");
    EXPECT_EQ((std::vector<unsigned>{'a', 'e', 0x301}), f.read_all());
    EXPECT_THROW(f.buffer.set_encoding(nullptr),
                 ostrale::encoding_not_supported);
}

TEST(BufferedDecoder, SetEncodingInTheFirstChunkDecodesItAgain)
{
    // The whole text fits in one chunk and was decoded as cp_1252, where 0xC3 and 0xA9 are two
    // separate characters. The switch decodes the bytes after a again as UTF-8, so they become one
    // e with its accent: both parts start at 2 and end at 4.
    fixture f("ab\xC3\xA9", 8, "cp_1252");
    EXPECT_EQ('a', f.buffer.peek_character().code());
    f.buffer.advance();
    f.buffer.set_encoding("utf_8");
    EXPECT_STREQ("utf_8", f.buffer.encoding());
    EXPECT_EQ((std::vector<unsigned>{'b', 'e', 0x301}), f.read_all());
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 2, 4}), f.offsets(4));
}

TEST(BufferedDecoder, SetEncodingAfterTheChunkWasReadDecodesNothingAgain)
{
    // With two bytes to a chunk, a and b use up the first one before the switch. Nothing is left
    // to decode again, and the new encoding applies from the next refill on.
    fixture f("ab\xE9\xE9", 2, "utf_8");
    f.buffer.peek_character();
    f.buffer.advance();
    f.buffer.peek_character();
    f.buffer.advance();
    f.buffer.set_encoding("cp_1252");
    EXPECT_EQ((std::vector<unsigned>{'e', 0x301, 'e', 0x301}), f.read_all());
}

// A switch after the first chunk: the offsets go on from the chunk's place in
// the document, and none handed out already comes again.
TEST(BufferedDecoder, OffsetsAfterALateSwitchMidChunkReferToTheDocument)
{
    // The chunks are abcd and then ef with the two bytes of e-acute. Five characters are read, so
    // the switch restarts at f, byte 5 of the document and byte 1 of its chunk. The offsets must
    // come out as 5, not 1.
    fixture f("abcdef\xC3\xA9", 4, "cp_1252");
    for (int k = 0; k < 5; ++k) {
        f.buffer.peek_character();
        f.buffer.advance();
    }
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3, 4, 5}), f.offsets(5));
    f.buffer.set_encoding("utf_8");
    EXPECT_EQ((std::vector<unsigned>{'f', 'e', 0x301}), f.read_all());
    EXPECT_EQ((std::vector<unsigned>{5, 6, 6, 8}), f.offsets(3));
}

TEST(BufferedDecoder, OffsetsAfterALateSwitchBetweenChunksReferToTheDocument)
{
    // Four characters are read but the offsets of only two are taken. Those of c and d are still
    // owed after the switch, so the next list starts with 2 and 3 before the newly decoded
    // characters at 4 and 6.
    fixture f("abcd\xC3\xA9\xC3\xA9", 2, "cp_1252");
    for (int k = 0; k < 4; ++k) {
        f.buffer.peek_character();
        f.buffer.advance();
    }
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2}), f.offsets(2));
    f.buffer.set_encoding("utf_8");
    EXPECT_EQ((std::vector<unsigned>{'e', 0x301, 'e', 0x301}), f.read_all());
    EXPECT_EQ((std::vector<unsigned>{2, 3, 4, 4, 6, 6, 8}), f.offsets(6));
    // A reset starts the count again from the next bytes.
    f.stream = ostrale::byte_array_byte_stream(
        reinterpret_cast<const unsigned char*>("xy"), 2);
    f.buffer.reset();
    EXPECT_EQ((std::vector<unsigned>{'x', 'y'}), f.read_all());
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2}), f.offsets(2));
}

// Every character of a chunk handed out before the switch: the chunk leaves
// nothing to hand out again.
TEST(BufferedDecoder, SwitchAfterTheWholeChunkWasHandedOutKeepsNothingOfIt)
{
    fixture f("abcdefgh", 4, "cp_1252");
    for (int k = 0; k < 7; ++k) {
        f.buffer.peek_character();
        f.buffer.advance();
    }
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7}), f.offsets(7));
    f.buffer.read_position = 3;  // a reader that looks back over the chunk
    f.buffer.set_encoding("utf_8");
    EXPECT_EQ((std::vector<unsigned>{'h'}), f.read_all());
    EXPECT_EQ((std::vector<unsigned>{7, 8}), f.offsets(1));
}

TEST(BufferedDecoder, NameDifferingInCaseSwitches)
{
    fixture f("ab", 8, "utf_8");
    f.buffer.peek_character();
    // Names are compared with their case, so this counts as a change of encoding and the lookup
    // fails.
    EXPECT_THROW(f.buffer.set_encoding("UTF_8"),
                 ostrale::encoding_not_supported);
    // The refused name is already stored when the failure is thrown, so encoding() reports it.
    EXPECT_STREQ("UTF_8", f.buffer.encoding());
}

}  // namespace
