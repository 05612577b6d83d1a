// The kit's heap arrays: `array` (fixed size), `resizable_array` (a vector
// whose insert and reserve take exactly what is asked and whose push_back
// doubles) and `resizable_string` (plain elements, appends start at 16).
// Each owns its storage and its elements; copies are deep.
#ifndef OSTRALE_ARRAY_H
#define OSTRALE_ARRAY_H

#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "ostrale-assertion.h"
#include "ostrale-types.h"

namespace ostrale {

template <class T>
class array {
public:
    explicit array(uint n) : s_size(n), s_elements(new T[n]()) {}
    array(const array&) = delete;
    array& operator=(const array&) = delete;
    ~array() { delete[] s_elements; }

    uint size() const { return s_size; }
    T& operator[](uint i) {
        OSTRALE_CHECK(i < s_size, "../common/inc/ostrale-array");
        return s_elements[i];
    }
    const T& operator[](uint i) const {
        OSTRALE_CHECK(i < s_size, "../common/inc/ostrale-array");
        return s_elements[i];
    }

private:
    uint s_size;
    T* s_elements;
};

// Raw storage for growable arrays: c elements' bytes from the global array
// allocator; the elements are built in it by the owner.
template <class T>
inline T* allocate_elements(uint c) {
    return static_cast<T*>(::operator new[](sizeof(T) * static_cast<size_t>(c)));
}

template <class T>
inline void free_elements(T* p) {
    ::operator delete[](static_cast<void*>(p));
}

// Sizes are 32-bit; a growth that would not fit is an exhausted memory.
inline uint checked_sum(uint a, uint b) {
    if (b > 0xFFFFFFFFu - a) throw std::bad_alloc();
    return a + b;
}

template <class T>
inline bool is_within(const T* p, const T* first, const T* last) {
    return !std::less<const T*>()(p, first) && std::less<const T*>()(p, last);
}

template <class T>
class resizable_array {
public:
    resizable_array() : _First(nullptr), _Last(nullptr), _End(nullptr), _Storage(nullptr) {}

    resizable_array(uint n, const T& value) : resizable_array() {
        if (n == 0) return;
        T* p = allocate_elements<T>(n);
        try {
            _Fill(p, n, value);
        } catch (...) {
            free_elements(p);
            throw;
        }
        _First = _Storage = p;
        _Last = _End = p + n;
    }

    resizable_array(const resizable_array& other) : resizable_array() {
        const uint n = other.size();
        if (n == 0) return;
        T* p = allocate_elements<T>(n);
        try {
            _Copy(other._First, other._Last, p);
        } catch (...) {
            free_elements(p);
            throw;
        }
        _First = _Storage = p;
        _Last = _End = p + n;
    }

    ~resizable_array() {
        if (_Storage) {
            _Destroy(_First, _Last);
            free_elements(_Storage);
        }
    }

    resizable_array& operator=(const resizable_array& other) {
        if (this == &other) return *this;
        if (_Storage) {
            _Destroy(_First, _Last);
            _Last = _First;
        }
        const uint n = other.size();
        if (n > capacity()) {
            free_elements(_Storage);
            _First = _Last = _End = _Storage = nullptr;
            T* p = allocate_elements<T>(n);
            _First = _Last = _Storage = p;
            _End = p + n;
        }
        if (n) _Last = _Copy(other._First, other._Last, _First);
        return *this;
    }

    void swap(resizable_array& other) {
        std::swap(_First, other._First);
        std::swap(_Last, other._Last);
        std::swap(_End, other._End);
        std::swap(_Storage, other._Storage);
    }

    uint size() const { return _Storage ? static_cast<uint>(_Last - _First) : 0; }
    uint capacity() const { return _Storage ? static_cast<uint>(_End - _Storage) : 0; }
    T* begin() { return _First; }
    T* end() { return _Last; }
    const T* begin() const { return _First; }
    const T* end() const { return _Last; }

    T& operator[](uint i) {
        OSTRALE_CHECK(i < size(), "../common/inc/ostrale-array");
        return _First[i];
    }
    const T& operator[](uint i) const {
        OSTRALE_CHECK(i < size(), "../common/inc/ostrale-array");
        return _First[i];
    }

    // Grows the storage to exactly n elements; never shrinks.
    void reserve(uint n) {
        if (n == 0 || (_Storage && capacity() >= n)) return;
        T* p = allocate_elements<T>(n);
        const uint count = size();
        try {
            _Copy(_First, _Last, p);
        } catch (...) {
            free_elements(p);
            throw;
        }
        if (_Storage) {
            _Destroy(_First, _Last);
            free_elements(_Storage);
        }
        _First = _Storage = p;
        _Last = p + count;
        _End = p + n;
    }

