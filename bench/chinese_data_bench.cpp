// The built Chinese data (build/locale/ostdata, compiled from jieba's
// dictionary) in the CJK engine as the analysis path runs it, against
// jieba with the same dictionary in its dictionary-only mode (no model of
// unknown words): Python's jieba (Debian's python3-jieba,
// jieba.cut(line, HMM=False)) for agreement, and the npm package
// @node-rs/jieba (Jieba.withDict(dict.txt).cut(line, false)) as the fast
// peer, in the same run, over the text of Debian's fortunes-zh (its
// modern Chinese file, about 2 MB, colour escapes taken out).
//
// Counters: the word-boundary precision, recall and F1 of the engine's
// terms against each peer's (boundaries between characters that are not
// blanks), the text's size and each peer's MB/s on one core, timed inside
// the peer around its cutting loop (dictionary loading left out). The
// traditional benchmark converts the text with OpenCC (opencc -c s2t.json)
// and scores the traditional files' terms against the simplified files'
// terms of the same lines. The peer for node is looked for in
// build/bench-peers/node_modules (npm install @node-rs/jieba there).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "cha-wseg.h"
#include "cjk_engine_fixture.h"
#include "codec_generator_support.h"

namespace {

const size_t kLinesPerSegment = 256;
const char kDict[] = "/usr/lib/python3/dist-packages/jieba/dict.txt";
const char kFortunes[] = "/usr/share/games/fortunes/chinese";

std::string build_dir() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string dir(self, static_cast<size_t>(n));
    return dir.substr(0, dir.rfind('/'));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The fortunes' lines without the "%" separators and ANSI colour escapes.
std::vector<std::string> read_lines() {
    std::vector<std::string> lines;
    std::istringstream in(read_file(kFortunes));
    for (std::string line; std::getline(in, line);) {
        std::string clean;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') {
                while (i < line.size() && line[i] != 'm') ++i;
                continue;
            }
            if (line[i] == '\r' || line[i] == '\x01') continue;
            clean += line[i];
        }
        if (clean.empty() || clean == "%") continue;
        if (clean.find_first_not_of(" \t") == std::string::npos) continue;
        lines.push_back(clean);
    }
    return lines;
}

bool blank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

struct Engine {
    std::string language;
    std::unique_ptr<ostrale_test::cjk_engine_data> data;
    std::vector<std::unique_ptr<ostrale::fillable_segment_with_offset_interface,
                                void (*)(ostrale::fillable_segment_with_offset_interface*)>>
        segments;

    bool open(const std::string& lang) {
        language = lang;
        const std::string dir = build_dir() + "/locale/ostdata/";
        if (!exists(dir + lang + "-std.pat")) return false;
        data.reset(new ostrale_test::cjk_engine_data(lang));
        for (const char* f : {"grammar", "cforms", "matrix", "matrix-table", "index", "pat"})
            data->dir.write(lang + "-std." + f, read_file(dir + lang + "-std." + f));
        return true;
    }

    // The engine over every line, in segments of a few hundred lines, with
    // the analysis path's flags; with out, its terms as boundaries.
    void run(const std::vector<std::string>& lines, std::vector<std::set<size_t>>* out) {
        for (size_t first = 0; first < lines.size(); first += kLinesPerSegment) {
            const size_t last = std::min(lines.size(), first + kLinesPerSegment);
            std::vector<std::pair<std::string, unsigned>> units;
            std::vector<std::u32string> code;
            std::vector<unsigned> starts;
            unsigned at = 0;
            for (size_t i = first; i < last; ++i) {
                code.push_back(ostrale_test::from_utf8(lines[i]));
                starts.push_back(at);
                units.push_back({lines[i], at});
                at += static_cast<unsigned>(code.back().size()) + 1;
            }
            const size_t k = first / kLinesPerSegment;
            if (segments.size() <= k) segments.push_back(data->segment(units));
            ostrale::cha_wseg_implementation engine(data->configuration, *segments[k], language.c_str(), nullptr, true,
                                                    false, false);
            benchmark::DoNotOptimize(engine.first_term());
            if (!out) continue;
            std::vector<std::vector<size_t>> before;
            for (const std::u32string& c : code) {
                std::vector<size_t> n(c.size() + 1, 0);
                for (size_t j = 0; j < c.size(); ++j) n[j + 1] = n[j] + (blank(c[j]) ? 0 : 1);
                before.push_back(n);
            }
            size_t line = 0;
            for (const ostrale::term* t = engine.first_term(); t; t = t->next) {
                while (line + 1 < starts.size() && t->start >= starts[line + 1]) ++line;
                const std::vector<size_t>& n = before[line];
                const size_t from = t->start - starts[line], to = t->end - starts[line];
                if (to >= n.size() || n[to] == n[from]) continue;
                (*out)[first + line].insert(n[from]);
                (*out)[first + line].insert(n[to]);
            }
        }
    }
};

