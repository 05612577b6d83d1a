// Any bytes loaded as a Chinese or Japanese client dictionary over a small
// tag table and connection table: the file may be refused by the markup
// reader, by an item check or by an entry's value, never otherwise; what
// loads answers prefix lookups at every byte position.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cha-itool.h"
#include "cjk_fixture.h"
#include "client-dictionary.h"
#include "dict_fixture.h"
#include "ostrale-byte-stream.h"
#include "ostrale-platform-implementation.h"
#include "platform_memory_accessor.h"
#include "shared-resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ostrale::new_delete_memory_allocator heap;
    static ostrale_test::memory_accessor files;
    static ostrale::platform_implementation platform(heap, files, ostrale::platform_threading_option(1));
    static const ostrale::tag_table tags(
        ostrale_test::scratch_file("grammar", ostrale_test::grammar_file({{"Nn+U", {}}, {"Verb", {}}, {"Adj", {}}})).c_str(), "japanese");
    static const ostrale::matrix_table matrix(
        ostrale_test::scratch_file("matrix", "1 1\n0,0\n").c_str(),
        ostrale_test::scratch_file("table", ostrale_test::matrix_table_file({{0, 0, true, 1, 0, 0, ""}, {0, 0, true, 2, 0, 0, ""}}))
            .c_str());
    ostrale::cj_dictionary d(platform, tags, matrix, ostrale::character(0xFFFFFFFEu), ostrale::character(0xFFFFFFFFu));
    ostrale::byte_array_byte_stream stream(data, static_cast<unsigned int>(size));
    try {
        d.load_entries(stream, "japanese");
    } catch (const ostrale::failure&) {
        return 0;
    } catch (const ostrale::internal_assertion_failure& f) {
        if (!ostrale_test::is_item_check(f.what())) __builtin_trap();
        return 0;
    }
    const std::string texts[] = {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "abc",
                                 std::string(reinterpret_cast<const char*>(data), size < 48 ? size : 48)};
    for (const std::string& t : texts)
        for (size_t start = 0; start <= t.size(); ++start) {
            ostrale::suballocator arena(1024, 2.0f);
            ostrale::morph_list out{ostrale::arena_allocator<ostrale::morph*>(arena)};
            d.lookup(reinterpret_cast<const ostrale::uchar*>(t.data()) + start,
                     static_cast<ostrale::uint>(t.size() - start), out, arena);
            for (const ostrale::morph* m : out)
                if (m->length <= 0 || static_cast<size_t>(m->length) > t.size() - start || !m->base_form)
                    __builtin_trap();
        }
    return 0;
}
