// Failures raised while a data file is read name the file. A load failure
// carries it as its identification, and so do the end of a data file's
// stream (end_of_data_file) and a check on its contents (data_file_check);
// readers whose texts name the file as well add it after their own text.
#ifndef OSTRALE_FILE_FAILURE_H
#define OSTRALE_FILE_FAILURE_H

#include <string>

#include "ostrale-failure.h"

namespace ostrale {

// The text followed by the file: "TEXT, file "PATH"".
inline std::string naming_file(const char* text, const char* identification) {
    return std::string(text) + ", file \"" + (identification ? identification : "") + "\"";
}

// An internal check that failed on a file's contents: the check's own text,
// with the file as its identification. Still an internal_assertion_failure
// to its callers.
class data_file_check : public internal_assertion_failure {
public:
    data_file_check(const char* check, const char* identification)
        : internal_assertion_failure(""),
          s_check(check ? check : ""),
          s_identification(identification ? identification : "") {}
    const char* what() const noexcept override { return s_check.c_str(); }
    const char* identification() const noexcept { return s_identification.c_str(); }

private:
    std::string s_check;
    std::string s_identification;
};

// The same, for readers whose check texts name the file as well:
// "TEXT, file "PATH"".
class file_check_failure : public data_file_check {
public:
    file_check_failure(const char* check, const char* identification)
        : data_file_check(check, identification), s_text(naming_file(check, identification)) {}
    const char* what() const noexcept override { return s_text.c_str(); }

private:
    std::string s_text;
};

}  // namespace ostrale

#endif
