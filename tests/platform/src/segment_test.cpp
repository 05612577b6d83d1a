// Segment model: building a segment as a generator does and walking it as an
// analysis does; character-to-byte offsets.
#include "ostrale-segment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../common/allocation-failure.h"
#include "ostrale-extend.h"
#include "ostrale-failure.h"
#include "platform_markup.h"

namespace ostrale {
namespace {

// Keeps only the low byte of each character code, which is enough for the ASCII texts used in
// these tests.
std::string str(const text& t) {
    std::string s;
    for (uint i = 0; i < t.length(); ++i) s += static_cast<char>(t[i].code());
    return s;
}

// Gives each test a fresh segment made by make_segment and released by delete_segment, so that no
// test sees records of another.
class SegmentTest : public ::testing::Test {
protected:
    SegmentTest() : seg(make_segment(platform)) {}
    ~SegmentTest() override { delete_segment(seg); }

    // Takes the characters from the segment's own arena. A text is only a view, so this keeps them
    // valid for as long as the segment exists.
    text t(const char* s) { return text_suballocation(seg->get_suballocator(), s).get_text(); }

    std::vector<std::string> unit_texts() const {
        std::vector<std::string> out;
        // The const reference selects the overloads that return const_iterator.
        const segment_interface& r = *seg;
        for (sequence<text_unit>::const_iterator u = r.first_text_unit(); u != r.end_text_unit(); ++u) out.push_back(str(u->get_text()));
        return out;
    }

