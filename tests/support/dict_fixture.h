// Client dictionary files for the tests and the fuzz target: writes the
// markup of the lists from a few entries, and shows what a dictionary holds
// in a readable form.
#ifndef TESTS_SUPPORT_DICT_FIXTURE_H
#define TESTS_SUPPORT_DICT_FIXTURE_H

#include <string>
#include <vector>

#include "client-dictionary.h"
#include "ostrale-text.h"

namespace ostrale_test {

// One item: key="key", then, when second_name is not empty,
// second_name="second_value". Values are written as given (escape them
// yourself when they hold markup characters).
struct dict_item {
    std::string key;
    std::string second_name;
    std::string second_value;
};

inline dict_item key_only(const std::string& key) { return dict_item{key, "", ""}; }
inline dict_item analysed(const std::string& key, const std::string& analysis) {
    return dict_item{key, "analysis", analysis};
}

// <list_name><item .../>...</list_name>
std::string dict_list(const std::string& list_name, const std::vector<dict_item>& items);

// The lists inside one root element "client-dictionary", preceded by an XML
// declaration naming the encoding when one is given.
std::string dict_file(const std::vector<std::string>& lists, const std::string& declared_encoding = "");

// A text's characters as UTF-8, the open tag character shown as '{' and the
// close tag character as '}'.
std::string readable(const ostrale::text& t);

// Every value the dictionary gives for the word (UTF-8, '{' and '}' standing
// for the tag characters), in lookup order,
// readable; checks that the lookup keeps the contract of returning the
// first of its results before the caller's position.
std::vector<std::string> lookup_all(const ostrale::dictionary& dictionary, const std::string& word);

// Whether an internal check's text is one of the loader's item checks (a
// first attribute that is not "key", an empty multiword key).
bool is_item_check(const char* text);

}  // namespace ostrale_test

#endif
