/*
 * Loads the text resources for Japanese and Chinese analysis into tables in memory: the
 * part-of-speech grammar, the conjugation types and the connection matrix with its entries. The
 * grammar and the conjugations are read as nested lists through lisp_parser, while the matrix
 * files are scanned number by number. The lists of tag names decide the head search flags given to
 * tags while the grammar is read, and an encoding converter turns conjugation text into UTF-8.
 * Copied strings live in the arena of their table, so pointers to them must not outlive it.
 * Malformed input ends loading with an exception; lookups that find nothing throw too.
 */
#include "shared-resources.h"

#include <climits>
#include <cstring>

#include "ostrale-assertion.h"

// --- encoding_converter --------------------------------------------------------

encoding_converter::encoding_converter(const char* input_encoding, const char* output_encoding)
    : c_input_name(input_encoding), c_output_name(output_encoding), c_decoder(input_encoding),
      c_encoder(output_encoding) {}

// Decodes to Unicode and encodes again from there. The result points into a buffer that the next
// call overwrites, so callers that keep it must copy it first.
const char* encoding_converter::convert(const char* bytes, ostrale::uint length) {
    using namespace ostrale;
    // Every call is a whole buffer of its own.
    c_decoder.reset();
    uint count = 0;
    // Empty input skips both conversions and yields an empty string.
    if (length > 0) {
        uint room = c_decoder.unicode_string_size(length);
        c_characters.resize(room, character(0));
        count = c_decoder.convert_byte_string(reinterpret_cast<const uchar*>(bytes), length, c_characters.ptr(),
                                              false);
    }
    text converted(c_characters.ptr(), count);
    // The extra byte is for the terminator written at the end.
    uint room = checked_sum(count ? c_encoder.byte_string_size(converted) : 0u, 1u);
    c_bytes.resize(room, 0);
    uint written = count ? c_encoder.convert_unicode_string(converted, c_bytes.ptr(), false, false) : 0;
    c_bytes[written] = 0;
    return reinterpret_cast<const char*>(c_bytes.ptr());
}

