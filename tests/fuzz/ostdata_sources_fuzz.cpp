// Any bytes as a source of one of the data compilers (tools/ostdata): the
// first byte picks the compiler, the rest is the source. Only refusals of
// the source come out; a markup file made from an accepted list source
// (without sub-lists) is read by the kit without a failure; a machine is loaded by the kit's reader.
// A first byte from 0xF0 makes the source one file of a tiny WordNet (an
// index, an exception list, a data file or a word list) for the English
// stemmer compiler.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fsm_writer.h"
#include "fsm_written.h"
#include "ostdata.h"
#include "wordnet.h"
#include "ostrale-analysis-config.h"
#include "ostrale-platform-implementation.h"
#include "platform_memory_accessor.h"

namespace {

void load_machine(const std::string& file) { ostrale_test::written_fsm fsm(file); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ostrale_data::source s{"fuzz", text};
    // Ranges and affixes multiply entries as the user asks; keep the
    // machines small.
    const bool small = text.size() <= 256;
    try {
        if (data[0] >= 0xF0) {
            ostrale_data::wordnet_sources wn;
            wn.index = {{'n', {"index.noun", "dog n 1 0 1 0 00000001\n"}}};
            wn.exceptions = {{'n', {"noun.exc", "dogs dog\n"}}};
            wn.data = {{'n', {"data.noun", "00000001 05 n 01 dog 0 000 | a dog\n"}}};
            wn.word_lists = {{"words", "dogs\n"}};
            switch (data[0] & 3) {
                case 0: wn.index.push_back({'v', s}); break;
                case 1: wn.exceptions.push_back({'v', s}); break;
                case 2: wn.data.push_back({'n', s}); break;
                default: wn.word_lists.push_back(s); break;
            }
            if (small) load_machine(ostrale_data::compile_wordnet_stemmer(wn));
            return 0;
        }
        switch (data[0] % 5) {
            case 0: {
                // Sub-lists belong to other files: this one refuses them.
                std::vector<ostrale_data::markup_item> items;
                for (const ostrale_data::markup_item& i : ostrale_data::read_list_source(s))
                    if (i.sublist.empty()) items.push_back(i);
                std::string comment = text.substr(0, 40);
                for (char& c : comment)
                    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
                std::string file = ostrale_data::write_markup(items, comment);
                ostrale::new_delete_memory_allocator heap;
                ostrale_test::memory_accessor files;
                ostrale::platform_implementation platform(heap, files, ostrale::platform_threading_disabled);
                ostrale::file_configuration configuration("std");
                files.put("mem/english-std.analysis-language-config", file);
                try {
                    platform.get_analysis_language_config(configuration.analysis_language_config(), "english", nullptr);
                } catch (const ostrale::failure& f) {
                    // The compiler wrote a file its reader refuses.
                    std::fprintf(stderr, "%s\n%s\n", file.c_str(), f.what());
                    std::abort();
                }
                break;
            }
            case 1:
                ostrale_data::read_cldr_suppressions(s);
                break;
            case 2:
                load_machine(ostrale_data::compile_abbrev(ostrale_data::read_word_source(s), data[0] & 8));
                break;
            case 3:
                if (small) load_machine(ostrale_data::compile_list_items({s}));
                break;
            default:
                if (small) load_machine(ostrale_data::compile_segmenter({s}));
                break;
        }
    } catch (const ostrale_data::source_error&) {
    } catch (const ostrale_fsm::fsm_write_error&) {
    }
    return 0;
}
