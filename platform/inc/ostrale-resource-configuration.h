// The 36 resources of one language configuration, and the host's
// configurations whose resources are files of the data directory.
#ifndef OSTRALE_RESOURCE_CONFIGURATION_H
#define OSTRALE_RESOURCE_CONFIGURATION_H

#include "ostrale-file-access.h"
#include "ostrale-resource-spec.h"

namespace ostrale {

class resource_configuration_interface {
public:
    virtual ~resource_configuration_interface() {}

    virtual const resource_spec_interface& lang_id_config() const = 0;
    virtual const resource_spec_interface& frequency_file_config() const = 0;
    virtual const resource_spec_interface& plain_text_config() const = 0;
    virtual const resource_spec_interface& html_config() const = 0;
    virtual const resource_spec_interface& language_encoding_config() const = 0;
    virtual const resource_spec_interface& word_seg_config() const = 0;
    virtual const resource_spec_interface& unsupported_config() const = 0;
    virtual const resource_spec_interface& analysis_markup_config() const = 0;
    virtual const resource_spec_interface& analysis_language_config() const = 0;
    virtual const resource_spec_interface& hmm() const = 0;
    virtual const lexicon_spec& encoding_detector() const = 0;
    virtual const lexicon_spec& list_item() const = 0;
    virtual const lexicon_spec& segmenter() const = 0;
    virtual const lexicon_spec& abbrev() const = 0;
    virtual const lexicon_spec& multiword() const = 0;
    virtual const lexicon_spec& stemmer() const = 0;
    // A host configuration without a tagged stemmer keeps this default,
    // which reports the resource as unspecified.
    virtual const lexicon_spec& tagged_stemmer() const;
    virtual const lexicon_spec& tagger_lexicon() const = 0;
    virtual const lexicon_spec& tagger_guesser() const = 0;
    virtual const lexicon_spec& remapper() const = 0;
    virtual const lexicon_spec& remapper_guesser() const = 0;
    virtual const lexicon_spec& grouper() const = 0;
    virtual const lexicon_spec& normalize_phrase_lexicon() const = 0;
    virtual const lexicon_spec& stem_tag_lexicon() const = 0;
    virtual const lexicon_spec& stem_tag_guesser() const = 0;
    virtual const resource_spec_interface& code_table() const = 0;
    virtual const resource_spec_interface& pat_index_spec() const = 0;
    virtual const resource_spec_interface& pat_lexicon_spec() const = 0;
    virtual const resource_spec_interface& tag_table_spec() const = 0;
    virtual const resource_spec_interface& matrix_spec() const = 0;
    virtual const resource_spec_interface& matrix_table_spec() const = 0;
    virtual const resource_spec_interface& conjugation_form_spec() const = 0;
    virtual const resource_spec_interface& cj_stemmer_spec() const = 0;
    virtual const resource_spec_interface& cj_tagger_spec() const = 0;
    // Same default as tagged_stemmer.
    virtual const resource_spec_interface& cj_tagged_stemmer_spec() const;
    virtual const resource_spec_interface& cj_bunsetu_spec() const = 0;
};

// Every resource is a file named after the configuration (for example
// english-std.segmenter, std.langid-config).
class file_configuration : public resource_configuration_interface {
public:
    explicit file_configuration(const char* name);
    file_configuration(const file_configuration&) = delete;
    file_configuration& operator=(const file_configuration&) = delete;
    ~file_configuration() override;

