// A hand-made analysis with its tagging, for the stages that read tagged
// sentences (term grouping): sentences written as "word/TAG word/TAG ...",
// terms at running character offsets, one tag assignment per word.
#ifndef TESTS_SUPPORT_TAGGED_ANALYSIS_H
#define TESTS_SUPPORT_TAGGED_ANALYSIS_H

#include <map>
#include <string>
#include <vector>

#include "ostrale-analysis.h"
#include "ostrale-suballocator.h"

namespace ostrale_test {

class tagged_analysis : public ostrale::document_analysis_interface, public ostrale::tagging_interface {
public:
    typedef ostrale::sequence<ostrale::language_setting>::const_iterator sequence_const_setting;

    // shared_tags: the assignments of one tag share its text, as a tagger
    // that disambiguates hands out its model's tag names; otherwise each has
    // a copy of its own.
    explicit tagged_analysis(ostrale::platform_interface& platform, bool shared_tags = true);
    tagged_analysis(const tagged_analysis&) = delete;
    tagged_analysis& operator=(const tagged_analysis&) = delete;
    ~tagged_analysis() override;

    // A language setting whose sentences follow each other along next.
    // Returns the sentences made.
    std::vector<const ostrale::sentence*> add_setting(const char* language, const std::vector<std::string>& sentences);
    // A sentence over the same words as s, set as its alternative.
    const ostrale::sentence* add_alternative(const ostrale::sentence* s, const std::string& words);

    // The words (term names) of a tag chain from first up to end.
    static std::string words(const ostrale::tag_assignment* first, const ostrale::tag_assignment* end);

    sequence_const_setting first_language_setting() const override { return settings.begin(); }
    ostrale::sequence<ostrale::language_setting>::iterator first_language_setting() override { return settings.begin(); }
    sequence_const_setting end_language_setting() const override { return settings.end(); }
    ostrale::sequence<ostrale::language_setting>::iterator end_language_setting() override { return settings.end(); }
    ostrale::sequence<ostrale::language_setting>::iterator insert_language_setting_before(
        ostrale::sequence<ostrale::language_setting>::iterator position,
        const ostrale::language_setting& setting) override;
    ostrale::sequence<ostrale::paragraph>::const_iterator first_paragraph() const override { return paragraphs.begin(); }
    ostrale::sequence<ostrale::paragraph>::const_iterator end_paragraph() const override { return paragraphs.end(); }
    ostrale::sequence<ostrale::paragraph>::const_iterator first_paragraph(
        ostrale::sequence<ostrale::markup>::const_iterator) const override {
        return paragraphs.begin();
    }
    ostrale::sequence<ostrale::paragraph>::const_iterator end_paragraph(
        ostrale::sequence<ostrale::markup>::const_iterator) const override {
        return paragraphs.end();
    }
    const ostrale::sentence* first_sentence(ostrale::sequence<ostrale::markup>::const_iterator) const override {
        return nullptr;
    }
    const ostrale::sentence* end_sentence(ostrale::sequence<ostrale::markup>::const_iterator) const override {
        return nullptr;
    }
    const ostrale::sentence* first_sentence(sequence_const_setting setting) const override;
    const ostrale::sentence* end_sentence(sequence_const_setting) const override { return nullptr; }
    const ostrale::sentence* first_bibliography_sentence() const override { return nullptr; }
    const ostrale::sentence* end_bibliography_sentence() const override { return nullptr; }
    ostrale::uint sentence_number_limit() const override { return static_cast<ostrale::uint>(sentences.size()); }
    ostrale::uint paragraph_number_limit() const override { return 0; }

    const ostrale::tag_assignment* first_tag_assignment(const ostrale::sentence* s) const override;
    const ostrale::tag_assignment* end_tag_assignment(const ostrale::sentence*) const override { return nullptr; }
    ostrale::uint tag_assignment_number_limit() const override { return tag_count; }
    bool found(const ostrale::tag_assignment*) const override { return false; }
    ostrale::platform_interface& get_platform() const override { return platform; }

private:
    ostrale::sentence* make_sentence(const std::string& words);

    ostrale::platform_interface& platform;
    ostrale::suballocator arena;
    // The tag assignments on their own, as a tagger lays them down.
    ostrale::suballocator tag_arena;
    ostrale::sequence<ostrale::language_setting> settings;
    ostrale::sequence<ostrale::paragraph> paragraphs;
    std::vector<ostrale::sentence*> sentences;
    std::vector<const ostrale::tag_assignment*> first_tags;  // by sentence number
    std::vector<const ostrale::sentence*> setting_first;     // by setting number
    const bool shared_tags;
    std::map<std::string, ostrale::text> tag_texts;
    ostrale::uint offset = 0, term_count = 0, tag_count = 0;
};

}  // namespace ostrale_test

#endif
