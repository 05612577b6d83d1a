/*
 * Writes part-of-speech model files from a table, loads them and runs sentences through the
 * resulting network. A model is filled with tags first, then classes, and build() serialises it in
 * one pass. The bytes go to load_hmm, and tag_sentence feeds candidate sets to an activation and
 * reads back the chosen tags. The tag_set class owns the characters behind the texts it hands out.
 */
#include "hmm_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "ostrale-byte-stream.h"

namespace ostrale_test {

namespace {

// Keeps the low 32 bits of the value, whatever the width of the argument: 0x12345678 is written as
// 78 56 34 12.
void put_uint(std::string& out, unsigned long long value) {
    const unsigned v = static_cast<unsigned>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The conversion to unsigned wraps modulo 2^32, so -1 is written as FF FF FF FF.
void put_int(std::string& out, int value) { put_uint(out, static_cast<unsigned>(value)); }

void put_string(std::string& out, const std::string& s) {
    out += s;
    out.push_back('\0');
}

// Zero is a stated count too, so a file can claim no tags and still list some.
unsigned long long stated(long long given, size_t actual) {
    return given < 0 ? actual : static_cast<unsigned long long>(given);
}

}  // namespace

unsigned hmm_model::tag_index(const std::string& name) const {
    for (size_t i = 0; i < tags.size(); ++i)
        if (tags[i] == name) return static_cast<unsigned>(i);
    throw std::invalid_argument("no tag " + name);
}

// The tags must be set beforehand, because an unknown name throws from tag_index; the row is added
// only at the end, so classes then stays as it was.
void hmm_model::add_class(const std::vector<std::pair<std::string, int>>& members) {
    hmm_class_row row;
    for (const auto& m : members) {
        row.name += "[" + m.first + "]";
        row.members.emplace_back(tag_index(m.first), m.second);
    }
    classes.push_back(row);
}

std::string hmm_model::build() const {
    std::string out;
    const char header[12] = {'P', 'O', 'S', 'M', static_cast<char>(file_type), 1, 0, static_cast<char>(kept_byte),
                             0,   0,   0,   0};
    // The length is passed explicitly because the header contains zero bytes, which would end a C
    // string early.
    out.append(header, 12);
    out += description;
    out.push_back('\n');
    put_string(out, filler);
    put_uint(out, 0x12345678);  // an integer the reader skips
    size_t largest = 0;
    for (const hmm_class_row& c : classes) largest = std::max(largest, c.members.size());
    put_uint(out, stated(stated_largest, largest));
    put_uint(out, stated(stated_tags, tags.size()));
    put_uint(out, stated(stated_classes, classes.size()));
    for (const std::string& t : tags) put_string(out, t);
    put_string(out, "");
    for (const hmm_class_row& c : classes) put_string(out, c.name);
    put_string(out, "");
    put_uint(out, stated(stated_initial, initial.size()));
    for (int p : initial) put_int(out, p);
    // No count of rows is written, only the length of each row, and that length is the true one:
    // no stated_ field overrides it.
    for (const std::vector<int>& row : transitions) {
        put_uint(out, row.size());
        for (int p : row) put_int(out, p);
    }
    for (const hmm_class_row& c : classes) {
        put_uint(out, c.members.size());
        for (const auto& m : c.members) {
            put_uint(out, m.first);
            put_int(out, m.second);
        }
    }
    return out;
}

hmm_model three_tag_model(const std::string& det, const std::string& noun, const std::string& verb) {
    hmm_model m;
    m.tags = {det, noun, verb};
    m.initial = {-1, -3, -5};
    // Row of t: t after det, after noun, after verb.
    m.transitions = {{-9, -4, -2}, {-1, -6, -3}, {-8, -2, -7}};
    // Emissions belong to a class, not to a tag alone: noun has -2 in its own class but -3 beside
    // verb.
    m.add_class({{det, -1}});
    m.add_class({{noun, -2}});
    m.add_class({{noun, -3}, {verb, -1}});
    m.add_class({{verb, -2}});
    return m;
}

std::unique_ptr<ostrale::hmm_network> load_hmm(const std::string& file, const char* name) {
    ostrale::new_delete_memory_allocator heap;
    ostrale::byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(file.data()),
                                           static_cast<unsigned>(file.size()));
    return std::unique_ptr<ostrale::hmm_network>(new ostrale::hmm_network(heap, stream, name));
}

tag_set::tag_set(std::initializer_list<std::string> names) {
    for (const std::string& n : names) add(n);
}

tag_set::tag_set(const std::vector<std::string>& names) {
    for (const std::string& n : names) add(n);
}

// The texts are rebuilt from their bytes because they point into the storage of their own tag_set;
// a memberwise copy would still point into the other object.
tag_set::tag_set(const tag_set& other) {
    for (const ostrale::text& t : other.s_list) add(as_string(t));
}

void tag_set::add(const std::string& name) {
    // Growing a deque at the end leaves its existing elements in place, so texts made earlier keep
    // valid pointers.
    s_storage.emplace_back();
    for (unsigned char b : name) s_storage.back().push_back(ostrale::character(b));
    // The text is made only after the last character is in, since a growing vector may move its
    // data.
    s_list.push_back(ostrale::text(s_storage.back().data(), static_cast<unsigned>(s_storage.back().size())));
}

std::string as_string(const ostrale::text& t) {
    std::string out;
    for (unsigned i = 0; i < t.length(); ++i) out.push_back(static_cast<char>(t.characters()[i].code()));
    return out;
}

// The order matters: reset() comes before the first term so that one activation can serve many
// sentences, and the assignments are read after disambiguate(). The result has as many tags as the
// activation reports, not necessarily one per set passed in.
std::vector<std::string> tag_sentence(ostrale::hmm_activation& activation, const std::vector<tag_set>& sentence) {
    activation.reset();
    for (const tag_set& term : sentence) activation.load(term.list());
    activation.disambiguate();
    std::vector<std::string> tags;
    for (unsigned i = 0; i < activation.sentence_size(); ++i) tags.push_back(as_string(activation.tag_assignment(i)));
    return tags;
}

}  // namespace ostrale_test
