// Building the word form of a decoded machine, and its lookups' results.
#include "fsmwords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "fsmalg.h"
#include "fsmdecoded.h"

namespace ostrale {

namespace {

struct build_refused {};

[[noreturn]] void refuse() { throw build_refused(); }

// The bounds of the building, in proportion to the decoded machine: the
// visits of the enumeration, the steps of the walks that find the results,
// and the bytes of the word form (as many as the decoded form may take).
const uint64_t visits_per_arc = 32, visits_beyond = 1u << 20;
const uint64_t steps_per_arc = 64, steps_beyond = 1u << 22;
const uint64_t bytes_per_block_byte = 8, bytes_beyond = 1u << 16;
// What the building holds at once, apart from the decoded form: the
// enumerated inputs, the sort's arrays, the automaton while it is built
// and the layout's. A lexicon's words share their paths, so it holds a few
// times its machine; a crafted machine whose paths multiply would hold
// far more, and keeps no word form.
const uint64_t holds_per_block_byte = 24, holds_beyond = 1u << 20;
const uint value_limit = 1u << 24;

}  // namespace

class fsm_word_builder : public fsm_decoded_form::result_sink {
public:
    fsm_word_builder(const fsmindex& index, const fsm_decoded_form& form, const fsm_decoded_form::machine& m)
        : ix(index),
          decoded(form),
          machine(m),
          arcs(form.s_arcs),
          word(new fsm_word_form()),
          byte_limit(bytes_per_block_byte * index.fsm_length() + bytes_beyond),
          hold_limit(fsm_word_form::build_budget(index.fsm_length())) {
        steps_left = steps_per_arc * form.s_arcs.size() + steps_beyond;
    }

    std::unique_ptr<const fsm_word_form> run() {
        // The sort would hold two keys for every input the enumeration
        // keeps: when that is beyond the budget, refused before it starts.
        // Only a machine whose paths share its lists may have that many
        // inputs for so few arcs, and the count costs about its arcs: a
        // larger machine is left to the enumeration's own bound.
        const uint64_t per_input = 2 * sizeof(keyed);
        if (4 * per_input * arcs.size() < hold_limit) {
            const uint64_t inputs_kept = count_inputs();
            if (inputs_kept != unknown && per_input * inputs_kept > hold_limit) refuse();
        }
        enumerate();
        std::vector<visit>().swap(todo);
        fit(kept);
        fit(inputs);
        sort();
        // The words, in place of the inputs they are: each input once, and
        // only those that have results.
        size_t words = 0;
        room(word_lists, inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i) {
            const input_ref in = inputs[i];
            if (i > 0 && same(inputs[i - 1], in)) continue;
            const uint list = results_of(&kept[in.at], in.length);
            if (list == 0) continue;
            inputs[words++] = in;
            word_lists.push_back(list);
        }
        inputs.resize(words);
        fit(inputs);
        if (words == 0) refuse();
        automaton();
        characters();
        return std::move(word);
    }

    void result(const uchar* codes, uint length) override {
        found.insert(found.end(), codes, codes + length);
        found_ends.push_back(static_cast<uint>(found.size()));
        ++results;
    }
    [[noreturn]] void out_of_steps() override { refuse(); }

private:
    typedef fsm_decoded_form F;
    // An input kept by the enumeration: where its codes are in kept (a 0
    // follows them), and how many. A word: its codes, and its rule list + 1.
    struct input_ref {
        uint at, length;
    };

    bool same(input_ref a, input_ref b) const {
        return a.length == b.length && std::memcmp(&kept[a.at], &kept[b.at], a.length) == 0;
    }

