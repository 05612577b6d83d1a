// Encodings found from byte-order marks, XML signatures and declarations in
// strict mode, and from meta charsets without it; the setters' rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "html_fixture.h"

namespace {

using namespace ostrale_test;

// Each character becomes its byte followed by a zero byte, after a little-endian byte-order mark:
// "<a/>" gives 2 + 4 * 2 = 10 bytes. A byte above 127 stands for the code point of the same value,
// so \xE9 becomes U+00E9.
std::string utf16le(const std::string& ascii) {
    std::string out("\xFF\xFE", 2);
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string utf16be(const std::string& ascii) {
    std::string out("\xFE\xFF", 2);
    for (char c : ascii) {
        out += '\0';
        out += c;
    }
    return out;
}

// No byte-order mark is written, so the pattern of zero bytes is the sole hint of the width: '<'
// arrives as 00 00 00 3C.
std::string ucs4_1234(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += std::string(3, '\0');
        out += c;
    }
    return out;
}

// The bytes are a std::string because the 16-bit and 32-bit documents contain zero bytes, where a
// plain C string would end. In a row that succeeds, error_number and error are not looked at.
struct detection_case {
    std::string bytes;
    const char* encoding;  // null: the construction fails
    int error_number;
    const char* error;     // after the prefix, when it fails
};

class HtmlStrictDetection : public ::testing::TestWithParam<detection_case> {};

TEST_P(HtmlStrictDetection, TakesTheEncodingFromTheDocument) {
    const detection_case& c = GetParam();
    html_run_options o;
    o.detect_only = true;
    html_result r = run_html(c.bytes, o);
    if (c.encoding) {
        ASSERT_FALSE(r.failed) << r.error;
        EXPECT_EQ(c.encoding, r.encoding);
    } else {
        ASSERT_TRUE(r.failed);
        EXPECT_EQ(c.error_number, r.error_number);
        EXPECT_EQ(std::string("Processing in strict mode -- ") + c.error, r.error);
    }
}

// Shared by the rows that fail with number 13. The message is compared whole, so its spacing and
// punctuation must match character for character.
const char* const undeclared =
    "Encoding not declared. For file not encoded in UTF-8 or UTF-16,the file must start with encoding declaration.";

// A name is mapped to its canonical form, iso-8859-1 to cp_1252. An unquoted value runs to a blank
// or '>', which is why "utf-8?" keeps its question mark and fails. Without an exact "<?xml" at the
// very start, cp_1252 is assumed, for an empty document too. A declaration pushed back by 250
// blanks counts as undeclared. UTF-16 needs no declaration, but one that names utf-8 contradicts
// the byte-order mark; UCS-4 does need one.
INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlStrictDetection,
    ::testing::Values(
        detection_case{"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a/>", "cp_1252", 0, ""},
        detection_case{"<?xml version='1.0' encoding='UTF-8'?><a/>", "utf_8", 0, ""},
        detection_case{"<?xml version=\"1.0\" encoding = windows-1252 ?><a/>", "cp_1252", 0, ""},
        detection_case{"<?xml version=\"1.0\" encoding=utf-8?><a/>", nullptr, 12,
                       "Character encoding \"utf-8?\" is not supported."},
        detection_case{"<?xml version=\"1.0\" encoding=\"klingon\"?><a/>", nullptr, 12,
                       "Character encoding \"klingon\" is not supported."},
        detection_case{"<?xml version=\"1.0\"?><a/>", nullptr, 13, undeclared},
        detection_case{"<a/>", "cp_1252", 0, ""},
        detection_case{"<?XML version='1.0' encoding='utf-8'/>", "cp_1252", 0, ""},
        detection_case{" <?xml version='1.0' encoding='utf-8'?><a/>", "cp_1252", 0, ""},
        detection_case{"<?xml version='1.0'" + std::string(250, ' ') + "encoding='utf-8'?><a/>", nullptr, 13,
                       undeclared},
        detection_case{utf16le("<?xml version='1.0' encoding='utf-16'?><a/>"), "utf_16", 0, ""},
        detection_case{utf16be("<?xml version='1.0' encoding='utf-16'?><a/>"), "utf_16", 0, ""},
        detection_case{utf16le("<a/>"), "utf_16", 0, ""},
        detection_case{utf16le("<?xml version='1.0' encoding='utf-8'?><a/>"), nullptr, 12,
                       "Encoding, \"utf-8\", declared in \"<?xml ...\" in the document does not match the encoding used."},
        detection_case{ucs4_1234("<?xml version='1.0' encoding='ucs-4'?><a/>"), "ucs_4", 0, ""},
        detection_case{ucs4_1234("<a/>"), nullptr, 13, undeclared},
        detection_case{"ab", "cp_1252", 0, ""},
        detection_case{"", "cp_1252", 0, ""}));

