// How the layer draws controls and window frames in the look of a classic 3.x-era dialog.
// Pure drawing onto surfaces; no window or control state lives here.
#pragma once

#include <string>
#include <string_view>

#include "ui/geometry.h"
#include "ui/surface.h"
#include "ui/text.h"

namespace ui {

inline constexpr Color kBlack = Rgb(0, 0, 0);
inline constexpr Color kWhite = Rgb(255, 255, 255);
inline constexpr Color kGrey = Rgb(128, 128, 128);
inline constexpr Color kLightGrey = Rgb(192, 192, 192);
inline constexpr Color kNavy = Rgb(0, 0, 128);

// A fixed dialog frame: border on every side and a title bar above the client area.
inline constexpr int kDialogBorderPx = 4;
inline constexpr int kDialogCaptionPx = 20;

// Splits "&OK" into "OK" and the byte index of the access key (-1 when there is none); "&&" is a
// literal ampersand.
struct AccessText {
  std::string text;
  int underline_index = -1;
  char access_key = 0;  // upper-case letter or digit, 0 when none
};
AccessText ParseAccessText(std::string_view caption);

// A push button: black outline, raised bevel, centred caption with its access key underlined, and a
// dotted focus mark around the caption when focused.
void DrawPushButton(Surface& dst, TextRenderer& text, const Rect& r, std::string_view caption,
                    const FontSpec& font, bool focused);

// A label or display-only text box: optional background, text left-aligned or centred in r.
void DrawTextBox(Surface& dst, TextRenderer& text, const Rect& r, std::string_view content,
                 const FontSpec& font, Color fore, const Color* back, bool centred);

// The fixed dialog frame and title bar of a window whose outer rectangle is `outer` (screen
// coordinates on `screen`); the client area inside is left untouched.
void DrawDialogFrame(Surface& screen, TextRenderer& text, const Rect& outer, std::string_view title,
                     bool active);

// Writes the surface as an 8-bit RGB PNG. Throws std::runtime_error when the file cannot be written.
void WritePng(const std::string& path, const Surface& surface);

}  // namespace ui
