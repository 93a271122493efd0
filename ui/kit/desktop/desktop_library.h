// The libraries the desktop hosts load only when they need them (dlopen): SDL for a sound, libdbus for
// ending the session. Linked in, they and what they pull in would cost every run megabytes and
// milliseconds at start for what most runs never do. One loader for both: each library is opened
// the first time it is asked for, from any thread, its functions looked up into a table typed as
// its header declares them, and it is never unloaded (SDL keeps threads of its own).
#pragma once

#include <dlfcn.h>

#include <mutex>

namespace ui::desktop {

// The file a library is loaded from, and what installs it, on this platform: a new platform is
// one more block here.
struct LibraryFile {
  const char* file;     // what dlopen is given; null where the platform has no such library
  const char* package;  // what the message about a missing library names
};
struct PlatformLibraries {
  LibraryFile sdl2;
  LibraryFile dbus;
  LibraryFile alsa;  // only to silence its printer where SDL plays through it
};
#if defined(__APPLE__)
inline constexpr PlatformLibraries kLibraries{{"libSDL2-2.0.0.dylib", "SDL 2"}, {"libdbus-1.3.dylib", "libdbus"},
                                              {nullptr, nullptr}};
#elif defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
inline constexpr PlatformLibraries kLibraries{{"libSDL2-2.0.so.0", "the sdl2 package"},
                                              {"libdbus-1.so.3", "the dbus package"}, {"libasound.so.2", ""}};
#else  // Linux
inline constexpr PlatformLibraries kLibraries{{"libSDL2-2.0.so.0", "Debian's libsdl2-2.0-0"},
                                              {"libdbus-1.so.3", "Debian's libdbus-1-3"}, {"libasound.so.2", ""}};
#endif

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
      void* library = soname_ != nullptr ? dlopen(soname_, RTLD_NOW | RTLD_LOCAL) : nullptr;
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
