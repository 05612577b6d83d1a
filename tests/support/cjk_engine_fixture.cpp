/*
 * Writes a complete small Japanese or Chinese data set for the CJK engine and makes segments to
 * run through it. write_cjk_data produces the files through a callback, and cjk_engine_data uses
 * it to fill its own directory, on which its platform works. The dictionary entries, connection
 * list, cost matrix and grammar describe the same few tags, so a new tag has to be added to all of
 * them together.
 */
#include "cjk_engine_fixture.h"

#include <functional>

#include "fsm_writer.h"

namespace ostrale_test {

// Rows and columns are separate numberings: the two verb entries share row 7 but have columns 7
// and 8, so from there on the column is one ahead of the row.
const std::vector<cjk_connection>& cjk_connections() {
    static const std::vector<cjk_connection> entries = {
        {0, 0, tag_bos, 0, 0},        {1, 1, tag_nn_g, 0, 0},     {2, 2, tag_nn_kata, 0, 0},
        {3, 3, tag_nn_u, 0, 0},       {4, 4, tag_nn_ascii, 0, 0}, {5, 5, tag_punct_space, 0, 0},
        {6, 6, tag_punct_sent, 0, 0}, {7, 7, tag_verb_g, 1, 1},   {7, 8, tag_verb_g, 1, 2},
        {8, 9, tag_case_g, 0, 0},     {9, 10, tag_num_g, 0, 0},   {10, 11, tag_cl, 0, 0},
    };
    return entries;
}

// These must stay one above the highest row and column listed in cjk_connections, which are 10 and
// 11, because matrix() takes its size from them.
unsigned cjk_rows() { return 11; }
unsigned cjk_columns() { return 12; }

// A fixed formula, so a test can work out the cost of a path by itself. Row 1 and column 2 give 7
// + 26 = 33, which leaves 16 after division by 17, so 10 + 16 * 40 = 650, the highest value
// possible; the lowest is 10.
int cjk_connection_cost(int row, int column) { return 10 + ((row * 7 + column * 13) % 17) * 40; }

// The entries overlap, so a text can be cut in several ways: 東京都 is one entry, but also 東京 with 都,
// 東 with 京都, or three single characters. Adding or removing an entry changes which cuts exist.
std::vector<pat_entry> japanese_entries() {
    return {
        {"東", "", tag_nn_u, 0, 0, 300, entry_nn_u},         {"京", "", tag_nn_g, 0, 0, 300, entry_nn_g},
        {"都", "みやこ", tag_nn_g, 0, 0, 200, entry_nn_g},   {"東京", "", tag_nn_g, 0, 0, 100, entry_nn_g},
        {"京都", "", tag_nn_g, 0, 0, 120, entry_nn_g},       {"東京都", "", tag_nn_u, 0, 0, 250, entry_nn_u},
        {"に", "", tag_case_g, 0, 0, 50, entry_case_g},      {"住", "", tag_nn_g, 0, 0, 400, entry_nn_g},
        {"三", "", tag_num_g, 0, 0, 80, entry_num_g},        {"つ", "", tag_case_g, 0, 0, 60, entry_case_g},
        {"行", "", tag_verb_g, 1, 0, 150, entry_verb_basic}, {"。", "", tag_punct_sent, 0, 0, 10, entry_punct_sent},
        {"みやこ", "都", tag_nn_g, 0, 0, 100, entry_nn_g},
    };
}

// The default for every language other than Japanese. 我们 and 学生 are also present as single
// characters, so both can be cut in two ways.
std::vector<pat_entry> chinese_entries() {
    return {
        {"我", "", tag_nn_g, 0, 0, 200, entry_nn_g},
        {"们", "", tag_nn_g, 0, 0, 300, entry_nn_g},
        {"我们", "", tag_nn_g, 0, 0, 100, entry_nn_g},
        {"学", "", tag_nn_g, 0, 0, 300, entry_nn_g},
        {"生", "", tag_nn_g, 0, 0, 300, entry_nn_g},
        {"学生", "", tag_nn_g, 0, 0, 100, entry_nn_g},
        {"三", "", tag_num_g, 0, 0, 80, entry_num_g},
        {"个", "", tag_cl, 0, 0, 60, entry_cl},
        {"。", "", tag_punct_sent, 0, 0, 10, entry_punct_sent},
    };
}

// The ^EOS pair goes in even when the list is empty, so the machine has at least one path.
std::string grouper_machine(const machine_pairs& pairs) {
    ostrale_fsm::fsm_writer writer(ostrale_fsm::fsm_kind::transducer);
    const unsigned analyzer = ostrale_fsm::start_code_of("analyzer");
    writer.add_pair(analyzer, ostrale_fsm::fsm_text("<^EOS>"), ostrale_fsm::fsm_text("<^EOS>"));
    for (const auto& p : pairs)
        writer.add_pair(analyzer, ostrale_fsm::fsm_text(p.first), ostrale_fsm::fsm_text(p.second));
    return writer.build();
}

namespace {

std::string grammar() {
    return grammar_file({{"Nn", {{"Nn+G", {}}, {"Nn+Kata", {}}, {"Nn+U", {}}}},
                         {"Nn-Ascii", {}},
                         {"Punct", {{"Punct+Space", {}}, {"Punct-Sent", {}}}},
                         {"Verb%", {{"Verb+G", {}}}},
                         {"Case", {{"Case+G", {}}}},
                         {"Num", {{"Num+G", {}}}},
                         {"Cl", {}}});
}

// The file holds each cost plus one: row 0 and column 0 cost 10 and are written as 11. Expected
// costs in tests come from cjk_connection_cost, without the one.
std::string matrix() {
    std::vector<std::vector<matrix_cell>> rows(cjk_rows());
    for (unsigned r = 0; r < cjk_rows(); ++r)
        for (unsigned c = 0; c < cjk_columns(); ++c)
            rows[r].push_back({0, cjk_connection_cost(static_cast<int>(r), static_cast<int>(c)) + 1});
    return matrix_file(rows, cjk_columns());
}

std::string table() {
    std::vector<table_record> records;
    for (const cjk_connection& e : cjk_connections())
        records.push_back(
            {e.row, e.column, true, static_cast<int>(e.tag), static_cast<int>(e.ctype), static_cast<int>(e.cform), ""});
    return matrix_table_file(records);
}

// A flag that is off is left out of the file altogether, not written as false.
std::string flag(const char* key, bool on) {
    return on ? std::string("<") + key + "><item key=\"true\"/></" + key + ">\n" : std::string();
}

}  // namespace

void write_cjk_data(const std::function<void(const std::string&, const std::string&)>& write,
                    const std::string& language, const std::string& config, const cjk_machines& machines,
                    const std::vector<pat_entry>* entries, bool segment_whitespace, bool hiragana_on_newline) {
    const std::string p = language + "-" + config + ".";
    const bool japanese = language == "japanese";
    write(p + "grammar", grammar());
    // The character set follows the language name, and any name other than these two gets GB2312.
    write(p + "cforms", cforms_file({{"五段", {{"STEMFORM", "く"}, {"未然形", "か"}}}},
                                    japanese                            ? "EUC-JP"
                                    : language == "traditional-chinese" ? "Big5"
                                                                        : "GB2312"));
    write(p + "matrix", matrix());
    write(p + "matrix-table", table());
    // Only a null pointer selects the default dictionary; an empty list passed in is used as it
    // is.
    const std::vector<pat_entry> words = entries ? *entries : japanese ? japanese_entries() : chinese_entries();
    // The index and the tree come from one call over the same words and belong together; replacing
    // just one of them would leave the pair out of step.
    pat_files pat = pat_tree_files(words);
    write(p + "index", pat.key_text);
    write(p + "pat", pat.tree);
    write(p + "bunsetu", grouper_machine(machines.bunsetu));
    write(p + "tagger", grouper_machine(machines.tagger));
    write(p + "tagged-stemmer", grouper_machine(machines.tagged_stemmer));
    write(p + "stemmer", grouper_machine(machines.stemmer));
    // What the document analysis of the tokenization reads (markup
    // configuration files are read as cp_1252: the full stop is a reference).
    write(config + ".analysis-markup-config", "");
    // The English file is written as well, whatever the language. The reference 12290 is 3002 hex,
    // the ideographic full stop.
    for (const std::string& l : {language, std::string("english")})
        write(l + "-" + config + ".analysis-language-config",
              "<sentence-ending-punct><item key=\"&#12290;\"/><item key=\".\"/></sentence-ending-punct>\n");
    write(config + ".wordseg-config",
          flag("segment-whitespace", segment_whitespace) + flag("segment-hiragana-on-newline", hiragana_on_newline));
}

// The files are written in the body, after the platform is set up but before a caller can ask it
// for anything. The configuration name is fixed to std.
cjk_engine_data::cjk_engine_data(const std::string& language_name, const cjk_machines& machines,
                                 const std::vector<pat_entry>* entries, bool segment_whitespace,
                                 bool hiragana_on_newline)
    : language(language_name), files(dir.path().c_str()), platform(heap, files, ostrale::platform_threading_enabled) {
    write_cjk_data([this](const std::string& name, const std::string& contents) { dir.write(name, contents); },
                   language, "std", machines, entries, segment_whitespace, hiragana_on_newline);
}

// Here n counts the first byte too. に is E3 81 AB: 3, 1 and 2B hex, joined six bits at a time,
// give 306B. A sequence cut off by the end of the string is decoded from the bytes there are.
std::u32string from_utf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += n;
    }
    return out;
}

