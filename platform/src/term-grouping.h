// Term grouping of an analysis: for each sentence the tag string of its tag
// assignments goes through the grouper grammar (the grouper walk for a
// strict automaton, the ordinary lookup for a transducer whose outputs mark
// groups with delimiter tags); the candidate groups are ordered, placed
// under the groups that contain them, and become a forest of group records.
// All the work is done in the constructor.
#ifndef OSTRALE_TERM_GROUPING_IMPL_H
#define OSTRALE_TERM_GROUPING_IMPL_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ostrale-analysis.h"
#include "ostrale-platform-implementation.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-term-grouping.h"

namespace ostrale {

class fsm_lexicon;
struct group_struct;

class term_grouping_implementation : public term_grouping_interface {
public:
    // The chain of a sentence's tag assignments (or a group's), then the
    // value that ended it; tag k of the tag string is entry k.
    struct path {
        const tag_assignment* const* entries;
        uint size;
        const uint* starts;  // the start offsets of the tags' terms, or null
    };

    struct group_info {
        text name;  // without its delimiters
        const path* tags;
        uint stack_start;
        uint stack_end;
        bool closed;
        // The start offsets of the terms of its first and last tag, kept
        // for the ordering and the containment tests (set by candidate).
        uint first;
        uint last;
    };
    // A candidate over entries from to to (exclusive) of the path, with its
    // offsets; to must be beyond from and within the path's tags.
    static group_info candidate(const text& name, const path* tags, uint from, uint to);

    struct table_entry {
        const group_info* info;
        std::vector<uint> cover;  // indices of the groups placed directly inside
        bool visited;
    };

    class empty_tagging : public tagging_interface {
    public:
        explicit empty_tagging(platform_interface& platform) : s_platform(platform) {}
        const tag_assignment* first_tag_assignment(const sentence*) const override { return nullptr; }
        const tag_assignment* end_tag_assignment(const sentence*) const override { return nullptr; }
        uint tag_assignment_number_limit() const override { return 0; }
        bool found(const tag_assignment*) const override { return false; }
        platform_interface& get_platform() const override { return s_platform; }

    private:
        platform_interface& s_platform;
    };

    class empty_grouping : public term_grouping_interface {
    public:
        explicit empty_grouping(platform_interface& platform) : s_platform(platform) {}
        const group* first_group(const sentence*) const override { return nullptr; }
        const group* end_group(const sentence*) const override { return nullptr; }
        uint group_number_limit() const override { return 0; }
        platform_interface& get_platform() const override { return s_platform; }

    private:
        platform_interface& s_platform;
    };

    term_grouping_implementation(const resource_configuration_interface& config,
                                 const document_analysis_interface& analysis, const tagging_interface& tagging,
                                 const char* encoding, bool linear);
    term_grouping_implementation(const resource_configuration_interface& config,
                                 const document_analysis_interface& analysis, const term_grouping_interface& groups,
                                 bool within_groups, const char* encoding, bool linear);
    term_grouping_implementation(const term_grouping_implementation&) = delete;
    term_grouping_implementation& operator=(const term_grouping_implementation&) = delete;
    ~term_grouping_implementation() override;

    const group* first_group(const sentence* s) const override;
    const group* end_group(const sentence*) const override { return nullptr; }
    uint group_number_limit() const override { return s_group_count; }
    platform_interface& get_platform() const override { return s_platform; }

