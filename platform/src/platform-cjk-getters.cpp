// The platform's getters of the CJK tables, dictionaries and lexicons, over
// the CJK morphology's own classes.
#include <memory>
#include <string>

#include "cha-lexicon.h"
#include "client-dictionary.h"
#include "ostrale-platform-implementation.h"
#include "pat-tree.h"
#include "shared-resources.h"

namespace ostrale {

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

cha_lexicon& platform_implementation::get_cha_lexicon(const resource_configuration_interface& configuration,
                                                      const lexicon_spec& spec, const char* language,
                                                      const char* identifier) {
    return get_cha_lexicon<cha_lexicon>(configuration, spec, language, identifier);
}

void platform_implementation::release_cha_lexicon(cha_lexicon& instance) { release_cha_lexicon<cha_lexicon>(instance); }

}  // namespace ostrale
