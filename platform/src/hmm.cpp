// Reading the part-of-speech model file, mapping candidate tag sets to
// ambiguity classes, and the Viterbi search over a loaded sentence.
#include "hmm.h"

#include <algorithm>
#include <utility>

#include "file-failure.h"
#include "ostrale-byte-stream.h"
#include "ostrale-extend.h"

namespace ostrale {

namespace {

// Loads a binary part-of-speech model into flat arrays and then tags sentences with it. The
// constructor of the network runs one strictly sequential read, in which later sections are
// checked against counts taken from earlier ones. For a term, the candidate tags are sorted,
// stripped of repeats and looked up as a key, with a scoring scan of the whole table when no class
// matches exactly. The workspace keeps one class index per loaded position, and the search fills
// scores and back-pointers from left to right, then walks the back-pointers from right to left to
// pick the tags. Sorted order is shared ground: equality, duplicate removal and scoring give right
// answers only on keys put in order by sort_tags.
const uchar model_file_type = 14;
const uint read_buffer_size = 4096;
// Member counts and back-pointers are single bytes.
const uint member_limit = 255;
// Tag indexes and class indexes are 16-bit.
const uint index_limit = 0xFFFF;

// Text order and equality, inline: the class lookup of every term runs on
// them.
inline bool text_less(const text& a, const text& b) {
    // Length decides before content, so "VB" comes before "ADJ". This is not alphabetical order,
    // and the merge in score_set_similarity depends on both of its inputs using it.
    if (a.length() != b.length()) return a.length() < b.length();
    const character* x = a.characters();
    const character* y = b.characters();
    for (uint i = 0, n = a.length(); i < n; ++i)
        if (x[i].code() != y[i].code()) return x[i].code() < y[i].code();
    return false;
}

inline bool same_text(const text& a, const text& b) {
    if (a.length() != b.length()) return false;
    const character* x = a.characters();
    const character* y = b.characters();
    for (uint i = 0, n = a.length(); i < n; ++i)
        if (x[i].code() != y[i].code()) return false;
    return true;
}

// The top four bits are folded back into bits 4 to 7 and then cleared, so the result stays below
// 0x10000000. For "AB" the steps are 0x41, then 0x410 + 0x42 = 0x452.
inline uint elf_hash(const text& t) {
    uint h = 0;
    const character* c = t.characters();
    for (uint i = 0, n = t.length(); i < n; ++i) {
        h = (h << 4) + c[i].code();
        uint g = h & 0xF0000000u;
        if (g != 0) h = (h ^ (g >> 24)) & ~g;
    }
    return h;
}

// 32-bit signed addition in which a sum that is not negative (it wrapped, or
// reached 0: log-probabilities are negative) is impossible.
inline int add_log(int a, int b) {
    // The sum is formed in unsigned arithmetic because signed overflow is undefined in C++. Adding
    // -5 to hmm_impossible wraps to 2147483643, which is not negative and so becomes
    // hmm_impossible again; an unreachable state thus stays unreachable as negative terms are
    // added.
    int sum = static_cast<int>(static_cast<uint>(a) + static_cast<uint>(b));
    return sum >= 0 ? hmm_impossible : sum;
}

// Least significant byte first: 01 02 00 00 gives 513. The four reads are separate statements
// because the operands of one expression have no fixed order of evaluation, and the bytes must be
// taken in stream order. The casts come before the shifts so that a high byte is not shifted into
// a sign bit.
uint read_uint(byte_stream_buffer& in) {
    uint v = in.get_byte();
    v |= static_cast<uint>(in.get_byte()) << 8;
    v |= static_cast<uint>(in.get_byte()) << 16;
    v |= static_cast<uint>(in.get_byte()) << 24;
    return v;
}

// The same four bytes taken as a signed number, so FF FF FF FF is -1.
int read_log(byte_stream_buffer& in) { return static_cast<int>(read_uint(in)); }

}  // namespace

// --- tag sets ------------------------------------------------------------------------------

void sort_tags(vector<text>& tags) {
    const size_t n = tags.size();
    OSTRALE_CHECK(n > 0, "hmm");
    if (n == 1) return;
    // Two or three tags need only fixed compare-and-swap steps. With three in reverse order, c b a
    // becomes b c a, then b a c, then a b c.
    if (n <= 3) {
        if (text_less(tags[1], tags[0])) std::swap(tags[0], tags[1]);
        if (n == 3) {
            if (text_less(tags[2], tags[1])) std::swap(tags[1], tags[2]);
            if (text_less(tags[1], tags[0])) std::swap(tags[0], tags[1]);
        }
        return;
    }
    // Long sets (only a corrupt class string makes one) are sorted in
    // n log n; any sort gives the same order, equal texts being alike.
    if (n > 16) {
        std::sort(tags.begin(), tags.end(), text_less);
        return;
    }
    // Bubble sort for 4 to 16 tags; it ends after the first pass that swaps nothing, so a set
    // already in order costs one pass.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < n; ++i)
            if (text_less(tags[i], tags[i - 1])) {
                std::swap(tags[i], tags[i - 1]);
                swapped = true;
            }
    }
}

