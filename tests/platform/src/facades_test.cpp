/*
 * Checks the classes that do in their constructor what otherwise takes several calls. A platform
 * facade owns an implementation and passes calls on to it, a segment is filled by the generator it
 * is given, and each conversion object runs a converter once and keeps the result. A stub
 * generator supplies known markup and offsets, or throws on request.
 */
#include "ostrale-facades.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ostrale-platform-implementation.h"
#include "platform_markup.h"
#include "platform_memory_accessor.h"

namespace ostrale {
namespace {

TEST(PlatformFacadeTest, ForwardsToTheOwnedPlatform) {
    ostrale_test::memory_accessor files;
    platform facade(files, platform_threading_enabled);
    EXPECT_STREQ(facade.software_version(), "3.5.0.6");
    platform_interface& owned = facade.get_implementation();
    // The facade must hand out the object it owns and not itself; the shared allocator below shows
    // that calls on the facade end there.
    EXPECT_NE(&owned, static_cast<platform_interface*>(&facade));
    platform_implementation& manager = dynamic_cast<platform_implementation&>(owned);
    EXPECT_EQ(&manager.get_memory_allocator(), &facade.get_memory_allocator());
    EXPECT_TRUE(manager.threading());
}

// A generator that puts one markup into each segment, or fails.
class stub_generator : public generator_interface {
public:
    explicit stub_generator(platform_interface& p) : s_platform(p) {}
    bool more() override { return true; }
    void generate_segment(fillable_segment_with_offset_interface& s) override {
        if (fail) throw std::runtime_error("generator failed");
        static const character name[] = {character('p')};
        s.insert_markup_before(s.end_markup(), markup(s.get_suballocator(), text(name, 1), false, 7, 0));
        // Entry i of the offset list belongs to character 10 + i. So character 11 gives entry 1,
        // which is 42, and 12 lies past the two entries and is refused.
        s.set_start_unicode_offset(10);
        s.set_offset_list_size(2);
        s.get_offset_list()[1] = 42;
        s.set_document_format("plain");
    }
    void reset() override {}
    void set_language(const char*) override {}
    void set_encoding(const char*) override {}
    platform_interface& get_platform() const override { return s_platform; }

    bool fail = false;

private:
    platform_interface& s_platform;
};

TEST(SegmentFacadeTest, FillsItsSegmentFromTheGenerator) {
    ostrale_test::bare_platform p;
    stub_generator generator(p);
    segment s(generator);
    const segment_interface& reading = s;
    ASSERT_NE(reading.first_markup(), reading.end_markup());
    EXPECT_EQ(reading.first_markup()->start(), 7u);
    EXPECT_EQ(s.get_byte_offset(11), 42u);
    EXPECT_THROW(s.get_byte_offset(12), assertion_failure);
    EXPECT_STREQ(s.get_document_format(), "plain");
    EXPECT_EQ(&s.get_platform(), &p);
    EXPECT_EQ(s.first_text_unit(), s.end_text_unit());
}

TEST(SegmentFacadeTest, FailingGeneratorLeavesNothingBehind) {
    ostrale_test::bare_platform p;
    stub_generator generator(p);
    generator.fail = true;
    // The exception leaves the constructor, so the segment's destructor does not run and the
    // constructor itself must release what it had made. The generator's own exception type has to
    // come through.
    EXPECT_THROW(segment s(generator), std::runtime_error);
}

TEST(ConversionTest, DecodesAndEncodesInOneStep) {
    x_to_unicode_converter decoder("utf_8");
    unicode_to_x_converter encoder("utf_8");
    const unsigned char bytes[] = {'a', 0xC3, 0xA9};
    conversion_to_unicode_string decoded(decoder, bytes, 3, false);
    // At least two, not exactly two, since é may be decoded as one character or as a letter with a
    // combining accent. Encoding must give back the same three bytes either way.
    ASSERT_GE(decoded.count(), 2u);
    EXPECT_EQ(decoded.characters()[0].code(), static_cast<uint>('a'));
    EXPECT_GE(decoded.get_string().size(), decoded.count());
    conversion_to_byte_string encoded(encoder, decoded.get_text(), false, true);
    EXPECT_EQ(std::string(encoded.c_str(), encoded.length()), "a\xC3\xA9");
    // A zero byte follows the counted ones, so that c_str() is terminated; length() leaves it out.
    EXPECT_EQ(encoded.bytes()[encoded.length()], 0);
}

TEST(ConversionTest, EmptyInputsGiveEmptyResults) {
    x_to_unicode_converter decoder("utf_8");
    unicode_to_x_converter encoder("utf_8");
    // A null pointer is accepted along with a count of 0.
    conversion_to_unicode_string decoded(decoder, nullptr, 0, false);
    EXPECT_EQ(decoded.count(), 0u);
    conversion_to_byte_string encoded(encoder, text(), false, true);
    EXPECT_EQ(encoded.length(), 0u);
    EXPECT_EQ(encoded.bytes()[0], 0);
}

}  // namespace
}  // namespace ostrale
