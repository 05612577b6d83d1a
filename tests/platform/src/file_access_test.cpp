/*
 * Checks how a file_accessor turns a file_spec, a language and an identifier into a path under one
 * data directory, and how the stream opened from that path is read and given back. The name is
 * judged first, so a name that would leave the directory fails without any file being there; get
 * also refuses a path whose symbolic links lead outside. Both refusals and failed opens come out
 * of get as resource_load_failure, told apart by their message. The later tests take the parts
 * alone: the typing and equality of file_spec, the streams over files and byte arrays, and the
 * byte_stream_buffer that refills itself from a stream. Tests that open files make a
 * platform_data_dir, while those that only compare names use a fixed directory that need not
 * exist.
 */
#include "ostrale-file-access.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform_data_dir.h"

namespace ostrale {
namespace {

TEST(FileAccessorTest, DirectoryTakesItsFirstSeparatorAndEndsWithIt) {
    // The first slash or backslash in the given text decides the separator, and '/' serves when
    // there is neither. It is appended unless the text already ends with it: "c:\x/y" meets the
    // backslash first, so it gains a backslash although a slash comes later.
    struct {
        const char* given;
        char separator;
        const char* stored;
    } cases[] = {
        {"a/b", '/', "a/b/"},
        {"a\\b\\", '\\', "a\\b\\"},
        {"plain", '/', "plain/"},
        {"c:\\x/y", '\\', "c:\\x/y\\"},
        {"/loc/ostdata/", '/', "/loc/ostdata/"},
    };
    for (const auto& c : cases) {
        file_accessor accessor(c.given);
        EXPECT_EQ(accessor.separator(), c.separator) << c.given;
        EXPECT_STREQ(accessor.directory(), c.stored) << c.given;
    }
}

TEST(FileAccessorTest, IdentificationOfEveryCombination) {
    file_accessor accessor("/loc/ostdata");
    file_spec segmenter("std", "segmenter");
    file_spec langid("std", "langid-config", file_spec::language_independent);
    file_spec expanded("expanded", "plaintext-config", file_spec::language_independent);
    // A dependent name is language, '-', configuration, '.', resource; an independent one leaves
    // out the language and its dash, so its language may be anything, null included. The
    // identifier becomes a sub-directory: null and "" add none, and "utf_8/" gives the same path
    // as "utf_8", with no doubled separator.
    struct {
        const file_spec* spec;
        const char* language;
        const char* identifier;
        const char* path;
    } cases[] = {
        {&segmenter, "english", nullptr, "/loc/ostdata/english-std.segmenter"},
        {&segmenter, "english", "", "/loc/ostdata/english-std.segmenter"},
        {&segmenter, "english", "utf_8", "/loc/ostdata/utf_8/english-std.segmenter"},
        {&segmenter, "english", "utf_8/", "/loc/ostdata/utf_8/english-std.segmenter"},
        {&segmenter, "german", "a/b", "/loc/ostdata/a/b/german-std.segmenter"},
        {&langid, "english", nullptr, "/loc/ostdata/std.langid-config"},
        {&langid, nullptr, nullptr, "/loc/ostdata/std.langid-config"},
        {&langid, "german", "utf_8", "/loc/ostdata/utf_8/std.langid-config"},
        {&expanded, "french", nullptr, "/loc/ostdata/expanded.plaintext-config"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(accessor.get_spec_identification(*c.spec, c.language, c.identifier), c.path) << c.path;
}

TEST(FileAccessorTest, SameResourceGivesTheSamePointer) {
    file_accessor accessor("/loc/ostdata");
    // Two separate but equal specs, so a match must come from their values and not from their
    // addresses.
    file_spec a("std", "segmenter"), b("std", "segmenter");
    const char* first = accessor.get_spec_identification(a, "english", nullptr);
    // EXPECT_EQ on two char pointers compares addresses, not text. The accessor therefore has to
    // find the string it handed out before, and must treat a null and an empty identifier as one
    // resource.
    EXPECT_EQ(first, accessor.get_spec_identification(b, "english", ""));
    EXPECT_NE(first, accessor.get_spec_identification(a, "german", nullptr));
}

TEST(FileAccessorTest, NamesThatLeaveTheDataDirectoryAreRefused) {
    file_accessor accessor("/loc/ostdata");
    file_spec segmenter("std", "segmenter");
    file_spec shared("std", "langid-config", file_spec::language_independent);
    file_spec bad_resource("std", "../../etc/passwd", file_spec::language_independent);
    file_spec bad_configuration("../std", "segmenter");
    // A language or a spec name may hold no separator of either kind: "en\x" has no dots and is
    // still refused. An identifier may hold separators, but it may not start with one or have ".."
    // as a component. That goes by the spelling: "a\..\b" would come back to the directory and is
    // refused too.
    struct {
        const file_spec* spec;
        const char* language;
        const char* identifier;
    } cases[] = {
        {&segmenter, "../../etc/x", nullptr},
        {&segmenter, "en/..", nullptr},
        {&segmenter, "en\\x", nullptr},
        {&segmenter, "english", "/etc"},
        {&segmenter, "english", ".."},
        {&segmenter, "english", "../"},
        {&segmenter, "english", "a/../../b"},
        {&segmenter, "english", "a\\..\\b"},
        {&shared, nullptr, "/abs/"},
        {&bad_resource, nullptr, nullptr},
        {&bad_configuration, "english", nullptr},
    };
    for (const auto& c : cases) {
        try {
            accessor.get_spec_identification(*c.spec, c.language, c.identifier);
            // ADD_FAILURE records the failure and goes on, so one accepted name does not hide the
            // cases after it; FAIL would leave the test.
            ADD_FAILURE() << "accepted " << (c.language ? c.language : "") << " " << (c.identifier ? c.identifier : "");
        } catch (const resource_load_failure& f) {
            EXPECT_NE(std::string(f.what()).find("would reach outside the data directory"), std::string::npos);
        }
        // get is the call that opens files, so it must turn down the same names and not only the
        // call that spells them.
        EXPECT_THROW(accessor.get(*c.spec, c.language, c.identifier), resource_load_failure);
    }
    // Dots inside a name are no climb.
    EXPECT_STREQ(accessor.get_spec_identification(segmenter, "english", "v1..2"),
                 "/loc/ostdata/v1..2/english-std.segmenter");
}

// The refusal of a file, with the identification it names.
void expect_refused(file_accessor& accessor, const file_spec& spec, const char* language, const char* identifier,
                    const std::string& named) {
    try {
        byte_stream_interface* stream = accessor.get(spec, language, identifier);
        // Reached only when nothing was thrown: the stream is given back before the failure is
        // recorded, so a failing case leaks no open file.
        accessor.deallocate_byte_stream(stream);
        ADD_FAILURE() << "opened " << named;
    } catch (const resource_load_failure& f) {
        // rfind with position 0 can match only at the start, so 0 means that the message begins
        // with this text. The prefix matters because a missing file throws the same class with
        // "Failed to load resource: " in front.
        EXPECT_EQ(std::string(f.what()).rfind("Resource refused: ", 0), 0u) << f.what();
        EXPECT_EQ(std::string(f.identification()), named);
    }
}

std::string read_resource(file_accessor& accessor, const file_spec& spec, const char* language,
                          const char* identifier) {
    byte_stream_interface* stream = accessor.get(spec, language, identifier);
    char buffer[64];
    // One read of at most 64 bytes, so the files used with this helper must be shorter than that.
    // The buffer gets no terminating zero; the string is built from the count n.
    unsigned int n = stream->read(buffer, sizeof buffer);
    accessor.deallocate_byte_stream(stream);
    return std::string(buffer, n);
}

TEST(FileAccessorTest, DotNamesOfALanguageIndependentFileAreRefused) {
    ostrale_test::platform_data_dir dir;
    file_accessor accessor((dir.path() + "/inner").c_str());
    // Writing this file also creates "inner", so "." and ".." would name directories that exist.
    // The refusals below cannot come from something missing.
    dir.write("inner/std.hmm", "inside");
    // The dot between configuration and resource is always written, and it completes these names:
    // "." + "." + "" gives "..", and two empty parts leave the single ".".
    struct {
        const char* configuration;
        const char* resource;
        const char* name;
    } cases[] = {
        {".", "", ".."},
        {"", ".", ".."},
        {"", "", "."},
    };
    for (const auto& c : cases) {
        file_spec spec(c.configuration, c.resource, file_spec::language_independent);
        EXPECT_THROW(accessor.get_spec_identification(spec, nullptr, nullptr), resource_load_failure) << c.name;
        // For a refused name the identification is the bare name, even with the sub-directory
        // "sub"; a refused link reports the whole path instead.
        expect_refused(accessor, spec, nullptr, nullptr, c.name);
        expect_refused(accessor, spec, nullptr, "sub", c.name);
    }
    // A language makes the same names a file of their own.
    EXPECT_STREQ(accessor.get_spec_identification(file_spec(".", ""), "en", nullptr),
                 (dir.path() + "/inner/en-..").c_str());
    // Three dots and the joining one make "....", an ordinary file name: only "." and ".." have a
    // meaning to the file system.
    EXPECT_STREQ(accessor.get_spec_identification(file_spec("...", "", file_spec::language_independent), nullptr,
                                                  nullptr),
                 (dir.path() + "/inner/....").c_str());
}

TEST(FileAccessorTest, LinksAreFollowedOnlyWhileTheyStayInside) {
    namespace fs = std::filesystem;
    ostrale_test::platform_data_dir outside;
    outside.write("secret.hmm", "outside");
    // Bears the very name the shared spec asks for, so data/evil/std.hmm would open if the link
    // were followed. The file in "beside" does the same for data/up.
    outside.write("std.hmm", "outside too");
    ostrale_test::platform_data_dir top;
    std::string data = top.path() + "/data";
    top.write("data/english-std.hmm", "inside");
    top.write("data/real/std.hmm", "in a sub-directory");
    top.write("beside/std.hmm", "next to the data directory");
    fs::create_symlink(outside.path(), data + "/evil");
    // A relative target is resolved from the directory that holds the link, so this one leads to
    // top/beside: within the temporary directory but outside the data directory.
    fs::create_symlink("../beside", data + "/up");
    fs::create_symlink(outside.path() + "/secret.hmm", data + "/german-std.hmm");
    fs::create_symlink("english-std.hmm", data + "/french-std.hmm");
    fs::create_symlink("real", data + "/alias");
    // Passes through ".." and still ends inside, as real/.. is the data directory itself. What
    // counts for a link is where it ends, not how its target is spelled.
    fs::create_symlink("real/../english-std.hmm", data + "/italian-std.hmm");
    fs::create_symlink(data, top.path() + "/linked-data");

    file_spec hmm("std", "hmm");
    file_spec shared("std", "hmm", file_spec::language_independent);
    // The second root is itself a link to the first. Links must be judged against the place the
    // root really stands for, or every file under linked-data would seem to lie outside.
    for (const std::string& root : {data, top.path() + "/linked-data"}) {
        file_accessor accessor(root.c_str());
        // The identification keeps the path as it was asked for, starting with the root as given,
        // and does not show the link's target.
        expect_refused(accessor, shared, nullptr, "evil", root + "/evil/std.hmm");
        expect_refused(accessor, shared, nullptr, "up", root + "/up/std.hmm");
        expect_refused(accessor, hmm, "german", nullptr, root + "/german-std.hmm");
        EXPECT_EQ(read_resource(accessor, hmm, "english", nullptr), "inside");
        EXPECT_EQ(read_resource(accessor, hmm, "french", nullptr), "inside");
        EXPECT_EQ(read_resource(accessor, hmm, "italian", nullptr), "inside");
        EXPECT_EQ(read_resource(accessor, shared, nullptr, "alias"), "in a sub-directory");
        EXPECT_EQ(read_resource(accessor, shared, nullptr, "real"), "in a sub-directory");
    }
    // A dangling link is a missing file, as before.
    fs::create_symlink("nowhere", data + "/dutch-std.hmm");
    file_accessor accessor(data.c_str());
    try {
        accessor.get(hmm, "dutch", nullptr);
        FAIL();
    } catch (const resource_load_failure& f) {
        EXPECT_EQ(std::string(f.what()).rfind("Failed to load resource: In file_byte_stream", 0), 0u) << f.what();
    }
}

TEST(FileAccessorTest, LanguageDependentSpecWithoutLanguageFails) {
    file_accessor accessor("/loc/ostdata");
    // The name cannot be formed without its language part, so a null language is an
    // assertion_failure here, while a language-independent spec accepts it.
    EXPECT_THROW(accessor.get_spec_identification(file_spec("std", "segmenter"), nullptr, nullptr), assertion_failure);
}

TEST(FileAccessorTest, OtherSpecClassesFailWithBadCast) {
    file_accessor accessor("/loc/ostdata");
    empty_resource_spec nothing;
    // The accessor takes specs through their common interface but can name only a file_spec; any
    // other class ends in std::bad_cast, the exception of a failed dynamic_cast to a reference.
    EXPECT_THROW(accessor.get_spec_identification(nothing, "english", nullptr), std::bad_cast);
    EXPECT_THROW(accessor.get(nothing, "english", nullptr), std::bad_cast);
    // The cast to void drops the result, which keeps compilers from warning about an unused
    // comparison.
    EXPECT_THROW((void)(file_spec("std", "x") == nothing), std::bad_cast);
}

TEST(FileAccessorTest, OpensAndReadsTheFileOfASpec) {
    ostrale_test::platform_data_dir dir;
    dir.write("english-std.segmenter", "0123456789");
    dir.write("utf_8/std.langid-config", "");
    file_accessor accessor(dir.path().c_str());

    // The spec is a temporary that is gone after this statement, while the stream is still read
    // below.
    byte_stream_interface* stream = accessor.get(file_spec("std", "segmenter"), "english", nullptr);
    char buffer[16];
    EXPECT_EQ(stream->read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Ten bytes less the four already read leave six, so a request for 16 comes back short; only
    // the following read returns 0.
    EXPECT_EQ(stream->read(buffer, 16), 6u);
    EXPECT_EQ(stream->read(buffer, 16), 0u);
    accessor.deallocate_byte_stream(stream);

    // The language "x" plays no part for an independent spec: the file opened is
    // utf_8/std.langid-config, which exists and is empty. An empty file opens normally and its
    // first read returns 0.
    byte_stream_interface* empty =
        accessor.get(file_spec("std", "langid-config", file_spec::language_independent), "x", "utf_8");
    EXPECT_EQ(empty->read(buffer, 16), 0u);
    accessor.deallocate_byte_stream(empty);

    // Another class of stream stays its owner's.
    byte_array_byte_stream own;
    // This stream lives on the stack, so the accessor must leave it alone; freeing it would be
    // undefined behaviour. A null pointer is accepted as well.
    accessor.deallocate_byte_stream(&own);
    accessor.deallocate_byte_stream(nullptr);
}

TEST(FileAccessorTest, MissingFileFailsAsResourceLoadFailureNamingThePath) {
    ostrale_test::platform_data_dir dir;
    file_accessor accessor(dir.path().c_str());
    std::string path = dir.path() + "/german-std.hmm";
    try {
        accessor.get(file_spec("std", "hmm"), "german", nullptr);
        FAIL();
    } catch (const resource_load_failure& f) {
        EXPECT_EQ(f.error_number(), resource_load_error);
        // The message is that of the file_not_found thrown by file_byte_stream, with a prefix put
        // in front; identification gives the path alone.
        EXPECT_EQ(std::string(f.what()),
                  "Failed to load resource: In file_byte_stream, the file \"" + path + "\" could not be opened");
        EXPECT_EQ(std::string(f.identification()), path);
    }
}

TEST(FileByteStreamTest, UnreadableFileFails) {
    ostrale_test::platform_data_dir dir;
    std::string locked = dir.write("english-std.hmm", "secret");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    file_accessor accessor(dir.path().c_str());
    // Root may read a file whatever its permission bits say, so the expectation holds only for
    // other users.
    if (geteuid() != 0) {
        EXPECT_THROW(accessor.get(file_spec("std", "hmm"), "english", nullptr), resource_load_failure);
    }
}

// Only a regular file is read: a FIFO would block the open until a writer
// comes, a directory or a device is no data file.
TEST(FileByteStreamTest, SpecialFilesAreUnopenable) {
    ostrale_test::platform_data_dir dir;
    std::string fifo = dir.path() + "/english-std.hmm";
    // ASSERT, because without the FIFO the cases below would merely meet a missing file. Mode 0600
    // lets the owner read it, so permissions cannot be the cause of the refusal either.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Writing a file below it makes english-std.grammar a directory, which the resource name
    // "grammar" then reaches through the accessor.
    dir.write("english-std.grammar/inner", "x");
    struct {
        std::string path;
    } cases[] = {{fifo}, {dir.path() + "/english-std.grammar"}, {"/dev/null"}, {"/dev/zero"}};
    for (const auto& c : cases) {
        try {
            // Used directly, the stream throws file_not_found; the accessor turns that into
            // resource_load_failure, as the second half of the test shows.
            file_byte_stream stream(c.path.c_str());
            ADD_FAILURE() << "opened " << c.path;
        } catch (const file_not_found& f) {
            EXPECT_EQ(std::string(f.what()), "In file_byte_stream, the file \"" + c.path + "\" could not be opened");
            EXPECT_EQ(std::string(f.file()), c.path);
        }
    }
    // Through the accessor they fail as a missing file does.
    file_accessor accessor(dir.path().c_str());
    for (const char* resource : {"hmm", "grammar"}) {
        std::string path = dir.path() + "/english-std." + resource;
        try {
            accessor.get(file_spec("std", resource), "english", nullptr);
            ADD_FAILURE() << "opened " << path;
        } catch (const resource_load_failure& f) {
            EXPECT_EQ(std::string(f.what()),
                      "Failed to load resource: In file_byte_stream, the file \"" + path + "\" could not be opened");
            EXPECT_EQ(std::string(f.identification()), path);
        }
    }
}

TEST(FileByteStreamTest, UnopenableFileIsFileNotFound) {
    try {
        file_byte_stream stream("/nonexistent/dir/file");
        FAIL();
    } catch (const file_not_found& f) {
        EXPECT_STREQ(f.what(), "In file_byte_stream, the file \"/nonexistent/dir/file\" could not be opened");
        EXPECT_STREQ(f.file(), "/nonexistent/dir/file");
    }
}

TEST(FileSpecTest, TypeFromTheResourceName) {
    // "config" has to be the whole name, so "langid-config" stays ordinary. The ending "-cd" makes
    // a client dictionary only when something stands before it, so "-cd" alone is ordinary too.
    struct {
        const char* resource;
        resource_spec_interface::resource_type type;
    } cases[] = {
        {"config", resource_spec_interface::configuration_resource},
        {"sample-cd", resource_spec_interface::client_dictionary},
        {"phrase-lexicon-cd", resource_spec_interface::client_dictionary},
        {"-cd", resource_spec_interface::ordinary_resource},
        {"segmenter", resource_spec_interface::ordinary_resource},
        {"langid-config", resource_spec_interface::ordinary_resource},
    };
    for (const auto& c : cases) EXPECT_EQ(file_spec("std", c.resource).get_type(), c.type) << c.resource;
}

TEST(FileSpecTest, EqualityComparesBothNamesAndLanguageIndependence) {
    new_delete_memory_allocator heap;
    file_spec a("std", "hmm");
    // The unique_ptr frees the copy with plain delete, so make_copy must be given an allocator
    // whose memory delete can release.
    std::unique_ptr<resource_spec_interface> copy(a.make_copy(heap));
    EXPECT_TRUE(*copy == a);
    // Equal names are not enough: with a language the one spec leads to english-std.hmm and the
    // other to std.hmm, two different files.
    EXPECT_FALSE(a == file_spec("std", "hmm", file_spec::language_independent));
    EXPECT_FALSE(a == file_spec("deriv", "hmm"));
    EXPECT_FALSE(a == file_spec("std", "grammar"));
    EXPECT_TRUE(file_spec("std", "hmm", static_cast<file_spec::spec_type>(7)) == a) << "only 1 is independent";
}

TEST(ByteArrayByteStreamTest, ReadsWhatIsLeftThenNothing) {
    const unsigned char data[] = {1, 2, 3, 4, 5, 6};
    // Six bytes with the position starting at 2: four are left, and the first one read is data[2],
    // which is 3.
    byte_array_byte_stream stream(data, 6, 2);
    unsigned char out[10] = {};
    EXPECT_EQ(stream.read(out, 10), 4u);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(stream.read(out, 10), 0u);
    byte_array_byte_stream empty;
    EXPECT_EQ(empty.read(out, 10), 0u);
    // A position left past the end by the owner reads nothing.
    stream.s_position = 9;
    // Position 9 lies beyond size 6. In unsigned arithmetic 6 - 9 would wrap to a huge count, so
    // the stream has to notice this before it works out what is left.
    EXPECT_EQ(stream.read(out, 10), 0u);
}

// Counts the stream's reads so the buffer's refills can be seen.
class counting_stream : public byte_stream_interface {
public:
    counting_stream(const char* data, unsigned int size) : inner(reinterpret_cast<const unsigned char*>(data), size) {}
    unsigned int read(void* buffer, unsigned int size) override {
        // Counts calls, not bytes, so a read that returns 0 is counted too.
        ++reads;
        return inner.read(buffer, size);
    }
    // Open to the test, which replaces it to let new input appear beneath a buffer already in use.
    byte_array_byte_stream inner;
    int reads = 0;
};

TEST(ByteStreamBufferTest, PeekRefillsOnlyWhenUsedUpAndReportsTheEnd) {
    // Declared before the buffer that uses it, and so destroyed after it.
    suballocator arena(1024, 2.0f);
    counting_stream stream("abc", 3);
    // Room for two bytes, so the three bytes of "abc" need two fills: "ab", then "c".
    byte_stream_buffer buffer(arena, stream, 2);
    EXPECT_EQ(buffer.peek_byte(), 'a');
    EXPECT_EQ(buffer.peek_byte(), 'a');
    // The first peek fetched "ab"; the second found 'a' still unread and did not touch the stream.
    EXPECT_EQ(stream.reads, 1);
    EXPECT_EQ(buffer.get_byte(), 'a');
    EXPECT_EQ(buffer.get_byte(), 'b');
    EXPECT_EQ(buffer.get_byte(), 'c');
    EXPECT_EQ(stream.reads, 2);
    try {
        // Nothing is left in the buffer or the stream, so the refill gets no bytes and the peek
        // throws, as there is no byte value to return.
        buffer.peek_byte();
        FAIL();
    } catch (const end_of_file& f) {
        EXPECT_STREQ(f.what(), "ostrale::byte_stream_buffer: end of file");
    }
    // Still usable: more input arrives and is read.
    stream.inner = byte_array_byte_stream(reinterpret_cast<const unsigned char*>("z"), 1);
    // The end is not remembered: with its buffer used up, the next peek asks the stream again and
    // finds the new byte.
    EXPECT_EQ(buffer.peek_byte(), 'z');
}

}  // namespace
}  // namespace ostrale
