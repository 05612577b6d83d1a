// Driver entry, locale set-up and tear-down, and the small services every
// driver part uses (log file, ASCII-case comparison).
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>

#include <atomic>

#include "zoz-state.h"

PelErrorFunc glb_msgFnc = nullptr;
void* glb_msgArg = nullptr;
ostrale::platform* glb_Platform = nullptr;
ostrale::file_accessor* glb_Resources = nullptr;
int glb_Platform_cnt = 0;
int __zoz_debug = 0;

namespace {
// Writes since the log file last wrapped, shared by every locale.  Atomic so
// that locales logging from several threads do not race on it.
std::atomic<int> g_logWrites{0};
}  // namespace

void LogMsg(FILE* file, const char* text) {
  if (!file || !text || !*text) return;
  if (g_logWrites.load() > 1000) {
    // Wrap: overwrite from the start, without truncating.
    g_logWrites.store(0);
    fseek(file, 0, SEEK_SET);
    fflush(file);
  }
  ++g_logWrites;
  fprintf(file, "%s", text);
  fflush(file);
}

void LogMsgf(FILE* file, const char* format, ...) {
  if (!file) return;
  char line[4096];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  LogMsg(file, line);
}

int StrSame(const uchar* a, const uchar* b) {
  if (!a || !b) return a == b;
  for (; *a && *b; ++a, ++b) {
    if (*a == *b) continue;
    if (*a < 0x80 && *b < 0x80 && tolower(*a) == tolower(*b)) continue;
    return 0;
  }
  return *a == *b;
}
