/*
 * Opens and maps data files, turning failures into exceptions, and reads S-expressions from a
 * stream into cells. The reader works by recursive descent with one character of pushback:
 * read_main looks at the next character and hands over to the list or the atom reader, and the
 * list reader calls read_main for each element. Cells and atom texts come from the parser's arena,
 * while the current token and the print buffer are shared state that later calls overwrite or
 * extend. A caller tests cha_s_feof before each s_read_main, since running out of input there is a
 * syntax failure.
 */
#include "cha-itool.h"

#include "ostrale-file-access.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace ostrale {

namespace {

std::string quoted_path(const char* prefix, const char* path) {
    return std::string(prefix) + "\"" + (path ? path : "") + "\"";
}

}  // namespace

FILE* cha_fopen(const char* path, const char* mode) {
    FILE* file = nullptr;
    if (path && mode) {
        // Plain reading goes through open_data_file; modes that write, including "r+", use fopen
        // directly.
        if (mode[0] == 'r' && !std::strchr(mode, '+')) {
            int fd = open_data_file(path);
            if (fd >= 0) {
                file = ::fdopen(fd, mode);
                // A failed fdopen does not take over the descriptor, so it is closed here.
                if (!file) ::close(fd);
            }
        } else {
            file = std::fopen(path, mode);
        }
    }
    if (!file) {
        std::string text = std::string("file: ") + (path ? path : "") + " could not be opened";
        throw resource_load_failure(text.c_str(), path);
    }
    return file;
}

long cha_mmap_file(const char* path, void** address) {
    struct stat status;
    const int fd = open_data_file(path, &status);
    if (fd < 0) {
        // A special file opens but is no file to map.
        if (path && ::stat(path, &status) == 0 && !S_ISREG(status.st_mode))
            throw resource_load_failure(quoted_path("Could not map file ", path).c_str(), path);
        throw resource_load_failure(quoted_path("Could not open file ", path).c_str(), path);
    }
    const long length = static_cast<long>(status.st_size);
    // mmap refuses a length of zero, so an empty file is sent straight to the failure below.
    void* mapped = length > 0 ? ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd, 0)
                              : MAP_FAILED;
    ::close(fd);
    // Tested after the close, so a failed mapping leaves no descriptor open; a successful one
    // stays valid without it.
    if (mapped == MAP_FAILED) throw resource_load_failure(quoted_path("Could not map file ", path).c_str(), path);
    *address = mapped;
    return length;
}

void cha_munmap_file(void* address, long length) {
    // The length must be the one cha_mmap_file returned.
    if (address && length > 0) ::munmap(address, static_cast<size_t>(length));
}

