// The layer's side of a form: its drawing target, its pixel geometry, its controls, the redraw
// and the delivery of the host's events. Form keeps these private so that the program, which sees
// only ui/form.h, can neither draw past its controls nor fake an event; the loop, the controls,
// the Windows functions, the simulation host and the tests reach them through FormSide.
#pragma once

#include <vector>

#include "ui/form.h"

namespace ui {

class FormSide {
 public:
  static Layer& LayerOfForm(const Form& f) { return f.layer(); }
  // The host's drawing target of the client area (only while loaded).
  static DrawTarget& Target(Form& f) { return f.target(); }
  static Rect ClientBounds(const Form& f) { return f.ClientBounds(); }  // client pixels
  static Rect OuterPx(const Form& f) { return f.OuterPx(); }            // screen pixels
  static Rect ClientPx(const Form& f) { return f.ClientPx(); }          // screen pixels
  static void AddControl(Form& f, Control* control) { f.AddControl(control); }
  static const std::vector<Control*>& Controls(const Form& f) { return f.controls(); }
  // Redraws the background and the visible controls over `client_rect` (client pixels).
  static void Redraw(Form& f, const Rect& client_rect) { f.Redraw(client_rect); }
  static void MarkDirty(Form& f, const Rect& client_rect) { f.MarkDirty(client_rect); }
  static Rect TakeDirty(Form& f) { return f.TakeDirty(); }
  // A maximized form takes the screen's new size (window, client area, redrawn); true if it did.
  static bool FollowScreen(Form& f) { return f.FollowScreen(); }
  // Makes it the active window; false if a system-modal one forbids.
  static bool Activate(Form& f) { return f.Activate(); }
  static void DeliverPaint(Form& f) { f.DeliverPaint(); }
  static void DeliverKey(Form& f, int key_code, int shift, int char_code) { f.DeliverKey(key_code, shift, char_code); }
  static void DeliverMouseMove(Form& f, int shift, int x_px, int y_px) { f.DeliverMouseMove(shift, x_px, y_px); }
  static void DeliverClick(Form& f, int x_px, int y_px, bool double_click) { f.DeliverClick(x_px, y_px, double_click); }
  static int WindowId(const Form& f) { return f.WindowId(); }
  static Control* FocusControl(const Form& f) { return f.FocusControl(); }
  static void SetFocusControl(Form& f, Control* control) { f.SetFocusControl(control); }
};

}  // namespace ui
