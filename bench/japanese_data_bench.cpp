// The built Japanese data (build/locale/ostdata, compiled from
// mecab-ipadic) in the CJK engine, one morpheme a term, against MeCab
// with the same dictionary (mecab -Owakati, Debian's mecab and
// mecab-ipadic-utf8) in the same run, over the Japanese lines of Debian's
// manpages-ja (a few MB, roff font escapes taken out).
//
// Counters: the word-boundary precision, recall and F1 of the engine's
// morphemes against MeCab's (boundaries between characters that are not
// blanks), and the text's size; for the morphemes both cut alike, how
// often the tags agree (MeCab's parts of speech through the tag map, main
// tags compared) and the base forms. The engine alone is timed in the
// benchmark loop (the segments are made before); MeCab as a process over
// the same text (its start included, small beside the text), so both give
// MB/s on one core. JA_BENCH_DUMP=1 prints lines where the two differ.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "bench_texts.h"
#include "cha-wseg.h"
#include "cjk_engine_fixture.h"
#include "codec_generator_support.h"

namespace {

// Upper size asked of the manual pages text, 3 MiB. The cut is made in bytes, so the last line may
// be incomplete.
const size_t kTextBytes = 3u << 20;
// Both benchmarks cut the lines into groups of this size, and run_engine finds a cached segment by
// dividing the first line's index by it.
const size_t kLinesPerSegment = 256;

// Finds the data from the running program's own path, so the working directory does not matter:
// /b/bench/x gives /b/bench/locale/ostdata/. readlink writes no terminating zero, which is why the
// string is built from the returned length.
std::string built_data() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string dir(self, static_cast<size_t>(n));
    return dir.substr(0, dir.rfind('/')) + "/locale/ostdata/";
}

// Reads the file as raw bytes. A file that cannot be opened gives an empty string and no error.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The manual pages' Japanese lines without roff's font escapes.
std::vector<std::string> read_lines() {
    std::string text = bench_texts::JapaneseManualPages(kTextBytes);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string clean;
        for (size_t i = 0; i < line.size(); ++i) {
            // A font escape is three characters with a one-letter font name: i moves over two here
            // and the loop's own step takes the third, so \fBls\fR becomes ls.
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'f' && i + 2 < line.size()) {
                i += 2;
                continue;
            }
            // roff writes a literal minus as \- and only the minus is kept. Other escapes go
            // through unchanged, and both analysers see the same text.
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
                clean += '-';
                ++i;
                continue;
            }
            clean += line[i];
        }
        // Whole characters only (the text may end inside one).
        bool whole = true;
        // Steps from lead byte to lead byte by the length each one announces. A three-byte lead
        // with two bytes left fails the size test, and a stray continuation byte gives length 0;
        // either drops the whole line. The continuation bytes themselves are not examined.
        for (size_t i = 0; i < clean.size();) {
            unsigned char b = static_cast<unsigned char>(clean[i]);
            size_t k = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
            if (k == 0 || i + k > clean.size()) {
                whole = false;
                break;
            }
            i += k;
        }
        // Leaving out empty lines is harmless to the pairing with MeCab, because the text file
        // given to it is written from this same list.
        if (whole && !clean.empty()) lines.push_back(clean);
    }
    return lines;
}

// Positions on both sides are counts of characters for which this is false, so the engine's and
// MeCab's counts must both go through it or they drift apart.
bool blank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Boundaries as the number of non-blank characters before them, counted
// over all lines, from a line's tokens given as (start, end) character
// offsets within the line.
void add_boundaries(const std::u32string& line, size_t base, const std::vector<std::pair<size_t, size_t>>& tokens,
                    std::set<size_t>& out) {
    // before[i] is the number of non-blank characters ahead of offset i. For "ab c" it is 0, 1, 2,
    // 2, 3, so the token (3, 4) becomes 2 to 3 and the blank leaves no trace.
    std::vector<size_t> before(line.size() + 1, 0);
    for (size_t i = 0; i < line.size(); ++i) before[i + 1] = before[i] + (blank(line[i]) ? 0 : 1);
    for (const auto& t : tokens) {
        // A token of blanks alone has the same count at both ends and marks no boundary; one that
        // ends past the line would read outside the table.
        if (t.second > line.size() || before[t.second] == before[t.first]) continue;
        // The set merges the end of one token with the start of the next: with base 10, the tokens
        // (0, 2) and (3, 4) of "ab c" leave 10, 12 and 13.
        out.insert(base + before[t.first]);
        out.insert(base + before[t.second]);
    }
}