// A peer's words, one line of words separated by U+0001 per input line,
// as boundaries per line.
std::vector<std::set<size_t>> peer_boundaries(const std::string& path, size_t count) {
    std::vector<std::set<size_t>> out(count);
    std::ifstream in(path, std::ios::binary);
    size_t i = 0;
    for (std::string line; std::getline(in, line) && i < count; ++i) {
        size_t n = 0;
        bool inside = false;
        for (char32_t c : ostrale_test::from_utf8(line)) {
            if (c == 1) {
                if (inside) out[i].insert(n);
                inside = false;
                continue;
            }
            if (blank(c)) continue;
            if (!inside) out[i].insert(n);
            inside = true;
            ++n;
        }
        if (inside) out[i].insert(n);
    }
    return out;
}

void score(benchmark::State& state, const std::vector<std::set<size_t>>& ours,
           const std::vector<std::set<size_t>>& theirs, const std::string& prefix) {
    size_t common = 0, a = 0, b = 0;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        a += ours[i].size();
        b += theirs[i].size();
        for (size_t x : ours[i]) common += theirs[i].count(x);
    }
    const double p = a ? static_cast<double>(common) / static_cast<double>(a) : 0;
    const double r = b ? static_cast<double>(common) / static_cast<double>(b) : 0;
    state.counters[prefix + "precision"] = p;
    state.counters[prefix + "recall"] = r;
    state.counters[prefix + "F1"] = p + r > 0 ? 2 * p * r / (p + r) : 0;
}

// Runs a peer over the text file; its seconds of cutting from its stderr.
bool run_peer(const std::string& command, double& seconds) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char buffer[256] = {0};
    const bool got = fgets(buffer, sizeof buffer, p) != nullptr;
    if (pclose(p) != 0 || !got) return false;
    seconds = std::atof(buffer);
    return seconds > 0;
}

struct Setup {
    std::string why, text_file, dir;
    std::vector<std::string> lines;
    size_t bytes = 0;
    Engine simplified;