    // The candidate order: by first offset, longer first, by name, then
    // (across paths) fewer tags, the tags, the terms.
    static bool group_info_less(const group_info& a, const group_info& b);
    static bool offset_contains(const group_info& a, const group_info& b);
    static bool tag_set_contains(const group_info& a, const group_info& b);

private:
    // The tagging form has a tagging and no inner grouping; the other form
    // the reverse.
    term_grouping_implementation(const resource_configuration_interface& config,
                                 const document_analysis_interface& analysis, const tagging_interface* tagging,
                                 const term_grouping_interface* groups, bool within_groups, const char* encoding,
                                 bool linear);
    void construct(const char* encoding);
    void group_sentence(const sentence* s);
    // The tag string and the path of the chain from first until end (or
    // null).
    const path* make_path(const tag_assignment* first, const tag_assignment* end);
    // The code bytes of tag texts, kept by the text's characters and length
    // (direct-mapped): a tagger hands every assignment of a tag the same
    // text, and the texts of the analysis do not change while it is grouped.
    struct coded_tag {
        const character* characters;
        uint length;
        uchar size;  // 0 for none kept
        uchar bytes[11];
    };
    static constexpr uint coded_tags = 256;
    // Append the code bytes of a tag, or bytes, to the coded tag string.
    void append_codes(const text& tag) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(tag.characters());
        coded_tag& kept = s_coded[((at >> 2) ^ (at >> 11) ^ tag.length()) % coded_tags];
        if (kept.size == 0 || kept.characters != tag.characters() || kept.length != tag.length())
            return code_tag(tag, kept);
        reserve_codes(sizeof kept.bytes);  // copied whole, counted as long as it is
        std::memcpy(s_codes.data() + s_codes_length, kept.bytes, sizeof kept.bytes);
        s_codes_length += kept.size;
    }
    void append_bytes(const uchar* bytes, uint n);
    void reserve_codes(uint n) {
        if (s_codes.size() < size_t(s_codes_length) + n) grow_codes(n);
    }
    void grow_codes(uint n);
    // Appends the code bytes of a tag not kept, and keeps them.
    void code_tag(const text& tag, coded_tag& kept);
    void extract(const path* p);
    void extract_automaton(const path* p);
    void extract_transducer(const path* p);
    void add_candidate(const group_info& g);
    group* make_group(const group_info& info, const tag_assignment* first, const tag_assignment* end);
    group* linear_list();
    void build_table();
    void place(uint m, uint k);
    group* build_tree();

    platform_interface& s_platform;
    const document_analysis_interface& s_analysis;
    empty_tagging s_empty_tagging;
    const tagging_interface& s_tagging;
    empty_grouping s_empty_grouping;
    const term_grouping_interface& s_inner;
    const lexicon_spec& s_grouper_spec;
    bool s_within_groups;
    bool s_linear;
    suballocator s_arena;    // the groups and the transducer group names
    // One sentence's paths and lookup results. Taken afresh once it has
    // grown: clearing an arena keeps its grown block size.
    std::unique_ptr<suballocator> s_scratch;
    std::unique_ptr<sequence<group_struct>> s_found;  // a lookup's groups, in the scratch arena
    platform_implementation* s_implementation;
    fsm_lexicon* s_lexicon;
    bool s_use_transducer;
    // Working data of one sentence.
    // The containment table, its first s_table_size entries; the entries
    // beyond are kept for their covers' room.
    std::vector<table_entry> s_group_table;
    size_t s_table_size;
    std::vector<uint> s_pending;  // place's
    struct tree_frame {
        const std::vector<uint>* cover;
        size_t next;
        group** link;
        const tag_assignment* const* tag_set;
        uint size;
        uint relative;
    };
    std::vector<tree_frame> s_frames;  // build_tree's
    std::vector<uint> s_max_groups;
    std::vector<group_info> s_candidates;  // sorted, no duplicates
    std::vector<character> s_tag_string;  // its first s_tag_length characters (the transducer's)
    // The strict automaton's: the sentence's tag string coded, its first
    // s_codes_length bytes; the bytes before and after the tags.
    std::vector<uchar> s_codes;
    uint s_codes_length;
    std::vector<uchar> s_codes_head, s_codes_tail;
    std::vector<coded_tag> s_coded;  // coded_tags of them
    std::vector<character> s_one_tag;  // a tag to code alone
    std::vector<const tag_assignment*> s_path_buffer;  // the chain while it is read
    uint s_tag_length;
    std::vector<group_info> s_group_vector;  // a transducer output's open groups
    resizable_array<group*> s_sentence_first_group;
    uint s_group_count;
};

}  // namespace ostrale

#endif
