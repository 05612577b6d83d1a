#include "analysis_locale.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cjk_engine_fixture.h"
#include "fsm_writer.h"
#include "hmm_fixture.h"

namespace {

std::string source_dir() { return std::string(OSTRALE_SOURCE_DIR) + "/tests/data/analysis-locale/"; }

}  // namespace

std::string AnalysisLocale::Source(const std::string& name) {
    std::ifstream in(source_dir() + name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + source_dir() + name);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Determiner, adjective, noun, verb, preposition, sentence end, other
// punctuation, pronoun. A determiner leads to an adjective or a noun, an adjective
// to a noun, a noun to a verb or punctuation; unlikely steps cost -9.
std::string AnalysisLocale::EnglishModel() {
    ostrale_test::hmm_model m;
    m.tags = {"Dt", "Adj", "Nn", "Vb", "Prep", "Punct-Sent", "Punct", "Pron"};
    m.initial = {-1, -3, -3, -6, -6, -9, -9, -2};
    // Row t: the log-probability of t after Dt, Adj, Nn, Vb, Prep,
    // Punct-Sent, Punct, Pron.
    m.transitions = {
        {-9, -9, -6, -2, -1, -1, -2, -6},  // Dt
        {-2, -4, -9, -4, -4, -3, -4, -6},  // Adj
        {-1, -1, -5, -3, -2, -2, -2, -6},  // Nn
        {-9, -9, -1, -9, -9, -5, -5, -1},  // Vb
        {-9, -9, -4, -2, -9, -9, -6, -6},  // Prep
        {-9, -9, -2, -3, -9, -9, -9, -3},  // Punct-Sent
        {-9, -9, -2, -4, -9, -9, -9, -3},  // Punct
        {-9, -9, -9, -3, -3, -1, -1, -9},  // Pron
    };
    m.add_class({{"Dt", -1}});
    m.add_class({{"Adj", -1}});
    m.add_class({{"Nn", -1}});
    m.add_class({{"Nn", -3}, {"Vb", -2}});
    m.add_class({{"Vb", -1}});
    m.add_class({{"Prep", -1}});
    m.add_class({{"Punct-Sent", -1}});
    m.add_class({{"Punct", -1}});
    m.add_class({{"Pron", -1}});
    return m.build();
}

AnalysisLocale::AnalysisLocale() {
    ::mkdir((tmp_.dir() + "zoz").c_str(), 0755);
    ::mkdir((tmp_.dir() + "ostdata").c_str(), 0755);
    for (const auto& entry : std::filesystem::directory_iterator(source_dir())) {
        const std::string name = entry.path().filename().string();
        if (name == "README") continue;
        const std::string text = Source(name);
        const std::string suffix = ".fsm";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            std::istringstream in(text);
            PutData(name.substr(0, name.size() - suffix.size()), ostrale_fsm::compile_fsm_source(in));
        } else {
            PutData(name, text);
        }
    }
    PutData("english-std.hmm", EnglishModel());
    // Japanese: the CJK engine's tiny data set; the configurations shared
    // with English stay the ones above.
    // Its bunsetsu machine cuts the two sentences below into words:
    // 東京都に住。 and 京都に住。
    const ostrale_test::cjk_machines words = {
        {{"<^Nn+U><^Case+G><^Nn+G><^Punct-Sent><^EOS>", "<^Nn+U><^Case+G>|<^Nn+G>|<^Punct-Sent>|<^EOS>"},
         {"<^Nn+G><^Case+G><^Nn+G><^Punct-Sent><^EOS>", "<^Nn+G><^Case+G>|<^Nn+G>|<^Punct-Sent>|<^EOS>"}},
        {},
        {},
        {},
    };
    ostrale_test::cjk_engine_data japanese("japanese", words);
    for (const auto& entry : std::filesystem::directory_iterator(japanese.dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("japanese-", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        PutData(name, all.str());
    }
    // The client dictionary the CJK configuration joins to its lexicons:
    // empty.
    PutData("japanese-std.sample-cd", "");
}

void AnalysisLocale::PutData(const std::string& name, const std::string& content) const {
    tmp_.Write("ostdata/" + name, content);
}

void AnalysisLocale::RemoveData(const std::string& name) const {
    std::remove((tmp_.dir() + "ostdata/" + name).c_str());
}
