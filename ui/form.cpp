// Forms: loading and unloading, showing and activation, geometry in twips, and delivering events
// to the handlers of the derived form.
#include "ui/form.h"

#include "ui/controls.h"
#include "ui/host.h"
#include "ui/image.h"
#include "ui/paint.h"

namespace ui {

namespace {
// Takes a form from Load, which sets its state from the design and asks the host for a window,
// through Show and Activate to Unload, which hands the window back. Position and size are kept in
// twips as the outer rectangle; OuterPx turns them into pixels, and the client rectangle, canvas
// size and host layout follow from it. Redraw paints background and controls into the canvas and
// marks the changed part dirty. The Deliver methods pass events on to controls and to the derived
// form's handlers.
constexpr int kFrameWidthPx = 2 * kDialogBorderPx;
// The caption counts once, on top of the two borders, because ClientPx insets the top by border
// plus caption and leaves one border at the bottom.
constexpr int kFrameHeightPx = 2 * kDialogBorderPx + kDialogCaptionPx;
}  // namespace

Form::Form(App& app, std::string name, FormDesign design)
    : app_(app), name_(std::move(name)), design_(std::move(design)) {
  app_.RegisterForm(this);
}

Form::~Form() = default;

Rect Form::OuterPx() const {
  // A maximized form covers all monitors whatever the twips fields hold, so Move or SetWidth
  // changes the reported numbers but not the window's rectangle.
  if (design_.window_state == kMaximized) {
    const Size s = app_.host().ScreenSize();
    return {0, 0, s.w, s.h};
  }
  // Positions count from the primary monitor's corner, as on the original platform, where that
  // corner is the origin of the screen.
  const Rect primary = app_.host().PrimaryArea();
  return {primary.x + TwipsToPixels(left_twips_), primary.y + TwipsToPixels(top_twips_),
          TwipsToPixels(width_twips_), TwipsToPixels(height_twips_)};
}

Rect Form::ClientPx() const {
  const Rect outer = OuterPx();
  if (design_.border != BorderStyle::kFixedDialog) return outer;
  // The max keeps a form set smaller than its frame from getting a negative client size: an outer
  // width of 4 with a frame of 6 gives 0.
  return {outer.x + kDialogBorderPx, outer.y + kDialogBorderPx + kDialogCaptionPx,
          std::max(0, outer.w - kFrameWidthPx), std::max(0, outer.h - kFrameHeightPx)};
}

WindowLayout Form::Layout() const {
  WindowLayout layout{caption_, design_.border == BorderStyle::kFixedDialog, OuterPx(), ClientPx()};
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
    const Size s = app_.host().ScreenSize();
    width_twips_ = PixelsToTwips(s.w);
    height_twips_ = PixelsToTwips(s.h);
  } else {
    const bool framed = design_.border == BorderStyle::kFixedDialog;
    // The design gives the client size while the fields hold the outer size, so the frame is added
    // here and ClientPx takes it off again.
    width_twips_ = design_.client_width_twips + (framed ? PixelsToTwips(kFrameWidthPx) : 0);
    height_twips_ = design_.client_height_twips + (framed ? PixelsToTwips(kFrameHeightPx) : 0);
  }
  hwnd_ = app_.NewHandle();
  hdc_ = app_.NewHandle();
  const Rect client = ClientPx();
  canvas_.Reset(client.w, client.h, design_.back_color);
  dirty_ = {};
  for (Control* control : controls_) control->ResetToDesign();
  // On failure the controls are destroyed and the flag and handles cleared before the throw, so
  // that a later Load starts afresh instead of returning at its first line.
  if (!app_.host().CreateWindow(hwnd_, Layout())) {
    for (Control* control : controls_) control->Destroy();
    loaded_ = false;
    hwnd_ = hdc_ = 0;
    throw RuntimeError(7, "cannot create the window of " + name_);
  }
  Redraw(canvas_.Bounds());
  app_.Trace("load", {{"form", name_}});
  // Runs last, when the window, the controls and the first picture are in place for the handler to
  // use.
  Form_Load();
}

void Form::Unload() {
  if (!loaded_) return;
  for (Control* control : controls_) control->Destroy();
  loaded_ = false;
  visible_ = false;
  focus_ = nullptr;
  // The host needs the handle to find the window, so the handles are cleared only further down.
  app_.host().DestroyWindow(hwnd_);
  app_.FormUnloaded(this);
  app_.Trace("unload", {{"form", name_}});
  hwnd_ = hdc_ = 0;
  canvas_.Reset(0, 0, 0);
  dirty_ = {};
}

bool Form::Activate() {
  // While another form is system modal the activation is refused. Show ignores this result, so its
  // form can become visible without becoming active.
  if (app_.SystemModalForm() != nullptr && app_.SystemModalForm() != this) return false;
  if (app_.ActiveForm() == this) return true;
  // Set before the handler runs, so that a Show or Activate of this form inside Form_Activate
  // returns at the check above instead of recursing.
  app_.SetActiveForm(this);
  app_.Trace("activate", {{"form", name_}});
  Form_Activate();
  return true;
}

void Form::Show() {
  EnsureLoaded();
  if (!visible_) {
    visible_ = true;
    app_.host().SetWindowVisible(hwnd_, true);
    app_.Trace("show", {{"form", name_}});
    // Load has already drawn the canvas; marking all of it dirty makes the whole picture due for
    // the window that has just appeared.
    MarkDirty(canvas_.Bounds());
    app_.RequestPaint(this);
  }
  Activate();
}

