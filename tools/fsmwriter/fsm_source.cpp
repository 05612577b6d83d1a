// The text form of the writer's input: entries one per line, in UTF-8.
#include <istream>

#include "fsm_writer.h"

namespace ostrale_fsm {

namespace {

// Leaves v untouched when c is no hexadecimal digit, so a caller must test the result before it
// reads v. Both cases are accepted: 'b' and 'B' give 11.
bool hex_value(char c, unsigned& v) {
    if (c >= '0' && c <= '9')
        v = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f')
        v = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        v = unsigned(c - 'A' + 10);
    else
        return false;
    return true;
}

// The UTF-8 characters of a line; malformed bytes are refused.
std::u32string decode(const std::string& s, unsigned line) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // n counts the continuation bytes after the lead byte, and least is the smallest code
        // point that needs a sequence of that length.
        unsigned n;
        char32_t c, least;
        if (b < 0x80) {
            n = 0, c = b, least = 0;
        } else if ((b & 0xE0) == 0xC0) {
            n = 1, c = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2, c = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3, c = b & 0x07, least = 0x10000;
        } else {
            // Reached by a continuation byte in lead position (0x80 to 0xBF) and by 0xF8 and
            // above.
            throw fsm_write_error(line, "the line is not UTF-8");
        }
        for (unsigned j = 1; j <= n; ++j) {
            if (i + j >= s.size()) throw fsm_write_error(line, "the line is not UTF-8");
            unsigned char t = static_cast<unsigned char>(s[i + j]);
            if ((t & 0xC0) != 0x80) throw fsm_write_error(line, "the line is not UTF-8");
            // Each continuation byte adds six bits: C3 A9 starts with c = 3 and gives (3 << 6) |
            // 0x29 = 0xE9.
            c = (c << 6) | (t & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past the Unicode range. C0 80 decodes to
        // 0, which is below its least of 0x80, so a character has just one accepted spelling.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            throw fsm_write_error(line, "the line is not UTF-8");
        out += c;
        i += n + 1;
    }
    return out;
}

// Notation over characters: tags in angle brackets, backslash escapes.
std::u32string notation(const std::u32string& in, unsigned line) {
    std::u32string out;
    bool in_tag = false;
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c == '\\') {
            if (++i == in.size()) throw fsm_write_error(line, "a backslash ends the text");
            c = in[i];
            if (c == 't') {
                c = '\t';
            } else if (c == 's') {
                c = ' ';
            } else if (c == 'u' || c == 'U') {
                size_t digits = c == 'u' ? 4 : 8;
                // i stands on the 'u', so the last digit is at i + digits and must still lie
                // inside the text.
                if (i + digits >= in.size())
                    throw fsm_write_error(line, "a \\u escape needs its hexadecimal digits");
                char32_t v = 0;
                for (size_t j = 1; j <= digits; ++j) {
                    unsigned d;
                    // The range test must come before the cast: cut to eight bits, U+0130 would
                    // become 0x30 and pass for the digit '0'.
                    if (in[i + j] > 0x7F || !hex_value(static_cast<char>(in[i + j]), d))
                        throw fsm_write_error(line, "a \\u escape needs its hexadecimal digits");
                    v = (v << 4) | d;
                }
                // Stops on the last digit; the loop's own ++i then moves past it.
                i += digits;
                c = v;
            }
            out += c;
        } else if (c == '<' && !in_tag) {
            in_tag = true;
            out += tag_open;
        } else if (c == '>' && in_tag) {
            in_tag = false;
            out += tag_close;
        } else if (c == '<' || c == '>') {
            throw fsm_write_error(line, c == '<' ? "a tag opens inside a tag" : "a '>' stands outside a tag (write \\>)");
        } else {
            out += c;
        }
    }
    if (in_tag) throw fsm_write_error(line, "a tag is not closed");
    return out;
}

