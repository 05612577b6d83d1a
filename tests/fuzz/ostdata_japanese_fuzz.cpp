// Any bytes as the sources of the Japanese compiler (tools/ostdata): the
// bytes cut at each 0x01 give, in turn, a word list, matrix.def, char.def,
// unk.def and the tag map; a missing one is a small valid one. Only
// refusals of the sources come out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "japanese.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 1)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    const char* defaults[] = {
        "a,1,1,10,N,*,*,*,*,*,a\n",
        "2 2\n0 0 0\n0 1 -5\n1 0 3\n1 1 -20\n",
        "DEFAULT 0 1 0\nSPACE 0 1 0\nKANJI 0 0 2\nKATAKANA 1 1 2\nALPHA 1 1 0\n0x0020 SPACE\n",
        "DEFAULT,1,1,5,N,*,*,*\nSPACE,1,1,5,S,*,*,*\nKANJI,1,1,5,N,*,*,*\nKATAKANA,1,1,5,N,*,*,*\nALPHA,1,1,5,N,*,*,*"
        "\n",
        "Nn+G\tN,*,*,*\nNn+Kata\nNn-Ascii\nPunct+Space\tS,*,*,*\n%guess\tNn+G\tKANJI,N,*,*,*\n"
        "%guess\tPunct+Space\tSPACE,S,*,*,*\n%guess\tNn+Kata\tKATAKANA,N,*,*,*\n%guess\tNn-Ascii\tALPHA,N,*,*,*\n",
    };
    while (parts.size() < 5) parts.push_back(defaults[parts.size()]);
    // A matrix the size of a real dictionary's is the build's business, not
    // the fuzzer's.
    if (parts[1].size() > 2048) return 0;
    ostrale_data::japanese_sources s;
    s.encoding = "UTF-8";
    s.csv = {{"words.csv", parts[0]}};
    s.matrix = {"matrix.def", parts[1]};
    s.char_def = {"char.def", parts[2]};
    s.unk_def = {"unk.def", parts[3]};
    s.tag_map = {"tags.txt", parts[4]};
    try {
        ostrale_data::compile_japanese(s);
    } catch (const ostrale_data::source_error&) {
    }
    return 0;
}
