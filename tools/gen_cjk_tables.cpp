// Writes the static code tables of the Chinese, Korean and Japanese codecs
// from the published code pages as the installed ICU carries them, with the
// kit's own differences applied from the lists below.
//
// Run by the build target regenerate_tables; by hand:
//   g++ -O2 tools/gen_cjk_tables.cpp -licuuc -o gen_cjk_tables
//   ./gen_cjk_tables platform/common/src
// (the argument is the directory the tables are written into).
//
// Writes gb-unicode.cpp, big5-unicode.cpp, uhc-unicode.cpp, jis-unicode.cpp
// (decoding tables) and unicode-gb.cpp, unicode-big5.cpp, unicode-uhc.cpp,
// unicode-jis.cpp (encoding tables and code-point maps), and prints the
// entry counts it produced.
//
// Rules:
// - A code decodes to what ICU's converter gives for its bytes when that is
//   one character of the Basic Multilingual Plane outside the private-use
//   area; anything else leaves the entry empty (0).
// - GBK ("windows-936-2000"): every two-byte code 0x8140..0xFD9B.
// - UHC ("windows-949-2000"): every code 0x8141..0xFDFE, less the entries
//   of uhc_removed.
// - Big5 ("windows-950-2000"): 0xA140..0xC67E and 0xC940..0xF9D5, then the
//   entries of big5_changes, then the runs of big5_block in 0xC6A1..0xC7FC.
// - JIS X 0208 (the 0x8080-shifted part of "ibm-954_P101-2007"): rows 1,
//   8 (cells 1-32) and 16-84, row 2 only in the cells of jis0208_row2,
//   then the entries of jis0208_changes, which give the Unicode mapping
//   JIS0208.TXT where IBM's EUC-JP departs from it. Rows 3-7 are computed
//   by the decoder.
// - JIS X 0212 ("jisx-212"): rows 2, 6, 9, 10, 11 in the cells of
//   jis0212_cells and rows 16-77; row 7 is computed by the decoder.
// - Encoding: each character a decoding table produces is given the code
//   the code page itself writes for it when that code decodes back to the
//   character here, else its lowest code. The direct arrays hold the
//   ideographs U+4E00..U+9FA5 (and the Hangul syllables); the maps hold the
//   rest the encoders do not compute, as the map rules below say. The GBK
//   encoder has one array beyond the published three, for the GBK hanzi
//   U+76C4..U+9CE2 outside GB 2312.
#include <unicode/ucnv.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

typedef unsigned int uint;

// --- the kit's differences, as lists ---------------------------------------

struct change {
    uint code;
    uint value;  // 0: the entry is empty
};

const change big5_changes[] = {
    {0xA145, 0x2022}, {0xA14E, 0xFF64}, {0xA15A, 0xFF3F}, {0xA1C2, 0x203E},
    {0xA1C3, 0},      {0xA1C5, 0},      {0xA1E3, 0x223C}, {0xA1F2, 0x2641},
    {0xA1F3, 0x2609}, {0xA1FE, 0x2571}, {0xA1FF, 0x2572}, {0xA240, 0},
    {0xA241, 0xFF0F}, {0xA242, 0xFF3C}, {0xA244, 0x00A5}, {0xA246, 0x00A2},
    {0xA247, 0x00A3}, {0xA3E1, 0},
};

// Runs of the block 0xC6A1..0xC7FC: first code, last code, first value;
// codes counted in Big5 order (trail bytes 0x40..0x7E, then 0xA1..0xFE).
struct run {
    uint first;
    uint last;
    uint value;
};

const run big5_block[] = {
    {0xC6A1, 0xC6A1, 0x30FE}, {0xC6A2, 0xC6A3, 0x309D},
    {0xC6A4, 0xC6A4, 0x3005}, {0xC6A5, 0xC6F7, 0x3041},
    {0xC6F8, 0xC7B0, 0x30A1}, {0xC7B1, 0xC7B2, 0x0414},
    {0xC7B3, 0xC7B3, 0x0401}, {0xC7B4, 0xC7BA, 0x0416},
    {0xC7BB, 0xC7CD, 0x0423}, {0xC7CE, 0xC7CE, 0x0451},
    {0xC7CF, 0xC7E8, 0x0436}, {0xC7E9, 0xC7F2, 0x2460},
    {0xC7F3, 0xC7FC, 0x2474},
};

