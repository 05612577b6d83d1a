// The kit's resource manager: loads each immutable resource once into a
// shared cache, lends objects with working state from pools, and guards
// every table with its own lock.
//
// Lock order (outer to inner): lexicon pool; CJK-lexicon or finite-state
// lexicon pool; tagger-workspace pool; shared cache; language-encoding
// configurations; accessor. No lock is re-entered.
#ifndef OSTRALE_PLATFORM_IMPLEMENTATION_H
#define OSTRALE_PLATFORM_IMPLEMENTATION_H

#include <functional>
#include <string>
#include <unordered_map>

#include "ostrale-file-access.h"
#include "ostrale-lock.h"
#include "ostrale-platform-interface.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-resource-spec.h"
#include "ostrale-segment.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"
#include "ostrale-thread-annotations.h"
#include "ostrale-vector.h"

namespace ostrale {

// Resources of the lexicon, analysis and CJK areas, loaded and lent here.
class fsmindex;
class fsm_lexicon;
class lexicon;
class cha_lexicon;
class hmm_network;
class hmm_activation;
class dictionary;
class cj_dictionary;
class pat_index;
class tag_table;
class matrix_table;
class conjugation_table;
// Configurations read from markup configuration files.
class html_config;
class plaintext_config;
class langid_config;
class frequency_file;
class wordseg_config;
class unsupported_config;
class analysis_markup_config;
class analysis_language_config;
class language_encoding_map;
class default_language_encoding_map;

// Every call into the host's accessor runs under the accessor lock, which
// is held for the host call only.
class serialized_resource_accessor {
public:
    serialized_resource_accessor(resource_accessor_interface& accessor, bool enabled)
        : s_lock(enabled), s_accessor(accessor) {}

    byte_stream_interface* get(const resource_spec_interface& spec, const char* language, const char* identifier);
    void deallocate_byte_stream(byte_stream_interface* stream);
    const char* get_spec_identification(const resource_spec_interface& spec, const char* language,
                                        const char* identifier);

private:
    lock s_lock;
    resource_accessor_interface& s_accessor OSTRALE_GUARDED_BY(s_lock);
};

class platform_implementation : public platform_interface {
public:
    // The tag delimiters handed to every finite-state index and dictionary.
    static const uint tag_open = 0xFFFFFFFEu;
    static const uint tag_close = 0xFFFFFFFFu;

    platform_implementation(memory_allocator_interface& allocator, resource_accessor_interface& accessor,
                            platform_threading_option option);
    platform_implementation(const platform_implementation&) = delete;
    platform_implementation& operator=(const platform_implementation&) = delete;
    ~platform_implementation() override;

    const char* software_version() const override { return c_version; }
    memory_allocator_interface& get_memory_allocator() const override { return c_allocator; }
    platform_interface& get_implementation() override { return *this; }

    const char* get_spec_identification(const resource_spec_interface& spec, const char* language,
                                        const char* identifier) {
        return c_accessor.get_spec_identification(spec, language, identifier);
    }

    // --- shared-cache getters of the configuration files -----------------------------
    const html_config& get_html_config(const resource_spec_interface& spec, const char* language,
                                       const char* identifier);
    const plaintext_config& get_plaintext_config(const resource_spec_interface& spec, const char* language,
                                                 const char* identifier);
    const langid_config& get_langid_config(const resource_configuration_interface& configuration,
                                           const resource_spec_interface& spec, const char* language,
                                           const char* identifier);
    const frequency_file& get_frequency_file(const resource_spec_interface& spec, const char* language,
                                             const char* identifier);
    const wordseg_config& get_wordseg_config(const resource_spec_interface& spec, const char* language,
                                             const char* identifier);
    const unsupported_config& get_unsupported_config(const resource_spec_interface& spec, const char* language,
                                                     const char* identifier);
    const analysis_markup_config& get_analysis_markup_config(const resource_spec_interface& spec, const char* language,
                                                             const char* identifier);
    const analysis_language_config& get_analysis_language_config(const resource_spec_interface& spec,
                                                                 const char* language, const char* identifier);

    // The name map read from the configuration's language-encoding file,
    // cached under its own lock; the built-in map when the file cannot be had.
    const language_encoding_map& get_language_encoding_config(const resource_spec_interface& spec, const char* language,
                                                              const char* identifier);
    // The built-in map; takes no lock and loads nothing.
    const language_encoding_map* get_language_encoding_map() const;

