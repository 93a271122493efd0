// The Windows functions over the layer's windows, drawing targets and host services; each call is
// traced.
#include "ui/winapi.h"

#include "ui/layer/control_side.h"
#include "ui/controls.h"
#include "ui/layer/draw_target.h"
#include "ui/form.h"
#include "ui/layer/form_side.h"
#include "ui/layer/host.h"
#include "ui/layer/layer.h"
#include "ui/layer/surface_target.h"

namespace ui {

namespace {

// What a device context handle draws on: a form's client area or a picture box's inner area.
struct DcTarget {
  // FindDc sets at most one of form and box. With both null the handle matched nothing, and name
  // is then null too, so check Valid() before using name.
  Form* form = nullptr;
  PictureBox* box = nullptr;
  const std::string* name = nullptr;  // for the trace
  bool Valid() const { return form != nullptr || box != nullptr; }
  // A box without a picture, like a target that was not found, falls through to the default Size.
  Size Extent() const {
    if (form != nullptr) return {FormSide::ClientBounds(*form).w, FormSide::ClientBounds(*form).h};
    if (box != nullptr && ControlSide::Content(*box) != nullptr) {
      return {ControlSide::Content(*box)->pixels.Width(), ControlSide::Content(*box)->pixels.Height()};
    }
    return {};
  }
};

// Searches the loaded forms and then the controls on each, stopping at the first match. Zero is
// answered before the search, so it cannot match a form or box whose own handle happens to be
// zero. The result points into the form or box it found, so use it within the call and don't store
// it.
[[gnu::hot]] DcTarget FindDc(Layer& layer, HDC hdc) {
  if (hdc == 0) return {};
  for (Form* form : layer.forms()) {
    if (!form->IsLoaded()) continue;
    if (form->hDC() == hdc) return {form, nullptr, &form->Name()};
    for (Control* control : FormSide::Controls(*form)) {
      PictureBox* box = ControlSide::AsPictureBox(*control);
      if (box != nullptr && ControlSide::CurrentDc(*box) == hdc) return {nullptr, box, &box->Name()};
    }
  }
  return {};
}

// The validity check has to come first, because name is null for a handle that was not found.
TraceValue NameOrNull(const DcTarget& target) {
  if (!target.Valid()) return Null{};
  return *target.name;
}

// Kept out of BitBlt, which runs every tick: only a traced run builds the record.
[[gnu::noinline]] void TraceBlit(Layer& layer, const DcTarget& to, const DcTarget& from, int x, int y, int w,
                                 int h, int sx, int sy, std::uint32_t rop) {
  // Stays null when the source is a form, an unknown handle, or a box whose image name is empty.
  TraceValue image = Null{};
  if (from.box != nullptr && !ControlSide::ImageName(*from.box).empty()) image = ControlSide::ImageName(*from.box);
  layer.Trace("blit", {{"dst", NameOrNull(to)},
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
}

// A block onto a picture box's inner area. A copy of a whole picture of the same size from its
// corner is that picture, which keeps its id (and the host's upload); anything else is drawn on a
// copy, which becomes a new bitmap.
void BlitOntoBox(PictureBox& box, int x, int y, int w, int h, const DcTarget& from, int sx, int sy,
                 RasterOp op) {
  // These references look at the box's present picture, which SetDrawn replaces, so SetDrawn is
  // the last thing done on either path.
  const BitmapRef& mine = ControlSide::Content(box);
  if (mine == nullptr) return;
  const Surface& now = mine->pixels;
  if (from.box != nullptr && ControlSide::Content(*from.box) != nullptr) {
    const BitmapRef& theirs = ControlSide::Content(*from.box);
    const Surface& src = theirs->pixels;
    // The block must cover the whole box and both pictures must have the same size. For a 32 by 32
    // box, a 40 by 40 block from a 32 by 32 picture qualifies, while a block 31 wide is drawn
    // pixel by pixel. SRCPAINT never qualifies, since its result depends on what the box already
    // shows.
    if (op == RasterOp::kSrcCopy && x == 0 && y == 0 && sx == 0 && sy == 0 && w >= now.Width() &&
        h >= now.Height() && src.Width() == now.Width() && src.Height() == now.Height()) {
      ControlSide::SetDrawn(box, theirs);
      return;
    }
  }
  // Drawing goes to a copy of the box's pixels, so a box that is its own source is still read from
  // its old picture. A source box without a picture transfers nothing, yet the box still gets a
  // new bitmap.
  SurfaceTarget drawn(now.Width(), now.Height());
  drawn.surface() = now;
  if (from.box != nullptr && ControlSide::Content(*from.box) != nullptr) {
    drawn.TransferBitmap(x, y, w, h, *ControlSide::Content(*from.box), sx, sy, op);
  } else if (from.form != nullptr) {
    drawn.TransferTarget(x, y, w, h, FormSide::Target(*from.form), sx, sy, op);
  }
  ControlSide::SetDrawn(box, BitmapCache::Make(std::move(drawn.surface())));
}

}  // namespace

// When the host reports a system count, that count replaces ours. Otherwise the count is kept here
// and the cursor shows while it is zero or more. From 0, two hides give -2, and one show then
// gives -1, which still leaves the cursor hidden.
std::int16_t WinApi::ShowCursor(std::int16_t bShow) {
  Host& host = LayerOf(app_).host();
  const bool show = bShow != 0;
  if (const std::optional<int> system = host.StepSystemCursorCount(show)) {
    cursor_count_ = *system;
  } else {
    cursor_count_ += show ? 1 : -1;
    host.SetCursorVisible(cursor_count_ >= 0);
  }
  LayerOf(app_).Trace("ShowCursor", {{"show", show}, {"count", std::int64_t{cursor_count_}}});
  return static_cast<std::int16_t>(cursor_count_);
}

// The previous form's window is read before the change, because it is the return value; 0 means
// there was none. An unknown handle is traced with a null form and leaves the current system-modal
// form in place.
HWND WinApi::SetSysModalWindow(HWND hwnd) {
  Layer& layer = LayerOf(app_);
  Form* previous = layer.SystemModalForm();
  const HWND previous_hwnd = previous != nullptr ? FormSide::WindowId(*previous) : 0;
  Form* form = layer.FindFormByWindow(hwnd);
  layer.Trace("SetSysModalWindow", {{"form", form != nullptr ? TraceValue{form->Name()} : Null{}}});
  if (form != nullptr) layer.SetSystemModalForm(form);
  return previous_hwnd;
}

// Topmost is applied before the show flag is looked at, because showing returns early; a call that
// asks for both gets both. An unknown handle is traced and otherwise ignored.
void WinApi::SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, int flags) {
  Layer& layer = LayerOf(app_);
  Form* form = layer.FindFormByWindow(hwnd);
  layer.Trace("SetWindowPos", {{"form", form != nullptr ? TraceValue{form->Name()} : Null{}},
                               {"after", std::int64_t{insert_after}},
                               {"flags", std::int64_t{flags}}});
  if (form == nullptr) return;
  if (insert_after == kHwndTopmost) layer.host().SetTopmost(hwnd);
  if ((flags & kSwpShowWindow) != 0) {
    // Showing ignores the position and size given with it.
    form->Show();
    return;
  }
  // These bits switch a step off: flags of 0x1 move the form and keep its size, and flags of 0 do
  // both. The arguments are pixels, while the form is measured in twips.
  constexpr int kNoSize = 0x1;
  constexpr int kNoMove = 0x2;
  if ((flags & kNoMove) == 0) form->Move(PixelsToTwips(x), PixelsToTwips(y));
  if ((flags & kNoSize) == 0) {
    form->SetWidth(PixelsToTwips(cx));
    form->SetHeight(PixelsToTwips(cy));
  }
}

std::int16_t WinApi::ExitWindows(std::int32_t /*reserved*/, std::int16_t /*return_code*/) {
  const bool result = LayerOf(app_).host().EndSession();
  // Traced before End is called, so the record is made while the program is still running.
  LayerOf(app_).Trace("ExitWindows", {{"result", result}});
  // When the session ends, so does every program in it, this one included.
  if (result) app_.End();
  return 0;
}

// Returns 0 when either handle is unknown or the raster code is neither of the two supported ones,
// and 1 otherwise, even if the source box has no picture to copy.
[[gnu::hot]] std::int16_t WinApi::BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy,
                            std::uint32_t rop) {
  Layer& layer = LayerOf(app_);
  const DcTarget to = FindDc(layer, dst);
  const DcTarget from = FindDc(layer, src);
  const bool known_rop = rop == kSrcCopyCode || rop == kSrcPaintCode;
  // Comes before the checks, so that refused calls show up in the trace too, with null names or
  // "other" as the raster code.
  if (layer.Tracing()) TraceBlit(layer, to, from, x, y, w, h, sx, sy, rop);
  if (!to.Valid() || !from.Valid() || !known_rop) return 0;
  const RasterOp op = rop == kSrcPaintCode ? RasterOp::kSrcPaint : RasterOp::kSrcCopy;
  if (to.box != nullptr) {
    BlitOntoBox(*to.box, x, y, w, h, from, sx, sy, op);
    return 1;
  }
  DrawTarget& target = FormSide::Target(*to.form);
  if (from.box != nullptr) {
    if (ControlSide::Content(*from.box) != nullptr) target.TransferBitmap(x, y, w, h, *ControlSide::Content(*from.box), sx, sy, op);
  } else {
    target.TransferTarget(x, y, w, h, FormSide::Target(*from.form), sx, sy, op);
  }
  // Only drawing on a form needs this; a box as destination has already returned, its new picture
  // set through SetDrawn.
  FormSide::MarkDirty(*to.form, BlitArea(x, y, w, h, to.Extent(), from.Extent(), sx, sy, op));
  return 1;
}

std::int16_t WinApi::sndPlaySound(const char* file, std::int16_t flags) {
  // A null file becomes an empty name, which the host and the trace both receive.
  const std::string name = file != nullptr ? file : "";
  SoundOptions options;
  // Just these two bits reach the host. The trace keeps the whole flags value.
  options.asynchronous = (flags & kSndAsync) != 0;
  options.no_default = (flags & kSndNoDefault) != 0;
  const bool played = LayerOf(app_).host().StartSound(name, options);
  LayerOf(app_).Trace("sndPlaySound", {{"file", name}, {"flags", std::int64_t{flags}}, {"played", played}});
  return played ? 1 : 0;
}

}  // namespace ui
