// A shared library the Linux program loads the first time it needs it instead of at its start:
// whatever the dynamic linker loads before main is paid by every start, including a `--toggle`
// that only passes a request on to the running copy.
#pragma once

#include <mutex>

namespace glyphery::platform {

class OnDemandLibrary {
 public:
  // `soname` as the build found it (e.g. "libcurl.so.4"); nothing is loaded yet.
  explicit OnDemandLibrary(const char* soname);

  // The library's `symbol`, loading the library on the first call (from any thread); null when
  // the library or the symbol cannot be had, which is logged.
  void* symbol(const char* name);

  // Loads the library now; true when it is loaded.
  bool load();

 private:
  const char* soname_;
  std::once_flag once_;
  void* handle_ = nullptr;
};

}  // namespace glyphery::platform
