// The controls a form owns: labels, display-only text boxes, push buttons, picture boxes, rectangle
// shapes and timers, plus control arrays. Every control keeps its design settings and gets them back
// at each load of its form; touching a control of a form that is not loaded loads the form first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace ui {

struct Bitmap;
class DrawTarget;
class Form;
struct Image;
class PictureBox;
class TextRenderer;
// A picture the layer rendered once (ui/layer/draw_target.h).
using BitmapRef = std::shared_ptr<const Bitmap>;

// Position and size of a control in twips, as set at design time.
struct Placement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class Control {
 public:
  Control(Form& form, std::string name);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Form& form() const { return form_; }

 private:
  // ---- The layer's side, reached through ControlSide (ui/layer/control_side.h), which the program
  // cannot include.
  friend class ControlSide;
  virtual void ResetToDesign() = 0;     // at every load of the form
  virtual void Destroy() {}             // at unload
  virtual bool Shown() const { return false; }
  virtual Rect BoundsPx() const { return {}; }   // client pixels of the form
  virtual void Paint(DrawTarget&, TextRenderer&, const Rect& /*clip*/) {}
  virtual bool Focusable() const { return false; }
  virtual char AccessKey() const { return 0; }
  virtual void OnClick() {}
  virtual void OnDblClick() {}
  // The Windows functions look a device context up among the controls every blit.
  virtual PictureBox* AsPictureBox();

 protected:
  void Touch();                         // loads the form when it is not loaded
  void Changed();                       // a visible control's look changed: redraw its area
  static Rect ToPixels(const Placement& p);
  Layer& layer() const;                 // the layer behind the form's program object
  // A label's caption or a text box's text set: the form loaded, `shown` set, traced, redrawn.
  void SetShownText(std::string& shown, std::string_view text);

 private:
  Form& form_;
  std::string name_;
};

// A label (text on the form).
struct LabelDesign {
  Placement at;
  std::string caption;
  Color fore = 0;
  std::optional<Color> back;  // nullopt: transparent
  FontSpec font;
  bool auto_size = false;
};

class Label : public Control {
 public:
  Label(Form& form, std::string name, LabelDesign design);
  std::string Caption();
  void SetCaption(std::string_view text);

 private:
  void ResetToDesign() override;
  bool Shown() const override { return true; }
  Rect BoundsPx() const override;
  void Paint(DrawTarget& dst, TextRenderer& text, const Rect& clip) override;

  LabelDesign design_;
  std::string caption_;
};

// A display-only text box without border.
struct TextBoxDesign {
  Placement at;
  std::string text;
  Color fore = 0;
  Color back = 0;
  FontSpec font;
  bool centred = false;
};

class TextBox : public Control {
 public:
  TextBox(Form& form, std::string name, TextBoxDesign design);
  std::string Text();
  void SetText(std::string_view text);

 private:
  void ResetToDesign() override;
  bool Shown() const override { return true; }
  Rect BoundsPx() const override { return ToPixels(design_.at); }
  void Paint(DrawTarget& dst, TextRenderer& text, const Rect& clip) override;

  TextBoxDesign design_;
  std::string text_;
};

// A push button; "&" in the caption marks the access key (pressed with Alt).
struct ButtonDesign {
  Placement at;
  std::string caption;
  FontSpec font;
};

class CommandButton : public Control {
 public:
  CommandButton(Form& form, std::string name, ButtonDesign design, std::function<void()> on_click);
  void SetFocus();
  bool HasFocus() const;

 private:
  void ResetToDesign() override {}
  bool Shown() const override { return true; }
  Rect BoundsPx() const override { return ToPixels(design_.at); }
  void Paint(DrawTarget& dst, TextRenderer& text, const Rect& clip) override;
  bool Focusable() const override { return true; }
  char AccessKey() const override;
  void OnClick() override;
  void OnDblClick() override { OnClick(); }

  ButtonDesign design_;
  std::function<void()> on_click_;
};

