// Any bytes as a hunspell dictionary for the stemmer compiler: the bytes
// before the first NUL are the .aff, the rest the .dic. Only refusals of
// the source come out; an accepted one gives a machine the kit's reader
// loads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fsm_writer.h"
#include "fsm_written.h"
#include "hunspell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Affix rules multiply forms as the dictionary asks; keep them few.
    if (size > 1024) return 0;
    const std::string all(reinterpret_cast<const char*>(data), size);
    size_t nul = all.find('\0');
    if (nul == std::string::npos) return 0;
    const ostrale_data::source aff{"fuzz.aff", all.substr(0, nul)}, dic{"fuzz.dic", all.substr(nul + 1)};
    try {
        ostrale_data::hunspell_options options;
        options.bare_elision = size % 2;
        std::string file = ostrale_data::compile_hunspell_stemmer(ostrale_data::expand_hunspell(aff, dic, options));
        ostrale_test::written_fsm fsm(file, "mem/german-expanded.stemmer");
    } catch (const ostrale_data::source_error&) {
    } catch (const ostrale_fsm::fsm_write_error&) {
    }
    return 0;
}
