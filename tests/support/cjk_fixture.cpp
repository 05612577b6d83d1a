#include "cjk_fixture.h"

#include <unicode/ucnv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace ostrale_test {

namespace {

// An atom written so that the reader gives back exactly the text.
std::string atom(const std::string& s) {
    bool plain = !s.empty() && s != "NIL";
    for (char c : s)
        if (c == ' ' || c == '\t' || c == '\n' || c == '(' || c == ')' || c == ';' || c == '"' || c == '\'' ||
            c == '\\')
            plain = false;
    if (plain) return s;
    std::string quoted = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

void write_node(const grammar_node& node, std::string& out, int depth) {
    out += "(" + atom(node.name);
    for (const grammar_node& child : node.children) {
        out += "\n" + std::string(static_cast<size_t>(depth + 1) * 2, ' ');
        write_node(child, out, depth + 1);
    }
    out += ")";
}

}  // namespace

std::string grammar_file(const std::vector<grammar_node>& top) {
    std::string out = ";; part-of-speech tags\n";
    for (const grammar_node& node : top) {
        write_node(node, out, 0);
        out += "\n";
    }
    return out;
}

std::string encode_with_icu(const std::string& utf8, const char* encoding) {
    if (utf8.empty()) return utf8;
    UErrorCode status = U_ZERO_ERROR;
    std::string out(utf8.size() * 4 + 8, '\0');
    int32_t n = ucnv_convert(encoding, "UTF-8", &out[0], static_cast<int32_t>(out.size()), utf8.data(),
                             static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU cannot encode the fixture text");
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string cforms_file(const std::vector<cforms_type>& types, const char* encoding) {
    std::string out = "; conjugation types\n";
    for (const cforms_type& t : types) {
        out += "(" + atom(t.name) + "\n  (";
        for (const auto& form : t.forms) {
            out += "\n    (";
            for (size_t i = 0; i < form.size(); ++i) out += (i ? " " : "") + atom(form[i]);
            out += ")";
        }
        out += "))\n";
    }
    return encode_with_icu(out, encoding);
}

std::string matrix_file(const std::vector<std::vector<matrix_cell>>& rows, unsigned columns) {
    std::string out = std::to_string(rows.size()) + " " + std::to_string(columns) + "\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        for (size_t i = 0; i < row.size();) {
            size_t j = i;
            while (j < row.size() && row[j].next == row[i].next && row[j].cost == row[i].cost) ++j;
            const size_t n = j - i;
            // Runs of empty cells start with a letter, so they may follow
            // the previous run directly; a number run needs a blank first.
            const bool empty_run = row[i].next == 0 && row[i].cost == 0 && n > 1;
            if (i > 0 && (!empty_run || (r + i) % 2)) out += " ";
            if (empty_run)
                out += "o" + std::to_string(n);
            else
                out += std::to_string(row[i].next) + "," + std::to_string(row[i].cost) +
                       (n > 1 ? "x" + std::to_string(n) : "");
            i = j;
        }
        out += "\n";
    }
    return out;
}

std::string matrix_table_file(const std::vector<table_record>& records) {
    std::string out = std::to_string(records.size()) + "\n";
    for (size_t i = 0; i < records.size(); ++i) {
        const table_record& r = records[i];
        out += "; record " + std::to_string(i) + " (its first line is free text)\n";
        out += std::to_string(r.row) + " " + std::to_string(r.column);
        if (r.has_pos)
            out += " " + std::to_string(r.pos) + " " + std::to_string(r.ctype) + " " + std::to_string(r.cform) + " " +
                   (r.word.empty() ? std::string("*") : r.word);
        else
            out += " " + r.word;
        out += "\n";
    }
    return out;
}

std::string number_code(unsigned value, int bytes) {
    if (bytes == 1) {
        if (value > 244) throw std::out_of_range("one code byte holds 0 to 244");
        return std::string(1, static_cast<char>(value + 11));
    }
    if (value > 60024) throw std::out_of_range("two code bytes hold 0 to 60024");
    return std::string{static_cast<char>(value / 245 + 11), static_cast<char>(value % 245 + 11)};
}

namespace {

int bit_of(const std::string& key, unsigned bit) {
    const size_t byte = bit / 8;
    if (byte >= key.size()) return 0;
    return (static_cast<unsigned char>(key[byte]) >> (7 - bit % 8)) & 1;
}

void put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The keys [lo, hi) share every bit before from; they are sorted, so the
// first bit at which the first and the last differ splits them.
void write_subtree(const std::vector<std::string>& keys, const std::map<std::string, std::vector<uint32_t>>& records,
                   size_t lo, size_t hi, unsigned from, std::string& tree) {
    if (hi - lo == 1) {
        const std::vector<uint32_t>& offsets = records.at(keys[lo]);
        for (size_t i = 0; i < offsets.size(); ++i)
            put32(tree, 0x80000000u | (i + 1 == offsets.size() ? 0x40000000u : 0u) | offsets[i]);
        return;
    }
    unsigned bit = from;
    while (bit_of(keys[lo], bit) == bit_of(keys[hi - 1], bit)) ++bit;
    size_t split = lo;
    while (bit_of(keys[split], bit) == 0) ++split;
    const unsigned value = bit + 1;
    if (value > 0x7FFF) throw std::out_of_range("keys too long for the tree file");
    tree += static_cast<char>(value >> 8);
    tree += static_cast<char>(value & 0xFF);
    write_subtree(keys, records, lo, split, bit + 1, tree);
    write_subtree(keys, records, split, hi, bit + 1, tree);
}

}  // namespace

pat_files pat_tree_files(const std::vector<pat_entry>& entries) {
    pat_files files;
    // A few bytes no record uses, so that no offset is 0 by accident.
    files.key_text = "#pat\n";
    std::map<std::string, std::vector<uint32_t>> records;
    for (const pat_entry& e : entries) {
        const uint32_t offset = static_cast<uint32_t>(files.key_text.size());
        files.offsets.push_back(offset);
        records[e.key].push_back(offset);
        std::string record = e.key;
        record += '\0';
        record += "reading";
        record += '\0';
        record += "pron";
        record += '\0';
        record += e.base_form;
        record += '\0';
        record += "info";
        record += '\0';
        record += number_code(e.tag, 2) + number_code(e.conjugation_type, 1) + number_code(e.conjugation_form, 1) +
                  number_code(e.cost, 2) + number_code(e.connection, 2);
        files.key_text += record + "\n";
    }
    std::vector<std::string> keys;
    for (const auto& r : records) keys.push_back(r.first);
    if (keys.empty())
        put32(files.tree, 0xFFFFFFFFu);
    else
        write_subtree(keys, records, 0, keys.size(), 0, files.tree);
    return files;
}

std::string scratch_file(const char* kind, const std::string& contents) {
    std::string name = std::string("/tmp/ostrale_") + kind + "_XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) std::abort();
    close(fd);
    write_file(name, contents.data(), contents.size());
    return name;
}

void write_file(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace ostrale_test
