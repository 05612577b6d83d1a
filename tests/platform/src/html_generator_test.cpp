// The markup generator in strict mode: segment structure, errors with their
// lines, references, encodings and languages.
#include <gtest/gtest.h>

#include "html_fixture.h"

namespace {

using namespace ostrale_test;

// In units, gap@1+4 means that 4 characters of the document are left out after the first character
// of the text. In markups, a[0,3,4]#0 gives where the start tag begins, where the content begins
// and where it ends, then the markup's number in document order; braces hold attributes, quotes
// the text, and parentheses the nested markups.
struct structure_case {
    const char* document;
    const char* units;
    const char* markups;
};

class HtmlStrictStructure : public ::testing::TestWithParam<structure_case> {};

TEST_P(HtmlStrictStructure, FillsUnitsAndMarkups) {
    const structure_case& c = GetParam();
    expect_one_segment(run_html(c.document), c.units, c.markups, c.document);
}

// In the first row x is at 3, "</a>" runs from 4 to 8 and y is at 8, so one unit covers [3,9);
// "<b>" then closes it and z opens another at 12. Inside a comment '>' is plain content until
// "-->" is met, and in "<!-->" the opening dashes serve as the closing ones too. A declaration's
// whole content becomes one attribute name with an empty value. An unknown reference such as &zz;
// stays as written.
INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlStrictStructure,
    ::testing::Values(
        // Start tags end a text unit, end tags are gaps inside it.
        structure_case{"<a>x</a>y<b>z</b>", "unit [3,9) \"xy\" gap@1+4\nunit [12,17) \"z\" gap@1+4",
                       "a[0,3,4]#0\"x\" b[9,12,13]#1\"z\""},
        structure_case{"<a><b>x</b></a>", "unit [6,15) \"x\" gap@1+8", "a[0,3,11]#0\"x\"(b[3,6,7]#1\"x\")"},
        structure_case{"ab<p>cd</p>", "unit [0,2) \"ab\"\nunit [5,11) \"cd\" gap@2+4", "p[2,5,7]#0\"cd\""},
        // Empty elements, comments and declarations lie inside the text.
        structure_case{"hello<br/>", "unit [0,10) \"hello\" gap@5+5", "br[5,10,10]#0"},
        structure_case{"<BR />x", "unit [0,7) \"x\" gap@0+6", "br[0,6,6]#0"},
        structure_case{"a<!-- c -->b", "unit [0,12) \"ab\" gap@1+10", "![1,11,11]#0{-- c --=}"},
        structure_case{"<!-- a > b -->x", "unit [0,15) \"x\" gap@0+14", "![0,14,14]#0{-- a > b --=}"},
        structure_case{"<!--x->y-->z", "unit [0,12) \"z\" gap@0+11", "![0,11,11]#0{--x->y--=}"},
        structure_case{"<!---->x<!-->y", "unit [0,14) \"xy\" gap@0+7 gap@1+5", "![0,7,7]#0{----=} ![8,13,13]#1{--=}"},
        structure_case{"<!DOCTYPE x><a/>", "", "![0,12,12]#0{DOCTYPE x=} a[12,16,16]#1"},
        structure_case{"<?xml version=\"1.0\" encoding='utf-8'?><a/>", "",
                       "?xml[0,38,38]#0{version=1.0 encoding=utf-8} a[38,42,42]#1"},
        // Literal-looking content is not protected: the first '>' ends it.
        structure_case{"<![CDATA[a>b]]", "unit [0,14) \"b]]\" gap@0+11", "![0,11,11]#0{[CDATA[a=}"},
        // Attributes: both quotes, repeated names, references resolved in place.
        structure_case{"<a b=\"1\" c='2' b=\"3\">x</a>", "unit [21,26) \"x\" gap@1+4",
                       "a[0,21,22]#0{b=1 c=2 b=3}\"x\""},
        structure_case{"<a title=\"a&amp;b&lt;\">x</a>", "unit [23,28) \"x\" gap@1+4",
                       "a[0,23,24]#0{title=a&b<}\"x\""},
        structure_case{"<a v=\"&#65;&#x42;&zz;\"/>", "", "a[0,24,24]#0{v=AB&zz;}"},
        // Names are lower-cased; attribute names keep their case.
        structure_case{"<P Id='x'>t</P>", "unit [10,15) \"t\" gap@1+4", "p[0,10,11]#0{Id=x}\"t\""},
        // End tags without a name are gaps and nothing else.
        structure_case{"a</>b</ a>c", "unit [0,11) \"abc\" gap@1+3 gap@2+5", ""}));

