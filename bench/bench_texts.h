// Real texts at their real size for the tokenizer and decoder benchmarks, so
// that all of them measure on the same bytes.
//
// - The Bible: the King James Version (about 4.4 MB of English) as the
//   command "bible" of Debian's package bible-kjv prints it, or the file
//   named by $ZOZ_BENCH_BOOK.
// - The multilingual text: the fortune cookies of Debian's packages
//   fortunes-de, fortunes-es, fortunes-it, fortunes-pl and fortunes-ru (up to
//   800 KB of each language, its files taken whole in name order) and the
//   Tang and Song poems of fortunes-zh (terminal colour codes removed); about
//   4 MB of German, Spanish, Italian, Polish, Russian and Chinese prose and
//   verse.
// - Japanese: the lines of Debian's manpages-ja that hold Japanese, roff
//   requests left out, up to a given size.
// - Chinese prose: the fortune cookies and the Tang and Song poems of
//   fortunes-zh, about 2.2 MB.
// - Korean: the lines of the Korean manual pages that hold Hangul (those of
//   man-db, passwd, login and others a base system installs), roff requests
//   left out: all there is, about 0.4 MB.
// - Any of them in another code page: converted when first asked for by
//   iconv, characters the page lacks left out.
//
// .ci/install installs the packages; a text that is missing is empty, and the
// benchmarks then say so instead of measuring.
#ifndef OSTRALE_BENCH_TEXTS_H
#define OSTRALE_BENCH_TEXTS_H

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace bench_texts {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ReadCommand(const char* command) {
    std::string out;
    FILE* p = popen(command, "r");
    if (p == nullptr) return out;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

inline const std::string& Bible() {
    static const std::string text = [] {
        const char* path = std::getenv("ZOZ_BENCH_BOOK");
        return path != nullptr ? ReadFile(path) : ReadCommand("bible -f gen1:1-rev22:21 2>/dev/null");
    }();
    return text;
}

// One language's part of the multilingual text.
struct Part {
    const char* lang;  // the locale's language code
    std::string text;
};

constexpr const char* kFortunes = "/usr/share/games/fortunes/";
constexpr size_t kPartBytes = 800u << 10;

// The fortune files of a directory: regular files (no links), no ".dat"
// indexes and no ".u8" copies, in name order.
inline std::vector<std::string> FortuneFiles(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            auto ends = [&](const char* s) {
                std::string t = s;
                return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
            };
            struct stat st;
            if (name[0] == '.' || ends(".dat") || ends(".u8")) continue;
            if (lstat((dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            names.push_back(dir + name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string WithoutColourCodes(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
            size_t m = s.find('m', i);
            if (m != std::string::npos) {
                i = m;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

inline const std::vector<Part>& MultilingualParts() {
    static const std::vector<Part> parts = [] {
        std::vector<Part> all;
        for (const char* lang : {"de", "es", "it", "pl", "ru"}) {
            Part p{lang, {}};
            for (const std::string& file : FortuneFiles(std::string(kFortunes) + lang + "/")) {
                if (p.text.size() >= kPartBytes) break;
                p.text += ReadFile(file);
            }
            if (!p.text.empty()) all.push_back(p);
        }
        Part zh{"zh", WithoutColourCodes(ReadFile(std::string(kFortunes) + "tang300") +
                                         ReadFile(std::string(kFortunes) + "song100"))};
        if (!zh.text.empty()) all.push_back(zh);
        return all;
    }();
    return parts;
}

inline const std::string& Multilingual() {
    static const std::string text = [] {
        std::string t;
        for (const Part& p : MultilingualParts()) t += p.text;
        return t;
    }();
    return text;
}

// The manual pages' lines under a directory that hold a byte from first to
// last (the lead bytes of a script in UTF-8), up to limit bytes. Read as a
// stream: the manual pages may be far larger than the text wanted.
inline std::string ManualPageLines(const std::string& dir, size_t limit, unsigned char first, unsigned char last) {
    std::string text;
    const std::string command =
        "find " + dir + " -name '*.gz' -print0 2>/dev/null | sort -z | xargs -0 zcat 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[1 << 16];
    std::string pending;
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0 && text.size() < limit) {
        pending.append(buffer, n);
        size_t start = 0, end;
        while ((end = pending.find('\n', start)) != std::string::npos) {
            std::string_view line(pending.data() + start, end - start);
            start = end + 1;
            if (line.empty() || line[0] == '.' || line[0] == '\'') continue;
            bool wanted = false;
            for (unsigned char c : line) wanted |= c >= first && c <= last;
            if (wanted) {
                text.append(line);
                text += '\n';
            }
        }
        pending.erase(0, start);
    }
    pclose(pipe);
    if (text.size() > limit) text.resize(limit);
    return text;
}

// Kana and the common ideographs lead with E3 to E9.
inline std::string JapaneseManualPages(size_t limit) { return ManualPageLines("/usr/share/man/ja", limit, 0xE3, 0xE9); }

// Hangul syllables lead with EA to ED.
inline const std::string& KoreanManualPages() {
    static const std::string text = ManualPageLines("/usr/share/man/ko", size_t(-1), 0xEA, 0xED);
    return text;
}

inline const std::string& ChineseProse() {
    static const std::string text = WithoutColourCodes(ReadFile(std::string(kFortunes) + "chinese") +
                                                       ReadFile(std::string(kFortunes) + "tang300") +
                                                       ReadFile(std::string(kFortunes) + "song100"));
    return text;
}

// UTF-8 text in the code page iconv calls page; characters the page lacks
// are left out. Empty when iconv is missing or knows no such page.
inline std::string Converted(const std::string& utf8, const char* page) {
    char path[] = "/tmp/bench-text-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return std::string();
    FILE* f = fdopen(fd, "wb");
    const bool written = f != nullptr && std::fwrite(utf8.data(), 1, utf8.size(), f) == utf8.size();
    if (f != nullptr) std::fclose(f);
    std::string out;
    if (written) out = ReadCommand(("iconv -c -f UTF-8 -t " + std::string(page) + " " + path + " 2>/dev/null").c_str());
    std::remove(path);
    return out;
}

}  // namespace bench_texts

#endif
