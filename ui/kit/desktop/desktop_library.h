// The libraries the desktop hosts load only when they need them (dlopen): SDL for a sound, libdbus for
// ending the session. Linked in, they and what they pull in would cost every run megabytes and
// milliseconds at start for what most runs never do. One loader for both: each library is opened
// the first time it is asked for, from any thread, its functions looked up into a table typed as
// its header declares them, and it is never unloaded (SDL keeps threads of its own).
#pragma once

#include <dlfcn.h>

#include <mutex>

namespace ui::desktop {

// fn gets the function called `name`; false when the library has none.
template <typename F>
bool FindFunction(void* library, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(library, name));
  return fn != nullptr;
}

// A library and its table of functions `Api`, filled by `bind` (which calls FindFunction for each
// and says whether all were found).
template <class Api>
class LazyLibrary {
 public:
  using Bind = bool (*)(void* library, Api& api);
  LazyLibrary(const char* soname, Bind bind) : soname_(soname), bind_(bind) {}

  // The table, or null when the library or one of its functions cannot be had; tried once.
  const Api* Get() {
    std::call_once(once_, [this] {
      void* library = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
      loaded_ = library != nullptr && bind_(library, api_);
    });
    return loaded_ ? &api_ : nullptr;
  }

 private:
  const char* soname_;
  Bind bind_;
  std::once_flag once_;
  Api api_{};
  bool loaded_ = false;
};

}  // namespace ui::desktop