// Positions count decoded characters, not bytes: the byte-order mark takes none, and é takes two,
// as e and its accent. In the first document "<a>" fills 0 to 3, the text 3 to 8 and "</a>" 8 to
// 12, so the gap of 4 comes after 5 characters. In the second, the declaration is 38 long and the
// text begins at 41.
TEST(HtmlStrictDetection, DecodesWhatItDetects) {
    html_result r = run_html(utf16le("<a>\xE9t\xE9</a>"));  // é as one 16-bit unit
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ("unit [3,12) \"e<U+0301>te<U+0301>\" gap@5+4", r.units[0]);
    r = run_html("<?xml version='1.0' encoding='utf-8'?><a>\xC3\xA9</a>");
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ("unit [41,47) \"e<U+0301>\" gap@2+4", r.units[0]);
}

// The byte E9 tells the encodings apart: alone before '<' it is not valid UTF-8, while cp_1252
// reads it as é. Setting both options must not make the run fail either, although a generator that
// heeds them rejects that combination.
TEST(HtmlStrictDetection, IgnoresTheCallersEncoding) {
    html_run_options o;
    o.encoding = "utf_8";
    o.default_encoding = "shift_jis";
    html_result r = run_html("<a>\xE9</a>", o);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ("cp_1252", r.encoding);
    EXPECT_EQ("unit [3,9) \"e<U+0301>\" gap@2+4", r.units[0]);
}

// Each row sets either default_encoding or encoding and leaves the other null, because a generator
// that heeds them refuses to take both.
struct meta_case {
    const char* document;
    const char* default_encoding;
    const char* encoding;
    const char* expected;
};

class HtmlMetaCharset : public ::testing::TestWithParam<meta_case> {};

TEST_P(HtmlMetaCharset, ReplacesOnlyADefaultEncoding) {
    const meta_case& c = GetParam();
    html_run_options o;
    o.strict = false;
    o.default_encoding = c.default_encoding;
    o.encoding = c.encoding;
    html_result r = run_html(c.document, o);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(c.expected, r.encoding) << c.document;
}

// The word charset matches in either case, but the form with blanks around '=' and a quoted name
// is passed over, and so is a quoted one followed by a plain one, which then counts. An unknown
// name leaves the default in place. With two meta tags the first one decides. An encoding given
// through set_encoding stays, and the content of a p tag has no effect.
INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlMetaCharset,
    ::testing::Values(
        meta_case{"<meta http-equiv=x content=\"text/html; CHARSET=UTF-8\">x", "cp_1252", nullptr, "utf_8"},
        meta_case{"<meta content='text/html; charset = \"utf-8\"'>x", "cp_1252", nullptr, "cp_1252"},
        meta_case{"<meta content='text/html; charset=\"x\" charset=utf-8'>x", "cp_1252", nullptr, "utf_8"},
        meta_case{"<meta content='text/html; charset=klingon'>x", "utf_8", nullptr, "utf_8"},
        meta_case{"<meta content='text/html; charset=utf-8'>x", nullptr, "cp_1252", "cp_1252"},
        meta_case{"<meta content='charset=utf-8'><meta content='charset=shift_jis'>x", "cp_1252", nullptr,
                  "utf_8"},
        meta_case{"<p content='charset=utf-8'>x", "cp_1252", nullptr, "cp_1252"}));

