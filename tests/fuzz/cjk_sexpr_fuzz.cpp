// Any bytes read as a grammar file and as a conjugation file: each is
// refused with a resource failure naming the file or read into a table
// whose entries can all be walked.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cjk_fixture.h"
#include "shared-resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string scratch = ostrale_test::scratch_file("sexpr");
    ostrale_test::write_file(scratch, data, size);
    const char* path = scratch.c_str();
    try {
        ostrale::tag_table tags(path, "japanese");
        size_t walked = 0;
        for (ostrale::uint i = 0; i < tags.size(); ++i) {
            const ostrale::pos_entry& e = tags[i];
            if (!e.name) continue;
            for (const ostrale::ushort* p = e.daughters; *p; ++p) walked += tags[*p].depth;
            tags.get_pos_index(e.name);
        }
        (void)walked;
    } catch (const ostrale::resource_load_failure& f) {
        if (std::string(f.identification()) != path) __builtin_trap();
    }
    try {
        ostrale::conjugation_table forms(path, "japanese");
        size_t bytes = 0;
        for (ostrale::uint t = 1; t <= forms.type_count(); ++t)
            for (ostrale::uint f = 1; forms.form(t, f).name; ++f) bytes += forms.form(t, f).ending_length;
        (void)bytes;
    } catch (const ostrale::resource_load_failure& f) {
        if (std::string(f.identification()) != path) __builtin_trap();
    }
    return 0;
}