    // --- shared-cache getters of the lexicon, analysis and CJK resources ---------
    // Each getter below is a template over the resource class, instantiated
    // where that class is known, beside a plain overload for the kit's own
    // class that callers reach by default; the plain overloads are defined
    // with the subsystem of their class (lexicons, tagger, CJK morphology).
    const fsmindex& get_fsmindex(const resource_spec_interface& spec, const char* language, const char* identifier);
    const hmm_network& get_hmm_network(const resource_spec_interface& spec, const char* language,
                                       const char* identifier);
    const dictionary& get_dictionary(const resource_spec_interface& spec, const char* language, const char* identifier);
    const cj_dictionary& get_cj_dictionary(const tag_table& tags, const matrix_table& matrix,
                                           const resource_spec_interface& spec, const char* language,
                                           const char* identifier);
    const pat_index& get_pat_index(const resource_spec_interface& spec, const resource_spec_interface& second,
                                   const char* language, const char* identifier);
    const tag_table& get_tag_table(const resource_spec_interface& spec, const char* language, const char* identifier);
    const matrix_table& get_matrix_table(const resource_spec_interface& spec, const resource_spec_interface& second,
                                         const char* language, const char* identifier);
    const conjugation_table& get_conjugation_table(const resource_spec_interface& spec, const char* language,
                                                   const char* identifier);
    fsm_lexicon& get_fsm_lexicon(const resource_spec_interface& spec, const char* language, const char* identifier);
    void release_fsm_lexicon(fsm_lexicon& instance, const resource_spec_interface& spec, const char* language,
                             const char* identifier);
    hmm_activation& get_hmm_activation(const resource_spec_interface& spec, const char* language,
                                       const char* identifier);
    void release_hmm_activation(const hmm_activation& instance, const resource_spec_interface& spec,
                                const char* language, const char* identifier);
    lexicon& get_lexicon(const lexicon_spec& spec, const char* language, const char* identifier, bool flag);
    lexicon& get_one_word_stemmer_lexicon(const resource_configuration_interface& configuration,
                                          const lexicon_spec& spec, const char* language, const char* identifier,
                                          bool flag);
    void release_lexicon(lexicon& instance);
    void release_lexicon_spec_lexicon(lexicon& instance);
    cha_lexicon& get_cha_lexicon(const resource_configuration_interface& configuration, const lexicon_spec& spec,
                                 const char* language, const char* identifier);
    void release_cha_lexicon(cha_lexicon& instance);

    template <class Index = fsmindex>
    const Index& get_fsmindex(const resource_spec_interface& spec, const char* language, const char* identifier) {
        return get_stream_resource<Index>(
            spec, language, identifier, [this, &spec, language, identifier](byte_stream_interface& stream) {
                return new Index(c_allocator, stream, get_spec_identification(spec, language, identifier),
                                 character(tag_open), character(tag_close));
            });
    }

    template <class Network = hmm_network>
    const Network& get_hmm_network(const resource_spec_interface& spec, const char* language, const char* identifier) {
        return get_stream_resource<Network>(
            spec, language, identifier, [this, &spec, language, identifier](byte_stream_interface& stream) {
                return new Network(c_allocator, stream, get_spec_identification(spec, language, identifier));
            });
    }

    template <class Dictionary = dictionary>
    const Dictionary& get_dictionary(const resource_spec_interface& spec, const char* language,
                                     const char* identifier) {
        return get_stream_resource<Dictionary>(spec, language, identifier, [this, language](byte_stream_interface& s) {
            return loaded(new Dictionary(*this, character(tag_open), character(tag_close)), s, language);
        });
    }

    template <class Dictionary = cj_dictionary, class Tags = tag_table, class Matrix = matrix_table>
    const Dictionary& get_cj_dictionary(const Tags& tags, const Matrix& matrix, const resource_spec_interface& spec,
                                        const char* language, const char* identifier) {
        return get_stream_resource<Dictionary>(
            spec, language, identifier, [this, &tags, &matrix, language](byte_stream_interface& s) {
                return loaded(new Dictionary(*this, tags, matrix, character(tag_open), character(tag_close)), s,
                              language);
            });
    }

