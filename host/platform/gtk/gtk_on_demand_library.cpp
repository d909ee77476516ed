#include "platform/gtk/gtk_on_demand_library.h"

#include <dlfcn.h>

#include <iostream>

namespace glyphery::platform {

OnDemandLibrary::OnDemandLibrary(const char* soname) : soname_(soname) {}

bool OnDemandLibrary::load() {
  std::call_once(once_, [this] {
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    // A missing library is a broken installation (the package depends on it): say so once.
    if (!handle_) std::cerr << "glyphery: cannot load " << soname_ << ": " << dlerror() << "\n";
  });
  return handle_ != nullptr;
}

void* OnDemandLibrary::symbol(const char* name) {
  if (!load()) return nullptr;
  void* found = dlsym(handle_, name);
  if (!found) std::cerr << "glyphery: " << soname_ << " has no " << name << "\n";
  return found;
}

}  // namespace glyphery::platform
