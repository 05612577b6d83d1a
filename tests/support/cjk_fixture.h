// Writers of the CJK data files for the tests, the fuzz targets and the
// benchmark, made from the files' layouts alone: the grammar and the
// conjugation S-expressions, the connection matrix and its table, and the
// key text and tree files of a PAT-tree dictionary.
#ifndef TESTS_SUPPORT_CJK_FIXTURE_H
#define TESTS_SUPPORT_CJK_FIXTURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrale_test {

// One tag of a grammar and the tags below it.
struct grammar_node {
    std::string name;  // as written: may end in '%' or hold "/composite"
    std::vector<grammar_node> children;
};
// One top-level expression per top-level tag.
std::string grammar_file(const std::vector<grammar_node>& top);

// One conjugation type: its name and its forms, each form its name, its
// ending ("*" for none) and optionally a second and third ending.
struct cforms_type {
    std::string name;
    std::vector<std::vector<std::string>> forms;
};
// The file in the named encoding (an ICU converter name such as "EUC-JP");
// texts are given in UTF-8.
std::string cforms_file(const std::vector<cforms_type>& types, const char* encoding);
// UTF-8 text in another encoding, through ICU.
std::string encode_with_icu(const std::string& utf8, const char* encoding);

// A matrix cell as stored: next, and cost (0 for none, else cost + 1).
struct matrix_cell {
    int next;
    int cost;
};
// The matrix file: its size line, then each row as runs ("o" for empty
// cells, "next,cost" with "x" and a count for repeats).
std::string matrix_file(const std::vector<std::vector<matrix_cell>>& rows, unsigned columns);

// One record of the connection table. Without pos the data line stops
// after the column and word is the rest of the line; with pos an empty
// word is written "*".
struct table_record {
    int row;
    int column;
    bool has_pos;
    int pos;
    int ctype;
    int cform;
    std::string word;
};
std::string matrix_table_file(const std::vector<table_record>& records);

// One dictionary entry of a PAT-tree dictionary.
struct pat_entry {
    std::string key;
    std::string base_form;
    unsigned tag;
    unsigned conjugation_type;
    unsigned conjugation_form;
    unsigned cost;
    unsigned connection;
};
// The key text and tree files over the entries; offsets[i] is the byte
// offset of entry i's record in the key text.
struct pat_files {
    std::string key_text;
    std::string tree;
    std::vector<uint32_t> offsets;
};
pat_files pat_tree_files(const std::vector<pat_entry>& entries);
// A file made under the system's temporary directory for a fuzz target,
// holding contents; its path. write_file replaces a file's contents.
std::string scratch_file(const char* kind, const std::string& contents = "");
void write_file(const std::string& path, const void* data, size_t size);

// A number in the data's code: base-245 digits plus 11, high digit first.
std::string number_code(unsigned value, int bytes);

}  // namespace ostrale_test

#endif