    // Inserts n copies of value before _Pit, reserving exactly size() + n.
    // A position past the end, or n = 0, changes nothing.
    void insert(T* _Pit, uint n, const T& value) {
        if (n == 0 || _Pit > _Last) return;
        if (is_within<T>(&value, _First, _Last)) {
            const T copy(value);  // the storage may move before value is read
            insert(_Pit, n, copy);
            return;
        }
        const ptrdiff_t offset = _Pit - _First;
        reserve(checked_sum(size(), n));
        _Pit = _First + offset;
        OSTRALE_CHECK(_Last >= _Pit, "../common/inc/ostrale-array");
        const uint tail = static_cast<uint>(_Last - _Pit);
        T* const old_last = _Last;
        if constexpr (std::is_trivially_copyable<T>::value) {
            std::memmove(static_cast<void*>(_Pit + n), static_cast<const void*>(_Pit), tail * sizeof(T));
            _Fill(_Pit, n, value);
            _Last += n;
            return;
        }
        if (n > tail) {
            // New slots beyond the old end are constructed, old ones assigned.
            _Copy(_Pit, old_last, _Pit + n);
            try {
                _Fill(old_last, n - tail, value);
            } catch (...) {
                _Destroy(_Pit + n, old_last + n);
                throw;
            }
            _Last += n;
            for (T* p = _Pit; p != old_last; ++p) *p = value;
        } else {
            _Copy(old_last - n, old_last, old_last);
            _Last += n;
            for (T* from = old_last - n, *to = old_last; from != _Pit;) *--to = *--from;
            for (T* p = _Pit; p != _Pit + n; ++p) *p = value;
        }
    }

    T* insert(T* _Pit, const T& value) {
        const ptrdiff_t offset = _Pit - _First;
        insert(_Pit, 1, value);
        return _First + offset;
    }

    T* erase(T* first, T* last) {
        if (first < last && last <= _Last) {
            T* to = first;
            for (T* from = last; from != _Last; ++from, ++to) *to = *from;
            _Destroy(to, _Last);
            _Last = to;
        }
        return first;
    }

    void clear() { erase(_First, _Last); }

    void resize(uint n, const T& value) {
        if (_Storage && n < size())
            erase(_First + n, _Last);
        else
            insert(_Last, n - size(), value);
    }

    void push_back(const T& value) {
        if (_Last != _End) {
            ::new (static_cast<void*>(_Last)) T(value);
            ++_Last;
        } else {
            push_back_growing(value);
        }
    }

    static T* _Copy(const T* first, const T* last, T* dest) {
        if constexpr (std::is_trivially_copyable<T>::value) {
            const size_t n = static_cast<size_t>(last - first);
            if (n) std::memcpy(static_cast<void*>(dest), static_cast<const void*>(first), n * sizeof(T));
            return dest + n;
        }
        T* p = dest;
        try {
            for (; first != last; ++first, ++p) ::new (static_cast<void*>(p)) T(*first);
        } catch (...) {
            _Destroy(dest, p);
            throw;
        }
        return p;
    }

    static void _Fill(T* dest, uint n, const T& value) {
        T* p = dest;
        try {
            for (T* end = dest + n; p != end; ++p) ::new (static_cast<void*>(p)) T(value);
        } catch (...) {
            _Destroy(dest, p);
            throw;
        }
    }

    static void _Destroy(T* first, T* last) {
        if constexpr (!std::is_trivially_destructible<T>::value)
            for (; first != last; ++first) first->~T();
    }

private:
    // Doubles the capacity (the first append takes room for one). The new
    // element is built before the old storage goes, so value may be one of
    // the elements.
    void push_back_growing(const T& value) {
        const uint c = capacity();
        const uint count = size();
        const uint n = c ? checked_sum(c, c) : 1;
        T* p = allocate_elements<T>(n);
        try {
            ::new (static_cast<void*>(p + count)) T(value);
        } catch (...) {
            free_elements(p);
            throw;
        }
        try {
            _Copy(_First, _Last, p);
        } catch (...) {
            _Destroy(p + count, p + count + 1);
            free_elements(p);
            throw;
        }
        if (_Storage) {
            _Destroy(_First, _Last);
            free_elements(_Storage);
        }
        _First = _Storage = p;
        _Last = p + count + 1;
        _End = p + n;
    }

