/*
 * Loads a dictionary stored as a bitwise trie plus a mapped key text, and finds in it the keys
 * that begin a given text. pat_index checks each record and rebuilds the tree with leaves folded
 * into links back to nodes above them. The searches in pat_lexicon rely on the checked offsets,
 * stored key lengths and growing check bits without testing them again. A lookup descends the
 * tree, collects matching records into a null-terminated list, decodes each one into a morph, and
 * expands conjugating stems by the endings that follow in the text.
 */
#include "pat-tree.h"

#include "ostrale-file-access.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace ostrale {

namespace {

// The tree file, in pre-order. An item whose first byte lacks leaf_mark is a
// node: two bytes, high first, holding its check bit plus one. Otherwise it
// is a leaf: four-byte records, high byte first, each with leaf_mark in its
// first byte, the last one with last_record set.
const int leaf_mark = 0x80;
// Together with leaf_mark these masks split a 32-bit leaf record: the top bit marks it, the next
// ends the leaf, and the low 30 are the offset. For example, 0xC0000010 is the last record of its
// leaf and names offset 16.
const uint32_t last_record = 0x40000000u;
const uint32_t record_offset_bits = 0x3FFFFFFFu;  // where the key starts in the key text
const uint32_t no_key = 0x3FFFFFFFu;              // a record naming no key

// A key-text record: the key, three strings (the third the base form) and
// one more, NUL-terminated, then the number bytes. Each number byte holds its
// value plus number_bias; a two-byte number is high * number_base + low.
const int record_strings = 5;
// Counted from zero with the key as string 0, so skipping three strings lands on the base form.
const int base_form_string = 3;
// Values 0 to 244 become bytes 11 to 255, so an encoded number never contains a NUL; the base of
// 245 is the count of those values.
const int number_bias = 11;
const int number_base = 245;
enum record_number_offset : int {
    tag_number = 0,          // two bytes
    conjugation_type_number = 2,
    conjugation_form_number = 3,
    cost_number = 4,         // two bytes
    connection_number = 6,   // two bytes
    number_bytes = 8
};

}  // namespace

// Only zero against nonzero is meaningful: the two-byte shortcut returns 1 for a difference in
// either direction. A length of zero or less counts as equal and reads nothing.
int pat_memcmp(const uchar* a, const uchar* b, int n) {
    if (n == 2) return (a[0] != b[0] || a[1] != b[1]) ? 1 : 0;
    return n > 0 ? std::memcmp(a, b, static_cast<size_t>(n)) : 0;
}

// --- loading --------------------------------------------------------------------------

pat_index::pat_index(const char* key_text_path, const char* tree_path)
    : c_arena(8192, 2.0f), c_file(-1), c_position(block_size - 1), c_filled(0), c_handle(nullptr),
      c_buffer(new uchar[block_size]), c_tree_path(tree_path), c_key_text_path(key_text_path), c_mapping(nullptr), c_mapping_length(0),
      c_record_count(0), c_node_count(0) {
    // The destructor does not run when a constructor throws, so the open file and the mapping have
    // to be released here. The arena and the arrays are members and clean up after themselves.
    try {
        c_handle = pat_open(key_text_path, tree_path);
    } catch (...) {
        if (c_file >= 0) ::close(c_file);
        cha_munmap_file(c_mapping, c_mapping_length);
        throw;
    }
}

pat_index::~pat_index() { cha_munmap_file(c_mapping, c_mapping_length); }

// The key-length table costs one short for each byte of key text. The mapped key text itself is
// not counted.
size_t pat_index::bytes_allocated() const {
    return c_arena.total_allocated() + (c_handle ? static_cast<size_t>(c_handle->key_text_length) * sizeof(short) : 0) +
           block_size;
}

// Always throws, and callers depend on that: they carry on after the call as though the bad case
// were excluded.
void pat_index::mangled(const char* what) const {
    std::string message = std::string("PAT tree file ") + c_tree_path.ptr() + ": " + what;
    throw resource_mangled(message.c_str(), c_tree_path);
}

void pat_index::record_mangled(const std::string& what) const {
    mangled((what + " (key text file " + c_key_text_path.ptr() + ")").c_str());
}

