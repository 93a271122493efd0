// The message box signs, compiled in from the XPM files of ui/layer/icons/.
#include "ui/layer/message_icons.h"

#include <iterator>

namespace ui {

namespace {
#include "ui/layer/icons/icon_exclamation.xpm"
#include "ui/layer/icons/icon_information.xpm"
#include "ui/layer/icons/icon_question.xpm"
#include "ui/layer/icons/icon_stop.xpm"
}  // namespace

// Picks the sign for an icon and decodes its compiled-in XPM lines the first time that icon is
// asked for. Each image is a function-local static, so later calls return the same pointer, and
// the caller must not delete it.
const Image* MessageIconImage(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kNone: return nullptr;
    case MessageIcon::kStop: {
      static const Image stop = DecodeXpm(icon_stop_xpm, std::size(icon_stop_xpm));
      return &stop;
    }
    case MessageIcon::kQuestion: {
      static const Image question = DecodeXpm(icon_question_xpm, std::size(icon_question_xpm));
      return &question;
    }
    case MessageIcon::kExclamation: {
      static const Image exclamation = DecodeXpm(icon_exclamation_xpm, std::size(icon_exclamation_xpm));
      return &exclamation;
    }
    case MessageIcon::kInformation: {
      static const Image information = DecodeXpm(icon_information_xpm, std::size(icon_information_xpm));
      return &information;
    }
  }
  // A value that matches no case gives null, as kNone does, so callers have to test the result.
  return nullptr;
}

}  // namespace ui
