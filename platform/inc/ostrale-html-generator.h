// The HTML/XML document generator: cuts markup documents into segments.
#ifndef OSTRALE_HTML_GENERATOR_PUBLIC_H
#define OSTRALE_HTML_GENERATOR_PUBLIC_H

#include "ostrale-generator.h"
#include "ostrale-types.h"

namespace ostrale {

class platform_interface;
class byte_stream_interface;
class resource_configuration_interface;
class unicode_character_stream_with_offset_interface;

class html_generator_interface : public generator_interface {
public:
    virtual ~html_generator_interface() {}
    // A language the document's own language attributes may override.
    virtual void set_default_language(const char* language) = 0;
    // An encoding the first usable meta charset of the document may replace.
    virtual void set_default_encoding(const char* encoding) = 0;
};

// A generator steered by the markup configuration of the resource configuration.
html_generator_interface* make_html_generator(
    const resource_configuration_interface& configuration, platform_interface& platform,
    byte_stream_interface& stream, uint buffer_size, bool strict, bool fixed_language);
html_generator_interface* make_html_generator(
    const resource_configuration_interface& configuration, platform_interface& platform,
    unicode_character_stream_with_offset_interface& stream, uint buffer_size, bool flag);
// A strict generator without configuration: the encoding comes from the document.
html_generator_interface* make_html_generator(platform_interface& platform,
                                              byte_stream_interface& stream,
                                              uint buffer_size);
void delete_html_generator(html_generator_interface* generator);

// Owns one generator made by make_html_generator and forwards to it.
class html_generator : public html_generator_interface {
public:
    explicit html_generator(html_generator_interface* generator) : m_generator(generator) {}
    ~html_generator() { delete_html_generator(m_generator); }

    bool more() { return m_generator->more(); }
    void generate_segment(fillable_segment_with_offset_interface& segment) {
        m_generator->generate_segment(segment);
    }
    void reset() { m_generator->reset(); }
    void set_language(const char* language) { m_generator->set_language(language); }
    void set_encoding(const char* encoding) { m_generator->set_encoding(encoding); }
    platform_interface& get_platform() const { return m_generator->get_platform(); }
    void set_default_language(const char* language) {
        m_generator->set_default_language(language);
    }
    void set_default_encoding(const char* encoding) {
        m_generator->set_default_encoding(encoding);
    }

private:
    html_generator(const html_generator&);
    html_generator& operator=(const html_generator&);

    html_generator_interface* m_generator;
};

}  // namespace ostrale

#endif
