// The tokenization facade: the choice of path by the segment's first
// language, and the general path's stages.
#include "tokenization.h"

#include "cha-tok.h"

#include <string>

#include "ostrale-platform-interface.h"

namespace ostrale {

// Each later stage takes earlier members as arguments, so a stage can only be built once those
// before it exist. Only the last stage receives disambiguate and record_found.
tokenization_implementation::tokenization_implementation(const resource_configuration_interface& config,
                                                         const segment_interface& segment, const char* encoding,
                                                         bool find_phrases, bool disambiguate, bool record_found)
    : s_terms(config, segment, encoding, find_phrases, false),
      s_analysis(config, segment, s_terms, encoding),
      s_normalization(config, s_analysis, encoding),
      s_tagging(config, s_analysis, s_normalization, encoding, disambiguate, record_found) {}

// The members go in the reverse order of their construction: tagging,
// case normalization, document analysis, word segmentation.
tokenization_implementation::~tokenization_implementation() {}

// The position comes by value, so the caller's own iterator does not move. After the insertion it
// still stands on the old element, and one step back reaches the new setting.
sequence<language_setting>::iterator tokenization_implementation::insert_language_setting_before(
    sequence<language_setting>::iterator position, const language_setting& setting) {
    position.insert_before(setting);
    return --position;
}

tokenization_interface* make_tokenization(const resource_configuration_interface& config,
                                          const segment_interface& segment, const char* encoding, bool find_phrases,
                                          bool disambiguate, bool record_found) {
    // The check has to come first, because the next step reads the language from a setting that an
    // empty sequence would not have.
    if (segment.first_language_setting() == segment.end_language_setting())
        throw assertion_failure(segment.get_platform().get_memory_allocator(), "No language set in segment");
    const char* language = leading_language_setting(segment)->language();
    // The CJK path is not given find_phrases, disambiguate or record_found, so these have no
    // effect for its languages.
    if (takes_cjk_path(language)) return new cha_tok_implementation(config, segment, language, encoding);
    return new tokenization_implementation(config, segment, encoding, find_phrases, disambiguate, record_found);
}

void delete_tokenization(tokenization_interface* analysis) { delete analysis; }

}  // namespace ostrale
