// Language and encoding name maps: the built-in tables and the reader of
// the language-encoding configuration file.
#include "ostrale-language-encoding.h"

#include <string>

#include "config-text.h"

namespace ostrale {

// --- built-in tables ------------------------------------------------------------

const char* const language_array[][2] = {
    {"english", "english"},
    {"en", "english"},
    {"french", "french"},
    {"fr", "french"},
    {"german", "german"},
    {"de", "german"},
    {"dutch", "dutch"},
    {"nl", "dutch"},
    {"italian", "italian"},
    {"it", "italian"},
    {"portuguese", "portuguese"},
    {"pt", "portuguese"},
    {"spanish", "spanish"},
    {"es", "spanish"},
    {"finnish", "finnish"},
    {"fi", "finnish"},
    {"norwegian", "norwegian"},
    {"bokmal", "bokmal"},
    {"bokmaal", "bokmal"},
    {"no", "bokmal"},
    {"nynorsk", "nynorsk"},
    {"swedish", "swedish"},
    {"sv", "swedish"},
    {"danish", "danish"},
    {"da", "danish"},
    {"japanese", "japanese"},
    {"ja", "japanese"},
    {"simplified-chinese", "simplified-chinese"},
    {"simplified_chinese", "simplified-chinese"},
    {"zh", "simplified-chinese"},
    {"traditional-chinese", "traditional-chinese"},
    {"traditional_chinese", "traditional-chinese"},
    {"korean", "korean"},
    {"ko", "korean"},
    {"czech", "czech"},
    {"cs", "czech"},
    {"greek", "greek"},
    {"el", "greek"},
    {"hungarian", "hungarian"},
    {"hu", "hungarian"},
    {"polish", "polish"},
    {"pl", "polish"},
    {"russian", "russian"},
    {"ru", "russian"},
    {"turkish", "turkish"},
    {"tr", "turkish"},
    {"romanian", "romanian"},
    {"ro", "romanian"},
    {"arabic", "arabic"},
    {"ar", "arabic"},
    {"persian", "persian"},
    {"farsi", "persian"},
    {"fa", "persian"},
};
// Counts the rows, not the pointers, because an element of the array is a pair. A new row changes
// the count by itself, but its first column must be a name not used in an earlier row, or the
// constructor of default_language_encoding_map throws.
const unsigned int number_languages = sizeof(language_array) / sizeof(language_array[0]);

const char* const encoding_array[][2] = {
    {"us-ascii", "cp_1252"},
    {"us_ascii", "cp_1252"},
    {"windows-1252", "cp_1252"},
    {"windows_1252", "cp_1252"},
    {"iso-8859-1", "cp_1252"},
    {"iso_8859_1", "cp_1252"},
    {"cp_1252", "cp_1252"},
    {"cp-1252", "cp_1252"},
    {"iso-646", "cp_1252"},
    {"shift_jis", "shift_jis"},
    {"shift-jis", "shift_jis"},
    {"euc_jp", "euc_jp"},
    {"euc-jp", "euc_jp"},
    {"big_five", "big5"},
    {"big-five", "big5"},
    {"big5", "big5"},
    {"big-5", "big5"},
    {"gb", "euc_cn"},
    {"gb2312", "euc_cn"},
    {"gbk", "euc_cn"},
    {"euc_cn", "euc_cn"},
    {"euc-cn", "euc_cn"},
    {"euc_kr", "euc_kr"},
    {"euc-kr", "euc_kr"},
    {"utf-8", "utf_8"},
    {"utf_8", "utf_8"},
    {"utf8", "utf_8"},
    {"utf-16", "utf_16"},
    {"utf_16", "utf_16"},
    {"utf16", "utf_16"},
    {"ucs-2", "ucs_2"},
    {"ucs_2", "ucs_2"},
    {"ucs2", "ucs_2"},
    {"iso-10646-ucs-2", "ucs_2"},
    {"ucs-4", "ucs_4"},
    {"ucs_4", "ucs_4"},
    {"ucs4", "ucs_4"},
    {"iso-10646-ucs-4", "ucs_4"},
    {"iso_8859_2", "iso_8859_2"},
    {"iso_8859_5", "iso_8859_5"},
    {"iso_8859_6", "iso_8859_6"},
    {"iso_8859_7", "iso_8859_7"},
    {"iso_8859_9", "iso_8859_9"},
    {"cp_1250", "cp_1250"},
    {"cp_1251", "cp_1251"},
    {"cp_1253", "cp_1253"},
    {"cp_1256", "cp_1256"},
    {"koi8_r", "koi8_r"},
    {"gb_18030", "gb_18030"},
};
// Counted like the languages above. Every name in the second column also occurs in
// internal_encoding_name_array; a row with a new target needs an entry there too if
// language_encoding_config is to accept that name without a configuration.
const unsigned int number_encodings = sizeof(encoding_array) / sizeof(encoding_array[0]);

const char* const internal_encoding_name_array[] = {
    "cp_1252",    "shift_jis",  "euc_jp",     "big5",    "euc_cn",  "euc_kr",  "utf_8",
    "utf_16",     "ucs_2",      "ucs_4",      "iso_8859_2", "iso_8859_5", "iso_8859_6", "iso_8859_7",
    "iso_8859_9", "cp_1250",    "cp_1251",    "cp_1253", "cp_1256", "koi8_r",  "gb_18030",
};
// Serves as the loop bound and as the expected set size in language_encoding_config, so the names
// in the array must differ from one another.
const unsigned int number_internal_encodings =
    sizeof(internal_encoding_name_array) / sizeof(internal_encoding_name_array[0]);

// --- string helpers ---------------------------------------------------------------

size_t char_string_hash::operator()(const char* s) const {
    size_t h = 0;
    // The cast keeps bytes from 0x80 up positive whatever the signedness of char. For "en" the
    // result is 5 * 101 + 110 = 615. The pointer must not be null, as it is dereferenced at once.
    for (; *s; ++s) h = 5 * h + static_cast<unsigned char>(*s);
    return h;
}

// Orders by length first and by characters second, so "gb" comes before "big5" although g follows
// b. What a set needs is a consistent strict order, not an alphabetical one.
bool char_string_less::operator()(const char* a, const char* b) const {
    size_t la = std::strlen(a), lb = std::strlen(b);
    if (la != lb) return la < lb;
    for (size_t i = 0; i < la; ++i)
        if (a[i] != b[i]) return static_cast<signed char>(a[i]) < static_cast<signed char>(b[i]);
    // Equal strings are not less than each other; this is how the set recognizes a name held at a
    // different address.
    return false;
}

namespace {

// Being marked noreturn, these two helpers can end a function that returns a pointer without a
// return statement after the call. The offending name goes into the message and is also passed on
// separately.
[[noreturn]] void unsupported_language(const char* name) {
    std::string description = std::string("Language code \"") + name + "\" is not supported.";
    throw language_not_supported(description.c_str(), name);
}

[[noreturn]] void unsupported_encoding(const char* name) {
    std::string description = std::string("Character encoding \"") + name + "\" is not supported.";
    throw encoding_not_supported(description.c_str(), name);
}

using config_text::narrow;

// Tests the ranges directly so that the result does not depend on the locale, as isalpha would.
bool is_ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// --- language_encoding_map ----------------------------------------------------

language_encoding_map::language_encoding_map(platform_implementation& platform)
    : c_arena(1024, 2.0f), c_platform(platform) {}

language_encoding_map::~language_encoding_map() {}

// An unknown name that is not empty comes back unchanged, as the caller's own pointer, which is
// valid just as long as the caller's string. A caller that must reject unknown languages has to
// consult the map itself, as langid_config does. Null and empty names throw.
const char* language_encoding_map::map_language(const char* name) const {
    if (!name) unsupported_language("NULL");
    name_map::const_iterator found = c_language_map.find(name);
    if (found != c_language_map.end()) return found->second;
    if (*name) return name;
    unsupported_language(name);
}

// Stricter than map_language: a name that neither matches nor has a known prefix throws. With the
// built-in table "en-US" is not found as a whole, but its leading letters "en" map to "english".
const char* language_encoding_map::map_document_language(const char* name) const {
    if (!name) unsupported_language("NULL");
    name_map::const_iterator found = c_language_map.find(name);
    if (found != c_language_map.end()) return found->second;
    size_t length = std::strlen(name);
    size_t k = 0;
    while (k < length && is_ascii_letter(static_cast<unsigned char>(name[k]))) ++k;
    // A prefix equal to the whole name was already looked up above, and an empty one names
    // nothing, so both skip the second search.
    if (k >= 1 && k < length) {
        std::string prefix(name, k);
        found = c_language_map.find(prefix.c_str());
        // The result is the pointer stored in the map, not one into prefix, which is destroyed on
        // return.
        if (found != c_language_map.end()) return found->second;
    }
    unsupported_language(name);
}

// Unlike map_language, this gives no unknown name back: whatever the map does not hold throws
// encoding_not_supported.
const char* language_encoding_map::map_encoding(const char* name) const {
    if (!name) unsupported_encoding("NULL");
    name_map::const_iterator found = c_encoding_map.find(name);
    if (found != c_encoding_map.end()) return found->second;
    unsupported_encoding(name);
}

// --- default_language_encoding_map ------------------------------------------

default_language_encoding_map::default_language_encoding_map(platform_implementation& platform)
    : language_encoding_map(platform) {
    // The map takes the pointers of the static tables, so nothing has to be copied into the arena.
    // Assigning to a key that is already present would replace its value and leave the map short,
    // which the size check detects.
    for (unsigned int i = 0; i < number_languages; ++i) c_language_map[language_array[i][0]] = language_array[i][1];
    if (c_language_map.size() != number_languages)
        throw internal_assertion_failure(
            "assertion failed (c_language_map.size() == number_languages) in language-encoding-map");
    for (unsigned int i = 0; i < number_encodings; ++i) c_encoding_map[encoding_array[i][0]] = encoding_array[i][1];
    if (c_encoding_map.size() != number_encodings)
        throw internal_assertion_failure(
            "assertion failed (c_encoding_map.size() == number_encodings) in language-encoding-map");
}

default_language_encoding_map::~default_language_encoding_map() {}

// --- language_encoding_config ---------------------------------------------------

language_encoding_config::language_encoding_config(const char* identification, platform_implementation& platform)
    : language_encoding_map(platform), c_identification(identification) {
    // These names are known before any file is read, while the two maps stay empty until
    // read_config_file fills them. The set drops equal names, hence the size check that follows.
    for (unsigned int i = 0; i < number_internal_encodings; ++i)
        c_default_encodings.insert(internal_encoding_name_array[i]);
    if (c_default_encodings.size() != number_internal_encodings)
        throw internal_assertion_failure(
            "assertion failed (c_default_encodings.size() == number_encodings) in language-encoding-map");
}

language_encoding_config::~language_encoding_config() {}

// The configuration file has precedence: the built-in internal names are searched after its
// entries, so a file can map a name such as "big5" elsewhere, and a name it leaves out still
// stands for itself.
const char* language_encoding_config::map_encoding(const char* name) const {
    if (!name) unsupported_encoding("NULL");
    name_map::const_iterator found = c_encoding_map.find(name);
    if (found != c_encoding_map.end()) return found->second;
    std::set<const char*, char_string_less>::const_iterator internal = c_default_encodings.find(name);
    // Returns the pointer from the static array rather than the argument, so the result stays
    // valid after the caller's string is gone.
    if (internal != c_default_encodings.end()) return *internal;
    unsupported_encoding(name);
}

bool language_encoding_config::is_equal(const text& t, const char* s) { return config_text::equals(t, s); }

// Makes a terminated copy with one byte per character, hence length + 1. The maps store these bare
// pointers and the copy belongs to c_arena, so callers must not free it.
const char* language_encoding_config::allocate_char_string(const text& t) {
    char* copy = static_cast<char*>(c_arena.allocate(t.length() + 1));
    for (uint i = 0; i < t.length(); ++i) copy[i] = static_cast<char>(t.characters()[i].code() & 0xFF);
    copy[t.length()] = '\0';
    return copy;
}

// Languages and encodings go through the same read_list and differ just in the map they fill.
// Either list may occur more than once, since the entries are added to what the map already holds.
void language_encoding_config::read_config_file(const segment_interface& segment) {
    for (sequence<markup>::const_iterator m = segment.first_markup(); m != segment.end_markup(); ++m) {
        const text& name = m->type_name();
        if (is_equal(name, "language-list")) {
            read_list(m, c_language_map);
        } else if (is_equal(name, "encoding-list")) {
            // Comments and the XML declaration are the markup that may stand beside the two lists;
            // any other name is an error.
            read_list(m, c_encoding_map);
        } else if (is_equal(name, "!") || is_equal(name, "?xml")) {
            continue;
        } else {
            std::string description = "Reading language-encoding-config file, unexpected list: " + narrow(name);
            throw resource_wrong_syntax(description.c_str(), c_identification);
        }
    }
}

// The tests build on one another: the attribute name is read after it is certain that an attribute
// exists. The key has to come first in the markup, as the later attributes are not examined.
void language_encoding_config::validate_item(sequence<markup>::const_iterator item, const char* expected_name) {
    std::string description;
    if (!is_equal(item->type_name(), expected_name)) {
        description = std::string("expected <") + expected_name + "> instead of <" + narrow(item->type_name()) + ">";
    } else if (item->first_attribute() == item->end_attribute()) {
        description = std::string("expecting a \"key\" attribute in each ") + expected_name;
    } else if (!is_equal(item->first_attribute()->attribute(), "key")) {
        description = "expecting a \"key\" attribute instead of \"" + narrow(item->first_attribute()->attribute()) +
                      "\" in " + expected_name;
    } else {
        return;
    }
    throw resource_wrong_syntax(description.c_str(), c_identification);
}

// Fills the map from lists whose key is the target name and whose items are its aliases. A list
// "english" with the item "en" yields "english" to "english" and "en" to "english". The map must
// give a name one target, so conflicting entries throw.
void language_encoding_config::read_list(sequence<markup>::const_iterator list, name_map& map) {
    const std::string where = "Reading language-encoding-config, in <" + narrow(list->type_name()) + ">";
    for (sequence<markup>::const_iterator sub = list->first_markup(); sub != list->end_markup(); ++sub) {
        if (is_equal(sub->type_name(), "!")) continue;
        try {
            validate_item(sub, "list");
        } catch (const resource_wrong_syntax& f) {
            std::string description = where + ": " + f.what();
            // The error is raised again with the enclosing list in front, as validate_item does
            // not know where the markup stands.
            throw resource_wrong_syntax(description.c_str(), c_identification);
        }
        const char* key = allocate_char_string(sub->first_attribute()->value());
        name_map::iterator present = map.find(key);
        // A list key found in the map is a conflict in two ways. If it maps to itself, the same
        // list came before; if it maps to another name, an earlier list claimed it as an alias,
        // for instance a list "en" after "en" was an item of "english".
        if (present != map.end()) {
            std::string description;
            if (std::strcmp(present->second, key) == 0)
                description = where + ":  see two lists for \"" + key + "\"";
            else
                description = where + ": \"" + key + "\" is a list key, cannot map it to another list key \"" +
                              present->second + "\"";
            throw resource_wrong_syntax(description.c_str(), c_identification);
        }
        // Entered before the items are read, so that an item repeating its own list key counts as
        // already mapped correctly.
        map[key] = key;

        const std::string in_list = where + "::<list key = \"" + key + "\">: ";
        for (sequence<markup>::const_iterator item = sub->first_markup(); item != sub->end_markup(); ++item) {
            if (is_equal(item->type_name(), "!")) continue;
            try {
                validate_item(item, "item");
            } catch (const resource_wrong_syntax& f) {
                std::string description = in_list + f.what();
                throw resource_wrong_syntax(description.c_str(), c_identification);
            }
            const char* alias = allocate_char_string(item->first_attribute()->value());
            name_map::iterator mapped = map.find(alias);
            // A new alias is added, and one repeated under the same key is accepted silently. An
            // alias that already leads to a different key, including one that is itself the key of
            // an earlier list, throws.
            if (mapped == map.end()) {
                map[alias] = key;
            } else if (std::strcmp(mapped->second, key) != 0) {
                std::string description =
                    in_list + "\"" + alias + "\" is already mapped to \"" + mapped->second + "\"";
                throw resource_wrong_syntax(description.c_str(), c_identification);
            }
        }
    }
}

}  // namespace ostrale