    Setup() {
        if (!simplified.open("simplified-chinese")) {
            why = "no built Chinese data (python3-jieba missing?)";
            return;
        }
        lines = read_lines();
        for (const std::string& l : lines) bytes += l.size() + 1;
        if (bytes < (1u << 20)) {
            why = "fortunes-zh is not installed";
            return;
        }
        dir = simplified.data->dir.path();
        text_file = simplified.data->dir.write("text.txt", "");
        std::ofstream out(text_file, std::ios::binary);
        for (const std::string& l : lines) out << l << '\n';
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_ChineseBoundariesAgainstJieba(benchmark::State& state) {
    Setup& s = setup();
    if (!s.why.empty()) {
        state.SkipWithError(s.why.c_str());
        return;
    }
    std::vector<std::set<size_t>> ours(s.lines.size());
    s.simplified.run(s.lines, &ours);  // the segments made once, outside the timing
    for (auto _ : state) s.simplified.run(s.lines, nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes));
    state.counters["text_MB"] = static_cast<double>(s.bytes) / (1 << 20);
    const double mb = static_cast<double>(s.bytes) / (1 << 20);

    double seconds = 0;
    const std::string python =
        "/usr/bin/python3 -c \"import sys, time, jieba\n"
        "jieba.setLogLevel(60); jieba.initialize()\n"
        "lines = open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]\n"
        "t = time.perf_counter(); out = [chr(1).join(jieba.cut(l, HMM=False)) for l in lines]\n"
        "t = time.perf_counter() - t\n"
        "open(sys.argv[2], 'w', encoding='utf-8').write('\\n'.join(out) + '\\n'); print(t)\" '" +
        s.text_file + "' '" + s.text_file + ".jieba'";
    if (run_peer(python, seconds)) {
        score(state, ours, peer_boundaries(s.text_file + ".jieba", s.lines.size()), "");
        state.counters["jieba_MB_per_s"] = mb / seconds;
    } else {
        state.counters["jieba_missing"] = 1;
    }
    const std::string modules = build_dir() + "/bench-peers/node_modules";
    const std::string node =
        "NODE_PATH='" + modules +
        "' node -e \"const fs = require('fs'); const { Jieba } = require('@node-rs/jieba');\n"
        "const j = Jieba.withDict(fs.readFileSync('" +
        kDict +
        "'));\n"
        "const lines = fs.readFileSync(process.argv[1], 'utf8').split('\\n'); lines.pop();\n"
        "const t = process.hrtime.bigint(); const out = lines.map(l => j.cut(l, false).join('\\x01'));\n"
        "const s = Number(process.hrtime.bigint() - t) / 1e9;\n"
        "fs.writeFileSync(process.argv[2], out.join('\\n') + '\\n'); console.log(s);\" '" +
        s.text_file + "' '" + s.text_file + ".node'";
    if (run_peer(node, seconds)) {
        score(state, ours, peer_boundaries(s.text_file + ".node", s.lines.size()), "node_");
        state.counters["node_MB_per_s"] = mb / seconds;
    } else {
        state.counters["node_missing"] = 1;
    }
}

// The same lines in traditional characters (OpenCC), through the
// traditional files, scored against the simplified files' terms.
void BM_TraditionalChineseAgainstSimplified(benchmark::State& state) {
    Setup& s = setup();
    if (!s.why.empty()) {
        state.SkipWithError(s.why.c_str());
        return;
    }
    Engine traditional;
    if (!traditional.open("traditional-chinese")) {
        state.SkipWithError("no built traditional Chinese data (opencc missing?)");
        return;
    }
    const std::string converted = s.text_file + ".t";
    if (system(("opencc -c s2t.json -i '" + s.text_file + "' -o '" + converted + "'").c_str()) != 0) {
        state.SkipWithError("opencc is not installed");
        return;
    }
    std::vector<std::string> simplified_lines, lines;
    {
        std::istringstream in(read_file(converted));
        size_t i = 0;
        // Only the lines whose characters match one for one.
        for (std::string line; std::getline(in, line) && i < s.lines.size(); ++i)
            if (ostrale_test::from_utf8(line).size() == ostrale_test::from_utf8(s.lines[i]).size()) {
                lines.push_back(line);
                simplified_lines.push_back(s.lines[i]);
            }
    }
    std::vector<std::set<size_t>> ours(lines.size()), theirs(lines.size());
    traditional.run(lines, &ours);
    Engine simplified;
    simplified.open("simplified-chinese");
    simplified.run(simplified_lines, &theirs);
    for (auto _ : state) traditional.run(lines, nullptr);
    size_t bytes = 0;
    for (const std::string& l : lines) bytes += l.size() + 1;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    score(state, ours, theirs, "");
    state.counters["lines_kept"] = static_cast<double>(lines.size()) / static_cast<double>(s.lines.size());
}

// Opening the locale's Chinese data: the engine's first segment, with the
// dictionary files read and their tables built, on a fresh platform.
void BM_ChineseDataOpens(benchmark::State& state) {
    for (auto _ : state) {
        Engine e;
        if (!e.open("simplified-chinese")) {
            state.SkipWithError("no built Chinese data");
            return;
        }
        e.run({"我们研究生命的起源。"}, nullptr);
    }
}

}  // namespace

BENCHMARK(BM_ChineseBoundariesAgainstJieba)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TraditionalChineseAgainstSimplified)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChineseDataOpens)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
