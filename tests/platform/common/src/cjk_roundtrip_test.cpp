// Every code that a decoding table maps: decoded, encoded again and decoded
// once more it gives the same characters; and the encoder writes the code
// itself except where the decoder folds the character or another code of
// the page is the character's own.
#include "cjk-converter.h"

#include <gtest/gtest.h>

#include <map>

#include "codec_support.h"

using namespace codec_test;

namespace {

// A mapped code and the character its table gives, before folding.
struct mapped {
    bytes code;
    uint32_t character;
};

std::vector<mapped> double_byte_codes(const ostrale::ushort* table,
                                      unsigned lower, unsigned upper)
{
    std::vector<mapped> all;
    for (unsigned code = lower; code <= upper; ++code)
        if (table[code - lower])
            all.push_back({{static_cast<unsigned char>(code >> 8),
                            static_cast<unsigned char>(code)},
                           table[code - lower]});
    return all;
}

// Fullwidth forms fold and halfwidth katakana widen into characters the
// encoders write otherwise.
bool folds(uint32_t c) { return c >= 0xFF01 && c <= 0xFFE6; }

std::vector<mapped> jis_codes(bool shift_jis)
{
    ostrale::euc_jp_to_unicode jis;
    std::vector<mapped> all;
    for (unsigned r = 0x21; r <= 0x7E; ++r)
        for (unsigned c = 0x21; c <= 0x7E; ++c) {
            uint32_t v = jis.map_jis0208_to_unicode(r, c).code();
            if (v != 0xFFFD) {
                if (!shift_jis) {
                    all.push_back({{static_cast<unsigned char>(r + 0x80),
                                    static_cast<unsigned char>(c + 0x80)},
                                   v});
                } else {
                unsigned lead = ((r + 1) >> 1) + (r < 0x5F ? 0x70 : 0xB0);
                unsigned trail = r % 2 == 0 ? c + 0x7E
                               : c > 0x5F   ? c + 0x20
                                            : c + 0x1F;
                all.push_back({{static_cast<unsigned char>(lead),
                                static_cast<unsigned char>(trail)},
                               v});
                }
            }
            uint32_t w = jis.map_jis0212_to_unicode(r, c).code();
            if (!shift_jis && w != 0xFFFD)
                all.push_back({{0x8F, static_cast<unsigned char>(r + 0x80),
                                static_cast<unsigned char>(c + 0x80)},
                               w});
        }
    for (unsigned k = 0xA1; k <= 0xDF; ++k)
        all.push_back({shift_jis ? bytes{static_cast<unsigned char>(k)}
                                 : bytes{0x8E, static_cast<unsigned char>(k)},
                       0xFF61 + (k - 0xA1)});
    return all;
}

codes decode_all(const char* encoding, const bytes& b)
{
    ostrale::x_to_unicode_converter decoder(encoding);
    return decode_once(decoder, b);
}

class CjkRoundTrip : public ::testing::TestWithParam<const char*> {
protected:
    static std::vector<mapped> codes_of(const std::string& name)
    {
        using namespace ostrale;
        if (name == "euc_cn") {
            std::vector<mapped> all = double_byte_codes(
                euc_cn_to_unicode::non_cjk_mapping_table, 0x8140, 0xB0A0);
            std::vector<mapped> high = double_byte_codes(
                euc_cn_to_unicode::gbk_mapping_table, 0xB0A1, 0xFD9B);
            all.insert(all.end(), high.begin(), high.end());
            return all;
        }
        if (name == "big5")
            return double_byte_codes(big5_to_unicode::big5_mapping_table,
                                     0xA140, 0xF9D5);
        if (name == "euc_kr")
            return double_byte_codes(uhc_to_unicode::uhc_mapping_table,
                                     0x8141, 0xFDFE);
        return jis_codes(name == "shift_jis");
    }
};

TEST_P(CjkRoundTrip, EveryMappedCodeComesBack)
{
    const char* encoding = GetParam();
    ostrale::x_to_unicode_converter decoder(encoding);
    ostrale::unicode_to_x_converter encoder(encoding);
    // code -> code written instead, or "one way" when the written bytes
    // read back as another character.
    std::map<std::string, std::string> moved;
    for (const mapped& m : codes_of(encoding)) {
        codes once = decode_once(decoder, m.code);
        ASSERT_FALSE(once.empty()) << hex(m.code);
        ASSERT_NE(0xFFFDu, once[0]) << hex(m.code);
        if (folds(m.character))
            continue;
        bytes written = encode(encoder, once);
        if (decode_all(encoding, written) != once)
            moved[hex(m.code)] = "one way";
        else if (written != m.code)
            moved[hex(m.code)] = hex(written);
    }
    const std::map<std::string, std::map<std::string, std::string>> expected = {
        {"euc_cn", {}},
        {"big5",
         {{"A1 FE", "A2 AC"}, {"A1 FF", "A2 AD"},
          {"A2 CC", "A4 51"}, {"A2 CE", "A4 CA"}}},
        {"euc_kr", {}},
        // JIS-Roman reads 0x5C as the yen sign and 0x7E as the overline.
        {"euc_jp", {{"8F A2 B7", "one way"}, {"A1 C0", "one way"}}},
        {"shift_jis", {{"81 5F", "one way"}}},
    };
    EXPECT_EQ(expected.at(encoding), moved);
}

INSTANTIATE_TEST_SUITE_P(Pages, CjkRoundTrip,
                         ::testing::Values("euc_cn", "big5", "euc_kr",
                                           "euc_jp", "shift_jis"));

}  // namespace
