// The platform's getters of the finite-state indexes and lexicons, the client
// dictionaries and the lexicon trees: each is the template of the same name
// over the kit's own class, e.g.
//     return get_fsmindex<fsmindex>(spec, language, identifier);
// They stand with the lexicons, so the platform itself needs none of them.
#include <memory>
#include <string>

#include "client-dictionary.h"
#include "fsmlexicon.h"
#include "lexicon.h"
#include "ostrale-platform-implementation.h"

namespace ostrale {

const fsmindex& platform_implementation::get_fsmindex(const resource_spec_interface& spec, const char* language,
                                                      const char* identifier) {
    return get_fsmindex<fsmindex>(spec, language, identifier);
}

// Built here rather than through the template so that the file is named in
// every failure of its form.
const dictionary& platform_implementation::get_dictionary(const resource_spec_interface& spec, const char* language,
                                                          const char* identifier) {
    return get_stream_resource<dictionary>(spec, language, identifier, [&](byte_stream_interface& stream) {
        std::unique_ptr<dictionary> built(new dictionary(*this, character(tag_open), character(tag_close)));
        built->load_entries(stream, language, get_spec_identification(spec, language, identifier));
        return built.release();
    });
}

fsm_lexicon& platform_implementation::get_fsm_lexicon(const resource_spec_interface& spec, const char* language,
                                                      const char* identifier) {
    return get_fsm_lexicon<fsm_lexicon, fsmindex>(spec, language, identifier);
}

void platform_implementation::release_fsm_lexicon(fsm_lexicon& instance, const resource_spec_interface& spec,
                                                  const char* language, const char* identifier) {
    release_fsm_lexicon<fsm_lexicon>(instance, spec, language, identifier);
}

lexicon& platform_implementation::get_lexicon(const lexicon_spec& spec, const char* language, const char* identifier,
                                              bool flag) {
    return get_lexicon<lexicon>(spec, language, identifier, flag);
}

lexicon& platform_implementation::get_one_word_stemmer_lexicon(const resource_configuration_interface& configuration,
                                                               const lexicon_spec& spec, const char* language,
                                                               const char* identifier, bool flag) {
    return get_one_word_stemmer_lexicon<lexicon>(configuration, spec, language, identifier, flag);
}

void platform_implementation::release_lexicon(lexicon& instance) { release_lexicon<lexicon>(instance); }

void platform_implementation::release_lexicon_spec_lexicon(lexicon& instance) {
    release_lexicon_spec_lexicon<lexicon>(instance);
}

}  // namespace ostrale
