// ostdata: compiles one file of the locale's data directory from text
// sources (see ostdata.h for their forms). The file is written under a
// temporary name and renamed when complete, so a refused source leaves no
// file behind.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "chinese.h"
#include "fsm_writer.h"
#include "hunspell.h"
#include "japanese.h"
#include "ostdata.h"
#include "wordnet.h"
#include "tagging.h"

namespace {

// Goes to standard output when help is asked for and to standard error after a wrong command line.
// An option listed under a command is accepted by main only together with that command, so a new
// option needs both a line here and a condition in main's option loop.
const char kUsage[] =
    "usage: ostdata COMMAND -o OUTPUT [options] [SOURCE...]\n"
    "Compiles one data file of a locale's ostdata/ directory from text sources.\n"
    "\n"
    "Commands:\n"
    "  markup      a markup configuration file from list sources, lines\n"
    "              LIST<TAB>VALUE[<TAB>SECOND], LIST or LIST/KEY (a sub-list)\n"
    "                --cldr LIST=FILE  also the <suppression> values of a CLDR\n"
    "                                  segmentation file, as items of LIST\n"
    "                --comment TEXT    a comment that opens the file\n"
    "  abbrev      the abbreviation machine from word lists, one word a line\n"
    "                --cldr FILE       also the <suppression> values of FILE\n"
    "                --capitalize      also each word with a capital first letter\n"
    "  list-item   the list-marker machine, lines PATTERN<TAB>TAG [TAG...];\n"
    "              a pattern holds at most one range {1-99}, {a-z}, {A-Z},\n"
    "              {i-xx} or {I-XX}\n"
    "  segmenter   the machine that cuts mixed chunks, lines CHUNK<TAB>TOKEN\n"
    "              TOKEN..., and %leading AFFIX, %trailing AFFIX\n"
    "  empty       a machine without entries\n"
    "                --transducer      a transducer (default: an acceptor)\n"
    "  wordnet-stemmer  the English stemmer from WordNet; the sources are word\n"
    "              lists, one word a line (their words that WordNet lacks are\n"
    "              added, and they choose among spellings of regular forms)\n"
    "                --wordnet DIR     WordNet's index.*, *.exc and data.* files\n"
    "                                  (default /usr/share/wordnet)\n"
    "                --exceptions FILE more irregular forms, FORM BASE [BASE...]\n"
    "                --no-derivation   only lemmas, no bases of derived words\n"
    "  hunspell-stemmer  the one-word stemmer from a hunspell dictionary:\n"
    "              sources FILE.aff FILE.dic; every form its affix rules\n"
    "              generate, with its entry as its stem\n"
    "                --hold-out K/N    leave out every entry K modulo N\n"
    "                --held-out FILE   write the left-out entries' forms there,\n"
    "                                  one entry a line, TAB between forms\n"
    "                --bare-elision    elision prefixes (ending in an apostrophe)\n"
    "                                  only before the entry itself\n"
    "                --pairs           write FORM<TAB>STEM lines, not the machine\n"
    "  japanese    the Japanese morphology files from a MeCab-style dictionary\n"
    "              source into a directory (ostdata japanese --help)\n"
    "  chinese     the Chinese morphology files from a jieba-style dictionary\n"
    "              into a directory (ostdata chinese --help)\n"
    "\n"
    "  -o OUTPUT   the file to write\n"
    "  --help      show this text\n"
    "\n"
    "A bad source line is reported as FILE:LINE: what is wrong; nothing is\n"
    "written then. The same sources always give the same bytes.\n";

// Ends a run that was called wrongly: the message first, then the whole usage text, both on
// standard error. The result is main's exit status: 2 stands for a wrong command line, 1 for a
// source that was refused or a file that could not be written.
int usage_error(const std::string& message) {
    std::cerr << "ostdata: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

// Works in three stages: the options are read into local variables, the chosen command builds its
// whole result in memory as bytes, and the last step writes it. A new command therefore needs a
// branch that fills bytes, and a failure before the last step leaves the output path as it was.
int main(int argc, char** argv) {
    using namespace ostrale_data;
    if (argc < 2) return usage_error("a command is needed");
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::cout << kUsage << "\n" << tagging_usage();
        return 0;
    }
    // These commands read argv themselves, so they must be split off before the loop below, which
    // refuses options it does not know. Their return value becomes the exit status unchanged.
    if (command == "japanese") return ostrale_data::run_japanese(argc, argv);
    if (command == "chinese") return ostrale_data::run_chinese(argc, argv);
    if (is_tagging_command(command)) return tagging_main(argc, argv);
    std::string output, comment;
    std::vector<std::string> sources;
    // The list part is filled for markup only; abbrev stores an empty string there, since its
    // values all go into one word list.
    std::vector<std::pair<std::string, std::string>> cldr;  // list (markup) and file
    bool capitalize = false, transducer = false;
    std::string wordnet_dir = "/usr/share/wordnet";
    std::vector<std::string> exception_files;
    bool derivation = true;
    bool hs = command == "hunspell-stemmer", hs_pairs = false;
    hunspell_options hs_options;
    std::string hs_held_out;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and moves i onto it, so that the loop's next
        // step passes over it. The value itself is not looked at: in "-o -x" the output is named
        // "-x". False means that the option was the last argument.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "-o") {
            if (!value(output)) return usage_error("-o needs a file");
        } else if (a == "--comment" && command == "markup") {
            if (!value(comment)) return usage_error("--comment needs a text");
        } else if (a == "--cldr" && (command == "markup" || command == "abbrev")) {
            if (!value(v)) return usage_error("--cldr needs a value");
            if (command == "markup") {
                // The first '=' divides the value, so the file name may hold further ones:
                // abbr=a=b.xml means list abbr and file a=b.xml. An empty list name is refused.
                size_t eq = v.find('=');
                if (eq == std::string::npos || eq == 0) return usage_error("--cldr takes LIST=FILE");
                cldr.push_back({v.substr(0, eq), v.substr(eq + 1)});
            } else {
                cldr.push_back({"", v});
            }
        } else if (a == "--capitalize" && command == "abbrev") {
            capitalize = true;
        } else if (a == "--transducer" && command == "empty") {
            transducer = true;
        } else if (a == "--wordnet" && command == "wordnet-stemmer") {
            if (!value(wordnet_dir)) return usage_error("--wordnet needs a directory");
        } else if (a == "--exceptions" && command == "wordnet-stemmer") {
            if (!value(v)) return usage_error("--exceptions needs a file");
            exception_files.push_back(v);
        } else if (a == "--no-derivation" && command == "wordnet-stemmer") {
            derivation = false;
        } else if (hs && a == "--bare-elision") {
            hs_options.bare_elision = true;
        } else if (hs && a == "--pairs") {
            hs_pairs = true;
        } else if (hs && a == "--held-out") {
            if (!value(hs_held_out)) return usage_error("--held-out needs a file");
        } else if (hs && a == "--hold-out") {
            unsigned k = 0, n = 0;
            char rest = 0;
            // The %c after the second number catches trailing text: "3/10" fills two fields and
            // passes, "3/10x" fills three and is refused. K must be below N because it is a
            // remainder modulo N.
            if (!value(v) || std::sscanf(v.c_str(), "%u/%u%c", &k, &n, &rest) != 2 || n == 0 || k >= n)
                return usage_error("--hold-out takes K/N with K < N");
            hs_options.hold_out_index = k;
            hs_options.hold_out_every = n;
        } else if (!a.empty() && a[0] == '-') {
            // An option that belongs to another command also ends here, because the branches above
            // test the command too: --capitalize with markup is unknown. A lone "-" is refused as
            // well, so it cannot name standard input.
            return usage_error("unknown option " + a + " for " + command);
        } else {
            sources.push_back(a);
        }
    }
    // Checked after the loop, so -o may stand before, between or after the sources.
    if (output.empty()) return usage_error("-o OUTPUT is needed");

    const auto started = std::chrono::steady_clock::now();
    auto last = started;
    // Leaves at least two seconds between reports and says nothing in the first two seconds of a
    // run. A call with done equal to total passes the first test, so a long run shows its end even
    // right after another report; a short run is still silenced by the second test.
    progress_fn progress = [&](size_t done, size_t total) {
        auto now = std::chrono::steady_clock::now();
        if (done < total && now - last < std::chrono::seconds(2)) return;
        if (now - started < std::chrono::seconds(2)) return;
        last = now;
        std::cerr << "ostdata: " << output << ": " << done << " of " << total << " entries\n";
    };
    std::string bytes;
    try {
        std::vector<source> read;
        // Reads the named sources in the order given, before the first is parsed, so an unreadable
        // one stops the run early. The order matters to markup and segmenter, where the earlier of
        // two equal items or keys wins.
        for (const std::string& s : sources) read.push_back(read_source(s));
        if (command == "markup") {
            std::vector<markup_item> items;
            for (const source& s : read) {
                std::vector<markup_item> more = read_list_source(s);
                items.insert(items.end(), more.begin(), more.end());
            }
            // The suppressions come after the items of the sources. write_markup keeps the first
            // of two equal items and orders lists by first appearance, so a value that a source
            // already lists keeps its place there.
            for (const auto& c : cldr) {
                for (const std::string& value : read_cldr_suppressions(read_source(c.second))) {
                    markup_item item;
                    item.list = c.first;
                    item.value = value;
                    items.push_back(item);
                }
            }
            bytes = write_markup(items, comment);
        } else if (command == "abbrev") {
            std::vector<std::string> words;
            // Order and repeats do not matter here, because compile_abbrev sorts the words and
            // drops duplicates.
            for (const source& s : read) {
                std::vector<std::string> more = read_word_source(s);
                words.insert(words.end(), more.begin(), more.end());
            }
            for (const auto& c : cldr) {
                std::vector<std::string> more = read_cldr_suppressions(read_source(c.second));
                words.insert(words.end(), more.begin(), more.end());
            }
            bytes = compile_abbrev(words, capitalize);
        } else if (command == "list-item") {
            if (read.empty()) return usage_error("list-item needs a source");
            bytes = compile_list_items(read);
        } else if (command == "segmenter") {
            if (read.empty()) return usage_error("segmenter needs a source");
            bytes = compile_segmenter(read, progress);
        } else if (hs) {
            // The order counts: the first source is passed on as the affix file, the second as the
            // dictionary.
            if (read.size() != 2) return usage_error("hunspell-stemmer needs FILE.aff and FILE.dic");
            hs_options.skipped_entry = [](const std::string& m) { std::cerr << "ostdata: skipped " << m << "\n"; };
            std::vector<stem_pair> pairs = expand_hunspell(read[0], read[1], hs_options, progress);
            // Both calls get the same hs_options, so the entries written here are chosen with the
            // same K and N that the expansion above was given.
            if (!hs_held_out.empty()) {
                std::string held;
                for (const auto& forms : held_out_hunspell(read[0], read[1], hs_options)) {
                    for (size_t k = 0; k < forms.size(); ++k) held += (k ? "\t" : "") + forms[k];
                    held += "\n";
                }
                if (!write_file_atomically(hs_held_out, held)) {
                    std::cerr << "ostdata: cannot write " << hs_held_out << "\n";
                    return 1;
                }
            }
            if (hs_pairs) {
                for (const stem_pair& p : pairs) bytes += p.first + "\t" + p.second + "\n";
            } else {
                std::cerr << "ostdata: " << output << ": " << pairs.size() << " forms\n";
                bytes = compile_hunspell_stemmer(pairs, progress);
            }
        } else if (command == "empty") {
            if (!read.empty()) return usage_error("empty takes no source");
            bytes = compile_empty(transducer);
        } else if (command == "wordnet-stemmer") {
            wordnet_sources wn;
            // Each word completes the file names for its letter: 'n' with "noun" reads index.noun,
            // noun.exc and, for derivation, data.noun. With --no-derivation the data files are not
            // opened, so they need not exist.
            const std::pair<char, const char*> parts[] = {{'n', "noun"}, {'v', "verb"}, {'a', "adj"}, {'r', "adv"}};
            for (const auto& p : parts) {
                wn.index.push_back({p.first, read_source(wordnet_dir + "/index." + p.second)});
                wn.exceptions.push_back({p.first, read_source(wordnet_dir + "/" + p.second + ".exc")});
                if (derivation) wn.data.push_back({p.first, read_source(wordnet_dir + "/data." + p.second)});
            }
            for (const std::string& f : exception_files) wn.extra_exceptions.push_back(read_source(f));
            wn.word_lists = read;
            wn.derivation = derivation;
            wordnet_stats stats;
            bytes = compile_wordnet_stemmer(wn, progress, &stats);
            std::cerr << "ostdata: " << output << ": " << stats.lemmas << " lemmas, " << stats.derived
                      << " derivational bases, " << stats.list_added << " of " << stats.list_words
                      << " word-list words added\n";
        } else {
            return usage_error("unknown command " + command);
        }
    } catch (const source_error& e) {
        // A source_error already names its file and, where there is one, its line, so only the
        // program name is added. The handler below puts the output name first instead.
        std::cerr << "ostdata: " << e.what() << "\n";
        return 1;
    } catch (const ostrale_fsm::fsm_write_error& e) {
        std::cerr << "ostdata: " << output << ": " << e.what() << "\n";
        return 1;
    }
    if (!write_file_atomically(output, bytes)) {
        std::cerr << "ostdata: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