const uint uhc_removed[] = {0xA2E6 /* euro sign */, 0xA2E7 /* registered */};

const change jis0208_changes[] = {
    {0x213D, 0x2015}, {0x2140, 0x005C}, {0x2171, 0x00A2}, {0x2172, 0x00A3},
    {0x224C, 0x00AC},
};

struct cell_range {
    uint first;
    uint last;
};

const cell_range jis0208_row2[] = {
    {0x2221, 0x222E}, {0x223A, 0x2241}, {0x224A, 0x2250},
    {0x225C, 0x226A}, {0x2272, 0x2279}, {0x227E, 0x227E},
};

// The cells of JIS X 0212 rows 2, 6, 9, 10 and 11 the packed table holds,
// in table order.
const cell_range jis0212_cells[] = {
    {0x222F, 0x2239}, {0x2242, 0x2244}, {0x226B, 0x2271}, {0x2661, 0x267C},
    {0x2921, 0x2930}, {0x2941, 0x2950}, {0x2A21, 0x2A77}, {0x2B21, 0x2B77},
};

// The UHC map also carries this syllable, which the Hangul array holds too.
const change uhc_map_extra[] = {{0xCD5F, 0xACA0}};

// --- reading ICU ----------------------------------------------------------------

UConverter* open(const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "cannot open %s: %s\n", name, u_errorName(status));
        std::exit(1);
    }
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr,
                        nullptr, &status);
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                          nullptr, &status);
    return c;
}

bool usable(uint c) { return c != 0 && (c < 0xE000 || c > 0xF8FF); }

// The one BMP character the bytes decode to as a single character, or 0.
uint decode(UConverter* c, const std::string& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(c);
    UChar out[8];
    UChar* target = out;
    const char* source = bytes.data();
    ucnv_toUnicode(c, &target, out + 8, &source, bytes.data() + bytes.size(),
                   nullptr, true, &status);
    if (U_FAILURE(status) || target - out != 1)
        return 0;
    uint v = out[0];
    return usable(v) && (v < 0xD800 || v > 0xDFFF) ? v : 0;
}

// The bytes the code page writes for the character (no fallbacks).
std::string encode(UConverter* c, uint cp)
{
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(c);
    UChar u = static_cast<UChar>(cp);
    char out[8];
    int n = ucnv_fromUChars(c, out, sizeof out, &u, 1, &status);
    if (U_FAILURE(status))
        return std::string();
    return std::string(out, n);
}

std::string two_bytes(uint code)
{
    return std::string{static_cast<char>(code >> 8), static_cast<char>(code)};
}

uint code_of(const std::string& b)
{
    return b.size() == 2 ? (static_cast<unsigned char>(b[0]) << 8) |
                               static_cast<unsigned char>(b[1])
                         : 0;
}

// --- a decoding table: code -> character --------------------------------------

typedef std::map<uint, uint> code_table;  // code -> character, filled only

code_table read_page(UConverter* c, uint first, uint last)
{
    code_table t;
    for (uint code = first; code <= last; ++code)
        if (uint v = decode(c, two_bytes(code)))
            t[code] = v;
    return t;
}

// character -> the code that encodes it: the page's own code when it
// decodes back to the character here, else the lowest.
std::map<uint, uint> invert(const code_table& t, UConverter* page,
                            uint (*page_code)(UConverter*, uint))
{
    std::map<uint, uint> inverse;
    for (const auto& e : t)
        if (!inverse.count(e.second))
            inverse[e.second] = e.first;
    for (auto& e : inverse) {
        uint own = page_code(page, e.first);
        auto found = t.find(own);
        if (own && found != t.end() && found->second == e.first)
            e.second = own;
    }
    return inverse;
}

uint double_byte_code(UConverter* page, uint cp)
{
    return code_of(encode(page, cp));
}

uint euc_jp_0208_code(UConverter* page, uint cp)
{
    uint code = code_of(encode(page, cp));
    return code >= 0xA1A1 ? code - 0x8080 : 0;
}

uint jisx212_code(UConverter* page, uint cp) { return code_of(encode(page, cp)); }

// --- writing ------------------------------------------------------------------

std::string out_dir;
const char* icu_version = U_ICU_VERSION;