// The line is held twice, in the message and as a number, because the generator reports it both
// ways and the two must agree.
struct error_case {
    const char* document;
    const char* message;  // after the prefix
    unsigned line;
};

class HtmlStrictErrors : public ::testing::TestWithParam<error_case> {};

TEST_P(HtmlStrictErrors, RaiseWrongSyntaxAtLine) {
    const error_case& c = GetParam();
    html_result r = run_html(c.document);
    ASSERT_TRUE(r.failed) << c.document;
    EXPECT_EQ(17, r.error_number);
    EXPECT_EQ(std::string("Processing in strict mode -- ") + c.message, r.error);
    EXPECT_EQ(c.line, r.error_position);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlStrictErrors,
    ::testing::Values(
        error_case{"x < y", "'<' is a tag delimeter, tag name cannot start with ' ' at line 1.", 1},
        error_case{"x <> y", "'<' is a tag delimeter, tag name cannot start with '>' at line 1.", 1},
        error_case{"abc<", "Tag not ended properly at line 1.", 1},
        error_case{"a\r\nb\n\nc\r<", "Tag not ended properly at line 5.", 5},
        error_case{"<a><b></a>", "\"b\" missing end tag in the block at line 1.", 1},
        error_case{"x\n</a>", "\"a\" missing matching start tag at line 2.", 2},
        error_case{"<a>x\n", "EOF detected, but some tags are still open at line 2.", 2},
        error_case{"<?pi?>", "EOF detected, but some tags are still open at line 1.", 1},
        error_case{"<a", "EOF detected, tag does not ended with '>' at line 1.", 1},
        error_case{"</a", "EOF detected, tag does not ended with '>' at line 1.", 1},
        error_case{"<!-- x", "EOF detected while reading comment at line 1.", 1},
        error_case{"a & b", "EOF detected, reference missing ';' as delimiter at line 1.", 1},
        error_case{"x\n&amp", "EOF detected, reference missing ';' as delimiter at line 2.", 2},
        error_case{"<a t=\"x & y\"/>", "Reference missing ';' as delimiter at line 1.", 1},
        error_case{"<a title=\"x>y\">", "Unbalanced quote for attribue value \"x\" at line 1.", 1},
        error_case{"<a b>", "Attribute \"b\" does not have a value assigned at line 1.", 1},
        error_case{"<a b=\"\">", "Attribute \"b\" does not have a value assigned at line 1.", 1},
        error_case{"<a b=c>", "Unquoted attribute value \"c\" at line 1.", 1},
        error_case{"<a\n b='1'\n c>", "Attribute \"c\" does not have a value assigned at line 3.", 3},
        error_case{"<a b='x\ny' c>", "Attribute \"c\" does not have a value assigned at line 2.", 2},
        error_case{"<a/><?xml version=\"1.0\">", "The tag \"?xml\" needs to be ended with \"?>\" at line 1.", 1}));

// A file name changes just the prefix; the message after it and the line are the same as without
// one.
TEST(HtmlStrictErrors, PrefixNamesTheFileUntilReset) {
    html_run_options o;
    o.file_name = "conf.xml";
    html_result r = run_html("<a>", o);
    ASSERT_TRUE(r.failed);
    EXPECT_EQ("Processing file, conf.xml, in strict mode -- EOF detected, but some tags are still open at line 1.",
              r.error);
}

struct reference_case {
    const char* document;
    const char* units;
};

class HtmlReferencesInText : public ::testing::TestWithParam<reference_case> {};

TEST_P(HtmlReferencesInText, ReplaceWhatTheyName) {
    const reference_case& c = GetParam();
    html_result r = run_html(c.document);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(c.units, r.units[0]) << c.document;
}

