// Any bytes as a source of the part-of-speech compilers (tools/ostdata):
// the first byte picks the compiler, the rest is the source. Only refusals
// of the source come out; a lexicon or grammar that is accepted loads in
// the kit's index reader, and a model counted from an accepted tagged
// corpus loads in the kit's model reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fsm_writer.h"
#include "fsm_written.h"
#include "hmm_fixture.h"
#include "tagging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ostrale_data::source s{"fuzz", text};
    static const std::map<std::string, std::string> tags = ostrale_data::read_tag_set(
        {"tags", "Nn\tNOUN\nVb\tVERB\nAdj\tADJ\nDet\tDET\nPunct-Sent\t.\n"});
    try {
        switch (data[0] % 4) {
            case 0:
                ostrale_data::read_tag_set(s);
                break;
            case 1: {
                std::string file = ostrale_data::compile_tag_lexicon(ostrale_data::read_tagged_words(s, {}));
                ostrale_test::written_fsm fsm(file, "mem/english-std.tagger-lexicon");
                break;
            }
            case 2: {
                auto corpus = ostrale_data::read_tagged_corpus(s);
                if (corpus.empty()) break;
                auto counts = ostrale_data::count_tagged(corpus, {});
                if (counts.classes.size() > 255) break;
                std::string file = ostrale_data::write_hmm(counts, 0.5, "fuzz");
                ostrale_test::load_hmm(file);
                break;
            }
            default: {
                std::string file = ostrale_data::compile_grouper(s, tags);
                ostrale_test::written_fsm fsm(file, "mem/english-std.grouper");
                break;
            }
        }
    } catch (const ostrale_data::source_error&) {
    } catch (const ostrale_fsm::fsm_write_error&) {
    }
    return 0;
}
