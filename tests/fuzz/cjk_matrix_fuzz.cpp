// Any bytes read as a connection matrix and its table (split at the first
// NUL byte, the table being empty without one): refused with a resource
// failure naming the file being read, or read into tables whose lookups
// stay inside them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shared-resources.h"

namespace {

std::string scratch(const char* kind) {
    std::string name = std::string("/tmp/cjk_matrix_fuzz_") + kind + "_XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) std::abort();
    close(fd);
    return name;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string matrix_path = scratch("matrix");
    static const std::string table_path = scratch("table");
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t matrix_size = split ? static_cast<size_t>(split - data) : size;
    write_file(matrix_path, data, matrix_size);
    write_file(table_path, split ? split + 1 : data + size, split ? size - matrix_size - 1 : 0);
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