FILE* create(const char* file, const char* what)
{
    std::string path = out_dir + "/" + file;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fprintf(f,
                 "// %s\n"
                 "// Generated by tools/gen_cjk_tables.cpp from the code pages "
                 "of ICU %s;\n// do not edit by hand (build target regenerate_tables).\n"
                 "#include \"cjk-converter.h\"\n\nnamespace ostrale {\n\n",
                 what, icu_version);
    return f;
}

void finish(FILE* f)
{
    std::fprintf(f, "}  // namespace ostrale\n");
    std::fclose(f);
}

void write_array(FILE* f, const char* type, const char* name,
                 const std::vector<uint>& values)
{
    std::fprintf(f, "const %s %s[%zu] = {\n", type, name, values.size());
    // Empty entries are written as a bare 0, so the filled ones stand out.
    for (size_t i = 0; i < values.size(); ++i) {
        char value[16];
        std::snprintf(value, sizeof value, values[i] ? "0x%04X" : "0",
                      values[i]);
        std::fprintf(f, "%s%s,%s", i % 12 ? " " : "    ", value,
                     i % 12 == 11 || i + 1 == values.size() ? "\n" : "");
    }
    std::fprintf(f, "};\n\n");
}

// The value stands in the class, where the decoders can fold it; this is
// the limit's one definition.
void write_limit(FILE* f, const char* name, uint value)
{
    std::fprintf(f, "const uint %s;  // 0x%04X\n", name, value);
}

