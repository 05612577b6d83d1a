// Making a plain-text generator over the kit's platform. The makers are
// templates over the list-item lexicon and plain-text configuration
// classes, so that they are instantiated where those classes are known
// (tests put small stand-ins in their place).
#ifndef OSTRALE_PLAIN_TEXT_GENERATOR_MAKER_H
#define OSTRALE_PLAIN_TEXT_GENERATOR_MAKER_H

#include <typeinfo>

#include "ostrale-analysis-config.h"
#include "ostrale-generator.h"
#include "ostrale-language-encoding.h"
#include "ostrale-plaintext-config.h"
#include "ostrale-platform-implementation.h"

namespace ostrale {

// The generator's resources as the platform keeps them: the list-item
// lexicon lent from its pool, the configurations from its shared cache.
template <class Lexicon, class PlaintextConfig = plaintext_config>
class platform_plain_text_resources : public plain_text_resources {
public:
    // Borrows the lexicon in the initializer list and fetches the shared configurations in the
    // body. The platform's implementation must be a platform_implementation, or the reference cast
    // throws before anything is borrowed.
    platform_plain_text_resources(const resource_configuration_interface& configuration, platform_interface& platform)
        : c_configuration(configuration),
          c_platform(dynamic_cast<platform_implementation&>(platform.get_implementation())),
          c_lexicon(c_platform.template get_lexicon<Lexicon>(configuration.list_item(), "no_language", nullptr, false)),
          c_plaintext(nullptr),
          c_language_map(nullptr),
          c_analysis(nullptr) {
        // The destructor does not run for an object whose constructor throws, so a failure in here
        // has to give the lexicon back by hand; otherwise its pool entry would stay marked as
        // lent.
        try {
            // An unchecked downcast: the getter returns a plaintext_config, so another
            // PlaintextConfig has to be the real class of the cached object.
            c_plaintext = &static_cast<const PlaintextConfig&>(
                c_platform.get_plaintext_config(configuration.plain_text_config(), "no_language", nullptr));
            c_language_map =
                &c_platform.get_language_encoding_config(configuration.language_encoding_config(), nullptr, nullptr);
        } catch (...) {
            c_platform.template release_lexicon<Lexicon>(c_lexicon);
            throw;
        }
    }
    // Marks the pooled lexicon free for the next borrower without deleting it. The configurations
    // need no such step, as the platform's cache keeps them.
    ~platform_plain_text_resources() override { c_platform.template release_lexicon<Lexicon>(c_lexicon); }

    uint maximum_segment_size() const override { return c_plaintext->get_maximum_segment_size(); }
    uint paragraphs_in_segment() const override { return c_plaintext->get_paragraphs_in_segment(); }
    // An unknown non-empty name comes back as the pointer passed in, so the result may live no
    // longer than the argument. Unknown encodings throw instead.
    const char* map_language(const char* name) const override { return c_language_map->map_language(name); }
    const char* map_encoding(const char* name) const override { return c_language_map->map_encoding(name); }
    // May be called again to switch languages. If the getter throws, the assignment does not
    // happen and the earlier configuration stays in place.
    void fetch_analysis_configuration(const char* language) override {
        c_analysis =
            &c_platform.get_analysis_language_config(c_configuration.analysis_language_config(), language, nullptr);
    }
    bool has_analysis_configuration() const override { return c_analysis != nullptr; }
    // Needs a successful fetch_analysis_configuration first, as does the title-word test below:
    // c_analysis is null until then, which has_analysis_configuration reports.
    bool is_sentence_ending_punct(const text& t) const override { return c_analysis->is_sentence_ending_punct(t); }
    bool is_uncapitalized_title_word(const text& t) const override {
        return c_analysis->is_uncapitalized_title_word(t);
    }
    // Runs without a lock, because a lent lexicon belongs to one borrower until it is released.
    void list_item_lookup(sequence<text>::iterator where, suballocator& arena, const text& word) override {
        c_lexicon.root->lookup(where, arena, word);
    }

    // A static function, so that its address can be passed as a plain maker. The caller owns the
    // returned object.
    static plain_text_resources* make(const resource_configuration_interface& configuration,
                                      platform_interface& platform) {
        return new platform_plain_text_resources(configuration, platform);
    }

private:
    // Read again on every analysis fetch, not just during construction, so the caller's
    // configuration must outlive this object.
    const resource_configuration_interface& c_configuration;
    platform_implementation& c_platform;
    Lexicon& c_lexicon;
    // Pointers rather than references, so that they can be set inside the constructor's try block,
    // after the lexicon is held.
    const PlaintextConfig* c_plaintext;
    const language_encoding_map* c_language_map;
    const analysis_language_config* c_analysis;
};

// make_plain_text_generator over other list-item lexicon and plain-text
// configuration classes.
template <class Lexicon = lexicon, class PlaintextConfig = plaintext_config>
generator_interface* make_plain_text_generator(const resource_configuration_interface& configuration,
                                               platform_interface& platform, byte_stream_interface& stream, bool flag) {
    // The fifth argument selects a different overload, so this is not a recursive call.
    return make_plain_text_generator(configuration, platform, stream, flag,
                                     &platform_plain_text_resources<Lexicon, PlaintextConfig>::make);
}

// Differs from the template above only in the stream type, which decides between the two.
template <class Lexicon = lexicon, class PlaintextConfig = plaintext_config>
generator_interface* make_plain_text_generator(const resource_configuration_interface& configuration,
                                               platform_interface& platform,
                                               unicode_character_stream_with_offset_interface& stream, bool flag) {
    return make_plain_text_generator(configuration, platform, stream, flag,
                                     &platform_plain_text_resources<Lexicon, PlaintextConfig>::make);
}

}  // namespace ostrale

#endif
