// The markup generator built from a resource configuration: its lists and
// numbers come from the markup configuration file in the data directory.
#include <gtest/gtest.h>

#include "html_fixture.h"
#include "ostrale-html-config.h"
#include "platform_data_dir.h"

namespace {

using namespace ostrale;
using ostrale_test::html_markups;
using ostrale_test::html_units;

const char* const markup_configuration =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<maximum-segment-size><item key=\"48\"/></maximum-segment-size>\n"
    "<segment-boundary-threshold key=\"8\"/>\n"
    "<favor-cp1252-numeric-references key=\"false\"/>\n"
    "<embedded-markup><item key=\"b\"/></embedded-markup>\n"
    "<empty-markup><item key=\"br\"/></empty-markup>\n"
    "<segment-markup><item key=\"p\" priority=\"1\"/></segment-markup>\n"
    "<optional-end-tag><list key=\"p\"><item key=\"p\"/></list></optional-end-tag>\n";

class HtmlConfiguredGenerator : public ::testing::Test {
protected:
    HtmlConfiguredGenerator() : configuration("std") {
        dir.write("std.html-config", markup_configuration);
        accessor.reset(new file_accessor(dir.path().c_str()));
        platform = make_platform(allocator, *accessor, platform_threading_enabled);
    }
    ~HtmlConfiguredGenerator() override { delete_platform(platform); }

    std::vector<std::string> read(html_generator_interface& generator) {
        std::vector<std::string> out;
        while (generator.more()) {
            fillable_segment_with_offset_interface* segment = make_segment(*platform);
            generator.generate_segment(*segment);
            out.push_back(html_units(*segment) + " | " + html_markups(*segment));
            delete_segment(segment);
        }
        return out;
    }

    ostrale_test::platform_data_dir dir;
    new_delete_memory_allocator allocator;
    std::unique_ptr<file_accessor> accessor;
    file_configuration configuration;
    platform_interface* platform = nullptr;
};

TEST_F(HtmlConfiguredGenerator, TakesListsAndLimitsFromTheConfigurationFile) {
    const std::string document = "<p>one<br>two <b>x</b>&#150;<p>second paragraph, long enough to pass the limit";
    byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(document.data()),
                                  static_cast<unsigned>(document.size()));
    html_generator generator(make_html_generator(configuration, *platform, stream, 4096, false, false));
    generator.set_language("english");
    generator.set_encoding("utf_8");
    std::vector<std::string> segments = read(generator);
    ASSERT_EQ(3u, segments.size());
    // br is empty and not embedded: it ends the unit; b is embedded; &#150; is
    // read as U+0096 with the Windows-1252 reading off; the second p ends the
    // first, a segment markup, so the segment ends at its '<' and the next opens with it.
    EXPECT_EQ("unit [3,6) \"one\"\nunit [10,28) \"two x<U+0096>\" gap@4+3 gap@5+4 ref@6+5 | "
              "p[0,3,28]#0\"one\"\"two x<U+0096>\"(br[6,10,10]#1 b[14,17,18]#2\"x\")",
              segments[0]);
    // 48 characters from offset 28, cut after the first blank from offset 68 on.
    EXPECT_EQ("unit [31,69) \"second paragraph, long enough to pass \" | p[28,31,0]#0>\"second paragraph, long enough to pass \"",
              segments[1]);
    EXPECT_EQ("unit [69,78) \"the limit\" | <p[28,31,78]#0\"the limit\"", segments[2]);
}

TEST_F(HtmlConfiguredGenerator, StrictFormStillReadsTheEncodingFromTheDocument) {
    const std::string document = "<?xml version='1.0' encoding='utf-8'?><p>\xC3\xA9</p>";
    byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(document.data()),
                                  static_cast<unsigned>(document.size()));
    html_generator generator(make_html_generator(configuration, *platform, stream, 4096, true, true));
    generator.set_language("english");
    std::vector<std::string> segments = read(generator);
    // With a configuration a start tag past the boundary window ends the segment.
    ASSERT_EQ(2u, segments.size());
    EXPECT_EQ(" | ?xml[0,38,38]#0{version=1.0 encoding=utf-8} p[38,41,0]#1>", segments[0]);
    EXPECT_EQ("unit [41,43) \"e<U+0301>\" | <p[38,41,43]#0\"e<U+0301>\"", segments[1]);
}

}  // namespace

namespace {

// Characters handed over already decoded, one byte offset per character.
class character_stream : public ostrale::unicode_character_stream_with_offset_interface {
public:
    explicit character_stream(const std::string& ascii) : s_text(ascii), s_next(0) {}
    ostrale::uint read(ostrale::character* buffer, ostrale::uint capacity, ostrale::uint* offsets,
                       ostrale::uint* byte_offset, bool) override {
        ostrale::uint n = 0;
        for (; buffer && n < capacity && s_next < s_text.size(); ++n, ++s_next) {
            buffer[n] = ostrale::character(static_cast<unsigned char>(s_text[s_next]));
            offsets[n] = static_cast<ostrale::uint>(s_next);
        }
        *byte_offset += n;
        return n;
    }
    void set_encoding(const char*) override {}
    const char* get_encoding() const override { return "utf_8"; }

private:
    std::string s_text;
    std::size_t s_next;
};

TEST_F(HtmlConfiguredGenerator, ReadsAStreamOfCharacters) {
    character_stream stream("<p>x<b>y</b></p>");
    html_generator generator(make_html_generator(configuration, *platform, stream, 64, false));
    generator.set_language("english");
    generator.set_default_encoding("utf_8");
    std::vector<std::string> segments = read(generator);
    ASSERT_EQ(1u, segments.size());
    EXPECT_EQ("unit [3,12) \"xy\" gap@1+3 gap@2+4 | p[0,3,12]#0\"xy\"(b[4,7,8]#1\"y\")", segments[0]);
}

}  // namespace
