// Where the Windows host finds a sound file the program names: the shared search order
// (ui/run/sound_search.h) over the current folder, the program's folder and the folder where Windows
// keeps its own sounds, %WINDIR%\Media. The first candidate that is a file is played.
#include <vector>

#include "ui/run/sound_search.h"
#include "ui/hosts/win32/win32_host.h"

namespace ui::win32 {
namespace {

// The folder part of a path, without its last separator.
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// A buffer-filling Win32 call's string, grown until it fits.
template <typename Fill>
std::wstring Grown(Fill fill) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

SoundPlaces WindowsSoundPlaces() {
  SoundPlaces places;
  places.separator = '\\';
  places.current_dir = Utf8(Grown([](wchar_t* b, DWORD n) { return GetCurrentDirectoryW(n, b); }));
  places.program_dir =
      Utf8(FolderOf(Grown([](wchar_t* b, DWORD n) { return GetModuleFileNameW(nullptr, b, n); })));
  const std::wstring windows = Grown([](wchar_t* b, DWORD n) { return GetWindowsDirectoryW(b, n); });
  if (!windows.empty()) places.windows_media_dir = Utf8(windows) + "\\Media";
  return places;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::wstring FindSoundFile(const std::string& name) {
  for (const std::string& candidate : SoundCandidates(name, WindowsSoundPlaces())) {
    std::wstring path = Wide(candidate);
    if (IsFile(path)) return path;
  }
  return {};
}

}  // namespace ui::win32