void Form::Hide() {
  EnsureLoaded();
  if (!visible_) return;
  visible_ = false;
  app_.host().SetWindowVisible(hwnd_, false);
  app_.Trace("hide", {{"form", name_}});
  if (app_.ActiveForm() == this) app_.SetActiveForm(nullptr);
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

void Form::ApplyGeometry() {
  app_.Trace("move", {{"form", name_},
                      {"left", std::int64_t{left_twips_}},
                      {"top", std::int64_t{top_twips_}},
                      {"width", std::int64_t{width_twips_}},
                      {"height", std::int64_t{height_twips_}}});
  const Rect client = ClientPx();
  // A plain move keeps the canvas and what was drawn on it. A new client size replaces the canvas,
  // and Redraw brings back the background and controls but not what a handler drew.
  if (client.w != canvas_.Width() || client.h != canvas_.Height()) {
    canvas_.Reset(client.w, client.h, design_.back_color);
    Redraw(canvas_.Bounds());
  }
  app_.host().SetWindowLayout(hwnd_, Layout());
}

void Form::Cls() {
  EnsureLoaded();
  app_.Trace("cls", {{"form", name_}});
  // Wipes what handlers drew by painting background and controls over it; Form_Paint is not
  // called.
  Redraw(canvas_.Bounds());
}

std::string Form::Caption() {
  EnsureLoaded();
  return caption_;
}

void Form::SetCaption(std::string_view text) {
  EnsureLoaded();
  caption_ = std::string(text);
  app_.Trace("caption", {{"form", name_}, {"text", caption_}});
  app_.host().SetWindowLayout(hwnd_, Layout());
}

int Form::Left() { EnsureLoaded(); return left_twips_; }
int Form::Top() { EnsureLoaded(); return top_twips_; }
int Form::Width() { EnsureLoaded(); return width_twips_; }
int Form::Height() { EnsureLoaded(); return height_twips_; }
int Form::WindowState() { EnsureLoaded(); return design_.window_state; }
// Client size in pixels, unlike Width and Height, which give the outer size in twips.
int Form::ScaleWidth() { EnsureLoaded(); return canvas_.Width(); }
int Form::ScaleHeight() { EnsureLoaded(); return canvas_.Height(); }
HWND Form::hWnd() { EnsureLoaded(); return hwnd_; }
HDC Form::hDC() { EnsureLoaded(); return hdc_; }

void Form::Redraw(const Rect& client_rect) {
  const Rect clip = client_rect.Intersect(canvas_.Bounds());
  if (clip.Empty()) return;
  canvas_.Fill(clip, design_.back_color);
  // Painting in list order puts later controls on top, which is why DeliverClick searches the list
  // backwards.
  for (Control* control : controls_) {
    if (control->Shown()) control->Paint(canvas_, app_.text(), clip);
  }
  MarkDirty(clip);
}

void Form::DeliverPaint() {
  app_.Trace("paint", {{"form", name_}});
  // Nothing drawn is kept: a repaint brings back the background and the controls only.
  Redraw(canvas_.Bounds());
  Form_Paint();
}

void Form::DeliverKey(int key_code, int shift, int char_code) {
  // Taken before Form_KeyDown, which may move the focus. The later comparison with focus_ keeps a
  // key aimed at one control from pressing a button that got the focus meanwhile. With no focus
  // the cast gives null.
  auto* button = dynamic_cast<CommandButton*>(focus_);
  std::int16_t code = static_cast<std::int16_t>(key_code);
  if (design_.key_preview || focus_ == nullptr) Form_KeyDown(code, static_cast<std::int16_t>(shift));
  // The handler may have unloaded the form, or left the code at 0; either ends the key here.
  if (!loaded_ || code == 0) return;
  // What the focused control and the access keys make of the key.
  const bool plain = (shift & (kCtrlMask | kAltMask)) == 0;
  if (button != nullptr && focus_ == button && plain &&
      (key_code == key::kReturn || key_code == key::kSpace)) {
    button->OnClick();
    return;
  }
  // Alt without Ctrl looks for an access key. The first control in list order that matches gets
  // the click, and 0 means a control has none.
  if ((shift & kAltMask) != 0 && (shift & kCtrlMask) == 0) {
    for (Control* control : controls_) {
      if (control->AccessKey() != 0 && control->AccessKey() == key_code) {
        control->OnClick();
        return;
      }
    }
  }
  if (char_code < 0 || !loaded_) return;
  if (design_.key_preview || focus_ == nullptr) {
    std::int16_t ascii = static_cast<std::int16_t>(char_code);
    Form_KeyPress(ascii);
  }
}

void Form::DeliverMouseMove(int shift, int x_px, int y_px) {
  Form_MouseMove(0, static_cast<std::int16_t>(shift), static_cast<float>(x_px),
                 static_cast<float>(y_px));
}

void Form::DeliverClick(int x_px, int y_px, bool double_click) {
  // The topmost control under the pointer: the one declared last.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* control = *it;
    if (!control->Shown() || !control->BoundsPx().Contains(x_px, y_px)) continue;
    if (double_click) {
      control->OnDblClick();
    } else {
      control->OnClick();
    }
    // Stops at the first hit, and the list is not touched after the handler, which may have
    // unloaded the form. A click that hits no control is dropped.
    return;
  }
}

}  // namespace ui
