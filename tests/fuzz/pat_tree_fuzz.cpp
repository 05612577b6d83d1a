// A PAT-tree dictionary from any bytes: with an even first byte the rest is
// the tree file over a fixed key text, with an odd one the rest is the key
// text under a fixed tree. The pair is refused with a resource failure, or
// every search and conversion over it stays inside the files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cjk_fixture.h"
#include "pat-tree.h"

namespace {

// Built on the first call and kept for the whole run. The keys include one that begins another (a
// and ab), two entries under the same key b, and characters of three and four UTF-8 bytes.
const ostrale_test::pat_files& fixed() {
    static const ostrale_test::pat_files files = ostrale_test::pat_tree_files({
        {"a", "", 1, 0, 0, 5, 1},
        {"ab", "", 2, 1, 0, 5, 2},
        {"\xE6\x97\xA5", "\xE6\x97\xA5", 3, 0, 0, 5, 3},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "", 4, 1, 1, 5, 4},
        {"\xF0\xA0\x80\x8B", "", 5, 200, 0, 5, 5},
        {"b", "", 6, 0, 0, 5, 6},
        {"b", "", 7, 0, 0, 5, 7},
    });
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The paths are made once, so each run overwrites the same two files instead of leaving new
    // ones behind.
    static const std::string key_path = ostrale_test::scratch_file("index");
    static const std::string tree_path = ostrale_test::scratch_file("pat");
    // The conjugation table does not depend on the input, so it is loaded once. It is built
    // outside the try below: a failure here ends the run instead of passing as a refusal.
    static const std::unique_ptr<ostrale::conjugation_table> forms = [] {
        std::string path = ostrale_test::scratch_file("cforms");
        std::string text = "(t1 ((STEMFORM b) (f2 *) (f3 \"ab\")))";
        ostrale_test::write_file(path, text.data(), text.size());
        return std::unique_ptr<ostrale::conjugation_table>(new ostrale::conjugation_table(path.c_str(), "japanese"));
    }();
    if (size == 0) return 0;
    const bool random_tree = (data[0] & 1) == 0;
    if (random_tree) {
        ostrale_test::write_file(key_path, fixed().key_text.data(), fixed().key_text.size());
        ostrale_test::write_file(tree_path, data + 1, size - 1);
    } else {
        ostrale_test::write_file(key_path, data + 1, size - 1);
        ostrale_test::write_file(tree_path, fixed().tree.data(), fixed().tree.size());
    }
    try {
        ostrale::pat_index index(key_path.c_str(), tree_path.c_str());
        ostrale::pat_lexicon lexicon(index, *forms);
        // The last text repeats up to 64 bytes of the input, first byte included, so a fuzzed key
        // text can meet its own keys. The literal before bb is split because the hex escape would
        // otherwise take both letters as further digits.
        const std::string texts[] = {"abab", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xF0\xA0\x80\x8B" "bb", "",
                                     std::string(reinterpret_cast<const char*>(data), size < 64 ? size : 64)};
        for (const std::string& t : texts) {
            // The start goes up to t.size() itself, so the last lookup gets zero bytes, and it
            // moves by bytes, so some lookups begin inside a multi-byte character.
            for (size_t start = 0; start <= t.size(); ++start) {
                ostrale::suballocator arena(1024, 2.0f);
                ostrale::morph_list out{ostrale::arena_allocator<ostrale::morph*>(arena)};
                lexicon.lookup(reinterpret_cast<const ostrale::uchar*>(t.data()) + start,
                               static_cast<ostrale::uint>(t.size() - start), out, arena);
                // A match may not reach past the text's end: in abab a lookup from 3 has one byte
                // left, so a length of 2 traps.
                for (const ostrale::morph* m : out)
                    if (m->length < 0 || static_cast<size_t>(m->length) > t.size() - start) __builtin_trap();
            }
            // The exact search takes no length, so the key is cut at the first NUL the text may
            // hold.
            std::string key = t.c_str();
            lexicon.pat_search_exact(reinterpret_cast<const ostrale::uchar*>(key.c_str()), lexicon.results());
        }
    } catch (const ostrale::resource_load_failure&) {
    }
    return 0;
}
