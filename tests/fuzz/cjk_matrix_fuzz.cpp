// Any bytes read as a connection matrix and its table (split at the first
// NUL byte, the table being empty without one): refused with a resource
// failure naming the file being read, or read into tables whose lookups
// stay inside them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cjk_fixture.h"
#include "shared-resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string matrix_path = ostrale_test::scratch_file("matrix");
    static const std::string table_path = ostrale_test::scratch_file("table");
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t matrix_size = split ? static_cast<size_t>(split - data) : size;
    ostrale_test::write_file(matrix_path, data, matrix_size);
    ostrale_test::write_file(table_path, split ? split + 1 : data + size, split ? size - matrix_size - 1 : 0);
    try {
        ostrale::matrix_table m(matrix_path.c_str(), table_path.c_str());
        for (ostrale::uint e = 0; e < m.entry_count() && e < 64; ++e) {
            for (int state = 0; state < 4; ++state) {
                try {
                    m.connect(state, static_cast<int>(e));
                } catch (const ostrale::resource_mangled&) {
                }
            }
            try {
                m.check_table_for_undef(m.entry(e).pos);
            } catch (const ostrale::assertion_failure&) {
            }
        }
    } catch (const ostrale::resource_load_failure& f) {
        const std::string named = f.identification();
        if (named != matrix_path && named != table_path) __builtin_trap();
    }
    return 0;
}
