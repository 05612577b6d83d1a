// The markup generator's two forms over a markup configuration: the lists
// and numbers come from an html_config in the platform's shared cache.
#include "html-generator.h"
#include "ostrale-html-config.h"

namespace ostrale {

namespace {

// Answers questions about markup names by handing them to the html_config that refetch() fetched
// last. The queries dereference m_config, which is null until then, so refetch() has to run before
// the first query; construct_configured() keeps to that order by calling it before the rules go
// into the settings.
class config_rules : public html_configured_rules {
public:
    config_rules() : m_config(nullptr) {}

    bool is_embedded(const text& name) const override { return m_config->is_embedded_markup(name); }
    bool is_empty(const text& name) const override { return m_config->is_empty_markup(name); }
    bool is_multimedia(const text& name) const override { return m_config->is_multimedia_markup(name); }
    bool is_removed(const text& name) const override { return m_config->is_remove_markup(name); }
    bool is_region_removed(const text& name) const override { return m_config->is_remove_region_markup(name); }
    uint segment_priority(const text& name) const override { return m_config->segment_markup_priority(name); }
    bool ends_optionally(const text& start_name, const text& open_name) const override {
        return m_config->is_optional_end_tag(start_name, open_name);
    }
    bool ends_any(const text& start_name) const override {
        // A nonzero count means that the table has an entry for start_name; ends_optionally() asks
        // about one particular pair of names instead.
        return m_config->optional_end_tags().count(start_name) > 0;
    }

    const html_config* refetch(platform_implementation& platform, const resource_spec_interface& spec,
                               html_generator_settings& settings) override {
        // Rules and numbers are renewed in one step, so the answers given above and the limits in
        // settings come from the same html_config. The other fields of settings are not touched
        // here; the caller fills them in.
        m_config = &platform.get_html_config(spec, "no_language", nullptr);
        settings.favor_cp1252_numeric_references = m_config->favor_cp1252_numeric_references();
        settings.maximum_segment_size = m_config->maximum_segment_size();
        settings.maximum_markup_depth = m_config->maximum_markup_depth();
        settings.segment_boundary_threshold = m_config->segment_boundary_threshold();
        return m_config;
    }

private:
    // Points at the object behind the reference from get_html_config(). This class does not own it
    // and must not delete it.
    const html_config* m_config;
};

}  // namespace

html_generator_implementation::html_generator_implementation(const resource_configuration_interface& configuration,
                                                             platform_interface& platform, byte_stream_interface& stream,
                                                             uint buffer_size, bool strict, bool fixed_language)
    : m_suballocator(1024, 2.0f), m_reference_map(m_suballocator), m_meta_data(m_suballocator) {
    construct_configured(configuration, platform, &stream, buffer_size, strict, fixed_language);
}

// The form for input that is already characters: it passes no byte stream to
// construct_configured(), reads tolerantly with a fixed language, and then builds the character
// buffer itself.
html_generator_implementation::html_generator_implementation(const resource_configuration_interface& configuration,
                                                             platform_interface& platform,
                                                             unicode_character_stream_with_offset_interface& stream,
                                                             uint buffer_size, bool)
    : m_suballocator(1024, 2.0f), m_reference_map(m_suballocator), m_meta_data(m_suballocator) {
    construct_configured(configuration, platform, nullptr, buffer_size, false, true);
    // A destructor does not run for an object whose constructor throws, so what was built has to
    // be released by hand. The call above stays outside this block because it deletes the rules
    // itself when it fails.
    try {
        m_unicode_buffer = new bstream_unicode_buffer(stream, m_buffer_size, "cp_1252");
    } catch (...) {
        release_all();
        delete m_own_rules;
        throw;
    }
}

void html_generator_implementation::construct_configured(const resource_configuration_interface& configuration,
                                                         platform_interface& platform, byte_stream_interface* stream,
                                                         uint buffer_size, bool strict, bool fixed_language) {
    // A cast to a reference throws std::bad_cast when the type does not fit. It comes before the
    // rules are allocated, so that failure leaves nothing to free.
    platform_implementation& impl = dynamic_cast<platform_implementation&>(platform.get_implementation());
    m_own_rules = new config_rules;
    try {
        html_generator_settings settings;
        m_html_config_spec = &configuration.html_config();
        // This must precede construct_common(), which receives the limits and the rules through
        // settings.
        m_html_config = m_own_rules->refetch(impl, *m_html_config_spec, settings);
        settings.strict = strict;
        settings.fixed_language = fixed_language;
        settings.ignore_encoding_settings = false;
        settings.language_map = &impl.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr);
        settings.rules = m_own_rules;
        construct_common(platform, stream, buffer_size, settings);
    } catch (...) {
        delete m_own_rules;
        // Nulling the pointer keeps it from dangling while the exception travels on.
        m_own_rules = nullptr;
        throw;
    }
}

// The caller receives the new object as a plain pointer and has to see to its deletion.
html_generator_interface* make_html_generator(const resource_configuration_interface& configuration,
                                              platform_interface& platform, byte_stream_interface& stream,
                                              uint buffer_size, bool strict, bool fixed_language) {
    return new html_generator_implementation(configuration, platform, stream, buffer_size, strict, fixed_language);
}

html_generator_interface* make_html_generator(const resource_configuration_interface& configuration,
                                              platform_interface& platform,
                                              unicode_character_stream_with_offset_interface& stream,
                                              uint buffer_size, bool flag) {
    return new html_generator_implementation(configuration, platform, stream, buffer_size, flag);
}

}  // namespace ostrale
