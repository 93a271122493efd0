// The controls: design settings restored at each load, property changes traced and redrawn, and the
// timer's deadline arithmetic.
#include "ui/controls.h"

#include <string>

#include "ui/layer/control_side.h"
#include "ui/layer/draw_target.h"
#include "ui/form.h"
#include "ui/layer/form_side.h"
#include "ui/image.h"
#include "ui/layer/layer.h"
#include "ui/layer/paint.h"

namespace ui {

// Turns each control's design record into live state, painting and events. Reading or setting a
// property first calls Touch, which loads the form if need be; most setters then store the value,
// trace it and call Changed to have the form redrawn. A picture box renders its content ahead of
// time, so painting only copies it. A timer draws nothing: its setters arm or disarm a deadline,
// and Fire moves that deadline on before running the handler.
std::string IndexedName(std::string_view name, int index) {
  return std::string(name) + "(" + std::to_string(index) + ")";
}

// ---- Control

Control::Control(Form& form, std::string name) : form_(form), name_(std::move(name)) {
  FormSide::AddControl(form_, this);
}

// Every property read touches: a loaded form, the usual case, costs no call.
[[gnu::hot]] PictureBox* Control::AsPictureBox() { return nullptr; }

// Setters must call this before they store anything, because loading puts the design values back
// and would overwrite the new one.
[[gnu::hot]] void Control::Touch() {
  if (!form_.IsLoaded()) form_.Load();
}

[[gnu::hot]] Layer& Control::layer() const { return LayerOf(form_.app()); }

[[gnu::hot]] void Control::Changed() {
  // Overlapping controls are drawn in order, so the whole (small) form is drawn again.
  if (form_.IsLoaded() && Shown()) FormSide::Redraw(form_, FormSide::ClientBounds(form_));
}

// `shown` is the calling control's own caption_ or text_, changed in place so that the trace and
// the redraw both see the new text.
void Control::SetShownText(std::string& shown, std::string_view text) {
  Touch();
  shown = std::string(text);
  layer().Trace("text", {{"control", Name()}, {"text", shown}});
  Changed();
}

[[gnu::hot]] Rect Control::ToPixels(const Placement& p) {
  return {TwipsToPixels(p.left), TwipsToPixels(p.top), TwipsToPixels(p.width), TwipsToPixels(p.height)};
}

// ---- Label

Label::Label(Form& form, std::string name, LabelDesign design)
    : Control(form, std::move(name)), design_(std::move(design)) {}

std::string Label::Caption() {
  Touch();
  return caption_;
}

void Label::SetCaption(std::string_view text) { SetShownText(caption_, text); }

void Label::ResetToDesign() { caption_ = design_.caption; }

Rect Label::BoundsPx() const {
  Rect r = ToPixels(design_.at);
  // Measured from the current caption at every call, so the label grows and shrinks with its text
  // while its top-left corner stays put. The design width and height are then ignored.
  if (design_.auto_size) {
    const TextMetrics m = layer().text().Measure(design_.font, caption_);
    r.w = m.width;
    r.h = m.height;
  }
  return r;
}

void Label::Paint(DrawTarget& dst, TextRenderer& text, const Rect& /*clip*/) {
  const Color* back = design_.back ? &*design_.back : nullptr;
  DrawTextBox(dst, text, BoundsPx(), caption_, design_.font, design_.fore, back, false);
}

// ---- TextBox

TextBox::TextBox(Form& form, std::string name, TextBoxDesign design)
    : Control(form, std::move(name)), design_(std::move(design)) {}

std::string TextBox::Text() {
  Touch();
  return text_;
}

void TextBox::SetText(std::string_view text) { SetShownText(text_, text); }

void TextBox::ResetToDesign() { text_ = design_.text; }

void TextBox::Paint(DrawTarget& dst, TextRenderer& text, const Rect& /*clip*/) {
  DrawTextBox(dst, text, BoundsPx(), text_, design_.font, design_.fore, &design_.back, design_.centred);
}

// ---- CommandButton

CommandButton::CommandButton(Form& form, std::string name, ButtonDesign design,
                             std::function<void()> on_click)
    : Control(form, std::move(name)), design_(std::move(design)), on_click_(std::move(on_click)) {}

void CommandButton::SetFocus() {
  Touch();
  // The form holds the focus as one pointer, so setting it here also takes it from the button that
  // had it; HasFocus compares against that pointer.
  FormSide::SetFocusControl(form(), this);
  layer().Trace("focus", {{"control", Name()}});
  Changed();
}

// Asks IsLoaded instead of calling Touch, so that a query, or painting, never loads a form.
bool CommandButton::HasFocus() const { return form().IsLoaded() && FormSide::FocusControl(form()) == this; }

void CommandButton::Paint(DrawTarget& dst, TextRenderer& text, const Rect& /*clip*/) {
  DrawPushButton(dst, text, BoundsPx(), design_.caption, design_.font, HasFocus());
}

char CommandButton::AccessKey() const { return ParseAccessText(design_.caption).access_key; }

void CommandButton::OnClick() {
  if (on_click_) on_click_();
}

// ---- PictureBox

PictureBox::PictureBox(Form& form, std::string name, PictureBoxDesign design,
                       std::function<void()> on_dblclick)
    : Control(form, std::move(name)), design_(std::move(design)), on_dblclick_(std::move(on_dblclick)) {}

[[gnu::hot]] PictureBox* PictureBox::AsPictureBox() { return this; }

// A box hidden by design still keeps its picture, size and content up to date; Changed merely
// skips the redraw.
[[gnu::hot]] bool PictureBox::Shown() const { return design_.visible; }

[[gnu::hot]] const Picture& PictureBox::GetPicture() {
  Touch();
  return picture_;
}

[[gnu::hot]] void PictureBox::SetPicture(const Picture& picture) {
  Touch();
  picture_ = picture;
  // Tested first so that this hot path builds no trace fields when nobody is tracing.
  if (layer().Tracing()) layer().Trace("picture", {{"control", Name()}, {"image", picture_.name}});
  // Must come before Changed, since painting uses the size and content set here. It also replaces
  // whatever SetDrawn had put in the box.
  Render();
  Changed();
}

[[gnu::hot]] int PictureBox::Width() {
  Touch();
  return width_px_;
}

[[gnu::hot]] int PictureBox::Height() {
  Touch();
  return height_px_;
}

[[gnu::hot]] HDC PictureBox::hDC() {
  Touch();
  return hdc_;
}

// Takes a handle at each reset, as Destroy sets the old one to 0. The size and content must be
// rendered here too, because BoundsPx and Paint only read them.
void PictureBox::ResetToDesign() {
  picture_ = design_.picture;
  hdc_ = layer().NewHandle();
  Render();
}

void PictureBox::Destroy() {
  hdc_ = 0;
  // Drops this box's reference only; a bitmap from the cache lives on there for the next load.
  content_.reset();
}

// Swaps in another bitmap instead of altering the current one, which the cache may share with
// other boxes. The picture property and the box's size stay as they were.
void PictureBox::SetDrawn(BitmapRef drawn) {
  content_ = std::move(drawn);
  Changed();
}

[[gnu::hot]] void PictureBox::Render() {
  // Sizes itself to its picture when asked to; otherwise keeps its design size.
  const Rect design = ToPixels(design_.at);
  const int border = design_.border ? 1 : 0;
  // With a border, a 32 x 32 image makes the box 34 x 34 and its content 32 x 32 again. An
  // auto-sized box without an image falls back to its design size.
  if (design_.auto_size && picture_.image != nullptr) {
    width_px_ = picture_.image->width + 2 * border;
    height_px_ = picture_.image->height + 2 * border;
  } else {
    width_px_ = design.w;
    height_px_ = design.h;
  }
  // Rendered once per picture, size and background for the whole run.
  content_ = layer().bitmaps().Picture(picture_.image, std::max(0, width_px_ - 2 * border),
                                              std::max(0, height_px_ - 2 * border), design_.back);
}

// The position comes from the design but the size from the last Render, so this holds only once
// the box has been reset.
Rect PictureBox::BoundsPx() const {
  const Rect design = ToPixels(design_.at);
  return {design.x, design.y, width_px_, height_px_};
}

void PictureBox::Paint(DrawTarget& dst, TextRenderer& /*text*/, const Rect& /*clip*/) {
  const Rect r = BoundsPx();
  const int border = design_.border ? 1 : 0;
  // Blackens the whole box; the content then covers all but a one-pixel rim, which is the border.
  if (border != 0) dst.FillRect(r, 0);
  if (content_ == nullptr) return;
  const Surface& inner = content_->pixels;
  dst.TransferBitmap(r.x + border, r.y + border, inner.Width(), inner.Height(), *content_, 0, 0,
                     RasterOp::kSrcCopy);
}

void PictureBox::OnDblClick() {
  if (on_dblclick_) on_dblclick_();
}

// ---- Shape

Shape::Shape(Form& form, std::string name, ShapeDesign design)
    : Control(form, std::move(name)), design_(design) {}

void Shape::Paint(DrawTarget& dst, TextRenderer& /*text*/, const Rect& /*clip*/) {
  // A filled rectangle with the default one-pixel black outline.
  const Rect r = BoundsPx();
  dst.FillRect(r, 0);
  dst.FillRect({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, design_.fill);
}

// ---- Timer

Timer::Timer(Form& form, std::string name, TimerDesign design, std::function<void()> on_timer)
    : Control(form, std::move(name)), design_(design), on_timer_(std::move(on_timer)) {
  // Registered once for the control's lifetime, not at each load; whether it is due depends on
  // armed_ and the deadline.
  LayerOf(form.app()).RegisterTimer(this);
}

int Timer::Interval() {
  Touch();
  return interval_ms_;
}

bool Timer::Enabled() {
  Touch();
  return enabled_;
}

void Timer::SetInterval(int ms) {
  Touch();
  interval_ms_ = ms;
  layer().Trace("timer", {{"name", Name()},
                               {"enabled", enabled_},
                               {"interval", std::int64_t{interval_ms_}}});
  // Always starts a new period from now, even when the interval is the same as before. An interval
  // of 0 or less disarms the timer but leaves it enabled.
  Arm();
}

void Timer::SetEnabled(bool enabled) {
  Touch();
  const bool was_enabled = enabled_;
  enabled_ = enabled;
  layer().Trace("timer", {{"name", Name()},
                               {"enabled", enabled_},
                               {"interval", std::int64_t{interval_ms_}}});
  // Enabling starts a new period; switching on a timer that already runs changes nothing.
  if (!enabled_) {
    armed_ = false;
  } else if (!was_enabled || !armed_) {
    Arm();
  }
}

void Timer::ResetToDesign() {
  interval_ms_ = design_.interval_ms;
  enabled_ = design_.enabled;
  running_ = false;
  // Comes last because Arm works from the values just restored, and it arms only if the form
  // already counts as loaded.
  Arm();
}

// deadline_ms_ means something only while armed_ is true; disarming leaves the old value in place.
// The test for a positive interval also protects the division in Fire.
void Timer::Arm() {
  armed_ = form().IsLoaded() && enabled_ && interval_ms_ > 0;
  if (armed_) deadline_ms_ = layer().Now() + interval_ms_;
}

[[gnu::hot]] void Timer::Fire() {
  // Needs the deadline that has just come due, so it must run before the deadline is moved on.
  layer().CheckNotEarly(*this, deadline_ms_);
  // The next deadline follows the last one, not the moment of firing, so ticks do not drift; a late
  // loop skips the periods it missed instead of firing them all at once.
  const std::int64_t now = layer().Now();
  // Moved before the handler runs, so that a handler which changes the interval or disables the
  // timer has the last word.
  deadline_ms_ += interval_ms_;
  // With an interval of 100, a deadline of 1000 fired at 1350 first becomes 1100, then gains (250
  // / 100 + 1) * 100 = 300, giving 1400. A deadline equal to now counts as missed too, so the next
  // one is always in the future.
  if (deadline_ms_ <= now) deadline_ms_ += ((now - deadline_ms_) / interval_ms_ + 1) * interval_ms_;
  // The destructor clears the flag even when the handler throws, so the timer cannot stay marked
  // as running.
  struct RunningGuard {
    bool& flag;
    explicit RunningGuard(bool& f) : flag(f) { flag = true; }
    ~RunningGuard() { flag = false; }
  } guard(running_);
  if (layer().Tracing()) layer().Trace("tick", {{"name", Name()}});
  if (on_timer_) on_timer_();
}

}  // namespace ui
