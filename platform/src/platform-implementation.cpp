// The platform's construction and destruction, the serialized accessor, the
// two steps of the shared cache and the reset that empties every table.
#include "ostrale-platform-implementation.h"

#include <cstdio>
#include <cstring>

#include "ostrale-language-encoding.h"

namespace ostrale {

// --- serialized_resource_accessor ---------------------------------------------------

byte_stream_interface* serialized_resource_accessor::get(const resource_spec_interface& spec, const char* language,
                                                         const char* identifier) {
    lock_acquisition hold(s_lock);
    return s_accessor.get(spec, language, identifier);
}

void serialized_resource_accessor::deallocate_byte_stream(byte_stream_interface* stream) {
    lock_acquisition hold(s_lock);
    s_accessor.deallocate_byte_stream(stream);
}

const char* serialized_resource_accessor::get_spec_identification(const resource_spec_interface& spec,
                                                                  const char* language, const char* identifier) {
    lock_acquisition hold(s_lock);
    return s_accessor.get_spec_identification(spec, language, identifier);
}

// --- platform_implementation --------------------------------------------------------

platform_implementation::platform_implementation(memory_allocator_interface& allocator,
                                                 resource_accessor_interface& accessor,
                                                 platform_threading_option option)
    : c_version("3.5.0.6"),
      c_allocator(allocator),
      c_accessor(accessor, option == platform_threading_enabled),
      c_cache_arena(1024, 2.0f),
      c_shared_cache(0, res_spec_pointer::hasher(), std::equal_to<res_spec_pointer>(), c_cache_arena),
      c_fsm_lexicon_arena(1024, 2.0f),
      c_fsm_lexicon_pool(0, res_spec_pointer::hasher(), std::equal_to<res_spec_pointer>(), c_fsm_lexicon_arena),
      c_lexicon_arena(1024, 2.0f),
      c_lexicon_pool(0, lex_spec_pointer::hasher(), std::equal_to<lex_spec_pointer>(), c_lexicon_arena),
      c_hmm_activation_arena(1024, 2.0f),
      c_hmm_activation_pool(0, res_spec_pointer::hasher(), std::equal_to<res_spec_pointer>(), c_hmm_activation_arena),
      c_cha_lexicon_arena(1024, 2.0f),
      c_cha_lexicon_pool(0, lex_spec_pointer::hasher(), std::equal_to<lex_spec_pointer>(), c_cha_lexicon_arena),
      c_language_encoding_arena(1024, 2.0f),
      c_language_encoding_cache(0, res_spec_pointer::hasher(), std::equal_to<res_spec_pointer>(),
                                c_language_encoding_arena),
      c_threading(option == platform_threading_enabled),
      c_shared_cache_lock(c_threading),
      c_fsm_lexicon_lock(c_threading),
      c_lexicon_lock(c_threading),
      c_hmm_activation_lock(c_threading),
      c_cha_lexicon_lock(c_threading),
      c_language_encoding_lock(c_threading),
      c_default_map(nullptr),
      c_default_map_cached(false) {
    c_default_map = new default_language_encoding_map(*this);
}

platform_implementation::~platform_implementation() {
    reset_all_cache();
    if (!c_default_map_cached) delete c_default_map;
    c_default_map = nullptr;
}

const language_encoding_map* platform_implementation::get_language_encoding_map() const { return c_default_map; }

void platform_implementation::reset_all_cache() {
    // Users before what they use: a lexicon hands its borrowed finite-state
    // and CJK lexicons back while those pools still hold their entries.
    delete_pool(c_lexicon_pool);
    delete_pool(c_cha_lexicon_pool);
    delete_pool(c_fsm_lexicon_pool);
    delete_pool(c_hmm_activation_pool);

    // The default map may stand under several keys; it goes once.
    bool default_deleted = false;
    for (auto& entry : c_language_encoding_cache) {
        cache_element_interface* element = entry.second;
        entry.second = nullptr;
        if (element == c_default_map) {
            if (default_deleted) continue;
            default_deleted = true;
        }
        delete element;
    }
    if (c_default_map_cached) {
        // The cache held the default map: make a fresh one so that the
        // platform stays usable after a reset.
        c_default_map = nullptr;
        c_default_map_cached = false;
        c_language_encoding_cache.clear();
        c_default_map = new default_language_encoding_map(*this);
    }
    for (auto& entry : c_shared_cache) {
        delete entry.second;
        entry.second = nullptr;
    }

    c_lexicon_pool.clear();
    c_cha_lexicon_pool.clear();
    c_fsm_lexicon_pool.clear();
    c_hmm_activation_pool.clear();
    c_language_encoding_cache.clear();
    c_shared_cache.clear();
}

const cache_element_interface* platform_implementation::lookup_in_cache(const resource_spec_interface& spec,
                                                                        const char* language,
                                                                        const char* identifier) {
    if (const cache_element_interface* found =
            lookup_in_cache(res_spec_pointer(key_names::borrow(), spec, &c_allocator, language, identifier)))
        return found;
    // A spec whose copy names nothing is stored under a key without spec,
    // which only an owning key can match.
    res_spec_pointer owned(&spec, &c_allocator, language, identifier);
    return owned.has_spec() ? nullptr : lookup_in_cache(owned);
}

const cache_element_interface* platform_implementation::find_cached(const resource_spec_interface& spec,
                                                                    const char* language, const char* identifier) {
    rw_lock_reading hold(c_shared_cache_lock);
    return lookup_in_cache(res_spec_pointer(key_names::borrow(), spec, &c_allocator, language, identifier));
}

const cache_element_interface* platform_implementation::lookup_in_cache(const res_spec_pointer& key) const {
    cache_map::const_iterator found = c_shared_cache.find(key);
    return found == c_shared_cache.end() ? nullptr : found->second;
}

const cache_element_interface* platform_implementation::update_cache(cache_element_interface* element,
                                                                     const resource_spec_interface& spec,
                                                                     const char* language, const char* identifier) {
    res_spec_pointer key(&spec, &c_allocator, language, identifier);
    c_shared_cache.emplace(key, element);
    return element;
}

const cache_element_interface* platform_implementation::insert_or_discard(cache_element_interface* built,
                                                                          const resource_spec_interface& spec,
                                                                          const char* language,
                                                                          const char* identifier) {
    try {
        return update_cache(built, spec, language, identifier);
    } catch (...) {
        delete built;
        throw;
    }
}

std::string platform_implementation::address_of(const void* p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return buffer;
}

char* platform_implementation::copy_str(suballocator& arena, const char* s) {
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(arena.allocate(static_cast<uint>(n)));
    std::memcpy(copy, s, n);
    return copy;
}

platform_interface* make_platform(memory_allocator_interface& allocator, resource_accessor_interface& accessor,
                                  platform_threading_option option) {
    return new platform_implementation(allocator, accessor, option);
}

void delete_platform(platform_interface* platform) { delete platform; }

}  // namespace ostrale
