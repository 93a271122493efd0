// The Wayland host's pure pieces: the copy of a window's pixels into a buffer at an output's
// scale, how an output's real pixels carry the design pixels, the socket and the lock file, and which display server the command line and environment pick.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/layer/surface.h"
#include "ui/hosts/wayland/wayland_buffers.h"
#include "ui/hosts/wayland/wayland_lock.h"
#include "ui/hosts/wayland/wayland_scale.h"
#include "apps/doodlix/hosts.h"
#include "apps/doodlix/options.h"

namespace ui::wayland {
namespace {

// A 4 x 3 surface whose every pixel is its own colour (x + 16 y + 1).
Surface Numbered() {
  // Colours run from 1 at (0, 0) to 36 at (3, 2), where 3 + 16 * 2 + 1 = 36. x stays below 16, so
  // no two pixels share a colour, and a pixel copied from the wrong place is noticed.
  Surface s(4, 3, 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) s.Set(x, y, static_cast<Color>(x + 16 * y + 1));
  }
  return s;
}

// The expected buffer is worked out backwards: each buffer pixel is traced to the window pixel it
// shows, so both the pixels that must be written and those that must stay as they were are
// checked.
TEST(WaylandCopyScaled, WritesOnlyTheRegionEachPixelScaleTimesScale) {
  struct Row {
    const char* name;
    Rect region;
    // The origin is the window pixel shown at the buffer's top left; the region stays in window
    // coordinates and is not relative to it.
    int origin_x, origin_y, scale;
  };
  const Row rows[] = {
      {"whole at scale 1", {0, 0, 4, 3}, 0, 0, 1},
      {"a corner block at scale 1", {1, 1, 2, 2}, 0, 0, 1},
      {"whole at scale 2", {0, 0, 4, 3}, 0, 0, 2},
      {"a block at scale 3", {2, 1, 2, 1}, 0, 0, 3},
      {"a pane starting at (1, 1) of the window", {1, 1, 3, 2}, 1, 1, 2},
      {"region beyond the surface is cut", {3, 2, 5, 5}, 0, 0, 2},
  };
  const Surface src = Numbered();
  // Lies outside the colours 1 to 36, so a pixel never written can't be mistaken for a copied one.
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The buffer reaches from the origin to the surface's right and bottom edges. For the pane at
    // (1, 1) at scale 2 that is (4 - 1) * 2 = 6 by (3 - 1) * 2 = 4 pixels.
    const int w = (4 - r.origin_x) * r.scale, h = (3 - r.origin_y) * r.scale;
    std::vector<std::uint32_t> dst(static_cast<std::size_t>(w * h), kUntouched);
    // Rows lie end to end without padding, so the width is also the step from one row to the next,
    // as the index by * w + bx below assumes.
    CopyScaled(src, r.region, r.origin_x, r.origin_y, dst.data(), w, r.scale);
    // A region may reach past the surface: {3, 2, 5, 5} leaves only pixel (3, 2), which at scale 2
    // fills buffer columns 6 to 7 of rows 4 to 5.
    const Rect inside = r.region.Intersect(src.Bounds());
    for (int by = 0; by < h; ++by) {
      for (int bx = 0; bx < w; ++bx) {
        // Whole division takes every pixel of a scale x scale block back to one window pixel. In
        // the pane row, buffer pixel (3, 2) gives x = 3 / 2 + 1 = 2 and y = 2 / 2 + 1 = 2, so
        // colour 2 + 32 + 1 = 35 is expected.
        const int x = bx / r.scale + r.origin_x, y = by / r.scale + r.origin_y;
        const std::uint32_t want = inside.Contains(x, y) ? src.At(x, y) : kUntouched;
        ASSERT_EQ(dst[static_cast<std::size_t>(by * w + bx)], want) << "buffer pixel " << bx << "," << by;
      }
    }
  }
}

