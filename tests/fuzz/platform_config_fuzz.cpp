// Any bytes as one of the platform's markup configuration files: the first
// byte picks the file, the rest is its content. Only kit failures may come
// out, and a failed load leaves the platform able to load a sound file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ostrale-analysis-config.h"
#include "ostrale-html-config.h"
#include "ostrale-langid-config.h"
#include "ostrale-language-encoding.h"
#include "ostrale-plaintext-config.h"
#include "ostrale-platform-implementation.h"
#include "platform_memory_accessor.h"

namespace {

// The case numbers follow the order of the files table below, and both must change together:
// otherwise the fuzzed bytes would lie under one name while another file is loaded. Cases 5 and 6
// pass a language, which is why their names in the table begin with english.
void load(ostrale::platform_implementation& platform, const ostrale::resource_configuration_interface& c, unsigned kind) {
    switch (kind % 9) {
        case 0: platform.get_html_config(c.html_config(), nullptr, nullptr); break;
        case 1: platform.get_plaintext_config(c.plain_text_config(), nullptr, nullptr); break;
        case 2: platform.get_wordseg_config(c.word_seg_config(), nullptr, nullptr); break;
        case 3: platform.get_unsupported_config(c.unsupported_config(), nullptr, nullptr); break;
        case 4: platform.get_analysis_markup_config(c.analysis_markup_config(), nullptr, nullptr); break;
        case 5: platform.get_analysis_language_config(c.analysis_language_config(), "english", nullptr); break;
        case 6: platform.get_frequency_file(c.frequency_file_config(), "english", nullptr); break;
        case 7: platform.get_langid_config(c, c.lang_id_config(), nullptr, nullptr); break;
        default: platform.get_language_encoding_config(c.language_encoding_config(), nullptr, nullptr); break;
    }
}

const char* const files[] = {
    "mem/std.html-config",         "mem/std.plaintext-config",          "mem/std.wordseg-config",
    "mem/std.unsupported-config",  "mem/std.analysis-markup-config",    "mem/english-std.analysis-language-config",
    "mem/english-std.frequency-file", "mem/std.langid-config",          "mem/std.language-encoding-config",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The remainder keeps the table index within 0 to 8: a first byte of 14 gives 5, the English
    // analysis file.
    unsigned kind = data[0] % 9;
    // The allocator and the accessor are declared before the platform that uses them, so they
    // outlive it.
    ostrale::new_delete_memory_allocator heap;
    ostrale_test::memory_accessor accessor;
    // A one-byte input stores an empty file, which is a case of its own.
    accessor.put(files[kind], std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    ostrale::platform_implementation platform(heap, accessor, ostrale::platform_threading_enabled);
    ostrale::file_configuration configuration("std");
    bool failed = false;
    try {
        load(platform, configuration, kind);
    } catch (const ostrale::failure&) {
        failed = true;
    }
    // The second load runs after the handler has ended and outside the try, so a failure there
    // escapes and ends the run. The same platform is used on purpose: a new one would not show
    // what the failed load left behind.
    if (failed) {
        accessor.put(files[kind], "<!-- sound -->");
        load(platform, configuration, kind);
    }
    // Checked while the platform still lives, so a file that only its destructor would close
    // counts as left open, after a failed load as well.
    if (accessor.opened() != accessor.closed()) __builtin_trap();
    return 0;
}