    // Has to be declared before seg: members are initialised in this order and make_segment needs
    // a finished platform. On the way out the destructor body deletes the segment while the
    // platform still exists.
    ostrale_test::bare_platform platform;
    fillable_segment_with_offset_interface* seg;
};

TEST_F(SegmentTest, NewSegmentIsEmpty) {
    const fillable_segment_with_offset_interface& r = *seg;
    EXPECT_TRUE(r.first_text_unit() == r.end_text_unit());
    EXPECT_TRUE(r.first_markup() == r.end_markup());
    EXPECT_TRUE(r.first_language_setting() == r.end_language_setting());
    EXPECT_TRUE(seg->first_text_unit() == seg->end_text_unit());
    EXPECT_EQ(r.get_start_unicode_offset(), 0u);
    EXPECT_EQ(r.get_offset_list().size(), 0u);
    EXPECT_EQ(r.get_character_encoding(), nullptr);
    EXPECT_EQ(r.get_document_format(), nullptr);
    // Compares addresses: the segment refers to the caller's platform and holds no copy, so the
    // platform must live longer.
    EXPECT_EQ(&r.get_platform(), &platform);
    // The arena already counts 1024 before anything has been inserted, so a change of its initial
    // size shows up here.
    EXPECT_EQ(seg->get_suballocator().total_allocated(), 1024u);
}

TEST_F(SegmentTest, ByteOffsetsAreRelativeToTheStartOffset) {
    // With start 100 and three entries the segment covers 100 to 102; offset 101 reads entry 101 -
    // 100 = 1 and gives 9.
    seg->set_start_unicode_offset(100);
    seg->set_offset_list_size(3);
    // A reference to the segment's own list, so the assignments below fill the table that
    // get_byte_offset reads.
    resizable_array<uint>& offsets = seg->get_offset_list();
    EXPECT_EQ(offsets[2], 0u);
    offsets[0] = 7;
    offsets[1] = 9;
    offsets[2] = 12;
    const struct {
        uint u;
        uint byte;
    } inside[] = {{100, 7}, {101, 9}, {102, 12}};
    for (const auto& c : inside) EXPECT_EQ(seg->get_byte_offset(c.u), c.byte);

    // 103 lies just past the end and 99 just before the start. As uint, 99 - 100 wraps round to a
    // huge number instead of going negative, so values below the start need testing as well.
    for (uint u : {103u, 99u, 0u}) {
        try {
            seg->get_byte_offset(u);
            // Records the failure and goes on to the next offset, whereas FAIL() would leave the
            // test.
            ADD_FAILURE() << u;
        } catch (const assertion_failure& f) {
            EXPECT_EQ(f.error_number(), 2);
            EXPECT_EQ(std::string(f.what()),
                      "The Unicode character offset " + std::to_string(u) + " lies outside the range for this segment");
        }
    }

    // Shrinking narrows the range to 100 alone, so 101, which gave 9 before, now throws. The old 9
    // does not return when the list grows again.
    seg->set_offset_list_size(1);
    EXPECT_EQ(seg->get_offset_list().size(), 1u);
    EXPECT_THROW(seg->get_byte_offset(101), assertion_failure);
    seg->set_offset_list_size(2);
    EXPECT_EQ(seg->get_byte_offset(101), 0u);  // regrown entries start at 0
}

TEST_F(SegmentTest, TextUnitsKeepInsertionOrderAndTheirGaps) {
    suballocator& arena = seg->get_suballocator();
    seg->insert_text_unit_before(seg->end_text_unit(), text_unit(arena, t("one"), 0, 3, false));
    seg->insert_text_unit_before(seg->end_text_unit(), text_unit(arena, t("two"), 10, 13, false));
    // The returned iterator points at the stored unit, not at the temporary passed in.
    sequence<text_unit>::iterator last = seg->insert_text_unit_before(seg->end_text_unit(), text_unit(arena, t("three"), 20, 25, true));
    EXPECT_EQ(str(last->get_text()), "three");
    // Inserted last but placed first: order follows the insertion point alone and is not sorted by
    // start offset.
    seg->insert_text_unit_before(seg->first_text_unit(), text_unit(arena, t("zero"), 0, 0, false));
    EXPECT_EQ(unit_texts(), (std::vector<std::string>{"zero", "one", "two", "three"}));

    // "a&amp;b<i>c" as a markup generator leaves it: a reference and a tag gap.
    text_unit unit(arena, t("a&bc"), 30, 41, false);
    // Four text characters stand for the 11 source characters from 30 to 41. "&amp;" is 4 longer
    // than the "&" it yields, noted at position 2 right behind it; "<i>" adds 3 before position 3.
    // The sum fits: 4 + 4 + 3 = 11.
    unit.end_gap().insert_before(text_unit::text_gap(2, 4, true));
    unit.end_gap().insert_before(text_unit::text_gap(3, 3, false));
    sequence<text_unit>::iterator in = seg->insert_text_unit_before(seg->end_text_unit(), unit);
    unit.first_gap()->length = 99;  // the segment holds its own copy of the gaps
    unit.end_gap().insert_before(text_unit::text_gap(4, 1, false));

    std::vector<uint> walked;
    const text_unit& stored = *in;
    for (sequence<text_unit::text_gap>::const_iterator g = stored.first_gap(); g != stored.end_gap(); ++g) {
        walked.push_back(g->position);
        walked.push_back(g->length);
        walked.push_back(g->flag);
    }
    // Position, length and flag of each gap in turn, the flag as 1 or 0. Neither the changed
    // length 99 nor the third gap has reached the stored unit.
    EXPECT_EQ(walked, (std::vector<uint>{2, 4, 1, 3, 3, 0}));
    EXPECT_EQ(stored.start(), 30u);
    EXPECT_EQ(stored.end(), 41u);
    EXPECT_EQ(stored.get_text().characters(), unit.get_text().characters());  // the text is a view
}

TEST_F(SegmentTest, MarkupsAreDeepCopiesWithNestedTrees) {
    suballocator& arena = seg->get_suballocator();
    markup html(arena, t("html"), false, 0, 0);
    html.end_attribute().insert_before(markup::attribute_value_pair(t("lang"), t("de")));
    markup body(arena, t("body"), false, 6, 1);
    // Set directly because the constructor takes a start but no end.
    body.s_end = 40;
    markup p(arena, t("p"), true, 12, 2);
    p.end_text().insert_before(t("Hallo"));
    // Insertion copies, so the tree is filled from the inside out: p needs its text before it goes
    // into body, and body its end before it goes into html.
    body.end_markup().insert_before(p);
    html.end_markup().insert_before(body);
    html.s_continues_later = true;

    seg->insert_markup_before(seg->end_markup(), html);
    // Alters the source at several depths: an attribute value, the name of a child and that
    // child's own list. A copy sharing any of these lists would show "fr", "head" or "q" below.
    html.first_attribute()->s_value = t("fr");
    html.first_markup()->s_name = t("head");
    html.first_markup()->end_markup().insert_before(markup(arena, t("q"), false, 0, 3));

    const segment_interface& r = *seg;
    sequence<markup>::const_iterator m = r.first_markup();
    ASSERT_TRUE(m != r.end_markup());
    EXPECT_EQ(str(m->type_name()), "html");
    EXPECT_TRUE(m->continues_later());
    ASSERT_TRUE(m->first_attribute() != m->end_attribute());
    EXPECT_EQ(str(m->first_attribute()->attribute()), "lang");
    EXPECT_EQ(str(m->first_attribute()->value()), "de");

    std::vector<std::string> tree;
    // A local struct with a static function, since the walk has to call itself for nested markups.
    struct walker {
        static void walk(const markup& x, int depth, std::vector<std::string>& out) {
            // One dash per level, then the texts, then the children, so a single flat list shows
            // both order and nesting.
            out.push_back(std::string(depth, '-') + str(x.type_name()));
            for (sequence<text>::const_iterator s = x.first_text(); s != x.end_text(); ++s) out.push_back("\"" + str(*s) + "\"");
            for (sequence<markup>::const_iterator n = x.first_markup(); n != x.end_markup(); ++n) walk(*n, depth + 1, out);
        }
    };
    walker::walk(*m, 0, tree);
    EXPECT_EQ(tree, (std::vector<std::string>{"html", "-body", "--p", "\"Hallo\""}));

    const markup& stored_p = *m->first_markup()->first_markup();
    EXPECT_TRUE(stored_p.begins_earlier());
    EXPECT_FALSE(stored_p.continues_later());
    EXPECT_EQ(stored_p.start(), 12u);
    // s_end was not set for p, so its end is still 0 although it starts at 12.
    EXPECT_EQ(stored_p.end(), 0u);
    EXPECT_EQ(stored_p.number(), 2u);
    EXPECT_EQ(m->first_markup()->end(), 40u);
}

// Every list of a stored record, nested markups' included, must be on the
// segment's arena: the arena the record was built on may go first.
void expect_on_arena(const markup& m, const suballocator& arena, std::vector<std::string>& walked) {
    // Addresses are compared, because only the very same arena will do; equal settings prove
    // nothing.
    EXPECT_EQ(&m.s_attributes.get_suballocator(), &arena) << str(m.type_name());
    EXPECT_EQ(&m.s_texts.get_suballocator(), &arena) << str(m.type_name());
    EXPECT_EQ(&m.s_markups.get_suballocator(), &arena) << str(m.type_name());
    // Besides its lists, the record keeps an arena pointer of its own, which has to be switched
    // over too.
    EXPECT_EQ(m.s_suballocator, &arena);
    // Notes what was visited, so that the caller can tell a complete walk from one that passed
    // because nested lists were empty.
    walked.push_back(str(m.type_name()));
    for (sequence<markup::attribute_value_pair>::const_iterator a = m.first_attribute(); a != m.end_attribute(); ++a)
        walked.push_back(str(a->attribute()) + "=" + str(a->value()));
    for (sequence<text>::const_iterator s = m.first_text(); s != m.end_text(); ++s) walked.push_back(str(*s));
    for (sequence<markup>::const_iterator n = m.first_markup(); n != m.end_markup(); ++n) expect_on_arena(*n, arena, walked);
}

TEST_F(SegmentTest, RecordsBuiltOnAnArenaThatDiesFirstStayWhole) {
    {
        // The texts are the segment's; only the records and their lists are
        // made on the short-lived arena.
        suballocator brief(64, 2.0f);
        text_unit unit(brief, t("a&bc"), 30, 41, true);
        unit.end_gap().insert_before(text_unit::text_gap(2, 4, true));
        unit.end_gap().insert_before(text_unit::text_gap(3, 3, false));
        seg->insert_text_unit_before(seg->end_text_unit(), unit);

        markup list(brief, t("list"), false, 0, 0);
        list.end_attribute().insert_before(markup::attribute_value_pair(t("key"), t("german")));
        list.end_text().insert_before(t("note"));
        markup item(brief, t("item"), true, 5, 1);
        item.end_attribute().insert_before(markup::attribute_value_pair(t("key"), t("deutsch")));
        // Goes through two insertions, into item and then into list, before the segment copies it;
        // its lists test whether the change of arena reaches the deepest level.
        markup inner(brief, t("sub"), false, 9, 2);
        inner.end_text().insert_before(t("deep"));
        item.end_markup().insert_before(inner);
        list.end_markup().insert_before(item);
        list.s_end = 44;
        seg->insert_markup_before(seg->end_markup(), list);
    }
    // The block above has destroyed brief together with the original records, so all that is read
    // from here on has to belong to the segment.
    const suballocator& arena = seg->get_suballocator();
    const text_unit& unit = *seg->first_text_unit();
    EXPECT_EQ(&unit.s_gaps.get_suballocator(), &arena);
    EXPECT_EQ(unit.s_suballocator, &arena);
    std::vector<uint> gaps;
    for (sequence<text_unit::text_gap>::const_iterator g = unit.first_gap(); g != unit.end_gap(); ++g)
        gaps.insert(gaps.end(), {g->position, g->length, g->flag});
    EXPECT_EQ(gaps, (std::vector<uint>{2, 4, 1, 3, 3, 0}));
    EXPECT_EQ(str(unit.get_text()), "a&bc");
    EXPECT_TRUE(unit.flag());

    std::vector<std::string> walked;
    const markup& list = *seg->first_markup();
    expect_on_arena(list, arena, walked);
    // Each record gives its name, attributes and texts before its children, which puts "note"
    // ahead of "item" and "deep" at the very end.
    EXPECT_EQ(walked, (std::vector<std::string>{"list", "key=german", "note", "item", "key=deutsch", "sub", "deep"}));
    EXPECT_EQ(list.end(), 44u);
    const markup& item = *list.first_markup();
    EXPECT_TRUE(item.begins_earlier());
    EXPECT_EQ(item.start(), 5u);
    EXPECT_EQ(item.number(), 1u);
}

TEST_F(SegmentTest, LanguageSettingsOwnTheirNames) {
    // A writable array, so that the name can be changed once the setting has been inserted.
    char name[] = "german";
    seg->insert_language_setting_before(seg->end_language_setting(), language_setting(name, 0, 50, 0));
    seg->insert_language_setting_before(seg->end_language_setting(), language_setting("english", 50, 80, 1));
    seg->insert_language_setting_before(seg->first_language_setting(), language_setting("french", 0, 0, 2));
    // Six letters like "german", so the new name fits the array with its terminating zero. A
    // setting that merely pointed at the array would now read "dutch!".
    std::strcpy(name, "dutch!");

    std::vector<std::string> names;
    const language_interface& r = *seg;
    for (sequence<language_setting>::const_iterator l = r.first_language_setting(); l != r.end_language_setting(); ++l)
        names.push_back(l->language());
    EXPECT_EQ(names, (std::vector<std::string>{"french", "german", "english"}));
    // The second place belongs to "german", since "french" was inserted in front of it.
    sequence<language_setting>::const_iterator second = ++r.first_language_setting();
    EXPECT_EQ(second->start(), 0u);
    EXPECT_EQ(second->end(), 50u);
}

TEST_F(SegmentTest, EncodingAndFormatNamesAreKeptAsGiven) {
    static const char encoding[] = "utf_8";
    static const char format[] = "html";
    seg->set_character_encoding(encoding);
    seg->set_document_format(format);
    // Pointers are compared, not characters: unlike language settings, these names are not copied
    // and have to outlive the segment, which the static arrays do.
    EXPECT_EQ(seg->get_character_encoding(), encoding);
    EXPECT_EQ(seg->get_document_format(), format);
}

// Works without the fixture because it has to run make_segment itself, again and again.
TEST(SegmentLifetimeTest, FailedConstructionFreesEverything) {
    ostrale_test::bare_platform platform;
    // Taken once the platform exists, so that blocks the platform holds already belong to the
    // baseline.
    const long before = ostrale_test::live_array_blocks();
    fillable_segment_with_offset_interface* made = nullptr;
    // Each round lets one more array allocation succeed before one fails, which moves the failure
    // through the construction step by step. While make_segment throws, made stays null and the
    // loop continues; the first complete construction ends it.
    for (long successes = 0; !made; ++successes) {
        ostrale_test::array_new_failure armed(successes);
        try {
            made = make_segment(platform);
        } catch (const std::bad_alloc&) {
            // A partly built segment has to give back every array block it had obtained, whichever
            // allocation failed.
            EXPECT_EQ(ostrale_test::live_array_blocks(), before);
        }
    }
    delete_segment(made);
    // Deleting null has to be accepted and must leave the block count unchanged.
    delete_segment(nullptr);
    EXPECT_EQ(ostrale_test::live_array_blocks(), before);
}

}  // namespace
}  // namespace ostrale
