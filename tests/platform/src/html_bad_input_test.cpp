// Hostile documents: neither mode may crash, hang or read past its input;
// strict mode may only fail with its syntax and encoding failures, and the
// tolerant mode only at its nesting limit.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "html_fixture.h"

namespace {

using namespace ostrale_test;

html_run_options tolerant(const ostrale::html_markup_rules* rules = nullptr) {
    return tolerant_options(rules, "cp_1252");
}

// Room for the whole result is reserved first, so large counts append without regrowing. The count
// must not be negative, because it is converted to an unsigned size in the multiplication; zero
// gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(HtmlBadInput, DeepNestingStopsAtTheNestingLimit) {
    for (const char* piece : {"<a>", "<a>x"}) {
        std::string document = repeat(piece, 50000);
        html_result strict = run_html(document);
        ASSERT_TRUE(strict.failed);
        EXPECT_EQ(18, strict.error_number) << strict.error;
        // The same 200 is expected for the 3-byte and the 4-byte piece, so this position is not
        // the byte offset of the failing tag.
        EXPECT_EQ(200u, strict.error_position);
        html_result loose = run_html(document, tolerant());
        ASSERT_TRUE(loose.failed);
        EXPECT_EQ(18, loose.error_number) << loose.error;
    }
}

TEST(HtmlBadInput, NestingWithinTheLimitBalancesInBothModes) {
    // One level below the 200 at which the previous test fails. Every start tag has its end tag,
    // so both modes must report the same markup.
    std::string document = repeat("<a>x", 199) + repeat("</a>", 199);
    html_result strict = run_html(document);
    ASSERT_FALSE(strict.failed) << strict.error;
    html_result loose = run_html(document, tolerant());
    ASSERT_FALSE(loose.failed) << loose.error;
    EXPECT_EQ(strict.markups[0], loose.markups[0]);
}

TEST(HtmlBadInput, ManyStrayEndTagsAreCheap) {
    // The 150 open elements stay under the nesting limit, so a failure here cannot come from
    // depth. No b is ever opened, so each of the 200000 end tags is unmatched while the stack is
    // deep.
    html_result r = run_html(repeat("<a>", 150) + repeat("</b>", 200000), tolerant());
    ASSERT_FALSE(r.failed) << r.error;
}

TEST(HtmlBadInput, MegabyteNamesValuesAndReferences) {
    const std::string big(1 << 20, 'n');
    html_result r = run_html("<" + big + ">x</" + big + ">");
    ASSERT_FALSE(r.failed) << r.error;
    // The start tag is 1048576 + 2 bytes, so x sits at 1048578. One character plus the 1048579 of
    // the end tag gives the end, 2097158, and the gap after character 1 covers that end tag.
    EXPECT_EQ("unit [1048578,2097158) \"x\" gap@1+1048579", r.units[0]);
    r = run_html("<a v=\"" + big + "\">x</a>");
    ASSERT_FALSE(r.failed) << r.error;
    r = run_html("&" + big + ";");
    ASSERT_FALSE(r.failed) << r.error;
    r = run_html("<a v=\"&" + big + ";\"/>");
    ASSERT_FALSE(r.failed) << r.error;
    // From here the input ends inside a comment, a tag and then a quoted value, which the tolerant
    // mode must accept.
    r = run_html("<!--" + big, tolerant());
    ASSERT_FALSE(r.failed) << r.error;
    r = run_html("<a " + big, tolerant());
    ASSERT_FALSE(r.failed) << r.error;
    r = run_html("<a v='" + repeat("&amp;", 200000), tolerant());
    ASSERT_FALSE(r.failed) << r.error;
}

