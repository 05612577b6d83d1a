// Client dictionaries: small markup files written by the customer that add
// analyses of words (stems with tags, explicit word-to-analysis pairs,
// multiword expressions). One reader, dictionary_loader, walks the file and
// hands every entry to its subclass; dictionary keeps them for exact-word
// lookups by the lexicon tree.
#ifndef OSTRALE_CLIENT_DICTIONARY_H
#define OSTRALE_CLIENT_DICTIONARY_H

#include <cstddef>
#include <memory>
#include <vector>
#include <string>
#include <unordered_map>

#include "file-failure.h"
#include "ostrale-assertion.h"
#include "ostrale-byte-stream.h"
#include "ostrale-converter.h"
#include "ostrale-extend.h"
#include "ostrale-list.h"
#include "ostrale-platform-interface.h"
#include "ostrale-resource-spec.h"
#include "ostrale-segment.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"
#include "ostrale-trie.h"
#include "ostrale-vector.h"

namespace ostrale {

// An item that breaks the file's form, when the file is known: the same
// check text as the unnamed form, followed by the file.
class dictionary_item_failure : public file_check_failure {
public:
    dictionary_item_failure(const char* check, const char* identification)
        : file_check_failure(check, identification) {}
};

class dictionary_loader {
public:
    dictionary_loader(platform_interface& platform, character open_tag, character close_tag);
    dictionary_loader(const dictionary_loader&) = delete;
    dictionary_loader& operator=(const dictionary_loader&) = delete;
    virtual ~dictionary_loader();

    // One entry of the file; '[' and ']' are still in the key and the value.
    virtual void add_entry(const text& key, const text& value, bool tag_stem) = 0;

    // Reads one whole file and hands every entry to add_entry. The file
    // decides its own encoding (declaration or byte-order mark), else
    // "cp_1252". An item that breaks the form stops the whole file.
    void load_entries(byte_stream_interface& stream, const char* language);
    // The same, naming the file (its identification) in every failure.
    void load_entries(byte_stream_interface& stream, const char* language, const char* identification);

    character open_tag() const { return s_open_tag; }
    character close_tag() const { return s_close_tag; }
    // The values stored under the words of a multiword expression: the
    // proper word prefixes get the prefix marker, the whole the complete one.
    text prefix_marker() const { return s_prefix_text; }
    text complete_marker() const { return s_complete_text; }

protected:
    platform_interface* s_platform;
    suballocator s_arena;
    character s_open_tag;
    character s_close_tag;
    extensible_array<character> s_prefix_marker;
    extensible_array<character> s_complete_marker;

private:
    typedef sequence<markup>::const_iterator markup_iterator;

    void load_segment(const segment_interface& segment, const char* identification);
    void load_list(const markup& list, bool tag_stem, const char* identification);
    void load_multiword_list(const markup& list, const char* identification);
    void load_item(const markup& item, bool tag_stem, const char* identification);
    void load_multiword_item(const markup& item, const char* identification);

    text s_prefix_text;
    text s_complete_text;
};

class dictionary : public dictionary_loader, public cache_element_interface {
public:
    dictionary(platform_interface& platform, character open_tag, character close_tag);
    ~dictionary() override;

    // Keeps copies of both texts; '[' and ']' become the tag characters in
    // the key of a tag-stem entry, else in the value.
    void add_entry(const text& key, const text& value, bool tag_stem) override;

    // Every value stored under exactly the word, each copied into the arena
    // and inserted before where, the later ones in front; returns the first
    // of them as they now stand, or where when there is none.
    sequence<text>::iterator lookup(const text& word, sequence<text>::iterator where, suballocator& arena) const;

    // The number of key-value pairs held.
    uint size() const { return static_cast<uint>(s_entries.size()); }

private:
    struct text_hash {
        size_t operator()(const text& t) const;
    };
    typedef std::unordered_multimap<text, text, text_hash> entry_map;

    suballocator s_entry_arena;
    entry_map s_entries;
};

class tag_table;
class matrix_table;
struct morph;

// One entry of a CJK client dictionary: the value stem[TAG] of a key.
struct cj_entry_data {
    char* stem;  // UTF-8, in the dictionary's arena
    ushort pos;  // index of the tag in the tag table
    ushort connection;  // the tag's default connection entry
    cj_entry_data* next;  // the next entry of the same key, in file order
};

// The client dictionary of Chinese and Japanese: keys as UTF-8 bytes
// numbered by a byte trie, each with its chain of entries, looked up by
// prefix over the bytes of a sentence.
class cj_dictionary : public dictionary_loader, public cache_element_interface {
public:
    cj_dictionary(platform_interface& platform, const tag_table& tags, const matrix_table& matrix,
                  character open_tag, character close_tag);
    ~cj_dictionary() override;

    // Stores the value stem[TAG] under the key. A value without a stem or a
    // tag, a tag the tag table lacks or one without a default connection
    // entry raises assertion_failure.
    void add_entry(const text& key, const text& value, bool tag_stem) override;

    // Appends a morph for every entry of every stored key that is a prefix
    // of text[0, length), shortest key first and entries in file order;
    // returns how many.
    uint lookup(const uchar* text, uint length, vector<morph*>& out, suballocator& arena) const;
    morph* make_morph(const cj_entry_data* entry, uint length, suballocator& arena) const;

    // The entries of key number (null when none), and the trie.
    const cj_entry_data* entries(uint number) const {
        return number < c_entries.size() ? c_entries[number] : nullptr;
    }
    const Trie<uchar>& keys() const { return c_trie; }

private:
    // The text composed and UTF-8 encoded, NUL-terminated, in the arena.
    char* utf8(const text& t, uint* length);

    const tag_table* c_tags;
    const matrix_table* c_matrix;
    suballocator c_cj_arena;
    Trie<uchar> c_trie;
    std::vector<cj_entry_data*> c_entries;
    std::unique_ptr<unicode_to_x_converter> c_encoder;
};

}  // namespace ostrale

#endif