// Compacts in place: kept is both the number of tags retained and the next slot to write, and it
// never passes i. Only neighbours are compared, so the tags must be sorted for all repeats to go.
// An empty vector stays empty.
void remove_duplicate_tags(vector<text>& tags) {
    size_t kept = 0;
    for (size_t i = 0; i < tags.size(); ++i)
        if (kept == 0 || !same_text(tags[i], tags[kept - 1])) tags[kept++] = tags[i];
    tags.resize(kept);
}

// A merge of two sorted lists. Candidates NN, VB against class NN score 4 - 3 = 1; against class
// JJ, NN, VB they score -20 + 4 + 4 = -12. A class that lacks a candidate therefore beats one that
// would allow a tag the term cannot have.
int score_set_similarity(const vector<text>& candidates, const vector<text>& class_key) {
    int score = 0;
    size_t i = 0, j = 0;
    while (i < candidates.size() && j < class_key.size()) {
        if (same_text(candidates[i], class_key[j])) {
            score += 4;
            ++i;
            ++j;
        } else if (text_less(candidates[i], class_key[j])) {
            score -= 3;
            ++i;
        } else {
            score -= 20;
            ++j;
        }
    }
    // At most one list still has entries here, so at least one of these two lines subtracts
    // nothing.
    score -= 3 * static_cast<int>(candidates.size() - i);
    score -= 20 * static_cast<int>(class_key.size() - j);
    return score;
}

uint hash_class::hash_text(const text& t) { return elf_hash(t); }

// The sum does not depend on the order of the tags, but equivalent_class compares position by
// position. Two orderings of one set would hash alike and still be unequal, which is why keys and
// queries are both sorted first.
uint hash_class::operator()(const vector<text>& key) const {
    uint h = 0;
    for (const text& t : key) h += elf_hash(t);
    return h;
}

bool equivalent_class::operator()(const vector<text>& a, const vector<text>& b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same_text(a[i], b[i])) return false;
    return true;
}

// --- class table ---------------------------------------------------------------------------

equivalence_class_table::equivalence_class_table() : s_arena(1024, 2.0f) {}

// The key is copied into a vector on the table's own arena, since read clears and refills its key
// vector for the next class string.
void equivalence_class_table::insert(const vector<text>& sorted_key, uint class_index) {
    vector<text> key(sorted_key.begin(), sorted_key.end(), arena_allocator<text>(s_arena));
    s_map.insertUnique(map_type::value_type(key, class_index));
}

uint equivalence_class_table::find(const vector<text>& sorted_candidates) const {
    const_iterator found = s_map.find(sorted_candidates);
    if (found != s_map.end()) return found->second;
    // A miss costs a scan of the whole table, and its result is not remembered, so the same
    // unknown set is scored again at its next lookup.
    return find_nearest_class(sorted_candidates);
}

