// Forms: loading and unloading, showing and activation, geometry in twips, and delivering events
// to the handlers of the derived form.
#include "ui/form.h"

#include <algorithm>

#include "ui/layer/control_side.h"
#include "ui/controls.h"
#include "ui/layer/draw_target.h"
#include "ui/layer/form_side.h"
#include "ui/layer/host.h"
#include "ui/layer/layer.h"
#include "ui/layer/paint.h"

namespace ui {

namespace {
// What a dialog frame adds around the client area: a border on both sides, and in height the
// caption as well. Load adds these to the design's client size and ClientPx takes them off again,
// so the two must stay in step.
constexpr int kFrameWidthPx = 2 * kDialogBorderPx;
constexpr int kFrameHeightPx = 2 * kDialogBorderPx + kDialogCaptionPx;
}  // namespace

// Only registers the form with the layer; window, handles and pixel sizes come with Load.
Form::Form(App& app, std::string name, FormDesign design)
    : app_(app), name_(std::move(name)), design_(std::move(design)) {
  LayerOf(app_).RegisterForm(this);
}

Form::~Form() = default;

// A maximized form ignores its stored twips and covers the whole screen, so Move, SetWidth and
// SetHeight leave its window where it is.
Rect Form::OuterPx() const {
  if (design_.window_state == kMaximized) {
    const Size s = layer().host().ScreenSize();
    return {0, 0, s.w, s.h};
  }
  // Positions count from the primary monitor's corner, as on Windows 3.x, where that
  // corner is the origin of the screen.
  const Rect primary = layer().host().PrimaryArea();
  return {primary.x + TwipsToPixels(left_twips_), primary.y + TwipsToPixels(top_twips_),
          TwipsToPixels(width_twips_), TwipsToPixels(height_twips_)};
}

// Only a fixed dialog has a frame to take off. A window smaller than its frame gets a client size
// of 0, not a negative one.
Rect Form::ClientPx() const {
  const Rect outer = OuterPx();
  if (design_.border != BorderStyle::kFixedDialog) return outer;
  return {outer.x + kDialogBorderPx, outer.y + kDialogBorderPx + kDialogCaptionPx,
          std::max(0, outer.w - kFrameWidthPx), std::max(0, outer.h - kFrameHeightPx)};
}

WindowLayout Form::Layout() const {
  WindowLayout layout;
  layout.title = caption_;
  layout.dialog_frame = design_.border == BorderStyle::kFixedDialog;
  layout.outer = OuterPx();
  layout.client = ClientPx();
  layout.icon = design_.icon;
  return layout;
}

void Form::Load() {
  if (loaded_) return;
  // Marked loaded first, so that the Load handler may touch the form without loading it again.
  loaded_ = true;
  visible_ = false;
  focus_ = nullptr;
  caption_ = design_.caption;
  left_twips_ = 0;
  top_twips_ = 0;
  if (design_.window_state == kMaximized) {
    const Size s = layer().host().ScreenSize();
    width_twips_ = PixelsToTwips(s.w);
    height_twips_ = PixelsToTwips(s.h);
  } else {
    const bool framed = design_.border == BorderStyle::kFixedDialog;
    width_twips_ = design_.client_width_twips + (framed ? PixelsToTwips(kFrameWidthPx) : 0);
    height_twips_ = design_.client_height_twips + (framed ? PixelsToTwips(kFrameHeightPx) : 0);
  }
  // Each load takes new handles, so a handle kept from before an Unload does not name the new
  // window.
  hwnd_ = layer().NewHandle();
  hdc_ = layer().NewHandle();
  // ClientPx works from the twips set above, so the client size can only be taken here.
  const Rect client = ClientPx();
  client_w_ = client.w;
  client_h_ = client.h;
  dirty_ = {};
  for (Control* control : controls_) ControlSide::ResetToDesign(*control);
  // On failure the form goes back to unloaded before the throw, so a later Load starts from the
  // beginning.
  if (!layer().host().OpenWindow(hwnd_, Layout())) {
    for (Control* control : controls_) ControlSide::Destroy(*control);
    loaded_ = false;
    hwnd_ = hdc_ = 0;
    client_w_ = client_h_ = 0;
    throw RuntimeError("cannot create the window of " + name_);
  }
  // The background and controls are drawn before the handler runs, so what Form_Load draws lies on
  // top of them and stays.
  Redraw(ClientBounds());
  layer().Trace("load", {{"form", name_}});
  Form_Load();
}

// Safe to call twice. The handle is cleared only after RemoveWindow, which needs it to name the
// window.
void Form::Unload() {
  if (!loaded_) return;
  for (Control* control : controls_) ControlSide::Destroy(*control);
  loaded_ = false;
  visible_ = false;
  focus_ = nullptr;
  layer().host().RemoveWindow(hwnd_);
  layer().FormUnloaded(this);
  layer().Trace("unload", {{"form", name_}});
  hwnd_ = hdc_ = 0;
  client_w_ = client_h_ = 0;
  dirty_ = {};
}

// The form becomes the active one before its handler runs, so a Show of the same form inside
// Form_Activate returns at the second test instead of running the handler again.
bool Form::Activate() {
  if (layer().SystemModalForm() != nullptr && layer().SystemModalForm() != this) return false;
  if (layer().ActiveForm() == this) return true;
  layer().SetActiveForm(this);
  layer().Trace("activate", {{"form", name_}});
  Form_Activate();
  return true;
}

void Form::Show() {
  EnsureLoaded();
  if (!visible_) {
    visible_ = true;
    layer().host().SetWindowVisible(hwnd_, true);
    layer().Trace("show", {{"form", name_}});
    // Nothing is redrawn here: what was drawn while the form was hidden is only marked to be
    // shown.
    MarkDirty(ClientBounds());
    layer().RequestPaint(this);
  }
  // The result is dropped: under another form's system-modal hold, this form is shown but does not
  // become active.
  Activate();
}

void Form::Hide() {
  EnsureLoaded();
  if (!visible_) return;
  visible_ = false;
  layer().host().SetWindowVisible(hwnd_, false);
  layer().Trace("hide", {{"form", name_}});
  // No other form is activated in its place.
  if (layer().ActiveForm() == this) layer().SetActiveForm(nullptr);
}

void Form::Move(int left_twips, int top_twips) {
  EnsureLoaded();
  left_twips_ = left_twips;
  top_twips_ = top_twips;
  ApplyGeometry();
}

void Form::SetHeight(int twips) {
  EnsureLoaded();
  height_twips_ = twips;
  ApplyGeometry();
}

void Form::SetWidth(int twips) {
  EnsureLoaded();
  width_twips_ = twips;
  ApplyGeometry();
}

// The order matters: the client size is updated first, SetWindowLayout then resizes the host's
// target, and only then can the new pixels be drawn. A plain move redraws nothing.
void Form::ApplyGeometry() {
  layer().Trace("move", {{"form", name_},
                      {"left", std::int64_t{left_twips_}},
                      {"top", std::int64_t{top_twips_}},
                      {"width", std::int64_t{width_twips_}},
                      {"height", std::int64_t{height_twips_}}});
  const bool resized = ResizeClient();
  layer().host().SetWindowLayout(hwnd_, Layout());
  if (resized) Redraw(ClientBounds());
}

// Compares pixels, not twips, so a change in twips that leaves the pixel size the same counts as
// no resize.
bool Form::ResizeClient() {
  const Rect client = ClientPx();
  if (client.w == client_w_ && client.h == client_h_) return false;
  client_w_ = client.w;
  client_h_ = client.h;
  return true;
}

// True only for a maximized form whose client size changed; a form that KeepOnPrimary moved still
// gives false. It does not load the form, and so expects a loaded one.
bool Form::FollowScreen() {
  if (design_.window_state != kMaximized) {
    KeepOnPrimary();
    return false;
  }
  const Size s = layer().host().ScreenSize();
  width_twips_ = PixelsToTwips(s.w);
  height_twips_ = PixelsToTwips(s.h);
  const bool resized = ResizeClient();
  layer().host().SetWindowLayout(hwnd_, Layout());
  if (resized) Redraw(ClientBounds());
  return resized;
}

// The least move that puts the window wholly on the primary monitor; one larger than the monitor
// goes to its corner, so that its title bar stays in reach. A window that is on it stays where it is.
void Form::KeepOnPrimary() {
  const Rect primary = layer().host().PrimaryArea();
  const Rect outer = OuterPx();
  // With a monitor from 0 and 800 wide, a window 300 wide at 600 is clamped to 0..500 and lands at
  // 500. The size test comes first because a larger window would give clamp an upper bound below
  // its lower one.
  const auto onto = [](int at, int size, int from, int room) {
    if (size >= room) return from;
    return std::clamp(at, from, from + room - size);
  };
  const int x = onto(outer.x, outer.w, primary.x, primary.w);
  const int y = onto(outer.y, outer.h, primary.y, primary.h);
  // Leaving here keeps the program's exact twips, which a trip through pixels could round.
  if (x == outer.x && y == outer.y) return;
  // Stored relative to the primary monitor, because OuterPx adds its corner back.
  left_twips_ = PixelsToTwips(x - primary.x);
  top_twips_ = PixelsToTwips(y - primary.y);
  ApplyGeometry();
}

// Valid only while the form is loaded, since the host keeps the target from OpenWindow to
// RemoveWindow.
[[gnu::hot]] DrawTarget& Form::target() { return layer().host().WindowTarget(hwnd_); }

// Wipes what the program drew; the visible controls are painted back.
void Form::Cls() {
  EnsureLoaded();
  layer().Trace("cls", {{"form", name_}});
  Redraw(ClientBounds());
}

void Form::SetCaption(std::string_view text) {
  EnsureLoaded();
  caption_ = std::string(text);
  layer().Trace("caption", {{"form", name_}, {"text", caption_}});
  layer().host().SetWindowLayout(hwnd_, Layout());
}

// Width and Height are the outer size in twips, frame included; ScaleWidth and ScaleHeight are the
// client area in pixels.
int Form::Width() { EnsureLoaded(); return width_twips_; }
int Form::Height() { EnsureLoaded(); return height_twips_; }
[[gnu::hot]] int Form::ScaleWidth() { EnsureLoaded(); return client_w_; }
[[gnu::hot]] int Form::ScaleHeight() { EnsureLoaded(); return client_h_; }
[[gnu::hot]] HWND Form::hWnd() { EnsureLoaded(); return hwnd_; }
[[gnu::hot]] HDC Form::hDC() { EnsureLoaded(); return hdc_; }

void Form::Redraw(const Rect& client_rect) {
  const Rect clip = client_rect.Intersect(ClientBounds());
  if (clip.Empty()) return;
  DrawTarget& dst = target();
  dst.FillRect(clip, design_.back_color);
  // Painted in declaration order, so a later control covers an earlier one; DeliverClick searches
  // in reverse to match.
  for (Control* control : controls_) {
    if (ControlSide::Shown(*control)) ControlSide::Paint(*control, dst, layer().text(), clip);
  }
  MarkDirty(clip);
}

void Form::DeliverPaint() {
  layer().Trace("paint", {{"form", name_}});
  // Nothing drawn is kept: a repaint brings back the background and the controls only.
  Redraw(ClientBounds());
  Form_Paint();
}

void Form::DeliverKey(int key_code, int shift, int char_code) {
  // The focused button is noted before Form_KeyDown runs. If the handler moves the focus, the
  // comparison below fails and the key does not click the newly focused control.
  auto* button = dynamic_cast<CommandButton*>(focus_);
  std::int16_t code = static_cast<std::int16_t>(key_code);
  if (design_.key_preview || focus_ == nullptr) Form_KeyDown(code, static_cast<std::int16_t>(shift));
  // The handler may have unloaded the form. A code of 0 ends the key here, with no click and no
  // KeyPress.
  if (!loaded_ || code == 0) return;
  // What the focused control and the access keys make of the key.
  const bool plain = (shift & (kCtrlMask | kAltMask)) == 0;
  if (button != nullptr && focus_ == button && plain &&
      (key_code == key::kReturn || key_code == key::kSpace)) {
    ControlSide::OnClick(*button);
    return;
  }
  // Alt with or without Shift counts, Alt with Ctrl does not: shift 5 passes, 6 fails. The first
  // control declared with the key gets the click, whatever has the focus, and no KeyPress follows.
  if ((shift & kAltMask) != 0 && (shift & kCtrlMask) == 0) {
    for (Control* control : controls_) {
      if (ControlSide::AccessKey(*control) != 0 && ControlSide::AccessKey(*control) == key_code) {
        ControlSide::OnClick(*control);
        return;
      }
    }
  }
  // -1 means the key makes no character.
  if (char_code < 0 || !loaded_) return;
  if (design_.key_preview || focus_ == nullptr) {
    std::int16_t ascii = static_cast<std::int16_t>(char_code);
    Form_KeyPress(ascii);
  }
}

// The button argument is always 0, and the position is passed on in client pixels.
void Form::DeliverMouseMove(int shift, int x_px, int y_px) {
  Form_MouseMove(0, static_cast<std::int16_t>(shift), static_cast<float>(x_px),
                 static_cast<float>(y_px));
}

void Form::DeliverClick(int x_px, int y_px, bool double_click) {
  // The topmost control under the pointer: the one declared last.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* control = *it;
    if (!ControlSide::Shown(*control) || !ControlSide::BoundsPx(*control).Contains(x_px, y_px)) continue;
    if (double_click) {
      ControlSide::OnDblClick(*control);
    } else {
      ControlSide::OnClick(*control);
    }
    // One control at most gets the click, and the list is not touched again after its handler. A
    // click that hits no visible control does nothing.
    return;
  }
}

}  // namespace ui
