// Runs the build's ostdata command as a user would, for the command-line
// tests of the data compilers: what it prints goes to the files "out" and
// "err" of a scratch directory.
#ifndef OSTDATA_RUN_H
#define OSTDATA_RUN_H

#include <string>

#include "zoz_tempdir.h"

class OstdataRun {
public:
    explicit OstdataRun(const ZozTempDir& dir) : dir_(dir) {}

    // The exit status of "ostdata ARGS" (the arguments quoted for the shell).
    int operator()(const std::string& args) const;
    // A file of the scratch directory, "out" and "err" among them; empty
    // when it cannot be read.
    std::string read(const std::string& name) const;

private:
    const ZozTempDir& dir_;
};

#endif