// ref@3+3 means that after the third character 3 more characters of the document are skipped:
// "&lt;" has 4 and '<' stands for one of them. Names match in the listed cases, so "&Amp;" stays
// text. Numbers wrap at 32 bits: 4294967361 is 4294967296 + 65 and gives "A". Values 128 to 159
// are read as Windows-1252, 150 as U+2013. U+FEFF vanishes, leaving a gap of all 8 characters, and
// é becomes two characters, leaving 8 - 2 = 6.
INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlReferencesInText,
    ::testing::Values(
        reference_case{"a &lt; b ", "unit [0,9) \"a < b \" ref@3+3"},
        reference_case{"&amp;", "unit [0,5) \"&\" ref@1+4"},
        reference_case{"&AMP;&QUOT;&APOS;&apos;", "unit [0,23) \"&\"''\" ref@1+4 ref@2+5 ref@3+5 ref@4+5"},
        reference_case{"&Amp;&Lt;", "unit [0,9) \"&Amp;&Lt;\""},
        reference_case{"&#65;&#x41;&#X41;&#0065;", "unit [0,24) \"AAAA\" ref@1+4 ref@2+5 ref@3+5 ref@4+6"},
        reference_case{"&#150;&#x96;&#129;&#160;", "unit [0,24) \"<U+2013><U+2013><U+0081><U+00A0>\" ref@1+5 ref@2+5 ref@3+5 ref@4+5"},
        reference_case{"&#;&#x;&#12a;&#x4G;", "unit [0,19) \"&#;&#x;&#12a;&#x4G;\""},
        reference_case{"&#4294967361;", "unit [0,13) \"A\" ref@1+12"},
        reference_case{"x&#xFEFF;y", "unit [0,10) \"xy\" ref@1+8"},
        reference_case{"&eacute;", "unit [0,8) \"e<U+0301>\" ref@2+6"},
        reference_case{"&#xD800;", "unit [0,8) \"<U+D800>\" ref@1+7"},
        reference_case{"&#0;", "unit [0,4) \"<U+0000>\" ref@1+3"},
        reference_case{"&a#b;", "unit [0,5) \"&a#b;\""},
        reference_case{"&;x", "unit [0,3) \"&;x\""},
        // A reference next to a tag: the two gaps keep their kinds.
        reference_case{"a&amp;<b/>c", "unit [0,11) \"a&c\" ref@2+4 gap@2+4"}));

// 1114112 is 0x110000, one past the last code point. The lone surrogate U+D800 passes in the table
// above, so the upper bound is what fails here. This error has its own number and carries no
// strict-mode prefix.
TEST(HtmlReferencesInText, BeyondUnicodeFailsInStrictMode) {
    html_result r = run_html("&#1114112;");
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(15, r.error_number);
    EXPECT_EQ("the Unicode scalar value 1114112 cannot be encoded in UTF-8", r.error);
}

// The offsets have one entry more than the 17 characters, the last being the end of the document.
// In a one-byte encoding without accented letters each offset equals its position.
TEST(HtmlStrictSegment, CarriesFormatEncodingLanguageAndOffsets) {
    html_result r = run_html("<a>x</a>y<b>z</b>");
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ("html", r.format);
    EXPECT_EQ("cp_1252", r.encoding);
    EXPECT_EQ("english[0,17)#0", r.languages[0]);
    EXPECT_EQ(0u, r.starts[0]);
    ASSERT_EQ(18u, r.offsets[0].size());
    EXPECT_EQ(0u, r.offsets[0][0]);
    EXPECT_EQ(17u, r.offsets[0][17]);
}

// The limit of 2 leaves room for another segment, so a count of 1 shows that the generator itself
// reported the end. An empty document still yields one segment before that.
TEST(HtmlStrictSegment, UsedUpDocumentGivesOnlyALanguageSetting) {
    html_run_options o;
    o.segment_limit = 2;
    html_result r = run_html("", o);
    ASSERT_FALSE(r.failed) << r.error;
    ASSERT_EQ(1u, r.segments());
    EXPECT_EQ("", r.units[0]);
    EXPECT_EQ("", r.markups[0]);
    EXPECT_EQ("english[0,0)#0", r.languages[0]);
}

