// The plain-text generator made over the kit's platform: its resources come
// from the platform's configuration files and lexicon pool.
#include "ostrale-plain-text-generator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ostrale-failure.h"
#include "ostrale-segment.h"
#include "platform_memory_accessor.h"

namespace {

using namespace ostrale;

// The list-item lexicon as the platform's pool builds it: "*" and "-" are
// list markers.
class marker_lookup {
public:
    // Puts an LI tag before a list marker and leaves other words alone. The iterator returned
    // still stands at the word, not at the tag. The tag's characters come from the caller's arena,
    // so they outlast this call and are not freed here.
    sequence<text>::iterator lookup(sequence<text>::iterator where,
                                    suballocator& arena, const text& word)
    {
        if (word.length() == 1 &&
            (word[0].code() == '*' || word[0].code() == '-')) {
            character* tag = static_cast<character*>(
                arena.allocate(4 * sizeof(character)));
            tag[0] = character(character::tag_open);
            tag[1] = 'L';
            tag[2] = 'I';
            tag[3] = character(character::tag_close);
            where.insert_before(text(tag, 4));
        }
        return where;
    }
};

// Keeps a reference to the specification, which must outlive it, but copies the two names, storing
// null as an empty string. The root points at the object's own member, so a copy would point into
// the object it was copied from.
class marker_lexicon {
public:
    marker_lexicon(platform_implementation&, const lexicon_spec& spec,
                   const char* language, const char* identifier,
                   const resource_configuration_interface*, bool, bool)
        : root(&lookup), c_spec(spec), c_language(language ? language : ""),
          c_identifier(identifier ? identifier : "")
    {
        ++built;
    }
    const lexicon_spec& get_lexicon_spec() const { return c_spec; }
    const char* get_language() const { return c_language.c_str(); }
    const char* get_identifier() const { return c_identifier.c_str(); }

    marker_lookup* root;
    // Counts constructions over the whole test program and is never lowered, so the tests compare
    // differences.
    static int built;

private:
    marker_lookup lookup;
    const lexicon_spec& c_spec;
    std::string c_language, c_identifier;
};

int marker_lexicon::built = 0;

class PlainTextOnPlatform : public ::testing::Test {
protected:
    PlainTextOnPlatform() : platform(heap, files, platform_threading_option(0))
    {
        // The file name carries the "std" given to the configuration member. The text segmented
        // below has 32 characters, under the size limit of 64, so the paragraph count does the
        // cutting.
        files.put("mem/std.plaintext-config",
                  "<maximum-segment-size><item key=\"64\"/>"
                  "</maximum-segment-size>"
                  "<paragraphs-in-segment><item key=\"2\"/>"
                  "</paragraphs-in-segment>");
        files.put("mem/english-std.analysis-language-config",
                  "<sentence-ending-punct><item key=\".\"/>"
                  "</sentence-ending-punct>");
    }

    // The generator is made over the stream member, so the text can be set after it exists.
    std::unique_ptr<generator_interface, void (*)(generator_interface*)>
    make()
    {
        return {make_plain_text_generator<marker_lexicon>(configuration,
                                                          platform, stream,
                                                          false),
                &delete_plain_text_generator};
    }

    // Copies the text into a member first, because the stream holds a bare pointer into it.
    void point_at(const std::string& s)
    {
        document = s;
        stream.s_data = reinterpret_cast<const unsigned char*>(document.data());
        stream.s_size = static_cast<unsigned>(document.size());
        stream.s_position = 0;
    }

    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    // Declared after heap and files, which it is built on, so it is destroyed before them.
    platform_implementation platform;
    file_configuration configuration{"std"};
    byte_array_byte_stream stream;
    std::string document;
};

TEST_F(PlainTextOnPlatform, SegmentsFollowTheConfiguration)
{
    auto generator = make();
    point_at("Intro:\n* one.\n* two.\n\nLast one.\n");
    generator->reset();
    generator->set_language("english");
    generator->set_encoding("utf-8");
    std::vector<std::vector<std::string>> names;
    while (generator->more()) {
        std::unique_ptr<fillable_segment_with_offset_interface,
                        void (*)(fillable_segment_with_offset_interface*)>
            segment(make_segment(platform), &delete_segment);
        generator->generate_segment(*segment);
        EXPECT_STREQ("utf_8", segment->get_character_encoding());
        names.emplace_back();
        for (auto m = segment->first_markup(); m != segment->end_markup();
             ++m) {
            std::string name;
            for (unsigned k = 0; k < m->type_name().length(); ++k)
                name += static_cast<char>(m->type_name()[k].code());
            names.back().push_back(name);
        }
    }
    // A one-word capitalised English line is a title; two paragraph
    // breaks fill a segment.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"h1", "li"},
                                                     {"li", "p"}}),
              names);
}

TEST_F(PlainTextOnPlatform, LexiconGoesBackToThePool)
{
    int before = marker_lexicon::built;
    // Resetting the temporary destroys the generator at once, so its lexicon is back before the
    // next one is made.
    make().reset();
    make().reset();
    // The second generator borrows the lexicon the first gave back.
    EXPECT_EQ(before + 1, marker_lexicon::built);
}

TEST_F(PlainTextOnPlatform, FailedConstructionGivesTheLexiconBack)
{
    files.erase("mem/std.plaintext-config");
    EXPECT_THROW(make(), failure);
    // Read after the failure, since the failed attempt builds a lexicon too. Had that one been
    // lost, the next make() would build another and raise the count.
    int after_failure = marker_lexicon::built;
    files.put("mem/std.plaintext-config", "");
    make().reset();
    EXPECT_EQ(after_failure, marker_lexicon::built);
}

}  // namespace
