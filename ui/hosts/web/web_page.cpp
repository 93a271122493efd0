// The C++ side of the calls to the page: each forwards to Module.doodlixHost (web_host.js).
#include "ui/hosts/web/web_page.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_ASYNC_JS(void, js_wait_start, (), { await Module.doodlixHost.started(); });
EM_JS(double, js_epoch, (), { return Module.doodlixHost.epoch(); });
EM_JS(double, js_now, (), { return Module.doodlixHost.now(); });
EM_JS(int, js_width, (), { return Module.doodlixHost.width(); });
EM_JS(int, js_height, (), { return Module.doodlixHost.height(); });
// `out` reaches JavaScript as a bare byte address in the module's memory, so both sides must agree
// on what is written there.
EM_JS(int, js_take, (std::int32_t* out), { return Module.doodlixHost.take(out); });
// Being async, this suspends the C++ stack until the promise settles; the plain EM_JS calls return
// without giving the browser a turn.
EM_ASYNC_JS(void, js_wait, (double ms), { await Module.doodlixHost.wait(ms); });
// The pixels sit in a buffer that the host's next Flush overwrites, so the address holds good only
// during the call.
EM_JS(void, js_put, (const std::uint8_t* rgba, int x, int y, int w, int h),
      { Module.doodlixHost.put(rgba, x, y, w, h); });
EM_JS(void, js_resize, (int w, int h), { Module.doodlixHost.resize(w, h); });
EM_JS(void, js_cursor, (int visible, int hourglass), { Module.doodlixHost.cursor(visible, hourglass); });
EM_JS(void, js_beep, (), { Module.doodlixHost.beep(); });
EM_JS(int, js_sound, (const char* name), { return Module.doodlixHost.sound(UTF8ToString(name)); });
// Returns a malloc'd copy that the caller must free. The size counts UTF-8 bytes, not characters,
// plus the terminator: "é" needs 2 + 1 = 3.
EM_JS(char*, js_command_line, (), {
  const text = Module.doodlixHost.commandLine();
  const size = lengthBytesUTF8(text) + 1;
  const p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
});
EM_JS(int, js_trace_wanted, (), { return Module.doodlixHost.traceWanted(); });
EM_JS(void, js_trace, (const char* line), { Module.doodlixHost.trace(UTF8ToString(line)); });
EM_JS(int, js_record_wanted, (), { return Module.doodlixHost.recordWanted(); });
EM_JS(void, js_record_put, (double at, const char* bytes, double n), { Module.doodlixHost.recordPut(at, bytes, n); });
EM_JS(void, js_ended, (const char* error), { Module.doodlixHost.ended(UTF8ToString(error)); });
// clang-format on

}  // namespace

namespace ui::web {

void WaitForPageStart() { js_wait_start(); }
double PageNowMs() { return js_now(); }
double PageEpochMs() { return js_epoch(); }
// Neither call yields to the browser, so the width and height belong to the same moment.
Size PageSize() { return {js_width(), js_height()}; }
bool TakePageEvent(RawEvent& event) {
  // Seven 4-byte fields make 28 bytes without padding. The page gets only the first field's
  // address, so the order of the fields matters as well, which this check does not cover.
  static_assert(sizeof(RawEvent) == 7 * sizeof(std::int32_t));
  return js_take(&event.kind) != 0;
}
void WaitForPage(double ms) { js_wait(ms); }
void PutPixels(const std::uint8_t* rgba, int x, int y, int w, int h) { js_put(rgba, x, y, w, h); }
void ResizeCanvas(int w, int h) { js_resize(w, h); }
void SetPageCursor(bool visible, bool hourglass) { js_cursor(visible ? 1 : 0, hourglass ? 1 : 0); }
void PageBeep() { js_beep(); }
bool PlayPageSound(const std::string& name) { return js_sound(name.c_str()) != 0; }
std::string PageCommandLine() {
  char* text = js_command_line();
  std::string line(text);
  // Pairs with the `_malloc` in js_command_line, and must follow the copy into `line`.
  std::free(text);
  return line;
}
bool PageTraceWanted() { return js_trace_wanted() != 0; }
void PageTrace(const std::string& json_line) { js_trace(json_line.c_str()); }
bool PageRecordWanted() { return js_record_wanted() != 0; }
void PageRecordPut(std::size_t at, const std::string& text) {
  // The length goes along because the bytes may include zeros, where a C string would end. Doubles
  // hold whole numbers exactly up to 2^53.
  js_record_put(static_cast<double>(at), text.data(), static_cast<double>(text.size()));
}
void PageProgramEnded(const std::string& error) { js_ended(error.c_str()); }

}  // namespace ui::web
