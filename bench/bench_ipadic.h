// The entries of Debian's mecab-ipadic for the Japanese dictionary
// benchmarks: the EUC-JP sources that mecab-ipadic-utf8 is built from, read
// as UTF-8 lines.
#ifndef OSTRALE_BENCH_IPADIC_H
#define OSTRALE_BENCH_IPADIC_H

#include <dirent.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace bench_ipadic {

constexpr const char* kDir = "/usr/share/mecab/dic/ipadic";

// Empty when the bytes are not EUC-JP.
inline std::string EucJpToUtf8(const std::string& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(bytes.size() * 2 + 16, '\0');
    int32_t n = ucnv_convert("UTF-8", "EUC-JP", &out[0], static_cast<int32_t>(out.size()), bytes.data(),
                             static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return std::string();
    out.resize(static_cast<size_t>(n));
    return out;
}

// Calls each(file name, UTF-8 line) for every line of the ".csv" files,
// the files in name order; calls nothing when the package is missing.
template <class Each>
void ForEachLine(Each each) {
    DIR* dir = opendir(kDir);
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::ifstream in(std::string(kDir) + "/" + name, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) each(name, EucJpToUtf8(line));
    }
}

}  // namespace bench_ipadic

#endif