    // Sorts the inputs by their codes, in byte order. Their first eight
    // codes as one big-endian number (a shorter input padded with 0s, which
    // no code is) sort them a byte at a time, from the last; inputs whose
    // first eight codes are the same are then sorted by the rest.
    struct keyed {
        uint64_t key;
        input_ref ref;
    };
    void sort() {
        const size_t n = inputs.size();
        hold(2 * sizeof(keyed) * n);
        std::vector<keyed> a(n), b(n);
        for (size_t i = 0; i < n; ++i) {
            const input_ref r = inputs[i];
            uint64_t key = 0;
            for (uint j = 0; j < 8; ++j) key = key << 8 | (j < r.length ? uchar(kept[r.at + j]) : 0u);
            a[i] = {key, r};
        }
        for (uint shift = 0; shift < 64; shift += 8) {
            size_t count[257] = {};
            for (const keyed& x : a) ++count[((x.key >> shift) & 0xFF) + 1];
            if (*std::max_element(count + 1, count + 257) == n) continue;  // one byte for all
            for (uint c = 1; c < 257; ++c) count[c] += count[c - 1];
            for (const keyed& x : a) b[count[(x.key >> shift) & 0xFF]++] = x;
            a.swap(b);
        }
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && a[j].key == a[i].key) ++j;
            // Equal keys of inputs shorter than eight codes are equal inputs.
            if (j - i > 1 && a[i].ref.length > 8 - 1)
                std::sort(a.begin() + i, a.begin() + j,
                          [&](const keyed& x, const keyed& y) { return less(x.ref, y.ref, 8); });
            i = j;
        }
        for (size_t i = 0; i < n; ++i) inputs[i] = a[i].ref;
    }

    bool less(input_ref a, input_ref b, uint depth) const {
        const uint n = std::min(a.length, b.length);
        const int c = n > depth ? std::memcmp(&kept[a.at + depth], &kept[b.at + depth], n - depth) : 0;
        return c != 0 ? c < 0 : a.length < b.length;
    }

    enum mode : uchar { enter, matching, consumed, lower, lower_case, produce };
    struct visit {
        mode k;
        int c;  // the code the visit consumes first, or -1
        uint n, length;  // arc, and the input's length before c
    };

    // Every input a path from the start reads to a final arc, and more:
    // every arc the forward walk could take is taken, whatever the input.
    void enumerate() {
        const uint threshold = machine.threshold, nid = decoded.s_nid, tablelabel = decoded.s_tablelabel;
        const uint floor = decoded.s_floor;
        uint64_t visits = visits_per_arc * arcs.size() + visits_beyond;
        std::vector<char> input(64);  // the input, a 0 after it when it is walked
        if (machine.root == F::no_arc) refuse();
        auto go = [&](mode k, uint n, uint length, int c = -1) __attribute__((always_inline)) {
            room(todo, 1);
            todo.push_back({k, c, n, length});
        };
        go(enter, machine.root, 0);
        while (!todo.empty()) {
            const visit v = todo.back();
            todo.pop_back();
            if (visits-- == 0) refuse();
            uint length = v.length;
            if (v.c >= 0) {
                if (length + 2 > input.size()) input.resize(2 * input.size());
                input[length++] = static_cast<char>(v.c);
            }
            if (length > fsm_buffer_limit) refuse();
            const uint n = v.n, a = at(n), b = a & 0xFF, cl = b & 0xFC;
            switch (v.k) {
            case enter:
                if (a & 1) keep(input.data(), length);
                if (F::child(a) != F::no_arc) go(matching, F::child(a), length);
                break;
            case matching:
                if (cl < threshold) {
                    go(lower, n, length);
                    if (b & 2) go(matching, n + 1, length);
                    break;
                }
                for (uint p = n;; ++p) {
                    const uint ap = at(p), clp = ap & 0xFC;
                    if (clp == tablelabel) {
                        // A list that is one table has it in the next words.
                        const uint t = (ap & 0xFE) == tablelabel && p == n ? n + 1 : F::child(ap);
                        const uint slots = at(t) & 0xFF;
                        for (uint i = 0; i < slots; ++i)
                            if (at(t + 1 + i) != 0) go(consumed, t + 1 + i, length, static_cast<int>((floor + i) << 2));
                    } else if (clp < threshold) {
                        go(lower, p, length);
                    } else {
                        go(consumed, p, length, static_cast<int>(clp));
                    }
                    if (!(ap & 2)) break;
                }
                break;
            case consumed: {
                if (a & 1) keep(input.data(), length);
                const uint q = F::child(a);
                if (q == F::no_arc) break;
                if ((at(q) & 0xFC) == nid) {
                    go(lower, q, length);
                    if (at(q) & 2) go(matching, q + 1, length);
                } else {
                    go(matching, q, length);
                }
                break;
            }
            case lower:
                if (F::child(a) != F::no_arc) go(lower_case, F::child(a), length);
                break;
            case lower_case:
                if (b & 2) go(lower_case, n + 1, length);
                if (cl == tablelabel && cl >= threshold) {
                    const uint p = F::child(at(F::child(a)));
                    if (at(p) != 0) go(produce, p + 1, length);
                } else {
                    go(enter, n, length);
                }
                break;
            case produce:
                if (b & 2) go(produce, n + 1, length);
                go(enter, n, length);
                break;
            }
        }
    }

    uint at(uint n) const {
        if (n >= arcs.size()) refuse();
        return arcs[n];
    }

    // How many inputs the enumeration keeps, counted over the machine's
    // lists rather than its paths: each list the enumeration matches from
    // is counted once, with the inputs kept after it and the most codes
    // they read. Unknown when an input would be longer than a word may
    // be (the enumeration keeps none such), or the count would take more
    // than a few steps per arc.
    static constexpr uint64_t unknown = ~uint64_t(0);
    struct list_count {
        uint64_t inputs = 0;
        uint longest = 0;
        uint from = 0, to = 0;  // what follows it, in edges
        uchar state = 0;        // 1 while its lists are counted, 2 counted
    };
    uint64_t count_inputs() {
        if (machine.root == F::no_arc) return unknown;
        uint64_t work = 8 * uint64_t(arcs.size()) + 4096;
        const uint threshold = machine.threshold, nid = decoded.s_nid, tablelabel = decoded.s_tablelabel;
        std::vector<uint> slot(arcs.size(), 0);  // a list's count + 1
        std::vector<list_count> counts;
        hold(sizeof(uint) * slot.size());
        // The lists the enumeration matches from after list n, each with
        // whether a code is read before it (f(list, codes)), and the inputs
        // it keeps on the way (f(none, codes)).
        auto after = [&](uint n, auto&& f) {
            auto enter = [&](uint e, uint codes) {
                const uint a = at(e);
                if (a & 1) f(F::no_arc, codes);
                if (F::child(a) != F::no_arc) f(F::child(a), codes);
            };
            // From lower(n): the lower side's list and what it produces.
            auto lower = [&](uint l, uint codes) {
                uint j = F::child(at(l));
                if (j == F::no_arc) return;
                for (;; ++j) {
                    if (work-- == 0) throw build_refused();
                    const uint a = at(j), cl = a & 0xFC;
                    if (cl == tablelabel && cl >= threshold) {
                        const uint p = F::child(at(F::child(a)));
                        if (at(p) != 0)
                            for (uint k = p + 1;; ++k) {
                                if (work-- == 0) throw build_refused();
                                enter(k, codes);
                                if (!(at(k) & 2)) break;
                            }
                    } else {
                        enter(j, codes);
                    }
                    if (!(a & 2)) break;
                }
            };
            auto consumed = [&](uint c) {
                const uint a = at(c);
                if (a & 1) f(F::no_arc, 1);
                const uint q = F::child(a);
                if (q == F::no_arc) return;
                if ((at(q) & 0xFC) == nid) {
                    lower(q, 1);
                    if (at(q) & 2) f(q + 1, 1);
                } else {
                    f(q, 1);
                }
            };
            const uint b = at(n) & 0xFF, cl = b & 0xFC;
            if (cl < threshold) {
                lower(n, 0);
                if (b & 2) f(n + 1, 0);
                return;
            }
            for (uint p = n;; ++p) {
                if (work-- == 0) throw build_refused();
                const uint ap = at(p), clp = ap & 0xFC;
                if (clp == tablelabel) {
                    const uint t = (ap & 0xFE) == tablelabel && p == n ? n + 1 : F::child(ap);
                    const uint slots = at(t) & 0xFF;
                    for (uint i = 0; i < slots; ++i)
                        if (at(t + 1 + i) != 0) consumed(t + 1 + i);
                } else if (clp < threshold) {
                    lower(p, 0);
                } else {
                    consumed(p);
                }
                if (!(ap & 2)) break;
            }
        };
        const uint64_t most = uint64_t(1) << 48;
        // What follows each list, found once: the lists after it and the
        // inputs kept on the way, with the codes read before them.
        std::vector<std::pair<uint, uint>> edges;
        try {
            std::vector<uint> todo;
            auto count_of = [&](uint n) -> list_count& {
                if (slot[n] == 0) {
                    room(counts, 1);
                    counts.emplace_back();
                    slot[n] = static_cast<uint>(counts.size());
                }
                return counts[slot[n] - 1];
            };
            const uint first = F::child(at(machine.root));
            if (first != F::no_arc) todo.push_back(first);
            while (!todo.empty()) {
                const uint n = todo.back();
                list_count& c = count_of(n);
                if (c.state == 2) {  // counted since it was asked for again
                    todo.pop_back();
                    continue;
                }
                if (c.state == 0) {
                    c.state = 1;
                    c.from = static_cast<uint>(edges.size());
                    after(n, [&](uint list, uint codes) {
                        if (list == n) throw build_refused();  // a list after itself
                        room(edges, 1);
                        edges.push_back({list, codes});
                    });
                    counts[slot[n] - 1].to = static_cast<uint>(edges.size());
                }
                // The lists after it first; one asked for before is asked
                // for again (a list on the path keeps the count going until
                // its steps run out).
                const uint from = counts[slot[n] - 1].from, to = counts[slot[n] - 1].to;
                bool ready = true;
                for (uint e = from; e < to; ++e) {
                    const uint list = edges[e].first;
                    if (list == F::no_arc || count_of(list).state == 2) continue;
                    if (work-- == 0) throw build_refused();
                    room(todo, 1);
                    todo.push_back(list);
                    ready = false;
                }
                if (!ready) continue;
                list_count sum;
                for (uint e = from; e < to; ++e) {
                    const uint list = edges[e].first, codes = edges[e].second;
                    const list_count one = list == F::no_arc ? list_count{1, 0, 0, 0, 0} : counts[slot[list] - 1];
                    sum.inputs = std::min(most, sum.inputs + one.inputs);
                    if (one.inputs > 0) sum.longest = std::max(sum.longest, one.longest + codes);
                }
                sum.longest = std::min<uint>(sum.longest, fsm_word_form::longest + 1);
                sum.state = 2;
                counts[slot[n] - 1] = sum;
                todo.pop_back();
            }
            uint64_t total = (at(machine.root) & 1) ? 1 : 0;
            if (first != F::no_arc) {
                const list_count& c = counts[slot[first] - 1];
                if (c.longest > fsm_word_form::longest) return unknown;
                total += c.inputs;
            }
            return total;
        } catch (const build_refused&) {
            return unknown;
        }
    }

    // input: length codes, with room for one more.
    void keep(char* input, uint length) {
        // A longer input is no word of a word form: the machine qualifies
        // only if the walk gives it nothing.
        if (length > fsm_word_form::longest) {
            input[length] = 0;
            if (results_of(input, length) != 0) refuse();
            return;
        }
        if (kept.size() + length + 1 + 8 * inputs.size() > std::min<uint64_t>(4 * byte_limit, 1u << 31)) refuse();
        // The sort takes two arrays of all the inputs: refused here, before
        // the enumeration goes on to hold more.
        hold(2 * sizeof(keyed) * (inputs.size() + 1) + length + 1);
        room(inputs, 1);
        room(kept, length + 1);
        inputs.push_back({static_cast<uint>(kept.size()), length});
        kept.insert(kept.end(), input, input + length);
        kept.push_back(0);
    }

    // The walk's results for input, as a rule list (its offset + 1), or 0.
    uint results_of(const char* input, uint length) {
        const uchar* codes = reinterpret_cast<const uchar*>(input);
        while (true) {
            results = 0;
            found.clear();
            found_ends.clear();
            try {
                decoded.forward_codes(ix, machine, codes, output.data(), static_cast<uint>(output.size()),
                                      stack.data(), static_cast<uint>(stack.size()), *this);
                break;
            } catch (const buffer_overflow&) {
                // As the lexicon grows its buffers; where it would give up
                // the walk must serve, to fail as it fails.
                if (output.size() >= fsm_buffer_limit + uint64_t(2) * length) refuse();
                hold(2 * output.size());
                output.resize(2 * output.size());
            } catch (const stack_overflow&) {
                if (stack.size() >= fsm_stack_limit + uint64_t(2) * length) refuse();
                hold(2 * sizeof(stack_record) * stack.size());
                stack.resize(2 * stack.size());
            }
        }
        if (results == 0) return 0;
        // Words and results are short: a lookup builds a result's codes in a
        // buffer of its own.
        if (length > fsm_word_form::longest) refuse();
        list.assign(1, results);
        for (uint i = 0; i < results; ++i) {
            const uint from = i == 0 ? 0 : found_ends[i - 1], size = found_ends[i] - from;
            const char* r = reinterpret_cast<const char*>(found.data()) + from;
            if (size > fsm_word_form::longest) refuse();
            uint common = 0;
            while (common < length && common < size && r[common] == input[common]) ++common;
            tail.assign(r + common, size - common);
            auto t = tails.find(tail);
            if (t == tails.end()) {
                const uint64_t at = word->s_tails.size() | uint64_t(plain_characters(tail)) << 32;
                hold_in_map(tail.size());
                room(word->s_tails, tail.size());
                t = tails.emplace(tail, at).first;
                word->s_tails.insert(word->s_tails.end(), tail.begin(), tail.end());
            }
            list.push_back(length - common);
            list.push_back(static_cast<uint>(t->second));
            list.push_back(static_cast<uint>(tail.size()));
            list.push_back(static_cast<uint>(t->second >> 32));
        }
        key.assign(reinterpret_cast<const char*>(list.data()), 4 * list.size());
        auto l = lists.find(key);
        if (l == lists.end()) {
            if (word->s_rules.size() + list.size() >= value_limit - 1) refuse();
            hold_in_map(key.size());
            room(word->s_rules, list.size());
            l = lists.emplace(key, static_cast<uint>(word->s_rules.size())).first;
            word->s_rules.insert(word->s_rules.end(), list.begin(), list.end());
            check_bytes();
        }
        return l->second + 1;
    }

    // Where the characters of codes added by a rule start in s_tail_text,
    // + 1, when each is a plain character (what the index's decoder reads
    // with one table read, and no filler follows); else 0.
    uint plain_characters(const std::string& codes) {
        if (!ix.class_first()) return 0;
        const uint at = static_cast<uint>(word->s_tail_text.size());
        room(word->s_tail_text, codes.size());
        for (char c : codes) {
            const uint p = ix.plain_character(static_cast<uchar>(c));
            if (p == fsmindex::no_plain_character) {
                word->s_tail_text.resize(at);
                return 0;
            }
            word->s_tail_text.push_back(character(p));
        }
        return at + 1;
    }

    void check_bytes() const {
        if (4 * word->s_rules.size() + word->s_tails.size() + sizeof(character) * word->s_tail_text.size() >
            byte_limit)
            refuse();
    }

    // The automaton while it is built. A settled state is its codes, each
    // with the settled state it leads to, in one pool, and its rule list + 1
    // when a word ends there (else 0); each is settled once, so equal ones
    // are one. The states along the last word are still open.
    typedef std::pair<uchar, uint> code_to;
    struct settled {
        uint first, count, value;
    };
    struct open_state {
        std::vector<code_to> next;
        uint value = 0;
    };

    uint settle(const open_state& o) {
        uint64_t h = o.value * 0x9E3779B97F4A7C15ull;
        for (const code_to& t : o.next) h = (h ^ (t.first | uint64_t(t.second) << 8)) * 0x100000001B3ull;
        const uint64_t hash = (h ^ h >> 29) & 0xFFFFFFFFu;
        const size_t mask = table.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const uint64_t e = table[i];
            if (e == 0) {
                room(states, 1);
                room(pool, o.next.size());
                states.push_back({static_cast<uint>(pool.size()), static_cast<uint>(o.next.size()), o.value});
                pool.insert(pool.end(), o.next.begin(), o.next.end());
                if (4 * (3 * states.size() + 2 * pool.size()) > byte_limit) refuse();
                table[i] = hash << 32 | states.size();
                if (2 * states.size() > table.size()) rehash();
                return static_cast<uint>(states.size() - 1);
            }
            if (e >> 32 != hash) continue;
            const settled& x = states[(e & 0xFFFFFFFFu) - 1];
            if (x.value == o.value && x.count == o.next.size() &&
                std::equal(o.next.begin(), o.next.end(), pool.begin() + x.first))
                return static_cast<uint>((e & 0xFFFFFFFFu) - 1);
        }
    }

    // The table twice as large: an entry's place comes from the hash it
    // keeps.
    void rehash() {
        hold(2 * sizeof(uint64_t) * table.size());
        std::vector<uint64_t> old;
        old.swap(table);
        table.assign(2 * old.size(), 0);
        const size_t mask = table.size() - 1;
        for (uint64_t e : old) {
            if (e == 0) continue;
            size_t i = (e >> 32) & mask;
            while (table[i] != 0) i = (i + 1) & mask;
            table[i] = e;
        }
    }

    // The minimal automaton of the sorted words, laid out as a double array.
    void automaton() {
        table.assign(1024, 0);  // grown as the states come
        std::vector<open_state> open(1);
        size_t depth = 0;
        // Settles the open states below the given depth into their parents.
        auto close = [&](size_t to) {
            for (; depth > to; --depth) open[depth - 1].next.back().second = settle(open[depth]);
        };
        const char* previous = nullptr;
        uint previous_length = 0;
        for (size_t i = 0; i < inputs.size(); ++i) {
            const char* codes = &kept[inputs[i].at];
            const uint length = inputs[i].length;
            size_t common = 0;
            if (previous)
                while (common < length && common < previous_length && codes[common] == previous[common]) ++common;
            close(common);
            if (open.size() < length + 1) open.resize(length + 1);
            for (size_t j = common; j < length; ++j) {
                open[j].next.push_back({static_cast<uchar>(codes[j]), 0});
                open[j + 1].next.clear();
                open[j + 1].value = 0;
            }
            depth = length;
            open[depth].value = word_lists[i];
            previous = codes;
            previous_length = length;
        }
        close(0);
        const uint root = settle(open[0]);
        // The layout reads the states alone.
        std::vector<char>().swap(kept);
        std::vector<input_ref>().swap(inputs);
        std::vector<uint>().swap(word_lists);
        std::vector<uint64_t>().swap(table);
        layout(root);
    }

    // How the lexicon codes each character below 256 for a forward lookup,
    // asked of the index: the characters coded as one code, alone (no tag
    // opens before it, no filler follows), are read straight through their
    // symbols; the end symbols it adds after every word, once.
    void characters() {
        uchar codes[16], after[16];
        const uint end = ix.string_to_codes(text(), codes, sizeof codes, true, false);
        if (end == 0 || end > sizeof word->s_end || codes[end - 1] != 0) return;
        std::memcpy(word->s_end, codes, end);
        // What the coding adds after any text when it adds no end symbol:
        // a character is coded as one code when it is that code, then this.
        const uint after_length = ix.string_to_codes(text(), after, sizeof after, false, false);
        if (after_length == 0 || after[after_length - 1] != 0) return;
        for (uint c = 0; c < 256; ++c) {
            word->s_char_symbol[c] = 0;
            word->s_char_code[c] = 0;
            if (c == ix.tag_open().code()) continue;
            const character one(static_cast<ushort>(c));
            uint n;
            try {
                n = ix.string_to_codes(text(&one, 1), codes, sizeof codes, false, false);
            } catch (const failure&) {
                continue;
            }
            if (n == 0) {  // no code: the word has no results
                word->s_char_symbol[c] = fsm_word_form::no_symbol;
                continue;
            }
            if (n != after_length + 1 || std::memcmp(codes + 1, after, after_length) != 0 || codes[0] == 0) continue;
            word->s_char_symbol[c] = word->s_symbol[codes[0]];
            word->s_char_code[c] = codes[0];
        }
        word->s_characters = true;
    }

    // The codes the automaton reads, numbered from 1 by how many of its
    // states read them, the most first: a state's slots span no more than
    // the codes there are, and the common ones lie next to its base.
    void symbols() {
        uint64_t count[256] = {};
        for (const code_to& t : pool) ++count[t.first];
        uint order[256];
        for (uint c = 0; c < 256; ++c) order[c] = c;
        std::sort(order, order + 256,
                  [&](uint a, uint b) { return count[a] != count[b] ? count[a] > count[b] : a < b; });
        std::fill(word->s_symbol, word->s_symbol + 256, fsm_word_form::no_symbol);
        for (uint i = 0; i < 256 && count[order[i]] > 0; ++i) {
            if (i + 1 >= fsm_word_form::no_symbol) refuse();
            word->s_symbol[order[i]] = static_cast<uchar>(i + 1);
        }
    }

    void layout(uint root) {
        // Breadth first from the start, so that the states most words pass
        // through lie together.
        hold_in_layout((2 * sizeof(uint) + 1) * states.size());
        std::vector<uint> order{root}, base(states.size(), 0);
        order.reserve(states.size());
        std::vector<uchar> placed(states.size(), 0);
        placed[root] = 1;
        for (size_t i = 0; i < order.size(); ++i) {
            const settled& x = states[order[i]];
            for (uint j = 0; j < x.count; ++j) {
                const uint to = pool[x.first + j].second;
                if (!placed[to]) {
                    placed[to] = 1;
                    order.push_back(to);
                }
            }
        }
        // The free slots, in a list that a placement walks from its head.
        // A slot that has failed to take a state's first code often enough
        // leaves the list (other codes may still land on it), so that the
        // placements cost a bounded number of tries per slot.
        symbols();
        std::vector<uchar> used, base_used, tries, listed;
        std::vector<uint> next_free, prev_free;
        const uint none = ~0u;
        uint head = none, tail = none;
        auto unlink = [&](uint p) {
            if (!listed[p]) return;
            listed[p] = 0;
            const uint before = prev_free[p], after = next_free[p];
            (before == none ? head : next_free[before]) = after;
            (after == none ? tail : prev_free[after]) = before;
        };
        auto grow = [&](size_t to) {
            const size_t from = used.size();
            if (to <= from) return;
            if (4 * to > byte_limit + 4096) refuse();
            resize_held(used, to, uchar(0));
            resize_held(base_used, to, uchar(0));
            resize_held(tries, to, uchar(0));
            resize_held(listed, to, uchar(1));
            resize_held(next_free, to, none);
            resize_held(prev_free, to, none);
            for (size_t p = from; p < to; ++p) {
                prev_free[p] = tail;
                (tail == none ? head : next_free[tail]) = static_cast<uint>(p);
                tail = static_cast<uint>(p);
            }
        };
        const uint tries_limit = 16;
        grow(4096);
        std::vector<uint> labels;
        for (uint s : order) {
            const settled& x = states[s];
            labels.clear();
            if (x.value) labels.push_back(0);
            for (uint j = 0; j < x.count; ++j) labels.push_back(word->s_symbol[pool[x.first + j].first]);
            std::sort(labels.begin(), labels.end());
            if (labels.empty()) refuse();
            size_t b = 0;
            for (uint p = head;;) {
                if (p == none) {  // no free slot fits: more room
                    const size_t end = used.size();
                    grow(end + 4096);
                    p = static_cast<uint>(end);
                }
                if (p + 512 > used.size()) grow(used.size() + 4096);
                const uint next = next_free[p];
                if (p >= labels[0]) {
                    b = p - labels[0];
                    bool fits = !base_used[b];
                    for (size_t i = 1; fits && i < labels.size(); ++i) fits = !used[b + labels[i]];
                    if (fits) break;
                }
                if (++tries[p] >= tries_limit) unlink(p);
                p = next;
            }
            if (b + 256 >= value_limit) refuse();
            base[s] = static_cast<uint>(b);
            base_used[b] = 1;
            for (uint l : labels) {
                used[b + l] = 1;
                unlink(static_cast<uint>(b + l));
            }
        }
        size_t size = 0;
        for (uint s : order) size = std::max<size_t>(size, base[s] + 256);
        std::vector<uint>& slots = word->s_slots;
        hold(sizeof(uint) * size);
        slots.assign(size, 0);
        for (uint s : order) {
            const settled& x = states[s];
            if (x.value) slots[base[s]] = x.value << 8;
            for (uint j = 0; j < x.count; ++j) {
                const code_to& t = pool[x.first + j];
                const uint symbol = word->s_symbol[t.first];
                slots[base[s] + symbol] = symbol | base[t.second] << 8;
            }
        }
        word->s_root = base[root];
        if (word->memory_bytes() > byte_limit) refuse();
    }

    const fsmindex& ix;
    const fsm_decoded_form& decoded;
    const fsm_decoded_form::machine& machine;
    const std::vector<uint>& arcs;
    std::unique_ptr<fsm_word_form> word;
    std::vector<visit> todo;
    std::vector<input_ref> inputs;
    std::vector<char> kept;
    std::vector<uint> word_lists;  // the rule list + 1 of each word
    std::vector<uchar> found;  // the codes of the results, one after another
    std::vector<uint> found_ends;
    std::vector<uchar> output = std::vector<uchar>(64);
    std::vector<stack_record> stack = std::vector<stack_record>(64);
    uint results = 0;  // in found
    std::vector<uint> list;
    std::string tail, key;
    // Where the rules' added codes are in s_tails (and their characters, as
    // plain_characters gives, above), and where the rule lists are.
    // The keys are short and many: hashed eight bytes at a time.
    struct bytes_hash {
        size_t operator()(const std::string& s) const {
            uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
            const char* p = s.data();
            size_t n = s.size();
            for (; n >= 8; n -= 8, p += 8) {
                uint64_t w;
                std::memcpy(&w, p, 8);
                h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            }
            if (n > 0) {
                uint64_t w = 0;
                std::memcpy(&w, p, n);
                h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            }
            return static_cast<size_t>(h ^ h >> 31);
        }
    };
    std::unordered_map<std::string, uint64_t, bytes_hash> tails;
    std::unordered_map<std::string, uint, bytes_hash> lists;
    std::vector<settled> states;
    std::vector<code_to> pool;
    // The settled states by their content: the low 32 bits of a state's
    // hash above its number + 1, or 0.
    std::vector<uint64_t> table;
    const uint64_t byte_limit;

    // The bytes the building holds (its containers' room; a map's entry
    // counted as its key and a node's overhead), and its bound.
    const uint64_t hold_limit;
    uint64_t map_bytes = 0, layout_bytes = 0;
    static constexpr uint64_t map_entry_bytes = 64;

    uint64_t holding() const {
        return sizeof(visit) * todo.capacity() + sizeof(input_ref) * inputs.capacity() + kept.capacity() +
               sizeof(uint) * word_lists.capacity() + map_bytes + sizeof(uint) * word->s_rules.capacity() +
               word->s_tails.capacity() + sizeof(character) * word->s_tail_text.capacity() +
               sizeof(settled) * states.capacity() + sizeof(code_to) * pool.capacity() +
               sizeof(uint64_t) * table.capacity() + output.capacity() + sizeof(stack_record) * stack.capacity() +
               found.capacity() + sizeof(uint) * found_ends.capacity() +
               layout_bytes;
    }
    // Refuses when more bytes would take the building past its bound.
    void hold(uint64_t more) const {
        if (holding() + more > hold_limit) refuse();
    }
    void hold_in_map(size_t key_bytes) {
        hold(map_entry_bytes + key_bytes);
        map_bytes += map_entry_bytes + key_bytes;
    }
    void hold_in_layout(uint64_t bytes) {
        hold(bytes);
        layout_bytes += bytes;
    }
    // v resized to n, grown as a vector grows, its room counted among the
    // layout's bytes.
    template <class T>
    void resize_held(std::vector<T>& v, size_t n, const T& fill) {
        if (n > v.capacity()) {
            const uint64_t old = sizeof(T) * v.capacity();
            hold_in_layout(sizeof(T) * std::max(n, 2 * v.capacity()));  // the old array held meanwhile
            v.reserve(std::max(n, 2 * v.capacity()));
            layout_bytes -= old;
        }
        v.resize(n, fill);
    }
    // v without its spare room: a copy, held with the original meanwhile.
    template <class T>
    void fit(std::vector<T>& v) {
        if (v.capacity() - v.size() < v.size() / 8) return;
        hold(sizeof(T) * v.size());
        std::vector<T>(v.begin(), v.end()).swap(v);
    }
    // Room for more elements in v, grown as a vector grows (the old array
    // and the new held at once), within the bound.
    template <class T>
    void room(std::vector<T>& v, size_t more) {
        if (v.size() + more <= v.capacity()) return;
        const size_t n = std::max(v.size() + more, 2 * v.capacity());
        hold(sizeof(T) * n);
        v.reserve(n);
    }
};

