/*
 * Rewrites a word list with frequencies and a tag map as the text sources compile_japanese reads,
 * then puts its own titles on two of the results. run_chinese is the command around this: it
 * parses the arguments, loads both sources, calls compile_chinese and writes six files once that
 * has returned. Inside compile_chinese the order matters: the tag map comes first because words
 * are checked against it, punctuation follows the words it must not duplicate, and costs come last
 * because they need the finished total. Bad input leaves as a source_error, which run_chinese
 * turns into exit status 1.
 */
#include "chinese.h"

#include <cmath>
#include <iostream>
#include <map>
#include <set>

namespace ostrale_data {

namespace {

// Thousandths of a unit of negative log probability: a word of frequency 1
// in jieba's dictionary (total about 6 x 10^7) costs 17 900, within the
// dictionary cost's range of the Japanese compiler (32 767).
const double cost_scale = 1000;
const long long max_cost = 32767;
const long long max_frequency = 1000000000000LL;

bool valid_utf8(const std::string& s) {
    std::u32string ignored;
    return decode_utf8(s, ignored);
}

// Splits at runs of blanks and tabs, so no field is empty: a line of blanks alone gives an empty
// list, which compile_chinese skips.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> f;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        f.push_back(line.substr(i, j - i));
        i = j;
    }
    return f;
}