// What a picture box shows: an image and the name it is known by in the trace.
struct Picture {
  const Image* image = nullptr;
  std::string name;   // e.g. "picFrame(4)"; empty when there is no picture
};

struct PictureBoxDesign {
  Placement at;
  bool visible = false;
  Color back = 0;
  bool border = false;      // single-line border, one pixel on each side
  bool auto_size = false;   // sizes itself to its picture
  Picture picture;
};

class PictureBox : public Control {
 public:
  PictureBox(Form& form, std::string name, PictureBoxDesign design,
             std::function<void()> on_dblclick = {});
  const Picture& GetPicture();
  void SetPicture(const Picture& picture);
  int Width();    // outer size, in the form's scale (pixels)
  int Height();
  HDC hDC();

 private:
  friend class ControlSide;
  void ResetToDesign() override;
  void Destroy() override;
  bool Shown() const override;
  Rect BoundsPx() const override;
  void Paint(DrawTarget& dst, TextRenderer& text, const Rect& clip) override;
  void OnDblClick() override;
  PictureBox* AsPictureBox() override;
  // The inner area, what hDC draws on: the picture as rendered once, or what was drawn on it since.
  const BitmapRef& content() const { return content_; }
  // Something was drawn on the inner area: it shows `drawn` from now on.
  void SetDrawn(BitmapRef drawn);
  const std::string& ImageName() const { return picture_.name; }
  HDC CurrentDc() const { return hdc_; }

  void Render();

  PictureBoxDesign design_;
  std::function<void()> on_dblclick_;
  Picture picture_;
  int width_px_ = 0;   // outer
  int height_px_ = 0;
  BitmapRef content_;
  HDC hdc_ = 0;
};

// A filled rectangle; no events.
struct ShapeDesign {
  Placement at;
  Color fill = 0;
};

class Shape : public Control {
 public:
  Shape(Form& form, std::string name, ShapeDesign design);

 private:
  void ResetToDesign() override {}
  bool Shown() const override { return true; }
  Rect BoundsPx() const override { return ToPixels(design_.at); }
  void Paint(DrawTarget& dst, TextRenderer& text, const Rect& clip) override;

  ShapeDesign design_;
};

// A timer: fires its handler once per interval while enabled. Ticks follow absolute deadlines, so
// they do not drift; a late loop fires once, not a burst. A handler is never re-entered by its own
// timer. Setting Interval, or enabling, restarts the period; disabling stops it at once.
struct TimerDesign {
  int interval_ms = 0;
  bool enabled = false;
};

class Timer : public Control {
 public:
  Timer(Form& form, std::string name, TimerDesign design, std::function<void()> on_timer);
  int Interval();
  void SetInterval(int ms);
  bool Enabled();
  void SetEnabled(bool enabled);

 private:
  friend class ControlSide;
  void ResetToDesign() override;
  void Destroy() override { armed_ = false; }
  // Inline: the loop asks every timer for it several times a tick.
  std::optional<std::int64_t> Deadline() const {
    return armed_ ? std::optional<std::int64_t>(deadline_ms_) : std::nullopt;
  }
  bool Running() const { return running_; }
  void Fire();   // called by the loop when the deadline has come

  void Arm();

  TimerDesign design_;
  std::function<void()> on_timer_;
  int interval_ms_ = 0;
  bool enabled_ = false;
  bool armed_ = false;           // form loaded, enabled and interval > 0
  std::int64_t deadline_ms_ = 0;
  bool running_ = false;
};

// Controls of one kind indexed from 0, reached as name(index).
template <class T>
class ControlArray {
 public:
  T& operator()(int index) { return *items_.at(static_cast<std::size_t>(index)); }
  int Count() const { return static_cast<int>(items_.size()); }
  template <class... Args>
  T& Add(Args&&... args) {
    items_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
    return *items_.back();
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

// The name of element `index` of control array `name`: "picFrame(4)".
std::string IndexedName(std::string_view name, int index);

}  // namespace ui
