// The kit's linked lists: `sequence` (arena nodes, the list of every segment
// and analysis structure), `list` (heap nodes, for elements that come and go
// during a long read) and `tree_member` (the two links of analysis trees).
#ifndef OSTRALE_LIST_H
#define OSTRALE_LIST_H

#include <new>
#include <utility>

#include "ostrale-assertion.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {

template <class T>
struct sequence_node {
    sequence_node* next;
    sequence_node* prev;
    T* value;  // a block of its own (arena or heap); null in the sentinel
};

// Link surgery shared by both lists.
template <class T>
inline sequence_node<T>* new_sentinel_node() {
    sequence_node<T>* s = new sequence_node<T>;
    s->next = s->prev = s;
    s->value = nullptr;
    return s;
}

template <class T>
inline void link_node_before(sequence_node<T>* position, sequence_node<T>* n) {
    n->next = position;
    n->prev = position->prev;
    position->prev->next = n;
    position->prev = n;
}

// Returns the node that followed n.
template <class T>
inline sequence_node<T>* unlink_node(sequence_node<T>* n) {
    sequence_node<T>* following = n->next;
    n->prev->next = following;
    following->prev = n->prev;
    return following;
}

// Adds to n the number of steps from first to last.
template <class Iterator>
inline void ostrale_distance(Iterator first, Iterator last, uint& n) {
    for (; first != last; ++first) ++n;
}

// A circular doubly linked list through a heap sentinel; element nodes and
// values live in an arena and are never freed one by one.
template <class T>
class sequence {
public:
    typedef sequence_node<T> node;
    class const_iterator;

    class iterator {
    public:
        iterator() : position(nullptr), owner(nullptr), arena(nullptr) {}
        iterator(const sequence_node<T>* p, suballocator& a, const sequence& s)
            : position(const_cast<node*>(p)), owner(const_cast<sequence*>(&s)), arena(&a) {}

        T& operator*() const { return *position->value; }
        T* operator->() const { return position->value; }
        iterator& operator++() { position = position->next; return *this; }
        iterator operator++(int) { iterator old = *this; position = position->next; return old; }
        iterator& operator--() { position = position->prev; return *this; }
        iterator operator--(int) { iterator old = *this; position = position->prev; return old; }
        bool operator==(const iterator& o) const { return position == o.position; }
        bool operator!=(const iterator& o) const { return position != o.position; }

        // Links a copy of value before this node; the iterator stays where it
        // is, so repeated calls leave the values in call order before it.
        void insert_before(const T& value) { link_node_before(position, make_node(*arena, value)); }
        // The sequence the iterator walks.
        sequence& container() const { return *owner; }

    private:
        friend class sequence;
        friend class const_iterator;
        node* position;
        sequence* owner;
        suballocator* arena;
    };

    class const_iterator {
    public:
        const_iterator() : position(nullptr), owner(nullptr) {}
        const_iterator(const iterator& it) : position(it.position), owner(it.owner) {}

        const T& operator*() const { return *position->value; }
        const T* operator->() const { return position->value; }
        const_iterator& operator++() { position = position->next; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; position = position->next; return old; }
        const_iterator& operator--() { position = position->prev; return *this; }
        const_iterator operator--(int) { const_iterator old = *this; position = position->prev; return old; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.position == b.position; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.position != b.position; }

    private:
        friend class sequence;
        const_iterator(const node* p, const sequence* s) : position(const_cast<node*>(p)), owner(s) {}
        node* position;
        const sequence* owner;
    };

    explicit sequence(suballocator& arena) : s_sentinel(new_sentinel_node<T>()), s_arena(&arena) {}

    sequence(const sequence& other) : s_sentinel(new_sentinel_node<T>()), s_arena(other.s_arena) {
        try {
            range_initialize(other.begin(), other.end());
        } catch (...) {
            clear();
            delete s_sentinel;
            throw;
        }
    }

    sequence& operator=(const sequence& other) {
        if (this == &other) return *this;
        iterator mine = begin();
        const_iterator theirs = other.begin();
        for (; mine != end() && theirs != other.end(); ++mine, ++theirs) *mine = *theirs;
        if (theirs != other.end())
            insert(end(), theirs, other.end());
        else
            erase(mine, end());
        return *this;
    }

    ~sequence() {
        clear();
        delete s_sentinel;
    }

    iterator begin() { return iterator(s_sentinel->next, *s_arena, *this); }
    iterator end() { return iterator(s_sentinel, *s_arena, *this); }
    const_iterator begin() const { return const_iterator(s_sentinel->next, this); }
    const_iterator end() const { return const_iterator(s_sentinel, this); }
    bool empty() const { return s_sentinel->next == s_sentinel; }
    suballocator& get_suballocator() const { return *s_arena; }

    T& back() {
        OSTRALE_CHECK(!empty(), "../common/inc/ostrale-list");
        return *s_sentinel->prev->value;
    }
    const T& back() const { return const_cast<sequence*>(this)->back(); }

    iterator insert(iterator position, const T& value) {
        node* n = make_node(*s_arena, value);
        link_node_before(position.position, n);
        return iterator(n, *s_arena, *this);
    }

    void insert(iterator position, const_iterator first, const_iterator last) {
        for (; first != last; ++first) insert(position, *first);
    }

    void push_back(const T& value) { insert(end(), value); }

    // Links before position a value built in place from args: for a value
    // whose own lists must be made on this sequence's arena, not copied onto
    // the arena of the value it is made from.
    template <class... Args>
    iterator emplace(iterator position, Args&&... args) {
        node* n = static_cast<node*>(s_arena->allocate(sizeof(node)));
        T* v = static_cast<T*>(s_arena->allocate(sizeof(T)));
        ::new (static_cast<void*>(v)) T(std::forward<Args>(args)...);
        n->value = v;
        link_node_before(position.position, n);
        return iterator(n, *s_arena, *this);
    }

