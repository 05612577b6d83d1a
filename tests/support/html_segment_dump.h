// Readable dumps of the segments the markup generator fills, so that tests
// compare one string per behaviour.
#ifndef OSTRALE_TEST_HTML_SEGMENT_DUMP_H
#define OSTRALE_TEST_HTML_SEGMENT_DUMP_H

#include <string>

#include "ostrale-segment.h"

namespace ostrale_test {

// Characters below 0x80 as they are, others as <U+XXXX>.
std::string html_text(const ostrale::text& t);

// One line per text unit: `unit [start,end) "text"` then its gaps as
// `gap@position+length` (`ref@...` for references).
std::string html_units(const ostrale::segment_interface& segment);

// The markup tree: `name[start,after,end]#number` with `{attr=value ...}`,
// `"text pieces"`, `<` begins earlier, `>` continues later, children in
// parentheses; top-level markups separated by blanks.
std::string html_markups(const ostrale::segment_interface& segment);

// `language[start,end)#number` per language setting, blank-separated.
std::string html_languages(const ostrale::segment_interface& segment);

}  // namespace ostrale_test

#endif
