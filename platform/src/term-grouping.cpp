// Term grouping: candidates from the grouper grammar, ordered so that a
// group comes before the groups it may contain, then placed in a
// containment table whose maximal groups head the sentence's forest.
#include "term-grouping.h"

#include <algorithm>

#include "fsmlexicon.h"
#include "wordseg.h"

namespace ostrale {

namespace {

// Both lookup forms, the grouper walk and the transducer lookup, are given this start state.
const start_state_code analyzer = 12;

// A missing assignment or term counts as offset 0, so such tags sort with the start of the text
// instead of failing.
uint start_of(const tag_assignment* a) { return a && a->term ? a->term->start : 0; }

// The name between the first tag_open (or the start) and the first
// tag_close after it (or the end); an empty name fails the text's index
// check.
text strip(const text& name) {
    // Stays 0 when there is no opening delimiter. If the only one is the last character, from
    // equals the length and the index check rejects the name just as it does an empty one.
    uint from = 0;
    for (uint i = 0; i < name.length(); ++i)
        if (name.characters()[i] == character::tag_open) {
            from = i + 1;
            break;
        }
    (void)name[from];
    uint to = from;
    while (to < name.length() && !(name.characters()[to] == character::tag_close)) ++to;
    return text(name.characters() + from, to - from);
}

// stack_end is exclusive: entries 2, 3 and 4 of a path are stack_start 2 and stack_end 5, three
// tags.
uint tag_count(const term_grouping_implementation::group_info& g) { return g.stack_end - g.stack_start; }
const tag_assignment* item(const term_grouping_implementation::group_info& g, uint i) {
    return g.tags->entries[g.stack_start + i];
}
uint first_offset(const term_grouping_implementation::group_info& g) { return g.first; }
// This is where the last tag's term starts, not where it ends, so a group of a single tag has
// equal first and last offsets.
uint last_offset(const term_grouping_implementation::group_info& g) { return g.last; }

// The shared empty text lets callers hold a reference even when there is no assignment or term.
const text& term_name(const tag_assignment* a) {
    static const text none;
    return a && a->term ? a->term->name() : none;
}

}  // namespace

// --- candidate order and containment -------------------------------------------------------

term_grouping_implementation::group_info term_grouping_implementation::candidate(const text& name, const path* tags,
                                                                                 uint from, uint to) {
    // The offsets read by make_path are preferred over following each assignment to its term. With
    // from 2 and to 5, last becomes starts[4]; to - 1 is why an empty range must be turned away
    // before this call.
    if (tags->starts) return group_info{name, tags, from, to, false, tags->starts[from], tags->starts[to - 1]};
    return group_info{name, tags, from, to, false, start_of(tags->entries[from]), start_of(tags->entries[to - 1])};
}

// This has to remain a strict ordering, since add_candidate both searches with it and takes two
// candidates that are not less either way for the same group.
bool term_grouping_implementation::group_info_less(const group_info& a, const group_info& b) {
    uint fa = first_offset(a), fb = first_offset(b);
    if (fa != fb) return fa < fb;
    uint la = last_offset(a), lb = last_offset(b);
    // The comparison is reversed so that of two groups starting together the longer comes first: 0
    // to 9 precedes 0 to 4. build_table relies on meeting a container before its contents.
    if (la != lb) return la > lb;
    if (!(a.name == b.name)) return a.name < b.name;
    // Within one path, equal offsets and an equal name already make two candidates the same group.
    // The comparisons below matter when candidates come from different inner groups.
    if (a.tags == b.tags) return false;
    uint na = tag_count(a), nb = tag_count(b);
    if (na != nb) return na < nb;
    // Entries in a candidate's range are not null, because the chain in make_path stops at the
    // first null and stack_end stays within its tags.
    for (uint i = 0; i < na; ++i) {
        const text &ta = item(a, i)->tag, &tb = item(b, i)->tag;
        if (!(ta == tb)) return ta < tb;
    }
    for (uint i = 0; i < na; ++i) {
        const text &ta = term_name(item(a, i)), &tb = term_name(item(b, i));
        if (!(ta == tb)) return ta < tb;
    }
    return false;
}

// Containment is strict: 0 to 10 contains 0 to 5 and 5 to 10, but not another 0 to 10. Two groups
// with equal offsets therefore do not nest in one another, whatever their names.
bool term_grouping_implementation::offset_contains(const group_info& a, const group_info& b) {
    uint fa = first_offset(a), fb = first_offset(b), la = last_offset(a), lb = last_offset(b);
    return fa <= fb && lb <= la && !(fa == fb && la == lb);
}

// Completes offset_contains for groups of different paths: b's tags must also occur as a run
// within a's. On a shared path the offsets are enough.
bool term_grouping_implementation::tag_set_contains(const group_info& a, const group_info& b) {
    if (a.tags == b.tags) return true;
    uint nb = tag_count(b);
    // Keeps the unsigned subtraction below from wrapping.
    if (nb > a.stack_end) return false;
    // The last entry at which all of b's tags would still fit into a. With a over entries 2 to 6
    // (exclusive) and three tags in b, limit is 3, so entries 2 and 3 are tried.
    uint limit = a.stack_end - nb, fb = first_offset(b), i = a.stack_start;
    for (;; ++i) {
        if (i > limit) return false;
        uint f = start_of(a.tags->entries[i]);
        if (f == fb) break;
        // Stopping here assumes that start offsets do not decrease along a path: once past b's
        // first offset no later entry can match it.
        if (f > fb) return false;
    }
    for (uint j = b.stack_start; i < a.stack_end && j < b.stack_end; ++i, ++j) {
        const tag_assignment *x = a.tags->entries[i], *y = b.tags->entries[j];
        // The same assignment, or one with the same number, matches at once; others have to agree
        // in both tag and term name.
        if (x == y || (x && y && x->number == y->number)) continue;
        if (!x || !y || !(x->tag == y->tag) || !(term_name(x) == term_name(y))) return false;
    }
    return true;
}

// --- construction -----------------------------------------------------------------------------

term_grouping_implementation::term_grouping_implementation(const resource_configuration_interface& config,
                                                           const document_analysis_interface& analysis,
                                                           const tagging_interface& tagging, const char* encoding,
                                                           bool linear)
    : term_grouping_implementation(config, analysis, &tagging, nullptr, false, encoding, linear) {}

term_grouping_implementation::term_grouping_implementation(const resource_configuration_interface& config,
                                                           const document_analysis_interface& analysis,
                                                           const term_grouping_interface& groups,
                                                           bool within_groups, const char* encoding, bool linear)
    : term_grouping_implementation(config, analysis, nullptr, &groups, within_groups, encoding, linear) {}

// The reference members must be bound to something, so the input a form lacks is replaced by the
// object's own empty implementation. group_sentence later tells the two forms apart by comparing
// the address of s_inner with that of s_empty_grouping.
term_grouping_implementation::term_grouping_implementation(const resource_configuration_interface& config,
                                                           const document_analysis_interface& analysis,
                                                           const tagging_interface* tagging,
                                                           const term_grouping_interface* groups,
                                                           bool within_groups, const char* encoding, bool linear)
    : s_platform(analysis.get_platform()),
      s_analysis(analysis),
      s_empty_tagging(s_platform),
      s_tagging(tagging ? *tagging : s_empty_tagging),
      s_empty_grouping(s_platform),
      s_inner(groups ? *groups : s_empty_grouping),
      s_grouper_spec(config.grouper()),
      s_within_groups(within_groups),
      s_linear(linear),
      s_arena(1024, 2.0f),
      s_scratch(new suballocator(1024, 2.0f)),
      s_implementation(static_cast<platform_implementation*>(&s_platform.get_implementation())),
      s_lexicon(nullptr),
      s_use_transducer(false),
      s_table_size(0),
      s_codes_length(0),
      s_tag_length(0),
      s_group_count(0) {
    construct(encoding);
}

// Defined here because the header only forward-declares group_struct, which the destruction of
// s_found may need complete. The group records go with s_arena.
term_grouping_implementation::~term_grouping_implementation() {}

void term_grouping_implementation::construct(const char* encoding) {
    // The table is sized before the early return, so first_group can answer null for each number
    // below the limit even when nothing is grouped.
    const uint sentences = s_analysis.sentence_number_limit();
    s_sentence_first_group.resize(sentences, nullptr);
    sequence<language_setting>::const_iterator setting = s_analysis.first_language_setting();
    // Without a language setting there is no sentence and no language.
    if (setting == s_analysis.end_language_setting()) return;
    // One grouper serves the whole document: the leading setting's language selects it, even for
    // sentences that belong to other settings.
    const char* language = leading_language_setting(s_analysis)->language();
    if (s_grouper_spec.get_combination_type() != lexicon_spec::simple)
        throw assertion_failure(
            "the resource_spec_interface::grouper() method must return a simple spec for an FSM, that is, it must "
            "return a lexicon spec containing only a simple resource spec.  No combinations, or use of client "
            "dictionaries is allowed for the grouper FSM.  Check your resource_spec_interface::grouper() method to "
            "make sure it is returning a simple spec.");
    const resource_spec_interface& spec = s_grouper_spec.get_simple_spec();
    // s_lexicon is borrowed from this local object and is used only while construct runs; both
    // ways out of the loop below reset it to null.
    fsm_lexicon_resource lent(*s_implementation, &spec, language, encoding);
    s_lexicon = &lent.get();
    const fsmindex& index = s_lexicon->get_index();
    // The strict automaton is assumed only if both header bytes are absent; either one present
    // selects the transducer form. The choice settles which buffer make_path fills and which
    // extract method reads it.
    s_use_transducer = !(index.header_byte(52) == fsmindex::absent && index.header_byte(86) == fsmindex::absent);
    if (!s_use_transducer) {
        // What the coding puts around the tags: that of a string of none.
        uchar none[8];
        // Coding an empty text yields just the framing: the first byte is kept as the head and the
        // other n - 1 as the tail. make_path can then assemble a sentence from separately coded
        // tags.
        const uint n = index.tag_string_to_codes(text(), none, sizeof none, false, false);
        s_codes_head.assign(none, none + 1);
        s_codes_tail.assign(none + 1, none + n);
        // A size of 0 marks a slot as empty, which is what append_codes tests before it trusts the
        // key.
        s_coded.assign(coded_tags, coded_tag{nullptr, 0, 0, {}});
    }

    // Every sentence of every setting once, breadth-first along next and
    // alternative.
    std::vector<char> visited(sentences, 0);
    // True on the first visit only. The flags are shared by all settings, so a sentence reachable
    // along several links or from several settings is queued and grouped once.
    auto flag = [&visited](const sentence* s) {
        if (!(s->number() < visited.size()))
            throw internal_assertion_failure("assertion failed (i < size()) in ../common/inc/ostrale-array");
        if (visited[s->number()]) return false;
        visited[s->number()] = 1;
        return true;
    };
    std::vector<const sentence*> queue;
    try {
        for (; setting != s_analysis.end_language_setting(); ++setting) {
            const sentence* end = s_analysis.end_sentence(setting);
            const sentence* first = s_analysis.first_sentence(setting);
            queue.clear();
            if (first && first != end && flag(first)) queue.push_back(first);
            // Walked by index because the pushes below may move the queue's storage.
            for (size_t head = 0; head < queue.size(); ++head) {
                const sentence* s = queue[head];
                // The next sentence's record is read once this one is
                // grouped: fetched meanwhile.
                if (s->next) __builtin_prefetch(s->next);
                group_sentence(s);
                // The setting's end sentence bounds the next links; alternatives are followed
                // without that test.
                if (s->next && s->next != end && flag(s->next)) queue.push_back(s->next);
                if (s->alternative && flag(s->alternative)) queue.push_back(s->alternative);
            }
        }
    } catch (...) {
        s_lexicon = nullptr;
        throw;
    }
    s_lexicon = nullptr;
    // s_found allocates from the scratch arena, so it has to go first. The group records are in
    // s_arena and remain.
    s_found.reset();
    s_scratch.reset();
}

// Reads the table filled by the constructor and gives null for a sentence without groups. The
// number must come from the analysis this object was built on; one beyond the table throws.
const group* term_grouping_implementation::first_group(const sentence* s) const {
    if (!(s->number() < s_sentence_first_group.size()))
        throw internal_assertion_failure(
            "assertion failed (s->number() < s_sentence_first_group.size()) in term-grouping");
    return s_sentence_first_group[s->number()];
}

// --- one sentence ---------------------------------------------------------------------------

void term_grouping_implementation::group_sentence(const sentence* s) {
    // Renewing is possible at this point because s_candidates, whose entries point to paths in the
    // scratch, was emptied after the previous sentence. s_found lives in the old arena and must be
    // released before it.
    if (s_scratch->total_allocated() > 65536) {
        s_found.reset();
        s_scratch.reset(new suballocator(1024, 2.0f));
    }
    if (!s_found) s_found.reset(new sequence<group_struct>(*s_scratch));
    if (&s_inner == &s_empty_grouping) {
        extract(make_path(s_tagging.first_tag_assignment(s), s_tagging.end_tag_assignment(s)));
    } else if (s_within_groups) {
        // Each inner group becomes a path of its own, so no candidate can cross an inner group's
        // border. All of them collect in the one sorted candidate list.
        for (const group* g = s_inner.first_group(s); g && g != s_inner.end_group(s); g = g->next)
            extract(make_path(g->first_tag, g->end_tag));
    }
    group* first;
    if (s_linear) {
        first = linear_list();
    } else {
        // The table holds pointers into s_candidates, so the candidates must stay unchanged until
        // build_tree has finished; hence they are cleared last.
        build_table();
        first = build_tree();
        s_table_size = 0;
        s_max_groups.clear();
    }
    s_sentence_first_group[s->number()] = first;
    s_candidates.clear();
}

const term_grouping_implementation::path* term_grouping_implementation::make_path(const tag_assignment* first,
                                                                                 const tag_assignment* end) {
    // One walk along the chain: its records are read from memory once.
    s_path_buffer.clear();
    // Counts what is written for the transducer: tags of 3 and 2 characters take 5 and 4 with
    // their delimiters, 9 in all. It stays 0 for the strict automaton.
    uint characters = 0;
    const tag_assignment* a = first;
    if (s_use_transducer) {
        for (; a && a != end; a = a->next) {
            s_path_buffer.push_back(a);
            const uint l = a->tag.length();
            if (s_tag_string.size() < size_t(characters) + l + 2)
                s_tag_string.resize(2 * (size_t(characters) + l + 2));
            // Taken after the resize, which may have moved the buffer.
            character* c = s_tag_string.data() + characters;
            *c++ = character::tag_open;
            const character* t = a->tag.characters();
            for (uint i = 0; i < l; ++i) *c++ = t[i];
            *c = character::tag_close;
            characters += l + 2;
        }
    } else {
        // The coded string is built as head, tags, tail, the same layout as coding the whole tag
        // string at once.
        s_codes_length = 0;
        append_bytes(s_codes_head.data(), static_cast<uint>(s_codes_head.size()));
        for (; a && a != end; a = a->next) {
            s_path_buffer.push_back(a);
            append_codes(a->tag);
        }
        append_bytes(s_codes_tail.data(), static_cast<uint>(s_codes_tail.size()));
    }
    s_tag_length = characters;
    const uint tags = static_cast<uint>(s_path_buffer.size());
    // One entry more than there are tags: the extra one holds the end of the chain, so
    // entries[stack_end] is readable even for a group that reaches the last tag.
    const tag_assignment** entries = static_cast<const tag_assignment**>(
        s_scratch->allocate((tags + 1) * static_cast<uint>(sizeof(const tag_assignment*))));
    uint n = 0;
    for (; n < tags; ++n) entries[n] = s_path_buffer[n];
    entries[n] = a;  // the value that ended the chain
    // The terms' offsets, read here one after the other rather than twice
    // for every candidate.
    uint* starts = static_cast<uint*>(s_scratch->allocate((tags + 1) * static_cast<uint>(sizeof(uint))));
    // Only the tags' own entries are filled; the spare last element is left unset and must not be
    // read.
    for (n = 0; n < tags; ++n) starts[n] = start_of(entries[n]);
    path* p = static_cast<path*>(s_scratch->allocate(sizeof(path)));
    p->entries = entries;
    p->size = tags + 1;
    p->starts = starts;
    return p;
}

void term_grouping_implementation::grow_codes(uint n) {
    // The bound of the lexicon's own coding of a tag string.
    if (size_t(s_codes_length) + n + 4 > fsm_buffer_limit)
        throw buffer_overflow("A word is too long to look up: its codes need more than 16 MB");
    // Doubling keeps repeated appends cheap: with 100 bytes used and 11 wanted, the buffer becomes
    // 222. The check above ensures that the capped size still holds the request.
    s_codes.resize(std::min<size_t>(2 * (size_t(s_codes_length) + n), fsm_buffer_limit));
}

void term_grouping_implementation::append_bytes(const uchar* bytes, uint n) {
    reserve_codes(n);
    for (uint i = 0; i < n; ++i) s_codes[s_codes_length + i] = bytes[i];
    s_codes_length += n;
}

void term_grouping_implementation::code_tag(const text& tag, coded_tag& kept) {
    // The tag coded alone, as the coding of the whole string would code it:
    // its bytes lie between the head and the tail.
    const uint l = tag.length();
    s_one_tag.resize(size_t(l) + 2);
    s_one_tag[0] = character::tag_open;
    for (uint i = 0; i < l; ++i) s_one_tag[i + 1] = tag.characters()[i];
    s_one_tag[l + 1] = character::tag_close;
    // A symbol is its class byte and at most 1023 fillers.
    uchar coded[1040];
    const uint n = s_lexicon->get_index().tag_string_to_codes(text(s_one_tag.data(), l + 2), coded, sizeof coded, false,
                                                              false);
    // What is left once the framing is taken off: 5 coded bytes with a head of 1 and a tail of 1
    // leave 3 for the tag.
    const uint size = n - static_cast<uint>(s_codes_head.size() + s_codes_tail.size());
    append_bytes(coded + s_codes_head.size(), size);
    // A tag with a longer code is still appended but not kept, so it is coded again at each
    // occurrence and the slot retains its former tag. A kept tag replaces whichever one shared its
    // slot.
    if (size <= sizeof kept.bytes) {
        kept.characters = tag.characters();
        kept.length = tag.length();
        kept.size = static_cast<uchar>(size);
        for (uint i = 0; i < size; ++i) kept.bytes[i] = coded[s_codes_head.size() + i];
    }
}

void term_grouping_implementation::extract(const path* p) {
    if (p->size < 2) return;  // no tag
    // Both forms read the buffer that the latest make_path call filled, so a path has to be
    // extracted before the next one is made.
    if (s_use_transducer)
        extract_transducer(p);
    else
        extract_automaton(p);
}

void term_grouping_implementation::extract_automaton(const path* p) {
    sequence<group_struct>& found = *s_found;
    found.clear();
    // The walk's start and end are taken as tag positions in the path. The offsets are passed on
    // as 0, since add_candidate works them out.
    s_lexicon->grouper_lookup(s_codes.data(), s_codes_length, analyzer, found.end(), *s_scratch);
    for (sequence<group_struct>::const_iterator g = found.begin(); g != found.end(); ++g)
        add_candidate(group_info{strip(g->name), p, g->start, g->end, false, 0, 0});
}

void term_grouping_implementation::extract_transducer(const path* p) {
    // The outputs are kept: the group names are parts of them.
    sequence<text> outputs(s_arena);
    s_lexicon->lookup(text(s_tag_string.data(), s_tag_length), analyzer, false, false,
                      outputs.end(), s_arena);
    for (sequence<text>::const_iterator o = outputs.begin(); o != outputs.end(); ++o) {
        const character* c = o->characters();
        const uint n = o->length();
        s_group_vector.clear();
        // Counts the ordinary tags passed so far, which is also the path index of the next one.
        // For an output that opens NP, has two tags and closes NP, the group opens at 0 and closes
        // at 2, covering entries 0 and 1.
        uint tags = 0;
        for (uint pos = 0;;) {
            while (pos < n && !(c[pos] == character::tag_open)) ++pos;
            if (pos == n) break;
            ++pos;
            bool opens = pos < n && c[pos] == character('('), closes = pos < n && c[pos] == character(')');
            if (!opens && !closes) {
                ++tags;
                continue;
            }
            uint to = pos + 1;
            while (to < n && !(c[to] == character::tag_close)) ++to;
            text name(c + pos + 1, to - pos - 1);
            if (opens) {
                s_group_vector.push_back(group_info{name, p, tags, 0, false, 0, 0});
                continue;
            }
            // A closing mark ends the most recently opened group of that name that is still open.
            // Closed groups stay in the vector, so they must be skipped; as matching goes by name,
            // groups of different names may overlap.
            size_t j = s_group_vector.size();
            while (j > 0 && (s_group_vector[j - 1].closed || !(s_group_vector[j - 1].name == name))) --j;
            if (j == 0) throw assertion_failure("no corresponding group delimeter found");
            s_group_vector[j - 1].stack_end = tags;
            s_group_vector[j - 1].closed = true;
        }
        for (const group_info& g : s_group_vector)
            if (!g.closed)
                throw internal_assertion_failure(
                    "seen group open tag but not close tag: assertion failed (group_vector[j].closed) in term-grouping");
        for (const group_info& g : s_group_vector) add_candidate(g);
    }
}

void term_grouping_implementation::add_candidate(const group_info& g) {
    // A group around no tag has no offsets to be ordered by and gives the
    // reader nothing.
    if (g.stack_end <= g.stack_start) return;
    // The path's size includes the end entry, so with 3 tags the size is 4 and stack_end may be at
    // most 3.
    if (g.stack_end >= g.tags->size)
        throw assertion_failure("the grouper's output counts more tags than the sentence has");
    group_info c = candidate(g.name, g.tags, g.stack_start, g.stack_end);
    // The grouper walk reports them nearly in order: most go at the end.
    if (s_candidates.empty() || group_info_less(s_candidates.back(), c)) {
        s_candidates.push_back(c);
        return;
    }
    // Finds the first candidate not ordered before c: either the same group, which is dropped, or
    // the place where c keeps the list sorted.
    std::vector<group_info>::iterator at =
        std::lower_bound(s_candidates.begin(), s_candidates.end(), c, group_info_less);
    if (at != s_candidates.end() && !group_info_less(c, *at)) return;  // the same group again
    s_candidates.insert(at, c);
}

// --- groups ---------------------------------------------------------------------------------

group* term_grouping_implementation::make_group(const group_info& info, const tag_assignment* first,
                                                const tag_assignment* end) {
    // Records come from the object's arena and live as long as the object does. Numbers run on
    // across sentences in order of creation, which makes s_group_count the limit reported to
    // callers.
    group* g = static_cast<group*>(s_arena.allocate(sizeof(group)));
    g->name = info.name;
    g->first_tag = first;
    g->end_tag = end;
    g->next = nullptr;
    g->child = nullptr;
    g->number = s_group_count++;
    return g;
}

// Chains the candidates in their sorted order without nesting: a contained group follows its
// container as a sibling, and child stays null.
group* term_grouping_implementation::linear_list() {
    group* first = nullptr;
    group** link = &first;
    for (const group_info& c : s_candidates) {
        group* g = make_group(c, c.tags->entries[c.stack_start], c.tags->entries[c.stack_end]);
        *link = g;
        link = &g->next;
    }
    return first;
}

void term_grouping_implementation::build_table() {
    // Maximal groups ending before a candidate starts contain no later
    // candidate either (they come by first offset): the search passes them.
    size_t live = 0;
    // Relies on the candidate order: a container is entered before its contents, so an entry's
    // cover holds only larger indices than its own.
    for (const group_info& g : s_candidates) {
        // Entries are kept from sentence to sentence, with their covers'
        // room.
        const uint k = s_table_size++;
        if (k == s_group_table.size()) s_group_table.emplace_back();
        table_entry& entry = s_group_table[k];
        entry.info = &g;
        // Clearing keeps the vector's capacity for reuse, but drops the indices of an earlier
        // sentence.
        entry.cover.clear();
        entry.visited = false;
        while (live < s_max_groups.size() && s_group_table[s_max_groups[live]].info->last < g.first) ++live;
        // The search stops at the first maximal group that contains g by offsets. With maximal
        // groups 0 to 3 and 5 to 9 and g at 5 to 6, the first is already passed and the second is
        // found.
        size_t i = live;
        while (i < s_max_groups.size() && !offset_contains(*s_group_table[s_max_groups[i]].info, g)) ++i;
        bool placed = false;
        if (i < s_max_groups.size()) {
            // Resetting from this index on is enough: whatever can be reached from this or a later
            // maximal group has an index at least as large.
            for (size_t e = s_max_groups[i]; e < s_table_size; ++e) s_group_table[e].visited = false;
            // Overlapping maximal groups may both contain g. With 0 to 6 and 4 to 10, a g at 5 to
            // 6 is placed under both and later gets a separate record in each.
            for (size_t j = i; j < s_max_groups.size(); ++j) {
                const group_info& m = *s_group_table[s_max_groups[j]].info;
                if (offset_contains(m, g) && tag_set_contains(m, g)) {
                    place(s_max_groups[j], k);
                    placed = true;
                }
            }
        }
        // Also reached when the offsets fit but the tags do not, so a group is kept at the top
        // level rather than lost.
        if (!placed) s_max_groups.push_back(k);
    }
}

// Down every path of containing groups to the lowest ones, where g joins
// the cover; the visited flags keep g from joining one cover twice.
void term_grouping_implementation::place(uint m, uint k) {
    // Expects that m already contains g; the caller has tested it.
    const group_info& g = *s_group_table[k].info;
    std::vector<uint>& pending = s_pending;
    pending.assign(1, m);
    while (!pending.empty()) {
        uint x = pending.back();
        pending.pop_back();
        // An entry can be pushed by two containers before it is handled, so the flag is checked
        // again on removal.
        if (s_group_table[x].visited) continue;
        s_group_table[x].visited = true;
        bool inside = false;
        // The cover is read by index: pushing k below may not move it.
        for (size_t i = 0; i < s_group_table[x].cover.size(); ++i) {
            uint c = s_group_table[x].cover[i];
            if (!offset_contains(*s_group_table[c].info, g)) continue;
            // Set even if c was visited already: g then lies further down, and adding it to x as
            // well would list it at two levels.
            inside = true;
            if (!s_group_table[c].visited) pending.push_back(c);
        }
        // Below m at 0 to 10 with 0 to 6 in its cover, g at 1 to 3 goes on into 0 to 6, while g at
        // 7 to 9 joins the cover of m itself.
        if (!inside) s_group_table[x].cover.push_back(k);
    }
}

group* term_grouping_implementation::build_tree() {
    if (s_table_size == 0) return nullptr;
    typedef tree_frame frame;
    // An explicit stack replaces recursion. Each group is created before its contents and those
    // before its next sibling, so numbers follow a depth-first order.
    std::vector<frame>& stack = s_frames;
    stack.clear();
    group* first_in_chain = nullptr;
    group** link = &first_in_chain;
    for (uint m : s_max_groups) {
        if (!(m < s_table_size))
            throw internal_assertion_failure(
                "assertion failed (s_max_groups[i] < s_group_table.size()) in term-grouping");
        const table_entry& top = s_group_table[m];
        const group_info& info = *top.info;
        // Groups at every depth take their assignments from the maximal group's path, even if they
        // were found on another. With a maximal group over 2 to 6 and an inner one over 3 to 5,
        // tag_set has 5 entries and the inner group gets tag_set[1] and tag_set[3].
        const tag_assignment* const* tag_set = info.tags->entries + info.stack_start;
        uint size = info.stack_end - info.stack_start + 1;
        group* g = make_group(info, tag_set[0], tag_set[size - 1]);
        *link = g;
        link = &g->next;
        if (!top.cover.empty()) stack.push_back(frame{&top.cover, 0, &g->child, tag_set, size, info.stack_start});
        while (!stack.empty()) {
            frame& f = stack.back();
            if (f.next == f.cover->size()) {
                stack.pop_back();
                continue;
            }
            uint c = (*f.cover)[f.next++];
            if (!(c < s_table_size))
                throw internal_assertion_failure("assertion failed (cover[i] < s_group_table.size()) in term-grouping");
            const table_entry& e = s_group_table[c];
            // The subtraction is unsigned, so a start before the maximal group's wraps to a huge
            // value and fails this test too.
            if (!(e.info->stack_start - f.relative < f.size))
                throw internal_assertion_failure(
                    "assertion failed (ent->info.stack_start - rel_offset < tag_set.size()) in term-grouping");
            if (!(e.info->stack_end - f.relative < f.size))
                throw internal_assertion_failure(
                    "assertion failed (ent->info.stack_end - rel_offset < tag_set.size()) in term-grouping");
            group* inner = make_group(*e.info, f.tag_set[e.info->stack_start - f.relative],
                                      f.tag_set[e.info->stack_end - f.relative]);
            *f.link = inner;
            f.link = &inner->next;
            if (!e.cover.empty()) {
                // Completed before the push, which may move the frames and leave f dangling.
                frame below{&e.cover, 0, &inner->child, f.tag_set, f.size, f.relative};
                stack.push_back(below);
            }
        }
    }
    // A non-empty table has at least one maximal group, since its first candidate finds none to be
    // placed under.
    if (!first_in_chain) throw internal_assertion_failure("assertion failed (first_in_chain != 0) in term-grouping");
    return first_in_chain;
}

// --- factories ------------------------------------------------------------------------------

term_grouping_interface* make_term_grouping(const resource_configuration_interface& config,
                                            const document_analysis_interface& analysis,
                                            const tagging_interface& tagging, const char* encoding, bool linear) {
    // The caller owns the result. The analysis and the tagging must outlive it: it keeps
    // references to them, and its groups point to the tagging's assignments.
    return new term_grouping_implementation(config, analysis, tagging, encoding, linear);
}

// As above, with the groups passed in place of the tagging: they and the assignments they refer to
// must outlive the result.
term_grouping_interface* make_term_grouping(const resource_configuration_interface& config,
                                            const document_analysis_interface& analysis,
                                            const term_grouping_interface& groups, bool within_groups,
                                            const char* encoding, bool linear) {
    return new term_grouping_implementation(config, analysis, groups, within_groups, encoding, linear);
}

// Frees all group records along with the object, so pointers obtained from first_group end here.
// Null is accepted and does nothing.
void delete_term_grouping(term_grouping_interface* grouping) { delete grouping; }

}  // namespace ostrale
