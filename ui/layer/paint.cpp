// Drawing of push buttons and labels in the classic 3.x look, through a drawing target.
#include "ui/layer/paint.h"

#include <cctype>
#include <stdexcept>
#include <vector>

#include "ui/layer/strings.h"

namespace ui {

namespace {

Rect Inset(const Rect& r, int d) { return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d}; }

}  // namespace

AccessText ParseAccessText(std::string_view caption) {
  AccessText out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c != '&' || i + 1 == caption.size()) {  // a lone '&' at the end stays as it is
      out.text += c;
      continue;
    }
    const char next = caption[++i];
    if (next != '&' && out.underline_index < 0) {
      out.underline_index = static_cast<int>(out.text.size());
      const auto u = static_cast<unsigned char>(next);
      if (u < 0x80 && std::isalnum(u)) out.access_key = static_cast<char>(std::toupper(u));
    }
    out.text += next;
  }
  return out;
}

void DrawPushButton(DrawTarget& dst, TextRenderer& text, const Rect& r, std::string_view caption,
                    const FontSpec& font, bool focused) {
  if (r.Empty()) return;
  // Outline without its corner pixels, which keep whatever lies behind the button.
  dst.FillRect({r.x + 1, r.y, r.w - 2, 1}, kBlack);
  dst.FillRect({r.x + 1, r.y + r.h - 1, r.w - 2, 1}, kBlack);
  dst.FillRect({r.x, r.y + 1, 1, r.h - 2}, kBlack);
  dst.FillRect({r.x + r.w - 1, r.y + 1, 1, r.h - 2}, kBlack);

  // Raised bevel: two white lines top and left, two grey lines bottom and right, meeting on a
  // diagonal at the top-right and bottom-left corners.
  const Rect in = Inset(r, 1);
  dst.FillRect(in, kLightGrey);
  dst.FillRect({in.x, in.y, in.w - 1, 1}, kWhite);
  dst.FillRect({in.x, in.y + 1, in.w - 2, 1}, kWhite);
  dst.FillRect({in.x, in.y, 1, in.h - 1}, kWhite);
  dst.FillRect({in.x + 1, in.y, 1, in.h - 2}, kWhite);
  dst.FillRect({in.x, in.y + in.h - 1, in.w, 1}, kGrey);
  dst.FillRect({in.x + 1, in.y + in.h - 2, in.w - 1, 1}, kGrey);
  dst.FillRect({in.x + in.w - 1, in.y, 1, in.h}, kGrey);
  dst.FillRect({in.x + in.w - 2, in.y + 1, 1, in.h - 1}, kGrey);

  const AccessText label = ParseAccessText(caption);
  const FontSpec bold{font.pixel_height, true};
  const TextMetrics m = text.Measure(bold, label.text);
  const int tx = r.x + (r.w - m.width) / 2;
  const int ty = r.y + (r.h - m.height) / 2;
  const Rect face = Inset(r, 3);
  text.Draw(dst, face, tx, ty, bold, label.text, kBlack, label.underline_index);
  if (focused) dst.DrawDottedFrame({tx - 2, ty, m.width + 4, m.height}, face, kBlack);
}

void DrawTextBox(DrawTarget& dst, TextRenderer& text, const Rect& r, std::string_view content,
                 const FontSpec& font, Color fore, const Color* back, bool centred) {
  if (back != nullptr) dst.FillRect(r, *back);
  int y = r.y;
  for (std::string_view line : strings::SplitLines(content)) {
    if (y >= r.y + r.h) break;
    const TextMetrics m = text.Measure(font, line);
    const int x = centred ? r.x + (r.w - m.width) / 2 : r.x;
    text.Draw(dst, r, x, y, font, line, fore);
    y += m.height;
  }
}

}  // namespace ui