TEST(WaylandOutputPixels, WholeScalesKeepTheLogicalSizeFractionalOnesTheRealPixels) {
  struct Row {
    const char* name;
    Rect logical;
    Size mode;
    int scale;
    bool viewporter;
    Rect design;
    int factor;
    bool viewport;
    Size pixels;
    // Compared only where a viewport is expected, so the other rows leave it out.
    Size surface = {};
  };
  // Where the logical size falls short, the surface grows until its scaled size is whole and
  // covers the mode. At 1.5, 910 * 1.5 = 1365 misses 1366, so the width becomes 912 and the buffer
  // 912 * 1.5 = 1368. At 1.25 the sides are multiples of four: 1092 becomes 1096, and 1096 * 1.25
  // = 1370.
  const Row rows[] = {
      {"scale 1", {0, 0, 640, 480}, {640, 480}, 1, true, {0, 0, 640, 480}, 1, false, {640, 480}},
      {"scale 2: each pixel 2 x 2", {0, 0, 320, 240}, {640, 480}, 2, true, {0, 0, 320, 240}, 2, false, {640, 480}},
      {"no mode known", {0, 0, 640, 480}, {0, 0}, 1, true, {0, 0, 640, 480}, 1, false, {640, 480}},
      {"1.5: the real pixels, each once", {0, 0, 320, 240}, {480, 360}, 2, true, {0, 0, 480, 360}, 1, true, {480, 360},
       {320, 240}},
      {"1.5 where the logical size falls short: a surface and buffer past the edge", {0, 0, 910, 512}, {1366, 768}, 2,
       true, {0, 0, 1366, 768}, 1, true, {1368, 768}, {912, 512}},
      {"2560 x 1440 at 1.5", {0, 0, 1706, 960}, {2560, 1440}, 2, true, {0, 0, 2560, 1440}, 1, true, {2562, 1440},
       {1708, 960}},
      {"1.25 where it falls short: a logical size of four", {0, 0, 1092, 614}, {1366, 768}, 2, true, {0, 0, 1366, 768},
       1, true, {1370, 770}, {1096, 616}},
      {"1.5 without a viewporter: as the compositor says", {0, 0, 320, 240}, {480, 360}, 2, false,
       {0, 0, 320, 240}, 2, false, {640, 480}},
      {"1.25 rounds down to 1", {0, 0, 1536, 864}, {1920, 1080}, 2, true, {0, 0, 1920, 1080}, 1, true, {1920, 1080},
       {1536, 864}},
      {"1.75 rounds up to 2, the odd pixel left black", {0, 0, 548, 412}, {959, 721}, 2, true, {0, 0, 479, 360}, 2,
       true, {959, 721}, {548, 412}},
      {"a second output at 1.5, its place scaled alike", {1280, 0, 1280, 720}, {1920, 1080}, 2, true,
       {1920, 0, 1920, 1080}, 1, true, {1920, 1080}, {1280, 720}},
      {"rotated: the mode given before its rotation", {0, 0, 240, 320}, {480, 360}, 2, true, {0, 0, 360, 480}, 1, true,
       {360, 480}, {240, 320}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const OutputPixels p = PixelsOf(r.logical, r.mode, r.scale, r.viewporter);
    EXPECT_EQ(p.design, r.design);
    EXPECT_EQ(p.factor, r.factor);
    EXPECT_EQ(p.viewport, r.viewport);
    EXPECT_EQ(p.pixels, r.pixels);
    if (p.viewport) {
      EXPECT_EQ(p.surface, r.surface);
    }
    // Every design pixel drawn lands inside the output's pixels (the mode, turned as the output
    // is; without a viewport the logical size at the factor), at most factor - 1 of them left
    // over, and the buffer covers them all.
    const bool turned = (r.mode.w > r.mode.h) != (r.logical.w > r.logical.h);
    // Without a viewport the mode is not consulted, which keeps the row with a 0 x 0 mode
    // meaningful. The rotated row has a wide mode, 480 x 360, and a tall logical size, so it is
    // compared with 360 x 480.
    const Size shown = !p.viewport ? p.pixels : turned ? Size{r.mode.h, r.mode.w} : r.mode;
    EXPECT_LE(p.design.w * p.factor, shown.w);
    EXPECT_LE(p.design.h * p.factor, shown.h);
    // At factor 1 nothing may be left over; at factor 2 one pixel may, as in 959 - 479 * 2 = 1.
    EXPECT_LT(shown.w - p.design.w * p.factor, p.factor);
    EXPECT_LT(shown.h - p.design.h * p.factor, p.factor);
    EXPECT_GE(p.pixels.w, shown.w);
    EXPECT_GE(p.pixels.h, shown.h);
  }
}

// The socket found as libwayland finds it, or one sentence naming the real cause.
TEST(WaylandSocketPath, AsLibwaylandFindsItOrWhyNot) {
  // The lengths sit on the limit: "/r/" adds 3 bytes, making 107 and 108, and "/run/user/1000/"
  // adds 15 to the 100, making 115.
  const std::string long_name(100, 'w'), fits(104, 'w'), one_over(105, 'w');
  struct Row {
    const char* runtime;
    const char* display;
    std::string want;
    // Only a part of the message, so its remaining wording may change without breaking the row.
    std::string error_part;  // for an empty answer
  };
  const Row rows[] = {
      {"/run/user/1000", "wayland-0", "/run/user/1000/wayland-0", ""},
      {"/run/user/1000//", "wayland-1", "/run/user/1000/wayland-1", ""},
      {"/run/user/1000", "/tmp/sock/wayland-9", "/tmp/sock/wayland-9", ""},
      {nullptr, "/run/user/1000/wayland-1", "/run/user/1000/wayland-1", ""},  // absolute: no runtime folder needed
      {"/", "w", "/w", ""},
      {nullptr, "wayland-0", "", "XDG_RUNTIME_DIR is not set, so WAYLAND_DISPLAY=wayland-0 names no socket"},
      {"", "wayland-0", "", "XDG_RUNTIME_DIR is not set"},
      {"relative/dir", "wayland-0", "", "XDG_RUNTIME_DIR is not an absolute path"},
      {"/run/user/1000", "", "", "WAYLAND_DISPLAY is not set"},
      {"/run/user/1000", nullptr, "", "WAYLAND_DISPLAY is not set"},
      // 107 bytes fit a socket's path, 108 do not.
      {"/r", fits.c_str(), "/r/" + fits, ""},
      {"/r", one_over.c_str(), "", "a path of 108 bytes, longer than the 107"},
      {"/run/user/1000", long_name.c_str(), "", "a path of 115 bytes"},
  };
  for (const Row& r : rows) {
    // A null pointer can't be made into a std::string, so the unset variables are given a
    // printable name first.
    SCOPED_TRACE(std::string(r.runtime ? r.runtime : "(null)") + " " + (r.display ? r.display : "(null)"));
    std::string error;
    EXPECT_EQ(SocketPathFor(r.runtime, r.display, error), r.want);
    if (r.want.empty()) {
      EXPECT_NE(error.find(r.error_part), std::string::npos) << error;
    }
  }
}

// One file per socket: beside it where its folder is private, else in the runtime folder named
// after its whole path; none where neither is the user's alone.
TEST(WaylandLockPath, OneFilePerSocketInAPrivatePlace) {
  struct Row {
    const char* socket;
    // Given by the row, so the result doesn't hang on the permissions of real folders.
    bool dir_private;
    const char* runtime;
    std::string want;
  };
  // A private folder wins even when the runtime folder is another one. In a shared folder the
  // socket's slashes become underscores, so the name still tells which folder the socket is in. An
  // empty or relative socket path gets no lock file, even with a private folder.
  const Row rows[] = {
      {"/run/user/1000/wayland-0", true, "/run/user/1000", "/run/user/1000/doodlix-wayland-0.lock"},
      {"/run/user/1000/wayland-0", true, nullptr, "/run/user/1000/doodlix-wayland-0.lock"},
      {"/run/user/1000/wayland-0", true, "/elsewhere", "/run/user/1000/doodlix-wayland-0.lock"},
      {"/tmp/sock/wayland-9", false, "/run/user/1000/", "/run/user/1000/doodlix-_tmp_sock_wayland-9.lock"},
      {"/tmp/sock/wayland-9", false, nullptr, ""},
      {"/tmp/sock/wayland-9", false, "relative", ""},
      {"", true, "/run/user/1000", ""},
      {"wayland-0", true, "/run/user/1000", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.socket) + (r.dir_private ? " private " : " shared ") + (r.runtime ? r.runtime : "(null)"));
    EXPECT_EQ(LockPathFor(r.socket, r.dir_private, r.runtime, "doodlix"), r.want);
  }
}

