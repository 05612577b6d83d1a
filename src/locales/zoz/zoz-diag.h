// Diagnostics hooks of the driver: the per-locale record the crash-dump
// callback reads, error reports to the engine and the gate on log lines.
#ifndef ZOZ_DIAG_H
#define ZOZ_DIAG_H

#include "zdiag.h"
#include "zoz-state.h"

// What the locale is busy with; owns none of its texts.
struct _LocaleDiagStruct {
  const char* function;  // driver function being processed, or null
  const uchar* buffer;   // buffer being processed, may be null
  const char* language;  // language of that buffer, may be null
  const char* message;   // free message, or null
};

// The driver's package number with the diagnostics library.
#define ZOZ_DIAG_PACKAGE 34
// Level of every driver log line.
#define ZOZ_DIAG_LEVEL 2

// Inline: every stemmed word enters the record twice.
inline void UTF8_DiagEnter(_LocaleDiagStruct* diag, const char* function,
                           const uchar* buffer, const char* language) {
  if (!diag) return;
  diag->function = function;
  diag->buffer = buffer;
  diag->language = language;
  diag->message = nullptr;
}
void UTF8_DiagSetMessage(_LocaleDiagStruct* diag, const char* message);
// The record names no function (and so the dump reads none of its texts).
void UTF8_DiagExit(_LocaleDiagStruct* diag);
// The record names nothing at all: for a call that failed, whose texts are
// the caller's and may go as soon as it returns.
void UTF8_DiagClear(_LocaleDiagStruct* diag);

// Enters the record for the length of a scope and puts back what it named
// before, so that the record never points at a text that has gone (the
// scope's texts must live as long as the scope, or until Leave).
class DiagScope {
 public:
  DiagScope(_LocaleDiagStruct* diag, const char* function, const uchar* buffer,
            const char* language)
      : diag_(diag) {
    if (diag_) saved_ = *diag_;
    UTF8_DiagEnter(diag_, function, buffer, language);
  }
  DiagScope(const DiagScope&) = delete;
  DiagScope& operator=(const DiagScope&) = delete;
  ~DiagScope() { Leave(); }
  void Leave() {
    if (diag_) *diag_ = saved_;
    diag_ = nullptr;
  }

 private:
  _LocaleDiagStruct* diag_;
  _LocaleDiagStruct saved_{};
};
// Crash-dump callback registered with the diagnostics library.
void UTF8_DiagDumpStatus(ZDiagCallbackRec* rec);

// Reports text to the engine's callback at level 2 and leaves the state's
// diagnostics record; state may be null.
void ReportInternalError(_LocaleDriverState* state, const char* text);
// Hands text to the engine's callback at the given level, when one is set.
void ReportToEngine(int level, const char* text);

// Writes an already formatted line through the diagnostics library when its
// level lets driver lines through.
void UTF8_LogLine(int sourceLine, const char* line);
// Formats (at most 4095 bytes) and logs a line.
void UTF8_LogFormat(int sourceLine, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

#define ZOZ_LOG(...) UTF8_LogFormat(__LINE__, __VA_ARGS__)

#endif