// Everything the two benchmarks share. An empty why means the setup succeeded; otherwise data is
// null and why holds the message for SkipWithError, so callers test it first.
struct Setup {
    std::string why;
    std::vector<std::string> lines;
    // Size of the text as written to the file, one newline a line included; the basis of both MB/s
    // figures.
    size_t bytes = 0;
    std::unique_ptr<ostrale_test::cjk_engine_data> data;
    std::string text_file;
    // Filled by the first run_engine call and reused afterwards. Declared after data, so the
    // segments are destroyed before it.
    std::vector<std::unique_ptr<ostrale::fillable_segment_with_offset_interface,
                                void (*)(ostrale::fillable_segment_with_offset_interface*)>>
        segments;

    Setup() {
        const std::string dir = built_data();
        struct stat st;
        // The tree file stands for the whole set of built files; the others are not checked.
        if (stat((dir + "japanese-std.pat").c_str(), &st) != 0) {
            why = "no built Japanese data in " + dir + " (mecab-ipadic missing?)";
            return;
        }
        lines = read_lines();
        for (const std::string& l : lines) bytes += l.size() + 1;
        // Under 1 MiB of usable lines the run is refused, since the figures would rest on too
        // little text.
        if (bytes < (1u << 20)) {
            why = "manpages-ja is not installed (or holds too little Japanese)";
            return;
        }
        data.reset(new ostrale_test::cjk_engine_data("japanese"));
        // Copies the built files into the directory of the engine's data under their own names, so
        // the engine runs on the real dictionary.
        for (const char* f : {"grammar", "cforms", "matrix", "matrix-table", "index", "pat"})
            data->dir.write(std::string("japanese-std.") + f, read_file(dir + "japanese-std." + f));
        // The empty write only yields a path in that directory; the stream then fills the file. It
        // closes when the constructor ends, so the text is complete before MeCab is started on it.
        text_file = data->dir.write("text.txt", "");
        std::ofstream out(text_file, std::ios::binary);
        for (const std::string& l : lines) out << l << '\n';
    }
};

// Built at the first call and kept for the whole process, so the dictionary copy and the text
// preparation happen once for both benchmarks.
Setup& setup() {
    static Setup s;
    return s;
}

// The engine over every line, in segments of a few hundred lines; with
// out, its morphemes as boundaries.
void run_engine(Setup& s, std::set<size_t>* out) {
    // Non-blank characters in all lines before the current one. It moves only when boundaries are
    // collected.
    size_t base = 0;
    for (size_t first = 0; first < s.lines.size(); first += kLinesPerSegment) {
        const size_t last = std::min(s.lines.size(), first + kLinesPerSegment);
        std::vector<std::pair<std::string, unsigned>> units;
        std::vector<std::u32string> code;
        std::vector<unsigned> starts;
        // Character offset of the next line within the segment. One position is left between
        // lines: lines of 5 and 3 characters start at 0 and 6, and the next at 10.
        unsigned at = 0;
        for (size_t i = first; i < last; ++i) {
            code.push_back(ostrale_test::from_utf8(s.lines[i]));
            starts.push_back(at);
            units.push_back({s.lines[i], at});
            at += static_cast<unsigned>(code.back().size()) + 1;
        }
        const size_t k = first / kLinesPerSegment;
        // Groups come in order, so a missing segment k is exactly the next to append. After one
        // full pass nothing is built here, which keeps segment making out of the timed runs.
        if (s.segments.size() <= k) s.segments.push_back(s.data->segment(units));
        // The tags benchmark passes true for the first two flags, where this one passes false, as
        // it needs only the spans.
        ostrale::cha_wseg_implementation engine(s.data->configuration, *s.segments[k], "japanese", nullptr, false,
                                                false, true);
        benchmark::DoNotOptimize(engine.first_term());
        // The timed runs stop here, so the conversion to boundaries is not charged to the engine.
        if (!out) continue;
        std::vector<std::vector<std::pair<size_t, size_t>>> tokens(code.size());
        // Only ever moves forward, which relies on the terms coming in order of their start.
        size_t line = 0;
        for (const ostrale::term* t = engine.first_term(); t; t = t->next) {
            while (line + 1 < starts.size() && t->start >= starts[line + 1]) ++line;
            // Turns segment offsets into line offsets: with lines starting at 0 and 6, a term from
            // 7 to 9 belongs to the second line as 1 to 3.
            tokens[line].push_back({t->start - starts[line], t->end - starts[line]});
        }
        // The line's boundaries are added before base moves over its characters; the other order
        // would shift them by a line.
        for (size_t i = 0; i < code.size(); ++i) {
            add_boundaries(code[i], base, tokens[i], *out);
            for (char32_t c : code[i]) base += blank(c) ? 0 : 1;
        }
    }
}

