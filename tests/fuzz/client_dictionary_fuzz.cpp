// Any bytes loaded as a client dictionary: the file may be refused by the
// markup reader or by one of the item checks, never otherwise; what loads
// answers lookups.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "client-dictionary.h"
#include "dict_fixture.h"
#include "ostrale-byte-stream.h"
#include "ostrale-platform-implementation.h"
#include "platform_memory_accessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ostrale::new_delete_memory_allocator heap;
    static ostrale_test::memory_accessor files;
    static ostrale::platform_implementation platform(heap, files, ostrale::platform_threading_option(1));
    ostrale::dictionary d(platform, ostrale::character(0xFFFFFFFEu), ostrale::character(0xFFFFFFFFu));
    ostrale::byte_array_byte_stream stream(data, static_cast<unsigned int>(size));
    try {
        d.load_entries(stream, "english");
    } catch (const ostrale::failure&) {
        return 0;
    } catch (const ostrale::internal_assertion_failure& f) {
        if (!ostrale_test::is_item_check(f.what())) __builtin_trap();
        return 0;
    }
    for (const char* word : {"a", "went", "New York", "{Prefix}"}) ostrale_test::lookup_all(d, word);
    return 0;
}
