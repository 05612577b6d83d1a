// The engine's side of a locale for tests: the records it hands the driver,
// built from plain strings, and a record of the reports it receives.
#ifndef PEL_LOCALE_H
#define PEL_LOCALE_H

#include <string>
#include <vector>

#include "pel-records.h"

class PelLocale {
 public:
  PelLocale(const std::string& directory, const std::string& language,
            const std::string& options, const std::string& second = "");
  PelLocale(const PelLocale&) = delete;
  PelLocale& operator=(const PelLocale&) = delete;

  _Locale* get() { return &locale_; }

 private:
  std::string directory_, language_, options_, second_;
  _PelTextRec directoryRec_{}, optionRec_{};
  _PelLanguageRec languageRec_{};
  _Locale locale_{};
};

// The shipped locale directory (holding "zoz" and "ostdata").
std::string ShippedLocaleDir();

struct PelReport {
  int level;
  std::string text;
};

// Reports the engine's error callback received, in order.
std::vector<PelReport>& PelReports();
// An error callback for "ERRFUNC" that appends to PelReports().
void PelRecordReport(void* arg, int level, const char* text);

// One record as text: kind, position, length, flags and text.
std::string DescribeToken(const _PelToken& token);

#endif