    // Path kind: the object opens its files by the identifications; the
    // entry is keyed by the first spec alone.
    template <class Index = pat_index>
    const Index& get_pat_index(const resource_spec_interface& spec, const resource_spec_interface& second,
                               const char* language, const char* identifier) {
        return get_path_resource<Index>(spec, language, identifier, [&] {
            const char* first_path = get_spec_identification(spec, language, identifier);
            return new Index(get_spec_identification(second, language, identifier), first_path);
        });
    }

    template <class Tags = tag_table>
    const Tags& get_tag_table(const resource_spec_interface& spec, const char* language, const char* identifier) {
        return get_path_resource<Tags>(spec, language, identifier, [&] {
            return new Tags(get_spec_identification(spec, language, identifier), language);
        });
    }

    template <class Matrix = matrix_table>
    const Matrix& get_matrix_table(const resource_spec_interface& spec, const resource_spec_interface& second,
                                   const char* language, const char* identifier) {
        return get_path_resource<Matrix>(spec, language, identifier, [&] {
            const char* first_path = get_spec_identification(spec, language, identifier);
            return new Matrix(first_path, get_spec_identification(second, language, identifier));
        });
    }

    template <class Table = conjugation_table>
    const Table& get_conjugation_table(const resource_spec_interface& spec, const char* language,
                                       const char* identifier) {
        return get_path_resource<Table>(spec, language, identifier, [&] {
            return new Table(get_spec_identification(spec, language, identifier), language);
        });
    }

    // --- pools of lent instances ----------------------------------------------------------
    template <class Fsm = fsm_lexicon, class Index = fsmindex>
    Fsm& get_fsm_lexicon(const resource_spec_interface& spec, const char* language, const char* identifier) {
        lock_acquisition hold(c_fsm_lexicon_lock);
        res_spec_pointer key(&spec, &c_allocator, language, identifier);
        return lend<Fsm>(c_fsm_lexicon_pool, key, [&] {
            return new Fsm(c_allocator, get_fsmindex<Index>(spec, language, identifier), 1024, 1024, 100);
        });
    }

    template <class Fsm = fsm_lexicon>
    void release_fsm_lexicon(Fsm& instance, const resource_spec_interface& spec, const char* language,
                             const char* identifier) {
        lock_acquisition hold(c_fsm_lexicon_lock);
        give_back_lent(c_fsm_lexicon_pool, spec, language, identifier, &instance, hold,
                       "fsm_lexicon is already closed: assertion failed (!((*i).second.second)) in platform", [&] {
                           return quoted("Unable to close fsm_lexicon ",
                                         get_spec_identification(spec, language, identifier));
                       });
    }

    template <class Activation = hmm_activation, class Network = hmm_network>
    Activation& get_hmm_activation(const resource_spec_interface& spec, const char* language, const char* identifier) {
        lock_acquisition hold(c_hmm_activation_lock);
        res_spec_pointer key(&spec, &c_allocator, language, identifier);
        return lend<Activation>(c_hmm_activation_pool, key,
                                [&] { return new Activation(get_hmm_network<Network>(spec, language, identifier)); });
    }

    template <class Activation = hmm_activation>
    void release_hmm_activation(const Activation& instance, const resource_spec_interface& spec, const char* language,
                                const char* identifier) {
        lock_acquisition hold(c_hmm_activation_lock);
        give_back_lent(c_hmm_activation_pool, spec, language, identifier, &instance, hold,
                       "hmm_activation is already closed: assertion failed (!((*i).second.second)) in platform", [&] {
                           return quoted("Unable to release hmm_activation ",
                                         get_spec_identification(spec, language, identifier));
                       });
    }

    // Lexicons of both getters share one pool and one key: the
    // configuration and the flags are not part of it.
    template <class Lexicon = lexicon>
    Lexicon& get_lexicon(const lexicon_spec& spec, const char* language, const char* identifier, bool flag) {
        lock_acquisition hold(c_lexicon_lock);
        lex_spec_pointer key(&spec, &c_allocator, language, identifier);
        return lend<Lexicon>(c_lexicon_pool, key, [&] {
            return new Lexicon(*this, spec, language, identifier,
                               static_cast<const resource_configuration_interface*>(nullptr), false, flag);
        });
    }

    template <class Lexicon = lexicon>
    Lexicon& get_one_word_stemmer_lexicon(const resource_configuration_interface& configuration,
                                          const lexicon_spec& spec, const char* language, const char* identifier,
                                          bool flag) {
        lock_acquisition hold(c_lexicon_lock);
        lex_spec_pointer key(&spec, &c_allocator, language, identifier);
        return lend<Lexicon>(c_lexicon_pool, key, [&] {
            return new Lexicon(*this, spec, language, identifier, &configuration, flag, false);
        });
    }

