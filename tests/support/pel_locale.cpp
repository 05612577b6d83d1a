/*
 * Fills the engine's C records with pointers into strings the locale object owns, and turns
 * reports and tokens into plain values a test can compare.
 */
#include "pel_locale.h"

#include <stdio.h>

PelLocale::PelLocale(const std::string& directory, const std::string& language,
                     const std::string& options, const std::string& second)
    : directory_(directory), language_(language), options_(options),
      second_(second) {
  // The records point into this object's own strings, so get() is good only while the object
  // lives, and a copy would point into the original.
  directoryRec_.text = directory_.c_str();
  optionRec_.text = options_.c_str();
  languageRec_.language = language_.c_str();
  languageRec_.secondLanguage = second_.c_str();
  locale_.languageRec = &languageRec_;
  locale_.optionRec = &optionRec_;
  locale_.directoryRec = &directoryRec_;
}

std::string ShippedLocaleDir() { return std::string(OSTRALE_SOURCE_DIR) + "/locale"; }

std::vector<PelReport>& PelReports() {
  static std::vector<PelReport> reports;
  return reports;
}

// A null text is stored as an empty string, since std::string cannot be built from null.
void PelRecordReport(void*, int level, const char* text) {
  PelReports().push_back({level, text ? text : ""});
}

std::string DescribeToken(const _PelToken& t) {
  char head[96];
  snprintf(head, sizeof head, "%d pos=%u len=%u mark=%u noidx=%u attr=%u ",
           t.kind, t.position, t.length, t.mark, t.noIndex, t.attribute);
  std::string s = head;
  if (t.text) s += reinterpret_cast<const char*>(t.text);
  return s;
}
