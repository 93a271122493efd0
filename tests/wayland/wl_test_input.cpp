// A test client of the Wayland tests: types and moves the mouse through the compositor's virtual
// keyboard and virtual pointer protocols, or maps an ordinary toplevel that reports what it gets.
// The keyboard uploads a real "us" keymap compiled by xkbcommon, so that key codes mean on the
// compositor what they mean here.
//
//   wl-test-input serve           adds a keyboard and a pointer to the seat, prints "ready", then
//                                 reads commands from stdin, answering each with "done":
//     keys KEY...                 each KEY an xkb keysym name with optional modifiers, pressed and
//                                 released in turn: a  Return  ctrl+shift+q  shift+Tab
//     burst MS KEY...             the same, a pause of MS milliseconds after each key (keys: none)
//     moves N                     N small relative moves of the pointer, one every 10 ms
//     click X Y W H               a left click at X, Y of the W x H output layout
//   wl-test-input window TITLE    maps a 200 x 100 toplevel all of colour #A1B2C3; prints "mapped", "focus", "unfocus", "key CODE"
//                                 lines as they come, until killed
// Exits 0 once the compositor has had every request; 1 with a line on stderr when it cannot.
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

struct Globals {
  wl_seat* seat = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

std::uint32_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

int Fail(const char* what) {
  std::fprintf(stderr, "wl-test-input: %s\n", what);
  return 1;
}

void Registry(void* data, wl_registry* r, std::uint32_t name, const char* iface, std::uint32_t version) {
  auto* g = static_cast<Globals*>(data);
  const std::string i = iface;
  if (i == "wl_seat" && g->seat == nullptr) {
    g->seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
  } else if (i == "wl_compositor") {
    g->compositor = static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
  } else if (i == "wl_shm") {
    g->shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
  } else if (i == "xdg_wm_base") {
    g->wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
  } else if (i == "zwp_virtual_keyboard_manager_v1") {
    g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(r, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  } else if (i == "zwlr_virtual_pointer_manager_v1") {
    g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, std::min(version, 2u)));
  }
}

// The key code (xkb's, the kernel's plus 8) and shift level that make the keysym in the keymap.
bool FindKey(xkb_keymap* keymap, xkb_keysym_t sym, xkb_keycode_t& code, bool& shifted) {
  for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap); ++k) {
    for (xkb_level_index_t level = 0; level < 2; ++level) {
      const xkb_keysym_t* syms = nullptr;
      const int n = xkb_keymap_key_get_syms_by_level(keymap, k, 0, level, &syms);
      for (int s = 0; s < n; ++s) {
        if (syms[s] == sym) {
          code = k;
          shifted = level == 1;
          return true;
        }
      }
    }
  }
  return false;
}

struct Devices {
  xkb_keymap* keymap = nullptr;
  zwp_virtual_keyboard_v1* kb = nullptr;
  zwlr_virtual_pointer_v1* pointer = nullptr;
};

