// The kit's chained hash table with prime bucket counts (`HashTable`), the
// map over it keyed by a pair's first member (`HashMap`), and the thin
// standard-style `hash_map` with `find_or_insert`.
#ifndef OSTRALE_HASH_H
#define OSTRALE_HASH_H

#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "ostrale-array.h"
#include "ostrale-charptr.h"

namespace ostrale {

// Finds and inserts values by key in an array of node chains, where a key's hash modulo the bucket
// count picks the chain. The table is assembled from small function objects: one hashes a key, one
// pulls the key out of a stored value and one compares two keys. Lookups walk a single chain,
// while growing inserts resize first and only then choose a chain, because the bucket index
// depends on the bucket count. Iterators hold a node and its table, which they ask for the
// following node. The map classes only fix the value type to a pair and choose the function
// objects.
template <class Key>
struct hash;

// Identity is enough here because the table's modulo by a prime spreads the keys: with 193
// buckets, key 200 lands in bucket 7.
template <>
struct hash<uint> {
    uint operator()(uint key) const { return key; }
};

// h = 5h + c over the bytes taken as signed values, wrapping at 32 bits.
// The key is read in place: a lookup copies no string, so it cannot fail.
template <>
struct hash<char_ptr> {
    uint operator()(const char_ptr& key) const {
        uint h = 0;
        // The text "ab" gives 97, then 5 * 97 + 98 = 583, which is bucket 4 of 193. A byte of 0xFF
        // adds -1, so the result does not depend on whether plain char is signed.
        for (const char* s = key.ptr(); *s; ++s) h = 5 * h + static_cast<uint>(static_cast<int>(static_cast<signed char>(*s)));
        return h;
    }
};

// Key equality; names compare by their bytes, never by their addresses.
template <class T>
struct equal_to : std::equal_to<T> {};

template <>
struct equal_to<char_ptr> {
    bool operator()(const char_ptr& a, const char_ptr& b) const { return char_ptr_utils::char_ptr_equal(a.ptr(), b.ptr()); }
};

// Returns a reference into the pair, so extracting a key copies nothing, but the key lives only as
// long as the pair.
template <class Pair>
struct select1st {
    const typename Pair::first_type& operator()(const Pair& p) const { return p.first; }
};

template <class Value>
struct HashTableNode {
    HashTableNode* next;
    Value value;
};

// Declared ahead because the iterator names the table and the table names its iterators.
template <class Value, class Key, class HashFunction, class ExtractKey, class EqualKey>
class HashTable;

template <class Value, class Key, class HashFunction, class ExtractKey, class EqualKey, bool Const>
class HashTableIteratorBase {
    typedef HashTable<Value, Key, HashFunction, ExtractKey, EqualKey> table;
    typedef HashTableNode<Value> node;
    typedef typename std::conditional<Const, const table*, table*>::type table_pointer;

public:
    typedef typename std::conditional<Const, const Value, Value>::type value_type;

    HashTableIteratorBase() : position(nullptr), owner(nullptr) {}
    HashTableIteratorBase(node* p, table_pointer t) : position(p), owner(t) {}
    // A mutable iterator converts to a const one.
    template <bool C = Const, class = typename std::enable_if<C>::type>
    HashTableIteratorBase(const HashTableIteratorBase<Value, Key, HashFunction, ExtractKey, EqualKey, false>& o)
        : position(o.position), owner(o.owner) {}

    value_type& operator*() const { return position->value; }
    value_type* operator->() const { return &position->value; }
    HashTableIteratorBase& operator++() {
        // A node alone cannot tell which bucket comes next, hence the owner pointer. The iterator
        // must not be at the end, since next_node reads through position.
        position = owner->next_node(position);
        return *this;
    }
    // Only positions are compared, so the end iterators of two different tables are equal.
    bool operator==(const HashTableIteratorBase& o) const { return position == o.position; }
    bool operator!=(const HashTableIteratorBase& o) const { return position != o.position; }

private:
    friend class HashTableIteratorBase<Value, Key, HashFunction, ExtractKey, EqualKey, true>;
    node* position;  // null at the end
    table_pointer owner;
};

template <class Value, class Key, class HashFunction, class ExtractKey, class EqualKey>
using HashTableIterator = HashTableIteratorBase<Value, Key, HashFunction, ExtractKey, EqualKey, false>;
template <class Value, class Key, class HashFunction, class ExtractKey, class EqualKey>
using HashTableConstIterator = HashTableIteratorBase<Value, Key, HashFunction, ExtractKey, EqualKey, true>;

// Buckets are chains of heap nodes, newest first. Every insertion first asks
// for count + 1 buckets, so the bucket count stays a prime at least as large
// as the element count.
template <class Value, class Key, class HashFunction, class ExtractKey, class EqualKey>
class HashTable {
public:
    typedef HashTableNode<Value> node;
    typedef Value value_type;
    typedef HashTableIterator<Value, Key, HashFunction, ExtractKey, EqualKey> iterator;
    typedef HashTableConstIterator<Value, Key, HashFunction, ExtractKey, EqualKey> const_iterator;
    enum { prime_count = 28 };