// The meta tag is 30 characters long. Read as cp_1252, the two bytes after it would be two
// separate characters, Ã and ©; read as UTF-8 they are one é, stored as e and its accent at 30 and
// 31.
TEST(HtmlMetaCharset, RedecodesTheBytesAfterTheMetaTag) {
    html_run_options o;
    o.strict = false;
    o.default_encoding = "cp_1252";
    html_result r = run_html("<meta content='charset=utf-8'>\xC3\xA9", o);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ("unit [30,32) \"e<U+0301>\"", r.units[0]);
}

// The meta tag ends past the generator's first chunks: the bytes after it
// are decoded again, and their offsets still count from the document's start.
TEST(HtmlMetaCharset, LateMetaTagKeepsOffsetsInTheDocument) {
    // The head is 19 + 190 + 8 = 217 bytes, so with a buffer of 64 the meta tag starts in the
    // fourth stretch, 192 to 256.
    std::string head = "<html><head><title>" + std::string(190, 't') + "</title>";
    std::string document = head + "<meta content='charset=utf-8'><p>a\xC3\xA9z</p>";
    // The 30 is the length of the meta tag, which makes meta_end 247. After "<p>" the letter a
    // lies at byte 250, é at 251 and 252, and z at 253, so the expected run is 250, 251, 251, 253.
    // Changing the tag means changing this number.
    const ostrale::uint meta_end = static_cast<ostrale::uint>(head.size()) + 30;
    html_run_options o;
    o.strict = false;
    o.default_encoding = "cp_1252";
    o.buffer_size = 64;
    html_result r = run_html(document, o);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ("utf_8", r.encoding);
    std::vector<ostrale::uint> all;
    for (const auto& list : r.offsets) all.insert(all.end(), list.begin(), list.end());
    // Equal neighbours are allowed, since an accent shares the offset of its letter; a step
    // backwards would mean that the offsets had restarted after the change of encoding.
    for (std::size_t k = 1; k < all.size(); ++k) ASSERT_LE(all[k - 1], all[k]) << "entry " << k;
    // a, e and its mark, z: at their bytes after "<p>".
    std::vector<ostrale::uint> text{meta_end + 3, meta_end + 4, meta_end + 4, meta_end + 6};
    EXPECT_NE(std::search(all.begin(), all.end(), text.begin(), text.end()), all.end()) << ::testing::PrintToString(all);
}

// The steps build on each other: the null arguments come first and must leave no setting behind,
// or the later calls would meet a different state. Messages are checked with try and catch, where
// FAIL ends the test if nothing is thrown.
TEST(HtmlSetters, FollowTheirOrderRules) {
    using ostrale::html_generator_settings;
    ostrale::byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>("x"), 1);
    html_generator_settings s;
    s.strict = false;
    s.ignore_encoding_settings = false;
    s.language_map = &html_test_language_map();
    ostrale::html_generator_implementation g(html_test_platform(), stream, 64, s);
    EXPECT_THROW(g.set_encoding(nullptr), ostrale::assertion_failure);
    EXPECT_THROW(g.set_language(nullptr), ostrale::assertion_failure);
    EXPECT_THROW(g.set_default_language(nullptr), ostrale::assertion_failure);
    EXPECT_THROW(g.set_default_encoding(nullptr), ostrale::assertion_failure);
    g.set_encoding("utf_8");
    g.set_encoding("utf-8");  // the same canonical name
    try {
        g.set_encoding("cp_1252");
        FAIL();
    } catch (ostrale::inconsistent_encoding_setting& e) {
        EXPECT_STREQ("It is an error to set inconsistent character encodings.Please set one unique encoding for a document.",
                     e.what());
    }
    try {
        g.set_default_encoding("utf_8");
        FAIL();
    } catch (ostrale::inconsistent_encoding_setting& e) {
        EXPECT_STREQ("It is an error to call both set_default_encoding and set_encoding methods.", e.what());
    }
    // Without the reset, the encoding set above would still be in force and set_default_encoding
    // would throw again.
    g.reset();
    g.set_default_encoding("utf_8");
    EXPECT_THROW(g.set_encoding("utf_8"), ostrale::inconsistent_encoding_setting);
    // The conflict is reported before the name is looked up; the same unknown name gives
    // encoding_not_supported once a reset has cleared the default.
    EXPECT_THROW(g.set_encoding("no-such-encoding"), ostrale::inconsistent_encoding_setting);
    g.reset();
    EXPECT_THROW(g.set_encoding("no-such-encoding"), ostrale::encoding_not_supported);
}

