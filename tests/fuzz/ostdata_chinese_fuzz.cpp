// Any bytes as the sources of the Chinese compiler (tools/ostdata): the
// bytes before the first 0x01 are the dictionary, those after it the tag
// map (a small valid one when there is none). Only refusals of the sources
// come out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chinese.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\x01');
    ostrale_data::chinese_sources s;
    s.dictionary = {"dict.txt", bytes.substr(0, cut)};
    s.tag_map = {"tags.txt", cut == std::string::npos ? std::string("Nn+G\tn\nVerb\tv\nMisc\tx\nPunct+G\nPunct+Space\n")
                                                      : bytes.substr(cut + 1)};
    try {
        ostrale_data::compile_chinese(s);
    } catch (const ostrale_data::source_error&) {
    }
    return 0;
}
