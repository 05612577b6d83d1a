// zoztok: loads a locale module the way the search engine does and prints
// the token records it hands back for the given texts.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pel-records.h"

namespace {

const char kUsage[] =
    "usage: zoztok [options] [FILE...]\n"
    "Tokenizes each FILE (standard input when none is given) with a locale\n"
    "module and prints one line per token record.\n"
    "\n"
    "  --module PATH    the locale module (default: libzoz.so beside zoztok)\n"
    "  --locale DIR     the locale directory (default: the built one beside\n"
    "                   zoztok when it exists, else the shipped one; the\n"
    "                   last line of this text names it)\n"
    "  --lang CODE      the locale's language (default: en)\n"
    "  --second CODE    the language of mode-2 buffers\n"
    "  --options TEXT   the locale's option text, e.g. \"-no_pos -log\"\n"
    "  --mode N         the tokenize mode handed to TokInit (default: 0)\n"
    "  --buffer BYTES   the size of the buffers handed over (default: 16384)\n"
    "  --threads N      tokenize the files on N threads, one locale each\n"
    "  --json           print JSON lines instead of text columns\n"
    "  --quiet          tokenize, but print only the totals\n"
    "  --help           show this text\n";

struct Options {
  std::string module;
  std::string locale;  // default_locale() when empty
  std::string lang = "en";
  std::string second;
  std::string options;
  uint32_t mode = 0;
  size_t buffer = 16384;
  int threads = 1;
  bool json = false;
  bool quiet = false;
  std::vector<std::string> files;
};

// The driver functions zoztok calls, found by name in the attribute table.
struct Driver {
  PelDriverNewFunc drvNew;
  PelDriverFreeFunc drvFree;
  PelLocaleInitFunc localeInit;
  PelLocaleDestroyFunc localeDestroy;
  PelTokInitFunc tokInit;
  PelTokTokenizeFunc tokTokenize;
  PelTokTokenFreeFunc tokTokenFree;
  PelTokFreeFunc tokFree;
};

std::mutex g_stderr;

void report(void*, int level, const char* text) {
  if (level != PEL_LEVEL_ERROR && level != PEL_LEVEL_BAD_INPUT) return;
  std::lock_guard<std::mutex> hold(g_stderr);
  std::string t = text ? text : "";
  while (!t.empty() && t.back() == '\n') t.pop_back();
  fprintf(stderr, "zoztok: locale report (level %d): %s\n", level, t.c_str());
}

bool find_attribute(const PelAttrWord* table, const char* name,
                    PelAttrWord& value) {
  for (const PelAttrWord* p = table + 1; *p; p += 2) {
    if (strcmp(reinterpret_cast<const char*>(p[0]), name) == 0) {
      value = p[1];
      return true;
    }
  }
  return false;
}

template <typename F>
bool find_function(const PelAttrWord* table, const char* name, F& fn) {
  PelAttrWord v = 0;
  if (!find_attribute(table, name, v) || v == 0) {
    fprintf(stderr, "zoztok: the module's table has no function \"%s\"\n", name);
    return false;
  }
  fn = reinterpret_cast<F>(v);
  return true;
}

std::string exe_dir() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  char* slash = strrchr(path, '/');
  if (!slash) return ".";
  *slash = '\0';
  return path;
}

