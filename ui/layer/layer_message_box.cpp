// The layer's message box: laid out from its text, drawn through the window's target, and
// answered from the keyboard or the mouse.
#include "ui/layer/layer_message_box.h"

#include <algorithm>

#include "ui/layer/draw_target.h"
#include "ui/layer/layer.h"
#include "ui/layer/message_box.h"
#include "ui/layer/message_icons.h"
#include "ui/layer/paint.h"
#include "ui/layer/strings.h"
#include "ui/layer/text.h"

namespace ui {

namespace {

// Carries one message box from layout to answer. Open lays it out, has the host make the window
// and draws it; the layer's loop then passes events to Handle, which moves the focus or records an
// answer, until Answered() holds. Lay sets the rectangles that Draw paints and Handle tests clicks
// against, so the two agree. window_ stays kNoWindow until the host has made the window, and the
// destructor and FollowScreen go by that.
constexpr FontSpec kBoxFont{13, true};
constexpr int kMarginPx = 16;
constexpr int kIconPx = 32;
constexpr int kButtonWidthPx = 64;
constexpr int kButtonHeightPx = 26;
constexpr int kButtonGapPx = 16;
constexpr int kMinTextWidthPx = 120;
// Box windows are numbered apart from the forms' handles, which the program may see.
constexpr WindowId kFirstBoxWindow = 1 << 30;

int Upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

// The body reads request_, as request has been moved from. The default button is held to the last
// one: index 2 with two buttons becomes 1. ButtonsOf must give at least one button, or size() - 1
// would wrap round.
LayerMessageBox::LayerMessageBox(Layer& layer, MessageBoxRequest request)
    : layer_(layer), request_(std::move(request)) {
  for (const MessageAnswer a : ButtonsOf(request_.buttons)) buttons_.push_back({a, {}});
  focus_ = std::min<std::size_t>(static_cast<std::size_t>(request_.default_button), buttons_.size() - 1);
}

// A box whose Open failed has no window, so there is nothing to remove.
LayerMessageBox::~LayerMessageBox() {
  if (window_ != kNoWindow) layer_.host().RemoveWindow(window_);
}

// Computes every rectangle anew from the request and the primary monitor without changing the
// window, so it can run again when the screen changes.
void LayerMessageBox::Lay() {
  TextRenderer& text = layer_.text();
  int text_w = 0, text_h = 0;
  for (std::string_view line : strings::SplitLines(request_.text)) {
    const TextMetrics m = text.Measure(kBoxFont, line);
    text_w = std::max(text_w, m.width);
    text_h += m.height;
  }
  text_w = std::max(text_w, kMinTextWidthPx);
  const bool has_icon = request_.icon != MessageIcon::kNone;
  const int icon_w = has_icon ? kIconPx + kMarginPx : 0;
  // The gap lies only between buttons, so the last one is taken off: two buttons need 2 * (64 +
  // 16) - 16 = 144.
  const int row_w = static_cast<int>(buttons_.size()) * (kButtonWidthPx + kButtonGapPx) - kButtonGapPx;
  // The wider of text and buttons decides. Without an icon, text at the minimum 120 needs 152 and
  // two buttons need 176, so the client is 176 wide and the first button starts at (176 - 144) / 2
  // = 16.
  const int client_w = std::max(kMarginPx + icon_w + text_w + kMarginPx, kMarginPx + row_w + kMarginPx);
  const int top_h = std::max(has_icon ? kIconPx : 0, text_h);
  icon_at_ = {kMarginPx, kMarginPx, has_icon ? kIconPx : 0, has_icon ? kIconPx : 0};
  // One line sits level with the middle of the sign; more start at its top.
  text_at_ = {kMarginPx + icon_w, kMarginPx + (top_h - text_h) / 2, text_w, text_h};
  const int row_y = kMarginPx + top_h + kMarginPx;
  int x = (client_w - row_w) / 2;
  for (Button& b : buttons_) {
    b.at = {x, row_y, kButtonWidthPx, kButtonHeightPx};
    x += kButtonWidthPx + kButtonGapPx;
  }
  const int client_h = row_y + kButtonHeightPx + kMarginPx;

  // Centred on the primary monitor, in a fixed dialog frame.
  const Rect primary = layer_.host().PrimaryArea();
  // The border counts on both sides, the caption only at the top.
  const int outer_w = client_w + 2 * kDialogBorderPx;
  const int outer_h = client_h + 2 * kDialogBorderPx + kDialogCaptionPx;
  layout_.title = request_.title;
  layout_.dialog_frame = true;
  layout_.outer = {primary.x + (primary.w - outer_w) / 2, primary.y + (primary.h - outer_h) / 2, outer_w, outer_h};
  // This rectangle is in screen coordinates, while those of the icon, text and buttons count from
  // the client's corner.
  layout_.client = {layout_.outer.x + kDialogBorderPx, layout_.outer.y + kDialogBorderPx + kDialogCaptionPx,
                    client_w, client_h};
  layout_.role = WindowRole::kMessageBox;
  layout_.owner = request_.owner;
}

bool LayerMessageBox::Open() {
  // Shared by all boxes and advanced even when opening fails, so no two attempts use the same id.
  static WindowId next = kFirstBoxWindow;
  Lay();
  const WindowId id = next++;
  // window_ is set only after this succeeds; on false the layer gives 0 as the box's answer.
  if (!layer_.host().OpenWindow(id, layout_)) return false;
  window_ = id;
  layer_.host().SetWindowVisible(window_, true);
  Draw();
  return true;
}

void LayerMessageBox::FollowScreen() {
  if (window_ == kNoWindow) return;
  const Rect was = layout_.outer;
  Lay();
  // An unchanged outer rectangle means the window already sits right, and the host is not called.
  if (layout_.outer == was) return;
  layer_.host().SetWindowLayout(window_, layout_);
}

void LayerMessageBox::Draw() {
  DrawTarget& dst = layer_.host().WindowTarget(window_);
  const Rect all{0, 0, layout_.client.w, layout_.client.h};
  // The whole client is painted afresh, which also wipes the focus mark from the button that had
  // it.
  dst.FillRect(all, kWhite);
  if (const Image* icon = MessageIconImage(request_.icon)) {
    const BitmapRef sign = layer_.bitmaps().Picture(icon, kIconPx, kIconPx, kWhite);
    dst.TransferBitmap(icon_at_.x, icon_at_.y, kIconPx, kIconPx, *sign, 0, 0, RasterOp::kSrcCopy);
  }
  DrawTextBox(dst, layer_.text(), text_at_, request_.text, kBoxFont, kBlack, nullptr, false);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    DrawPushButton(dst, layer_.text(), buttons_[i].at, ButtonCaption(buttons_[i].answer), kBoxFont, i == focus_);
  }
  // The layer's ShowAllDrawn goes through forms only, so the box has to show its own drawing.
  layer_.host().ShowDrawn(window_, all);
}

void LayerMessageBox::Handle(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::kKey: {
      const bool ctrl = (event.shift & kCtrlMask) != 0;
      const std::size_t n = buttons_.size();
      // Leaving before the other tests keeps Ctrl with Enter, Escape or a letter from answering
      // the box.
      if (ctrl) return;
      if (event.key_code == key::kReturn || event.key_code == key::kSpace) {
        Press(focus_);
      } else if (event.key_code == key::kEscape) {
        answer_ = EscapeAnswer(request_.buttons);
      } else if (event.key_code == key::kTab || event.key_code == key::kRight ||
                 event.key_code == key::kLeft) {
        const bool back = event.key_code == key::kLeft ||
                          (event.key_code == key::kTab && (event.shift & kShiftMask) != 0);
        // n is added before 1 is taken off because the index is unsigned. With three buttons, back
        // from 0 gives (0 + 3 - 1) % 3 = 2, and forward from 2 gives 3 % 3 = 0.
        focus_ = back ? (focus_ + n - 1) % n : (focus_ + 1) % n;
        Draw();
      } else {
        // A button's letter, alone or with Alt, presses it.
        for (std::size_t i = 0; i < n; ++i) {
          const char letter = ParseAccessText(ButtonCaption(buttons_[i].answer)).access_key;
          // Only the key code is raised to upper case, so the access letter must already be a
          // capital to match.
          if (letter != 0 && Upper(event.key_code) == letter) {
            Press(i);
            return;
          }
        }
      }
      return;
    }
    case InputEvent::Kind::kClick:
      // Clicks in the program's other windows arrive here too while the box is open, and are
      // dropped.
      if (event.window != window_) return;
      for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].at.Contains(event.x, event.y)) Press(i);
      }
      return;
    case InputEvent::Kind::kExpose:
      if (event.window == window_) Draw();
      return;
    // Mouse moves and double clicks end here without effect; the layer handles quit and screen
    // changes before it calls Handle.
    default:
      return;
  }
}

}  // namespace ui
