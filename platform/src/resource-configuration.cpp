// The host's file configurations: one file spec or simple lexicon spec per
// resource, named after the configuration.
#include "ostrale-resource-configuration.h"

namespace ostrale {

// This base version makes the resource optional: a configuration that does not override it can be
// built and used, and fails with resource_unspecified once the resource is asked for.
const lexicon_spec& resource_configuration_interface::tagged_stemmer() const {
    throw resource_unspecified("feature not implemented", "tagged stemmer resource");
}

const resource_spec_interface& resource_configuration_interface::cj_tagged_stemmer_spec() const {
    throw resource_unspecified("feature not implemented", "tagged stemmer resource");
}

namespace {

// Passed as the third argument of a file spec to mark a resource that does not depend on the
// language; specs built without it keep the default type of file_spec.
const file_spec::spec_type shared = file_spec::language_independent;

// A simple lexicon spec keeps its own copy of the temporary file spec.
lexicon_spec lexicon_of(const char* name, const char* resource) { return lexicon_spec(file_spec(name, resource)); }
lexicon_spec shared_lexicon_of(const char* name, const char* resource) {
    return lexicon_spec(file_spec(name, resource, shared));
}

// The union of a standard lexicon with the client dictionary.
lexicon_spec with_client_dictionary(const char* name, const char* resource) {
    // For the resource "segmenter" this joins the files "segmenter" and "sample-cd" of the same
    // configuration, the standard one first. Every caller gets the same client dictionary,
    // whatever the resource.
    return lexicon_spec(lexicon_spec::simple_union, file_spec(name, resource), file_spec(name, "sample-cd"));
}

}  // namespace

// Two specs can share a resource name and differ in kind: "stemmer" and "tagged-stemmer" are each
// given once as a lexicon spec and once as a plain file spec, so renaming one means changing both.
// A member's name need not match its resource either, as "phrase-lexicon-cd" shows.
file_configuration::file_configuration(const char* name)
    : c_langid_config(name, "langid-config", shared),
      c_frequency_file(name, "frequency-file"),
      c_plaintext_config(name, "plaintext-config", shared),
      c_encoding_detector(shared_lexicon_of(name, "encoding-detector")),
      c_list_item(shared_lexicon_of(name, "list-item")),
      c_html_config(name, "html-config", shared),
      c_language_encoding_config(name, "language-encoding-config", shared),
      c_wordseg_config(name, "wordseg-config", shared),
      c_unsupported_config(name, "unsupported-config", shared),
      c_analysis_markup_config(name, "analysis-markup-config", shared),
      c_analysis_language_config(name, "analysis-language-config"),
      c_segmenter(lexicon_of(name, "segmenter")),
      c_abbrev(lexicon_of(name, "abbrev")),
      c_multiword(lexicon_of(name, "multiword")),
      c_stemmer(lexicon_of(name, "stemmer")),
      c_tagged_stemmer(lexicon_of(name, "tagged-stemmer")),
      c_tagger_lexicon(lexicon_of(name, "tagger-lexicon")),
      c_tagger_guesser(lexicon_of(name, "tagger-guesser")),
      c_hmm(name, "hmm"),
      c_remapper(lexicon_of(name, "remapper")),
      c_remapper_guesser(lexicon_of(name, "remapper-guesser")),
      c_grouper(lexicon_of(name, "grouper")),
      c_phrase_lexicon(lexicon_of(name, "phrase-lexicon-cd")),
      c_stem_tag_lexicon(lexicon_of(name, "stem-tag-lexicon")),
      c_stem_tag_guesser(lexicon_of(name, "stem-tag-guesser")),
      c_code_table(name, "code-table"),
      c_index(name, "index"),
      c_pat(name, "pat"),
      c_grammar(name, "grammar"),
      c_matrix(name, "matrix"),
      c_matrix_table(name, "matrix-table"),
      c_cforms(name, "cforms"),
      c_cj_stemmer(name, "stemmer"),
      c_cj_tagger(name, "tagger"),
      c_cj_tagged_stemmer(name, "tagged-stemmer"),
      c_cj_bunsetu(name, "bunsetu") {}

file_configuration::~file_configuration() {}

// The base is built first with the plain specs, and the three unions are added beside them. The
// plain segmenter, tagger lexicon and tagged stemmer therefore stay in the base members, without
// the client dictionary.
cd_enabled_ccj_file_configuration::cd_enabled_ccj_file_configuration(const char* name)
    : file_configuration(name),
      c_cd_segmenter(with_client_dictionary(name, "segmenter")),
      c_cd_tagger_lexicon(with_client_dictionary(name, "tagger-lexicon")),
      c_cd_tagged_stemmer(with_client_dictionary(name, "tagged-stemmer")) {}

cd_enabled_ccj_file_configuration::~cd_enabled_ccj_file_configuration() {}

}  // namespace ostrale
