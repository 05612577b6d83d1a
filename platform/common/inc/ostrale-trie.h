// A ternary search trie over bytes that numbers whole keys and finds every
// stored key that is a prefix of a given string (the CJK client dictionary's
// key index).
#ifndef OSTRALE_TRIE_H
#define OSTRALE_TRIE_H

#include <new>

#include "ostrale-array.h"

namespace ostrale {

template <class Byte>
class Trie {
public:
    struct Node_t {
        Byte byte;
        uint key_number;  // 0 when no key ends here
        uint node_id;     // the node counter when the node was made
        Node_t* lo;
        Node_t* hi;
        Node_t* eq;
    };

    Trie() : s_node_count(0), s_next_key(1), s_root(nullptr) { s_root = alloc_trie(); }
    Trie(const Trie&) = delete;
    Trie& operator=(const Trie&) = delete;
    ~Trie() { prune(s_root); }

    // A zeroed node numbered by the node counter.
    Node_t* alloc_trie() {
        if (s_node_count == 0xFFFFFFFFu) throw std::bad_alloc();
        Node_t* n = new Node_t();
        n->node_id = s_node_count++;
        return n;
    }

    Node_t* new_branch(Byte byte) {
        Node_t* n = alloc_trie();
        n->byte = byte;
        return n;
    }

    // Frees node and everything below it without recursion, so a long key
    // cannot exhaust the stack: a node's equal subtree is moved to its lower
    // slot, and lower subtrees are rotated up until a node has only a higher
    // subtree left to follow.
    static void prune(Node_t* node) {
        while (node) {
            if (!node->lo && node->eq) {
                node->lo = node->eq;
                node->eq = nullptr;
            }
            if (node->lo) {
                Node_t* lower = node->lo;
                node->lo = lower->hi;
                lower->hi = node;
                node = lower;
            } else {
                Node_t* higher = node->hi;
                delete node;
                node = higher;
            }
        }
    }

    // Stores key when it is new and returns its number (1, 2, 3 ... in order
    // of first storage). An empty key is no key: the root stands for the
    // empty prefix and carries no number.
    uint put(const Byte* key, uint length) {
        if (!key || length == 0) return 0;
        Node_t* node = s_root;
        uint i = 0;
        for (;;) {
            Byte c = key[i];
            if (c < node->byte) {
                if (!node->lo) node->lo = new_branch(c);
                node = node->lo;
            } else if (c > node->byte) {
                if (!node->hi) node->hi = new_branch(c);
                node = node->hi;
            } else {
                if (++i == length) break;
                if (!node->eq) node->eq = new_branch(key[i]);
                node = node->eq;
            }
        }
        if (node->key_number == 0) {
            if (s_next_key == 0xFFFFFFFFu) throw std::bad_alloc();
            node->key_number = s_next_key++;
        }
        return node->key_number;
    }

    // The number of exactly that key, 0 when it is not stored.
    uint regNumber(const Byte* key, uint length) const {
        uint found = 0;
        walk(key, length, [&](uint consumed, const Node_t* node) {
            if (consumed == length) found = node->key_number;
        });
        return found;
    }

    // Appends (prefix length, key number) for every stored key that is a
    // prefix of the given bytes, shortest first; out is never cleared.
    void regNumber(const Byte* key, uint length, resizable_array<uint>& out) const {
        walk(key, length, [&](uint consumed, const Node_t* node) {
            if (node->key_number != 0) {
                out.push_back(consumed);
                out.push_back(node->key_number);
            }
        });
    }

    void number(const Byte* key, uint length, resizable_array<uint>& out) const { regNumber(key, length, out); }

    // found(prefix length, key number) for every stored key that is a
    // prefix of the given bytes, shortest first; allocates nothing.
    template <class Found>
    void each_prefix(const Byte* key, uint length, Found found) const {
        walk(key, length, [&](uint consumed, const Node_t* node) {
            if (node->key_number != 0) found(consumed, node->key_number);
        });
    }

    uint node_count() const { return s_node_count; }
    uint key_count() const { return s_next_key - 1; }

private:
    // Follows key down the stored nodes; matched(consumed, node) runs at
    // each node where a byte is consumed, consumed counting that byte.
    template <class Matched>
    void walk(const Byte* key, uint length, Matched matched) const {
        if (!key) return;
        const Node_t* node = s_root;
        uint i = 0;
        while (node && i < length) {
            Byte c = key[i];
            if (c < node->byte) {
                node = node->lo;
            } else if (c > node->byte) {
                node = node->hi;
            } else {
                matched(++i, node);
                node = node->eq;
            }
        }
    }

    uint s_node_count;
    uint s_next_key;
    Node_t* s_root;
};

}  // namespace ostrale

#endif
