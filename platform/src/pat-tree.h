// The system dictionary of Chinese and Japanese: a PAT tree (a Patricia
// tree over the bits of the keys) in two files, the key text file holding
// the entries and the tree file holding the tree over their keys.
// pat_index loads the pair once for the platform's cache; pat_lexicon finds
// every stored key that is a prefix of a stretch of UTF-8 bytes and makes
// morphs of the entries, expanding conjugating stems over their forms.
#ifndef OSTRALE_PAT_TREE_H
#define OSTRALE_PAT_TREE_H

#include <memory>
#include <string>

#include "cha-itool.h"
#include "ostrale-resource-spec.h"
#include "ostrale-suballocator.h"
#include "shared-resources.h"

namespace ostrale {

// A further key record of a node: the entries sharing one key.
struct pat_record {
    pat_record* next_record;
    int key_offset;  // in the key text; -1 for none
};

struct pat_node : pat_record {
    short check_bit;  // -1 for the head
    pat_node* one_branch;
    pat_node* zero_branch;
};

struct __pat_h {
    pat_node* head_node;
    const uchar* key_text;
    uint key_text_length;
};

// pat_bits: 0 past the end of the key; 1 for a negative bit; otherwise
// whether bit (7 - bit mod 8) of byte bit / 8 is set.
inline int pat_bits(const uchar* key, int bit, int length) {
    if (bit / 8 >= length) return 0;
    if (bit < 0) return 1;
    return key[bit / 8] & (0x80 >> (bit % 8));
}

// Zero when the first n bytes agree.
int pat_memcmp(const uchar* a, const uchar* b, int n);

class pat_index : public cache_element_interface {
public:
    // The tree file is read in blocks of this many bytes.
    static const uint block_size = 1024;

    // Maps the key text file and reads the tree file. Every offset the tree
    // names is checked against the key text, and a tree that breaks the
    // form (a node owning no leaf or two, check bits not growing downward,
    // an item cut off by the end of the file) is refused with
    // resource_mangled naming the tree file.
    pat_index(const char* key_text_path, const char* tree_path);
    pat_index(const pat_index&) = delete;
    pat_index& operator=(const pat_index&) = delete;
    ~pat_index() override;

    const __pat_h* handle() const { return c_handle; }
    // Length of the key at each offset a leaf names.
    int key_length(int offset) const { return c_key_lengths[offset]; }
    // The number of key records and internal nodes read.
    uint record_count() const { return c_record_count; }
    uint node_count() const { return c_node_count; }
    // Bytes held besides the mapped key text: nodes, records, key lengths.
    size_t bytes_allocated() const;

private:
    __pat_h* pat_open(const char* key_text_path, const char* tree_path);
    pat_node* pat_load_anode(pat_node* owner, int file, long key_text_length);
    int take_byte(int file);
    void check_record(int offset, long key_text_length);
    [[noreturn]] void mangled(const char* what) const;
    // A record the tree names that the key text does not hold whole: the
    // two files disagree, so both are named.
    [[noreturn]] void record_mangled(const std::string& what) const;

    suballocator c_arena;
    std::unique_ptr<short[]> c_key_lengths;
    int c_file;
    uint c_position;
    uint c_filled;
    __pat_h* c_handle;
    std::unique_ptr<uchar[]> c_buffer;
    char_ptr c_tree_path;
    char_ptr c_key_text_path;
    void* c_mapping;
    long c_mapping_length;
    uint c_record_count;
    uint c_node_count;
};

class pat_lexicon {
public:
    // Room for 255 key records and the terminating null; a search that
    // finds more reports the first 255.
    static const uint max_results = 255;

    pat_lexicon(const pat_index& index, const conjugation_table& forms);
    pat_lexicon(const pat_lexicon&) = delete;
    pat_lexicon& operator=(const pat_lexicon&) = delete;

    // Fills results with the addresses of the key records of every stored
    // key that is a prefix of text[0, length), shortest first, then a null.
    // Allocates nothing.
    const pat_node* pat_search(const uchar* text, uint length, const uchar** results) const;
    // The same for the stored key equal to the NUL-terminated key.
    const pat_node* pat_search_exact(const uchar* key, const uchar** results) const;

    // Morphs of the records in results (up to the null), appended to out and
    // made in the arena; returns how many.
    uint convert_mrphs(const uchar* text, uint length, const uchar* const* results, morph_list& out,
                       suballocator& arena) const;
    const morph* get_mrph_data(const uchar* record, const uchar* text, morph* m) const;
    uint update_morph_list(morph* m, morph_list& out, const uchar* text, uint length, suballocator& arena) const;
    morph* make_morph(suballocator& arena) const { return allocate_morpheme(arena); }

    // pat_search into the lexicon's own buffer, then convert_mrphs.
    uint lookup(const uchar* text, uint length, morph_list& out, suballocator& arena);
    const uchar** results() { return c_results.get(); }

private:
    const pat_index* c_index;
    const conjugation_table* c_forms;
    std::unique_ptr<const uchar*[]> c_results;
};

}  // namespace ostrale

#endif
