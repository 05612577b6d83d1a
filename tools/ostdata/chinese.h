// The Chinese morphology files of the locale's data directory, compiled
// from a jieba-style dictionary (lines "WORD FREQUENCY [TAG]") and a map
// from the dictionary's tags to the kit's tag names, through the Japanese
// compiler's writers:
//
//   LANG-std.grammar       the tag tree
//   LANG-std.cforms        no conjugation types
//   LANG-std.matrix        one uniform connection context
//   LANG-std.matrix-table  the connection entries
//   LANG-std.index, .pat   every word, in a PAT tree
//
// A word costs its negative log probability, -ln(frequency / total), in
// thousandths: with every connection free, the kit's cheapest path is the
// dictionary's most probable segmentation, as jieba finds it without its
// model of unknown words. A word the dictionary repeats counts once, with
// the frequencies summed and its first tag (a traditional dictionary made
// by converting a simplified one joins words that way).
//
// The punctuation the kit knows and the dictionary lacks is added as
// words of frequency 1, tagged Punct-Sent (sentence ends) or Punct+G when
// the map names those tags; guessed, it would be a noun.
//
// No tag of the map may be one of the kit's Chinese proper-word tags: a
// sentence without them gives one term per morpheme, so each dictionary
// word is a term. The guesser's ASCII tag is one of them, so the map
// leaves it out.
#ifndef OSTRALE_TOOLS_OSTDATA_CHINESE_H
#define OSTRALE_TOOLS_OSTDATA_CHINESE_H

#include <string>

#include "japanese.h"
#include "ostdata.h"

namespace ostrale_data {

struct chinese_sources {
    source dictionary;  // UTF-8
    source tag_map;     // lines TAG<TAB>JIEBA-TAG, or TAG alone
};

struct chinese_stats {
    size_t words = 0, joined = 0, tags = 0;
    size_t punctuation = 0;  // punctuation words added
    long long total = 0;     // the frequencies' sum
};

struct chinese_files {
    japanese_files files;
    chinese_stats stats;
};

chinese_files compile_chinese(const chinese_sources& sources, const progress_fn& progress = nullptr);

// The command: ostdata chinese ARGS (argv[1] is "chinese").
int run_chinese(int argc, char** argv);

}  // namespace ostrale_data

#endif