__pat_h* pat_index::pat_open(const char* key_text_path, const char* tree_path) {
    __pat_h* h = static_cast<__pat_h*>(c_arena.allocate(sizeof(__pat_h)));
    void* mapped = nullptr;
    const long length = cha_mmap_file(key_text_path, &mapped);
    // Stored in the members before any check can throw, so that the constructor's handler can
    // unmap the file.
    c_mapping = mapped;
    c_mapping_length = length;
    // Offsets are 30-bit and lengths 32-bit: a larger file is no key text.
    if (static_cast<unsigned long>(length) > 0xFFFFFFFFul) {
        std::string message = std::string("Key text file ") + key_text_path + " is too large";
        throw resource_mangled(message.c_str(), key_text_path);
    }
    h->key_text = static_cast<const uchar*>(mapped);
    h->key_text_length = static_cast<uint>(length);

    // The head's check bit of -1 is below that of every loaded node, so a link to the head always
    // reads as an upward link and ends a descent.
    pat_node* head = static_cast<pat_node*>(c_arena.allocate(sizeof(pat_node)));
    head->next_record = nullptr;
    head->key_offset = -1;
    head->check_bit = -1;
    head->one_branch = head;
    head->zero_branch = head;
    h->head_node = head;
    // Must be set before the tree is loaded, because check_record and the comparison of keys
    // within a leaf read the key text through c_handle.
    c_handle = h;

    // Indexed by a key's offset, not by a record number. Only slots filled by check_record hold a
    // key length; the others stay zero.
    c_key_lengths.reset(new short[static_cast<size_t>(length)]());

    int file = open_data_file(tree_path);
    if (file < 0) {
        std::string message = std::string("can't open ") + tree_path;
        throw resource_load_failure(message.c_str(), tree_path);
    }
    c_file = file;
    c_position = block_size - 1;
    // The loaded tree hangs from the head's one branch, while its zero branch keeps pointing to
    // the head itself.
    head->one_branch = pat_load_anode(head, file, length);
    ::close(file);
    c_file = -1;
    return h;
}

// The buffer belongs to one descriptor at a time; a call with another one discards what was
// buffered and starts reading afresh.
int pat_index::take_byte(int file) {
    if (file != c_file) {
        c_file = file;
        c_position = block_size - 1;
        c_filled = 0;
    }
    // c_position names the byte returned last, so it is advanced first. Starting at block_size - 1
    // makes the first call read a block.
    if (++c_position >= c_filled) {
        ssize_t n;
        do {
            n = ::read(file, c_buffer.get(), block_size);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) mangled("the file ends inside an item");
        c_filled = static_cast<uint>(n);
        c_position = 0;
    }
    return c_buffer[c_position];
}

// A record names a key, four strings after it and eight number bytes, all
// inside the key text.
void pat_index::check_record(int offset, long key_text_length) {
    const uchar* text = c_handle->key_text;
    const size_t length = static_cast<size_t>(key_text_length);
    size_t at = static_cast<size_t>(offset);
    if (at >= length) record_mangled("a leaf names offset " + std::to_string(offset) + " past the key text");
    size_t key_end = 0;
    for (int field = 0; field < record_strings; ++field) {
        const void* nul = std::memchr(text + at, 0, length - at);
        if (!nul) record_mangled("the key record at " + std::to_string(offset) + " runs past the key text");
        const size_t end = static_cast<size_t>(static_cast<const uchar*>(nul) - text);
        if (field == 0) key_end = end;
        at = end + 1;
        if (at > length) record_mangled("the key record at " + std::to_string(offset) + " runs past the key text");
    }
    // The loop leaves at no greater than length, so this unsigned subtraction cannot wrap.
    if (length - at < number_bytes)
        record_mangled("the key record at " + std::to_string(offset) + " lacks its eight number bytes");
    const size_t key_length = key_end - static_cast<size_t>(offset);
    // Key lengths are kept as short, whose largest value is 32767.
    if (key_length > 32767) record_mangled("the key at " + std::to_string(offset) + " is longer than 32767 bytes");
    c_key_lengths[offset] = static_cast<short>(key_length);
}

