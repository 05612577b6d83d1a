// The part-of-speech commands of ostdata: tagger-lexicon, tagger-guesser,
// hmm and grouper (see tagging.h for what they make).

#include <chrono>
#include <cstdio>
#include <iterator>
#include <iostream>
#include <string>
#include <vector>

#include "fsm_writer.h"
#include "tagging.h"

namespace ostrale_data {

namespace {

// Parses the command line of one part-of-speech command, builds that command's output in memory
// and writes it to the -o file. Options are collected first and checked for the command they
// belong to, then the tag set is read, and one branch per command turns lexicons, text, a corpus
// or a grammar into a single byte string. The branches share the tag set, the progress printer and
// two helper lambdas. Usage mistakes mostly return 2, failures in reading, compiling or writing
// return 1, and the output is touched only after everything else has succeeded.
const char kTaggingUsage[] =
    "Part-of-speech commands (each needs --tags FILE, the tag set):\n"
    "  tagger-lexicon  the tagger lexicon: every word form with its tags\n"
    "                --closed FILE     closed-class words, WORD<TAB>TAG [TAG...]\n"
    "                --wordnet DIR     WordNet's dict directory (data.noun, ...)\n"
    "                --words FILE      a word list, one word a line (repeatable)\n"
    "  tagger-guesser  the guesser: numbers and ordinals in digits (when the\n"
    "              tag set has Nn-Num and Adj-Ord), and the entries of SOURCE\n"
    "              files (WORD<TAB>TAG [TAG...])\n"
    "  hmm         the model; the lexicon options above, and\n"
    "                --text FILE       plain training text (repeatable)\n"
    "                --verses FILE     text whose lines begin with a reference\n"
    "                --glosses         WordNet's glosses and examples as text\n"
    "                --iterations N    training passes over the text (default 5)\n"
    "                --open TAG,...    the tags of unknown words\n"
    "                --tagged FILE     a tagged corpus, WORD/TAG pairs, one\n"
    "                                  sentence a line: counted instead of\n"
    "                                  training on text (repeatable)\n"
    "                --smoothing X     added to every count (default 0.5)\n"
    "  grouper     the noun-phrase machine from a grammar SOURCE, lines\n"
    "              TYPE: ITEM ... [LEFT|RIGHT|LEFT-NOT|RIGHT-NOT ITEM ...] and\n"
    "              @SET = TAG ...; an item is TAG, (A|B), @SET, with ? or {M,N}\n";

// Returns the exit status as well as printing, so a caller can stop with a single return
// statement.
int error(const std::string& message) {
    std::cerr << "ostdata: " << message << "\n";
    return 2;
}

}  // namespace

const char* tagging_usage() { return kTaggingUsage; }

// tagging_main relies on this check: its last branch takes whatever is not one of the first three
// names to be grouper, so a command added here needs a branch there too.
bool is_tagging_command(const std::string& command) {
    return command == "tagger-lexicon" || command == "tagger-guesser" || command == "hmm" || command == "grouper";
}

// Needs argc of at least 2, because argv[1] is read unchecked as the command name.
int tagging_main(int argc, char** argv) {
    const std::string command = argv[1];
    std::string output, tags_file, closed_file, wordnet, open_tags;
    std::vector<std::string> words, texts, verses, tagged, sources;
    bool glosses = false;
    unsigned iterations = 5;
    double smoothing = 0.5;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option or a source. A value that begins with '-' is accepted as it
        // stands. At the end of argv it returns false and leaves v unchanged.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kTaggingUsage;
            return 0;
        } else if (a == "-o") {
            if (!value(output)) return error("-o needs a file");
        } else if (a == "--tags") {
            // The conditions from here on also test the command, so an option that belongs to
            // another command falls through to the "unknown option" branch instead of being
            // silently ignored.
            if (!value(tags_file)) return error("--tags needs a file");
        } else if (a == "--closed" && (command == "tagger-lexicon" || command == "hmm")) {
            if (!value(closed_file)) return error("--closed needs a file");
        } else if (a == "--wordnet" && (command == "tagger-lexicon" || command == "hmm")) {
            if (!value(wordnet)) return error("--wordnet needs a directory");
        } else if (a == "--words" && (command == "tagger-lexicon" || command == "hmm")) {
            if (!value(v)) return error("--words needs a file");
            words.push_back(v);
        } else if (a == "--text" && command == "hmm") {
            if (!value(v)) return error("--text needs a file");
            texts.push_back(v);
        } else if (a == "--verses" && command == "hmm") {
            if (!value(v)) return error("--verses needs a file");
            verses.push_back(v);
        } else if (a == "--glosses" && command == "hmm") {
            glosses = true;
        } else if (a == "--tagged" && command == "hmm") {
            if (!value(v)) return error("--tagged needs a file");
            tagged.push_back(v);
        } else if (a == "--open" && command == "hmm") {
            if (!value(open_tags)) return error("--open needs a list of tags");
        } else if (a == "--iterations" && command == "hmm") {
            // Only one to three digits pass, which keeps the value within 0 to 999 and means
            // std::stoul cannot throw. Zero is accepted.
            if (!value(v) || v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 3)
                return error("--iterations needs a number below 1000");
            iterations = static_cast<unsigned>(std::stoul(v));
        } else if (a == "--smoothing" && command == "hmm") {
            char* end = nullptr;
            if (!value(v)) return error("--smoothing needs a number");
            smoothing = std::strtod(v.c_str(), &end);
            // The end pointer rejects text with no number and trailing characters, as in 0.5x.
            // Writing !(smoothing > 0) rather than smoothing <= 0 also turns away NaN, for which
            // every comparison is false; infinity fails the upper bound.
            if (end == v.c_str() || *end || !(smoothing > 0) || smoothing > 1000)
                return error("--smoothing needs a number above 0");
        } else if (!a.empty() && a[0] == '-') {
            return error("unknown option " + a + " for " + command);
        } else {
            sources.push_back(a);
        }
    }
    // Checked after the loop, so the options may come in any order.
    if (output.empty()) return error("-o OUTPUT is needed");
    if (tags_file.empty()) return error(command + " needs --tags FILE");

    const auto started = std::chrono::steady_clock::now();
    auto last = started;
    // The progress lambda holds this by reference; set it before a stage starts, or its lines are
    // labelled with the previous stage's unit.
    std::string what = "entries";
    progress_fn progress = [&](size_t done, size_t total) {
        auto now = std::chrono::steady_clock::now();
        // Limits output to a line every two seconds, though a finished stage is reported without
        // that wait. The next test keeps the first two seconds of the whole run silent. With calls
        // at 1, 2.5, 3 and 3.2 seconds, the last one final, only those at 2.5 and 3.2 print.
        if (done < total && now - last < std::chrono::seconds(2)) return;
        if (now - started < std::chrono::seconds(2)) return;
        last = now;
        std::cerr << "ostdata: " << output << ": " << done << " of " << total << " " << what << "\n";
    };
    std::string bytes;
    try {
        std::map<std::string, std::string> tags = read_tag_set(read_source(tags_file));
        // The built-in guesser words whose tags the tag set has.
        auto guesser_words = [&](const std::vector<tag_lexicon>& extra) {
            tag_lexicon words = english_guesser_words(extra);
            for (auto i = words.begin(); i != words.end();) {
                bool known = true;
                // One missing tag is enough to drop the whole word, not just that tag.
                for (const std::string& t : i->second) known = known && tags.count(t);
                // erase returns the iterator after the removed entry; advancing the erased one
                // would be invalid.
                i = known ? std::next(i) : words.erase(i);
            }
            return words;
        };
        auto lexicon_from_options = [&]() {
            // A lambda cannot return from tagging_main, so this throws, and a missing --closed
            // ends with status 1 where other missing options give 2.
            if (closed_file.empty()) throw source_error(command, 0, "--closed FILE is needed");
            lexicon_sources ls;
            ls.closed = read_source(closed_file);
            ls.wordnet = wordnet;
            for (const std::string& w : words) ls.word_lists.push_back(read_source(w));
            return build_english_lexicon(ls, tags, progress);
        };
        if (command == "tagger-lexicon") {
            if (!sources.empty()) return error("tagger-lexicon takes its sources as options");
            what = "parts of speech";
            tag_lexicon lexicon = lexicon_from_options();
            what = "words";
            bytes = compile_tag_lexicon(lexicon, progress);
        } else if (command == "tagger-guesser") {
            std::vector<tag_lexicon> extra;
            for (const std::string& s : sources) extra.push_back(read_tagged_words(read_source(s), tags));
            tag_lexicon words = guesser_words(extra);
            // Reached when the tag set lacks the tags of the built-in words and no source adds
            // usable ones, hence the tag file is the one named.
            if (words.empty()) throw source_error(tags_file, 0, "the guesser has no words with these tags");
            bytes = compile_tag_lexicon(words);
        } else if (command == "hmm") {
            if (!sources.empty()) return error("hmm takes its sources as options");
            hmm_counts counts;
            std::string description;
            // A tagged corpus takes precedence: --text, --verses, --glosses, --open and
            // --iterations have no effect in this branch.
            if (!tagged.empty()) {
                std::vector<tagged_sentence> corpus;
                for (const std::string& t : tagged) {
                    source s = read_source(t);
                    std::vector<tagged_sentence> more = read_tagged_corpus(s);
                    for (const auto& sentence : more)
                        for (const auto& p : sentence)
                            if (!tags.count(p.second))
                                throw source_error(t, 0, "the tag " + p.second + " is not in the tag set");
                    corpus.insert(corpus.end(), more.begin(), more.end());
                }
                tag_lexicon lexicon;
                // Here the lexicon is optional and --closed switches it on; without it the counts
                // are made with an empty one.
                if (!closed_file.empty()) lexicon = lexicon_from_options();
                counts = count_tagged(corpus, lexicon);
                description = "English part-of-speech model counted from a tagged corpus";
            } else {
                if (open_tags.empty()) return error("hmm needs --open TAG,... or --tagged FILE");
                tag_list open;
                size_t at = 0;
                // The bound is inclusive so that an empty last item is still looked at. "A,B" has
                // size 3: it yields A at 0 and B at 2, then at becomes 4 and the loop ends. "A,"
                // yields A and then an empty name, which is looked up like any other tag.
                while (at <= open_tags.size()) {
                    size_t comma = open_tags.find(',', at);
                    if (comma == std::string::npos) comma = open_tags.size();
                    std::string t = open_tags.substr(at, comma - at);
                    if (!tags.count(t)) return error("--open: the tag " + t + " is not in the tag set");
                    open.insert(t);
                    at = comma + 1;
                }
                what = "parts of speech";
                tag_lexicon lexicon = lexicon_from_options();
                std::string text;
                // The added newline keeps the last word of one file from joining the first word of
                // the next.
                for (const std::string& t : texts) text += read_source(t).text + "\n";
                for (const std::string& t : verses) {
                    std::string all = read_source(t).text;
                    size_t p = 0;
                    while (p < all.size()) {
                        size_t end = all.find('\n', p);
                        if (end == std::string::npos) end = all.size();
                        std::string line = all.substr(p, end - p);
                        // The reference ends at the first space, so it must not contain one
                        // itself: "Gen1:1 In the" leaves "In the", but "Gen 1:1 In the" would
                        // leave "1:1 In the". Lines without a space add nothing.
                        size_t blank = line.find(' ');
                        if (blank != std::string::npos) text += line.substr(blank + 1) + "\n";
                        p = end + 1;
                    }
                }
                if (glosses) {
                    if (wordnet.empty()) return error("--glosses needs --wordnet DIR");
                    text += wordnet_gloss_text(wordnet);
                }
                std::vector<std::vector<std::string>> sentences = split_sentences(text);
                if (sentences.empty()) return error("hmm: the training text holds no words");
                std::vector<std::string> all_tags;
                // The map's order makes this list sorted by tag name, whatever the order in the
                // tag file.
                for (const auto& t : tags) all_tags.push_back(t.first);
                what = "training passes";
                counts = train_em(sentences, lexicon, guesser_words({}), open, all_tags, iterations, progress, tags);
                description = "English part-of-speech model trained on plain text (" +
                              std::to_string(sentences.size()) + " sentences, " + std::to_string(iterations) +
                              " passes)";
            }
            bytes = write_hmm(counts, smoothing, description);
        } else {
            // Two grammars cannot be combined, so exactly one source is required.
            if (sources.size() != 1) return error("grouper needs one grammar source");
            bytes = compile_grouper(read_source(sources[0]), tags);
        }
    } catch (const source_error& e) {
        std::cerr << "ostdata: " << e.what() << "\n";
        return 1;
    } catch (const ostrale_fsm::fsm_write_error& e) {
        // Unlike the handler above, this one puts the output path before the message.
        std::cerr << "ostdata: " << output << ": " << e.what() << "\n";
        return 1;
    }
    // Every failure above has already returned, so a failed build leaves an existing output file
    // as it was.
    if (!write_file_atomically(output, bytes)) {
        std::cerr << "ostdata: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ostrale_data
