// The locale module as the engine sees it: loaded with dlopen, reached only
// through the attribute table its entry hands out.
#ifndef ZOZ_MODULE_H
#define ZOZ_MODULE_H

#include <string>
#include <vector>

#include "pel-records.h"

class ZozModule {
 public:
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

  PelDriverNewFunc drvNew = nullptr;
  PelDriverFreeFunc drvFree = nullptr;
  PelLocaleInitFunc localeInit = nullptr;
  PelLocaleDestroyFunc localeDestroy = nullptr;
  PelTokInitFunc tokInit = nullptr;
  PelTokTokenizeFunc tokTokenize = nullptr;
  PelTokTokenFreeFunc tokTokenFree = nullptr;
  PelTokFreeFunc tokFree = nullptr;
  PelStemCopyFunc stemCopy = nullptr;
  PelRootFunc root = nullptr;
  PelCharsetAutoRecFunc charsetAutoRec = nullptr;

 private:
  void* handle_ = nullptr;
  const PelAttrWord* table_ = nullptr;
  int entryResult_ = -1;
  std::string error_;
};

// Hands the engine's error callback to the module ("DriverNew" with
// "ERRFUNC"); a null callback takes it away.  The status of "DriverNew".
short SetEngineCallback(const ZozModule& module, PelErrorFunc callback);

// Tokenizes a whole text in one buffer through the module and returns the
// records as text (DescribeToken), or "status N" when the call fails.
std::vector<std::string> ModuleTokens(const ZozModule& module, _Locale* locale,
                                      void* state, const std::string& text,
                                      uint32_t mode = 0, uint32_t flags = 0,
                                      uint32_t* covered = nullptr);

#endif
