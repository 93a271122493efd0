// Message boxes in the program's terms: the style value the program passes, decoded once, and the
// buttons each kind of box has, for the hosts' own boxes and for the layer's.
#pragma once

#include <vector>

#include "ui/layer/host.h"

namespace ui {

// The buttons, icon and default button of a style value (buttons + icon + default button, as
// App::MsgBox documents); text, title and owner are left empty.
MessageBoxRequest DecodeMessageStyle(int style);

// The buttons of a box from left to right.
std::vector<MessageAnswer> ButtonsOf(MessageButtons buttons);
// The button that Esc (or closing the box) presses.
MessageAnswer EscapeAnswer(MessageButtons buttons);
// A button's caption, "&" before its access key: "&Yes", "OK".
const char* ButtonCaption(MessageAnswer answer);

}  // namespace ui
