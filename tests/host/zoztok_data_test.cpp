// zoztok over the locale directory the build writes (build/locale): its
// default when it exists. Skipped, saying why, when the build made no data directory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "zoz_tempdir.h"

namespace {

const std::string kZoztok = std::string(OSTRALE_BINARY_DIR) + "/zoztok";
const std::string kBuilt = std::string(OSTRALE_BINARY_DIR) + "/locale";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool built() {
    struct stat st;
    return stat((kBuilt + "/ostdata/std.list-item").c_str(), &st) == 0;
}

struct ZoztokRun {
    int status;
    std::string out, err;
};

ZoztokRun zoztok(const std::string& args, const std::string& input) {
    ZozTempDir tmp;
    std::string in = tmp.Write("in", input);
    int rc = system((kZoztok + " " + args + " < " + in + " > " + tmp.dir() + "out 2> " + tmp.dir() + "err").c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file(tmp.dir() + "out"), read_file(tmp.dir() + "err")};
}

TEST(ZoztokData, OpensTheBuiltDirectoryByDefault) {
    if (!built()) GTEST_SKIP() << "the build wrote no locale data (OSTRALE_DATA is off)";
    ZoztokRun help = zoztok("--help", "");
    ASSERT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("The default locale directory: " + kBuilt + "\n")) << help.out;
    // Opening it reads the generator's files: a damaged one fails here.
    ZoztokRun r = zoztok("-", "A short text.\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
}

}  // namespace