// MeCab's words of the same lines, as boundaries; false when it cannot run.
bool mecab_boundaries(Setup& s, std::set<size_t>& out, double& seconds) {
    const std::string result = s.text_file + ".wakati";
    const auto started = std::chrono::steady_clock::now();
    // The -b option enlarges MeCab's input buffer so that long lines are not split. The paths
    // stand in single quotes for the shell and so must not contain one.
    const std::string command = "mecab -Owakati -d /var/lib/mecab/dic/ipadic-utf8 -b 1048576 '" + s.text_file +
                                "' -o '" + result + "' 2>/dev/null";
    // A missing program or dictionary gives a non-zero status; seconds is then left unset by this
    // function.
    if (system(command.c_str()) != 0) return false;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::ifstream in(result, std::ios::binary);
    size_t base = 0, i = 0;
    // MeCab writes one output line for each input line, so the same index pairs them.
    for (std::string line; std::getline(in, line) && i < s.lines.size(); ++i) {
        const std::u32string code = ostrale_test::from_utf8(s.lines[i]);
        const std::u32string words = ostrale_test::from_utf8(line);
        // Walk the input's non-blank characters along the words.
        size_t count = 0;
        // True while within a word. A space closes a word only if one is open, so the space after
        // the last word or a double space adds nothing.
        bool inside = false;
        for (char32_t c : words) {
            if (c == ' ') {
                if (inside) out.insert(base + count);
                inside = false;
                continue;
            }
            // For "ab c " with base 0 this marks 0 and 2 as starts, and the spaces mark 2 and 3 as
            // ends, the same numbers add_boundaries gives.
            if (!inside) out.insert(base + count);
            inside = true;
            if (!blank(c)) ++count;
        }
        // Closes a last word that has no space after it.
        if (inside) out.insert(base + count);
        // Moves by the input line, not by MeCab's words, so that positions stay in step with
        // run_engine.
        for (char32_t c : code) base += blank(c) ? 0 : 1;
    }
    return true;
}

void BM_JapaneseBoundariesAgainstMeCab(benchmark::State& state) {
    Setup& s = setup();
    if (!s.why.empty()) {
        state.SkipWithError(s.why.c_str());
        return;
    }
    std::set<size_t> ours, theirs;
    run_engine(s, &ours);  // the segments made once, outside the timing
    for (auto _ : state) run_engine(s, nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes));
    double seconds = 0;
    if (!mecab_boundaries(s, theirs, seconds)) {
        state.SkipWithError("mecab with mecab-ipadic-utf8 is not installed");
        return;
    }
    size_t common = 0;
    // Both sets use the same numbering, so an equal number is the same place in the text. Starts
    // and ends of lines are counted along with the cuts inside them.
    for (size_t b : ours) common += theirs.count(b);
    if (getenv("JA_BENCH_DUMP")) {
        size_t base = 0, shown = 0;
        for (size_t i = 0; i < s.lines.size() && shown < 40; ++i) {
            const std::u32string code = ostrale_test::from_utf8(s.lines[i]);
            std::string a, b;
            size_t count = 0;
            bool differ = false;
            for (char32_t c : code) {
                if (blank(c)) continue;
                const bool x = ours.count(base + count), y = theirs.count(base + count);
                // The comma operator puts both appends under the one condition, so no bar is
                // printed before a line's first character.
                if (count) a += x ? "|" : "", b += y ? "|" : "";
                differ |= x != y;
                a += codec_test::utf8(std::u32string(1, c));
                b += codec_test::utf8(std::u32string(1, c));
                ++count;
            }
            base += count;
            if (differ && count) {
                std::fprintf(stderr, "ours  %s\nmecab %s\n", a.c_str(), b.c_str());
                ++shown;
            }
        }
    }
    // With 10 boundaries of ours, 8 of MeCab's and 6 in common, precision is 0.6, recall 0.75 and
    // F1 about 0.67. Empty sets give 0 instead of a division by zero.
    const double p = ours.empty() ? 0 : static_cast<double>(common) / static_cast<double>(ours.size());
    const double r = theirs.empty() ? 0 : static_cast<double>(common) / static_cast<double>(theirs.size());
    state.counters["precision"] = p;
    state.counters["recall"] = r;
    state.counters["F1"] = p + r > 0 ? 2 * p * r / (p + r) : 0;
    state.counters["text_MB"] = static_cast<double>(s.bytes) / (1 << 20);
    state.counters["mecab_MB_per_s"] = static_cast<double>(s.bytes) / (1 << 20) / seconds;
}