    iterator erase(iterator position) {
        node* n = position.position;
        OSTRALE_CHECK(n != s_sentinel, "../common/inc/ostrale-list");
        node* following = unlink_node(n);
        s_arena->destroy(n->value);
        return iterator(following, *s_arena, *this);
    }

    iterator erase(iterator first, iterator last) {
        while (first != last) first = erase(first);
        return last;
    }

    void clear() {
        for (node* n = s_sentinel->next; n != s_sentinel; n = n->next) s_arena->destroy(n->value);
        s_sentinel->next = s_sentinel->prev = s_sentinel;
    }

    // The three operations below are for sequences of texts: they order by
    // text::operator< (shorter first) and compare by text::operator==.
    static iterator get_smallest(iterator first, iterator last) {
        iterator smallest = first;
        if (first == last) return smallest;
        for (++first; first != last; ++first)
            if (*first < *smallest) smallest = first;
        return smallest;
    }

    // Selection by swapping value pointers: nodes stay where they are and no
    // text is copied.
    static void insertion_sort(iterator first, iterator last) {
        uint n = 0;
        ostrale_distance(first, last, n);
        if (n < 2) return;
        for (; first.position->next != last.position; ++first) {
            iterator smallest = get_smallest(first, last);
            T* v = first.position->value;
            first.position->value = smallest.position->value;
            smallest.position->value = v;
        }
    }

    // Collapses runs of adjacent equal values to their first element.
    static void unique(iterator first, iterator last) {
        uint n = 0;
        ostrale_distance(first, last, n);
        if (n < 2) return;
        node* current = first.position;
        node* successor = current->next;
        while (successor != last.position) {
            if (*successor->value == *current->value) {
                current->next = successor->next;
                successor->next->prev = current;
            } else {
                current = successor;
            }
            successor = current->next;
        }
    }

private:
    // Node first, then the value block; a throwing copy leaves both blocks
    // abandoned in the arena and links nothing.
    static node* make_node(suballocator& arena, const T& value) {
        node* n = static_cast<node*>(arena.allocate(sizeof(node)));
        T* v = static_cast<T*>(arena.allocate(sizeof(T)));
        arena.construct(v, value);
        n->value = v;
        return n;
    }

    void range_initialize(const_iterator first, const_iterator last) {
        for (; first != last; ++first) push_back(*first);
    }

    node* s_sentinel;
    suballocator* s_arena;
};

template <class T>
bool operator==(const sequence<T>& a, const sequence<T>& b) {
    typename sequence<T>::const_iterator i = a.begin(), j = b.begin();
    for (; i != a.end() && j != b.end(); ++i, ++j)
        if (!(*i == *j)) return false;
    return i == a.end() && j == b.end();
}

// A circular doubly linked list whose sentinel, nodes and values are separate
// heap objects, freed as their elements are erased.
template <class T>
class list {
    typedef sequence_node<T> node;

public:
    class iterator {
    public:
        iterator() : position(nullptr), owner(nullptr) {}
        T& operator*() const { return *position->value; }
        T* operator->() const { return position->value; }
        iterator& operator++() { position = position->next; return *this; }
        iterator& operator--() { position = position->prev; return *this; }
        bool operator==(const iterator& o) const { return position == o.position; }
        bool operator!=(const iterator& o) const { return position != o.position; }

    private:
        friend class list;
        iterator(node* p, list* l) : position(p), owner(l) {}
        node* position;
        list* owner;
    };

    list() : s_sentinel(new_sentinel_node<T>()) {}
    list(const list&) = delete;
    list& operator=(const list&) = delete;
    ~list() {
        clear();
        delete s_sentinel;
    }

    iterator begin() { return iterator(s_sentinel->next, this); }
    iterator end() { return iterator(s_sentinel, this); }
    bool empty() const { return s_sentinel->next == s_sentinel; }

    iterator insert(iterator position, const T& value) {
        node* n = new node;
        try {
            n->value = new T(value);
        } catch (...) {
            delete n;
            throw;
        }
        link_node_before(position.position, n);
        return iterator(n, this);
    }

    void push_back(const T& value) { insert(end(), value); }

    void pop_back() {
        OSTRALE_CHECK(!empty(), "../common/inc/ostrale-list");
        erase(iterator(s_sentinel->prev, this));
    }

    iterator erase(iterator position) {
        node* n = position.position;
        OSTRALE_CHECK(n != s_sentinel, "../common/inc/ostrale-list");
        node* following = unlink_node(n);
        delete n->value;
        delete n;
        return iterator(following, this);
    }

    void clear() {
        node* n = s_sentinel->next;
        while (n != s_sentinel) {
            node* following = n->next;
            delete n->value;
            delete n;
            n = following;
        }
        s_sentinel->next = s_sentinel->prev = s_sentinel;
    }

private:
    node* s_sentinel;
};

// The next and alternative links that come first in terms and sentences:
// next leads on within one reading, alternative to another reading of the
// same stretch; a null link ends the chain.
template <class T>
class tree_member {
public:
    tree_member() : s_next(nullptr), s_alternative(nullptr) {}
    tree_member(const T* next, const T* alternative) : s_next(next), s_alternative(alternative) {}

    const T* next() const { return s_next; }
    T* next() { return const_cast<T*>(s_next); }
    const T* alternative() const { return s_alternative; }
    T* alternative() { return const_cast<T*>(s_alternative); }
    void set_next(const T* next) { s_next = next; }
    void set_alternative(const T* alternative) { s_alternative = alternative; }

private:
    const T* s_next;
    const T* s_alternative;
};

}  // namespace ostrale

#endif
