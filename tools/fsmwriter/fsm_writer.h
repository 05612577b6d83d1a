// Writes compiled finite-state index files: strict acceptors of words with
// their tags, transducers of (upper, lower) pairs, and grouper machines of
// tag patterns. The writer computes the alphabet and its symbol coding from
// its input, shares common suffixes (the machine is minimal and acyclic) and
// picks the short or long address form by the machine's size. It stands
// alone: it uses nothing of the kit, so a misreading of the format in the
// kit's reader cannot hide behind the same misreading here.
//
// Texts are sequences of characters; a tag inside a text is its name
// between tag_open and tag_close, as the kit's lookups spell it.
//
// Source notation (fsm_text, compile_fsm_source):
//   - a tag is written <NAME>; a backslash takes the next character as it
//     is (\< \> \\ \# \%), \t is a TAB, \s a blank, \uXXXX and \UXXXXXXXX a
//     character by its code;
//   - a source file holds lines: "# ..." comments, "%kind acceptor",
//     "%kind transducer" or "%kind grouper" (once, before the entries),
//     "%machine NAME" (a start-state name such as analyzer, or a number;
//     the machine of the entries that follow; analyzer until then);
//   - acceptor entry:   word TAB TAG TAG ...        (tags bare or as <TAG>)
//   - transducer entry: upper TAB lower
//   - grouper entry:    TAG TAG ... => TYPE [LEFT TAG ...] [RIGHT TAG ...]
//                       [LEFT-NOT TAG ...] [RIGHT-NOT TAG ...]
//     Left contexts are written in text order (the tags just before the
//     group, left to right). At most two conditions; a second one follows
//     a positive first one, and a negative condition comes last.
#ifndef OSTRALE_TOOLS_FSM_WRITER_H
#define OSTRALE_TOOLS_FSM_WRITER_H

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrale_fsm {

constexpr char32_t tag_open = 0xFFFFFFFEu;
constexpr char32_t tag_close = 0xFFFFFFFFu;

// An input the writer cannot represent; line() is the entry's source line
// (or its running number when none was given), and what() names it.
class fsm_write_error : public std::runtime_error {
public:
    fsm_write_error(unsigned line, const std::string& message);
    unsigned line() const { return s_line; }

private:
    unsigned s_line;
};

enum class fsm_kind { acceptor, transducer, grouper };

enum class context_side { left, right, left_not, right_not };

// One context condition of a grouper pattern.
struct grouper_context {
    context_side side;
    std::vector<std::u32string> tags;  // tag names, in text order
};

// What a build produced.
struct fsm_build_info {
    std::size_t file_bytes = 0, table_bytes = 0, fsm_bytes = 0;
    bool long_form = false;
    unsigned characters = 0, tags = 0, references = 0, shared_lists = 0;
};

// The start-state code of a name ("analyzer" is 12) or of a decimal number;
// 255 when it names none.
unsigned start_code_of(const std::string& name);

class fsm_writer {
public:
    explicit fsm_writer(fsm_kind kind);
    ~fsm_writer();
    fsm_writer(const fsm_writer&) = delete;
    fsm_writer& operator=(const fsm_writer&) = delete;

    fsm_kind kind() const;

    // A word of a strict acceptor and its tags (names without delimiters).
    void add_word(unsigned start, const std::u32string& word, const std::vector<std::u32string>& tags,
                  unsigned line = 0);
    // A pair of a transducer: looking the upper text up gives the lower one.
    void add_pair(unsigned start, const std::u32string& upper, const std::u32string& lower, unsigned line = 0);
    // A grouper pattern: the tags, the group type and its conditions.
    void add_pattern(unsigned start, const std::vector<std::u32string>& tags, const std::u32string& type,
                     const std::vector<grouper_context>& contexts = {}, unsigned line = 0);

    // Writes the long address form even for a machine the short form
    // could address (large machines take it by themselves).
    void use_long_form() { s_long_form = true; }

    // The bytes of the index file. Throws fsm_write_error, having written
    // nothing, when the input cannot be represented.
    std::string build(fsm_build_info* info = nullptr) const;

private:
    struct impl;
    std::unique_ptr<impl> s;
    bool s_long_form = false;
};

// A text in source notation as characters.
std::u32string fsm_text(const std::string& notation, unsigned line = 0);

// Compiles a source file's text into index file bytes.
std::string compile_fsm_source(std::istream& source, fsm_build_info* info = nullptr);

}  // namespace ostrale_fsm

#endif