// Goes through both steps a start takes: the arguments and the daemon's window are parsed into
// options, then the host is picked from those options and the environment.
TEST(DisplayServerChoice, WaylandWhenSetOrAskedHackModeStaysX11) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* xscreensaver_window;
    const char* wayland_display;
    doodlix::desktop::Action action;
    // Not looked at in rows that expect a usage error, since no host is picked for them.
    bool wayland;
  };
  const Row rows[] = {
      {"WAYLAND_DISPLAY set", {}, nullptr, "wayland-0", doodlix::desktop::Action::kRun, true},
      {"WAYLAND_DISPLAY set, /c", {"/c"}, nullptr, "wayland-0", doodlix::desktop::Action::kRun, true},
      {"WAYLAND_DISPLAY empty", {}, nullptr, "", doodlix::desktop::Action::kRun, false},
      {"no WAYLAND_DISPLAY", {}, nullptr, nullptr, doodlix::desktop::Action::kRun, false},
      {"--x11 wins over WAYLAND_DISPLAY", {"--x11"}, nullptr, "wayland-0", doodlix::desktop::Action::kRun, false},
      {"--wayland without WAYLAND_DISPLAY", {"--wayland"}, nullptr, nullptr, doodlix::desktop::Action::kRun, true},
      {"the last of --x11 and --wayland wins", {"--wayland", "--x11"}, nullptr, "w", doodlix::desktop::Action::kRun, false},
      {"hack mode under a compositor stays X11", {"--root"}, nullptr, "wayland-0", doodlix::desktop::Action::kRun, false},
      {"the daemon's window stays X11", {}, "0x400001", "wayland-0", doodlix::desktop::Action::kRun, false},
      {"hack mode with --wayland is refused", {"--wayland", "--root"}, nullptr, "w", doodlix::desktop::Action::kUsageError, false},
      {"--window-id with --wayland is refused", {"--wayland", "--window-id", "7"}, nullptr, nullptr,
       doodlix::desktop::Action::kUsageError, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const doodlix::desktop::Options o = doodlix::desktop::ParseOptions(r.args, r.xscreensaver_window);
    // Stops the test on a mismatch, because picking a host from wrongly parsed options would only
    // add a misleading second failure.
    ASSERT_EQ(o.action, r.action) << o.error;
    if (o.action == doodlix::desktop::Action::kRun) {
      // Stands in for the process's environment, so the display the tests happen to run under
      // can't change the outcome. Any other variable reads as unset.
      const auto environment = [&r](const char* name) {
        return std::string(name) == "WAYLAND_DISPLAY" ? r.wayland_display : nullptr;
      };
      // Only Wayland or not is compared; a row expecting false accepts any other host's name.
      EXPECT_EQ(std::string(doodlix::desktop::PickHost(o, environment).name) == "wayland", r.wayland);
    }
  }
}

}  // namespace
}  // namespace ui::wayland