    // The pool key is rebuilt from the lexicon's own spec, language and
    // identifier (get_lexicon_spec, get_language, get_identifier).
    template <class Lexicon = lexicon>
    void release_lexicon(Lexicon& instance) {
        release_lexicon_spec_lexicon<Lexicon>(instance);
    }

    template <class Lexicon = lexicon>
    void release_lexicon_spec_lexicon(Lexicon& instance) {
        lock_acquisition hold(c_lexicon_lock);
        lex_spec_pointer key(&instance.get_lexicon_spec(), &c_allocator, instance.get_language(),
                             instance.get_identifier());
        give_back(c_lexicon_pool, key, &instance, hold,
                  "lexicon is already closed: assertion failed (!((*i).second.second)) in platform", [&] {
                      return quoted("Unable to release lexicon ", address_of(&instance.get_lexicon_spec()).c_str());
                  });
    }

    template <class Lexicon = cha_lexicon>
    Lexicon& get_cha_lexicon(const resource_configuration_interface& configuration, const lexicon_spec& spec,
                             const char* language, const char* identifier) {
        lock_acquisition hold(c_cha_lexicon_lock);
        lex_spec_pointer key(&spec, &c_allocator, language, identifier);
        return lend<Lexicon>(c_cha_lexicon_pool, key,
                             [&] { return new Lexicon(*this, spec, language, identifier, configuration); });
    }

    template <class Lexicon = cha_lexicon>
    void release_cha_lexicon(Lexicon& instance) {
        lock_acquisition hold(c_cha_lexicon_lock);
        lex_spec_pointer key(&instance.get_lexicon_spec(), &c_allocator, instance.get_language(),
                             instance.get_identifier());
        give_back(c_cha_lexicon_pool, key, &instance, hold,
                  "lexicon is already closed: assertion failed (!((*i).second.second)) in platform", [&] {
                      return quoted("Unable to release chasen lexicon ",
                                    address_of(&instance.get_lexicon_spec()).c_str());
                  });
    }

    // Deletes every lent and free instance and every cached resource, users
    // before what they use. Takes no lock: nothing else may run meanwhile.
    void reset_all_cache() OSTRALE_NO_THREAD_SAFETY_ANALYSIS;

    // A NUL-terminated copy of s in the arena.
    static char* copy_str(suballocator& arena, const char* s);

    // A hit of the shared cache: it takes the cache's lock for reading, so
    // hits of many threads go on at once, and looks up with a borrowed key,
    // allocating nothing. A miss (null) goes on under the lock for writing,
    // which looks up again before it loads: one load per key.
    const cache_element_interface* find_cached(const resource_spec_interface& spec, const char* language,
                                               const char* identifier);

    // --- the two steps of the shared cache (the caller holds its lock for
    // writing; a lookup may also run under it for reading) ---------------------
    // Allocates only on a miss.
    const cache_element_interface* lookup_in_cache(const resource_spec_interface& spec, const char* language,
                                                   const char* identifier) OSTRALE_REQUIRES(c_shared_cache_lock);
    const cache_element_interface* update_cache(cache_element_interface* element, const resource_spec_interface& spec,
                                                const char* language, const char* identifier)
        OSTRALE_REQUIRES(c_shared_cache_lock);
    // The lookup by a key built beforehand.
    const cache_element_interface* lookup_in_cache(const res_spec_pointer& key) const
        OSTRALE_REQUIRES_SHARED(c_shared_cache_lock);

    // Shared-cache getter of the byte-stream kind: make builds the element
    // from the accessor's stream, which is handed back afterwards.
    template <class T, class Make>
    const T& get_stream_resource(const resource_spec_interface& spec, const char* language, const char* identifier,
                                 Make make) {
        if (const cache_element_interface* found = find_cached(spec, language, identifier)) return as<T>(found);
        rw_lock_writing hold(c_shared_cache_lock);
        if (const cache_element_interface* found = lookup_in_cache(spec, language, identifier)) return as<T>(found);
        byte_stream_interface* stream = c_accessor.get(spec, language, identifier);
        T* built;
        try {
            built = make(*stream);
        } catch (...) {
            c_accessor.deallocate_byte_stream(stream);
            throw;
        }
        c_accessor.deallocate_byte_stream(stream);
        return as<T>(insert_or_discard(built, spec, language, identifier));
    }

