// The calls between the web host and its page side (web_host.js, loaded before the program):
// thin declarations of functions defined in JavaScript, one job each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/geometry.h"

namespace ui::web {

// One raw input event as the page caught it, in page pixels.
struct RawEvent {
  enum Kind : std::int32_t { kNone = 0, kKey = 1, kMove = 2, kDown = 3, kUp = 4, kResize = 5 };
  std::int32_t kind = kNone;
  std::int32_t key_code = 0;  // kKey: virtual-key code
  std::int32_t shift = 0;     // 1 Shift + 2 Ctrl + 4 Alt
  std::int32_t text = 0;      // kKey: the character the layout gives, 0 for none
  std::int32_t x = 0;         // mouse: page pixels; kResize: the new width
  std::int32_t y = 0;         // kResize: the new height
  std::int32_t sent = 0;      // keys and mouse: 1 when a script made the event up (not isTrusted)
};

// Waits for the page's start (the visitor's gesture).
void WaitForPageStart();
double PageNowMs();
// The wall-clock time (ms since 1970) when PageNowMs read 0.
double PageEpochMs();
Size PageSize();
// Takes the next caught event; false when none is pending.
bool TakePageEvent(RawEvent& event);
// Lets the browser run until an event is caught or ms have passed (ms < 0: until an event).
void WaitForPage(double ms);
// Puts w x h RGBA pixels (row by row, 4 bytes each) on the canvas at (x, y).
void PutPixels(const std::uint8_t* rgba, int x, int y, int w, int h);
void ResizeCanvas(int w, int h);
void SetPageCursor(bool visible, bool hourglass);
void PageBeep();
// Plays the named sound the page serves; false when it has none of that name.
bool PlayPageSound(const std::string& name);
std::string PageCommandLine();
bool PageTraceWanted();
void PageTrace(const std::string& json_line);
// Whether the page keeps the visit's record (?record), and the record's bytes: `text` at byte
// `at`, the record ending after it.
bool PageRecordWanted();
void PageRecordPut(std::size_t at, const std::string& text);
// The program has ended; error is empty after a normal end.
void PageProgramEnded(const std::string& error);

}  // namespace ui::web
