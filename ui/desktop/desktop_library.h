// Looking up a function of a library loaded with dlopen, typed as the library's header declares it.
#pragma once

#include <dlfcn.h>

namespace ui::desktop {

// fn gets the function called `name`; false when the library has none.
template <typename F>
bool FindFunction(void* library, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(library, name));
  return fn != nullptr;
}

}  // namespace ui::desktop
