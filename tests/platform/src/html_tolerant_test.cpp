// The markup generator without strict mode: recovery from broken markup,
// the lists of a markup configuration, and segments cut at their size limit
// with elements carried across the boundary.
#include <gtest/gtest.h>

#include "html_fixture.h"

namespace {

using namespace ostrale_test;

html_run_options tolerant(const ostrale::html_markup_rules* rules = nullptr) { return tolerant_options(rules); }

struct structure_case {
    const char* document;
    const char* units;
    const char* markups;
};

class HtmlTolerantStructure : public ::testing::TestWithParam<structure_case> {};

TEST_P(HtmlTolerantStructure, RecoversFromBrokenMarkup) {
    const structure_case& c = GetParam();
    expect_one_segment(run_html(c.document, tolerant()), c.units, c.markups, c.document);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlTolerantStructure,
    ::testing::Values(
        // A stray end tag is a gap; an element left open closes at the end.
        structure_case{"<a>x</b>y", "unit [3,9) \"xy\" gap@1+4", "a[0,3,9]#0\"xy\""},
        structure_case{"<a><b>x</a>y", "unit [6,12) \"xy\" gap@1+4", "a[0,3,7]#0\"x\"(b[3,6,7]#1\"x\")"},
        structure_case{"x < y <> z", "unit [0,10) \"x < y <> z\"", ""},
        structure_case{"AT&T rules &amp", "unit [0,15) \"AT&T rules &amp\"", ""},
        structure_case{"tail<", "unit [0,5) \"tail<\"", ""},
        // Unquoted and repeated attributes; names lower-cased.
        structure_case{"<A HREF=x.html Title=T href=y>k</A>", "unit [30,35) \"k\" gap@1+4",
                       "a[0,30,31]#0{href=x.html title=T href=y}\"k\""},
        structure_case{"<a b c=>k</a>", "unit [8,13) \"k\" gap@1+4", "a[0,8,9]#0{b= c=}\"k\""},
        structure_case{"<a t=\"x & y\">k</a>", "unit [13,18) \"k\" gap@1+4", "a[0,13,14]#0{t=x & y}\"k\""},
        structure_case{"<a t='x>k", "unit [8,9) \"k\"", "a[0,8,9]#0{t=x}\"k\""},
        // Without strict mode "/>" belongs to the name.
        structure_case{"<br/>x", "unit [5,6) \"x\"", "br/[0,5,6]#0\"x\""},
        // Tags and comments cut by the end of the input.
        structure_case{"ab<c d", "unit [0,2) \"ab\"", "c[2,6,6]#0{d=}"},
        structure_case{"ab<!-- x", "unit [0,8) \"ab\" gap@2+6", "![2,8,8]#0{-- x=}"},
        // Processing instructions open elements like start tags.
        structure_case{"<?php x ?>y", "unit [10,11) \"y\"", "?php[0,10,11]#0{x= ?=}\"y\""}));

TEST(HtmlTolerantReferences, BeyondUnicodeStaysAsWritten) {
    html_result r = run_html("a&#1114112;b&#xFFFFFFFF;", tolerant());
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ("unit [0,24) \"a&#1114112;b&#xFFFFFFFF;\"", r.units[0]);
}

TEST(HtmlTolerantLanguages, LangAttributesAfterDefaultLanguage) {
    html_run_options o = tolerant();
    o.default_language = true;
    html_result r = run_html("<p LANG=DE>x</p>y", o);
    ASSERT_FALSE(r.failed) << r.error;
    const char* de = html_test_language_map().map_document_language("de");
    EXPECT_EQ(std::string("english[0,0)#0 ") + de + "[11,12)#1 english[16,17)#2", r.languages[0]);
}

// The lists of a configuration ------------------------------------------------

class HtmlConfiguredStructure : public ::testing::TestWithParam<structure_case> {
protected:
    static const html_test_rules& rules() {
        static html_test_rules r = html_test_rules::html();
        return r;
    }
};

TEST_P(HtmlConfiguredStructure, FollowsTheMarkupLists) {
    const structure_case& c = GetParam();
    expect_one_segment(run_html(c.document, tolerant(&rules())), c.units, c.markups, c.document);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlConfiguredStructure,
    ::testing::Values(
        // Embedded elements keep the text around them in one unit.
        structure_case{"<h1>a<b>b</b>c</h1>", "unit [4,14) \"abc\" gap@1+3 gap@2+4",
                       "h1[0,4,14]#0\"abc\"(b[5,8,9]#1\"b\")"},
        // Known empty elements need no "/"; one that is not embedded ends the unit.
        structure_case{"<h1>a<br>b</h1>", "unit [4,5) \"a\"\nunit [9,10) \"b\"", "h1[0,4,10]#0\"a\"\"b\"(br[5,9,9]#1)"},
        structure_case{"<h1>a<img src=x.png alt=b/>c</h1>", "unit [4,5) \"a\"\nunit [27,28) \"c\"",
                       "h1[0,4,28]#0\"a\"\"c\"(img[5,27,27]#1{src=x.png alt=b})"},
        // A start tag ends the element it implies the end of.
        structure_case{"<ul><li>a<li>b</ul>", "unit [8,9) \"a\"\nunit [13,14) \"b\"",
                       "ul[0,4,14]#0\"a\"\"b\"(li[4,8,9]#1\"a\" li[9,13,14]#2\"b\")"},
        // A removed element leaves its text; a removed region leaves nothing.
        structure_case{"<h1>a<font>b</font>c</h1>", "unit [4,5) \"a\"\nunit [11,12) \"b\"\nunit [19,20) \"c\"",
                       "h1[0,4,20]#0\"a\"\"b\"\"c\""},
        structure_case{"<h1>a<style>b</style>c</h1>", "unit [4,5) \"a\"\nunit [21,22) \"c\"",
                       "h1[0,4,22]#0\"a\"\"c\""},
        // Literal content: markup inside it is text, the end tag in any case closes it.
        structure_case{"<script>if (a<b) x;</SCRIPT >y", "unit [8,19) \"if (a<b) x;\"\nunit [29,30) \"y\"",
                       "script[0,8,19]#0\"if (a<b) x;\""}));

// Segments at their size limit ----------------------------------------------------

std::string words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "word ";
    return s;
}

