// The layer's own message box, for hosts whose system has none: a window of role kMessageBox in
// the classic look (the sign, the text, a row of push buttons), drawn by the layer like the forms
// and answered with the keyboard (Enter, Space, Esc, Tab, arrows, the buttons' letters alone or with
// Alt) or the mouse. Layer::MsgBox runs it modally through the one loop.
#pragma once

#include <optional>
#include <vector>

#include "ui/layer/host.h"

namespace ui {

class Layer;

class LayerMessageBox {
 public:
  LayerMessageBox(Layer& layer, MessageBoxRequest request);
  // Takes the window away.
  ~LayerMessageBox();
  LayerMessageBox(const LayerMessageBox&) = delete;
  LayerMessageBox& operator=(const LayerMessageBox&) = delete;

  // Opens, draws and shows the window; false when the host cannot make it.
  bool Open();
  WindowId Window() const { return window_; }
  // An input event while the box is open: keys, and mouse events and exposes of its window.
  void Handle(const InputEvent& event);
  // The screen changed: centred on the primary monitor again.
  void FollowScreen();
  bool Answered() const { return answer_.has_value(); }
  MessageAnswer Answer() const { return *answer_; }

 private:
  struct Button {
    MessageAnswer answer = MessageAnswer::kOk;
    Rect at;  // client pixels
  };
  void Lay();
  void Draw();
  void Press(std::size_t button) { answer_ = buttons_[button].answer; }

  Layer& layer_;
  MessageBoxRequest request_;
  WindowId window_ = kNoWindow;
  WindowLayout layout_;
  Rect icon_at_;
  Rect text_at_;
  std::vector<Button> buttons_;
  std::size_t focus_ = 0;
  std::optional<MessageAnswer> answer_;
};

}  // namespace ui