uint equivalence_class_table::find_nearest_class(const vector<text>& sorted_candidates) const {
    uint best_class = 0;
    bool any = false;
    int best = 0;
    for (const auto& entry : s_map) {
        int score = score_set_similarity(sorted_candidates, entry.first);
        // The flag is needed because scores can be negative: starting from a best of 0 without it,
        // a table whose classes all score below 0 would yield class 0 whatever the scores. The
        // strict comparison keeps the first of equal scores.
        if (!any || score > best) {
            best = score;
            best_class = entry.second;
            any = true;
        }
    }
    return best_class;
}

// --- the network -----------------------------------------------------------------------------

hmm_network::hmm_network(memory_allocator_interface&, byte_stream_interface& stream, const char* name)
    : s_arena(1024, 2.0f),
      s_header_byte(0),
      s_description(""),
      s_largest_class_size(0),
      s_total_class_tags(0),
      s_tag_count(0),
      s_class_count(0),
      s_tag_names(arena_allocator<text>(s_arena)),
      s_log_probabilities(arena_allocator<int>(s_arena)),
      s_members(arena_allocator<ushort>(s_arena)),
      s_member_counts(arena_allocator<uchar>(s_arena)),
      s_class_starts(arena_allocator<uint>(s_arena)),
      s_transitions(arena_allocator<int>(s_arena)),
      s_row_starts(arena_allocator<uint>(s_arena)),
      s_row_lengths(arena_allocator<ushort>(s_arena)),
      s_name(name) {
    byte_stream_buffer in(s_arena, stream, read_buffer_size);
    // The stream's end and the class-string checks know nothing of the
    // file: it goes with them as their identification, their texts staying
    // the format's own, so the log can say which model is broken.
    try {
        read(in);
    } catch (const end_of_file& f) {
        throw end_of_data_file(f.what(), s_name);
    } catch (const internal_assertion_failure& a) {
        throw data_file_check(a.what(), s_name);
    }
}

hmm_network::~hmm_network() {}

void hmm_network::mangled(const char* description) const { throw resource_mangled(description, s_name); }

text hmm_network::read_string(byte_stream_buffer& in) {
    extensible_array<character> characters(s_arena, 16);
    // Each byte becomes one character with the byte's value as its code; no multi-byte decoding
    // takes place. A lone zero byte gives the empty text that read uses as the end mark of its
    // tables.
    for (uchar b = in.get_byte(); b != 0; b = in.get_byte()) characters.append(character(b));
    uint length = characters.length();
    return text(characters.rightsize(), length);
}

void hmm_network::parse_class(const text& class_name, vector<text>& key) {
    uint i = 0;
    const uint n = class_name.length();
    // For "[NN][VB]" the first round starts at 1, stops at 3 and yields two characters, then moves
    // to 4 for the next bracket. A non-empty string that passes the checks yields at least one
    // tag, so sort_tags gets a non-empty key and no class ends up without members. "[]" yields one
    // empty tag name.
    while (i < n) {
        OSTRALE_CHECK(class_name[i] == '[', "hmm");
        uint start = ++i;
        while (i < n && !(class_name.characters()[i] == ']')) ++i;
        // The scan stops at the closing bracket or at the end, where there is none.
        if (i == n) throw_internal_assertion("assertion failed (class_name[i] == ']') in hmm");
        key.push_back(text(class_name.characters() + start, i - start));
        ++i;
    }
}