// The built locale directory beside zoztok, else the shipped one.
std::string default_locale() {
  std::string built = exe_dir() + "/locale";
  struct stat st;
  if (stat(built.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return built;
  return ZOZTOK_DEFAULT_LOCALE;
}

bool parse_number(const char* text, long min, long max, long& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (errno || *end || v < min || v > max) return false;
  out = v;
  return true;
}

// 0 to go on, 1 to stop with success (--help), 2 for a usage error.
int parse_args(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char*& v) {
      if (i + 1 >= argc) {
        fprintf(stderr, "zoztok: %s needs a value\n%s", a.c_str(), kUsage);
        return false;
      }
      v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    long n = 0;
    if (a == "--help" || a == "-h") {
      fputs(kUsage, stdout);
      printf("\nThe default locale directory: %s\n", default_locale().c_str());
      return 1;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--module") {
      if (!value(v)) return 2;
      o.module = v;
    } else if (a == "--locale") {
      if (!value(v)) return 2;
      o.locale = v;
    } else if (a == "--lang") {
      if (!value(v)) return 2;
      o.lang = v;
    } else if (a == "--second") {
      if (!value(v)) return 2;
      o.second = v;
    } else if (a == "--options") {
      if (!value(v)) return 2;
      o.options = v;
    } else if (a == "--mode" || a == "--buffer" || a == "--threads") {
      if (!value(v)) return 2;
      long max = a == "--mode" ? 0x7FFFFFFF : a == "--buffer" ? (1L << 30) : 256;
      if (!parse_number(v, a == "--mode" ? 0 : 1, max, n)) {
        fprintf(stderr, "zoztok: bad value for %s: %s\n", a.c_str(), v);
        return 2;
      }
      if (a == "--mode") o.mode = static_cast<uint32_t>(n);
      if (a == "--buffer") o.buffer = static_cast<size_t>(n);
      if (a == "--threads") o.threads = static_cast<int>(n);
    } else if (a == "-") {
      o.files.push_back(a);
    } else if (a.size() > 1 && a[0] == '-') {
      fprintf(stderr, "zoztok: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else {
      o.files.push_back(a);
    }
  }
  return 0;
}

// A file read a chunk at a time: only a window of it is held, from a base
// offset on, so memory follows the buffer size, not the file's size.
class Input {
 public:
  bool open(const std::string& name, std::string& error) {
    file_ = name == "-" ? stdin : fopen(name.c_str(), "rb");
    if (!file_) error = strerror(errno);
    return file_ != nullptr;
  }
  ~Input() {
    if (file_ && file_ != stdin) fclose(file_);
  }
  // Reads until the window reaches the offset `upto` or the file ends.
  bool fill(size_t upto, std::string& error) {
    char chunk[65536];
    while (!eof_ && end() < upto) {
      size_t n = fread(chunk, 1, sizeof chunk, file_);
      window_.append(chunk, n);
      if (n < sizeof chunk) {
        eof_ = true;
        if (ferror(file_)) {
          error = strerror(errno);
          return false;
        }
      }
    }
    return true;
  }
  // Drops what lies before `offset` once enough has piled up.
  void release(size_t offset) {
    if (offset - base_ >= (1u << 20)) {
      window_.erase(0, offset - base_);
      base_ = offset;
    }
  }
  size_t end() const { return base_ + window_.size(); }
  bool at_end(size_t offset) const { return eof_ && offset >= end(); }
  const char* at(size_t offset) const { return window_.data() + (offset - base_); }

 private:
  FILE* file_ = nullptr;
  std::string window_;
  size_t base_ = 0;
  bool eof_ = false;
};

const char* kind_name(const _PelToken& t) {
  switch (t.kind) {
    case PEL_TOK_PARAGRAPH: return "paragraph";
    case PEL_TOK_SENTENCE_END: return "sentence-end";
    case PEL_TOK_WORD: return "word";
    case PEL_TOK_PUNCT: return "punct";
    case PEL_TOK_LINE_BREAK: return "line-break";
    case PEL_TOK_SPACE: return "space";
    case PEL_TOK_NOUN_PHRASE: return t.mark ? "phrase-end" : "phrase";
    case PEL_TOK_FEATURE:
      if (t.mark == 1) return "feature";
      if (t.text && strstr(reinterpret_cast<const char*>(t.text), "\xC2\x80"))
        return "stem";
      return "sub-word";
    default: return "unknown";
  }
}

// Text columns: control bytes, tabs and backslashes escaped, and the stem
// marker U+0080 (between a stem and its language suffix) written as
// \u0080, since it prints as nothing.
void escape_text(std::string& out, const unsigned char* s) {
  for (; s && *s; ++s) {
    unsigned char c = *s;
    if (c == 0xC2 && s[1] == 0x80) {
      out += "\\u0080";
      ++s;
    } else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else out += static_cast<char>(c);
  }
}

// JSON strings: valid UTF-8 passes, any other byte becomes the code point of
// the same value so that every line stays valid JSON.
void escape_json(std::string& out, const unsigned char* s) {
  out += '"';
  while (s && *s) {
    unsigned char c = *s;
    int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3
            : (c & 0xF8) == 0xF0 ? 4 : 0;
    bool valid = n > 0;
    for (int k = 1; valid && k < n; ++k) valid = (s[k] & 0xC0) == 0x80;
    if (valid && c == 0xC2 && s[1] == 0x80) {  // the stem marker
      out += "\\u0080";
      s += 2;
      continue;
    }
    if (valid && n > 1) {
      out.append(reinterpret_cast<const char*>(s), static_cast<size_t>(n));
      s += n;
      continue;
    }
    char esc[8];
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c >= 0x7F) {
      snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else out += static_cast<char>(c);
    ++s;
  }
  out += '"';
}

// Where each record of a buffer starts, as an offset into the buffer.
//
// The records carry no offsets.  Those that stand for bytes of the buffer
// (words, punctuation, sentence ends and breaks) come in buffer order, each
// `length` bytes long, so each starts where the one before it ends, until a
// record's length is not the bytes it stands for: a term cut to its first
// 249 bytes, a word whose blanks were dropped, a stem standing for its word,
// bytes skipped as broken.  So the records are laid from the buffer's start
// forwards and from the end of the bytes covered backwards, each checked
// against the bytes it should be; only the records neither way places (a
// buffer with more than one such record) are looked for in the bytes left
// between.  Feature, stem, sub-word and phrase records stand for no bytes:
// they take the offset of the next record that does, or the end of the
// bytes covered when none follows.
bool covers_bytes(const _PelToken& t) {
  return t.kind >= PEL_TOK_PARAGRAPH && t.kind <= PEL_TOK_SPACE;
}

// The analysis path cuts a longer term to this many bytes: a record of this
// length may stand for more.
const uint32_t kCutTermLength = 249;

std::vector<size_t> record_offsets(const unsigned char* buf, size_t covered,
                                   const _PelTokenizeOut& out) {
  struct Run {
    size_t record;
    const unsigned char* text;
    size_t size;    // of the text
    size_t length;  // as the record gives it
  };
  std::vector<Run> runs;
  for (size_t r = 0; r < out.count; ++r) {
    const _PelToken& t = out.tokens[r];
    if (!covers_bytes(t)) continue;
    const unsigned char* text = t.indexText;
    size_t size = text ? strlen(reinterpret_cast<const char*>(text)) : 0;
    runs.push_back({r, text, size, t.length});
  }
  const size_t n = runs.size();
  std::vector<size_t> start(n, 0);
  // A record's text is the start of its bytes (sentence ends may carry no
  // text at all).
  auto starts_at = [&](const Run& run, size_t at) {
    return run.size <= run.length &&
           (run.size == 0 || memcmp(buf + at, run.text, run.size) == 0);
  };
  size_t front = 0, i = 0;
  for (; i < n && runs[i].length <= covered - front; ++i) {
    if (!starts_at(runs[i], front)) break;
    start[i] = front;
    front += runs[i].length;
  }
  // Backwards a record must be its bytes whole, and a cut term is not.
  size_t back = covered, j = n;
  for (; j > i && runs[j - 1].length <= back - front; --j) {
    const Run& run = runs[j - 1];
    if (run.length == kCutTermLength) break;
    if (run.size != 0 && run.size != run.length) break;
    if (!starts_at(run, back - run.length)) break;
    back -= run.length;
    start[j - 1] = back;
  }
  // What is left lies within [front, back).  A stem standing for its word
  // (the stem marker and the language suffix at its end) is no text of the
  // buffer, nor is its length a length there.  A text that is not found
  // costs a scan to `back`: past a few scans of the stretch, the rest is
  // laid end to end, so that no buffer takes time by the square of its size.
  size_t at = front;
  size_t budget = 16 * (back - front) + 4096;
  for (size_t k = i; k < j; ++k) {
    const Run& run = runs[k];
    bool stem = run.size >= 4 && run.text[run.size - 4] == 0xC2 &&
                run.text[run.size - 3] == 0x80;
    const unsigned char* hit = buf + back;
    if (run.size > 0 && !stem && budget >= back - at) {
      hit = std::search(buf + at, buf + back, run.text, run.text + run.size);
      budget -= static_cast<size_t>(hit - (buf + at));
    }
    if (hit != buf + back) at = static_cast<size_t>(hit - buf);
    start[k] = at;
    if (!stem) at += std::min(run.length, back - at);
  }
  std::vector<size_t> offsets(out.count, 0);
  size_t next = covered;
  for (size_t r = out.count, k = n; r-- > 0;) {
    if (k > 0 && runs[k - 1].record == r) next = start[--k];
    offsets[r] = next;
  }
  return offsets;
}

void print_record(std::string& out, const _PelToken& t, size_t offset,
                  bool stop, bool json) {
  char num[160];
  if (json) {
    snprintf(num, sizeof num,
             "{\"kind\":%d,\"name\":\"%s\",\"offset\":%zu,\"length\":%u,"
             "\"position\":%u,\"mark\":%u,\"notIndexed\":%s,\"attribute\":%u,"
             "\"text\":",
             t.kind, kind_name(t), offset, t.length, t.position, t.mark,
             (t.noIndex || stop) ? "true" : "false", t.attribute);
    out += num;
    escape_json(out, t.text);
    out += "}\n";
    return;
  }
  if (t.kind == PEL_TOK_FEATURE) {
    // A sub-record of the word that follows it.
    snprintf(num, sizeof num, "  %s\t%u\tattr=%u\t", kind_name(t), t.length,
             t.attribute);
    stop = t.noIndex != 0;
  } else {
    snprintf(num, sizeof num, "%s\t%zu\t%u\t", kind_name(t), offset, t.length);
  }
  out += num;
  escape_text(out, t.text);
  if (stop) out += "\tnoindex";
  out += '\n';
}

// Output goes out in file order while the files are tokenized on several
// threads: the job whose turn it is writes as it goes; a later one gathers a
// little in memory and spills the rest to an unnamed temporary file, which it
// copies out when its turn comes, so memory stays bounded by the threads,
// whatever the files' sizes.
class OrderedOutput {
 public:
  // The file of `index` may write now.
  void wait_turn(size_t index) {
    std::unique_lock<std::mutex> hold(mutex_);
    turn_.wait(hold, [&] { return head_ == index; });
  }
  bool is_turn(size_t index) {
    std::lock_guard<std::mutex> hold(mutex_);
    return head_ == index;
  }
  void next() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      ++head_;
    }
    turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  size_t head_ = 0;
};

struct Job {
  size_t index = 0;
  std::string name;
  std::string output;
  std::string error;
  size_t records = 0;
  size_t bytes = 0;
  int status = 0;
  bool turn = false;     // the job's output may go straight out
  FILE* spill = nullptr; // output made before the job's turn
};

// Output is gathered up to this much before it is written.
const size_t kWriteChunk = 1 << 16;

// Copies what a job spilled while it waited; true when all of it went out.
bool copy_spill(Job& job) {
  bool ok = fflush(job.spill) == 0 && fseek(job.spill, 0, SEEK_SET) == 0;
  char chunk[65536];
  size_t n;
  while (ok && (n = fread(chunk, 1, sizeof chunk, job.spill)) > 0)
    ok = fwrite(chunk, 1, n, stdout) == n;
  ok = ok && !ferror(job.spill);
  fclose(job.spill);
  job.spill = nullptr;
  return ok;
}

void flush_output(OrderedOutput& order, Job& job, bool final) {
  if (!final && job.output.size() < kWriteChunk) return;
  if (!job.turn) {
    if (final) {
      order.wait_turn(job.index);
      job.turn = true;
    } else {
      job.turn = order.is_turn(job.index);
    }
    if (job.turn && job.spill && !copy_spill(job) && job.error.empty()) {
      job.error = "cannot copy the held output of " + job.name;
      job.status = 1;
    }
  }
  if (!job.turn) {
    if (!job.spill) job.spill = tmpfile();
    if (job.spill) {
      if (fwrite(job.output.data(), 1, job.output.size(), job.spill) !=
              job.output.size() && job.error.empty()) {
        job.error = "cannot hold the output of " + job.name + ": " + strerror(errno);
        job.status = 1;
      }
      job.output.clear();
      return;
    }
    // No temporary file to hold it in: wait for the turn instead.
    order.wait_turn(job.index);
    job.turn = true;
  }
  fwrite(job.output.data(), 1, job.output.size(), stdout);
  job.output.clear();
}

// One open locale and the engine's records that describe it.
struct Session {
  _PelTextRec dirRec{};
  _PelTextRec optRec{};
  _PelLanguageRec langRec{};
  _Locale locale{};
  void* state = nullptr;
};

// Locales are opened and closed from one thread, before and after the
// threads that tokenize, as the engine does.
short open_session(const Driver& d, const Options& o, Session& s) {
  s.dirRec.text = o.locale.c_str();
  s.optRec.text = o.options.c_str();
  s.langRec.language = o.lang.c_str();
  s.langRec.secondLanguage = o.second.c_str();
  s.locale.languageRec = &s.langRec;
  s.locale.optionRec = &s.optRec;
  s.locale.directoryRec = &s.dirRec;
  return d.localeInit(&s.locale, &s.state);
}

void tokenize_file(const Driver& d, const Options& o, Session& session,
                   OrderedOutput& order, Job& job) {
  Input data;
  if (!data.open(job.name, job.error)) {
    job.error = "cannot read " + job.name + ": " + job.error;
    job.status = 1;
    return;
  }
  _Locale& locale = session.locale;
  void* state = session.state;
  short s;
  size_t at = 0, size = o.buffer;
  std::string buffer;
  while (true) {
    // The buffer and the byte after it (is there more text?).
    if (!data.fill(at + size + 1, job.error)) {
      job.error = "cannot read " + job.name + ": " + job.error;
      job.status = 1;
      break;
    }
    if (data.at_end(at)) break;
    data.release(at);
    if (*data.at(at) == '\0') {  // the engine's buffers end at a NUL
      ++at;
      continue;
    }
    size_t len = std::min(size, data.end() - at);
    bool more = at + len < data.end();
    buffer.assign(data.at(at), len);
    _PelTokInitArg init = {o.mode, 0, 0, state};
    void* back = nullptr;
    d.tokInit(&locale, &init, &back);
    _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>(buffer.c_str()),
                           static_cast<uint32_t>(len), more ? PEL_TOK_MORE_TEXT : 0u,
                           0, state};
    _PelTokenizeOut* out = nullptr;
    s = d.tokTokenize(&locale, &arg, &out);
    if (s != 0) {
      job.error = "TokTokenize failed with status " + std::to_string(s) +
                  " at byte " + std::to_string(at) + " of " + job.name;
      job.status = 1;
      if (out) d.tokTokenFree(&locale, state, nullptr, out);
      break;
    }
    if (!o.quiet) {
      std::vector<size_t> offsets =
          record_offsets(arg.buffer, std::min<size_t>(out->bytes, len), *out);
      for (int i = 0; i < out->count; ++i) {
        const _PelToken& t = out->tokens[i];
        size_t offset = at + offsets[i];
        // The stopword mark sits in the feature record before the word.
        bool stop = t.kind == PEL_TOK_WORD && i > 0 &&
                    out->tokens[i - 1].kind == PEL_TOK_FEATURE &&
                    out->tokens[i - 1].mark == 1 &&
                    out->tokens[i - 1].noIndex != 0;
        print_record(job.output, t, offset, stop, o.json);
      }
      flush_output(order, job, false);
    }
    job.records += out->count;
    size_t covered = out->bytes;
    d.tokTokenFree(&locale, state, nullptr, out);
    d.tokFree(&locale, state, nullptr);
    if (covered == 0) {
      if (!more) break;  // nothing more it can take
      size = size * 2;    // one word longer than a buffer: hand over more
      continue;
    }
    at += covered;
    size = o.buffer;
  }
  job.bytes = data.end();
}