uint64_t fsm_word_form::build_budget(uint fsm_length) { return holds_per_block_byte * fsm_length + holds_beyond; }

std::unique_ptr<const fsm_word_form> build_word_form(const fsmindex& index, const fsm_decoded_form& form,
                                                     uint machine) noexcept {
    try {
        return fsm_word_builder(index, form, form.s_machines.at(machine)).run();
    } catch (...) {  // a refusal, a fault or no memory: the walk serves
        return nullptr;
    }
}

// Each rule's result decoded as the walk's emission decodes it: its codes
// rebuilt and decoded by the index; or, when the kept codes are each a
// character's one code and all are plain characters, as are the added
// ones (kept ready), those characters put together directly, which is
// what decoding them gives.
sequence<text>::iterator fsm_word_form::emit(const fsmindex& index, const uchar* input, uint length, uint list,
                                             suballocator& arena, const sequence<text>::iterator& where_given,
                                             bool first_only, uint singles) const {
    const uint* rule = s_rules.data() + list;
    const uint count = first_only ? 1 : rule[0];
    ++rule;
    uchar codes[2 * longest + 1];  // the kept codes of a word, then those added
    sequence<text>::iterator where = where_given, first = where_given;
    for (uint i = 0; i < count; ++i, rule += rule_size) {
        const uint kept = length - rule[0], n = kept + rule[2];
        text result;
        if (rule[3] != 0 && kept <= singles && n > 0) {
            character* out = static_cast<character*>(arena.allocate(n * static_cast<uint>(sizeof(character))));
            uint j = 0;
            for (; j < kept; ++j) {
                const uint c = index.plain_character(input[j]);
                if (c == fsmindex::no_plain_character) break;
                out[j] = character(c);
            }
            if (j == kept) {
                if (rule[2] > 0)
                    std::memcpy(out + kept, s_tail_text.data() + rule[3] - 1, rule[2] * sizeof(character));
                result = text(out, n);
            } else {
                arena.resize(out, n * static_cast<uint>(sizeof(character)), 0);
            }
        }
        if (result.characters() == nullptr) {
            std::memcpy(codes, input, kept);
            if (rule[2] > 0) std::memcpy(codes + kept, s_tails.data() + rule[1], rule[2]);
            codes[n] = 0;
            result = index.codes_to_string(codes, n, arena);
        }
        where.insert_before(result);
        if (i == 0) {
            first = where;
            --first;
        }
    }
    return first;
}

}  // namespace ostrale