void* cha_malloc(size_t size) {
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

// --- the S-expression reader -------------------------------------------------

lisp_parser::lisp_parser(const char* file_name) : s_arena(1024, 2.0f), s_print_length(0), s_file_name(file_name) {
    s_print_buffer[0] = '\0';
}

void lisp_parser::fail(const char* message) const { throw resource_wrong_syntax(message, s_file_name); }

void lisp_parser::premature_end() const { fail("premature end of file or string\n"); }

bool lisp_parser::dividing_code_p(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '(' || c == ')' || c == ';';
}

// Skips blanks, then consumes the character on a hit but puts it back on a miss. Callers looking
// for one character pass it twice.
lisp_parser::look lisp_parser::ifnextchar2(FILE* stream, int wanted, int second) {
    int c;
    do {
        c = std::getc(stream);
    } while (c == ' ' || c == '\t' || c == '\n');
    if (c == EOF) return end;
    if (c == wanted || c == second) return hit;
    std::ungetc(c, stream);
    return miss;
}

lisp_parser::look lisp_parser::skip_comment(FILE* stream) {
    for (;;) {
        look l = ifnextchar2(stream, ';', ';');
        if (l != hit) return l;
        int c;
        do {
            c = std::getc(stream);
        } while (c != '\n' && c != EOF);
        if (c == EOF) return end;
    }
}

bool lisp_parser::cha_s_feof(FILE* stream) {
    if (skip_comment(stream) == end) return true;
    int c;
    do {
        c = std::getc(stream);
    } while (c == '\n' || c == ' ' || c == '\t');
    if (c == EOF) return true;
    std::ungetc(c, stream);
    return false;
}

_cell* lisp_parser::s_read_main(FILE* stream) { return read_main(stream, 0); }

_cell* lisp_parser::read_main(FILE* stream, uint depth) {
    // A comment in front of a list must be gone by now, because a ';' leads to the atom reader.
    // The list reader skips comments before each element, and cha_s_feof does so for outside
    // callers.
    switch (ifnextchar2(stream, '(', '(')) {
    case hit:
        return s_read_car(stream, depth + 1);
    case end:
        // Throws, so control does not run on into the next case.
        premature_end();
    case miss:
        break;
    }
    return s_read_atom(stream);
}

// The elements of a list after its opening parenthesis. The chain is built
// in a loop; only nested lists recurse.
_cell* lisp_parser::s_read_car(FILE* stream, uint depth) {
    // The outermost list has depth 1, so 512 nested lists are read and the 513th is refused.
    if (depth > max_depth) fail("lists nested too deeply");
    _cell* head = nullptr;
    _cell** tail = &head;
    for (;;) {
        skip_comment(stream);
        look l = ifnextchar2(stream, ')', ')');
        if (l == hit) return head;
        if (l == end) premature_end();
        _cell* cell = static_cast<_cell*>(s_arena.allocate(sizeof(_cell)));
        cell->kind = _cell::list;
        cell->first = nullptr;
        cell->rest = nullptr;
        *tail = cell;
        // Tail is the slot where the next cell goes, so elements keep file order without a search
        // for the end.
        tail = &cell->rest;
        // The cell exists before its element is read, so NIL keeps its place: "(a NIL b)" gives
        // three cells, the second with a null first.
        cell->first = read_main(stream, depth);
    }
}

_cell* lisp_parser::s_read_atom(FILE* stream) {
    skip_comment(stream);
    if (!myscanf(stream)) premature_end();
    // The quotes are gone from the token by now, so a quoted NIL gives null as well.
    if (s_token == "NIL") return nullptr;
    _cell* cell = static_cast<_cell*>(s_arena.allocate(sizeof(_cell)));
    cell->kind = _cell::atom;
    // The next token overwrites s_token, so the cell needs its own copy.
    cell->first = lisp_strdup(s_token.c_str());
    cell->rest = nullptr;
    return cell;
}

bool lisp_parser::myscanf(FILE* stream) {
    s_token.clear();
    int c = std::getc(stream);
    if (c == EOF) return false;
    const int quote = (c == '"' || c == '\'') ? c : 0;
    if (!quote) std::ungetc(c, stream);
    for (;;) {
        c = std::getc(stream);
        // The end of the file completes a bare token but not a quoted one.
        if (c == EOF) return !quote && !s_token.empty();
        if (quote && c == quote) return true;
        if (!quote && dividing_code_p(c)) {
            // The divider goes back because it may be the ')' that the list reader is waiting for.
            std::ungetc(c, stream);
            return !s_token.empty();
        }
        // Within single quotes a backslash is an ordinary character. Elsewhere it gives a tab for
        // t, a newline for n, and otherwise the next character itself, so a bare token can hold a
        // parenthesis.
        if (c == '\\' && quote != '\'') {
            int escaped = std::getc(stream);
            if (escaped == EOF) return false;
            s_token += static_cast<char>(escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped);
            continue;
        }
        s_token += static_cast<char>(c);
        if (c & 0x80) {
            // A lead byte takes its follower along unexamined.
            int trail = std::getc(stream);
            if (trail == EOF) return !quote;
            s_token += static_cast<char>(trail);
        }
    }
}

_cell* lisp_parser::cha_car(_cell* cell) {
    // Null is the empty list, so stepping past the end of a list gives null again; only an atom is
    // refused.
    if (!cell) return nullptr;
    if (cell->kind != _cell::list) fail_with_cell(cell, " is not list ");
    return static_cast<_cell*>(cell->first);
}

_cell* lisp_parser::cha_cdr(_cell* cell) {
    if (!cell) return nullptr;
    if (cell->kind != _cell::list) fail_with_cell(cell, " is not list ");
    return cell->rest;
}

char* lisp_parser::cha_s_atom(_cell* cell) {
    // Null is refused here, with the message "NIL is not an atom ".
    if (!cell || cell->kind != _cell::atom) fail_with_cell(cell, " is not an atom ");
    return static_cast<char*>(cell->first);
}

void lisp_parser::fail_with_cell(_cell* cell, const char* suffix) {
    // s_tostr_main appends, so earlier text would otherwise end up in the message.
    reset_print_buffer();
    std::string message = s_tostr_main(cell);
    message += suffix;
    fail(message.c_str());
}

char* lisp_parser::lisp_strdup(const char* s) {
    const size_t n = std::strlen(s);
    if (n >= 0xFFFFFFFFu) throw std::bad_alloc();
    char* copy = static_cast<char*>(s_arena.allocate(static_cast<uint>(n + 1)));
    std::memcpy(copy, s, n + 1);
    return copy;
}

void lisp_parser::append(const char* piece) {
    if (s_print_length >= print_buffer_size) return;
    const size_t n = std::strlen(piece);
    // The copy includes the terminating zero, so the buffer stays a valid string. At length 8190 a
    // piece of one byte still fits and one of two does not.
    if (s_print_length + n < print_buffer_size) {
        std::memcpy(s_print_buffer + s_print_length, piece, n + 1);
        s_print_length += static_cast<uint>(n);
    } else {
        // Full: the text stays cut after the last whole piece.
        s_print_length = print_buffer_size;
    }
}

char* lisp_parser::s_tostr_main(_cell* cell) {
    print_cell(cell, 0);
    return s_print_buffer;
}

void lisp_parser::print_cell(_cell* cell, uint depth) {
    if (!cell) {
        append("NIL");
    } else if (cell->kind == _cell::atom) {
        append(static_cast<const char*>(cell->first));
    } else if (cell->kind == _cell::list) {
        // Guards the stack, since printing recurses into each element; the rest of a chain is
        // handled by a loop.
        if (depth > max_depth) {
            append("...");
            return;
        }
        append("(");
        print_cell(static_cast<_cell*>(cell->first), depth + 1);
        s_tostr_cdr(cell->rest, depth + 1);
        append(")");
    } else {
        append("INVALID_CELL");
    }
}

void lisp_parser::s_tostr_cdr(_cell* cell, uint depth) {
    for (; cell && cell->kind == _cell::list; cell = cell->rest) {
        append(" ");
        print_cell(static_cast<_cell*>(cell->first), depth);
    }
}

}  // namespace ostrale
