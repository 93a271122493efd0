// A form: one window of the program, a class that owns its controls by name. The form object lives
// for the whole run, so the values a derived form keeps as members survive unloading; its window and
// its controls' settings are made anew, from their design values, at every load.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app.h"
#include "ui/geometry.h"

namespace ui {

struct Image;
class Control;
class DrawTarget;

enum class BorderStyle { kNone, kFixedDialog };

struct FormDesign {
  std::string caption;
  BorderStyle border = BorderStyle::kNone;
  int window_state = 0;        // 2: maximized (covers the whole screen)
  Color back_color = 0;        // a repaint brings back the background, not the drawing
  bool key_preview = false;    // the form's key handler sees keys before the focused control
  int client_width_twips = 0;  // design client size (the outer size adds the frame)
  int client_height_twips = 0;
  const Image* icon = nullptr;
};

// The WindowState of a maximized window.
inline constexpr int kMaximized = 2;

class Form {
 public:
  Form(App& app, std::string name, FormDesign design);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }
  App& app() { return app_; }

  // ---- Life cycle
  void Load();                       // does nothing when already loaded
  void Unload();                     // stops timers, destroys the window and the controls' state
  bool IsLoaded() const { return loaded_; }   // never loads

  // ---- Methods; each loads the form first when it is not loaded
  void Show();
  void Hide();
  void Move(int left_twips, int top_twips);
  void Cls();                        // clears the drawing surface to the background colour

  // ---- Properties; reading or writing any of them loads the form first
  void SetCaption(std::string_view text);
  int Width();                       // outer size in twips
  int Height();
  void SetHeight(int twips);
  void SetWidth(int twips);
  int ScaleWidth();                  // inner size in pixels
  int ScaleHeight();
  bool Visible() const { return loaded_ && visible_; }
  HWND hWnd();
  HDC hDC();

 protected:
  // ---- Event handlers a form may define
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_Paint() {}
  virtual void Form_KeyDown(std::int16_t& KeyCode, std::int16_t Shift) { (void)KeyCode, (void)Shift; }
  virtual void Form_KeyPress(std::int16_t& KeyAscii) { (void)KeyAscii; }
  virtual void Form_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
  }

 private:
  // ---- The layer's side, reached through FormSide (ui/layer/form_side.h), which the program cannot
  // include.
  friend class FormSide;
  Layer& layer() const { return LayerOf(app_); }
  // The host's drawing target of the client area (only while loaded).
  DrawTarget& target();
  Rect ClientBounds() const { return {0, 0, client_w_, client_h_}; }   // client pixels
  Rect OuterPx() const;              // screen pixels
  Rect ClientPx() const;             // screen pixels
  void AddControl(Control* control) { controls_.push_back(control); }
  const std::vector<Control*>& controls() const { return controls_; }
  // Redraws the background and the visible controls over `client_rect` (client pixels).
  void Redraw(const Rect& client_rect);
  [[gnu::hot]] void MarkDirty(const Rect& client_rect) {
    dirty_ = dirty_.Union(client_rect.Intersect(ClientBounds()));
  }
  Rect TakeDirty() { Rect d = dirty_; dirty_ = {}; return d; }
  // After a change of the screen: a maximized form takes the screen's new size (window, client
  // area, redrawn; true if it did); any other form is moved back onto the primary monitor when the
  // new layout leaves it partly off it.
  bool FollowScreen();
  void KeepOnPrimary();
  bool Activate();                   // makes it the active window; false if a system-modal one forbids
  void DeliverPaint();
  void DeliverKey(int key_code, int shift, int char_code);
  void DeliverMouseMove(int shift, int x_px, int y_px);
  void DeliverClick(int x_px, int y_px, bool double_click);
  int WindowId() const { return hwnd_; }
  Control* FocusControl() const { return focus_; }
  void SetFocusControl(Control* control) { focus_ = control; }

  void EnsureLoaded() { if (!loaded_) Load(); }
  void ApplyGeometry();
  // Takes the client size from the geometry; a new size is drawn anew. True if it changed.
  bool ResizeClient();
  struct WindowLayout Layout() const;   // how the host should show the window now

  App& app_;
  std::string name_;
  FormDesign design_;
  std::vector<Control*> controls_;
  bool loaded_ = false;
  bool visible_ = false;
  std::string caption_;
  int left_twips_ = 0;
  int top_twips_ = 0;
  int width_twips_ = 0;    // outer
  int height_twips_ = 0;   // outer
  HWND hwnd_ = 0;
  HDC hdc_ = 0;
  Control* focus_ = nullptr;
  int client_w_ = 0;       // the client area in pixels, while loaded
  int client_h_ = 0;
  Rect dirty_;
};

}  // namespace ui