// Reads the subtree below owner in pre-order, with a stack of the branches
// still to fill instead of recursion, so a deep tree cannot exhaust the
// stack. A leaf gives its records to its owner and becomes an upward link.
pat_node* pat_index::pat_load_anode(pat_node* owner, int file, long key_text_length) {
    struct slot {
        pat_node** target;
        uint owner;        // index in nodes
        int parent_check;  // a node's check bit must be greater
    };
    // nodes and owned run in parallel, and a slot's owner indexes both; index 0 is the node passed
    // in, which is the head when called from pat_open.
    std::vector<pat_node*> nodes(1, owner);
    std::vector<uchar> owned(1, 0);
    pat_node* subtree = nullptr;
    std::vector<slot> pending(1, slot{&subtree, 0, owner->check_bit});
    while (!pending.empty()) {
        const slot s = pending.back();
        pending.pop_back();
        int b = take_byte(file);
        if (!(b & leaf_mark)) {
            // Bytes 0x01 0x05 give 256 + 5 - 1 = 260. With leaf_mark clear the largest result is
            // 32766, which fits the short check_bit.
            const int check = b * 256 + take_byte(file) - 1;
            // Strict growth is what lets a search recognise an upward link by a check bit that is
            // not greater, and so guarantees that its loop ends. A stored 0 at the root gives -1
            // and is refused too.
            if (check <= s.parent_check) mangled("a check bit does not grow below its parent");
            pat_node* n = static_cast<pat_node*>(c_arena.allocate(sizeof(pat_node)));
            n->next_record = nullptr;
            n->key_offset = -1;
            n->check_bit = static_cast<short>(check);
            n->one_branch = nullptr;
            n->zero_branch = nullptr;
            *s.target = n;
            ++c_node_count;
            const uint index = static_cast<uint>(nodes.size());
            nodes.push_back(n);
            owned.push_back(0);
            // The zero branch is pushed last and therefore read first, as the pre-order file
            // requires. The new node owns the leaf at the end of its zero side, while the one side
            // keeps the earlier owner. With a single node over two leaves, the zero leaf goes to
            // that node and the one leaf to the head.
            pending.push_back(slot{&n->one_branch, s.owner, check});
            pending.push_back(slot{&n->zero_branch, index, check});
            continue;
        }
        if (owned[s.owner]) mangled("a node owns two leaves");
        owned[s.owner] = 1;
        pat_node* o = nodes[s.owner];
        // The first key is stored in the owner itself; further records for the same key are
        // chained behind it in file order.
        pat_record* tail = o;
        for (;;) {
            uint32_t record = static_cast<uint32_t>(b) << 24;
            record |= static_cast<uint32_t>(take_byte(file)) << 16;
            record |= static_cast<uint32_t>(take_byte(file)) << 8;
            record |= static_cast<uint32_t>(take_byte(file));
            const uint32_t bits = record & record_offset_bits;
            // A record naming no key adds nothing.
            if (bits != no_key) {
                const int offset = static_cast<int>(bits);
                check_record(offset, key_text_length);
                ++c_record_count;
                if (o->key_offset < 0) {
                    o->key_offset = offset;
                } else {
                    // A search checks the first record's key only.
                    const int length = c_key_lengths[o->key_offset];
                    if (c_key_lengths[offset] != length ||
                        std::memcmp(c_handle->key_text + offset, c_handle->key_text + o->key_offset,
                                    static_cast<size_t>(length)) != 0)
                        mangled("the records of a leaf name different keys");
                    pat_record* r = static_cast<pat_record*>(c_arena.allocate(sizeof(pat_record)));
                    r->next_record = nullptr;
                    r->key_offset = offset;
                    tail->next_record = r;
                    tail = r;
                }
            }
            // Tested after the record is handled, since the last record can name a key as well.
            if (record & last_record) break;
            b = take_byte(file);
            if (!(b & leaf_mark)) mangled("a leaf record lacks its mark");
        }
        *s.target = o;
    }
    for (uchar o : owned)
        if (!o) mangled("a node owns no leaf");
    // When the file starts with a leaf, this is the owner itself.
    return subtree;
}