    T* _First;
    T* _Last;
    T* _End;
    T* _Storage;
};

// A growable string of plain elements (char, uchar, character) on the heap.
// No terminator is kept; a char string is NUL-terminated only when a NUL is
// appended.
template <class T>
class resizable_string {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "resizable_string holds plain elements");

public:
    resizable_string() : s_begin(nullptr), ptr_end(nullptr), s_capacity_end(nullptr), s_storage(nullptr) {}

    resizable_string(uint n, const T& value) : resizable_string() {
        if (n == 0) return;
        reserve(n);
        fill(s_begin, n, value);
        ptr_end = s_begin + n;
    }

    explicit resizable_string(const char* s) : resizable_string() { *this += s; }

    resizable_string(const resizable_string& other) : resizable_string() {
        const uint n = other.size();
        if (n == 0) return;
        reserve(n);
        ptr_end = copy(other.s_begin, other.ptr_end, s_begin);
    }

    resizable_string& operator=(const resizable_string& other) {
        if (this == &other) return *this;
        const uint n = other.size();
        if (s_storage) ptr_end = s_begin;
        reserve(n);
        if (n) ptr_end = copy(other.s_begin, other.ptr_end, s_begin);
        return *this;
    }

    ~resizable_string() {
        if (s_storage) free_elements(s_storage);
    }

    uint size() const { return s_storage ? static_cast<uint>(ptr_end - s_begin) : 0; }
    uint capacity() const { return s_storage ? static_cast<uint>(s_capacity_end - s_begin) : 0; }
    T* begin() { return s_begin; }
    T* end() { return ptr_end; }
    T* ptr() { return s_begin; }
    const T* begin() const { return s_begin; }
    const T* end() const { return ptr_end; }
    const T* ptr() const { return s_begin; }

    T& operator[](uint i) {
        OSTRALE_CHECK(i < size(), "../common/inc/ostrale-array");
        return s_begin[i];
    }
    const T& operator[](uint i) const {
        OSTRALE_CHECK(i < size(), "../common/inc/ostrale-array");
        return s_begin[i];
    }

    void reserve(uint n) {
        if (n == 0 || (s_storage && capacity() >= n)) return;
        T* p = allocate_elements<T>(n);
        const uint count = size();
        copy(s_begin, ptr_end, p);
        if (s_storage) free_elements(s_storage);
        s_begin = s_storage = p;
        ptr_end = p + count;
        s_capacity_end = p + n;
    }

    void insert(T* position, uint n, const T& value) {
        if (n == 0 || position > ptr_end) return;
        const T v = value;  // value may be an element, and the storage may move
        const ptrdiff_t offset = position - s_begin;
        reserve(checked_sum(size(), n));
        T* here = s_begin + offset;
        OSTRALE_CHECK(here <= ptr_end, "../common/inc/ostrale-array");
        std::memmove(static_cast<void*>(here + n), static_cast<const void*>(here),
                     static_cast<size_t>(ptr_end - here) * sizeof(T));
        fill(here, n, v);
        ptr_end += n;
    }

    void push_back(const T& value) {
        if (ptr_end == s_capacity_end) {
            const T v = value;
            const uint c = capacity();
            reserve(s_storage ? checked_sum(c, c) : 16);
            *ptr_end++ = v;
        } else {
            *ptr_end++ = value;
        }
    }

    resizable_string& operator+=(const char* s) {
        static_assert(std::is_same<T, char>::value, "byte strings only");
        for (; *s; ++s) push_back(*s);
        return *this;
    }

    T* erase(T* first, T* last) {
        if (first < last && last <= ptr_end) {
            std::memmove(static_cast<void*>(first), static_cast<const void*>(last),
                         static_cast<size_t>(ptr_end - last) * sizeof(T));
            ptr_end -= last - first;
        }
        return first;
    }

    void resize(uint n, const T& value) {
        if (s_storage && n < size())
            erase(s_begin + n, ptr_end);
        else
            insert(ptr_end, n - size(), value);
    }

    static void fill(T* p, uint n, const T& value) {
        for (T* end = p + n; p != end; ++p) ::new (static_cast<void*>(p)) T(value);
    }
    static T* copy(const T* first, const T* last, T* destination) {
        const size_t n = static_cast<size_t>(last - first);
        if (n) std::memcpy(static_cast<void*>(destination), static_cast<const void*>(first), n * sizeof(T));
        return destination + n;
    }
    static void destroy(T*, T*) {}

private:
    T* s_begin;
    T* ptr_end;
    T* s_capacity_end;
    T* s_storage;
};

}  // namespace ostrale

#endif
