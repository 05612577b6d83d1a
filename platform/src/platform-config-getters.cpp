// The platform's getters of the markup configuration files: each file is
// read once through the strict markup generator and kept in the shared
// cache; the language-encoding configuration has a cache and lock of its own
// and falls back to the built-in map when its file cannot be had.
#include <memory>

#include "html-generator.h"
#include "ostrale-analysis-config.h"
#include "ostrale-facades.h"
#include "ostrale-html-config.h"
#include "ostrale-langid-config.h"
#include "ostrale-language-encoding.h"
#include "ostrale-plaintext-config.h"
#include "ostrale-platform-implementation.h"

namespace ostrale {

namespace {

// Hands a stream back to the accessor on every exit.
class stream_return {
public:
    stream_return(serialized_resource_accessor& accessor, byte_stream_interface* stream)
        : s_accessor(accessor), s_stream(stream) {}
    ~stream_return() {
        if (s_stream) s_accessor.deallocate_byte_stream(s_stream);
    }
    stream_return(const stream_return&) = delete;
    stream_return& operator=(const stream_return&) = delete;

private:
    serialized_resource_accessor& s_accessor;
    byte_stream_interface* s_stream;
};

template <class Config>
platform_implementation::config_reader reader_of() {
    return [](cache_element_interface& element, const segment_interface& s) {
        static_cast<Config&>(element).read_config_file(s);
    };
}

}  // namespace

// Reads every segment of the file at the stream into the element, through a
// strict generator that names the file in its failures. A strict generator
// takes no encoding from its caller, so the getter's encoding is the one a
// file without a signature or an encoding declaration is read in.
static void read_markup_file(platform_implementation& platform, byte_stream_interface& stream,
                             const char* identification, const char* encoding, cache_element_interface& element,
                             const platform_implementation::config_reader& read) {
    html_generator_settings settings;
    settings.file_name = identification;
    settings.undeclared_encoding = encoding;
    html_generator_implementation generator(platform, stream, 4096, settings);
    generator.set_language("english");
    generator.set_encoding(encoding);
    while (generator.more()) {
        segment next(generator);
        read(element, next);
    }
}

const cache_element_interface& platform_implementation::get_markup_config(const resource_spec_interface& spec,
                                                                          const char* language,
                                                                          const char* identifier, const char* encoding,
                                                                          const config_maker& make,
                                                                          const config_reader& read) {
    if (const cache_element_interface* found = find_cached(spec, language, identifier)) return *found;
    rw_lock_writing hold(c_shared_cache_lock);
    if (const cache_element_interface* found = lookup_in_cache(spec, language, identifier)) return *found;
    byte_stream_interface* stream = c_accessor.get(spec, language, identifier);
    stream_return give_back(c_accessor, stream);
    const char* identification = get_spec_identification(spec, language, identifier);
    std::unique_ptr<cache_element_interface> built(make(identification));
    read_markup_file(*this, *stream, identification, encoding, *built, read);
    update_cache(built.get(), spec, language, identifier);
    return *built.release();
}

const html_config& platform_implementation::get_html_config(const resource_spec_interface& spec,
                                                            const char* language, const char* identifier) {
    return dynamic_cast<const html_config&>(get_markup_config(
        spec, language, identifier, "iso_8859_1", [](const char* id) { return new html_config(id); },
        reader_of<html_config>()));
}

const plaintext_config& platform_implementation::get_plaintext_config(const resource_spec_interface& spec,
                                                                      const char* language, const char* identifier) {
    return dynamic_cast<const plaintext_config&>(get_markup_config(
        spec, language, identifier, "iso_8859_1",
        [this](const char* id) { return new plaintext_config(c_allocator, id); }, reader_of<plaintext_config>()));
}

const langid_config& platform_implementation::get_langid_config(const resource_configuration_interface& configuration,
                                                                const resource_spec_interface& spec,
                                                                const char* language, const char* identifier) {
    return dynamic_cast<const langid_config&>(get_markup_config(
        spec, language, identifier, "iso_8859_1",
        [this, &configuration](const char* id) { return new langid_config(*this, configuration, id); },
        reader_of<langid_config>()));
}

const frequency_file& platform_implementation::get_frequency_file(const resource_spec_interface& spec,
                                                                  const char* language, const char* identifier) {
    return dynamic_cast<const frequency_file&>(get_markup_config(
        spec, language, identifier, "iso_8859_1", [](const char* id) { return new frequency_file(id); },
        reader_of<frequency_file>()));
}

const wordseg_config& platform_implementation::get_wordseg_config(const resource_spec_interface& spec,
                                                                  const char* language, const char* identifier) {
    return dynamic_cast<const wordseg_config&>(get_markup_config(
        spec, language, identifier, "iso_8859_1", [](const char* id) { return new wordseg_config(id); },
        reader_of<wordseg_config>()));
}

const unsupported_config& platform_implementation::get_unsupported_config(const resource_spec_interface& spec,
                                                                          const char* language,
                                                                          const char* identifier) {
    return dynamic_cast<const unsupported_config&>(get_markup_config(
        spec, language, identifier, "utf_8", [](const char* id) { return new unsupported_config(id); },
        reader_of<unsupported_config>()));
}

const analysis_markup_config& platform_implementation::get_analysis_markup_config(const resource_spec_interface& spec,
                                                                                  const char* language,
                                                                                  const char* identifier) {
    return dynamic_cast<const analysis_markup_config&>(get_markup_config(
        spec, language, identifier, "iso_8859_1", [](const char* id) { return new analysis_markup_config(id); },
        reader_of<analysis_markup_config>()));
}

const analysis_language_config& platform_implementation::get_analysis_language_config(
    const resource_spec_interface& spec, const char* language, const char* identifier) {
    return dynamic_cast<const analysis_language_config&>(get_markup_config(
        spec, language, identifier, "iso_8859_1", [](const char* id) { return new analysis_language_config(id); },
        reader_of<analysis_language_config>()));
}

const language_encoding_map& platform_implementation::get_language_encoding_config(const resource_spec_interface& spec,
                                                                                   const char* language,
                                                                                   const char* identifier) {
    lock_acquisition hold(c_language_encoding_lock);
    // A hit looks up with a borrowed key; the owning key is built for a miss.
    cache_map::const_iterator found =
        c_language_encoding_cache.find(res_spec_pointer(key_names::borrow(), spec, &c_allocator, language, identifier));
    if (found != c_language_encoding_cache.end()) return *static_cast<const language_encoding_map*>(found->second);
    res_spec_pointer key(&spec, &c_allocator, language, identifier);
    found = c_language_encoding_cache.find(key);
    if (found != c_language_encoding_cache.end()) return *static_cast<const language_encoding_map*>(found->second);

    byte_stream_interface* stream = nullptr;
    try {
        stream = c_accessor.get(spec, language, identifier);
    } catch (const resource_load_failure&) {
        // A missing file is no error: the built-in map stands in, and is
        // remembered so that the accessor is not asked again.
        c_language_encoding_cache.emplace(key, c_default_map);
        c_default_map_cached = true;
        return *c_default_map;
    }
    stream_return give_back(c_accessor, stream);
    const char* identification = get_spec_identification(spec, language, identifier);
    std::unique_ptr<language_encoding_config> built(new language_encoding_config(identification, *this));
    read_markup_file(*this, *stream, identification, "iso_8859_1", *built, reader_of<language_encoding_config>());
    c_language_encoding_cache.emplace(key, built.get());
    return *built.release();
}

}  // namespace ostrale