    const resource_spec_interface& lang_id_config() const override { return c_langid_config; }
    const resource_spec_interface& frequency_file_config() const override { return c_frequency_file; }
    const resource_spec_interface& plain_text_config() const override { return c_plaintext_config; }
    const resource_spec_interface& html_config() const override { return c_html_config; }
    const resource_spec_interface& language_encoding_config() const override { return c_language_encoding_config; }
    const resource_spec_interface& word_seg_config() const override { return c_wordseg_config; }
    const resource_spec_interface& unsupported_config() const override { return c_unsupported_config; }
    const resource_spec_interface& analysis_markup_config() const override { return c_analysis_markup_config; }
    const resource_spec_interface& analysis_language_config() const override { return c_analysis_language_config; }
    const resource_spec_interface& hmm() const override { return c_hmm; }
    const lexicon_spec& encoding_detector() const override { return c_encoding_detector; }
    const lexicon_spec& list_item() const override { return c_list_item; }
    const lexicon_spec& segmenter() const override { return c_segmenter; }
    const lexicon_spec& abbrev() const override { return c_abbrev; }
    const lexicon_spec& multiword() const override { return c_multiword; }
    const lexicon_spec& stemmer() const override { return c_stemmer; }
    const lexicon_spec& tagged_stemmer() const override { return c_tagged_stemmer; }
    const lexicon_spec& tagger_lexicon() const override { return c_tagger_lexicon; }
    const lexicon_spec& tagger_guesser() const override { return c_tagger_guesser; }
    const lexicon_spec& remapper() const override { return c_remapper; }
    const lexicon_spec& remapper_guesser() const override { return c_remapper_guesser; }
    const lexicon_spec& grouper() const override { return c_grouper; }
    const lexicon_spec& normalize_phrase_lexicon() const override { return c_phrase_lexicon; }
    const lexicon_spec& stem_tag_lexicon() const override { return c_stem_tag_lexicon; }
    const lexicon_spec& stem_tag_guesser() const override { return c_stem_tag_guesser; }
    const resource_spec_interface& code_table() const override { return c_code_table; }
    const resource_spec_interface& pat_index_spec() const override { return c_index; }
    const resource_spec_interface& pat_lexicon_spec() const override { return c_pat; }
    const resource_spec_interface& tag_table_spec() const override { return c_grammar; }
    const resource_spec_interface& matrix_spec() const override { return c_matrix; }
    const resource_spec_interface& matrix_table_spec() const override { return c_matrix_table; }
    const resource_spec_interface& conjugation_form_spec() const override { return c_cforms; }
    const resource_spec_interface& cj_stemmer_spec() const override { return c_cj_stemmer; }
    const resource_spec_interface& cj_tagger_spec() const override { return c_cj_tagger; }
    const resource_spec_interface& cj_tagged_stemmer_spec() const override { return c_cj_tagged_stemmer; }
    const resource_spec_interface& cj_bunsetu_spec() const override { return c_cj_bunsetu; }

private:
    file_spec c_langid_config;
    file_spec c_frequency_file;
    file_spec c_plaintext_config;
    lexicon_spec c_encoding_detector;
    lexicon_spec c_list_item;
    file_spec c_html_config;
    file_spec c_language_encoding_config;
    file_spec c_wordseg_config;
    file_spec c_unsupported_config;
    file_spec c_analysis_markup_config;
    file_spec c_analysis_language_config;
    lexicon_spec c_segmenter;
    lexicon_spec c_abbrev;
    lexicon_spec c_multiword;
    lexicon_spec c_stemmer;
    lexicon_spec c_tagged_stemmer;
    lexicon_spec c_tagger_lexicon;
    lexicon_spec c_tagger_guesser;
    file_spec c_hmm;
    lexicon_spec c_remapper;
    lexicon_spec c_remapper_guesser;
    lexicon_spec c_grouper;
    lexicon_spec c_phrase_lexicon;
    lexicon_spec c_stem_tag_lexicon;
    lexicon_spec c_stem_tag_guesser;
    file_spec c_code_table;
    file_spec c_index;
    file_spec c_pat;
    file_spec c_grammar;
    file_spec c_matrix;
    file_spec c_matrix_table;
    file_spec c_cforms;
    file_spec c_cj_stemmer;
    file_spec c_cj_tagger;
    file_spec c_cj_tagged_stemmer;
    file_spec c_cj_bunsetu;
};

// The same configuration with the segmenter, the tagger lexicon and the
// tagged stemmer each merged with the client dictionary "sample-cd".
class cd_enabled_ccj_file_configuration : public file_configuration {
public:
    explicit cd_enabled_ccj_file_configuration(const char* name);
    ~cd_enabled_ccj_file_configuration() override;

    const lexicon_spec& segmenter() const override { return c_cd_segmenter; }
    const lexicon_spec& tagger_lexicon() const override { return c_cd_tagger_lexicon; }
    const lexicon_spec& tagged_stemmer() const override { return c_cd_tagged_stemmer; }

private:
    lexicon_spec c_cd_segmenter;
    lexicon_spec c_cd_tagger_lexicon;
    lexicon_spec c_cd_tagged_stemmer;
};

}  // namespace ostrale

#endif
