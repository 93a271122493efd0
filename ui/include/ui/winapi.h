// The Windows functions the program declares and calls directly, as this layer provides them.
// Names, arguments and results follow the originals; what each one does is documented here.
#pragma once

#include <cstdint>

#include "ui/app.h"

namespace ui {

inline constexpr HWND kHwndTopmost = -1;
inline constexpr int kSwpShowWindow = 0x40;
inline constexpr int kSndAsync = 1;
inline constexpr int kSndNoDefault = 2;
// The raster operations of BitBlt.
inline constexpr std::uint32_t kSrcCopyCode = 0x00CC0020;
inline constexpr std::uint32_t kSrcPaintCode = 0x00EE0086;

class WinApi {
 public:
  explicit WinApi(App& app) : app_(app) {}

  // Adds one to (show true) or takes one from the system-wide cursor display count and returns the
  // new count; the cursor is visible while the count is 0 or more. The count is the system's where
  // the host's system keeps one, else the layer's.
  std::int16_t ShowCursor(std::int16_t bShow);
  // Makes the window the only one that gets input, for as long as it exists; returns the previous
  // system-modal window (0 for none).
  HWND SetSysModalWindow(HWND hwnd);
  // insert_after -1 makes the window topmost. With 0x40 (show) the window is shown and activated,
  // and position and size are ignored.
  void SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, int flags);
  // Asks the system to end the session; returns false when that is refused. Success ends the program.
  std::int16_t ExitWindows(std::int32_t reserved, std::int16_t return_code);
  // Copies a w x h block between device contexts with SRCCOPY or SRCPAINT, clipped to the
  // destination; returns 0 when a handle is not valid.
  std::int16_t BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, std::uint32_t rop);
  // Plays a sound file; flags 1 async, 2 no default sound. Returns non-zero when it plays.
  std::int16_t sndPlaySound(const char* file, std::int16_t flags);

 private:
  App& app_;
  int cursor_count_ = 0;
};

}  // namespace ui