// Quotes a word that holds a comma or a quote, doubling the quotes inside: a"b becomes "a""b". The
// punctuation table has both characters, so without this their rows would break into the wrong
// columns.
std::string csv_field(const std::string& s) {
    if (s.find_first_of(",\"") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// The text before the first line that is not a ";;" comment replaced.
std::string retitle(const std::string& text, const std::string& title) {
    size_t at = 0;
    while (text.compare(at, 2, ";;") == 0) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return title;
        at = end + 1;
    }
    return title + text.substr(at);
}

// Handles one to three bytes, so c must lie below 0x10000, as the ranges in punctuation do. For
// 0x3002 the last branch gives E3 80 82.
std::string utf8_of(unsigned c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The punctuation the kit counts as such, in ASCII, the general and CJK
// blocks and the fullwidth forms. The dictionary lists few of them; the
// rest would be guessed as nouns and joined into noun phrases.
std::vector<std::string> punctuation() {
    // Inclusive pairs of code points that do not overlap, so punctuation yields each mark once.
    // The gaps leave out symbols such as $ (0x24), + (0x2B) and < to > (0x3C to 0x3E), and the
    // fullwidth ranges have the same gaps.
    static const unsigned ranges[][2] = {
        {0x21, 0x23},     {0x25, 0x2A},     {0x2C, 0x2F},     {0x3A, 0x3B},     {0x3F, 0x40},     {0x5B, 0x5D},
        {0x5F, 0x5F},     {0x7B, 0x7B},     {0x7D, 0x7D},     {0xB7, 0xB7},     {0x2010, 0x2027}, {0x3001, 0x3003},
        {0x3008, 0x3011}, {0x3014, 0x301F}, {0xFF01, 0xFF03}, {0xFF05, 0xFF0A}, {0xFF0C, 0xFF0F}, {0xFF1A, 0xFF1B},
        {0xFF1F, 0xFF20}, {0xFF3B, 0xFF3D}, {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF5B}, {0xFF5D, 0xFF5D}, {0xFF61, 0xFF65}};
    std::vector<std::string> out;
    for (const auto& r : ranges)
        for (unsigned c = r[0]; c <= r[1]; ++c) out.push_back(utf8_of(c));
    return out;
}

bool ends_sentence(const std::string& p) {
    for (const char* e : {"\u3002", "\uFF01", "\uFF1F", "\uFF61", "!", "?"})
        if (p == e) return true;
    return false;
}

}  // namespace

chinese_files compile_chinese(const chinese_sources& src, const progress_fn& progress) {
    // The tag map, in the Japanese compiler's form: a jieba tag is the first
    // field of a four-field part of speech.
    std::string tags;
    std::set<std::string> jieba_tags, names;
    for_each_line(src.tag_map, [&](unsigned number, const std::string& line) {
        // Lines that open with % are directives to the Japanese compiler, such as the %guess lines
        // added below, so the map may not bring its own.
        if (!line.empty() && line[0] == '%')
            throw source_error(src.tag_map.name, number, "a tag line is TAG or TAG<TAB>JIEBA-TAG");
        const size_t tab = line.find('\t');
        if (!line.empty() && line[0] != '#') names.insert(line.substr(0, tab));
        if (line.empty() || line[0] == '#' || tab == std::string::npos) {
            tags += line + "\n";
            return;
        }
        const std::string jieba = line.substr(tab + 1);
        if (jieba.empty() || jieba.find_first_of(",\t *") != std::string::npos)
            throw source_error(src.tag_map.name, number, "not a jieba tag: " + jieba);
        jieba_tags.insert(jieba);
        tags += line.substr(0, tab + 1) + jieba + ",*,*,*\n";
    });
    for (const char* needed : {"Nn+G", "Punct+Space"})
        if (!names.count(needed))
            throw source_error(src.tag_map.name, 0, std::string("the guesser's tag ") + needed + " is missing");
    // The guesser's: its costs are the kit's own, so the definitions they
    // are read from cost nothing.
    tags += "%guess\tNn+G\tDEFAULT,%,*,*,*\n%guess\tPunct+Space\tSPACE,%,*,*,*\n";

    // line is the first dictionary line with the word, or 0 for punctuation added here; frequency
    // sums the repeats.
    struct word {
        unsigned line;
        std::string tag;
        long long frequency;
    };
    std::map<std::string, word> words;
    // Words in order of first appearance, so their line numbers rise. The map sorts by bytes and
    // would lose that order, which the padding of the word list relies on.
    std::vector<std::string> order;
    chinese_files out;
    chinese_stats& st = out.stats;
    size_t lines = 0;
    for_each_line(src.dictionary, [&](unsigned number, const std::string& line) {
        ++lines;
        if (!valid_utf8(line)) throw source_error(src.dictionary.name, number, "the line is not UTF-8");
        const std::vector<std::string> f = fields_of(line);
        if (f.empty()) return;
        if (f.size() > 3) throw source_error(src.dictionary.name, number, "a line is WORD FREQUENCY [TAG]");
        if (f.size() < 2) throw source_error(src.dictionary.name, number, "the word has no frequency");
        // The bytes are read as unsigned: where char is signed, the bytes of a Chinese character
        // would be negative and count as below 0x20.
        for (unsigned char c : f[0])
            if (c < 0x20 || c == 0x7F) throw source_error(src.dictionary.name, number, "the word holds a control character");
        long long frequency = 0;
        for (char c : f[1]) {
            // Tested before the digit is added, so the product below stays within about 10^13. A
            // last digit may still carry the number past the limit; the test of the total then
            // rejects it.
            if (c < '0' || c > '9' || frequency > max_frequency)
                throw source_error(src.dictionary.name, number, "the frequency is not a number up to 10^12: " + f[1]);
            frequency = frequency * 10 + (c - '0');
        }
        const std::string tag = f.size() == 3 ? f[2] : "x";
        if (!jieba_tags.count(tag))
            throw source_error(src.dictionary.name, number, "the tag " + tag + " has no name in " + src.tag_map.name);
        st.total += frequency;
        if (st.total > max_frequency)
            throw source_error(src.dictionary.name, number, "the frequencies add up to more than 10^12");
        auto it = words.find(f[0]);
        if (it != words.end()) {
            it->second.frequency += frequency;
            ++st.joined;
            return;
        }
        words.emplace(f[0], word{number, tag, frequency});
        order.push_back(f[0]);
        if (progress && order.size() % 100000 == 0) progress(lines, 0);
    });
    st.words = order.size();
    // Punctuation the dictionary lacks, as words of frequency 1, when the
    // map names the tags: Punct-Sent for the sentence ends, Punct+G for
    // the rest.
    for (const std::string& p : punctuation()) {
        const char* tag = ends_sentence(p) ? "Punct-Sent" : "Punct+G";
        if (words.count(p) || !names.count(tag)) continue;
        // The leading % makes a source tag of its own. The first mark to use it adds its line to
        // the map; later marks find it in jieba_tags and share it.
        const std::string own = std::string("%") + tag;
        if (!jieba_tags.count(own)) {
            jieba_tags.insert(own);
            tags += std::string(tag) + "\t" + own + ",*,*,*\n";
        }
        words.emplace(p, word{0, own, 1});
        order.push_back(p);
        ++st.punctuation;
    }

    // The word list in the Japanese compiler's form, one line for each
    // dictionary line so that its messages name the dictionary's lines.
    japanese_sources j;
    j.encoding = "UTF-8";
    j.guessed = {"Nn+G", "Punct+Space"};
    j.tag_map = {src.tag_map.name, tags};
    // Context 0 is the sentence boundary, 1 every word; no cell is given, so
    // every connection costs 0.
    j.matrix = {"matrix", "2 2\n"};
    j.char_def = {"char.def", "DEFAULT 0 1 0\nSPACE 0 1 0\n"};
    j.unk_def = {"unk.def", "DEFAULT,1,1,0,%,*,*,*,*\nSPACE,1,1,0,%,*,*,*,*\n"};
    std::string csv;
    unsigned at = 1;
    // An empty dictionary, or one with only zero frequencies, would give the logarithm of 0;
    // taking 1 makes the costs 0 instead.
    const double log_total = std::log(static_cast<double>(st.total > 0 ? st.total : 1));
    for (const std::string& w : order) {
        const word& e = words[w];
        for (; e.line && at < e.line; ++at) csv += '\n';
        // With a total of 6 x 10^7, a word of frequency 60 costs 1000 * ln(10^6), rounded to 13
        // 816. A frequency of 0 is priced as 1, since its logarithm is not finite.
        long long cost =
            std::llround(cost_scale * (log_total - std::log(static_cast<double>(std::max(1LL, e.frequency)))));
        cost = std::max(0LL, std::min(cost, max_cost));
        csv += csv_field(w) + ",1,1," + std::to_string(cost) + "," + e.tag + ",*,*,*,*,*,*\n";
        ++at;
    }
    j.csv = {{src.dictionary.name, csv}};
    out.files = compile_japanese(j);
    out.files.grammar = retitle(out.files.grammar,
                                ";; Chinese part-of-speech tags, made by ostdata from jieba's dictionary tags\n"
                                ";; (tools/ostdata/sources/chinese-std.tags.txt names each tag).\n"
                                ";; A tag's parent is its name up to the last '+' or '-'. The comment\n"
                                ";; before a tag is its jieba tag (the first of four fields).\n");
    out.files.cforms = ";; Chinese words do not conjugate: no conjugation types.\n";
    st.tags = out.files.stats.tags;
    return out;
}

namespace {

const char kChineseUsage[] =
    "usage: ostdata chinese --dict FILE --tags FILE -o DIR [--prefix NAME]\n"
    "Compiles the Chinese morphology files from a jieba-style dictionary\n"
    "(lines WORD FREQUENCY [TAG], UTF-8; a word without a tag is tagged x):\n"
    "  NAME.grammar NAME.cforms NAME.matrix NAME.matrix-table NAME.index NAME.pat\n"
    "\n"
    "  --dict FILE     the dictionary\n"
    "  --tags FILE     the kit's tag names, lines TAG<TAB>JIEBA-TAG or TAG;\n"
    "                  Nn+G and Punct+Space are needed (the guesser's)\n"
    "  --prefix NAME   the files' names (default simplified-chinese-std)\n"
    "  -o DIR          the directory to write into\n"
    "  --help          show this text\n"
    "\n"
    "A word costs -ln(frequency / total) in thousandths; connections cost\n"
    "nothing. A bad source line is reported as FILE:LINE: what is wrong;\n"
    "nothing is written then. The same sources always give the same bytes.\n";

}  // namespace

// Returns 0 on success or --help, 1 when a source is bad or a file cannot be written, and 2 for
// wrong arguments. A repeated option keeps its last value.
int run_chinese(int argc, char** argv) {
    std::string dict, tags, out, prefix = "simplified-chinese-std";
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        std::string* target = nullptr;
        if (a == "--help" || a == "-h") {
            std::cout << kChineseUsage;
            return 0;
        } else if (a == "--dict") {
            target = &dict;
        } else if (a == "--tags") {
            target = &tags;
        } else if (a == "-o") {
            target = &out;
        } else if (a == "--prefix") {
            target = &prefix;
        } else {
            std::cerr << "ostdata: unknown argument " << a << " for chinese\n" << kChineseUsage;
            return 2;
        }
        if (i + 1 >= argc) {
            std::cerr << "ostdata: " << a << " needs a value\n" << kChineseUsage;
            return 2;
        }
        *target = argv[++i];
    }
    if (dict.empty() || tags.empty() || out.empty()) {
        std::cerr << "ostdata: chinese needs --dict, --tags and -o\n" << kChineseUsage;
        return 2;
    }
    try {
        chinese_sources src;
        src.dictionary = read_source(dict);
        src.tag_map = read_source(tags);
        progress_fn progress = [&](size_t done, size_t) {
            std::cerr << "ostdata: chinese: " << done << " lines of " << dict << " read\n";
        };
        const chinese_files c = compile_chinese(src, progress);
        const japanese_files& f = c.files;
        const std::pair<const char*, const std::string*> outputs[] = {
            {".grammar", &f.grammar},           {".cforms", &f.cforms}, {".matrix", &f.matrix},
            {".matrix-table", &f.matrix_table}, {".index", &f.index},   {".pat", &f.pat}};
        // Written one by one: a failure stops at that file, and the ones before it in the list
        // have already been written.
        for (const auto& o : outputs) {
            const std::string path = out + "/" + prefix + o.first;
            if (!write_file_atomically(path, *o.second)) {
                std::cerr << "ostdata: cannot write " << path << "\n";
                return 1;
            }
        }
        std::cerr << "ostdata: chinese: " << prefix << ": " << c.stats.words << " words (" << c.stats.joined
                  << " repeats joined), " << c.stats.tags << " tags, " << f.stats.connections << " connections\n";
    } catch (const source_error& e) {
        std::cerr << "ostdata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ostrale_data