    explicit HashTable(uint n = 100, const HashFunction& hf = HashFunction()) : s_hash(hf), s_count(0) {
        // The primes must be filled in before initializeBuckets, which searches them. The default
        // of 100 yields 193 buckets.
        initializeStlPrimes();
        initializeBuckets(n);
    }
    // Nodes belong to exactly one table; a memberwise copy would have two destructors freeing the
    // same chains.
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    ~HashTable() { clear(); }

    void initializeStlPrimes() {
        static const uint primes[prime_count] = {
            53u,        97u,        193u,       389u,       769u,        1543u,       3079u,
            6151u,      12289u,     24593u,     49157u,     98317u,      196613u,     393241u,
            786433u,    1572869u,   3145739u,   6291469u,   12582917u,   25165843u,   50331653u,
            100663319u, 201326611u, 402653189u, 805306457u, 1610612741u, 3221225473u, 4294967291u};
        for (uint i = 0; i < prime_count; ++i) s_primes[i] = primes[i];
    }

    void initializeBuckets(uint n) {
        // Allocated before clear, so a failed allocation leaves the present contents untouched. On
        // a filled table this call discards every element.
        resizable_array<node*> buckets(next_prime(n), nullptr);
        clear();
        s_buckets.swap(buckets);
    }

    uint size() const { return s_count; }
    bool empty() const { return s_count == 0; }
    uint bucket_count() const { return s_buckets.size(); }

    iterator begin() { return iterator(first_node(), this); }
    iterator end() { return iterator(nullptr, this); }
    const_iterator begin() const { return const_iterator(first_node(), this); }
    const_iterator end() const { return const_iterator(nullptr, this); }

    uint bktNumKey(const Key& key) const { return s_hash(key) % s_buckets.size(); }
    // Takes the bucket count as an argument so that resize can place nodes for the new array while
    // the old one is still installed.
    uint bkt_num(const Value& value, uint n) const { return s_hash(ExtractKey()(value)) % n; }

    iterator find(const Key& key) { return iterator(find_node(key), this); }
    const_iterator find(const Key& key) const { return const_iterator(find_node(key), this); }

    // Leaves the bucket count alone, so no node is relinked. The bool is false when the key was
    // already present; the stored value is then kept and the iterator points to it.
    std::pair<iterator, bool> insertUniqueNoresize(const Value& value) {
        uint b = bktNumKey(ExtractKey()(value));
        node*& head = s_buckets[b];
        for (node* n = head; n; n = n->next)
            if (EqualKey()(ExtractKey()(n->value), ExtractKey()(value))) return std::make_pair(iterator(n, this), false);
        // The node is complete before anything is linked, so a throwing copy leaves chain and
        // count unchanged.
        node* n = new_node(value);
        n->next = head;
        head = n;
        ++s_count;
        return std::make_pair(iterator(n, this), true);
    }

    std::pair<iterator, bool> insertUnique(const Value& value) {
        // Growth comes before the search, so even a duplicate can trigger it: with 193 elements in
        // 193 buckets, the hint 194 moves the table to 389.
        resize(grown_count());
        return insertUniqueNoresize(value);
    }

    // The returned reference stays valid across later growth, because nodes keep their addresses
    // until the table is cleared.
    Value& findOrInsert(const Value& value) {
        resize(grown_count());
        const Key& key = ExtractKey()(value);
        node*& head = s_buckets[bktNumKey(key)];
        for (node* n = head; n; n = n->next)
            if (EqualKey()(ExtractKey()(n->value), key)) return n->value;
        node* n = new_node(value);
        n->next = head;
        head = n;
        ++s_count;
        return n->value;
    }