void hmm_network::read(byte_stream_buffer& in) {
    // A fixed header of 12 bytes, of which byte 4 must hold the file type and byte 7 is kept. The
    // failure thrown here carries no file name; the constructor's handler adds it.
    for (uint i = 0; i < 12; ++i) {
        uchar b = in.get_byte();
        if (i == 4 && b != model_file_type) throw end_of_file("HMM resource file type is incorrect");
        if (i == 7) s_header_byte = b;
    }

    extensible_array<char> description(s_arena, 64);
    for (uchar b = in.get_byte(); b != '\n'; b = in.get_byte()) {
        // The description is kept as a C string, which a zero byte inside it would cut short.
        if (b == 0) throw end_of_file("HMM resource description line holds a NUL byte before its newline");
        description.append(static_cast<char>(b));
    }
    description.append('\0');
    s_description = description.rightsize();

    // Skips everything up to and including the next zero byte.
    while (in.get_byte() != 0) {
    }
    read_uint(in);  // not used
    const uint stated_largest_class = read_uint(in);
    const uint stated_tags = read_uint(in);
    const uint stated_classes = read_uint(in);
    // The two limits differ by one on purpose of range. A transition row can be as long as the tag
    // count, and that length is stored in 16 bits, so 65535 tags is the most. A class count is not
    // stored in 16 bits, only its indexes are, so 65536 classes, numbered 0 to 65535, still fit.
    if (stated_tags > index_limit) mangled("HMM resource holds more tags than a tag index can name");
    if (stated_classes > index_limit + 1) mangled("HMM resource holds more classes than a class index can name");

    // Exactly the stated number of tag names, an empty one among them
    // too, then the empty string that ends the table. Storage grows as the
    // names come rather than being reserved by the stated count, so it never
    // runs ahead of what the file holds.
    for (uint t = 0; t < stated_tags; ++t) s_tag_names.push_back(read_string(in));
    if (read_string(in).length() > 0) mangled("HMM resource tag table did not match up with the stated number of tags");

    vector<uint> class_tag_counts{arena_allocator<uint>(s_arena)};
    vector<text> key{arena_allocator<text>(s_classes.arena())};
    const char* const class_mismatch = "HMM resource class table did not match up with the stated number of classes";
    for (text class_name = read_string(in); class_name.length() > 0; class_name = read_string(in)) {
        // Tested before the string is parsed, so a surplus class is refused before it enters the
        // table or the counts.
        if (class_tag_counts.size() == stated_classes) mangled(class_mismatch);
        key.clear();
        parse_class(class_name, key);
        class_tag_counts.push_back(static_cast<uint>(key.size()));
        s_total_class_tags += static_cast<uint>(key.size());
        // Sorting affects only the lookup key. The member order used by the search comes from the
        // emission rows further on, so the two orders may differ.
        sort_tags(key);
        // A class's index is its position in the file. A repeated tag set still takes an index and
        // needs its emission row, although lookups lead to the first class with that set.
        s_classes.insert(key, static_cast<uint>(class_tag_counts.size() - 1));
    }
    if (stated_tags == 0 || stated_classes == 0) mangled("HMM resource contains no tags, or contains no classes");
    if (class_tag_counts.size() != stated_classes) mangled(class_mismatch);
    s_tag_count = stated_tags;
    s_class_count = stated_classes;

    if (read_uint(in) != s_tag_count) mangled("Vector of initial probabilities is the wrong size");
    // One array serves both kinds of value: the initial ones fill the first s_tag_count places and
    // the emissions follow. The emissions accessor adds s_tag_count for this reason, so the order
    // of the sections must not change.
    s_log_probabilities.reserve(s_tag_count + s_total_class_tags);
    for (uint t = 0; t < s_tag_count; ++t) s_log_probabilities.push_back(read_log(in));

    s_row_starts.reserve(s_tag_count);
    s_row_lengths.reserve(s_tag_count);
    for (uint t = 0; t < s_tag_count; ++t) {
        uint m = read_uint(in);
        // Rows may be shorter than the tag count and are stored end to end. Lengths 3 and 2 give
        // starts 0 and 3. The bound keeps the row length within its 16-bit field.
        if (m > s_tag_count) mangled("HMM transition matrix, m > tags");
        s_row_starts.push_back(static_cast<uint>(s_transitions.size()));
        s_row_lengths.push_back(static_cast<ushort>(m));
        for (uint u = 0; u < m; ++u) s_transitions.push_back(read_log(in));
    }

    s_members.reserve(s_total_class_tags);
    s_member_counts.reserve(s_class_count);
    s_class_starts.reserve(s_class_count);
    for (uint c = 0; c < s_class_count; ++c) {
        uint k = read_uint(in);
        // The reserved sizes and the table's keys were built from the class strings, so a row with
        // another number of tags would describe a different class from the one looked up.
        if (k != class_tag_counts[c])
            mangled("HMM resource emission row of a class did not match up with its class string");
        if (k > member_limit || k > stated_largest_class)
            mangled("HMM resource class holds more tags than the largest class size");
        // Members and emissions grow in step, so one start serves both. With 3 tags and classes of
        // sizes 2 and 1 the starts are 0 and 2, and the second class's emission lies at 3 + 2 = 5.
        s_class_starts.push_back(static_cast<uint>(s_members.size()));
        s_member_counts.push_back(static_cast<uchar>(k));
        if (k > s_largest_class_size) s_largest_class_size = k;
        for (uint j = 0; j < k; ++j) {
            uint tag = read_uint(in);
            if (tag >= s_tag_count) mangled("HMM resource emission row names a tag outside the tag table");
            s_members.push_back(static_cast<ushort>(tag));
            s_log_probabilities.push_back(read_log(in));
        }
    }
}

