// Decoding message box styles, and the button sets of the classic boxes.
#include "ui/layer/message_box.h"

namespace ui {

// Turns a packed style integer into a request and supplies what goes with each button set: its
// answers from left to right, the answer Esc gives, and the captions. The decoder asks ButtonsOf
// for the size of the set it has just chosen, so the default index it stores names an existing
// button. Nothing is kept between calls.
MessageBoxRequest DecodeMessageStyle(int style) {
  MessageBoxRequest r;
  switch (style & 0x7) {
    case 1: r.buttons = MessageButtons::kOkCancel; break;
    case 2: r.buttons = MessageButtons::kAbortRetryIgnore; break;
    case 3: r.buttons = MessageButtons::kYesNoCancel; break;
    case 4: r.buttons = MessageButtons::kYesNo; break;
    case 5: r.buttons = MessageButtons::kRetryCancel; break;
    default: r.buttons = MessageButtons::kOk; break;
  }
  switch (style & 0x70) {
    case 0x10: r.icon = MessageIcon::kStop; break;
    case 0x20: r.icon = MessageIcon::kQuestion; break;
    case 0x30: r.icon = MessageIcon::kExclamation; break;
    case 0x40: r.icon = MessageIcon::kInformation; break;
    default: r.icon = MessageIcon::kNone; break;
  }
  // Bits 8 and 9 hold a zero-based index: 0x124 splits into 4 (Yes and No), 0x20 (the question
  // sign) and 1 (the No button).
  const int default_button = (style >> 8) & 0x3;
  const int count = static_cast<int>(ButtonsOf(r.buttons).size());
  // An index past the end falls back to the first button: 0x200 asks for the third button of a box
  // that has only OK, and gets 0.
  r.default_button = default_button < count ? default_button : 0;
  return r;
}

std::vector<MessageAnswer> ButtonsOf(MessageButtons buttons) {
  using A = MessageAnswer;
  switch (buttons) {
    case MessageButtons::kOk: return {A::kOk};
    case MessageButtons::kOkCancel: return {A::kOk, A::kCancel};
    case MessageButtons::kAbortRetryIgnore: return {A::kAbort, A::kRetry, A::kIgnore};
    case MessageButtons::kYesNoCancel: return {A::kYes, A::kNo, A::kCancel};
    case MessageButtons::kYesNo: return {A::kYes, A::kNo};
    case MessageButtons::kRetryCancel: return {A::kRetry, A::kCancel};
  }
  // For a value that matches no case, so the list has at least one button.
  return {A::kOk};
}

MessageAnswer EscapeAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::kOk: return MessageAnswer::kOk;
    case MessageButtons::kAbortRetryIgnore: return MessageAnswer::kAbort;
    case MessageButtons::kYesNo: return MessageAnswer::kNo;
    // The sets left over all contain a Cancel button.
    default: return MessageAnswer::kCancel;
  }
}

const char* ButtonCaption(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::kOk: return "OK";
    case MessageAnswer::kCancel: return "Cancel";
    case MessageAnswer::kAbort: return "&Abort";
    case MessageAnswer::kRetry: return "&Retry";
    case MessageAnswer::kIgnore: return "&Ignore";
    case MessageAnswer::kYes: return "&Yes";
    case MessageAnswer::kNo: return "&No";
  }
  return "OK";
}

}  // namespace ui