    // Grows to the first prime not below hint; nodes are relinked, not copied.
    void resize(uint hint) {
        uint old = s_buckets.size();
        if (hint <= old) return;
        uint n = next_prime(hint);
        // Once the largest prime is in use, next_prime returns it again, and the chains simply get
        // longer.
        if (n <= old) return;
        resizable_array<node*> buckets(n, nullptr);
        for (uint b = 0; b < old; ++b) {
            node* first = s_buckets[b];
            while (first) {
                // The old head must advance before first->next is overwritten, or the rest of the
                // chain would be lost. Pushing at the front reverses nodes that share both their
                // old and new bucket, so iteration order can change.
                s_buckets[b] = first->next;
                uint nb = bkt_num(first->value, n);
                first->next = buckets[nb];
                buckets[nb] = first;
                first = s_buckets[b];
            }
        }
        s_buckets.swap(buckets);
    }

    void clear() {
        for (uint b = 0; b < s_buckets.size(); ++b) {
            node* n = s_buckets[b];
            while (n) {
                node* following = n->next;
                // Mirrors new_node: the value was built in raw storage, so its destructor runs by
                // hand before the storage is released.
                destroy(&n->value);
                ::operator delete(n);
                n = following;
            }
            s_buckets[b] = nullptr;
        }
        s_count = 0;
    }

    void construct(Value* p, const Value& value) { ::new (static_cast<void*>(p)) Value(value); }
    void destroy(Value* p) { p->~Value(); }

private:
    template <class, class, class, class, class, bool>
    friend class HashTableIteratorBase;

    // The result is at least 53, so the modulo never divides by zero.
    uint next_prime(uint n) const {
        for (uint i = 0; i < prime_count; ++i)
            if (s_primes[i] >= n) return s_primes[i];
        return s_primes[prime_count - 1];
    }

    // One more element than the count can name would wrap the growth hint.
    uint grown_count() const {
        if (s_count == 0xFFFFFFFFu) throw std::bad_alloc();
        return s_count + 1;
    }

    node* new_node(const Value& value) {
        node* n = static_cast<node*>(::operator new(sizeof(node)));
        try {
            construct(&n->value, value);
        } catch (...) {
            ::operator delete(n);
            throw;
        }
        n->next = nullptr;
        return n;
    }

    node* find_node(const Key& key) const {
        for (node* n = s_buckets[bktNumKey(key)]; n; n = n->next)
            if (EqualKey()(ExtractKey()(n->value), key)) return n;
        return nullptr;
    }

    node* first_node() const { return first_node_from(0); }

    node* first_node_from(uint b) const {
        for (uint n = s_buckets.size(); b < n; ++b)
            if (s_buckets[b]) return s_buckets[b];
        return nullptr;
    }

    node* next_node(node* n) const {
        if (n->next) return n->next;
        // Rehashes the key to learn the current bucket. After the last bucket the start index
        // equals the bucket count, the scan does not run, and null marks the end.
        return first_node_from(bkt_num(n->value, s_buckets.size()) + 1);
    }

    uint s_primes[prime_count];
    HashFunction s_hash;
    resizable_array<node*> s_buckets;
    uint s_count;
};

// The key is const inside the pair because changing it in place would leave the node in the wrong
// bucket.
template <class Key, class T, class HashFunction = hash<Key>, class EqualKey = equal_to<Key>>
class HashMap : public HashTable<std::pair<const Key, T>, Key, HashFunction, select1st<std::pair<const Key, T>>, EqualKey> {
    typedef HashTable<std::pair<const Key, T>, Key, HashFunction, select1st<std::pair<const Key, T>>, EqualKey> base;
    // std::equal_to would compare two names by their addresses.
    static_assert(!std::is_same<EqualKey, std::equal_to<char_ptr>>::value, "char_ptr keys need ostrale::equal_to<char_ptr>");

public:
    typedef Key key_type;
    typedef T mapped_type;
    explicit HashMap(uint n = 100, const HashFunction& hf = HashFunction()) : base(n, hf) {}
};

// The standard-style map of the analyses: find_or_insert makes a missing
// entry with a value-initialised (null) value.
template <class Key, class T, class HashFunction = hash<Key>, class EqualKey = equal_to<Key>>
class hash_map : public HashMap<Key, T, HashFunction, EqualKey> {
    typedef HashMap<Key, T, HashFunction, EqualKey> base;

public:
    explicit hash_map(uint n = 100, const HashFunction& hf = HashFunction()) : base(n, hf) {}
    // The temporary pair is built even when the key exists, but the result refers to the stored
    // pair, so writing its second member updates the map.
    typename base::value_type& find_or_insert(const Key& key) { return base::findOrInsert(typename base::value_type(key, T())); }
};

}  // namespace ostrale

#endif