TEST(HtmlBadInput, TinyBuffersReadTheWholeDocument) {
    const std::string document = "<?xml version='1.0' encoding='utf-8'?><a>\xC3\xA9&amp;\xE2\x82\xAC</a>";
    for (unsigned size : {0u, 1u, 3u, 17u}) {
        html_run_options o;
        o.buffer_size = size;
        html_result strict = run_html(document, o);
        ASSERT_FALSE(strict.failed) << strict.error;
        // Offsets count decomposed characters, not bytes. The declaration and the start tag take
        // 38 + 3 = 41. The four characters, 4 extra for the reference and 4 for the end tag add
        // 12, giving 53.
        EXPECT_EQ("unit [41,53) \"e<U+0301>&<U+20AC>\" ref@3+4 gap@4+4", strict.units[0]) << size;
        o = tolerant_options(nullptr, "utf_8");
        // The options were just replaced, so the buffer size has to be set again.
        o.buffer_size = size;
        html_result loose = run_html(document, o);
        ASSERT_FALSE(loose.failed) << loose.error;
        // Only the beginning is compared, so the tolerant unit may carry more text after the
        // strict one.
        EXPECT_EQ(strict.units.back(), loose.units.back().substr(0, strict.units.back().size())) << size;
    }
}

TEST(HtmlBadInput, NulBytesAreCharacters) {
    // The explicit length of 11 keeps the embedded zeros; without it the string would stop after
    // the first letter.
    const std::string document("a\0b<c>\0</c>", 11);
    html_result r = run_html(document);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ("unit [0,3) \"a<U+0000>b\"\nunit [6,11) \"<U+0000>\" gap@1+4", r.units[0]);
    r = run_html(document, tolerant());
    ASSERT_FALSE(r.failed) << r.error;
}

// Pseudo-random documents made of markup fragments and raw bytes.
std::string random_document(std::mt19937& rng, std::size_t length) {
    static const char* const pieces[] = {"<",  ">",    "</", "/>", "<!--", "-->", "&",     ";",    "&#",  "&#x",
                                         "=",  "\"",   "'",  " ",  "\n",   "\r",  "<a",    "</a>", "<?",  "?>",
                                         "&amp;", "<p>", "<li>", "<script>", "</script>", "<meta content='charset=utf-8'>",
                                         "lang=fr", "xml:lang=de", "<!DOCTYPE", "<![CDATA["};
    std::string out;
    // The length is a minimum: the last piece is added whole and may run past it.
    while (out.size() < length) {
        // One draw in four gives a raw byte, one in four a lower-case letter, and the other half a
        // markup fragment.
        unsigned r = rng() % 4;
        if (r == 0)
            out += static_cast<char>(rng() & 0xFF);
        else if (r == 1)
            out += static_cast<char>('a' + rng() % 26);
        else
            out += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    }
    return out;
}

TEST(HtmlBadInput, RandomDocumentsInEveryEncoding) {
    html_test_rules rules = html_test_rules::html();
    const std::vector<const char*>& encodings = html_decodable_encodings();
    // Guards against a short or empty list, with which the inner loop would test little or
    // nothing.
    ASSERT_GE(encodings.size(), 5u);
    // The fixed seed makes failures repeatable. Documents and options draw from the same
    // generator, so adding an encoding or another draw changes all later documents.
    std::mt19937 rng(12345);
    for (int round = 0; round < 150; ++round) {
        std::string document = random_document(rng, 64 + rng() % 2000);
        html_result strict = run_html(document);
        if (strict.failed) {
            EXPECT_TRUE(strict.error_number == 17 || strict.error_number == 18 || strict.error_number == 12 ||
                        strict.error_number == 13 || strict.error_number == 15)
                << strict.error;
        }
        for (const char* encoding : encodings) {
            // Odd rounds run with the HTML rules and even rounds without any.
            html_run_options o = tolerant(round % 2 ? &rules : nullptr);
            o.encoding = nullptr;
            o.default_encoding = encoding;
            // Segments range from 16 to 215 and the threshold from 0 to 31, so the threshold can
            // be larger than the segment size.
            o.maximum_segment_size = 16 + rng() % 200;
            o.segment_boundary_threshold = rng() % 32;
            html_result loose = run_html(document, o);
            if (loose.failed) {
                EXPECT_EQ(18, loose.error_number) << encoding << ": " << loose.error;
            }
        }
    }
}

}  // namespace