// A filling operation: the pairs in ascending code order, each inserted
// with findOrInsert.
void write_map(FILE* f, const char* function, const char* member,
               const std::vector<std::pair<uint, uint>>& pairs)
{
    std::fprintf(f, "void %s()\n{\n    static const uint pairs[%zu][2] = {\n",
                 function, pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        std::fprintf(f, "%s{0x%04X, 0x%04X},%s", i % 5 ? " " : "        ",
                     pairs[i].first, pairs[i].second,
                     i % 5 == 4 || i + 1 == pairs.size() ? "\n" : "");
    std::fprintf(f,
                 "    };\n"
                 "    for (const uint* p : pairs)\n"
                 "        %s.findOrInsert(code_point_map::value_type(p[0], 0))"
                 ".second = p[1];\n}\n\n",
                 member);
}

std::vector<uint> span(const code_table& t, uint first, uint last)
{
    std::vector<uint> v(last - first + 1, 0);
    for (auto it = t.lower_bound(first); it != t.end() && it->first <= last;
         ++it)
        v[it->first - first] = it->second;
    return v;
}

bool is_ideograph(uint c) { return c >= 0x4E00 && c <= 0x9FA5; }

// Pairs (character, code) ordered by code.
std::vector<std::pair<uint, uint>> by_code(const std::map<uint, uint>& inverse)
{
    std::map<uint, uint> ordered;
    for (const auto& e : inverse)
        ordered[e.second] = e.first;
    std::vector<std::pair<uint, uint>> pairs;
    for (const auto& e : ordered)
        pairs.push_back({e.second, e.first});
    return pairs;
}

// Direct array over [first, last] of code points from an inverse.
std::vector<uint> direct(const std::map<uint, uint>& inverse, uint first,
                         uint last, bool (*keep)(uint code, uint cp),
                         size_t& count)
{
    std::vector<uint> v(last - first + 1, 0);
    count = 0;
    for (auto it = inverse.lower_bound(first);
         it != inverse.end() && it->first <= last; ++it)
        if (keep(it->second, it->first)) {
            v[it->first - first] = it->second;
            ++count;
        }
    return v;
}

bool any_code(uint, uint) { return true; }

void report(const char* what, size_t n) { std::printf("%-34s %zu\n", what, n); }

// --- GBK --------------------------------------------------------------------------

void gbk()
{
    UConverter* page = open("windows-936-2000");
    code_table t = read_page(page, 0x8140, 0xFD9B);
    report("GBK characters", t.size());

    FILE* f = create("gb-unicode.cpp", "GBK decoding tables.");
    write_limit(f, "euc_cn_to_unicode::lower_non_cjk_limit", 0x8140);
    write_limit(f, "euc_cn_to_unicode::upper_non_cjk_limit", 0xB0A0);
    write_limit(f, "euc_cn_to_unicode::lower_gbk_limit", 0xB0A1);
    write_limit(f, "euc_cn_to_unicode::upper_gbk_limit", 0xFD9B);
    std::fprintf(f, "\n");
    write_array(f, "ushort", "euc_cn_to_unicode::non_cjk_mapping_table",
                span(t, 0x8140, 0xB0A0));
    write_array(f, "ushort", "euc_cn_to_unicode::gbk_mapping_table",
                span(t, 0xB0A1, 0xFD9B));
    finish(f);

    std::map<uint, uint> inverse = invert(t, page, double_byte_code);
    size_t gb = 0, low = 0, high = 0;
    std::vector<uint> gb_table = direct(
        inverse, 0x4E00, 0x9FA5,
        [](uint code, uint) { return code >= 0xB0A1 && (code & 0xFF) >= 0xA1 && code <= 0xF7FE; },
        gb);
    std::vector<uint> low_table = direct(
        inverse, 0x4E02, 0x76C3,
        [](uint code, uint) { return code <= 0xB0A0; }, low);
    // Not in the published layout of the encoder: without it the GBK
    // hanzi U+76C4..U+9CE2 that GB 2312 lacks would have no code.
    size_t middle = 0;
    std::vector<uint> middle_table = direct(
        inverse, 0x76C4, 0x9CE2,
        [](uint code, uint) { return code >= 0xB140 && (code & 0xFF) < 0xA1; },
        middle);
    std::vector<uint> high_table = direct(
        inverse, 0x9CE3, 0x9FA5,
        [](uint code, uint) { return code >= 0xF840; }, high);
    std::map<uint, uint> rest;
    for (const auto& e : inverse)
        if (e.first >= 0x80 && !is_ideograph(e.first))
            rest.insert(e);
    report("GB 2312 hanzi", gb);
    report("low GBK hanzi", low);
    report("middle GBK hanzi", middle);
    report("high GBK hanzi", high);
    report("GBK map pairs", rest.size());

    f = create("unicode-gb.cpp", "GBK encoding tables and code-point map.");
    write_limit(f, "unicode_to_euc_cn::lower_cjk_limit", 0x4E00);
    write_limit(f, "unicode_to_euc_cn::upper_cjk_limit", 0x9FA5);
    write_limit(f, "unicode_to_euc_cn::lower_low_gbk_limit", 0x4E02);
    write_limit(f, "unicode_to_euc_cn::upper_low_gbk_limit", 0x76C3);
    write_limit(f, "unicode_to_euc_cn::lower_middle_gbk_limit", 0x76C4);
    write_limit(f, "unicode_to_euc_cn::upper_middle_gbk_limit", 0x9CE2);
    write_limit(f, "unicode_to_euc_cn::lower_high_gbk_limit", 0x9CE3);
    write_limit(f, "unicode_to_euc_cn::upper_high_gbk_limit", 0x9FA5);
    std::fprintf(f, "\n");
    write_array(f, "ushort", "unicode_to_euc_cn::gb_mapping_table", gb_table);
    write_array(f, "ushort", "unicode_to_euc_cn::low_gbk_mapping_table",
                low_table);
    write_array(f, "ushort", "unicode_to_euc_cn::middle_gbk_mapping_table",
                middle_table);
    write_array(f, "ushort", "unicode_to_euc_cn::high_gbk_mapping_table",
                high_table);
    write_map(f, "unicode_to_euc_cn::initialize_non_cjk_map", "map",
              by_code(rest));
    finish(f);
    ucnv_close(page);
}

// --- Big5 ---------------------------------------------------------------------------

uint big5_next(uint code)
{
    uint trail = code & 0xFF;
    if (trail == 0x7E)
        return (code & 0xFF00) | 0xA1;
    if (trail == 0xFE)
        return (code & 0xFF00) + 0x100 + 0x40;
    return code + 1;
}

void big5()
{
    UConverter* page = open("windows-950-2000");
    code_table t = read_page(page, 0xA140, 0xC67E);
    code_table upper = read_page(page, 0xC940, 0xF9D5);
    t.insert(upper.begin(), upper.end());
    for (const change& c : big5_changes) {
        if (c.value)
            t[c.code] = c.value;
        else
            t.erase(c.code);
    }
    for (const run& r : big5_block) {
        uint v = r.value;
        for (uint code = r.first;; code = big5_next(code)) {
            t[code] = v++;
            if (code == r.last)
                break;
        }
    }
    report("Big5 characters", t.size());

    FILE* f = create("big5-unicode.cpp", "Big5 decoding table.");
    write_limit(f, "big5_to_unicode::lower_big5_limit", 0xA140);
    write_limit(f, "big5_to_unicode::upper_big5_limit", 0xF9D5);
    std::fprintf(f, "\n");
    write_array(f, "ushort", "big5_to_unicode::big5_mapping_table",
                span(t, 0xA140, 0xF9D5));
    finish(f);

    std::map<uint, uint> inverse = invert(t, page, double_byte_code);
    size_t hanzi = 0;
    std::vector<uint> table = direct(inverse, 0x4E00, 0x9FA5, any_code, hanzi);
    std::map<uint, uint> rest;
    for (const auto& e : inverse)
        if (e.first >= 0x80 && !is_ideograph(e.first))
            rest.insert(e);
    report("Big5 hanzi", hanzi);
    report("Big5 map pairs", rest.size());

    f = create("unicode-big5.cpp", "Big5 encoding table and code-point map.");
    write_limit(f, "unicode_to_big5::lower_cjk_limit", 0x4E00);
    write_limit(f, "unicode_to_big5::upper_cjk_limit", 0x9FA5);
    std::fprintf(f, "\n");
    write_array(f, "ushort", "unicode_to_big5::big5_mapping_table", table);
    write_map(f, "unicode_to_big5::initialize_non_cjk_map", "map",
              by_code(rest));
    finish(f);
    ucnv_close(page);
}

// --- UHC ------------------------------------------------------------------------------

bool uhc_computed(uint c)
{
    return c < 0x80 || (c >= 0xAC00 && c <= 0xD7A3) || is_ideograph(c) ||
           (c >= 0x3131 && c <= 0x318E) || (c >= 0x3041 && c <= 0x3093) ||
           (c >= 0x30A1 && c <= 0x30F6) ||
           (c >= 0xFF01 && c <= 0xFF5D && c != 0xFF3C);
}

void uhc()
{
    UConverter* page = open("windows-949-2000");
    code_table t = read_page(page, 0x8141, 0xFDFE);
    for (uint code : uhc_removed)
        t.erase(code);
    report("UHC characters", t.size());

    FILE* f = create("uhc-unicode.cpp", "Unified Hangul Code decoding table.");
    write_limit(f, "uhc_to_unicode::lower_uhc_limit", 0x8141);
    write_limit(f, "uhc_to_unicode::upper_uhc_limit", 0xFDFE);
    std::fprintf(f, "\n");
    write_array(f, "ushort", "uhc_to_unicode::uhc_mapping_table",
                span(t, 0x8141, 0xFDFE));
    finish(f);

    std::map<uint, uint> inverse = invert(t, page, double_byte_code);
    size_t hanja = 0, hangul = 0;
    std::vector<uint> hanja_table =
        direct(inverse, 0x4E00, 0x9FA5, any_code, hanja);
    std::vector<uint> hangul_table =
        direct(inverse, 0xAC00, 0xD7A3, any_code, hangul);
    std::map<uint, uint> rest;
    for (const auto& e : inverse)
        if (!uhc_computed(e.first))
            rest.insert(e);
    report("UHC hanja", hanja);
    report("UHC syllables", hangul);
    report("UHC map pairs (before extras)", rest.size());
    std::vector<std::pair<uint, uint>> pairs = by_code(rest);
    for (const change& c : uhc_map_extra)
        pairs.push_back({c.code, c.value});

    f = create("unicode-uhc.cpp",
               "Unified Hangul Code encoding tables and code-point map.");
    write_array(f, "ushort", "unicode_to_uhc::uhc_mapping_table", hanja_table);
    write_array(f, "ushort", "unicode_to_uhc::hangul_mapping_table",
                hangul_table);
    write_map(f, "unicode_to_uhc::initialize_uhc_map", "map", pairs);
    finish(f);
    ucnv_close(page);
}

// --- JIS X 0208 and JIS X 0212 --------------------------------------------------

bool in_ranges(uint code, const cell_range* r, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (code >= r[i].first && code <= r[i].last)
            return true;
    return false;
}

void jis()
{
    UConverter* euc = open("ibm-954_P101-2007");
    UConverter* x212 = open("jisx-212");

    // JIS X 0208 as row byte x 256 + cell byte.
    code_table j208;
    for (uint r = 0x21; r <= 0x74; ++r) {
        bool stored = r <= 0x22 || r == 0x28 || r >= 0x30;
        for (uint k = 0x21; k <= 0x7E && stored; ++k) {
            uint code = (r << 8) | k;
            if (r == 0x22 && !in_ranges(code, jis0208_row2, 6))
                continue;
            if ((r == 0x28 && k > 0x40) || (r == 0x4F && k > 0x53) ||
                (r == 0x74 && k > 0x26))
                continue;
            if (uint v = decode(euc, two_bytes(code | 0x8080)))
                j208[code] = v;
        }
    }
    for (const change& c : jis0208_changes)
        j208[c.code] = c.value;

    std::vector<uint> packed208(6575, 0);
    for (const auto& e : j208) {
        uint r = e.first >> 8, k = e.first & 0xFF, index;
        if (r <= 0x22)
            index = (r - 0x21) * 94 + (k - 0x21);
        else if (r == 0x28)
            index = (k - 0x21) + 188;
        else if (r <= 0x4F)
            index = (r - 0x30) * 94 + (k - 0x21) + 220;
        else
            index = (r - 0x50) * 94 + (k - 0x21) + 3185;
        packed208[index] = e.second;
    }

    code_table j212;
    std::vector<uint> packed212(6056, 0);
    uint index = 0;
    for (const cell_range& r : jis0212_cells)
        for (uint code = r.first; code <= r.last; ++code, ++index)
            if (uint v = decode(x212, two_bytes(code))) {
                j212[code] = v;
                packed212[index] = v;
            }
    for (uint r = 0x30; r <= 0x6D; ++r)
        for (uint k = 0x21; k <= (r == 0x6D ? 0x63u : 0x7Eu); ++k, ++index) {
            uint code = (r << 8) | k;
            if (uint v = decode(x212, two_bytes(code))) {
                j212[code] = v;
                packed212[index] = v;
            }
        }
    report("JIS X 0208 stored characters", j208.size());
    report("JIS X 0212 stored characters", j212.size());

    FILE* f = create("jis-unicode.cpp", "JIS X 0208 and JIS X 0212 decoding tables.");
    write_array(f, "uint", "jis_to_unicode::jis0208_mapping_table", packed208);
    write_array(f, "uint", "jis_to_unicode::jis0212_mapping_table", packed212);
    finish(f);

    std::map<uint, uint> inverse208 = invert(j208, euc, euc_jp_0208_code);
    std::map<uint, uint> inverse212 = invert(j212, x212, jisx212_code);
    size_t kanji208 = 0, kanji212 = 0;
    std::vector<uint> table208 =
        direct(inverse208, 0x4E00, 0x9FA5, any_code, kanji208);
    std::vector<uint> table212 =
        direct(inverse212, 0x4E00, 0x9FA5, any_code, kanji212);
    std::map<uint, uint> rest208, rest212;
    for (const auto& e : inverse208)
        if ((e.second >> 8) <= 0x28)
            rest208.insert(e);
    for (const auto& e : inverse212)
        if ((e.second >> 8) <= 0x2B)
            rest212.insert(e);
    report("JIS X 0208 ideographs", kanji208);
    report("JIS X 0212 ideographs", kanji212);
    report("JIS X 0208 map pairs", rest208.size());
    report("JIS X 0212 map pairs", rest212.size());

    f = create("unicode-jis.cpp",
               "JIS X 0208 and JIS X 0212 encoding tables and code-point maps.");
    write_array(f, "ushort", "unicode_to_jis::jis0208_mapping_table", table208);
    write_array(f, "ushort", "unicode_to_jis::jis0212_mapping_table", table212);
    write_map(f, "unicode_to_jis::initialize_jis0208_map", "map0208",
              by_code(rest208));
    write_map(f, "unicode_to_jis::initialize_jis0212_map", "map0212",
              by_code(rest212));
    finish(f);
    ucnv_close(euc);
    ucnv_close(x212);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    out_dir = argv[1];
    gbk();
    big5();
    uhc();
    jis();
    return 0;
}