TEST(HtmlSegmentBoundary, ElementOpenAcrossTheBoundaryIsInBothSegments) {
    html_test_rules rules = html_test_rules::html();
    html_run_options o = tolerant(&rules);
    o.maximum_segment_size = 64;
    o.segment_boundary_threshold = 16;
    std::string document = "<div id=d>" + words(30) + "</div>";
    html_result r = run_html(document, o);
    ASSERT_FALSE(r.failed) << r.error;
    ASSERT_GE(r.segments(), 2u);
    EXPECT_EQ(0u, r.markups[0].find("div[0,10,0]#0>{id=d}")) << r.markups[0];
    EXPECT_EQ(0u, r.markups[1].find("<div[0,10,")) << r.markups[1];
    EXPECT_NE(std::string::npos, r.markups[1].find("{id=d}")) << r.markups[1];
    // The segments tile the document: each starts where the last ended, and
    // every character has its byte offset plus one closing offset.
    ostrale::uint next = 0;
    std::string text;
    for (std::size_t i = 0; i < r.segments(); ++i) {
        EXPECT_EQ(next, r.starts[i]);
        ASSERT_FALSE(r.offsets[i].empty());
        next += static_cast<ostrale::uint>(r.offsets[i].size() - 1);
        EXPECT_EQ(next, r.offsets[i].back());  // single-byte text: offsets equal positions
    }
    EXPECT_EQ(document.size(), next);
}

struct limit_case {
    const char* document;
    ostrale::uint size;
    ostrale::uint threshold;
    std::vector<std::string> units;  // the last units of the last segments, in order
};

class HtmlSegmentLimits : public ::testing::TestWithParam<limit_case> {};

TEST_P(HtmlSegmentLimits, EndSegmentsAtTheirSize) {
    const limit_case& c = GetParam();
    html_test_rules rules;  // a configuration with empty lists
    html_run_options o = tolerant(&rules);
    o.maximum_segment_size = c.size;
    o.segment_boundary_threshold = c.threshold;
    html_result r = run_html(c.document, o);
    ASSERT_FALSE(r.failed) << r.error;
    ASSERT_GE(r.segments(), c.units.size());
    std::vector<std::string> last(r.units.end() - c.units.size(), r.units.end());
    EXPECT_EQ(c.units, last);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlSegmentLimits,
    ::testing::Values(
        // A blank between the soft and the hard limit ends a segment; the hard limit at the latest.
        limit_case{"aaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbb c", 20, 12,
                   {"unit [0,15) \"aaaaaaaaaaaaaa \"", "unit [15,35) \"bbbbbbbbbbbbbbbbbbbb\"",
                    "unit [35,45) \"bbbbbbbbb \"", "unit [45,46) \"c\""}},
        // A reference cut by the limit is read again in the next segment.
        limit_case{"abcdefg&amp;xyz", 10, 0, {"unit [0,7) \"abcdefg\"", "unit [7,15) \"&xyz\" ref@1+4"}},
        // A reference longer than a segment opens one and is read whole.
        limit_case{"ab&aaaaaaaaaaaaaaaaaaaaaaaaa;c", 4, 0, {"unit [2,30) \"&aaaaaaaaaaaaaaaaaaaaaaaaa;c\""}},
        // A tag longer than a segment is skipped up to its '>'.
        limit_case{"<a title='0123456789abcdef'>x", 8, 0, {"unit [28,29) \"x\""}}));

TEST(HtmlSegmentBoundary, SegmentMarkupEndsTheSegmentAfterTheBoundary) {
    html_test_rules rules = html_test_rules::html();
    html_run_options o = tolerant(&rules);
    o.maximum_segment_size = 1000;
    o.segment_boundary_threshold = 990;  // the boundary lies at offset 10
    html_result r = run_html("<p>aaaaaaaaaaaa</p><p>b</p>", o);
    ASSERT_FALSE(r.failed) << r.error;
    ASSERT_EQ(2u, r.segments());
    EXPECT_EQ("p[0,3,15]#0\"aaaaaaaaaaaa\"", r.markups[0]);
    EXPECT_EQ("p[19,22,23]#0\"b\"", r.markups[1]);
}

}  // namespace