namespace ostrale {

namespace {

// Closes the file however the reading ends.
struct file_closer {
    // May be null, which fclose does not accept, hence the test in the destructor.
    FILE* file;
    ~file_closer() {
        if (file) std::fclose(file);
    }
};

// Names registered with the head marking table for the tagger. A tag that the table reports as
// head marking gets tagger_head_search switched off in make_hinsi, so adding or removing a name
// here changes that flag.
const char* const japanese_tagger[] = {
    "Nn+G",       "Nn-Prop+G",  "Nn-Prop+PG",  "Nn-Prop+PL",   "Nn-Prop+LOC", "Nn-Prop+PF",  "Nn-Prop+O",
    "Nn-Prop+NA", "Nn-Pron+G",  "Nn-Pron+C",   "Nn-Adv",       "Nn+SA",       "Nn+Adj",      "Nn-D+Nai",
    "Nn+Kata",    "Nn-Net+Pre", "Nn-D+G",      "Nn-D+Adv",     "Nn-D+Aux",    "Nn-D+Adj",    "Nn-D+PecAux",
    "Nn+Conj",    "Nn+Dv",      "Nn+Quote",    "Pre",          "Adv+PreNum",  "Adv+G",       "Adv+P",
    "Adnom",      "Conj",       "Case+G",      "Case+Quote",   "Case+Col",    "Case+Conj",   "Case+Dep",
    "Case+Adv",   "Case+Int",   "Case+Para",   "Case+SE",      "Case+KA",     "Case+Adnom",  "Case+Advz",
    "Case+Pec",   "Aux",        "Interj",      "Punct-Sent",   "Punct-Comma", "Punct+Space", "Punct-Open",
    "Punct-Close", "Interj+Other", "Interj+Fill", "Misc+Other", "Misc+Seg",   "Nn+U",        "Nn-Prop+U"};

// Not a copy of the tagger's list: "Num", "Nn-Ascii" and "Punct+Num" are found only here, and
// "Aux" only there. A change to one list has to be weighed for the other.
const char* const japanese_stemmer[] = {
    "Nn+G",        "Nn-Prop+G",   "Nn-Prop+PG",  "Nn-Prop+PL",  "Nn-Prop+LOC", "Nn-Prop+PF",   "Nn-Prop+O",
    "Nn-Prop+NA",  "Nn-Pron+G",   "Nn-Pron+C",   "Nn-Adv",      "Nn+SA",       "Nn+Adj",       "Nn-D+Nai",
    "Nn+Kata",     "Nn-Ascii",    "Nn-Net+Suf",  "Nn-Net+Pre",  "Num",         "Nn-D+G",       "Nn-D+Adv",
    "Nn-D+Aux",    "Nn-D+Adj",    "Nn-D+PecAux", "Nn+Conj",     "Nn+Dv",       "Nn+Quote",     "Pre",
    "Adv+PreNum",  "Adv+G",       "Adv+P",       "Adnom",       "Conj",        "Case+G",       "Case+Quote",
    "Case+Col",    "Case+Conj",   "Case+Dep",    "Case+Adv",    "Case+Int",    "Case+Para",    "Case+SE",
    "Case+KA",     "Case+Adnom",  "Case+Advz",   "Case+Pec",    "Interj",      "Punct+Num",    "Punct+G",
    "Punct-Sent",  "Punct-Comma", "Punct+Space", "Punct-Open",  "Punct-Close", "Interj+Other", "Interj+Fill",
    "Misc+Other",  "Misc+Seg",    "Nn+U",        "Nn-Prop+U"};

const char* const chinese_tagger[] = {
    "Adj",          "Adv+G",        "Adv-BAN",      "Adv-DENG",       "Adv-Idiom",     "Asp",         "Aux",
    "Conj+G",       "Conj-Nn",      "Det",          "Cl",             "Interj",        "Nn+FW",       "Nn+G",
    "Nn-Loc",       "Nn-Net+Pre",   "Nn-Time",      "Nn+Kata",        "Part",          "Prep+G",      "Prep-Assoc+G",
    "Prep-Assoc-ZHI", "Prep-Assoc-DI", "Pron",      "Nn-Prop+FamC",   "Nn-Prop+FamR",  "Nn-Prop+G",   "Nn-Prop+GivC",
    "Nn-Prop+GivR", "Nn-Prop+LOC",  "Punct-Comma",  "Punct-Sent",     "Punct-Sent+zh"};

const char* const chinese_stemmer[] = {
    "Adj",          "Adv+G",         "Adv-BAN",      "Adv-DENG",     "Adv-Idiom",      "Asp",
    "Cl",           "Conj+G",        "Conj-Nn",      "Det",          "Interj",         "Nn+FW",
    "Nn+G",         "Nn-Loc",        "Nn-Net+Pre",   "Nn-Net+Suf",   "Nn-Time",        "Nn-Ascii",
    "Nn+Kata",      "Num",           "Part",         "Pre+cl",       "Pre+n",          "Pre+nf",
    "Pre+q",        "Pre+v",         "Pre+num",      "Prep+G",       "Prep-Assoc+G",   "Prep-Assoc-ZHI",
    "Prep-Assoc-DI", "Nn-Prop+FamC", "Nn-Prop+FamR", "Nn-Prop+G",    "Nn-Prop+GivC",   "Nn-Prop+GivR",
    "Nn-Prop+LOC",  "Punct-Alpha    ", "Punct-Comma", "Punct-Sent",  "Punct+Other",    "Punct+Num",
    "Punct-Sent+zh", "Quant",        "Suf+mt",       "Verb+Cop",     "Verb+Ex",        "Verb+Int",
    "Verb+Trns"};

// Only the Chinese languages have a list for the grouper; Japanese registers none.
const char* const chinese_grouper[] = {
    "Cl",           "Nn-Ascii",     "Num",          "Pre+n",     "Pre+nf",       "Pre+q",       "Pre+v",
    "Nn-Prop+FamC", "Nn-Prop+FamR", "Nn-Prop+GivC", "Nn-Prop+GivR", "Punct+Other", "Nn+Sfan",   "Verb+Sfav",
    "Nn-Prop+Sfff", "Adj+Sfna",     "Nn+Sfnn",      "Verb+Sfnv", "Pron+Sfrr",    "Adj+Svna",    "Nn+Svnn",
    "Nn+Sfvn",      "Verb+Sfvv"};

std::string text_bytes(const text& t) {
    std::string s;
    // Keeps the low byte of each character, which is enough for the error message it serves: code
    // 0x3042 becomes the byte 0x42.
    for (uint i = 0; i < t.length(); ++i) s += static_cast<char>(t[i].code() & 0xFF);
    return s;
}

}  // namespace

// --- head_marking_table ----------------------------------------------------------

head_marking_table::head_marking_table(const char* language) {
    // A null or any other language registers no names at all. Both Chinese variants share the same
    // lists.
    const std::string l = language ? language : "";
    if (l == "japanese") {
        for (const char* n : japanese_tagger) add_tagger_tag_table(n);
        for (const char* n : japanese_stemmer) add_stemmer_tag_table(n);
    } else if (l == "simplified-chinese" || l == "traditional-chinese") {
        for (const char* n : chinese_tagger) add_tagger_tag_table(n);
        for (const char* n : chinese_stemmer) add_stemmer_tag_table(n);
        for (const char* n : chinese_grouper) add_grouper_tag_table(n);
    }
}

head_marking_table::~head_marking_table() {}

// --- tag_table ----------------------------------------------------------------------

tag_table::tag_table(const char* path, const char* language)
    : c_arena(8192, 2.0f), c_head_marking(language), c_empty_list(0), c_nn_g(0), c_punct_space(0), c_nn_kata(0),
      c_nn_ascii(0), c_entries(nullptr), c_count(0), c_path(path) {
    // The extra slot takes the closing entry with a null name when the grammar uses the highest
    // index allowed. The memory is raw until cha_read_grammar clears it.
    c_entries = static_cast<pos_entry*>(c_arena.allocate(sizeof(pos_entry) * (max_tags + 1)));
    cha_read_grammar(path);
}

void tag_table::cha_read_grammar(const char* path) {
    const std::string name = path ? path : "";  // path may be path() itself
    file_closer file{cha_fopen(path, "r")};
    // While the count is 0, operator[] accepts no index, so a read that fails halfway leaves no
    // partly filled table open to lookups.
    c_count = 0;
    c_nn_g = c_punct_space = c_nn_kata = c_nn_ascii = 0;
    // The zeros matter: the root's depth of 0 and its unset flags are what top-level tags inherit.
    std::memset(static_cast<void*>(c_entries), 0, sizeof(pos_entry) * (max_tags + 1));
    c_path = char_ptr(name.c_str());
    lisp_parser reader(name.c_str());
    cha_read_class(file.file, reader);  // sets the count only once it is done
}

tag_table::~tag_table() {}

void tag_table::fail(const std::string& message) const { throw resource_wrong_syntax(message.c_str(), c_path); }

const pos_entry& tag_table::operator[](uint index) const {
    // The count includes the root at 0 and the closing entry: with three tags the valid indexes
    // are 0 to 4, and entry 4 has a null name.
    OSTRALE_CHECK(index < c_count, "shared-resources");
    return c_entries[index];
}

// Lists end with 0, which cannot clash with a member because index 0 is the root and never a
// daughter. Empty lists share one static terminator instead of taking arena space.
const ushort* tag_table::store_list(const std::vector<ushort>& list) {
    if (list.empty()) return &c_empty_list;
    ushort* stored = static_cast<ushort*>(c_arena.allocate(static_cast<uint>((list.size() + 1) * sizeof(ushort))));
    std::memcpy(stored, list.data(), list.size() * sizeof(ushort));
    stored[list.size()] = 0;
    return stored;
}

// Puts the name between the tag delimiters after a '^', so "Num" becomes six characters. Bytes are
// widened through signed char, as in the match_tag that takes a text; the two must stay alike.
text tag_table::make_lookup_name(const char* name) {
    const uint n = static_cast<uint>(std::strlen(name));
    character* c = static_cast<character*>(c_arena.allocate((n + 3) * sizeof(character)));
    c[0] = character(character::tag_open);
    c[1] = character('^');
    for (uint i = 0; i < n; ++i) c[i + 2] = character(static_cast<uint>(static_cast<int>(static_cast<signed char>(name[i]))));
    c[n + 2] = character(character::tag_close);
    return text(c, n + 3);
}

void tag_table::cha_read_class(FILE* file, lisp_parser& reader) {
    pos_entry& root = c_entries[0];
    root.path = &c_empty_list;
    root.name = "BOS/EOS";
    root.lookup_text = text();
    std::vector<ushort> top;
    uint next = 1;
    while (!reader.cha_s_feof(file)) {
        _cell* cell = reader.s_read_main(file);
        // The parser can return null before the file ends; such a read adds no tag.
        if (!cell) continue;
        // The index goes into the list before the tag is built, because make_hinsi expects its own
        // tag as the last sibling.
        top.push_back(static_cast<ushort>(next));
        next = make_hinsi(cell, 0, next, reader, top);
    }
    root.daughters = store_list(top);
    // Closes the table; lookups test for the null name before comparing.
    c_entries[next].name = nullptr;
    c_count = next + 1;
}

// Numbers tags in the order they are written, a parent before its daughters, and returns the first
// index after the whole subtree. For (A (B) (C)) starting at 1, A is 1, B is 2, C is 3 and the
// result is 4; A's daughters are 2, 3 and C's path is 1, 3.
uint tag_table::make_hinsi(_cell* cell, uint parent, uint index, lisp_parser& reader,
                           const std::vector<ushort>& siblings) {
    if (index >= max_tags) fail("No of part of speech tags exceed the maximum limit of " + std::to_string(max_tags));
    const pos_entry& up = c_entries[parent];
    // The depth is stored in a signed char, which ends at 127. The limit also bounds this
    // recursion.
    if (up.depth >= 127) fail("Part of speech tags nested deeper than 127 levels");
    // The reference stays valid across the recursive calls because the entries are one fixed block
    // that never moves.
    pos_entry& e = c_entries[index];

    std::vector<ushort> path;
    // The root's path is empty, so a path starts at the top-level tag and ends with the tag
    // itself.
    for (const ushort* p = up.path; *p; ++p) path.push_back(*p);
    path.push_back(static_cast<ushort>(index));
    e.path = store_list(path);
    e.depth = static_cast<signed char>(up.depth + 1);

    const char* written = reader.cha_s_atom(reader.cha_car(cell));
    // The siblings list ends with this tag itself.
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
        if (std::strcmp(written, c_entries[siblings[i]].name) == 0)
            fail(std::string("POS \"") + written + "\" is already defined");

    std::string name = written;
    // A tag inherits conjugation from its parent, and a final '%' switches it on for the tag and
    // everything below it.
    e.conjugating = up.conjugating;
    if (!name.empty() && name.back() == '%') {
        e.conjugating = 1;
        name.pop_back();
    }
    // The text after the slash is the composite: "A/B" gives name "A" and composite "B", and "A/"
    // gives the composite "/". Without a slash the parent's composite is inherited. As '%' is
    // removed first, "A/B%" works as well.
    std::string::size_type slash = name.find('/');
    if (slash != std::string::npos) {
        std::string after = name.substr(slash + 1);
        e.composite = copy_text(after.empty() ? "/" : after.c_str());
        name.erase(slash);
    } else {
        e.composite = up.composite;
    }
    // Tested after the markers are cut off, so "%" or "/B" alone is refused.
    if (name.empty()) fail("Empty string for POS name");

    e.name = copy_text(name.c_str());
    e.lookup_text = make_lookup_name(e.name);
    // Tests the first three letters, so a longer name that starts with "Num" counts as numeric.
    e.numeric = name.compare(0, 3, "Num") == 0;
    e.tagger_head_search = !c_head_marking.is_tagger_head_marking_tag(e.name);
    e.stemmer_head_search = !c_head_marking.is_stemmer_head_marking_tag(e.name);
    e.proper_word = c_head_marking.is_proper_word(e.name);
    // These indexes stay 0 when the grammar lacks the tag. If a name occurs under several parents,
    // the last one read wins.
    if (name == "Nn+G") c_nn_g = index;
    if (name == "Punct+Space") c_punct_space = index;
    if (name == "Nn+Kata") c_nn_kata = index;
    if (name == "Nn-Ascii") c_nn_ascii = index;

    std::vector<ushort> children;
    uint next = index + 1;
    for (_cell* rest = reader.cha_cdr(cell); rest; rest = reader.cha_cdr(rest)) {
        // At the limit a 0 is stored in place of an index that may not fit; the call below then
        // throws at once, so the list is never used.
        children.push_back(static_cast<ushort>(next < max_tags ? next : 0));
        next = make_hinsi(reader.cha_car(rest), index, next, reader, children);
    }
    e.daughters = store_list(children);
    return next;
}

const char* tag_table::copy_text(const char* s) {
    const uint n = static_cast<uint>(std::strlen(s));
    char* copy = static_cast<char*>(c_arena.allocate(n + 1));
    std::memcpy(copy, s, n + 1);
    return copy;
}

// A tag also matches by the part before its first '+': "Nn" and "Nn+G" both match the tag "Nn+G",
// but "Nn+" does not.
bool tag_table::match_tag(const char* name, const char* tag_name) {
    if (std::strcmp(name, tag_name) == 0) return true;
    const char* plus = std::strchr(tag_name, '+');
    if (!plus) return false;
    const size_t n = static_cast<size_t>(plus - tag_name);
    return std::strlen(name) == n && std::memcmp(name, tag_name, n) == 0;
}

bool tag_table::match_tag(const text& name, const char* tag_name) {
    const size_t full = std::strlen(tag_name);
    const char* plus = std::strchr(tag_name, '+');
    auto equals = [&](size_t n) {
        if (name.length() != n) return false;
        // Characters are compared with sign-extended bytes, so a name with bytes above 127 matches
        // only if it was widened the same way.
        for (size_t i = 0; i < n; ++i)
            if (name[static_cast<uint>(i)].code() !=
                static_cast<uint>(static_cast<int>(static_cast<signed char>(tag_name[i]))))
                return false;
        return true;
    };
    return equals(full) || (plus && equals(static_cast<size_t>(plus - tag_name)));
}

// The first match in grammar order wins, so a short name such as "Nn" gives the earliest tag named
// "Nn" or starting with "Nn+". Reordering the grammar can change the answer. An unknown name
// throws and never returns 0 as a substitute.
uint tag_table::get_pos_index(const char* name) const {
    for (uint i = 0; i < c_count; ++i)
        if (c_entries[i].name && match_tag(name, c_entries[i].name)) return i;
    std::string message = std::string("Tag \"") + name + "\" does not belong to the tag set";
    throw assertion_failure(message.c_str());
}

uint tag_table::get_pos_index(const text& name) const {
    for (uint i = 0; i < c_count; ++i)
        if (c_entries[i].name && match_tag(name, c_entries[i].name)) return i;
    std::string message = "Tag \"" + text_bytes(name) + "\" does not belong to the tag set";
    throw assertion_failure(message.c_str());
}

// --- conjugation_table ---------------------------------------------------------------

conjugation_table::conjugation_table(const char* path, const char* language)
    : c_types(new ktype_t[max_types]()), c_forms(new kform_t[max_types * max_forms]()), c_no_form(),
      c_type_count(0), c_arena(1024, 2.0f), c_path(path) {
    const std::string l = language ? language : "";
    // The language decides which encoding the file is read in. A language without one is refused
    // before the file is opened.
    const char* encoding = l == "japanese"              ? "euc_jp"
                           : l == "traditional-chinese" ? "big5"
                           : l == "simplified-chinese"  ? "euc_cn"
                                                        : nullptr;
    if (!encoding) {
        std::string message = "Bad language name " + l + " in conjugation table ";
        throw resource_wrong_syntax(message.c_str(), path);
    }
    c_converter.reset(new encoding_converter(encoding, "utf_8"));
    file_closer file{cha_fopen(path, "r")};
    lisp_parser reader(path);
    cha_read_conjugation_table(file.file, reader);
}

conjugation_table::~conjugation_table() {}

char* conjugation_table::copy_chars(const char* bytes) {
    const uint n = static_cast<uint>(std::strlen(bytes));
    char* copy = static_cast<char*>(c_arena.allocate(n + 1));
    std::memcpy(copy, bytes, n + 1);
    return copy;
}

const char* conjugation_table::converted(lisp_parser& reader, _cell* atom) {
    const char* bytes = reader.cha_s_atom(atom);
    // The copy is needed because the converter reuses its buffer on the next call.
    return copy_chars(c_converter->convert(bytes, static_cast<uint>(std::strlen(bytes))));
}

void conjugation_table::cha_read_conjugation_table(FILE* file, lisp_parser& reader) {
    // Types are numbered from 1, and slot 0 keeps its zeroed entry.
    for (uint t = 1; !reader.cha_s_feof(file); ++t) {
        if (t >= max_types) reader.fail("More than 255 conjugation types");
        _cell* entry = reader.s_read_main(file);
        c_types[t].name = converted(reader, reader.cha_car(entry));
        // Form numbers start at 1, so 0 means that no basic form has been found yet.
        c_types[t].basic = 0;
        // An entry is a list of the type's name and then a list of its forms.
        read_type_form(reader.cha_car(reader.cha_cdr(entry)), t, reader);
        if (c_types[t].basic == 0) reader.fail(("No basic form for entry #" + std::to_string(t)).c_str());
        // Raised only after the type is complete and has its basic form.
        c_type_count = t;
    }
}

void conjugation_table::read_type_form(_cell* forms, uint t, lisp_parser& reader) {
    uint f = 1;
    for (_cell* rest = forms; rest; rest = reader.cha_cdr(rest), ++f) {
        if (f >= max_forms) reader.fail(("More than 127 forms for entry #" + std::to_string(t)).c_str());
        _cell* form = reader.cha_car(rest);
        // Each type has a row of max_forms slots, and slot 0 of the row stays empty. Form 3 of
        // type 2 is at 2 * max_forms + 3.
        kform_t& k = c_forms[t * max_forms + f];
        k.name = converted(reader, reader.cha_car(form));
        // The first form called STEMFORM becomes the basic one; later ones do not replace it.
        if (c_types[t].basic == 0 && std::strcmp(k.name, "STEMFORM") == 0) c_types[t].basic = static_cast<short>(f);
        auto ending = [&](_cell* atom) {
            const char* e = converted(reader, atom);
            // An asterisk is how the file writes an empty ending.
            return std::strcmp(e, "*") == 0 ? "" : e;
        };
        _cell* second = reader.cha_cdr(form);
        k.ending = ending(reader.cha_car(second));
        // Counts bytes of the UTF-8 text, not characters.
        k.ending_length = static_cast<uint>(std::strlen(k.ending));
        _cell* third = reader.cha_cdr(second);
        // A missing ending repeats the one before it: a form with the single ending a gets a, a,
        // a, and one with a and b gets a, b, b.
        k.second_ending = third ? ending(reader.cha_car(third)) : k.ending;
        _cell* fourth = third ? reader.cha_cdr(third) : nullptr;
        k.third_ending = fourth ? ending(reader.cha_car(fourth)) : k.second_ending;
    }
}

// --- matrix_table ---------------------------------------------------------------------

bool read_whole_line(FILE* file, std::string& line) {
    line.clear();
    int c;
    while ((c = std::getc(file)) != EOF) {
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    // False means the file had nothing left. A blank line still returns true because its newline
    // is kept, and so does a last line without a newline.
    return !line.empty();
}

matrix_table::matrix_table(const char* matrix_path, const char* table_path)
    : c_searchable_count(0), c_rows(0), c_columns(0), c_arena(1024, 2.0f), c_matrix_path(matrix_path),
      c_table_path(table_path) {
    read_matrix(matrix_path);
    read_table(table_path);
}

matrix_table::~matrix_table() {}

// Reads one integer with optional blanks around it and returns the position after them, so calls
// can be chained. It throws if no digit follows the blanks and sign.
const char* matrix_table::numtok(const char* p, int* out, const char* path) {
    while (*p == ' ') ++p;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (*p < '0' || *p > '9') throw resource_wrong_syntax("value should be between 0 and 9", path);
    long long value = 0;
    // Stops adding digits once the value reaches INT_MAX, so the long long cannot overflow, yet
    // still steps over the rest. Thus "99999999999" stops at 9999999999 and is then cut to
    // 2147483647.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < INT_MAX) value = value * 10 + (*p - '0');
    if (value > INT_MAX) value = INT_MAX;
    while (*p == ' ') ++p;
    *out = static_cast<int>(negative ? -value : value);
    return p;
}

void matrix_table::read_matrix(const char* path) {
    file_closer file{cha_fopen(path, "r")};
    auto fail = [path](const std::string& message) { throw resource_wrong_syntax(message.c_str(), path); };
    if (std::fscanf(file.file, "%u %u\n", &c_rows, &c_columns) != 2) fail("Illegal format");
    // Rows and columns are named by 16-bit signed numbers.
    if (c_rows > 32768 || c_columns > 32768 || static_cast<unsigned long long>(c_rows) * c_columns > max_cells)
        fail("A matrix of " + std::to_string(c_rows) + " rows and " + std::to_string(c_columns) +
             " columns is too large");
    std::string line;
    // A cell is written "next,cost", with "xN" added to repeat it, and "oN" stands for N cells of
    // zeros. With five columns, "o2 3,7x2 0,1" gives 0,0 twice, 3,7 twice and 0,1 once. A row that
    // ends early fails in numtok, which meets the line end where it needs a digit.
    for (uint r = 0; r < c_rows; ++r) {
        if (!read_whole_line(file.file, line)) fail("Illegal format");
        const char* p = line.c_str();
        uint filled = 0;
        while (filled < c_columns) {
            while (*p == ' ') ++p;
            int next = 0, cost = 0, count = 1;
            if (*p == 'o') {
                p = numtok(p + 1, &count, path);
            } else {
                p = numtok(p, &next, path);
                if (*p != ',') fail("Illegal format");
                p = numtok(p + 1, &cost, path);
                if (*p == 'x') p = numtok(p + 1, &count, path);
            }
            // The loop condition keeps filled below the column count, so the subtraction cannot
            // wrap. The check keeps rows at equal length, which the index arithmetic in cell
            // depends on.
            if (count < 0 || static_cast<uint>(count) > c_columns - filled)
                fail("A run of " + std::to_string(count) + " cells passes the end of row " + std::to_string(r));
            c_cells.insert(c_cells.end(), static_cast<size_t>(count),
                           connection_cell{static_cast<ushort>(next), static_cast<ushort>(cost)});
            filled += static_cast<uint>(count);
        }
    }
}

// After the count, each entry takes two lines; the first is read only to step past it.
void matrix_table::read_table(const char* path) {
    file_closer file{cha_fopen(path, "r")};
    auto fail = [path]() { throw resource_wrong_syntax("Illegal format", path); };
    int n = 0;
    if (std::fscanf(file.file, "%d\n", &n) != 1) fail();
    std::string heading, line;
    int first_negative = -1;
    for (int i = 0; i < n; ++i) {
        if (!read_whole_line(file.file, heading) || !read_whole_line(file.file, line)) fail();
        // The line has at least one character here, since read_whole_line returned true, so back()
        // is valid.
        if (line.back() == '\n') line.pop_back();
        connection_entry e{0, 0, 255, 0, 0, nullptr};
        int row = 0, column = 0;
        const char* p = numtok(line.c_str(), &row, path);
        p = numtok(p, &column, path);
        e.row = static_cast<short>(row);
        e.column = static_cast<short>(column);
        auto copy = [this](const char* s) {
            const uint length = static_cast<uint>(std::strlen(s));
            char* c = static_cast<char*>(c_arena.allocate(length + 1));
            std::memcpy(c, s, length + 1);
            return c;
        };
        // Two layouts are told apart by the character after the column: a digit starts pos, ctype
        // and cform before the word, and anything else is the word itself. In "3 5 12 0 1 abc" the
        // pos is 12 and the word "abc"; in "3 5 abc" the word follows directly.
        if (*p < '0' || *p > '9') {
            e.word = copy(p);
        } else {
            int pos = 0, ctype = 0, cform = 0;
            p = numtok(p, &pos, path);
            p = numtok(p, &ctype, path);
            p = numtok(p, &cform, path);
            e.pos = static_cast<ushort>(pos);
            e.ctype = static_cast<uchar>(ctype);
            e.cform = static_cast<uchar>(cform);
            // A word that starts with '*' is stored as null, and check_table_for_undef looks for
            // exactly such entries.
            e.word = *p == '*' ? nullptr : copy(p);
        }
        // The first negative column after entry 0 ends the searchable part. Columns 4, 2, -1, 3
        // give a searchable count of 2; without a negative column all entries are searchable.
        // Later entries stay in the table and can still be reached by index.
        if (i > 0 && column < 0 && first_negative < 0) first_negative = i;
        c_entries.push_back(e);
    }
    c_searchable_count = first_negative < 0 ? static_cast<uint>(c_entries.size()) : static_cast<uint>(first_negative);
}

// Returns the first entry of this pos that has no word.
uint matrix_table::check_table_for_undef(uint pos) const {
    for (uint i = 0; i < c_searchable_count; ++i)
        if (c_entries[i].pos == pos && !c_entries[i].word) return i;
    std::string message = "No connection entry found for pos " + std::to_string(pos);
    throw assertion_failure(message.c_str());
}

const connection_cell& matrix_table::cell(uint row, uint column) const {
    if (row >= c_rows || column >= c_columns) {
        std::string message = "No matrix cell at row " + std::to_string(row) + ", column " + std::to_string(column);
        throw resource_mangled(message.c_str(), c_matrix_path);
    }
    // Cells are stored row by row; with 5 columns, row 2 and column 3 are at 13.
    return c_cells[static_cast<size_t>(row) * c_columns + column];
}

// Takes one step: the state is a matrix row, the entry supplies the column, and the row of the
// entry reached is the state to pass to the next call.
matrix_table::connection matrix_table::connect(int state, int entry) const {
    auto mangled = [this](const std::string& message) { throw resource_mangled(message.c_str(), c_table_path); };
    if (entry < 0 || static_cast<uint>(entry) >= c_entries.size())
        mangled("No connection entry " + std::to_string(entry));
    if (state < 0) mangled("No connection state " + std::to_string(state));
    // A negative column becomes a huge unsigned value here, and the bounds check in cell rejects
    // it.
    const connection_cell& c = cell(static_cast<uint>(state), static_cast<uint>(c_entries[entry].column));
    // The cell holds a distance from the given entry, not an index: entry 10 with a next of 3
    // reaches entry 13.
    const size_t reached = static_cast<size_t>(entry) + c.next;
    if (reached >= c_entries.size()) mangled("No connection entry " + std::to_string(reached));
    // Costs are stored one too high so that 0 can mean no connection: a stored 7 is a cost of 6,
    // and a stored 1 is a free connection.
    return connection{c.cost == 0 ? no_connection_cost : c.cost - 1, c_entries[reached].row};
}

}  // namespace ostrale
