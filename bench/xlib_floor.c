/* The Xlib floor the benchmarks hold doodlix against: the least a plain X client can do to show what
 * the saver shows. One black override-redirect window over the whole screen (its background makes
 * the map its first frame), a 34 x 34 block put once into a pixmap on the server, then every 100 ms
 * that block copied into the window with XCopyArea through a GXor context and the request flushed;
 * in between it sleeps in poll() on the X connection. A stop signal ends it (its default action):
 * the server frees the window and the pixmap with the connection. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { kBlock = 34, kTickMs = 100 };

static long long NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* One 8-bit channel value placed under a TrueColor mask (its top bits kept). */
static unsigned long Channel(unsigned long mask, unsigned value) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  const unsigned long v = bits >= 8 ? (unsigned long)value << (bits - 8) : value >> (8 - bits);
  return (v << shift) & mask;
}

/* The block: the same ring pattern as bench/floor.c, in the visual's own pixel format, uploaded once
 * so that a tick is a single copy on the server. */
static Pixmap MakeBlock(Display* d, Window w, Visual* visual, int depth) {
  XImage* img = XCreateImage(d, visual, (unsigned)depth, ZPixmap, 0, NULL, kBlock, kBlock, 32, 0);
  if (img == NULL) return None;
  img->data = malloc((size_t)img->bytes_per_line * kBlock);
  if (img->data == NULL) {
    XDestroyImage(img);
    return None;
  }
  for (int y = 0; y < kBlock; ++y) {
    for (int x = 0; x < kBlock; ++x) {
      const int ring = (x < y ? x : y) % 6;
      const unsigned r = ring < 2 ? 0xC0 : 0x20;
      const unsigned g = ring == 2 || ring == 3 ? 0xC0 : 0x20;
      const unsigned b = ring > 3 ? 0xC0 : 0x20;
      XPutPixel(img, x, y,
                Channel(visual->red_mask, r) | Channel(visual->green_mask, g) |
                    Channel(visual->blue_mask, b));
    }
  }
  const Pixmap block = XCreatePixmap(d, w, kBlock, kBlock, (unsigned)depth);
  GC copy = XCreateGC(d, block, 0, NULL);
  XPutImage(d, block, copy, img, 0, 0, 0, 0, kBlock, kBlock);
  XFreeGC(d, copy);
  XDestroyImage(img);
  return block;
}

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "xlib_floor: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(d);
  const int width = DisplayWidth(d, screen), height = DisplayHeight(d, screen);
  Visual* visual = DefaultVisual(d, screen);
  const int depth = DefaultDepth(d, screen);
  XSetWindowAttributes attrs;
  attrs.override_redirect = True;
  attrs.background_pixel = BlackPixel(d, screen);
  const Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, (unsigned)width, (unsigned)height,
                                 0, depth, InputOutput, visual, CWOverrideRedirect | CWBackPixel,
                                 &attrs);
  const Pixmap block = MakeBlock(d, w, visual, depth);
  if (block == None) {
    fprintf(stderr, "xlib_floor: cannot make the block\n");
    return 1;
  }
  XGCValues values;
  values.function = GXor;
  values.graphics_exposures = False;
  GC gc = XCreateGC(d, w, GCFunction | GCGraphicsExposures, &values);
  XMapRaised(d, w);
  XFlush(d);

  struct pollfd conn = {ConnectionNumber(d), POLLIN, 0};
  int x = 0, y = 0;
  long long next = NowMs() + kTickMs;
  for (;;) {
    const long long now = NowMs();
    if (now >= next) {
      /* Absolute deadlines, as the saver's timers keep them; periods missed altogether are
       * skipped. */
      next += kTickMs;
      if (next <= now) next += ((now - next) / kTickMs + 1) * kTickMs;
      if (x + kBlock > width) {
        x = 0;
        y += kBlock;
      }
      if (y + kBlock > height) y = 0;
      XCopyArea(d, block, w, gc, 0, 0, kBlock, kBlock, x, y);
      XFlush(d);
      x += kBlock;
      continue;
    }
    if (poll(&conn, 1, (int)(next - now)) > 0) {
      /* Nothing is asked for but the server may still send something (an error, a mapping
       * change): read it so that the connection never fills up. */
      while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
      }
    }
  }
}
