// The machines of an index as the forward transducer walk reads them,
// decoded once when the index loads: every list of sibling nodes becomes a
// run of fixed-size arcs, so that a level of the walk costs one dependent
// read and a sibling is the next arc, where the byte-coded walk resolves
// references, skips subtrees and looks into pointer tables.
//
// A strict acceptor is not decoded: its lookups never walk forward. Only a
// machine the decoding reproduces exactly is decoded: acyclic, every node
// the walk could reach read without a fault, no flag instructions.
// Any other machine (and any index whose decoding would grow beyond a
// bound proportional to its FSM block: two words per byte) keeps no
// decoded form, and its lookups take the byte-coded walk. A decoded
// machine may also keep a word form (fsmwords.h), which the pooled
// lexicon's forward lookups read instead of walking.
#ifndef OSTRALE_FSMDECODED_H
#define OSTRALE_FSMDECODED_H

#include <cstdint>
#include <memory>
#include <vector>

#include "fsmread.h"
#include "fsmwords.h"

namespace ostrale {

class fsm_decoded_form {
public:
    // The decoded form of the index's machines; null when none qualifies.
    // Never throws for a corrupt index: it just decodes nothing.
    static std::unique_ptr<fsm_decoded_form> decode(const fsmindex& index) noexcept;

    struct machine {
        const index_start_state_block* block;  // where the lookups' block mostly is
        uint address;  // FSM-block address of the start, as in the start-state block
        uchar threshold, instr;
        uint root;  // arc of the start node
        const fsm_word_form* words;  // its word form, or null
    };
    // The decoded machine a start-state block starts, or null.
    const machine* find(const index_start_state_block& block) const {
        for (const machine& m : s_machines)
            if (m.block == &block) return &m;
        const uint address = block.fsm_address();
        for (const machine& m : s_machines)
            if (m.address == address && m.threshold == block.diacritic_threshold() && m.instr == block.instr_class())
                return &m;
        return nullptr;
    }

    // The forward walk over a decoded machine: the same results in the same
    // order, and the same buffer and stack overflows, as the byte-coded walk
    // (fsmindex::fst_lookup_forward_bytes) with the same arguments.
    sequence<text>::iterator forward(const fsmindex& index, const machine& m, const uchar* input, uchar* output,
                                     uint output_size, stack_record* stack, uint stack_length, suballocator& arena,
                                     const sequence<text>::iterator& where, bool first_only) const;

    // What a walk for the word forms reports: each result's codes. Its steps
    // are taken from the sink's budget when it ends or fails; out_of_steps
    // (it throws) is called instead when they exceed it.
    class result_sink {
    public:
        uint64_t steps_left = 0;
        virtual void result(const uchar* codes, uint length) = 0;
        [[noreturn]] virtual void out_of_steps() = 0;

    protected:
        ~result_sink() = default;
    };
    // The forward walk with every result given to sink as codes, not
    // inserted, in the order found; overflows as forward.
    void forward_codes(const fsmindex& index, const machine& m, const uchar* input, uchar* output, uint output_size,
                       stack_record* stack, uint stack_length, result_sink& sink) const;

    // Bytes the decoded form holds.
    size_t memory_bytes() const;
    size_t arc_count() const { return s_arcs.size(); }

    // An arc: the node's label byte (class, sibling and final bits as in the
    // block) in the low 8 bits, above them the arc of the node's first
    // child, or for a TABLELABEL node the table it stands for. A list is a
    // run of arcs, the last without its sibling bit; the tables of a list
    // follow it (fsm_decoder::table), so a list that is one table arc has
    // its table in the next words.
    static constexpr uint no_arc = 0xFFFFFFu;
    static uint label(uint arc) { return arc & 0xFF; }
    static uint child(uint arc) { return arc >> 8; }

private:
    friend class fsm_decoder;
    friend class fsm_word_builder;
    friend std::unique_ptr<const fsm_word_form> build_word_form(const fsmindex&, const fsm_decoded_form&,
                                                                uint) noexcept;
    fsm_decoded_form() = default;

    bool is_table(uint arc) const { return (arc & 0xFC) == s_tablelabel; }

    template <class Emitter>
    void walk(const fsmindex& index, const machine& m, const uchar* input, uchar* output, uint output_size,
              stack_record* stack, uint stack_length, Emitter& emitter, bool first_only) const;

    std::vector<uint> s_arcs;
    std::vector<machine> s_machines;
    std::vector<std::unique_ptr<const fsm_word_form>> s_word_forms;
    uchar s_nid, s_tablelabel;
    uint s_floor;  // the lowest class index of a label
};

}  // namespace ostrale

#endif
