// Word stems: the stems of one word through the kit's one-word stemmer, the
// engine's "Stemcpy", "Root" and "CharsetAutoRec", and the locale's
// word-stemmer resource for its current language.
#ifndef ZOZ_STEM_H
#define ZOZ_STEM_H

#include <string>

#include "pel-records.h"
#include "zoz-state.h"

// Pointers in every caller's stem array, and the longest word stemmed.
enum { STEMS_MAX = 80, STEM_WORD_MAX = 64 };

// Stores in stems (STEMS_MAX slots) the lower-case UTF-8 stems of the
// NUL-terminated word, each a new[] text the caller frees, and returns how
// many; compound stems (holding '#') are left out when skip_compounds is
// set.  A kit failure while stemming passes to the caller, with nothing
// left allocated.
short GetAStem(_LocaleDriverState* state, const uchar* word, uchar** stems,
               uchar skip_compounds);

// "Stemcpy": dst (size bytes) gets the first stem of src, or a copy of src
// (at most 250 bytes) when it has none; returns the length of dst.
short UTF8_StemCopy(_Locale* locale, uchar* dst, uchar* src,
                    unsigned int size);
// "Root": *out gets a list of one stem in the stem form (stem, C2 80 and
// the language suffix; no marker for Korean, Japanese and Chinese), taken
// with kos_malloc, or null; returns 0.
short UTF8_Stem(_Locale* locale, const uchar* word, _PelWordListOut** out);
short UTF8_Root(_Locale* locale, const uchar* word, _PelWordListOut** out);
// "CharsetAutoRec": does nothing; returns 0.
short UTF8_CharsetAutoRec(_Locale* locale, const uchar* text,
                          unsigned int length, ...);

// The word-stemmer resource of the state's current language, made when the
// state holds none, from the configuration its language code calls for; dir
// is the locale directory.  Returns the language code this call tokenizes
// with: 37 when the language's frequency file is missing and no stemmer
// was held.  Missing stemmer data is logged once per language and leaves
// the language without stems; other failures are tried again next time.
int32_t PrepareWordStemmer(_LocaleDriverState* state, const char* dir);
// Deletes the state's word-stemmer resource, if any.
void DropWordStemmer(_LocaleDriverState* state);

namespace ostrale {
class failure;
}
// True for a kit failure that says a data file is not there.
bool IsMissingKitData(const ostrale::failure& f);
// A kit failure's text for the logs, naming the data file once: a load
// failure whose text does not name its file gets it appended.
std::string KitFailureText(const ostrale::failure& f);

#endif