// Language is asked for first, then encoding, and the refused calls use up no input: the same
// generator and segment work afterwards. The single byte is gone after one segment, and a further
// call throws, so a caller has to ask more() first.
TEST(HtmlSetters, GenerateNeedsLanguageAndEncoding) {
    ostrale::byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>("x"), 1);
    ostrale::html_generator_settings s;
    s.strict = false;
    s.ignore_encoding_settings = false;
    s.language_map = &html_test_language_map();
    ostrale::html_generator_implementation g(html_test_platform(), stream, 64, s);
    ostrale::fillable_segment_with_offset_interface* segment = ostrale::make_segment(html_test_platform());
    EXPECT_THROW(g.generate_segment(*segment), ostrale::assertion_failure);
    g.set_language("english");
    EXPECT_THROW(g.generate_segment(*segment), ostrale::assertion_failure);
    g.set_encoding("utf_8");
    g.generate_segment(*segment);
    EXPECT_THROW(g.generate_segment(*segment), ostrale::html_wrong_syntax);
    ostrale::delete_segment(segment);
    ostrale::delete_html_generator(nullptr);
}

// Both strings must outlive the generator's use of the stream, which points into them. The order
// matters: data, size and position are set before reset, because the encoding is already known
// when reset returns. Offsets and markup numbers start again from 0 for the second document.
TEST(HtmlSetters, StrictGeneratorRestartsOnTheNextDocumentAfterReset) {
    const std::string first = "<a>x</a>", second = "<?xml version='1.0' encoding='utf-8'?><b>y</b>";
    ostrale::byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(first.data()),
                                           static_cast<unsigned>(first.size()));
    ostrale::html_generator_implementation g(html_test_platform(), stream, 4096, "f.xml");
    g.set_language("english");
    ostrale::fillable_segment_with_offset_interface* segment = ostrale::make_segment(html_test_platform());
    g.generate_segment(*segment);
    EXPECT_EQ("a[0,3,4]#0\"x\"", html_markups(*segment));
    EXPECT_STREQ("cp_1252", segment->get_character_encoding());
    ostrale::delete_segment(segment);
    // The owner points the stream at the next document; reset reads its head.
    stream.s_data = reinterpret_cast<const unsigned char*>(second.data());
    stream.s_size = static_cast<unsigned>(second.size());
    stream.s_position = 0;
    g.reset();
    EXPECT_STREQ("utf_8", g.final_encoding());
    segment = ostrale::make_segment(html_test_platform());
    EXPECT_THROW(g.generate_segment(*segment), ostrale::assertion_failure);  // no language after reset
    g.set_language("english");
    g.generate_segment(*segment);
    EXPECT_EQ("?xml[0,38,38]#0{version=1.0 encoding=utf-8} b[38,41,42]#1\"y\"", html_markups(*segment));
    ostrale::delete_segment(segment);
}

}  // namespace
