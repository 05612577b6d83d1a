// The CJK engine over any UTF-8 text, with the fixed tiny data set: the
// first byte picks the language, the modes and whether the text goes
// through the whole tokenization, the stemmer and the tagger; zero bytes
// cut the rest into text units. Every run ends with tokens or a kit failure, never a
// crash, an overread or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cha-stemmer.h"
#include "cha-wseg.h"
#include "cjk_engine_fixture.h"
#include "encoding-converter.h"
#include "ostrale-failure.h"
#include "ostrale-tokenization.h"

namespace {

using namespace ostrale;

ostrale_test::cjk_engine_data& data(bool japanese) {
    static const ostrale_test::cjk_machines machines = {
        {{"<^Nn+U><^Case+G><^Nn+G><^EOS>", "<^Nn+U><^Case+G>|<^Nn+G>|<^EOS>"}},
        {{"<^Num+G><^Case+G>", "<^Num+G>*<^Case+G>"}},
        {{"<^Verb+G><^Case+G>", "<^Verb+G>*<^Case+G>"}},
        {{"<^Nn+U><^Case+G>", "<^Nn+U>*<^Case+G>"}}};
    static ostrale_test::cjk_engine_data japanese_data("japanese", machines);
    static ostrale_test::cjk_engine_data chinese_data("simplified-chinese", machines);
    return japanese ? japanese_data : chinese_data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = bytes[0];
    ostrale_test::cjk_engine_data& d = data((mode & 1) != 0);
    const char* language = d.language.c_str();
    std::unique_ptr<fillable_segment_with_offset_interface, void (*)(fillable_segment_with_offset_interface*)> s(
        make_segment(d.platform), &delete_segment);
    // Units between zero bytes, decoded as a generator would.
    std::vector<character> all;
    uint offset = 0;
    size_t at = 1;
    while (at <= size) {
        size_t end = at;
        while (end < size && bytes[end] != 0) ++end;
        utf8_to_unicode decoder;
        const uint n = static_cast<uint>(end - at);
        character* chars = static_cast<character*>(s->get_suballocator().allocate((n + 4) * sizeof(character)));
        const uint count = decoder.convert_byte_string(bytes + at, n, chars, true);
        s->insert_text_unit_before(s->end_text_unit(),
                                   text_unit(s->get_suballocator(), text(chars, count), offset, offset + count, false));
        all.insert(all.end(), chars, chars + count);
        offset += count + 1;
        at = end + 1;
    }
    s->insert_language_setting_before(s->end_language_setting(), language_setting(language, 0, offset + 1, 0));
    try {
        cha_wseg_implementation engine(d.configuration, *s, language, nullptr, (mode & 2) != 0, (mode & 4) != 0,
                                       (mode & 8) != 0);
        for (const term* t = engine.first_term(); t; t = t->next)
            if (t->end < t->start) __builtin_trap();
        if (mode & 16) {
            tokenization whole(d.configuration, *s, nullptr, false, false, false);
            for (const term* t = whole.first_term(); t; t = t->next) (void)t->name();
        }
        if (mode & 128) {
            // The CJK tagger over the engine's terms.
            cha_wseg_implementation terms(d.configuration, *s, language, nullptr, false, false, (mode & 8) != 0);
            document_analysis analysis(d.configuration, *s, terms, nullptr);
            case_normalization normalization(d.configuration, analysis, nullptr);
            part_of_speech_tagging tagging(d.configuration, analysis, normalization, nullptr, true, true);
            (void)tagging.tag_assignment_number_limit();
        }
        if (mode & 32) {
            lexicon& stemmer = d.platform.get_one_word_stemmer_lexicon(d.configuration, d.configuration.stemmer(),
                                                                       language, nullptr, (mode & 64) != 0);
            suballocator arena(1024, 2.0f);
            sequence<text> out(arena);
            const uint n = all.size() < 64 ? static_cast<uint>(all.size()) : 64;
            try {
                stemmer.root->lookup(out.end(), arena, text(all.data(), n));
            } catch (...) {
                d.platform.release_lexicon(stemmer);
                throw;
            }
            d.platform.release_lexicon(stemmer);
        }
    } catch (const failure&) {
    } catch (const internal_assertion_failure&) {
    }
    return 0;
}
