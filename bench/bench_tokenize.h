// Tokenizing a whole text through the module as the engine does, for the
// benchmarks of the analysis path.
#ifndef BENCH_TOKENIZE_H
#define BENCH_TOKENIZE_H

#include <algorithm>
#include <string>

#include "pel-records.h"
#include "zoz_module.h"

namespace bench_tokenize {

const size_t kBufferBytes = 16u << 10;  // as zoztok hands them over

// Hands the text over in buffers, each going on where the records of the
// one before stopped; the number of records, or -1 when a call fails.
// phrases counts the noun-phrase records: none means the analysis fell back
// to the character tokenizer.
inline long TokenizeAll(const ZozModule& m, _Locale* locale, void* st, const std::string& text, long& phrases) {
    long records = 0;
    phrases = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t len = std::min(kBufferBytes, text.size() - at);
        _PelTokInitArg init = {0, 0, 0, st};
        void* back = nullptr;
        m.tokInit(locale, &init, &back);
        _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>(text.data() + at), static_cast<uint32_t>(len),
                               at + len < text.size() ? PEL_TOK_MORE_TEXT : 0u, 0, st};
        _PelTokenizeOut* out = nullptr;
        if (m.tokTokenize(locale, &arg, &out) != 0 || !out || out->bytes == 0) return -1;
        records += out->count;
        for (int i = 0; i < out->count; ++i) phrases += out->tokens[i].kind == PEL_TOK_NOUN_PHRASE;
        at += out->bytes;
        m.tokTokenFree(locale, st, nullptr, out);
        m.tokFree(locale, st, nullptr);
    }
    return records;
}

}  // namespace bench_tokenize

#endif
