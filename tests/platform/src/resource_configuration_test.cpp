/*
 * Checks which file name each getter of a configuration leads to and when two configurations count
 * as equal. Two tables pair pointers to getters with the expected resource name; the first test
 * applies every row to one configuration and compares the accessor's answer with a path built by
 * expected_path. The other tests cover the variant whose lexicons are unions, equality between
 * specifications, and the exception raised by getters left to the interface. The checks compare
 * names and specifications, not resource contents.
 */
#include "ostrale-resource-configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrale {
namespace {

// Pointing at members of the interface lets one table serve any configuration object; for a
// virtual getter the call still reaches the override of the object's own class.
typedef const resource_spec_interface& (resource_configuration_interface::*spec_getter)() const;
// Kept apart from spec_getter because these getters return a lexicon_spec, which has to be
// unwrapped with get_simple_spec() before the accessor can name it.
typedef const lexicon_spec& (resource_configuration_interface::*lexicon_getter)() const;

struct spec_row {
    spec_getter getter;
    const char* resource;
    // True when the file name carries no language prefix, so that all languages lead to the same
    // file.
    bool shared;
};

struct lexicon_row {
    lexicon_getter getter;
    const char* resource;
    bool shared;
};

// The resource name can't be derived from the getter: pat_index_spec leads to "index" and
// tag_table_spec to "grammar". A new row has to state the suffix the configuration really uses.
const spec_row spec_rows[] = {
    {&resource_configuration_interface::lang_id_config, "langid-config", true},
    {&resource_configuration_interface::frequency_file_config, "frequency-file", false},
    {&resource_configuration_interface::plain_text_config, "plaintext-config", true},
    {&resource_configuration_interface::html_config, "html-config", true},
    {&resource_configuration_interface::language_encoding_config, "language-encoding-config", true},
    {&resource_configuration_interface::word_seg_config, "wordseg-config", true},
    {&resource_configuration_interface::unsupported_config, "unsupported-config", true},
    {&resource_configuration_interface::analysis_markup_config, "analysis-markup-config", true},
    {&resource_configuration_interface::analysis_language_config, "analysis-language-config", false},
    {&resource_configuration_interface::hmm, "hmm", false},
    {&resource_configuration_interface::code_table, "code-table", false},
    {&resource_configuration_interface::pat_index_spec, "index", false},
    {&resource_configuration_interface::pat_lexicon_spec, "pat", false},
    {&resource_configuration_interface::tag_table_spec, "grammar", false},
    {&resource_configuration_interface::matrix_spec, "matrix", false},
    {&resource_configuration_interface::matrix_table_spec, "matrix-table", false},
    {&resource_configuration_interface::conjugation_form_spec, "cforms", false},
    {&resource_configuration_interface::cj_stemmer_spec, "stemmer", false},
    {&resource_configuration_interface::cj_tagger_spec, "tagger", false},
    {&resource_configuration_interface::cj_tagged_stemmer_spec, "tagged-stemmer", false},
    {&resource_configuration_interface::cj_bunsetu_spec, "bunsetu", false},
};

// "stemmer" and "tagged-stemmer" occur in the table above too: a plain specification and a lexicon
// may name the same file.
const lexicon_row lexicon_rows[] = {
    {&resource_configuration_interface::encoding_detector, "encoding-detector", true},
    {&resource_configuration_interface::list_item, "list-item", true},
    {&resource_configuration_interface::segmenter, "segmenter", false},
    {&resource_configuration_interface::abbrev, "abbrev", false},
    {&resource_configuration_interface::multiword, "multiword", false},
    {&resource_configuration_interface::stemmer, "stemmer", false},
    {&resource_configuration_interface::tagged_stemmer, "tagged-stemmer", false},
    {&resource_configuration_interface::tagger_lexicon, "tagger-lexicon", false},
    {&resource_configuration_interface::tagger_guesser, "tagger-guesser", false},
    {&resource_configuration_interface::remapper, "remapper", false},
    {&resource_configuration_interface::remapper_guesser, "remapper-guesser", false},
    {&resource_configuration_interface::grouper, "grouper", false},
    {&resource_configuration_interface::normalize_phrase_lexicon, "phrase-lexicon-cd", false},
    {&resource_configuration_interface::stem_tag_lexicon, "stem-tag-lexicon", false},
    {&resource_configuration_interface::stem_tag_guesser, "stem-tag-guesser", false},
};

// For "expanded", "hmm" and "german" this gives "/d/german-expanded.hmm"; with shared set,
// "html-config" gives "/d/expanded.html-config". The "/d/" has to agree with the directory the
// tests hand to file_accessor.
std::string expected_path(const char* configuration, const char* resource, bool shared, const char* language) {
    return std::string("/d/") + (shared ? "" : std::string(language) + "-") + configuration + "." + resource;
}

TEST(FileConfigurationTest, EveryResourceNamesItsFile) {
    file_accessor accessor("/d");
    file_configuration expanded("expanded");
    // The second language shows that the prefix follows the argument and that shared names ignore
    // it.
    for (const char* language : {"english", "german"}) {
        for (const spec_row& row : spec_rows)
            EXPECT_EQ(accessor.get_spec_identification((expanded.*row.getter)(), language, nullptr),
                      expected_path("expanded", row.resource, row.shared, language));
        for (const lexicon_row& row : lexicon_rows) {
            const lexicon_spec& lexicon = (expanded.*row.getter)();
            // Checked first because get_simple_spec() raises an assertion failure on a
            // combination. The resource name in the message tells which row failed.
            ASSERT_EQ(lexicon.s_type, lexicon_spec::simple) << row.resource;
            EXPECT_EQ(accessor.get_spec_identification(lexicon.get_simple_spec(), language, nullptr),
                      expected_path("expanded", row.resource, row.shared, language));
        }
    }
    // A path can't reveal the type of a specification, so the phrase lexicon's type is checked
    // separately.
    EXPECT_EQ(expanded.normalize_phrase_lexicon().get_simple_spec().get_type(),
              resource_spec_interface::client_dictionary);
}

TEST(FileConfigurationTest, ClientDictionaryVariantMergesThreeLexicons) {
    file_accessor accessor("/d");
    // Both configurations are called "std", so a difference found below comes from the union and
    // not from the name.
    cd_enabled_ccj_file_configuration ccj("std");
    file_configuration plain("std");
    // Runs parallel to names: index i has to select the same lexicon in both arrays.
    lexicon_getter merged[] = {&resource_configuration_interface::segmenter,
                               &resource_configuration_interface::tagger_lexicon,
                               &resource_configuration_interface::tagged_stemmer};
    const char* names[] = {"segmenter", "tagger-lexicon", "tagged-stemmer"};
    for (int i = 0; i < 3; ++i) {
        const lexicon_spec& u = (ccj.*merged[i])();
        ASSERT_EQ(u.s_type, lexicon_spec::simple_union);
        std::vector<std::string> paths;
        for (sequence<lexicon_spec>::const_iterator c = u.first_child(); c != u.end_child(); ++c)
            paths.push_back(accessor.get_spec_identification(c->get_simple_spec(), "english", nullptr));
        // Order counts: the lexicon's own file comes first and the client dictionary second. For i
        // = 1 that is "/d/english-std.tagger-lexicon", then "/d/english-std.sample-cd".
        EXPECT_EQ(paths, (std::vector<std::string>{std::string("/d/english-std.") + names[i], "/d/english-std.sample-cd"}));
        // The union differs from the plain lexicon even though its first child names the same
        // file.
        EXPECT_FALSE(u == (plain.*merged[i])());
    }
    EXPECT_TRUE(ccj.stemmer() == plain.stemmer());
    // Only the lexicon form of the tagged stemmer is merged; the plain specification of that name
    // stays a single file.
    EXPECT_TRUE(ccj.cj_tagged_stemmer_spec() == plain.cj_tagged_stemmer_spec());
    EXPECT_EQ(std::string(accessor.get_spec_identification(ccj.cj_tagged_stemmer_spec(), "japanese", nullptr)),
              "/d/japanese-std.tagged-stemmer");
}

TEST(FileConfigurationTest, PlainSpecAndLexiconOfOneFileAgreeAcrossNamesNot) {
    file_configuration std_config("std"), deriv("deriv");
    // Two getters, one file: equality goes by what a specification names, not by which getter
    // returned it.
    EXPECT_TRUE(std_config.cj_stemmer_spec() == std_config.stemmer().get_simple_spec());
    EXPECT_FALSE(std_config.hmm() == deriv.hmm());
    EXPECT_FALSE(std_config.stemmer() == deriv.stemmer());
}

// A host configuration that leaves the tagged stemmer to the interface.
class partial_configuration : public file_configuration {
public:
    partial_configuration() : file_configuration("std") {}
    const lexicon_spec& tagged_stemmer() const override {
        // The qualified name switches off virtual dispatch, so the interface's own body runs
        // instead of the one in file_configuration.
        return resource_configuration_interface::tagged_stemmer();
    }
    const resource_spec_interface& cj_tagged_stemmer_spec() const override {
        return resource_configuration_interface::cj_tagged_stemmer_spec();
    }
};

TEST(FileConfigurationTest, DefaultTaggedStemmerIsUnspecified) {
    partial_configuration partial;
    // One getter per round, because the first exception would otherwise skip the second call.
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                partial.tagged_stemmer();
            else
                partial.cj_tagged_stemmer_spec();
            FAIL();
        } catch (const resource_unspecified& f) {
            EXPECT_STREQ(f.what(), "feature not implemented");
            // Both getters report the same identification, so the exception doesn't tell which of
            // them was called.
            EXPECT_STREQ(f.identification(), "tagged stemmer resource");
            EXPECT_EQ(f.error_number(), resource_unspecified_error);
        }
    }
}

}  // namespace
}  // namespace ostrale