// Runs of blanks count as one separator, so no empty field is returned. Fields are cut before
// notation() reads them, so a blank within a tag name must be written \s.
std::vector<std::u32string> split_blanks(const std::u32string& s) {
    std::vector<std::u32string> out;
    std::u32string cur;
    for (char32_t c : s) {
        if (c == ' ' || c == '\t') {
            if (!cur.empty()) out.push_back(cur), cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// For comparing with ASCII keywords only: other characters turn into '?', which occurs in no
// directive, kind or machine name.
std::string narrow(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A tag of a tag list, bare or in angle brackets.
std::u32string tag_name(const std::u32string& field, unsigned line) {
    std::u32string t = notation(field, line);
    if (t.size() >= 2 && t.front() == tag_open && t.back() == tag_close) t = t.substr(1, t.size() - 2);
    for (char32_t c : t)
        if (c == tag_open || c == tag_close) throw fsm_write_error(line, "a tag list holds a text that is not one tag");
    return t;
}

}  // namespace

std::u32string fsm_text(const std::string& text, unsigned line) { return notation(decode(text, line), line); }

// Entries are collected in the writer, and the index is built only after the last line, so an
// error anywhere yields no index. One %kind line must precede the first entry.
std::string compile_fsm_source(std::istream& source, fsm_build_info* info) {
    std::unique_ptr<fsm_writer> writer;
    // Entries before any %machine line go to machine 12, the analyzer. A %machine line holds for
    // all entries up to the next one and may stand before %kind.
    unsigned start = 12, line = 0;
    std::string raw;
    while (std::getline(source, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // Decoding comes before the comment test, so comments must be valid UTF-8 as well.
        std::u32string l = decode(raw, line);
        if (l.empty() || l[0] == '#') continue;
        if (l[0] == '%') {
            std::vector<std::u32string> words = split_blanks(l.substr(1));
            std::string directive = words.empty() ? "" : narrow(words[0]);
            // With any other number of words the value stays empty, which leads to the directive
            // error below.
            std::string value = words.size() == 2 ? narrow(words[1]) : "";
            if (directive == "kind" && !value.empty()) {
                if (writer) throw fsm_write_error(line, "the kind of the index is already given");
                if (value == "acceptor")
                    writer.reset(new fsm_writer(fsm_kind::acceptor));
                else if (value == "transducer")
                    writer.reset(new fsm_writer(fsm_kind::transducer));
                else if (value == "grouper")
                    writer.reset(new fsm_writer(fsm_kind::grouper));
                else
                    throw fsm_write_error(line, "the kind \"" + value + "\" is none of acceptor, transducer, grouper");
            } else if (directive == "machine" && !value.empty()) {
                // Takes a listed name or a decimal code from 1 to 254; 255 is the answer for
                // anything else.
                start = start_code_of(value);
                if (start == 255) throw fsm_write_error(line, "\"" + value + "\" names no start state");
            } else {
                throw fsm_write_error(line, "a directive is \"%kind KIND\" or \"%machine NAME\"");
            }
            continue;
        }
        if (!writer) throw fsm_write_error(line, "an entry comes before the \"%kind\" line");
        switch (writer->kind()) {
        case fsm_kind::acceptor: {
            // The search runs on the raw line, so a \t escape in the word does not separate.
            // Further TABs merely divide tags.
            size_t tab = l.find('\t');
            if (tab == std::u32string::npos) throw fsm_write_error(line, "a TAB must separate the word from its tags");
            std::vector<std::u32string> tags;
            for (const std::u32string& t : split_blanks(l.substr(tab + 1))) tags.push_back(tag_name(t, line));
            writer->add_word(start, notation(l.substr(0, tab), line), tags, line);
            break;
        }
        case fsm_kind::transducer: {
            // Either side may be empty, but the TAB must be there, and a TAB within a text has to
            // be written \t.
            size_t tab = l.find('\t');
            if (tab == std::u32string::npos || l.find('\t', tab + 1) != std::u32string::npos)
                throw fsm_write_error(line, "one TAB must separate the upper text from the lower");
            writer->add_pair(start, notation(l.substr(0, tab), line), notation(l.substr(tab + 1), line), line);
            break;
        }
        case fsm_kind::grouper: {
            std::vector<std::u32string> words = split_blanks(l);
            std::vector<std::u32string> pattern;
            size_t i = 0;
            for (; i < words.size() && words[i] != U"=>"; ++i) pattern.push_back(tag_name(words[i], line));
            // Covers both a missing arrow, where i equals words.size(), and an arrow with nothing
            // after it.
            if (i + 1 >= words.size()) throw fsm_write_error(line, "a pattern is \"TAG ... => TYPE\"");
            std::u32string type = tag_name(words[i + 1], line);
            std::vector<grouper_context> contexts;
            // Skips the arrow and the type. In "A B => T LEFT C" the arrow is word 2, so
            // conditions start at word 4.
            for (i += 2; i < words.size(); ++i) {
                const std::u32string& w = words[i];
                // Keywords are compared before brackets are removed, so a tag named LEFT can be
                // given as <LEFT>.
                if (w == U"LEFT" || w == U"RIGHT" || w == U"LEFT-NOT" || w == U"RIGHT-NOT") {
                    context_side side = w == U"LEFT"       ? context_side::left
                                        : w == U"RIGHT"    ? context_side::right
                                        : w == U"LEFT-NOT" ? context_side::left_not
                                                           : context_side::right_not;
                    contexts.push_back({side, {}});
                } else if (contexts.empty()) {
                    throw fsm_write_error(line, "after the type come LEFT, RIGHT, LEFT-NOT or RIGHT-NOT conditions");
                } else {
                    // Tags join the latest condition in written order; add_pattern reverses those
                    // of left contexts and refuses a condition without tags.
                    contexts.back().tags.push_back(tag_name(w, line));
                }
            }
            writer->add_pattern(start, pattern, type, contexts, line);
            break;
        }
        }
    }
    // For an empty source line is still 0, and the message then carries no line number.
    if (!writer) throw fsm_write_error(line, "the source has no \"%kind\" line");
    return writer->build(info);
}

}  // namespace ostrale_fsm
