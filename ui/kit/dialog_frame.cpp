// Dialog frames in the classic look: black outline, grey border, navy (active) or white title bar.
#include "ui/kit/dialog_frame.h"

#include "ui/layer/paint.h"

namespace ui {

namespace {

// The title bar's font: the era's caption text was larger than a dialog's 8-point text.
constexpr FontSpec kTitleFont{13, true};

Rect Inset(const Rect& r, int d) { return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d}; }

// A one-pixel outline just inside r.
void FrameRect(DrawTarget& dst, const Rect& r, Color c) {
  if (r.Empty()) return;
  dst.FillRect({r.x, r.y, r.w, 1}, c);
  dst.FillRect({r.x, r.y + r.h - 1, r.w, 1}, c);
  dst.FillRect({r.x, r.y, 1, r.h}, c);
  dst.FillRect({r.x + r.w - 1, r.y, 1, r.h}, c);
}

}  // namespace

void DrawDialogFrame(DrawTarget& screen, TextRenderer& text, const Rect& outer, std::string_view title,
                     bool active) {
  if (outer.Empty()) return;
  FrameRect(screen, outer, kBlack);
  for (int d = 1; d < kDialogBorderPx - 1; ++d) FrameRect(screen, Inset(outer, d), kLightGrey);
  FrameRect(screen, Inset(outer, kDialogBorderPx - 1), kBlack);

  const Rect inside = Inset(outer, kDialogBorderPx);
  const Rect bar{inside.x, inside.y, inside.w, kDialogCaptionPx - 1};
  screen.FillRect(bar.Intersect(inside), active ? kNavy : kWhite);
  screen.FillRect(Rect{inside.x, bar.y + bar.h, inside.w, 1}.Intersect(inside), kBlack);

  const TextMetrics m = text.Measure(kTitleFont, title);
  text.Draw(screen, bar.Intersect(inside), bar.x + (bar.w - m.width) / 2, bar.y + (bar.h - m.height) / 2,
            kTitleFont, title, active ? kWhite : kBlack);
}

}  // namespace ui
