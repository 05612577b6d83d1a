// A locale directory for the analysis path: the tiny English data of
// tests/data/analysis-locale written out into a scratch directory, its
// finite-state sources compiled by the index writer and its part-of-speech
// model written from a table.
#ifndef TESTS_SUPPORT_ANALYSIS_LOCALE_H
#define TESTS_SUPPORT_ANALYSIS_LOCALE_H

#include <string>

#include "zoz_tempdir.h"

class AnalysisLocale {
public:
    // Writes the whole directory; throws std::runtime_error when a source
    // cannot be read or compiled.
    AnalysisLocale();

    // The locale directory as the engine gives it (no trailing slash).
    std::string dir() const { return tmp_.dir().substr(0, tmp_.dir().size() - 1); }
    // Replaces (or adds) a file of the kit's data directory.
    void PutData(const std::string& name, const std::string& content) const;
    void RemoveData(const std::string& name) const;

    // The part-of-speech model file of the English data.
    static std::string EnglishModel();
    // The source text of a file of tests/data/analysis-locale.
    static std::string Source(const std::string& name);

private:
    ZozTempDir tmp_;
};

#endif
