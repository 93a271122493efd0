// SDL events turned into the layer's input events: keys split the way the original platform splits
// them (a virtual-key code, the shift state, and the character the key makes, if any), mouse
// movement and clicks in screen pixels, exposes, and the request to quit.
#include <SDL.h>

#include <string_view>

#include "ui/keys.h"
#include "ui/sdl/sdl_host.h"
#include "ui/utf8.h"

namespace ui::sdl {
namespace {

int ShiftState(Uint16 mod) {
  int shift = 0;
  if ((mod & KMOD_SHIFT) != 0) shift |= kShiftMask;
  if ((mod & KMOD_CTRL) != 0) shift |= kCtrlMask;
  if ((mod & KMOD_ALT) != 0) shift |= kAltMask;
  return shift;
}

// The first character of a UTF-8 string, 0 when there is none or it is malformed.
char32_t FirstCharacter(const char* text) {
  const std::string_view s(text);
  if (s.empty()) return 0;
  std::size_t i = 0;
  const char32_t c = utf8::Next(s, i);
  return c == utf8::kReplacement ? 0 : c;
}

// The character of a key when the layout sent no text for it, as happens with Ctrl held and for
// Enter, Esc, Backspace and Tab: SDL's keycode for such a key is its unshifted character.
char32_t CharacterOfKeycode(SDL_Keycode key, Uint16 mod) {
  if (key <= 0 || key >= 0x7F) return 0;  // not a character (Delete is 0x7F)
  char32_t c = static_cast<char32_t>(key);
  if (c >= 'a' && c <= 'z') {
    const bool upper = ((mod & KMOD_SHIFT) != 0) != ((mod & KMOD_CAPS) != 0);
    if (upper) c = c - 'a' + 'A';
  }
  return c;
}

}  // namespace

int VirtualKeyFor(int sdl_keycode, int sdl_scancode, bool num_lock) {
  const SDL_Keycode k = sdl_keycode;
  if (k >= 'a' && k <= 'z') return static_cast<int>(k - 'a' + 'A');
  if (k >= '0' && k <= '9') return static_cast<int>(k);
  switch (k) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_CLEAR: return 12;
    case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_RETURN2: return 13;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: case SDLK_MODE: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_SELECT: return 41;
    case SDLK_EXECUTE: return 43;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_HELP: return 47;
    case SDLK_LGUI: return 91;
    case SDLK_RGUI: return 92;
    case SDLK_APPLICATION: return 93;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: case SDLK_PLUS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return 112 + static_cast<int>(k - SDLK_F1);
  if (k >= SDLK_F13 && k <= SDLK_F24) return 124 + static_cast<int>(k - SDLK_F13);

  // The keypad's digits and point are digits with Num Lock on and cursor keys with it off.
  struct Pad { SDL_Keycode key; int on; int off; };
  static constexpr Pad kPad[] = {
      {SDLK_KP_0, 96, 45},  {SDLK_KP_1, 97, 35},  {SDLK_KP_2, 98, 40},  {SDLK_KP_3, 99, 34},
      {SDLK_KP_4, 100, 37}, {SDLK_KP_5, 101, 12}, {SDLK_KP_6, 102, 39}, {SDLK_KP_7, 103, 36},
      {SDLK_KP_8, 104, 38}, {SDLK_KP_9, 105, 33}, {SDLK_KP_PERIOD, 110, 46},
  };
  for (const Pad& p : kPad) {
    if (p.key == k) return num_lock ? p.on : p.off;
  }

  // A layout whose letters are not Latin (Cyrillic, Greek, ...) still has its letter and digit
  // keys named by their position, as the original platform does.
  const SDL_Scancode sc = static_cast<SDL_Scancode>(sdl_scancode);
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  return 0;
}

WindowId SdlHost::IdOfSdlWindow(std::uint32_t sdl_window_id) const {
  for (const auto& [id, w] : windows_) {
    if (SDL_GetWindowID(w.sdl) == sdl_window_id) return id;
  }
  return -1;
}

std::optional<InputEvent> SdlHost::NextInput() {
  if (!open_) return std::nullopt;
  SDL_Event ev;
  while (SDL_PollEvent(&ev) != 0) {
    if (auto input = Translate(ev)) return input;
  }
  return std::nullopt;
}

std::optional<InputEvent> SdlHost::Translate(const SDL_Event& ev) {
  InputEvent in;
  switch (ev.type) {
    case SDL_QUIT:
      in.kind = InputEvent::Kind::kQuit;
      return in;

    case SDL_WINDOWEVENT:
      in.window = IdOfSdlWindow(ev.window.windowID);
      if (in.window < 0) return std::nullopt;
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          in.kind = InputEvent::Kind::kExpose;
          return in;
        case SDL_WINDOWEVENT_CLOSE:
          // The window manager's close button: the program has no other way out of a window.
          in.kind = InputEvent::Kind::kQuit;
          return in;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Another window of ours cannot take the input from the system-modal one.
          if (modal_ >= 0 && in.window != modal_) {
            if (Window* m = Find(modal_); m != nullptr && m->visible) SDL_RaiseWindow(m->sdl);
          }
          return std::nullopt;
        default:
          return std::nullopt;
      }

    case SDL_KEYDOWN: {
      const SDL_Keysym& sym = ev.key.keysym;
      in.kind = InputEvent::Kind::kKey;
      in.window = IdOfSdlWindow(ev.key.windowID);
      in.shift = ShiftState(sym.mod);
      in.key_code = VirtualKeyFor(sym.sym, sym.scancode, (sym.mod & KMOD_NUM) != 0);
      // The layout's character comes as the text event that SDL queues right after the key.
      char32_t text = 0;
      SDL_Event next;
      if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
          next.type == SDL_TEXTINPUT) {
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        text = FirstCharacter(next.text.text);
      } else {
        text = CharacterOfKeycode(sym.sym, sym.mod);
      }
      if (in.key_code == 0) return std::nullopt;
      in.char_code = CharCodeFor(in.key_code, in.shift, text);
      return in;
    }

    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool motion = ev.type == SDL_MOUSEMOTION;
      const Uint32 sdl_window = motion ? ev.motion.windowID : ev.button.windowID;
      if (!motion && ev.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      in.window = IdOfSdlWindow(sdl_window);
      // Client coordinates of one of our windows; screen pixels for any other.
      in.x = motion ? ev.motion.x : ev.button.x;
      in.y = motion ? ev.motion.y : ev.button.y;
      if (in.window == kNoWindow) {
        int wx = 0, wy = 0;
        if (SDL_Window* sw = SDL_GetWindowFromID(sdl_window)) SDL_GetWindowPosition(sw, &wx, &wy);
        in.x += wx;
        in.y += wy;
      }
      in.shift = ShiftState(static_cast<Uint16>(SDL_GetModState()));
      if (motion) {
        in.kind = InputEvent::Kind::kMouseMove;
        return in;
      }
      if (ev.button.button != SDL_BUTTON_LEFT && ev.button.button != SDL_BUTTON_RIGHT) {
        return std::nullopt;
      }
      // SDL counts the presses; the shared rule makes the events of them.
      const std::optional<InputEvent::Kind> kind =
          ev.type == SDL_MOUSEBUTTONDOWN
              ? clicks_.Press(static_cast<std::int64_t>(ev.button.timestamp), in.x, in.y, ev.button.clicks % 2 == 0)
              : clicks_.Release();
      if (!kind) return std::nullopt;
      in.kind = *kind;
      return in;
    }

    default:
      return std::nullopt;
  }
}

}  // namespace ui::sdl
