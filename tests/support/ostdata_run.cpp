/*
 * Hands the command to the shell through system, and reads back the files it was redirected to; a
 * later run overwrites both, so read them first.
 */
#include "ostdata_run.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

int OstdataRun::operator()(const std::string& args) const {
    const std::string ostdata = std::string(OSTRALE_BINARY_DIR) + "/ostdata";
    int rc = system((ostdata + " " + args + " > " + dir_.dir() + "out 2> " + dir_.dir() + "err").c_str());
    // The result is -1 if the shell did not exit normally, for example when a signal ended it.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string OstdataRun::read(const std::string& name) const {
    std::ifstream in(dir_.dir() + name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}
