// The forward walk over the decoded form of a machine against the walk over
// its bytes: the same results in the same order, the same returned
// iterator and the same overflows, for machines of the index writer and
// hand-built ones; and machines the decoding cannot reproduce keep none.
#include "fsmdecoded.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fsm_fixture.h"
#include "fsm_written.h"
#include "fsmlexicon.h"

namespace ostrale {
namespace {

using ostrale_fsm::fsm_kind;
using ostrale_fsm::fsm_writer;
using ostrale_test::fsm_block_length;
using ostrale_test::fsm_block_start;
using ostrale_test::fsm_fixture;
using ostrale_test::fsm_node;
namespace cls = ostrale_test::fsm_class;

// What one walk did: its results (the element before where stays), the
// index of the returned iterator among them, or the failure it ended in.
struct outcome {
    std::vector<std::u32string> results;
    int returned = -1;
    std::string failure;

    bool operator==(const outcome& o) const {
        return results == o.results && returned == o.returned && failure == o.failure;
    }
};

std::string show(const outcome& o) {
    std::string s = "returned " + std::to_string(o.returned) + " failure '" + o.failure + "':";
    for (const std::u32string& r : o.results) s += " [" + ostrale_test::readable(r) + "]";
    return s;
}

// The results a lookup inserted after the leading text, up to where (a
// trailing text, or the end), and where the returned iterator points. A
// lookup that failed returned nothing, so found is not read then: a call
// that throws may already have written the return slot that found shares.
outcome gather(sequence<text>& results, const sequence<text>::iterator& found, const sequence<text>::iterator& where,
               const std::string& ending) {
    outcome o;
    o.failure = ending;
    const bool returned = ending.empty();
    int i = 0;
    for (sequence<text>::iterator r = ++results.begin(); r != where; ++r, ++i) {
        o.results.push_back(ostrale_test::from_kit(*r));
        if (returned && r == found) o.returned = i;
    }
    if (!returned || found == where) o.returned = -2;
    return o;
}

// With trailing, where is a text after the results, not the end.
outcome walk(const fsmindex& ix, bool decoded, const std::vector<uchar>& input, uint output_size, uint stack_length,
             bool first_only, start_state_code code = 12, bool trailing = false) {
    suballocator arena(1024, 2.0f);
    sequence<text> results(arena);
    results.push_back(text());  // where must stay behind the results
    if (trailing) results.push_back(text());
    const sequence<text>::iterator where = trailing ? --results.end() : results.end();
    std::vector<uchar> output(output_size);
    std::vector<stack_record> stack(stack_length);
    const index_start_state_block& block = ix.start_state(code);
    std::string ending;
    sequence<text>::iterator found = where;
    try {
        found = decoded ? ix.fst_lookup_forward(input.data(), output.data(), output_size, block, stack.data(),
                                                stack_length, arena, where, first_only)
                        : ix.fst_lookup_forward_bytes(input.data(), output.data(), output_size, block, stack.data(),
                                                      stack_length, arena, where, first_only);
    } catch (const buffer_overflow&) {
        ending = "buffer";
    } catch (const stack_overflow&) {
        ending = "stack";
    } catch (const failure& f) {
        ending = f.what();
    }
    return gather(results, found, where, ending);
}

std::vector<uchar> codes_of(const fsmindex& ix, const std::u32string& word) {
    std::vector<character> c = ostrale_test::kit_chars(word);
    std::vector<uchar> codes(4 * word.size() + 16);
    uint n = ix.string_to_codes(text(c.data(), static_cast<uint>(c.size())), codes.data(),
                                static_cast<uint>(codes.size()), true, false);
    if (n == 0) codes.clear();
    return codes;
}

bool decoded(const fsmindex& ix, start_state_code code = 12) {
    return ix.decoded_form() && ix.decoded_form()->find(ix.start_state(code));
}

// Both walks over every word, with buffers and stacks from roomy down to
// so small that the walks overflow.
void expect_same_walks(const fsmindex& ix, const std::vector<std::u32string>& words, start_state_code code = 12) {
    ASSERT_TRUE(decoded(ix, code));
    const uint sizes[][2] = {{1024, 100}, {3, 100}, {1024, 2}, {6, 4}};
    for (const std::u32string& w : words) {
        std::vector<uchar> input = codes_of(ix, w);
        if (input.empty()) continue;
        for (const auto& s : sizes)
            for (bool first_only : {false, true}) {
                outcome bytes = walk(ix, false, input, s[0], s[1], first_only, code);
                outcome arcs = walk(ix, true, input, s[0], s[1], first_only, code);
                EXPECT_TRUE(arcs == bytes) << ostrale_test::readable(w) << " output " << s[0] << " stack " << s[1]
                                           << (first_only ? " first only" : "") << "\n  bytes: " << show(bytes)
                                           << "\n  arcs:  " << show(arcs);
            }
    }
}

bool has_word_form(const fsmindex& ix, start_state_code code = 12) {
    return decoded(ix, code) && ix.decoded_form()->find(ix.start_state(code))->words;
}

// The byte walk as the lexicon's restart loop ends it: from small buffers,
// the output or the stack doubled whenever it runs out, up to a cap far
// past what these machines need. Its results go between two texts.
outcome ample_byte_walk(const fsmindex& ix, const std::vector<uchar>& input, bool first_only, start_state_code code) {
    const uint cap = 1u << 16;
    uint output_size = 4, stack_length = 2;
    while (true) {
        outcome o = walk(ix, false, input, output_size, stack_length, first_only, code, true);
        if (o.failure == "buffer" && output_size < cap)
            output_size *= 2;
        else if (o.failure == "stack" && stack_length < cap)
            stack_length *= 2;
        else
            return o;
    }
}

// A forward lookup through the lexicon, its results inserted between two
// texts.
outcome lexicon_lookup(fsm_lexicon& lexicon, const std::u32string& word, bool first_only, start_state_code code) {
    suballocator arena(1024, 2.0f);
    sequence<text> results(arena);
    results.push_back(text());
    results.push_back(text());
    const sequence<text>::iterator where = --results.end();
    std::vector<character> c = ostrale_test::kit_chars(word);
    std::string ending;
    sequence<text>::iterator found = where;
    try {
        found = lexicon.lookup(text(c.data(), static_cast<uint>(c.size())), code, false, first_only, where, arena);
    } catch (const failure& f) {
        ending = f.what();
    }
    return gather(results, found, where, ending);
}

// The lexicon's forward lookups give what the byte walk gives with room
// enough, first only or not, whether a word form or the walk serves them.
// The lexicon starts with the least room: a word form needs none, so its
// buffers stay as given, while the walk grows them and starts over.
void expect_lookups_as_ample_walk(const fsmindex& ix, const std::vector<std::u32string>& words,
                                  start_state_code code = 12) {
    new_delete_memory_allocator heap;
    fsm_lexicon lexicon(heap, ix, 1, 1, 1);
    for (const std::u32string& w : words) {
        std::vector<uchar> input = codes_of(ix, w);
        if (input.empty()) continue;
        for (bool first_only : {false, true}) {
            outcome want = ample_byte_walk(ix, input, first_only, code);
            outcome got = lexicon_lookup(lexicon, w, first_only, code);
            EXPECT_TRUE(got == want) << ostrale_test::readable(w) << " start " << code
                                     << (first_only ? " first only" : "") << "\n  byte walk: " << show(want)
                                     << "\n  lexicon:   " << show(got);
        }
    }
    if (has_word_form(ix, code)) {
        EXPECT_EQ(lexicon.output_buffer_size(), 1u);
        EXPECT_EQ(lexicon.stack_size(), 1u);
    }
}

// Words of the list, their prefixes and extensions, and random others.
std::vector<std::u32string> probes(const std::vector<std::u32string>& words, const std::u32string& letters,
                                   std::mt19937& rng) {
    std::vector<std::u32string> out;
    for (const std::u32string& w : words) {
        out.push_back(w);
        if (!w.empty()) out.push_back(w.substr(0, w.size() - 1));
        out.push_back(w + letters[rng() % letters.size()]);
    }
    for (int i = 0; i < 100; ++i) {
        std::u32string w;
        for (size_t n = rng() % 8; n > 0; --n) w += letters[rng() % letters.size()];
        out.push_back(w);
    }
    return out;
}

struct writer_corpus {
    unsigned seed;
    size_t pairs, alphabet, max_length;
    bool long_form;
};

class FsmDecodedWalkWriterTest : public ::testing::TestWithParam<writer_corpus> {};

// Random pairs of the writer: identities, changed endings, lower sides
// longer or shorter than the upper, several readings of one text, tags,
// wide states written as tables, two machines in one index.
TEST_P(FsmDecodedWalkWriterTest, DecodedWalkGivesWhatTheByteWalkGives) {
    const writer_corpus& c = GetParam();
    std::mt19937 rng(c.seed);
    const std::u32string pool = U"etaoinshrdlucmfwypvbgkjqxzéàüßабвгде";
    const std::u32string letters = pool.substr(0, c.alphabet);
    auto word = [&](size_t max) {
        std::u32string w;
        for (size_t n = rng() % (max + 1); n > 0; --n) w += letters[rng() % letters.size()];
        return w;
    };
    const std::u32string tag =
        std::u32string(1, ostrale_fsm::tag_open) + U"N" + std::u32string(1, ostrale_fsm::tag_close);
    fsm_writer w(fsm_kind::transducer);
    if (c.long_form) w.use_long_form();
    std::vector<std::u32string> uppers;
    for (size_t i = 0; i < c.pairs; ++i) {
        std::u32string upper = word(c.max_length), lower;
        switch (rng() % 5) {
        case 0: lower = upper; break;
        case 1: lower = upper.substr(0, upper.size() / 2) + word(3); break;
        case 2: lower = upper + word(4); break;
        case 3: lower = word(c.max_length) + tag; break;
        default: lower = upper.substr(0, upper.size() / 3); break;
        }
        w.add_pair(12, upper, lower);
        if (rng() % 4 == 0) w.add_pair(12, upper, word(c.max_length));  // another reading
        if (rng() % 8 == 0) w.add_pair(27, lower, upper);
        uppers.push_back(upper);
    }
    ostrale_test::written_fsm m(w.build());
    std::vector<std::u32string> words = probes(uppers, letters, rng);
    expect_same_walks(*m.index, words);
    if (m.index->start_state_code_valid(27)) expect_same_walks(*m.index, words, 27);
    // Machines of this size all keep a word form, so the lexicon's lookups
    // over them take it.
    for (start_state_code code : {12u, 27u}) {
        if (!m.index->start_state_code_valid(code)) continue;
        EXPECT_TRUE(has_word_form(*m.index, code)) << "start " << code;
        expect_lookups_as_ample_walk(*m.index, words, code);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpora, FsmDecodedWalkWriterTest,
                         ::testing::Values(writer_corpus{1, 3, 3, 4, false}, writer_corpus{2, 60, 6, 6, false},
                                           writer_corpus{3, 400, 26, 9, false}, writer_corpus{4, 400, 26, 9, true},
                                           writer_corpus{5, 1500, 36, 7, false}, writer_corpus{6, 200, 12, 14, true}));

// Words that agree in their first eight letters, some read as themselves
// and some as another word: the walks meet them in an order that is not
// theirs (identity readings and changed ones come from different
// branches), and the word form must sort them by all their letters.
TEST(FsmDecodedWalkTest, WordsAgreeingInTheirFirstEightLettersKeepTheirResults) {
    const std::u32string head(8, U'a');
    const std::u32string ends[] = {U"aa", U"ab", U"ba", U"bb"};
    for (uint present = 0; present < 16; ++present)
        for (uint changed = 0; changed < 16; ++changed) {
            if ((changed & ~present) != 0 || __builtin_popcount(present) < 2) continue;
            fsm_writer w(fsm_kind::transducer);
            std::vector<std::u32string> words;
            for (uint i = 0; i < 4; ++i) {
                if (!(present & (1u << i))) continue;
                const std::u32string upper = head + ends[i];
                w.add_pair(12, upper, (changed & (1u << i)) ? U"z" : upper);
                words.push_back(upper);
                words.push_back(upper.substr(0, 9));
            }
            words.push_back(head);
            ostrale_test::written_fsm m(w.build());
            SCOPED_TRACE("present " + std::to_string(present) + " changed " + std::to_string(changed));
            ASSERT_TRUE(has_word_form(*m.index));
            expect_lookups_as_ample_walk(*m.index, words);
        }
}

// A random hand-built machine: lists in class order with empty symbols,
// NID readings, tables with exceptions on the matched side, every kind of
// reference; with range and offset bytes, or neither.
struct random_machine {
    explicit random_machine(unsigned seed) : rng(seed) {}

    bool chance(int percent) { return int(rng() % 100) < percent; }
    uchar letter() { return cls::letter(static_cast<char>('a' + rng() % 8)); }

    void refer(fsm_node& n) {
        const fsm_node::reference_kind kinds[] = {fsm_node::in_place, fsm_node::one_byte, fsm_node::two_byte,
                                                  fsm_node::inline_address};
        n.reference = kinds[rng() % 4];
        // The fixture's coding has room for four one-byte references.
        if (n.reference == fsm_node::one_byte && ++one_byte > 4) n.reference = fsm_node::two_byte;
    }

    // The matched side of a state: its arcs.
    void arcs(fsm_node& n, int depth) {
        if (depth <= 0) return;
        if (chance(20)) lower(n.child(cls::empty), depth - 1);
        if (chance(25)) {
            fsm_node& table = n.child(cls::tablelabel);
            for (int i = 0, k = 2 + rng() % 5; i < k; ++i) {
                fsm_node& e = table.child(letter());
                e.final = chance(30);
                after_match(e, depth - 1);
            }
        }
        for (int i = 0, k = rng() % 3; i < k; ++i) {
            fsm_node& a = n.child(letter());
            a.final = chance(30);
            after_match(a, depth - 1);
        }
        refer(n);
    }

    // After a matched symbol: the identity reading, and maybe pairs.
    void after_match(fsm_node& m, int depth) {
        if (chance(35)) {
            fsm_node& nid = m.child(cls::nid);
            lower(nid, depth - 1);
        }
        arcs(m, depth);
    }

    // The produced side: symbols or empty ones, each then a state; or a
    // table, the symbols after it its exceptions.
    void lower(fsm_node& n, int depth) {
        if (chance(25)) {
            fsm_node& table = n.child(cls::tablelabel);
            for (int i = 0, k = 2 + rng() % 5; i < k; ++i) {
                fsm_node& e = table.child(letter());
                e.final = chance(40);
                arcs(e, depth - 1);
            }
        }
        for (int i = 0, k = 1 + rng() % 3; i < k; ++i) {
            fsm_node& o = n.child(chance(25) ? cls::empty : letter());
            o.final = chance(40);
            arcs(o, depth - 1);
        }
        refer(n);
    }

    std::mt19937 rng;
    int one_byte = 0;
};

TEST(FsmDecodedWalkTest, DecodedWalkGivesWhatTheByteWalkGivesOnHandBuiltMachines) {
    int decoded_machines = 0, word_forms = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        random_machine r(seed);
        fsm_fixture f;
        f.transducer = true;
        f.long_form = seed % 3 == 0;
        f.walk_flags_low = seed % 4 == 1 ? 0x40 : seed % 4 == 2 ? 0x60 : 0;
        fsm_node& start = f.machines[12];
        start.cls = cls::letter('a');  // a label: only its final bit is read
        start.final = r.chance(20);
        r.arcs(start, 7);
        start.reference = fsm_node::in_place;  // the start node stands at its address
        std::unique_ptr<fsmindex> ix = ostrale_test::load_fsm(f.build());
        std::vector<std::u32string> words;
        for (int i = 0; i < 300; ++i) {
            std::u32string w;
            for (size_t n = r.rng() % 7; n > 0; --n) w += char32_t('a' + r.rng() % 9);
            words.push_back(w);
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Some of these layouts trip over the fixture's own limits (four
        // one-byte references, offsets that the range byte's place
        // overlaps): the byte walk fails on them too, and they are not
        // decoded.
        if (!decoded(*ix)) continue;
        ++decoded_machines;
        expect_same_walks(*ix, words);
        if (has_word_form(*ix)) ++word_forms;
        expect_lookups_as_ample_walk(*ix, words);
    }
    EXPECT_GE(decoded_machines, 40);
    // Most keep a word form: those that relate no word keep none.
    EXPECT_GE(word_forms, 30);
}

// A word form holds words and results of at most fsm_word_form::longest
// codes: one longer pair anywhere in a machine leaves it without a word
// form, its lookups (the short words' too) served by the walk.
TEST(FsmDecodedWalkTest, AWordOrAResultLongerThanAWordFormHoldsLeavesTheMachineWithout) {
    const size_t longest = fsm_word_form::longest;
    struct pair_case {
        size_t word, result;
        bool keeps;
    };
    const pair_case cases[] = {
        {3, longest, true}, {3, longest + 1, false}, {longest, 3, true}, {longest + 1, 3, false}};
    for (const pair_case& c : cases) {
        const std::string word(c.word, 'a'), result(c.result, 'b');
        fsm_fixture f;
        f.transducer = true;
        f.add_pair_path(12, f.word(word), f.word(result));
        f.add_pair_path(12, f.word("cd"), f.word("cd"));
        ostrale_test::written_fsm m(f.build());
        const std::string what = "word " + std::to_string(c.word) + " result " + std::to_string(c.result);
        ASSERT_TRUE(decoded(*m.index)) << what;
        EXPECT_EQ(has_word_form(*m.index), c.keeps) << what;
        const std::u32string w(word.begin(), word.end()), r(result.begin(), result.end());
        for (bool first_only : {false, true}) {
            EXPECT_EQ(m.lookup(w, 12, false, first_only), std::vector<std::u32string>({r})) << what;
            EXPECT_EQ(m.lookup(U"cd", 12, false, first_only), std::vector<std::u32string>({U"cd"})) << what;
        }
        expect_lookups_as_ample_walk(*m.index, {w, w.substr(1), w + U"a", U"cd", U"c"});
    }
}

// A machine whose word form would take too long to build still loads at
// once, without one, and the decoded walk serves it: its enumeration would
// go on for millions of inputs or paths (levels share their lists, so the
// machines stay a few dozen nodes), or its few thousand words each take a
// walk of thousands of steps.
TEST(FsmDecodedWalkTest, AMachineWhoseWordFormWouldTakeTooLongLoadsWithoutOne) {
    const int levels = 22;
    // Every word of 22 letters a or b: four million words.
    auto all_words = [](fsm_node& start) {
        fsm_node* level = &start;
        for (int i = 0; i < levels; ++i) {
            level->child(cls::letter('a'));
            level->child(cls::letter('b'));
            fsm_node &a = level->children[0], &b = level->children[1];
            if (i + 1 == levels) {
                a.final = b.final = true;
                break;
            }
            const std::string name = "level" + std::to_string(i);
            a.list_name = name;
            b.list_of = name;
            level = &a;
        }
    };
    // After x, levels that read nothing and write a or b, to a dead end:
    // four million paths that relate no word. The walk of x tries them all
    // (too many steps for both walks); other words never come near them.
    auto empty_paths = [](fsm_node& start) {
        fsm_node* level = &start.child(cls::letter('x'));
        for (int i = 0; i < levels; ++i) {
            fsm_node& e = level->child(cls::empty);
            e.child(cls::letter('a'));
            e.child(cls::letter('b'));
            if (i + 1 == levels) break;
            fsm_node &a = e.children[0], &b = e.children[1];
            const std::string name = "empty" + std::to_string(i);
            a.list_name = name;
            b.list_of = name;
            level = &a;
        }
    };
    // Every word of three letters, the last one of a to d: before any of
    // them the walk tries a thousand empty readings that lead nowhere.
    auto long_walks = [](fsm_node& start) {
        fsm_node& e = start.child(cls::empty);
        for (int i = 0; i < 1000; ++i) e.add(cls::empty);
        for (char a = 'a'; a <= 'z'; ++a)
            for (char b = 'a'; b <= 'z'; ++b)
                for (char c = 'a'; c <= 'd'; ++c)
                    start.child(cls::letter(a)).child(cls::letter(b)).child(cls::letter(c)).final = true;
    };
    struct shape {
        const char* what;
        void (*build)(fsm_node& start);
        std::vector<std::u32string> words;
    };
    const std::u32string as(levels, U'a'), bs(levels, U'b');
    std::u32string abs, bas;
    for (int i = 0; i < levels; ++i) abs += i % 2 ? U'b' : U'a', bas += i % 2 ? U'a' : U'b';
    const shape shapes[] = {
        {"four million words", all_words, {as, bs, abs, bas, as.substr(1), as + U"a", U"ab"}},
        {"four million empty paths", empty_paths, {U"x", U"xa", U"c", U"cd"}},
        {"long walks", long_walks, {U"abc", U"zzd", U"zze", U"ab", U"cd", U"abcd"}},
    };
    for (const shape& s : shapes) {
        fsm_fixture f;
        f.transducer = true;
        fsm_node& start = f.machines[12];
        start.cls = cls::letter('a');  // a label: only its final bit is read
        s.build(start);
        f.add_pair_path(12, f.word("cd"), f.word("cd"));
        std::unique_ptr<fsmindex> ix = ostrale_test::load_fsm(f.build());
        ASSERT_TRUE(decoded(*ix)) << s.what;
        EXPECT_FALSE(has_word_form(*ix)) << s.what;
        SCOPED_TRACE(s.what);
        expect_lookups_as_ample_walk(*ix, s.words);
    }
    // Not only the same as the byte walk: the words are there.
    ostrale_test::written_fsm m([&] {
        fsm_fixture f;
        f.transducer = true;
        f.machines[12].cls = cls::letter('a');
        all_words(f.machines[12]);
        return f.build();
    }());
    for (const std::u32string& w : {as, bs, abs, bas}) EXPECT_EQ(m.lookup(w), std::vector<std::u32string>({w}));
    EXPECT_EQ(m.lookup(abs.substr(1)), std::vector<std::u32string>());
}

// Sixty-five thousand words of sixteen letters a or b from a few dozen
// nodes (the levels share their lists), in a block padded to a size: their
// word form, small itself, takes holding all their codes at once, and
// sorting them, some 57 bytes a word. In a block of 60 KB that is beyond
// what the building may hold for such a block, a small multiple of it: the
// machine keeps no word form and the decoded walk serves it. The same
// machine in a block four times larger keeps one.
TEST(FsmDecodedWalkTest, AMachineWhoseWordFormWouldHoldTooMuchAtOnceKeepsNone) {
    const int levels = 16;
    const uint64_t words = 1u << levels;
    fsm_fixture f;
    f.transducer = true;
    fsm_node* level = &f.machines[12];
    level->cls = cls::letter('a');  // a label: only its final bit is read
    for (int i = 0; i < levels; ++i) {
        level->child(cls::letter('a'));
        level->child(cls::letter('b'));
        fsm_node &a = level->children[0], &b = level->children[1];
        if (i + 1 == levels) {
            a.final = b.final = true;
            break;
        }
        a.list_name = "level" + std::to_string(i);
        b.list_of = a.list_name;
        level = &a;
    }
    const std::u32string as(levels, U'a'), bs(levels, U'b');
    std::u32string abs, bas;
    for (int i = 0; i < levels; ++i) abs += i % 2 ? U'b' : U'a', bas += i % 2 ? U'a' : U'b';
    const std::vector<std::u32string> probes = {as, bs, abs, bas, as.substr(1), as + U"a", U"ab", U""};
    for (const uint block : {60000u, 240000u}) {
        std::string file = f.build();
        ASSERT_LT(fsm_block_length(file), block);
        file.append(block - fsm_block_length(file), '\0');  // bytes no node reaches
        for (int i = 0; i < 4; ++i) file[68 + i] = char(block >> (24 - 8 * i));
        const bool keeps = words * (levels + 1 + 40) < fsm_word_form::build_budget(block);
        EXPECT_EQ(keeps, block > 60000u) << "the budget for a block of " << block;
        ostrale_test::written_fsm m(file);
        ASSERT_TRUE(decoded(*m.index)) << block;
        EXPECT_EQ(has_word_form(*m.index), keeps) << block;
        for (const std::u32string& w : {as, bs, abs, bas})
            EXPECT_EQ(m.lookup(w), std::vector<std::u32string>({w})) << block;
        EXPECT_EQ(m.lookup(abs.substr(1)), std::vector<std::u32string>()) << block;
        SCOPED_TRACE(block);
        expect_lookups_as_ample_walk(*m.index, probes);
    }
}

// A word form whose results only keep or drop codes of their words, so
// that it holds no added codes at all.
TEST(FsmDecodedWalkTest, AWordFormWhoseResultsAddNoCodes) {
    fsm_fixture f;
    f.transducer = true;
    f.add_pair_path(12, f.word("abc"), f.word("abc"));
    f.add_pair_path(12, f.word("abc"), f.word("a"));
    f.add_pair_path(12, f.word("cd"), f.word(""));
    ostrale_test::written_fsm m(f.build());
    ASSERT_TRUE(has_word_form(*m.index));
    EXPECT_EQ(m.lookup(U"abc"), std::vector<std::u32string>({U"abc", U"a"}));
    EXPECT_EQ(m.lookup(U"abc", 12, false, true), std::vector<std::u32string>({U"abc"}));
    EXPECT_EQ(m.lookup(U"ab"), std::vector<std::u32string>());
    expect_lookups_as_ample_walk(*m.index, {U"abc", U"ab", U"cd", U"c"});
}

// One lexicon looking up, in turn, in a machine with a word form and in
// one without (a result too long for one), the same words in both: each
// lookup is answered by its own machine, however the last one was served.
TEST(FsmDecodedWalkTest, StartCodesWithAndWithoutAWordFormLookedUpInTurn) {
    const std::string longer(fsm_word_form::longest + 1, 'l');
    fsm_fixture f;
    f.transducer = true;
    f.add_pair_path(12, f.word("ab"), f.word("ab"));
    f.add_pair_path(12, f.word("ab"), f.word("ba"));
    f.add_pair_path(12, f.word("cd"), f.word("c"));
    f.add_pair_path(27, f.word("ab"), f.word(longer));
    f.add_pair_path(27, f.word("cd"), f.word("dd"));
    ostrale_test::written_fsm m(f.build());
    ASSERT_TRUE(decoded(*m.index, 12) && decoded(*m.index, 27));
    ASSERT_TRUE(has_word_form(*m.index, 12));
    ASSERT_FALSE(has_word_form(*m.index, 27));
    // Small buffers: the lookups without a word form start over.
    m.lexicon.reset(new fsm_lexicon(m.heap, *m.index, 2, 2, 1));
    const std::u32string l(longer.begin(), longer.end());
    struct row {
        start_state_code code;
        std::u32string word;
        std::vector<std::u32string> expected;
    };
    const row rows[] = {
        {12, U"ab", {U"ab", U"ba"}}, {27, U"ab", {l}}, {12, U"cd", {U"c"}},
        {27, U"cd", {U"dd"}},        {27, U"ab", {l}}, {12, U"ab", {U"ab", U"ba"}},
        {12, U"ba", {}},             {27, U"ba", {}},  {12, U"cd", {U"c"}},
    };
    for (int round = 0; round < 2; ++round)
        for (const row& r : rows) {
            EXPECT_EQ(m.lookup(r.word, r.code), r.expected) << r.code << " " << ostrale_test::readable(r.word);
            std::vector<std::u32string> first(r.expected.begin(), r.expected.begin() + (r.expected.empty() ? 0 : 1));
            EXPECT_EQ(m.lookup(r.word, r.code, false, true), first) << r.code << " " << ostrale_test::readable(r.word);
        }
}

// The machines the decoded walk cannot reproduce keep no decoded form, and
// their lookups go on as before.
TEST(FsmDecodedWalkTest, MachinesThatDoNotQualifyAreWalkedOverTheirBytes) {
    struct unfit {
        const char* what;
        void (*build)(fsm_node& start);
    };
    const unfit cases[] = {
        {"a flag instruction", [](fsm_node& s) {
             fsm_node& i = s.child(cls::instr);
             i.child(cls::operand(1, 1)).child(cls::letter('a')).final = true;
         }},
        {"a cycle", [](fsm_node& s) {
             fsm_node& a = s.child(cls::letter('a'));
             a.final = true;
             a.list_name = "loop";
             a.child(cls::letter('b')).list_of = "loop";
         }},
        {"more siblings than a list can decode", [](fsm_node& s) {
             for (int i = 0; i < 1100; ++i) s.add(cls::letter('b'));
         }},
    };
    for (const unfit& c : cases) {
        fsm_fixture f;
        f.transducer = true;
        f.machines[12].cls = cls::letter('a');  // a label: only its final bit is read
        c.build(f.machines[12]);
        f.machines[12].child(cls::letter('z')).final = true;
        std::unique_ptr<fsmindex> ix = ostrale_test::load_fsm(f.build());
        EXPECT_FALSE(decoded(*ix)) << c.what;
        ostrale_test::written_fsm m(f.build());
        EXPECT_EQ(m.lookup(U"z"), std::vector<std::u32string>({U"z"})) << c.what;
    }
}

// A strict acceptor's lookups never take the forward walk: its machine is
// not decoded.
TEST(FsmDecodedWalkTest, AStrictAcceptorIsNotDecoded) {
    fsm_writer w(fsm_kind::acceptor);
    w.add_word(12, U"ab", {U"NN"});
    std::unique_ptr<fsmindex> ix = ostrale_test::load_fsm(w.build());
    ASSERT_TRUE(ix->strict_with_tags());
    EXPECT_EQ(ix->decoded_form(), nullptr);
}

// A word longer than the fixed step budget allows is granted more, as the
// byte walk grants it: a path of more than a million nodes, walked whole.
TEST(FsmDecodedWalkTest, AVeryLongWordIsWalkedWhole) {
    fsm_fixture f;
    f.transducer = true;
    f.add_pair_path(12, f.word("ac"), f.word("ac"));
    std::string file = f.build();
    uint length = fsm_block_length(file);
    size_t fsm = file.size() - length;
    // Start node, a, c$, 0: more c nodes go before the final one.
    ASSERT_EQ(uchar(file[fsm + 1]), cls::letter('a'));
    const size_t extra = 1100000;
    file.insert(fsm + 2, std::string(extra, char(cls::letter('c'))));
    length += uint(extra);
    for (int i = 0; i < 4; ++i) file[68 + i] = char(length >> (24 - 8 * i));
    ostrale_test::written_fsm m(file);
    ASSERT_TRUE(decoded(*m.index));
    std::u32string longest = U"a" + std::u32string(extra + 1, U'c');
    EXPECT_EQ(m.lookup(longest), std::vector<std::u32string>({longest}));
}

// A walk that never ends in reasonable time is refused by both walks: here
// ten thousand empty paths, each ending in a scan of two hundred siblings
// that the input does not match; the scanned siblings count as steps.
TEST(FsmDecodedWalkTest, BothWalksRefuseAWalkOfTooManySteps) {
    fsm_fixture f;
    f.transducer = true;
    fsm_node& start = f.machines[12];
    start.cls = cls::letter('a');  // a label: only its final bit is read
    // Two levels of a hundred empty symbols on both sides, sharing their
    // lists, then the siblings.
    fsm_node* level = &start;
    for (const char* name : {"first", "second"}) {
        for (int i = 0; i < 100; ++i) {
            fsm_node& e = level->add(cls::empty);
            if (i > 0) e.list_of = name;
        }
        fsm_node& upper = level->children.front();
        upper.list_name = name;
        level = &upper.child(cls::empty);
    }
    for (int i = 0; i < 200; ++i) level->add(cls::letter('b'));
    std::unique_ptr<fsmindex> ix = ostrale_test::load_fsm(f.build());
    ASSERT_TRUE(decoded(*ix));
    const std::vector<uchar> input = codes_of(*ix, U"a");
    for (bool use_decoded : {false, true}) {
        outcome o = walk(*ix, use_decoded, input, 1024, 100, false);
        EXPECT_NE(o.failure.find("too many steps"), std::string::npos)
            << (use_decoded ? "decoded: " : "bytes: ") << show(o);
    }
}

// A fault anywhere the walk could reach leaves the index loadable and
// undecoded; the fault is met by the word that reaches it, as before.
TEST(FsmDecodedWalkTest, ACorruptMachineLoadsUndecodedAndFailsOnTheWordThatMeetsTheFault) {
    fsm_fixture f;
    f.transducer = true;
    f.add_pair_path(12, f.word("ab"), f.word("ab"));
    f.add_pair_path(12, f.word("c"), f.word("c"));
    std::string file = f.build();
    size_t fsm = fsm_block_start(file);
    // Start node, a*, b$, 0, c$, 0: the list after a's subtree is cut off
    // with a byte of no kind.
    ASSERT_EQ(uchar(file[fsm + 4]), cls::letter('c') | 1);
    file[fsm + 4] = 1;
    ostrale_test::written_fsm m(file);
    EXPECT_EQ(m.index->decoded_form(), nullptr);
    EXPECT_EQ(m.lookup(U"ab"), std::vector<std::u32string>({U"ab"}));
    EXPECT_THROW(m.lookup(U"c"), resource_mangled);
}

// One decoded index read by many lexicons at once: the form holds nothing
// a walk changes.
TEST(FsmDecodedWalkTest, ThreadsShareOneDecodedIndex) {
    fsm_writer w(fsm_kind::transducer);
    std::vector<std::u32string> forms;
    for (char32_t a = U'a'; a <= U'z'; ++a)
        for (char32_t b = U'a'; b <= U'j'; ++b) {
            std::u32string form = {a, b, U's'};
            w.add_pair(12, form, form.substr(0, 2));
            w.add_pair(12, form, std::u32string(1, b));
            forms.push_back(form);
        }
    std::unique_ptr<fsmindex> ix = ostrale_test::load_fsm(w.build());
    ASSERT_TRUE(decoded(*ix));
    new_delete_memory_allocator heap;
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            fsm_lexicon lexicon(heap, *ix, 4, 4, 2);  // small: every thread restarts its walks
            for (int round = 0; round < 20; ++round)
                for (const std::u32string& form : forms) {
                    suballocator arena(1024, 2.0f);
                    sequence<text> results(arena);
                    std::vector<character> c = ostrale_test::kit_chars(form);
                    lexicon.lookup(text(c.data(), static_cast<uint>(c.size())), 12, false, false, results.end(),
                                   arena);
                    std::vector<std::u32string> got;
                    for (sequence<text>::iterator r = results.begin(); r != results.end(); ++r)
                        got.push_back(ostrale_test::from_kit(*r));
                    std::vector<std::u32string> want = {form.substr(0, 2), std::u32string(1, form[1])};
                    std::sort(got.begin(), got.end());
                    std::sort(want.begin(), want.end());
                    if (got != want) ++wrong[t];
                }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace ostrale
