// Failures raised while a data file is read name the file. A load failure
// carries it as its identification; the classes without such a field (the
// end of a stream, an internal check) get it after their own text.
#ifndef OSTRALE_FILE_FAILURE_H
#define OSTRALE_FILE_FAILURE_H

#include <string>

#include "ostrale-failure.h"

namespace ostrale {

// The text followed by the file: "TEXT, file "PATH"".
inline std::string naming_file(const char* text, const char* identification) {
    return std::string(text) + ", file \"" + (identification ? identification : "") + "\"";
}

// An internal check that failed on a file's contents: the check's text
// followed by the file. Still an internal_assertion_failure to its callers.
class file_check_failure : public internal_assertion_failure {
public:
    file_check_failure(const char* check, const char* identification)
        : internal_assertion_failure(check), s_text(naming_file(check, identification)) {}
    const char* what() const noexcept override { return s_text.c_str(); }

private:
    std::string s_text;
};

}  // namespace ostrale

#endif