// A keyboard with the us keymap and a pointer on the seat, as a machine's own would be.
int MakeDevices(wl_display* display, const Globals& g, Devices& d) {
  if (g.keyboards == nullptr) return Fail("the compositor has no virtual keyboard protocol");
  if (g.pointers == nullptr) return Fail("the compositor has no virtual pointer protocol");
  xkb_context* ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_rule_names names{};
  names.layout = "us";
  d.keymap = xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (d.keymap == nullptr) return Fail("cannot compile the us keymap");
  char* text = xkb_keymap_get_as_string(d.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const std::size_t size = std::strlen(text) + 1;
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) return Fail("cannot write the keymap");
  d.kb = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
  zwp_virtual_keyboard_v1_keymap(d.kb, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
  close(fd);
  d.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
  return wl_display_roundtrip(display) < 0 ? Fail("the compositor closed the connection") : 0;
}

// Each key waited for by the compositor, then gap_ms of pause before the next.
int TypeKeys(wl_display* display, const Devices& d, const std::vector<std::string>& keys, int gap_ms = 0) {
  xkb_keymap* keymap = d.keymap;
  zwp_virtual_keyboard_v1* kb = d.kb;
  const std::uint32_t shift_mask = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
  const std::uint32_t ctrl_mask = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CTRL);
  const std::uint32_t alt_mask = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_ALT);
  for (const std::string& combo : keys) {
    std::uint32_t mods = 0;
    std::vector<std::uint32_t> held;  // kernel codes of the modifier keys
    std::string rest = combo;
    for (;;) {
      const std::size_t plus = rest.find('+');
      if (plus == std::string::npos || plus == 0) break;
      const std::string mod = rest.substr(0, plus);
      rest = rest.substr(plus + 1);
      if (mod == "shift") mods |= shift_mask, held.push_back(KEY_LEFTSHIFT);
      else if (mod == "ctrl") mods |= ctrl_mask, held.push_back(KEY_LEFTCTRL);
      else if (mod == "alt") mods |= alt_mask, held.push_back(KEY_LEFTALT);
      else return Fail(("unknown modifier " + mod).c_str());
    }
    const xkb_keysym_t sym = xkb_keysym_from_name(rest.c_str(), XKB_KEYSYM_NO_FLAGS);
    xkb_keycode_t code = 0;
    bool shifted = false;
    if (sym == XKB_KEY_NoSymbol || !FindKey(keymap, sym, code, shifted)) {
      return Fail(("no key makes " + rest).c_str());
    }
    if (shifted && (mods & shift_mask) == 0) mods |= shift_mask, held.push_back(KEY_LEFTSHIFT);
    // Each modifier goes down and the seat's modifiers follow, as a keyboard's would.
    std::uint32_t down = 0;
    for (std::uint32_t m : held) {
      zwp_virtual_keyboard_v1_key(kb, NowMs(), m, WL_KEYBOARD_KEY_STATE_PRESSED);
      down |= m == KEY_LEFTSHIFT ? shift_mask : m == KEY_LEFTCTRL ? ctrl_mask : alt_mask;
      zwp_virtual_keyboard_v1_modifiers(kb, down, 0, 0, 0);
    }
    (void)mods;
    zwp_virtual_keyboard_v1_key(kb, NowMs(), code - 8, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_key(kb, NowMs(), code - 8, WL_KEYBOARD_KEY_STATE_RELEASED);
    for (std::uint32_t m : held) zwp_virtual_keyboard_v1_key(kb, NowMs(), m, WL_KEYBOARD_KEY_STATE_RELEASED);
    zwp_virtual_keyboard_v1_modifiers(kb, 0, 0, 0, 0);
    if (wl_display_roundtrip(display) < 0) return Fail("the compositor closed the connection");
    if (gap_ms > 0 && &combo != &keys.back()) usleep(static_cast<useconds_t>(gap_ms) * 1000);
  }
  return 0;
}