    // Shared-cache getter of the path kind: make opens its files itself.
    template <class T, class Make>
    const T& get_path_resource(const resource_spec_interface& spec, const char* language, const char* identifier,
                               Make make) {
        if (const cache_element_interface* found = find_cached(spec, language, identifier)) return as<T>(found);
        rw_lock_writing hold(c_shared_cache_lock);
        if (const cache_element_interface* found = lookup_in_cache(spec, language, identifier)) return as<T>(found);
        return as<T>(insert_or_discard(make(), spec, language, identifier));
    }

    // Shared-cache getter of the markup-configuration kind: the file is read
    // through the strict markup generator in the given encoding, and every
    // segment is handed to read in file order.
    typedef std::function<cache_element_interface*(const char* identification)> config_maker;
    typedef std::function<void(cache_element_interface& element, const segment_interface& segment)> config_reader;
    const cache_element_interface& get_markup_config(const resource_spec_interface& spec, const char* language,
                                                     const char* identifier, const char* encoding,
                                                     const config_maker& make, const config_reader& read);

    // The number of entries of each table, for tests and diagnostics; read
    // without the table's lock, so only while no other thread changes it.
    uint cache_size() const OSTRALE_NO_THREAD_SAFETY_ANALYSIS { return static_cast<uint>(c_shared_cache.size()); }
    uint pool_size_fsm_lexicon() const OSTRALE_NO_THREAD_SAFETY_ANALYSIS {
        return static_cast<uint>(c_fsm_lexicon_pool.size());
    }
    uint pool_size_lexicon() const OSTRALE_NO_THREAD_SAFETY_ANALYSIS {
        return static_cast<uint>(c_lexicon_pool.size());
    }
    uint pool_size_hmm_activation() const OSTRALE_NO_THREAD_SAFETY_ANALYSIS {
        return static_cast<uint>(c_hmm_activation_pool.size());
    }
    uint pool_size_cha_lexicon() const OSTRALE_NO_THREAD_SAFETY_ANALYSIS {
        return static_cast<uint>(c_cha_lexicon_pool.size());
    }
    bool threading() const { return c_threading; }

private:
    // A pooled instance, its destruction (the instance's class is known only
    // where it was built) and whether it is free.
    struct pool_entry {
        void* instance;
        void (*destroy)(void*);
        bool free;
    };

    template <class Key>
    using pool_map = std::unordered_multimap<Key, pool_entry, typename Key::hasher, std::equal_to<Key>,
                                             arena_allocator<std::pair<const Key, pool_entry>>>;
    typedef std::unordered_map<res_spec_pointer, cache_element_interface*, res_spec_pointer::hasher,
                               std::equal_to<res_spec_pointer>,
                               arena_allocator<std::pair<const res_spec_pointer, cache_element_interface*>>>
        cache_map;

    template <class T>
    static const T& as(const cache_element_interface* element) {
        const T* typed = dynamic_cast<const T*>(element);
        if (!typed)
            throw internal_assertion_failure("assertion failed (cached element of the expected type) in platform");
        return *typed;
    }

    template <class T>
    static T* loaded(T* built, byte_stream_interface& stream, const char* language) {
        try {
            built->load_entries(stream, language);
        } catch (...) {
            delete built;
            throw;
        }
        return built;
    }

    // Inserts what was built; a failing insertion frees it.
    const cache_element_interface* insert_or_discard(cache_element_interface* built,
                                                     const resource_spec_interface& spec, const char* language,
                                                     const char* identifier) OSTRALE_REQUIRES(c_shared_cache_lock);

    template <class T, class Key, class Make>
    T& lend(pool_map<Key>& pool, const Key& key, Make make) {
        auto range = pool.equal_range(key);
        for (auto i = range.first; i != range.second; ++i)
            if (i->second.free) {
                i->second.free = false;
                return *static_cast<T*>(i->second.instance);
            }
        T* built = make();
        try {
            pool.emplace(key, pool_entry{static_cast<void*>(built), &destroy_as<T>, false});
        } catch (...) {
            delete built;
            throw;
        }
        return *built;
    }

