// The stemmer of one Chinese or Japanese word: the word is cut into
// morphemes over the lattice, the heads found with a bunsetsu grammar, and
// the stem made from their base forms or stems and basic endings. In
// tagged mode the word carries its tag, and every segmentation whose own
// tag is that tag gives a stem.
#ifndef OSTRALE_CHA_STEMMER_H
#define OSTRALE_CHA_STEMMER_H

#include <memory>
#include <vector>

#include "bunsetu-grouper.h"
#include "cha-lattice.h"
#include "cha-text-map.h"
#include "lexicon.h"
#include "ostrale-resource-configuration.h"

namespace ostrale {

// A finite-state lexicon lent for the holder's life under its own copy of
// the key, so the lender's configuration may go first.
class kept_fsm_lexicon {
public:
    kept_fsm_lexicon(platform_implementation& platform, const resource_spec_interface& spec, const char* language,
                     const char* encoding)
        : c_platform(platform),
          c_key(&spec, &platform.get_memory_allocator(), language, encoding),
          c_lexicon(platform.get_fsm_lexicon(spec, language, encoding)) {}
    kept_fsm_lexicon(const kept_fsm_lexicon&) = delete;
    kept_fsm_lexicon& operator=(const kept_fsm_lexicon&) = delete;
    ~kept_fsm_lexicon();
    fsm_lexicon& get() const { return c_lexicon; }

private:
    platform_implementation& c_platform;
    res_spec_pointer c_key;
    fsm_lexicon& c_lexicon;
};

class cha_stemmer_lexicon : public spec_lookup {
public:
    cha_stemmer_lexicon(platform_implementation& platform, const resource_configuration_interface& configuration,
                        const char* language, const char* encoding, bool tagged);
    ~cha_stemmer_lexicon() override;

    sequence<text>::iterator lookup(sequence<text>::iterator where, suballocator& arena, const text& word) override;
    uint get_bytes_allocated() const override { return 0; }
    platform_implementation& get_platform() const { return c_platform; }

    // The stem of a NUL-terminated UTF-8 word (plain mode); empty when none.
    text get_stem(const uchar* word, suballocator& arena);
    // Inserts before where the stems of the word for the tag index.
    sequence<text>::iterator get_stems(sequence<text>::iterator where, const uchar* word, uint tag,
                                       suballocator& arena);

private:
    // The path's tag, by the rule the segmentation engine tags a word.
    void derive_tag(const std::vector<const morph*>& morphs);
    // The stem of the morphemes (surfaces at their offsets in word).
    void stem_bytes(const uchar* word, const std::vector<const morph*>& morphs, const std::vector<uint>& starts,
                    bool use_heads);
    text decode(suballocator& arena) const;
    const pos_entry& tag_of(const morph* m) const { return (*c_tags)[static_cast<uint>(m->tag)]; }

    platform_implementation& c_platform;
    bool c_tagged;
    struct borrowed;
    std::unique_ptr<borrowed> c_borrowed;
    const tag_table* c_tags;
    const matrix_table* c_matrix;
    const conjugation_table* c_forms;
    std::unique_ptr<bunsetu_grouper> c_stem_grouper;
    std::unique_ptr<bunsetu_grouper> c_tag_grouper;
    unicode_to_utf8_map c_map;
    std::unique_ptr<cha_morph_tokenizer> c_tokenizer;
    // Working buffers of one call.
    std::vector<uchar> c_bytes;
    std::vector<character> c_tag;
    std::vector<const morph*> c_morphs;
    std::vector<uint> c_starts;
};

spec_lookup* make_cha_stemmer_lookup(platform_implementation& platform,
                                     const resource_configuration_interface& configuration, const char* language,
                                     const char* encoding, bool tagged);

}  // namespace ostrale

#endif