ushort hmm_network::convert_confusion_set_to_class(const vector<text>& candidates) const {
    vector<text> scratch;
    return convert_confusion_set_to_class(candidates, scratch);
}

ushort hmm_network::convert_confusion_set_to_class(const vector<text>& candidates, vector<text>& scratch) const {
    if (candidates.empty()) return 0;
    const size_t n = candidates.size();
    // The scratch is enlarged here if it is too short but cut to size only after the copy, so
    // texts already in it are overwritten in place.
    if (scratch.size() < n) scratch.resize(n);
    for (size_t i = 0; i < n; ++i) scratch[i] = candidates[i];
    scratch.resize(n);
    // Sorting must come before duplicate removal, which sees only neighbours: VB, NN, VB becomes
    // NN, VB, VB and then NN, VB.
    sort_tags(scratch);
    remove_duplicate_tags(scratch);
    return static_cast<ushort>(s_classes.find(scratch));
}

// --- back-pointers ---------------------------------------------------------------------------

path_setindex_matrix::path_setindex_matrix(suballocator& arena, uint column_size)
    : s_arena(&arena), s_column_size(column_size), s_matrix(arena_allocator<uchar*>(arena)) {}

void path_setindex_matrix::resize(uint new_size) {
    // Only the vector of pointers may move as it grows; columns handed out earlier stay where they
    // are. New columns are not cleared, because the search writes an entry before it reads it.
    OSTRALE_CHECK(new_size > s_matrix.size(), "hmm");
    while (s_matrix.size() < new_size) s_matrix.push_back(static_cast<uchar*>(s_arena->allocate(s_column_size)));
}

uchar* path_setindex_matrix::get_column(uint i) {
    OSTRALE_CHECK(i < s_matrix.size(), "hmm");
    return s_matrix[i];
}

const uchar* path_setindex_matrix::get_column(uint i) const {
    OSTRALE_CHECK(i < s_matrix.size(), "hmm");
    return s_matrix[i];
}

// --- the workspace ---------------------------------------------------------------------------

hmm_activation::hmm_activation(const hmm_network& network)
    : s_arena(1024, 2.0f),
      s_network(&network),
      s_sentence_size(0),
      s_classes(arena_allocator<ushort>(s_arena)),
      s_tags(arena_allocator<ushort>(s_arena)),
      s_scores{nullptr, nullptr},
      s_back_pointers(s_arena, network.largest_class_size() > 0 ? network.largest_class_size() : 1),
      s_scratch(arena_allocator<text>(s_arena)) {
    // Both score arrays and the back-pointer columns are sized for the largest class in the
    // network, so the search can index them by member without a bounds test.
    const uint room = network.largest_class_size() > 0 ? network.largest_class_size() : 1;
    for (int*& scores : s_scores) scores = static_cast<int*>(s_arena.allocate(room * static_cast<uint>(sizeof(int))));
}