    // The caller holds hold over pool; it is freed before a missing
    // instance is described (the check cannot follow a hold passed in).
    template <class Key, class Describe>
    void give_back(pool_map<Key>& pool, const Key& key, const void* instance, lock_acquisition& hold,
                   const char* double_release, Describe describe) OSTRALE_NO_THREAD_SAFETY_ANALYSIS {
        auto range = pool.equal_range(key);
        for (auto i = range.first; i != range.second; ++i)
            if (i->second.instance == instance) {
                if (i->second.free) throw internal_assertion_failure(double_release);
                i->second.free = true;
                return;
            }
        hold.release();
        std::string description = describe();
        throw assertion_failure(description.c_str());
    }

    // give_back for the pools keyed by spec and names. The loan is found
    // with a borrowed key, which takes no memory, so that it goes back also
    // when memory has run out (its holders give it back from destructors,
    // which cannot report a failure). A spec whose copy names nothing is
    // matched only by an owning key, made then; so is every refusal.
    template <class Describe>
    void give_back_lent(pool_map<res_spec_pointer>& pool, const resource_spec_interface& spec, const char* language,
                        const char* identifier, const void* instance, lock_acquisition& hold,
                        const char* double_release, Describe describe) OSTRALE_NO_THREAD_SAFETY_ANALYSIS {
        {
            const res_spec_pointer borrowed(key_names::borrow(), spec, &c_allocator, language, identifier);
            auto range = pool.equal_range(borrowed);
            for (auto i = range.first; i != range.second; ++i)
                if (i->second.instance == instance && !i->second.free) {
                    i->second.free = true;
                    return;
                }
        }
        const res_spec_pointer key(&spec, &c_allocator, language, identifier);
        give_back(pool, key, instance, hold, double_release, describe);
    }

    template <class T>
    static void destroy_as(void* p) {
        delete static_cast<T*>(p);
    }

    static std::string quoted(const char* prefix, const char* detail) {
        return std::string(prefix) + "\"" + detail + "\"";
    }
    static std::string address_of(const void* p);

    template <class Key>
    static void delete_pool(pool_map<Key>& pool) {
        for (auto& entry : pool) {
            void* instance = entry.second.instance;
            entry.second.instance = nullptr;
            if (instance) entry.second.destroy(instance);
        }
    }

    // Each table and the arena its entries live in are guarded by the lock
    // named at the declaration; reset_all_cache and the destructor alone
    // touch them without it, when nothing else runs.
    const char* c_version;
    memory_allocator_interface& c_allocator;
    serialized_resource_accessor c_accessor;  // its own lock
    suballocator c_cache_arena OSTRALE_GUARDED_BY(c_shared_cache_lock);
    cache_map c_shared_cache OSTRALE_GUARDED_BY(c_shared_cache_lock);
    suballocator c_fsm_lexicon_arena OSTRALE_GUARDED_BY(c_fsm_lexicon_lock);
    pool_map<res_spec_pointer> c_fsm_lexicon_pool OSTRALE_GUARDED_BY(c_fsm_lexicon_lock);
    suballocator c_lexicon_arena OSTRALE_GUARDED_BY(c_lexicon_lock);
    pool_map<lex_spec_pointer> c_lexicon_pool OSTRALE_GUARDED_BY(c_lexicon_lock);
    suballocator c_hmm_activation_arena OSTRALE_GUARDED_BY(c_hmm_activation_lock);
    pool_map<res_spec_pointer> c_hmm_activation_pool OSTRALE_GUARDED_BY(c_hmm_activation_lock);
    suballocator c_cha_lexicon_arena OSTRALE_GUARDED_BY(c_cha_lexicon_lock);
    pool_map<lex_spec_pointer> c_cha_lexicon_pool OSTRALE_GUARDED_BY(c_cha_lexicon_lock);
    suballocator c_language_encoding_arena OSTRALE_GUARDED_BY(c_language_encoding_lock);
    cache_map c_language_encoding_cache OSTRALE_GUARDED_BY(c_language_encoding_lock);
    bool c_threading;
    rw_lock c_shared_cache_lock;
    lock c_fsm_lexicon_lock;
    lock c_lexicon_lock;
    lock c_hmm_activation_lock;
    lock c_cha_lexicon_lock;
    lock c_language_encoding_lock;
    // The built-in map: set at construction and by reset_all_cache only, so
    // read without a lock.
    default_language_encoding_map* c_default_map;
    bool c_default_map_cached OSTRALE_GUARDED_BY(c_language_encoding_lock);
};

}  // namespace ostrale

#endif