// Languages behave like a stack: "</y>" brings back de for f, and "</x>" brings back english for
// g. Each run covers text without the tags around it: the x tag is 17 long, so cd begins at 2 + 17
// = 19. The value DE is lower-cased before it is looked up and stored. In x's text, f joins e as
// "ef" because an end tag does not close a unit.
TEST(HtmlStrictSegment, LanguageAttributesNestAfterDefaultLanguage) {
    html_run_options o;
    o.default_language = true;
    html_result r = run_html("ab<x xml:lang='DE'>cd<y xml:lang='fr'>e</y>f</x>g", o);
    ASSERT_FALSE(r.failed) << r.error;
    const char* de = html_test_language_map().map_document_language("de");
    const char* fr = html_test_language_map().map_document_language("fr");
    EXPECT_EQ(std::string("english[0,2)#0 ") + de + "[19,21)#1 " + fr + "[38,39)#2 " + de + "[43,44)#3 english[48,49)#4",
              r.languages[0]);
    EXPECT_EQ("x[2,19,44]#0{xml:lang=de}\"cd\"\"ef\"(y[21,38,39]#1{xml:lang=fr}\"e\")", r.markups[0]);
}

// With set_language in place of a default, one run covers the whole document, tags included: 17 +
// 2 + 4 = 23.
TEST(HtmlStrictSegment, LanguageAttributesIgnoredWithFixedLanguage) {
    html_result r = run_html("<x xml:lang='de'>cd</x>");
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ("english[0,23)#0", r.languages[0]);
}

}  // namespace

namespace {

using namespace ostrale_test;

// The client dictionary's way: the factory's strict generator behind the
// owning wrapper, fed with an encoding it ignores.
TEST(HtmlGeneratorWrapper, OwnsAFactoryMadeStrictGenerator) {
    // The declaration takes 38 characters and "<d>" 3. The e tag takes 10, with é counted as two,
    // so w is at 51 and d's content ends at 56, after "</e>".
    const std::string document = "<?xml version='1.0' encoding='utf-8'?><d><e k='\xC3\xA9'>w</e></d>";
    ostrale::byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(document.data()),
                                           static_cast<unsigned>(document.size()));
    // The wrapper takes over the generator made by the factory, so there is no
    // delete_html_generator call here. The stream stays with the caller and must outlive the
    // wrapper, which its earlier declaration ensures.
    ostrale::html_generator generator(ostrale::make_html_generator(html_test_platform(), stream, 65536));
    generator.set_language("english");
    generator.set_encoding("cp_1252");
    EXPECT_EQ(&html_test_platform(), &generator.get_platform());
    int segments = 0;
    while (generator.more()) {
        ostrale::fillable_segment_with_offset_interface* segment = ostrale::make_segment(html_test_platform());
        generator.generate_segment(*segment);
        EXPECT_STREQ("utf_8", segment->get_character_encoding());
        EXPECT_EQ("?xml[0,38,38]#0{version=1.0 encoding=utf-8} d[38,41,56]#1\"w\"(e[41,51,52]#2{k=e<U+0301>}\"w\")",
                  html_markups(*segment));
        ostrale::delete_segment(segment);
        ++segments;
    }
    // Without this count the test would pass even if more() were false from the start and no check
    // in the loop had run.
    EXPECT_EQ(1, segments);
}

// Equality depends on the type of the spec: two separate empty_spec objects are equal, while an
// empty_resource_spec is not equal to them. The copy belongs to the caller, who deletes it.
TEST(HtmlGeneratorWrapper, EmptySpecEqualsEveryEmptySpec) {
    ostrale::html_generator_implementation::empty_spec a, b;
    ostrale::empty_resource_spec other;
    EXPECT_EQ(ostrale::resource_spec_interface::configuration_resource, a.get_type());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a == other);
    ostrale::new_delete_memory_allocator allocator;
    ostrale::resource_spec_interface* copy = a.make_copy(allocator);
    EXPECT_TRUE(*copy == a);
    delete copy;
}

}  // namespace