// The tag map's main tag (the name before its first '+') of each part of
// speech, as the engine reports tags.
std::map<std::string, std::string> main_tags() {
    // The tag map is looked up relative to this source file. A relative __FILE__ is taken from the
    // program's directory.
    std::string here = __FILE__;
    if (here[0] != '/') {
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string dir(self, static_cast<size_t>(n > 0 ? n : 0));
        here = dir.substr(0, dir.rfind('/')) + "/" + here;
    }
    std::ifstream in(here.substr(0, here.rfind('/')) + "/../tools/ostdata/sources/japanese-std.tags.txt");
    std::map<std::string, std::string> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line[0] == '%') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // The part of speech after the tab is the key. find gives npos, the largest value, when
        // there is no plus, so min then keeps the whole name up to the tab; a plus after the tab
        // is ignored too.
        out[line.substr(tab + 1)] = line.substr(0, std::min(tab, line.find('+')));
    }
    return out;
}

// Tags and base forms of the morphemes both cut alike (same span), the
// engine's against MeCab's (its parts of speech mapped to the tags).
void BM_JapaneseTagsAndBaseFormsAgainstMeCab(benchmark::State& state) {
    Setup& s = setup();
    if (!s.why.empty()) {
        state.SkipWithError(s.why.c_str());
        return;
    }
    const std::map<std::string, std::string> tags = main_tags();
    if (tags.empty()) {
        state.SkipWithError("no tag map beside the sources");
        return;
    }
    // Spans in non-blank characters over the whole text -> (tag, base).
    std::map<std::pair<size_t, size_t>, std::pair<std::string, std::string>> ours, theirs;
    for (auto _ : state) {
        ours.clear();
        size_t base = 0;
        for (size_t first = 0; first < s.lines.size(); first += kLinesPerSegment) {
            const size_t last = std::min(s.lines.size(), first + kLinesPerSegment);
            std::vector<std::pair<std::string, unsigned>> units;
            std::vector<std::vector<size_t>> before;
            std::vector<unsigned> starts;
            unsigned at = 0;
            // Running non-blank count over the lines of this group; bases keeps its value at each
            // line's start for the lookup of the terms below.
            size_t b = base;
            std::vector<size_t> bases;
            for (size_t i = first; i < last; ++i) {
                const std::u32string code = ostrale_test::from_utf8(s.lines[i]);
                std::vector<size_t> n(code.size() + 1, 0);
                for (size_t j = 0; j < code.size(); ++j) n[j + 1] = n[j] + (blank(code[j]) ? 0 : 1);
                bases.push_back(b);
                b += n.back();
                before.push_back(n);
                starts.push_back(at);
                units.push_back({s.lines[i], at});
                at += static_cast<unsigned>(code.size()) + 1;
            }
            base = b;
            // Made anew here, so this benchmark's time includes the segments; it reports no MB/s.
            auto segment = s.data->segment(units);
            ostrale::cha_wseg_implementation engine(s.data->configuration, *segment, "japanese", nullptr, true, true,
                                                    true);
            size_t line = 0;
            for (const ostrale::term* t = engine.first_term(); t; t = t->next) {
                while (line + 1 < starts.size() && t->start >= starts[line + 1]) ++line;
                const std::vector<size_t>& n = before[line];
                const size_t from = t->start - starts[line], to = t->end - starts[line];
                // n has one entry more than the line has characters, so an end equal to the line's
                // length still passes and anything beyond is left out.
                if (to >= n.size()) continue;
                std::string tag, stem;
                // The table may be shorter than the term numbers or hold null for a term; the tag
                // then stays empty.
                if (t->number() < engine.tags_by_term().size() && engine.tags_by_term()[t->number()])
                    tag = ostrale_test::utf8(engine.tags_by_term()[t->number()]->tag);
                if (t->number() < engine.stems_by_term().size() && engine.stems_by_term()[t->number()])
                    stem = ostrale_test::utf8(engine.stems_by_term()[t->number()]->name());
                // A morpheme of blanks gets a span of no length, which can match nothing, because
                // MeCab's words without non-blank characters are skipped below.
                ours[{bases[line] + n[from], bases[line] + n[to]}] = {tag, stem};
            }
        }
    }
    const std::string result = s.text_file + ".tagged";
    // One line a word: surface, four part-of-speech fields, base form. Unknown words get "*" as
    // base form through -U. The doubled backslashes leave \t and \n for MeCab itself to expand.
    const std::string command =
        "mecab -d /var/lib/mecab/dic/ipadic-utf8 -b 1048576 -F '%m\\t%f[0],%f[1],%f[2],%f[3]\\t%f[6]\\n' "
        "-U '%m\\t%f[0],%f[1],%f[2],%f[3]\\t*\\n' -E 'EOS\\n' '" +
        s.text_file + "' -o '" + result + "' 2>/dev/null";
    if (system(command.c_str()) != 0) {
        state.SkipWithError("mecab with mecab-ipadic-utf8 is not installed");
        return;
    }
    std::ifstream in(result, std::ios::binary);
    size_t at = 0;
    for (std::string line; std::getline(in, line);) {
        // The end of a sentence takes no characters, so at stays as it is and runs on through the
        // whole text.
        if (line == "EOS") continue;
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::u32string surface = ostrale_test::from_utf8(line.substr(0, a));
        size_t n = 0;
        for (char32_t c : surface) n += blank(c) ? 0 : 1;
        if (n == 0) continue;
        // MeCab prints a field that is "*" as nothing.
        std::string pos, field;
        // The added comma closes the last field. "A,B,," thus becomes "A,B,*,*", the form in which
        // the tag map is searched.
        for (char c : line.substr(a + 1, b - a - 1) + ",") {
            if (c != ',') {
                field += c;
                continue;
            }
            pos += (pos.empty() ? "" : ",") + (field.empty() ? std::string("*") : field);
            field.clear();
        }
        auto tag = tags.find(pos);
        std::string base = line.substr(b + 1);
        // Without a base form of its own the word counts as its own base, as for the unknown
        // words.
        if (base == "*" || base.empty()) base = line.substr(0, a);
        theirs[{at, at + n}] = {tag == tags.end() ? "?" : tag->second, base};
        at += n;
    }
    size_t common = 0, same_tag = 0, same_base = 0;
    // Only identical spans are compared; a word cut differently counts neither for nor against the
    // agreement.
    for (const auto& o : ours) {
        auto t = theirs.find(o.first);
        if (t == theirs.end()) continue;
        ++common;
        same_tag += o.second.first == t->second.first;
        if (getenv("JA_BENCH_DUMP") && o.second.first != t->second.first && common < 400)
            std::fprintf(stderr, "tag %s / %s\n", o.second.first.c_str(), t->second.first.c_str());
        same_base += o.second.second == t->second.second;
    }
    state.counters["morphemes_alike"] = static_cast<double>(common);
    state.counters["tag_agreement"] = common ? static_cast<double>(same_tag) / static_cast<double>(common) : 0;
    state.counters["base_agreement"] = common ? static_cast<double>(same_base) / static_cast<double>(common) : 0;
}

}  // namespace

// The fixed count keeps the library from calling the function again to find one, which would
// repeat the untimed engine pass and the MeCab process.
BENCHMARK(BM_JapaneseBoundariesAgainstMeCab)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JapaneseTagsAndBaseFormsAgainstMeCab)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
