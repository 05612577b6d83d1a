// The plain getters of the kit's own resource classes (finite-state indexes
// and lexicons, lexicons, the tagger, client dictionaries, the CJK tables
// and lexicons): each is the template of the same name with its class, e.g.
//     return get_fsmindex<fsmindex>(spec, language, identifier);
#include <memory>
#include <string>

#include "cha-lexicon.h"
#include "client-dictionary.h"
#include "fsmlexicon.h"
#include "hmm.h"
#include "lexicon.h"
#include "ostrale-platform-implementation.h"
#include "pat-tree.h"
#include "shared-resources.h"

namespace ostrale {

const fsmindex& platform_implementation::get_fsmindex(const resource_spec_interface& spec, const char* language,
                                                      const char* identifier) {
    return get_fsmindex<fsmindex>(spec, language, identifier);
}

const hmm_network& platform_implementation::get_hmm_network(const resource_spec_interface& spec, const char* language,
                                                            const char* identifier) {
    return get_hmm_network<hmm_network>(spec, language, identifier);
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

// Built here rather than through the template so that the file is named in
// every failure of its form.
const cj_dictionary& platform_implementation::get_cj_dictionary(const tag_table& tags, const matrix_table& matrix,
                                                                const resource_spec_interface& spec,
                                                                const char* language, const char* identifier) {
    return get_stream_resource<cj_dictionary>(spec, language, identifier, [&](byte_stream_interface& stream) {
        std::unique_ptr<cj_dictionary> built(
            new cj_dictionary(*this, tags, matrix, character(tag_open), character(tag_close)));
        built->load_entries(stream, language, get_spec_identification(spec, language, identifier));
        return built.release();
    });
}

const pat_index& platform_implementation::get_pat_index(const resource_spec_interface& spec,
                                                        const resource_spec_interface& second, const char* language,
                                                        const char* identifier) {
    return get_pat_index<pat_index>(spec, second, language, identifier);
}

const tag_table& platform_implementation::get_tag_table(const resource_spec_interface& spec, const char* language,
                                                        const char* identifier) {
    return get_tag_table<tag_table>(spec, language, identifier);
}

const matrix_table& platform_implementation::get_matrix_table(const resource_spec_interface& spec,
                                                              const resource_spec_interface& second,
                                                              const char* language, const char* identifier) {
    return get_matrix_table<matrix_table>(spec, second, language, identifier);
}

const conjugation_table& platform_implementation::get_conjugation_table(const resource_spec_interface& spec,
                                                                        const char* language,
                                                                        const char* identifier) {
    return get_conjugation_table<conjugation_table>(spec, language, identifier);
}

fsm_lexicon& platform_implementation::get_fsm_lexicon(const resource_spec_interface& spec, const char* language,
                                                      const char* identifier) {
    return get_fsm_lexicon<fsm_lexicon, fsmindex>(spec, language, identifier);
}

void platform_implementation::release_fsm_lexicon(fsm_lexicon& instance, const resource_spec_interface& spec,
                                                  const char* language, const char* identifier) {
    release_fsm_lexicon<fsm_lexicon>(instance, spec, language, identifier);
}

hmm_activation& platform_implementation::get_hmm_activation(const resource_spec_interface& spec, const char* language,
                                                            const char* identifier) {
    return get_hmm_activation<hmm_activation, hmm_network>(spec, language, identifier);
}

void platform_implementation::release_hmm_activation(const hmm_activation& instance, const resource_spec_interface& spec,
                                                     const char* language, const char* identifier) {
    release_hmm_activation<hmm_activation>(instance, spec, language, identifier);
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

cha_lexicon& platform_implementation::get_cha_lexicon(const resource_configuration_interface& configuration,
                                                      const lexicon_spec& spec, const char* language,
                                                      const char* identifier) {
    return get_cha_lexicon<cha_lexicon>(configuration, spec, language, identifier);
}

void platform_implementation::release_cha_lexicon(cha_lexicon& instance) { release_cha_lexicon<cha_lexicon>(instance); }

}  // namespace ostrale