int MovePointer(wl_display* display, const Devices& d, int count, int click_x, int click_y, int w, int h) {
  zwlr_virtual_pointer_v1* p = d.pointer;
  if (count < 0) {
    // One absolute move onto the point of the whole layout, then a click.
    zwlr_virtual_pointer_v1_motion_absolute(p, NowMs(), static_cast<std::uint32_t>(click_x),
                                            static_cast<std::uint32_t>(click_y), static_cast<std::uint32_t>(w),
                                            static_cast<std::uint32_t>(h));
    zwlr_virtual_pointer_v1_frame(p);
    zwlr_virtual_pointer_v1_button(p, NowMs(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(p);
    zwlr_virtual_pointer_v1_button(p, NowMs(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(p);
  }
  for (int i = 0; i < count; ++i) {
    zwlr_virtual_pointer_v1_motion(p, NowMs(), wl_fixed_from_int(i % 2 == 0 ? 7 : -5), wl_fixed_from_int(3));
    zwlr_virtual_pointer_v1_frame(p);
    if (wl_display_roundtrip(display) < 0) return Fail("the compositor closed the connection");
    usleep(10000);
  }
  return wl_display_roundtrip(display) < 0 ? Fail("the compositor closed the connection") : 0;
}

// Reads commands, one a line ("keys KEY...", "burst MS KEY...", "moves N", "click X Y W H"), and answers each with
// "done" or "failed" once the compositor has had it, until the input ends.
int Serve(wl_display* display, const Globals& g) {
  Devices d;
  if (MakeDevices(display, g, d) != 0) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  char line[4096];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::vector<std::string> words;
    for (char* w = std::strtok(line, " \t\n"); w != nullptr; w = std::strtok(nullptr, " \t\n")) words.push_back(w);
    if (words.empty()) continue;
    int rc = 1;
    if (words[0] == "keys") {
      rc = TypeKeys(display, d, std::vector<std::string>(words.begin() + 1, words.end()));
    } else if (words[0] == "burst" && words.size() >= 3) {
      rc = TypeKeys(display, d, std::vector<std::string>(words.begin() + 2, words.end()), std::atoi(words[1].c_str()));
    } else if (words[0] == "moves" && words.size() == 2) {
      rc = MovePointer(display, d, std::atoi(words[1].c_str()), 0, 0, 1, 1);
    } else if (words[0] == "click" && words.size() == 5) {
      rc = MovePointer(display, d, -1, std::atoi(words[1].c_str()), std::atoi(words[2].c_str()),
                       std::atoi(words[3].c_str()), std::atoi(words[4].c_str()));
    } else {
      Fail("unknown command");
    }
    std::printf(rc == 0 ? "done\n" : "failed\n");
    std::fflush(stdout);
  }
  return 0;
}

int MapWindow(wl_display* display, const Globals& g, const char* title) {
  if (g.compositor == nullptr || g.shm == nullptr || g.wm_base == nullptr) return Fail("no xdg-shell");
  constexpr int kW = 200, kH = 100;
  wl_surface* surface = wl_compositor_create_surface(g.compositor);
  xdg_surface* xdg = xdg_wm_base_get_xdg_surface(g.wm_base, surface);
  static const xdg_wm_base_listener kPing = {[](void*, xdg_wm_base* b, std::uint32_t s) { xdg_wm_base_pong(b, s); }};
  xdg_wm_base_add_listener(g.wm_base, &kPing, nullptr);
  const int fd = memfd_create("window", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, kW * kH * 4) != 0) return Fail("no memory");
  void* pixels = mmap(nullptr, kW * kH * 4, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // A colour the saver never shows, so that any pixel of this window on the screen is seen.
  std::fill_n(static_cast<std::uint32_t*>(pixels), kW * kH, 0x00A1B2C3u);
  wl_shm_pool* pool = wl_shm_create_pool(g.shm, fd, kW * kH * 4);
  static wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kW, kH, kW * 4, WL_SHM_FORMAT_XRGB8888);
  static wl_surface* shown = surface;
  static const xdg_surface_listener kConfigure = {[](void*, xdg_surface* x, std::uint32_t serial) {
    xdg_surface_ack_configure(x, serial);
    wl_surface_attach(shown, buffer, 0, 0);
    wl_surface_damage(shown, 0, 0, kW, kH);
    wl_surface_commit(shown);
    std::printf("mapped\n");
    std::fflush(stdout);
  }};
  xdg_surface_add_listener(xdg, &kConfigure, nullptr);
  xdg_toplevel* top = xdg_surface_get_toplevel(xdg);
  xdg_toplevel_set_title(top, title);
  wl_surface_commit(surface);
  wl_keyboard* kb = wl_seat_get_keyboard(g.seat);
  static const wl_keyboard_listener kKeys = {
      [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd2, std::uint32_t) { close(fd2); },
      [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
        std::printf("focus\n");
        std::fflush(stdout);
      },
      [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {
        std::printf("unfocus\n");
        std::fflush(stdout);
      },
      [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) std::printf("key %u\n", key);
        std::fflush(stdout);
      },
      [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
      [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
  };
  wl_keyboard_add_listener(kb, &kKeys, nullptr);
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: wl-test-input serve | window TITLE");
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return Fail("cannot connect to WAYLAND_DISPLAY");
  Globals g;
  static const wl_registry_listener kRegistry = {Registry, [](void*, wl_registry*, std::uint32_t) {}};
  wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, &g);
  if (wl_display_roundtrip(display) < 0 || g.seat == nullptr) return Fail("no seat");
  const std::string what = argv[1];
  if (what == "serve") return Serve(display, g);
  if (what == "window" && argc == 3) return MapWindow(display, g, argv[2]);
  return Fail("unknown command");
}
