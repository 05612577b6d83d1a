/*
 * Turns a filled segment into strings that a test can compare whole. Text units, markups and
 * language settings each have their own dump, and the first two pass their text through html_text.
 * Markups nest, so their dump is recursive and appends to one shared string. Nothing here changes
 * the segment.
 */
#include "html_segment_dump.h"

#include <cstdio>

namespace ostrale_test {

using namespace ostrale;

std::string html_text(const text& t) {
    std::string out;
    for (uint i = 0; i < t.length(); ++i) {
        uint c = t.characters()[i].code();
        // Only 0x20 to 0x7E pass unchanged, so a line feed becomes <U+000A> and cannot break a
        // unit's line in two. Quotes and brackets are not escaped.
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Eight hex digits with the frame and the ending NUL take 13 bytes, so any 32-bit code
            // fits.
            char hex[16];
            std::snprintf(hex, sizeof hex, "<U+%04X>", c);
            out += hex;
        }
    }
    return out;
}

std::string html_units(const segment_interface& segment) {
    std::string out;
    for (sequence<text_unit>::const_iterator u = segment.first_text_unit(); u != segment.end_text_unit(); ++u) {
        if (!out.empty()) out += "\n";
        // A unit from 3 to 8 with a reference at 2 of length 4 reads: unit [3,8) "hello" ref@2+4.
        out += "unit [" + std::to_string(u->start()) + "," + std::to_string(u->end()) + ") \"" +
               html_text(u->get_text()) + "\"";
        for (sequence<text_unit::text_gap>::const_iterator g = u->first_gap(); g != u->end_gap(); ++g)
            out += std::string(g->flag ? " ref@" : " gap@") + std::to_string(g->position) + "+" +
                   std::to_string(g->length);
    }
    return out;
}

namespace {

// A paragraph holding one bold child might read p[0,3,20]#1"some text"(b[8,11,16]#2). Text pieces
// all come before the children, so the dump does not show how they interleave; the positions do.
void dump_markup(const markup& m, std::string& out) {
    if (m.begins_earlier()) out += "<";
    out += html_text(m.type_name()) + "[" + std::to_string(m.start()) + "," +
           std::to_string(m.s_first_position) + "," + std::to_string(m.end()) + "]#" +
           std::to_string(m.number());
    if (m.continues_later()) out += ">";
    if (m.first_attribute() != m.end_attribute()) {
        out += "{";
        bool first = true;
        for (sequence<markup::attribute_value_pair>::const_iterator a = m.first_attribute(); a != m.end_attribute(); ++a) {
            if (!first) out += " ";
            first = false;
            out += html_text(a->attribute()) + "=" + html_text(a->value());
        }
        out += "}";
    }
    for (sequence<text>::const_iterator t = m.first_text(); t != m.end_text(); ++t) out += "\"" + html_text(*t) + "\"";
    // Attributes and children get their brackets only when there are some, so a bare markup ends
    // after its number.
    if (m.first_markup() != m.end_markup()) {
        out += "(";
        bool first = true;
        for (sequence<markup>::const_iterator c = m.first_markup(); c != m.end_markup(); ++c) {
            if (!first) out += " ";
            first = false;
            dump_markup(*c, out);
        }
        out += ")";
    }
}

}  // namespace

std::string html_markups(const segment_interface& segment) {
    std::string out;
    for (sequence<markup>::const_iterator m = segment.first_markup(); m != segment.end_markup(); ++m) {
        // Each dump contains at least its positions and number, so an empty string here means that
        // no markup has been written yet.
        if (!out.empty()) out += " ";
        dump_markup(*m, out);
    }
    return out;
}

// A segment without language settings gives an empty string; two settings could read
// english[0,12)#1 german[12,30)#2.
std::string html_languages(const segment_interface& segment) {
    std::string out;
    for (sequence<language_setting>::const_iterator l = segment.first_language_setting();
         l != segment.end_language_setting(); ++l) {
        if (!out.empty()) out += " ";
        out += std::string(l->language()) + "[" + std::to_string(l->start()) + "," + std::to_string(l->end()) +
               ")#" + std::to_string(l->number());
    }
    return out;
}

}  // namespace ostrale_test