// Runs one file and hands its output and error on in file order.
void run_job(const Driver& d, const Options& o, Session& session,
             OrderedOutput& order, Job& job) {
  tokenize_file(d, o, session, order, job);
  flush_output(order, job, true);
  if (!job.error.empty()) {
    fflush(stdout);
    std::lock_guard<std::mutex> hold(g_stderr);
    fprintf(stderr, "zoztok: %s\n", job.error.c_str());
  }
  order.next();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int parsed = parse_args(argc, argv, o);
  if (parsed == 1) return 0;
  if (parsed == 2) return 2;
  if (o.files.empty()) o.files.push_back("-");
  if (o.module.empty()) o.module = exe_dir() + "/libzoz.so";
  if (o.locale.empty()) o.locale = default_locale();

  struct stat st;
  if (stat(o.locale.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    fprintf(stderr, "zoztok: locale directory not found: %s\n", o.locale.c_str());
    return 2;
  }
  void* module = dlopen(o.module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    fprintf(stderr, "zoztok: cannot load module %s: %s\n", o.module.c_str(),
            dlerror());
    return 2;
  }
  auto entry = reinterpret_cast<PelEntryFunc>(dlsym(module, "morvel"));
  void* tableAddress = nullptr;
  if (!entry || entry(&tableAddress) != 0 || !tableAddress) {
    fprintf(stderr, "zoztok: %s has no usable entry \"morvel\"\n",
            o.module.c_str());
    return 2;
  }
  const auto* table = static_cast<const PelAttrWord*>(tableAddress);
  Driver d = {};
  if (!find_function(table, "DriverNew", d.drvNew) ||
      !find_function(table, "DriverFree", d.drvFree) ||
      !find_function(table, "LocaleInit", d.localeInit) ||
      !find_function(table, "LocaleDestroy", d.localeDestroy) ||
      !find_function(table, "TokInit", d.tokInit) ||
      !find_function(table, "TokTokenize", d.tokTokenize) ||
      !find_function(table, "TokTokenFree", d.tokTokenFree) ||
      !find_function(table, "TokFree", d.tokFree))
    return 2;

  const char* pairs[] = {"ERRFUNC", reinterpret_cast<const char*>(report),
                         "ERRARG", nullptr, nullptr, nullptr};
  void* driver = nullptr;
  d.drvNew(&driver, 0, nullptr, pairs);

  std::vector<Job> jobs(o.files.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    jobs[i].index = i;
    jobs[i].name = o.files[i];
  }
  int threads = std::min<int>(o.threads, static_cast<int>(jobs.size()));
  std::vector<Session> sessions(static_cast<size_t>(threads));
  for (Session& session : sessions) {
    short s = open_session(d, o, session);
    if (s != 0) {
      fprintf(stderr, "zoztok: LocaleInit failed with status %d on %s\n", s,
              o.locale.c_str());
      for (Session& open : sessions) d.localeDestroy(&open.locale, open.state);
      return 1;
    }
  }
  // Files are taken in order, so the file whose output is due is always
  // being worked on or done, and a waiting job never blocks it.
  OrderedOutput order;
  std::atomic<size_t> next{0};
  auto work = [&](Session* session) {
    for (size_t i; (i = next++) < jobs.size();)
      run_job(d, o, *session, order, jobs[i]);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, &sessions[t]);
  work(&sessions[0]);
  for (auto& t : pool) t.join();
  for (Session& session : sessions) d.localeDestroy(&session.locale, session.state);

  int status = 0;
  size_t records = 0, bytes = 0;
  for (const Job& job : jobs) {
    if (job.status) status = 1;
    records += job.records;
    bytes += job.bytes;
  }
  if (o.quiet)
    printf("%zu files, %zu bytes, %zu records\n", jobs.size(), bytes, records);
  d.drvFree(driver);
  // The module stays loaded: its static objects may still run at exit.
  return status;
}
