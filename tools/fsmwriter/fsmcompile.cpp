// fsmcompile SOURCE OUTPUT: compiles a source file of words, pairs or
// grouper patterns into a finite-state index file. The file is written
// under a temporary name and renamed when complete, so a refused source
// leaves no file behind.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

#include "fsm_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fsmcompile SOURCE OUTPUT\n"
                     "  SOURCE: \"%kind acceptor|transducer|grouper\", then entries one per line\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "fsmcompile: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string file;
    ostrale_fsm::fsm_build_info info;
    try {
        file = ostrale_fsm::compile_fsm_source(in, &info);
    } catch (const ostrale_fsm::fsm_write_error& e) {
        std::cerr << "fsmcompile: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    std::string temporary = std::string(argv[2]) + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            std::cerr << "fsmcompile: cannot write " << argv[2] << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::remove(temporary.c_str());
        std::cerr << "fsmcompile: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cerr << "fsmcompile: " << argv[2] << ": " << file.size() << " bytes (" << info.fsm_bytes
              << " of machine), " << info.characters << " characters, " << info.tags << " tags\n";
    return 0;
}