// --- searching --------------------------------------------------------------------------

pat_lexicon::pat_lexicon(const pat_index& index, const conjugation_table& forms)
    : c_index(&index), c_forms(&forms), c_results(new const uchar*[max_results + 1]) {
    // The array has one slot beyond max_results for the closing null. Index and forms are held by
    // pointer, so both must outlive this object.
    c_results[0] = nullptr;
}

namespace {

// Writes into the caller's array, which needs room for max_results entries and the null that end()
// adds. Records past the limit are dropped silently.
struct result_list {
    const uchar** results;
    const uchar* key_text;
    uint count;

    void add(const pat_record* r) {
        for (; r; r = r->next_record)
            if (r->key_offset >= 0 && count < pat_lexicon::max_results) results[count++] = key_text + r->key_offset;
    }
    void end() { results[count] = nullptr; }
};

}  // namespace

// Reports every key found to be a prefix of text, shorter ones first. A key ending at byte p has
// only zero bits in its NUL there, so it lies on the zero side of a node testing that byte. With
// keys "a" and "ab", the node tests a bit of byte 1, and its zero link leads to the holder of "a",
// whose length 1 equals p.
const pat_node* pat_lexicon::pat_search(const uchar* text, uint length, const uchar** results) const {
    const __pat_h* h = c_index->handle();
    const pat_node* head = h->head_node;
    const uchar* keys = h->key_text;
    const int n = static_cast<int>(length > 0x7FFFFFFFu ? 0x7FFFFFFFu : length);
    result_list found{results, keys, 0};
    const pat_node* x = head->one_branch;
    int c = x->check_bit;
    int matched = 0;
    const pat_node* last = nullptr;
    for (;;) {
        const pat_node* l = x->zero_branch;
        const int p = c / 8;
        // A node and its zero child may test bits of one byte and both lead
        // to the same holder: a key already reported is not reported again.
        if (l != last && l->key_offset >= 0 && c_index->key_length(l->key_offset) == p && p <= n && p >= matched) {
            // The first matched bytes were already compared for a shorter key, so only the rest is
            // checked. In a well-formed tree the keys further down share these p bytes, so a
            // mismatch ends the search.
            if (pat_memcmp(text + matched, keys + l->key_offset + matched, p - matched) != 0) {
                found.end();
                return x;
            }
            found.add(l);
            last = l;
            matched = p;
        }
        const pat_node* next = pat_bits(text, c, n) ? x->one_branch : x->zero_branch;
        // A check bit that does not grow means the link goes upward, so next holds the last
        // candidate key.
        if (next->check_bit <= c) {
            x = next;
            break;
        }
        x = next;
        c = next->check_bit;
    }
    // The descent can end at the holder just reported as a zero child; adding it again would list
    // its records twice.
    if (x == last && x != head) {
        found.end();
        return x;
    }
    if (x->key_offset >= 0) {
        const int k = c_index->key_length(x->key_offset);
        // If matched equals n, a key as long as the text has been reported, or the text is empty,
        // and nothing is added.
        if (k <= n && k >= matched && matched != n &&
            pat_memcmp(text + matched, keys + x->key_offset + matched, k - matched) == 0)
            found.add(x);
    }
    found.end();
    return x;
}

// Descends on the key's bits without comparing any bytes, so the node reached is only a candidate;
// one full comparison at the end decides.
const pat_node* pat_lexicon::pat_search_exact(const uchar* key, const uchar** results) const {
    const __pat_h* h = c_index->handle();
    const size_t size = std::strlen(reinterpret_cast<const char*>(key));
    const int n = static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    result_list found{results, h->key_text, 0};
    const pat_node* x = h->head_node;
    for (;;) {
        const pat_node* next = pat_bits(key, x->check_bit, n) ? x->one_branch : x->zero_branch;
        const bool upward = next->check_bit <= x->check_bit;
        x = next;
        if (upward) break;
    }
    if (x->key_offset >= 0 && c_index->key_length(x->key_offset) == n &&
        std::memcmp(h->key_text + x->key_offset, key, size) == 0)
        found.add(x);
    found.end();
    return x;
}

