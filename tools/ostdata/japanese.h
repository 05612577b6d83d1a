// The Japanese morphology files of the locale's data directory, compiled
// from a MeCab-style dictionary source (the CSV word lists, matrix.def,
// char.def and unk.def of IPAdic) and a hand-written map from the
// dictionary's part-of-speech 4-tuples to the kit's tag names:
//
//   japanese-std.grammar       the tag tree
//   japanese-std.cforms        conjugation types and their forms (EUC-JP)
//   japanese-std.matrix        connection costs, one row per state
//   japanese-std.matrix-table  the connection entries
//   japanese-std.index, .pat   every surface form, in a PAT tree
//
// The dictionary's costs are signed; the kit's are not. They are made
// non-negative by potentials rather than by one constant: with a(r) for
// each right context and b(l) for each left context, a connection costs
// C(r,l) + a(r) - b(l) and a word w - a(r') + b(l) + K x its characters.
// Along any path the potentials cancel and the shift adds K for each
// character of the text, the same for every segmentation of it, so the
// dictionary's cheapest path stays the cheapest. K is the least shift for
// which potentials exist (found by search). A shift per morpheme instead
// would bias the path towards fewer, longer morphemes. Only the guesser's
// morphemes, whose costs the kit fixes, are charged as words of a set
// length.
#ifndef OSTRALE_TOOLS_OSTDATA_JAPANESE_H
#define OSTRALE_TOOLS_OSTDATA_JAPANESE_H

#include <cstdint>
#include <string>
#include <vector>

#include "ostdata.h"

namespace ostrale_data {

// Everything the Japanese files are made from. Sources are in the
// dictionary's encoding (an iconv name, EUC-JP for IPAdic) except the tag
// map, which is UTF-8.
struct japanese_sources {
    std::vector<source> csv;
    source matrix, char_def, unk_def, tag_map;
    std::string encoding = "EUC-JP";
    // The guesser's tags the tag map must give, each with a %guess line, in
    // the kit's order; a tag the kit's guesser may use but that is left out
    // here is not in the grammar (the Chinese files leave out Nn+Kata and
    // Nn-Ascii).
    std::vector<std::string> guessed{"Nn+G", "Punct+Space", "Nn+Kata", "Nn-Ascii"};
};

struct japanese_stats {
    size_t entries = 0, surfaces = 0, tags = 0, types = 0, connections = 0;
    long long shift = 0;  // K, the shift per character
    size_t clamped = 0;   // costs cut to the format's range
};

struct japanese_files {
    std::string grammar, cforms, matrix, matrix_table, index, pat;
    japanese_stats stats;
};

japanese_files compile_japanese(const japanese_sources& sources, const progress_fn& progress = nullptr);

// The reweighting alone. costs holds rows x columns signed connection
// costs (row: the right context of the earlier morpheme, column: the left
// context of the later one); words the least word cost of each
// (left, right, length) the dictionary has. The result: the potentials
// and the least shift K for which
//   costs[r][l] + row[r] - column[l] >= 0   for every cell, and
//   w - row[r] + column[l] + K x length >= 0   for every word.
struct word_context {
    unsigned left, right, length;  // length: characters, at least 1
    int cost;
};
struct reweighting {
    std::vector<long long> row, column;
    long long shift = 0;
};
reweighting reweight(const std::vector<int>& costs, unsigned rows, unsigned columns,
                     const std::vector<word_context>& words);

// The command: ostdata japanese ARGS (argv[1] is "japanese").
int run_japanese(int argc, char** argv);

}  // namespace ostrale_data

#endif
