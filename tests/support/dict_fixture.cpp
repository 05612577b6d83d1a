/*
 * Turns entries into dictionary markup and turns looked-up texts back into strings that a test can
 * compare. dict_list writes one list and dict_file wraps finished lists, so the lists are made
 * first. lookup_all takes a word in the notation that readable writes, with braces for the tag
 * characters, and checks the returned range while collecting it.
 */
#include "dict_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "codec_generator_support.h"
#include "ostrale-list.h"
#include "ostrale-suballocator.h"
#include "platform_markup.h"

namespace ostrale_test {

std::string dict_list(const std::string& list_name, const std::vector<dict_item>& items) {
    std::string out = "<" + list_name + ">";
    for (const dict_item& item : items) {
        out += "<item key=\"" + item.key + "\"";
        if (!item.second_name.empty()) out += " " + item.second_name + "=\"" + item.second_value + "\"";
        out += "/>";
    }
    return out + "</" + list_name + ">\n";
}

std::string dict_file(const std::vector<std::string>& lists, const std::string& declared_encoding) {
    std::string out;
    if (!declared_encoding.empty()) out = "<?xml version=\"1.0\" encoding=\"" + declared_encoding + "\"?>\n";
    out += "<client-dictionary>\n";
    for (const std::string& list : lists) out += list;
    return out + "</client-dictionary>\n";
}

std::string readable(const ostrale::text& t) {
    std::u32string shown;
    for (ostrale::uint i = 0; i < t.length(); ++i) {
        ostrale::uint c = t.characters()[i].code();
        shown += c == ostrale::character::tag_open ? U'{' : c == ostrale::character::tag_close ? U'}' : char32_t(c);
    }
    return codec_test::utf8(shown);
}

std::vector<std::string> lookup_all(const ostrale::dictionary& dictionary, const std::string& word) {
    ostrale::suballocator arena(1024, 2.0f);
    ostrale::sequence<ostrale::text> results(arena);
    results.push_back(ostrale::text());  // the caller's own element after the results
    // With one element in the sequence, begin() is that element, so the lookup has to put its
    // results in front of it.
    ostrale::sequence<ostrale::text>::iterator where = results.begin();
    std::vector<ostrale::character> characters;
    owned_text owned(word);
    ostrale::text decoded = owned;
    for (ostrale::uint i = 0; i < decoded.length(); ++i) {
        ostrale::uint c = decoded.characters()[i].code();
        characters.push_back(c == '{' ? ostrale::character::tag_open : c == '}' ? ostrale::character::tag_close : c);
    }
    ostrale::text key(characters.data(), static_cast<ostrale::uint>(characters.size()));
    ostrale::sequence<ostrale::text>::iterator first = dictionary.lookup(key, where, arena);
    std::vector<std::string> out;
    for (ostrale::sequence<ostrale::text>::iterator i = first; i != where; ++i) {
        // A range that does not meet the caller's position fails here and stops, rather than
        // running past the end of the sequence.
        EXPECT_NE(i, results.end()) << "the results do not end at the caller's position";
        if (i == results.end()) break;
        out.push_back(readable(*i));
    }
    // The two sides differ just when the loop broke off before reading a result.
    EXPECT_EQ(first == where, out.empty());
    EXPECT_EQ(first, results.begin()) << "the results do not start the sequence";
    return out;
}

bool is_item_check(const char* text) {
    // Two ways of matching: the first text may stand anywhere in the message, the second has to be
    // the whole of it.
    return std::strstr(text, "in client-dictionary") != nullptr ||
           std::strcmp(text, "assertion failed (n < character_count) in ../common/inc/ostrale-text") == 0;
}

}  // namespace ostrale_test
