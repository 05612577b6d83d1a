// The compilers of the locale's data directory (ostdata/): each reads text
// sources, from the installed packages or from files a user names, and
// returns the bytes of one data file in the form its reader in the kit
// takes. Markup configuration files come out as lists of items; the
// finite-state files go through the index writer of tools/fsmwriter.
//
// Every compiler is deterministic: the same sources give the same bytes.
// Entries are sorted and made unique before they are written, so neither
// the order of the sources nor repeated entries change the output.
#ifndef OSTRALE_TOOLS_OSTDATA_H
#define OSTRALE_TOOLS_OSTDATA_H

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrale_data {

// A bad line of a source: what() reads "FILE:LINE: message".
class source_error : public std::runtime_error {
public:
    source_error(const std::string& file, unsigned line, const std::string& message);
    const std::string& file() const { return s_file; }
    unsigned line() const { return s_line; }

private:
    std::string s_file;
    unsigned s_line;
};

// One source: its name (for messages) and its text.
struct source {
    std::string name;
    std::string text;
};

// Reads a file whole; throws source_error (line 0) when it cannot.
source read_source(const std::string& path);

// Writes a data file whole or not at all: into a temporary file beside it,
// renamed over it once written. False when it cannot be written.
bool write_file_atomically(const std::string& path, const std::string& bytes);

// Called now and then on long runs with the items done and the total.
using progress_fn = std::function<void(size_t done, size_t total)>;

// --- text helpers shared by the compilers ------------------------------------
// The characters of UTF-8 text, or false when it is not UTF-8 (overlong
// forms, surrogates and codes past U+10FFFF are not).
bool decode_utf8(const std::string& text, std::u32string& out);
// The same, a malformed text refused as FILE:LINE: message.
std::u32string decode_utf8(const source& s, unsigned line, const std::string& text,
                           const char* message = "the line is not UTF-8");
void put_utf8(std::string& out, char32_t c);
std::string utf8_of(const std::u32string& text);

// The lines of a text with their numbers from 1; a CR before the LF is dropped.
template <typename F>
void for_each_line(const std::string& text, F f) {
    unsigned number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        f(++number, line);
        at = end + 1;
    }
}
template <typename F>
void for_each_line(const source& s, F f) {
    for_each_line(s.text, f);
}

// --- markup configuration files -------------------------------------------
// A list source holds lines "LIST<TAB>VALUE" or "LIST<TAB>VALUE<TAB>SECOND";
// LIST may be "LIST/KEY" for an item of the sub-list KEY (a language). "#"
// starts a comment line; blank lines are skipped. Each item becomes
// <LIST><item key="VALUE" [value="SECOND"]/></LIST>, inside
// <list key="KEY"> for a sub-list.
struct markup_item {
    std::string list, sublist, value, second;
    bool has_second = false;
};

std::vector<markup_item> read_list_source(const source& s);

// The values of a CLDR segmentation file's <suppression> elements (the
// abbreviations after which a sentence does not end), in file order.
std::vector<std::string> read_cldr_suppressions(const source& s);

// The markup file of the items: lists in the order of their first item,
// items in source order, repeated items once. A comment, when given, opens
// the file (it names the sources; readers skip it).
std::string write_markup(const std::vector<markup_item>& items, const std::string& comment = "");

// --- finite-state files ------------------------------------------------------
// Words, one per line (a TAB and anything after it is ignored, "#" starts a
// comment line): the abbreviations that keep their final period.
std::vector<std::string> read_word_source(const source& s);

// The abbreviation machine: a transducer that gives each word back. With
// capitalize, a word that begins with a lower-case ASCII letter is also
// listed with that letter in upper case (an abbreviation opening a
// sentence).
std::string compile_abbrev(std::vector<std::string> words, bool capitalize);

// List markers: lines "PATTERN<TAB>TAG [TAG...]". A pattern holds at most one
// range: {1-99} numbers, {a-z} or {A-Z} letters, {i-xx} or {I-XX} roman
// numerals (by their values; a range whose ends are both roman numerals is
// one of numerals, so {i-l} runs from i to l as numbers, 1 to 50). The machine is an acceptor whose analyses
// are the tags, so every analysis begins with a tag, as the plain-text
// generator's list-item test asks.
std::string compile_list_items(const std::vector<source>& sources);

// Mixed chunks and how word segmentation cuts them: lines
// "CHUNK<TAB>TOKEN TOKEN ..." (the tokens spell the chunk), and directives
// "%leading AFFIX" and "%trailing AFFIX": punctuation that may stand before
// or after a chunk, each of its characters a token of its own. Each entry
// is also listed with the right single quotation mark (U+2019) for the
// apostrophe, with its first letter in upper case and in all capitals,
// and with every leading and trailing affix.
std::string compile_segmenter(const std::vector<source>& sources, const progress_fn& progress = nullptr);

// A machine without entries (a lexicon that is read but never finds
// anything).
std::string compile_empty(bool transducer);

}  // namespace ostrale_data

#endif
