/*
 * Opens a shared library, asks its entry function for an attribute table and copies the named
 * functions into typed pointers, through which the two helpers then drive the engine's calls. The
 * constructor does the loading and may stop early, leaving table_ null. The helpers call the
 * pointers unchecked, so loaded() must be true, and the functions they use present, before they
 * run.
 */
#include "zoz_module.h"

#include <dlfcn.h>
#include <string.h>

#include <type_traits>

#include "pel_locale.h"

std::string ZozModule::DefaultPath() {
  return std::string(OSTRALE_BINARY_DIR) + "/libzoz.so";
}

ZozModule::ZozModule(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error_ = dlerror();
    return;
  }
  auto entry = reinterpret_cast<PelEntryFunc>(dlsym(handle_, "morvel"));
  if (!entry) {
    error_ = "no morvel";
    return;
  }
  void* table = nullptr;
  // The entry's result is just kept for entryResult(); whether the module counts as loaded hangs
  // on the table pointer alone.
  entryResult_ = entry(&table);
  table_ = static_cast<const PelAttrWord*>(table);
  if (!table_) return;
  PelAttrWord v = 0;
  // A name the table lacks leaves its pointer null, while loaded() still answers true.
  auto fn = [&](const char* name, auto& slot) {
    if (Attribute(name, v)) slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(v);
  };
  fn("DriverNew", drvNew);
  fn("DriverFree", drvFree);
  fn("LocaleInit", localeInit);
  fn("LocaleDestroy", localeDestroy);
  fn("TokInit", tokInit);
  fn("TokTokenize", tokTokenize);
  fn("TokTokenFree", tokTokenFree);
  fn("TokFree", tokFree);
  fn("Stemcpy", stemCopy);
  fn("Root", root);
  fn("CharsetAutoRec", charsetAutoRec);
}

ZozModule::~ZozModule() {
  // The module stays loaded: a test process may open it again, and its
  // static objects are torn down at exit.
}

bool ZozModule::Attribute(const char* name, PelAttrWord& value) const {
  if (!table_) return false;
  // Word 0 is skipped. Names stand at 1, 3, 5 and so on, each followed by its value, and a zero in
  // a name's place ends the table.
  for (const PelAttrWord* p = table_ + 1; *p; p += 2) {
    if (strcmp(reinterpret_cast<const char*>(p[0]), name) == 0) {
      value = p[1];
      return true;
    }
  }
  return false;
}

short SetEngineCallback(const ZozModule& m, PelErrorFunc callback) {
  // Names and values alternate up to a null pair, so the function pointer travels as a const
  // char*.
  const char* pairs[] = {"ERRFUNC", reinterpret_cast<const char*>(callback),
                         nullptr, nullptr};
  return m.drvNew(nullptr, 0, nullptr, pairs);
}

std::vector<std::string> ModuleTokens(const ZozModule& m, _Locale* locale,
                                      void* state, const std::string& text,
                                      uint32_t mode, uint32_t flags,
                                      uint32_t* covered) {
  std::vector<std::string> records;
  _PelTokInitArg init = {mode, 0, 0, state};
  void* back = nullptr;
  short s = m.tokInit(locale, &init, &back);
  if (s != 0) return {"status " + std::to_string(s)};
  _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>(text.c_str()),
                         static_cast<uint32_t>(text.size()), flags, 0, state};
  _PelTokenizeOut* out = nullptr;
  s = m.tokTokenize(locale, &arg, &out);
  if (s != 0) {
    if (out) m.tokTokenFree(locale, state, nullptr, out);
    return {"status " + std::to_string(s)};
  }
  // The tokens belong to out, so they are turned into strings before tokTokenFree releases it.
  for (int i = 0; i < out->count; ++i) records.push_back(DescribeToken(out->tokens[i]));
  if (covered) *covered = out->bytes;
  m.tokTokenFree(locale, state, nullptr, out);
  m.tokFree(locale, state, nullptr);
  return records;
}
