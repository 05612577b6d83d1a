// The locale module as the engine sees it: loaded with dlopen, reached only
// through the attribute table its entry hands out.
#ifndef ZOZ_MODULE_H
#define ZOZ_MODULE_H

#include <string>
#include <vector>

#include "pel-records.h"

class ZozModule {
 public:
  typedef short (*DrvNewFn)(void**, short, const char**, const char**);
  typedef short (*DrvFreeFn)(void*);
  typedef short (*LocaleInitFn)(_Locale*, void**);
  typedef short (*LocaleDestroyFn)(_Locale*, void*);
  typedef short (*TokInitFn)(_Locale*, _PelTokInitArg*, void**);
  typedef short (*TokTokenizeFn)(_Locale*, _PelTokenizeArg*, _PelTokenizeOut**);
  typedef short (*TokTokenFreeFn)(_Locale*, void*, void*, _PelTokenizeOut*);
  typedef short (*TokFreeFn)(_Locale*, void*, void*);

  // Loads the built module (path: the build directory's libzoz.so).
  explicit ZozModule(const std::string& path = DefaultPath());
  ~ZozModule();
  ZozModule(const ZozModule&) = delete;
  ZozModule& operator=(const ZozModule&) = delete;

  static std::string DefaultPath();

  bool loaded() const { return table_ != nullptr; }
  const std::string& error() const { return error_; }
  void* handle() const { return handle_; }
  const PelAttrWord* table() const { return table_; }
  int entryResult() const { return entryResult_; }
  // The value of the named attribute; false when the table has no such name.
  bool Attribute(const char* name, PelAttrWord& value) const;

  DrvNewFn drvNew = nullptr;
  DrvFreeFn drvFree = nullptr;
  LocaleInitFn localeInit = nullptr;
  LocaleDestroyFn localeDestroy = nullptr;
  TokInitFn tokInit = nullptr;
  TokTokenizeFn tokTokenize = nullptr;
  TokTokenFreeFn tokTokenFree = nullptr;
  TokFreeFn tokFree = nullptr;

 private:
  void* handle_ = nullptr;
  const PelAttrWord* table_ = nullptr;
  int entryResult_ = -1;
  std::string error_;
};

// Tokenizes a whole text in one buffer through the module and returns the
// records as text (DescribeToken), or "status N" when the call fails.
std::vector<std::string> ModuleTokens(const ZozModule& module, _Locale* locale,
                                      void* state, const std::string& text,
                                      uint32_t mode = 0, uint32_t flags = 0,
                                      uint32_t* covered = nullptr);

#endif
