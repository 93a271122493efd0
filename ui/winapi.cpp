// The Windows functions over the layer's windows, surfaces and host services; each call is traced.
#include "ui/winapi.h"

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/host.h"

namespace ui {

namespace {

// What a device context handle draws on.
struct DcTarget {
  Surface* surface = nullptr;
  Form* form = nullptr;         // a form's own drawing surface
  PictureBox* box = nullptr;    // a picture box's inner area
  std::string name;
};

// Walks the loaded forms in order, testing a form's own handle before those of its picture boxes,
// and the first match wins. At most one of form and box is set in the result, and a null surface
// means that nothing matched. The pointers are borrowed, so use them within the call and don't
// keep them.
DcTarget FindDc(App& app, HDC hdc) {
  // Zero is ruled out here so that it can't match a form or box whose own handle is 0.
  if (hdc == 0) return {};
  for (Form* form : app.forms()) {
    if (!form->IsLoaded()) continue;
    if (form->hDC() == hdc) return {&form->canvas(), form, nullptr, form->Name()};
    for (Control* control : form->controls()) {
      auto* box = dynamic_cast<PictureBox*>(control);
      if (box != nullptr && box->CurrentDc() == hdc) return {&box->surface(), nullptr, box, box->Name()};
    }
  }
  return {};
}

TraceValue NameOrNull(const DcTarget& target) {
  if (target.surface == nullptr) return Null{};
  return target.name;
}

}  // namespace

std::int16_t WinApi::ShowCursor(std::int16_t bShow) {
  // Calls nest. From 0, two hides give -2, and one show then gives -1, which still keeps the
  // cursor hidden; a second show brings it back at 0.
  cursor_count_ += bShow != 0 ? 1 : -1;
  app_.host().SetCursorVisible(cursor_count_ >= 0);
  app_.Trace("ShowCursor", {{"show", bShow != 0}, {"count", std::int64_t{cursor_count_}}});
  return static_cast<std::int16_t>(cursor_count_);
}

HWND WinApi::SetSysModalWindow(HWND hwnd) {
  Form* previous = app_.SystemModalForm();
  // Read before the change below, so the caller gets the window that was modal until now, or 0 if
  // there was none.
  const HWND previous_hwnd = previous != nullptr ? previous->WindowId() : 0;
  Form* form = app_.FindFormByWindow(hwnd);
  app_.Trace("SetSysModalWindow", {{"form", form != nullptr ? TraceValue{form->Name()} : Null{}}});
  // An unknown handle leaves the current modal form in place.
  if (form != nullptr) app_.SetSystemModalForm(form);
  return previous_hwnd;
}

void WinApi::SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, int flags) {
  Form* form = app_.FindFormByWindow(hwnd);
  app_.Trace("SetWindowPos", {{"form", form != nullptr ? TraceValue{form->Name()} : Null{}},
                              {"after", std::int64_t{insert_after}},
                              {"flags", std::int64_t{flags}}});
  if (form == nullptr) return;
  // Done before the show branch returns, so one call can both make the window topmost and show it.
  if (insert_after == kHwndTopmost) app_.host().SetTopmost(hwnd);
  if ((flags & kSwpShowWindow) != 0) {
    // Showing ignores the position and size given with it.
    form->Show();
    return;
  }
  // These bits switch a step off: flags 0 moves and sizes, 0x1 only moves, 0x2 only sizes, 0x3
  // does neither.
  constexpr int kNoSize = 0x1;
  constexpr int kNoMove = 0x2;
  if ((flags & kNoMove) == 0) form->Move(PixelsToTwips(x), PixelsToTwips(y));
  if ((flags & kNoSize) == 0) {
    form->SetWidth(PixelsToTwips(cx));
    form->SetHeight(PixelsToTwips(cy));
  }
}

std::int16_t WinApi::ExitWindows(std::int32_t /*reserved*/, std::int16_t /*return_code*/) {
  const bool result = app_.host().ExitWindows();
  app_.Trace("ExitWindows", {{"result", result}});
  // When the session ends, so does every program in it, this one included.
  if (result) app_.End();
  // The caller gets 0 whether or not the session ended; the outcome is only in the trace.
  return 0;
}

std::int16_t WinApi::BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy,
                            std::uint32_t rop) {
  const DcTarget to = FindDc(app_, dst);
  const DcTarget from = FindDc(app_, src);
  const bool known_rop = rop == kSrcCopyCode || rop == kSrcPaintCode;
  TraceValue image = Null{};
  // Only a picture box with a named image gives a name here; a form as source is traced as null.
  if (from.box != nullptr && !from.box->ImageName().empty()) image = from.box->ImageName();
  app_.Trace("blit", {{"dst", NameOrNull(to)},
                      {"x", std::int64_t{x}},
                      {"y", std::int64_t{y}},
                      {"w", std::int64_t{w}},
                      {"h", std::int64_t{h}},
                      {"src", NameOrNull(from)},
                      {"sx", std::int64_t{sx}},
                      {"sy", std::int64_t{sy}},
                      {"rop", std::string(rop == kSrcPaintCode ? "SRCPAINT"
                                          : rop == kSrcCopyCode ? "SRCCOPY"
                                                                : "other")},
                      {"image", image}});
  // Checked after the trace, so refused calls are recorded too. Past this point a rop that isn't
  // kSrcPaintCode must be kSrcCopyCode.
  if (to.surface == nullptr || from.surface == nullptr || !known_rop) return 0;
  const Rect changed = to.surface->Blit(x, y, w, h, *from.surface, sx, sy,
                                        rop == kSrcPaintCode ? RasterOp::kSrcPaint : RasterOp::kSrcCopy);
  // A form is marked only over the rectangle Blit reports, while a picture box is invalidated
  // without one.
  if (to.form != nullptr) to.form->MarkDirty(changed);
  if (to.box != nullptr) to.box->Invalidate();
  return 1;
}

std::int16_t WinApi::sndPlaySound(const char* file, std::int16_t flags) {
  // A std::string can't be built from a null pointer, so null becomes the empty name.
  const std::string name = file != nullptr ? file : "";
  const bool played = app_.host().PlaySound(name, flags);
  app_.Trace("sndPlaySound", {{"file", name}, {"flags", std::int64_t{flags}}, {"played", played}});
  return played ? 1 : 0;
}

}  // namespace ui