void hmm_activation::load(const vector<text>& candidates) {
    // The class is found before anything is changed, so a failure in the lookup leaves the
    // sentence as it was.
    ushort c = s_network->convert_confusion_set_to_class(candidates, s_scratch);
    if (s_sentence_size == s_classes.size()) {
        s_classes.push_back(0);
        s_tags.push_back(0);
    }
    if (s_sentence_size == s_back_pointers.size()) s_back_pointers.resize(s_sentence_size + 1);
    s_classes[s_sentence_size] = c;
    // The first member stands as a provisional tag, which tag_assignment returns if it is called
    // before disambiguate.
    s_tags[s_sentence_size] = s_network->members(c)[0];
    ++s_sentence_size;
}

text hmm_activation::tag_assignment(uint i) const {
    // Checked against the current sentence and not the array, which may still hold tags of a
    // longer earlier one.
    OSTRALE_CHECK(i < s_sentence_size, "hmm");
    return s_network->tag_name(s_tags[i]);
}

void hmm_activation::compute_maximal_path() {
    const uint n = s_sentence_size;
    if (n == 0) return;
    const hmm_network& net = *s_network;
    int* scores = s_scores[0];
    int* next_scores = s_scores[1];

    uint c = s_classes[0];
    uint size = net.class_size(c);
    const ushort* members = net.members(c);
    const int* emissions = net.emissions(c);
    // The first position has no predecessor, so a member's score is its initial value plus its
    // emission.
    for (uint j = 0; j < size; ++j) scores[j] = add_log(net.initial(members[j]), emissions[j]);

    for (uint i = 1; i < n; ++i) {
        const uint previous_size = size;
        const ushort* previous_members = members;
        c = s_classes[i];
        size = net.class_size(c);
        members = net.members(c);
        emissions = net.emissions(c);
        uchar* column = s_back_pointers.get_column(i);
        for (uint j = 0; j < size; ++j) {
            const uint t = members[j];
            const int* row = net.transition_row(t);
            const uint m = net.transition_length(t);
            int best = hmm_impossible;
            uint best_q = 0;
            // A previous tag the row does not cover cannot precede t; the
            // members of a class need not be in tag order, so every one
            // is looked at.
            for (uint q = 0; q < previous_size; ++q) {
                const uint u = previous_members[q];
                // Must come before row[u] is read: the next values in storage belong to the
                // following tag's row.
                if (u >= m) continue;
                // With previous scores -10 and -4 and row values -2 and -9, the sums are -12 and
                // -13, so member 0 wins although its own score was lower. An emission of -3 then
                // makes the new score -15. On equal sums the earlier member is kept.
                int s = add_log(scores[q], row[u]);
                if (s > best) {
                    best = s;
                    best_q = q;
                }
            }
            next_scores[j] = add_log(best, emissions[j]);
            // The back-pointer is a position within the previous class, not a tag index; that is
            // why a byte is enough. If no previous member can reach t, it stays 0 and the score
            // stays impossible.
            column[j] = static_cast<uchar>(best_q);
        }
        // Only the pointers change places, so after the loop scores refers to the last position,
        // and also when the sentence has one term and the loop never ran.
        std::swap(scores, next_scores);
    }

    // If all final scores are impossible, member 0 is taken, so the walk back still assigns a tag
    // to each position.
    uint current = 0;
    int best = hmm_impossible;
    for (uint j = 0; j < size; ++j)
        if (scores[j] > best) {
            best = scores[j];
            current = j;
        }
    for (uint i = n; i-- > 0;) {
        s_tags[i] = net.members(s_classes[i])[current];
        // Column i leads to the member chosen at i - 1. Column 0 is never filled and so must not
        // be read.
        if (i > 0) current = s_back_pointers.get_column(i)[current];
    }
}

}  // namespace ostrale
