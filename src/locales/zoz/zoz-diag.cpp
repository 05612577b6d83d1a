#include "zoz-diag.h"

#include <stdarg.h>
#include <stdio.h>

void UTF8_DiagSetMessage(_LocaleDiagStruct* diag, const char* message) {
  if (diag) diag->message = message;
}

void UTF8_DiagExit(_LocaleDiagStruct* diag) {
  if (diag) diag->function = nullptr;
}

void UTF8_DiagClear(_LocaleDiagStruct* diag) {
  if (diag) *diag = _LocaleDiagStruct{};
}

void UTF8_DiagDumpStatus(ZDiagCallbackRec* rec) {
  if (!rec || !rec->arg) return;
  const _LocaleDiagStruct* diag = static_cast<_LocaleDiagStruct*>(rec->arg);
  char line[256];
  if (!diag->function) {
    snprintf(line, sizeof line,
             "Some call outside locale is about to dump: %d\n", rec->number);
    ZDiagDumpLog(line);
    return;
  }
  snprintf(line, sizeof line, "Locale module is about to dump: %d\n",
           rec->number);
  ZDiagDumpLog(line);
  snprintf(line, sizeof line, "\t Function name: %s\n", diag->function);
  ZDiagDumpLog(line);
  if (diag->language) {
    snprintf(line, sizeof line, "\t Buffer in language (%s):\t",
             diag->language);
    ZDiagDumpLog(line);
  }
  if (diag->buffer) ZDiagDumpLog(reinterpret_cast<const char*>(diag->buffer));
  ZDiagDumpLog("\tEnd of Buffer\n\t");
  if (diag->message) ZDiagDumpLog(diag->message);
}

void ReportToEngine(int level, const char* text) {
  PelErrorFunc fn = glb_msgFnc;
  if (fn) fn(glb_msgArg, level, text ? text : "");
}

void ReportInternalError(_LocaleDriverState* state, const char* text) {
  char line[1024];
  snprintf(line, sizeof line, "Locale zoz internal message:  %s.\n",
           text ? text : "");
  ReportToEngine(PEL_LEVEL_ERROR, line);
  if (state) UTF8_DiagExit(state->diag);
}

void UTF8_LogLine(int sourceLine, const char* line) {
  if (gDiagInfo.level < ZOZ_DIAG_LEVEL) return;
  ZDiagLock();
  // The line is text, never a format of its own.
  const char* v = diagLogPrintf("%s", line ? line : "");
  ZDiagLogEx(ZOZ_DIAG_PACKAGE, ZOZ_DIAG_LEVEL, "morvel", sourceLine, v);
  ZDiagUnlock();
}

void UTF8_LogFormat(int sourceLine, const char* format, ...) {
  // The gate comes after formatting in the driver's design; checking first
  // only saves the formatting of lines that go nowhere.
  if (gDiagInfo.level < ZOZ_DIAG_LEVEL) return;
  char line[4096];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  UTF8_LogLine(sourceLine, line);
}