// The result array is a member overwritten by each call, so two lookups on one pat_lexicon must
// not run at the same time. The return value counts morphs, not keys: one stem may yield several
// or none.
uint pat_lexicon::lookup(const uchar* text, uint length, morph_list& out, suballocator& arena) {
    pat_search(text, length, c_results.get());
    return convert_mrphs(text, length, c_results.get(), out, arena);
}

uint pat_lexicon::convert_mrphs(const uchar* text, uint length, const uchar* const* results, morph_list& out,
                                suballocator& arena) const {
    uint count = 0;
    for (; *results; ++results) {
        morph* m = make_morph(arena);
        get_mrph_data(*results, text, m);
        count += update_morph_list(m, out, text, length, arena);
    }
    return count;
}

namespace {

const uchar* after_string(const uchar* p) { return p + std::strlen(reinterpret_cast<const char*>(p)) + 1; }

int number1(const uchar* p) { return p[0] - number_bias; }
// Bytes 12 and 16 decode to (12 - 11) * 245 + (16 - 11) = 250.
int number2(const uchar* p) { return number1(p) * number_base + number1(p + 1); }

}  // namespace

// record must point at a key that passed check_record, since its length comes from the table
// filled there. The base form is not copied but points into the mapped key text, so a morph must
// not outlive the index.
const morph* pat_lexicon::get_mrph_data(const uchar* record, const uchar* text, morph* m) const {
    (void)text;
    const int key_length = c_index->key_length(static_cast<int>(record - c_index->handle()->key_text));
    m->in_dictionary = 1;
    m->stem_length = key_length;
    m->length = key_length;
    const uchar* p = record;
    for (int i = 0; i < base_form_string; ++i) p = after_string(p);
    m->base_form = reinterpret_cast<const char*>(p);
    for (int i = base_form_string; i < record_strings; ++i) p = after_string(p);
    m->tag = number2(p + tag_number);
    m->conjugation_type = static_cast<uchar>(number1(p + conjugation_type_number));
    m->conjugation_form = static_cast<uchar>(number1(p + conjugation_form_number));
    m->cost = number2(p + cost_number);
    m->connection = static_cast<short>(number2(p + connection_number));
    return m;
}

// Type 0 does not conjugate and is appended unchanged. A type with a form already set describes
// that one form, so no endings are tried. A type without a form is a stem, which yields one morph
// for each ending that fits the text after it.
uint pat_lexicon::update_morph_list(morph* m, morph_list& out, const uchar* text, uint length,
                                    suballocator& arena) const {
    const uint t = m->conjugation_type;
    if (t == 0) {
        out.push_back(m);
        return 1;
    }
    if (m->conjugation_form != 0) {
        m->stem_length = 0;
        out.push_back(m);
        return 1;
    }
    // Length and connection are saved before the loop because the first match overwrites them in
    // m, from which later matches are copied.
    const int s = m->length;
    const int k = m->connection;
    const long rest = static_cast<long>(length) - s;
    uint appended = 0;
    for (uint f = 1; c_forms->form(t, f).name; ++f) {
        const kform_t& form = c_forms->form(t, f);
        const bool matches =
            form.ending_length == 0 ||
            (rest >= static_cast<long>(form.ending_length) &&
             pat_memcmp(text + s, reinterpret_cast<const uchar*>(form.ending), static_cast<int>(form.ending_length)) == 0);
        if (!matches) continue;
        // The first match reuses m; later ones need their own morph, as the list holds pointers.
        morph* target = m;
        if (appended > 0) {
            target = make_morph(arena);
            *target = *m;
        }
        target->conjugation_form = static_cast<uchar>(f);
        target->length = s + static_cast<int>(form.ending_length);
        // The record's connection number is that of form 1, and the other forms follow in order: a
        // stem with 500 gives 502 for form 3.
        target->connection = static_cast<short>(k + static_cast<int>(f) - 1);
        out.push_back(target);
        ++appended;
    }
    // Zero when no ending fits, in which case m is not in the list.
    return appended;
}

}  // namespace ostrale