// Pass units in rising order of offset, since the language setting ends one past the end of the
// last unit given. 東京 at 0 and 都 at 2 make units 0-2 and 2-3 and a setting from 0 to 4.
std::unique_ptr<ostrale::fillable_segment_with_offset_interface,
                void (*)(ostrale::fillable_segment_with_offset_interface*)>
cjk_engine_data::segment(const std::vector<std::pair<std::string, unsigned>>& units) {
    using namespace ostrale;
    std::unique_ptr<fillable_segment_with_offset_interface, void (*)(fillable_segment_with_offset_interface*)> s(
        make_segment(platform), &delete_segment);
    unsigned last = 0;
    for (const auto& u : units) {
        std::u32string code = from_utf8(u.first);
        // The characters come from the segment's own suballocator because the text unit refers to
        // them after this function returns. The extra element keeps the request above zero bytes
        // for an empty text.
        character* chars = static_cast<character*>(
            s->get_suballocator().allocate(static_cast<uint>((code.size() + 1) * sizeof(character))));
        for (size_t i = 0; i < code.size(); ++i) chars[i] = character(static_cast<uint>(code[i]));
        const uint length = static_cast<uint>(code.size());
        s->insert_text_unit_before(s->end_text_unit(), text_unit(s->get_suballocator(), text(chars, length), u.second,
                                                                 u.second + length, false));
        last = u.second + length;
    }
    s->insert_language_setting_before(s->end_language_setting(), language_setting(language.c_str(), 0, last + 1, 0));
    return s;
}

}  // namespace ostrale_test
