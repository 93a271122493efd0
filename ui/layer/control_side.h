// The layer's side of the controls: their design reset and teardown, their area and painting,
// the clicks and access keys the form routes to them, a picture box's rendered content and a
// timer's deadline. The controls keep these private so that the program, which sees only
// ui/controls.h, cannot paint, click or fire them itself; the form, the loop, the Windows
// functions and the tests reach them through ControlSide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/layer/bitmaps.h"
#include "ui/controls.h"
#include "ui/layer/text.h"

namespace ui {

class ControlSide {
 public:
  static void ResetToDesign(Control& c) { c.ResetToDesign(); }
  static void Destroy(Control& c) { c.Destroy(); }
  static bool Shown(const Control& c) { return c.Shown(); }
  static Rect BoundsPx(const Control& c) { return c.BoundsPx(); }
  static void Paint(Control& c, DrawTarget& dst, TextRenderer& text, const Rect& clip) { c.Paint(dst, text, clip); }
  static bool Focusable(const Control& c) { return c.Focusable(); }
  static char AccessKey(const Control& c) { return c.AccessKey(); }
  static void OnClick(Control& c) { c.OnClick(); }
  static void OnDblClick(Control& c) { c.OnDblClick(); }

  static PictureBox* AsPictureBox(Control& c) { return c.AsPictureBox(); }

  // A picture box's inner area, what its hDC draws on.
  static const BitmapRef& Content(const PictureBox& box) { return box.content(); }
  static void SetDrawn(PictureBox& box, BitmapRef drawn) { box.SetDrawn(std::move(drawn)); }
  static const std::string& ImageName(const PictureBox& box) { return box.ImageName(); }
  static HDC CurrentDc(const PictureBox& box) { return box.CurrentDc(); }

  // A timer, as the loop runs it.
  static std::optional<std::int64_t> Deadline(const Timer& t) { return t.Deadline(); }
  static bool Running(const Timer& t) { return t.Running(); }
  static void Fire(Timer& t) { t.Fire(); }
};

}  // namespace ui
