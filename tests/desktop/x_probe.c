/* A small X client for the desktop tests: what the stock X tools do not tell (the cursor's image,
 * who holds the keyboard and pointer, the bell, pixels counted on the screen), and a panel for the
 * saver to cover.
 *   x_probe cursor   prints "cursor WxH opaque=N" for the cursor shown now (XFixes); a hidden
 *                    cursor is one with no opaque pixel.
 *   x_probe grabs    prints "keyboard free|grabbed pointer free|grabbed", found by trying to
 *                    grab each one and letting it go at once.
 *   x_probe region X Y W H
 *                    prints "region pixels=N nonblack=N red=N green=N magenta=N" for that part
 *                    of the screen as it is shown (red: pure #FF0000, the colour of the probe's
 *                    own panel; green: pure #00FF00, that of its cover windows; magenta: pure
 *                    #FF00FF, a root colour no drawing of the saver has).
 *   x_probe bells    prints "ready", then "bell" each time a client rings the bell, until killed.
 *   x_probe dock     shows a red 30-pixel panel along the top of the screen (a dock window that
 *                    reserves its strip, like a desktop's task bar) until it is killed.
 *   x_probe cover    shows an ordinary green window (#00FF00, named "probe-cover") over the
 *                    whole screen, as any other program's window would be, until it is killed.
 *   x_probe saver    prints "saver on|off|disabled idle=MS" for the X server's own screen saver
 *                    (MIT-SCREEN-SAVER): whether it has come on, and how long no input came.
 *   x_probe maps     prints "ready", then "map 0xID pid=N" each time a top-level window (or its
 *                    window manager's frame) is mapped, N being the _NET_WM_PID of the client
 *                    ("pid=?" when it has none), until killed.
 *   x_probe cover-or the same green window as cover, but override-redirect (no window manager
 *                    stacks it) and raised once more after it is mapped; it takes no grab, so it
 *                    is no locker. Until killed.
 *   x_probe popup    a green override-redirect window (no window manager stacks it) of 320 x 240
 *                    in the middle of the screen, as a notification pops up, raised once more
 *                    after it is mapped, until killed.
 *   x_probe thief [give-back]
 *                    an ordinary window ("probe-thief") that takes the input focus once it is
 *                    mapped (XSetInputFocus, and _NET_ACTIVE_WINDOW for a window manager) and
 *                    prints "focus taken"; with give-back it hands the focus back to where it was
 *                    0.3 s later and prints "focus given back". Then it prints "key KEYSYM" for
 *                    every key that reaches it, until killed.
 *   x_probe stack    prints the mapped children of the root window, bottom to top, one a line:
 *                    "0xID WxH+X+Y override=0|1 pid=N" (pid as for maps).
 *   x_probe host W H shows an ordinary black window of W x H (named "probe-host") for a program
 *                    to draw into, prints "window 0xID" once it is mapped, and runs until killed.
 *   x_probe host32 W H
 *                    the same with a 32-bit TrueColor visual (ARGB, as a compositing desktop's
 *                    windows have), opaque black at first; status 1 when the screen has none.
 *   x_probe opaque ID
 *                    prints "window pixels=N opaque=N nonblack=N" for the window's own pixels
 *                    (opaque: alpha 0xFF, for a 32-bit window; nonblack: any colour bit set).
 * Exit status 2 when the display cannot be opened. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>

static int ReportCursor(Display* d) {
  int event_base, error_base;
  if (!XFixesQueryExtension(d, &event_base, &error_base)) {
    fprintf(stderr, "x_probe: no XFixes extension\n");
    return 1;
  }
  XFixesCursorImage* img = XFixesGetCursorImage(d);
  if (img == NULL) {
    fprintf(stderr, "x_probe: no cursor image\n");
    return 1;
  }
  int opaque = 0;
  for (int i = 0; i < img->width * img->height; ++i) {
    if (((img->pixels[i] >> 24) & 0xFF) != 0) ++opaque;
  }
  printf("cursor %dx%d opaque=%d\n", img->width, img->height, opaque);
  XFree(img);
  return 0;
}

static int ReportGrabs(Display* d) {
  Window root = DefaultRootWindow(d);
  int kb = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (kb == GrabSuccess) XUngrabKeyboard(d, CurrentTime);
  int ptr = XGrabPointer(d, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime);
  if (ptr == GrabSuccess) XUngrabPointer(d, CurrentTime);
  XSync(d, False);
  printf("keyboard %s pointer %s\n", kb == GrabSuccess ? "free" : "grabbed",
         ptr == GrabSuccess ? "free" : "grabbed");
  return 0;
}

static int ReportRegion(Display* d, int x, int y, int w, int h) {
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, (unsigned)w, (unsigned)h, AllPlanes,
                          ZPixmap);
  if (img == NULL) {
    fprintf(stderr, "x_probe: cannot read the screen\n");
    return 1;
  }
  long nonblack = 0, red = 0, green = 0, magenta = 0;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const unsigned long p = XGetPixel(img, i, j) & 0xFFFFFF;
      if (p != 0) ++nonblack;
      if (p == 0xFF0000) ++red;
      if (p == 0x00FF00) ++green;
      if (p == 0xFF00FF) ++magenta;
    }
  }
  printf("region pixels=%ld nonblack=%ld red=%ld green=%ld magenta=%ld\n", (long)w * h, nonblack, red,
         green, magenta);
  XDestroyImage(img);
  return 0;
}

static int ReportBells(Display* d) {
  int opcode, event_base, error_base, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &event_base, &error_base, &major, &minor)) {
    fprintf(stderr, "x_probe: no XKB extension\n");
    return 1;
  }
  XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(d, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == event_base && ((XkbAnyEvent*)&ev)->xkb_type == XkbBellNotify) {
      printf("bell\n");
      fflush(stdout);
    }
  }
  return 0;
}

static int ShowDock(Display* d) {
  const int screen = DefaultScreen(d);
  const int width = DisplayWidth(d, screen);
  const int height = 30;
  XSetWindowAttributes attrs;
  attrs.background_pixel = 0xFF0000;
  Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, (unsigned)width, height, 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attrs);
  Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&dock, 1);
  long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, (unsigned char*)strut, 12);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                  PropModeReplace, (unsigned char*)strut, 4);
  XSizeHints hints = {0};
  hints.flags = USPosition | PPosition;
  XSetWMNormalHints(d, w, &hints);
  XStoreName(d, w, "probe-dock");
  XSelectInput(d, w, StructureNotifyMask);
  // A window manager still starting up may drop the request; ask again until the panel is up.
  int mapped = 0;
  for (int attempt = 0; attempt < 10 && !mapped; ++attempt) {
    XMapWindow(d, w);
    XFlush(d);
    for (int waited = 0; waited < 50 && !mapped; ++waited) {
      while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MapNotify) mapped = 1;
      }
      if (!mapped) {
        struct timeval tick = {0, 10000};
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(d), &fds);
        select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tick);
      }
    }
  }
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
  }
  return 0;
}

static int ReportSaver(Display* d) {
  int event_base, error_base;
  if (!XScreenSaverQueryExtension(d, &event_base, &error_base)) {
    fprintf(stderr, "x_probe: no MIT-SCREEN-SAVER extension\n");
    return 1;
  }
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info == NULL || !XScreenSaverQueryInfo(d, DefaultRootWindow(d), info)) {
    fprintf(stderr, "x_probe: cannot ask the screen saver\n");
    return 1;
  }
  const char* state = info->state == ScreenSaverOn    ? "on"
                      : info->state == ScreenSaverOff ? "off"
                                                      : "disabled";
  printf("saver %s idle=%lu\n", state, info->idle);
  XFree(info);
  return 0;
}

static int ShowCover(Display* d) {
  const int screen = DefaultScreen(d);
  XSetWindowAttributes attrs;
  attrs.background_pixel = 0x00FF00;
  Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, (unsigned)DisplayWidth(d, screen),
                           (unsigned)DisplayHeight(d, screen), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixel, &attrs);
  XSizeHints hints = {0};
  hints.flags = USPosition | PPosition;
  XSetWMNormalHints(d, w, &hints);
  XStoreName(d, w, "probe-cover");
  XMapWindow(d, w);
  XFlush(d);
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
  }
  return 0;
}

// The _NET_WM_PID of a window or of a client inside it (a frame holds its client a level or two
// down); 0 when there is none.
static long PidOf(Display* d, Window w, int depth) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  long pid = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data != NULL && count == 1 && format == 32) {
    pid = (long)*(unsigned long*)data;
  }
  if (data != NULL) XFree(data);
  if (pid != 0 || depth == 0) return pid;
  Window root, parent, *children = NULL;
  unsigned int n = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && pid == 0; ++i) pid = PidOf(d, children[i], depth - 1);
    if (children != NULL) XFree(children);
  }
  return pid;
}

static int IgnoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static int ReportMaps(Display* d) {
  XSetErrorHandler(IgnoreErrors);  // a window may be gone before it is looked at
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type != MapNotify) continue;
    const long pid = PidOf(d, ev.xmap.window, 3);
    if (pid != 0) printf("map 0x%lx pid=%ld\n", ev.xmap.window, pid);
    else printf("map 0x%lx pid=?\n", ev.xmap.window);
    fflush(stdout);
  }
  return 0;
}

// An override-redirect green window of W x H in the middle of the screen, named NAME, mapped and
// raised again 0.2 s later.
static int ShowOverride(Display* d, int width, int height, const char* name) {
  const int screen = DefaultScreen(d);
  XSetWindowAttributes attrs;
  attrs.background_pixel = 0x00FF00;
  attrs.override_redirect = True;
  Window w = XCreateWindow(d, RootWindow(d, screen), (DisplayWidth(d, screen) - width) / 2,
                           (DisplayHeight(d, screen) - height) / 2, (unsigned)width,
                           (unsigned)height, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWOverrideRedirect, &attrs);
  XStoreName(d, w, name);
  XMapRaised(d, w);
  XFlush(d);
  struct timeval pause = {0, 200000};
  select(0, NULL, NULL, NULL, &pause);
  XRaiseWindow(d, w);
  XFlush(d);
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
  }
  return 0;
}

// Waits up to MS milliseconds for an event of TYPE on the connection; 1 when it came.
static int WaitFor(Display* d, int type, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == type) return 1;
    }
    struct timeval tick = {0, 10000};
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(d), &fds);
    select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tick);
  }
  return 0;
}

static int StealFocus(Display* d, int give_back) {
  const int screen = DefaultScreen(d);
  const Window root = RootWindow(d, screen);
  XSetWindowAttributes attrs;
  attrs.background_pixel = 0x0000FF;
  attrs.event_mask = KeyPressMask | FocusChangeMask | StructureNotifyMask;
  Window w = XCreateWindow(d, root, 50, 50, 200, 100, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixel | CWEventMask, &attrs);
  XSizeHints hints = {0};
  hints.flags = USPosition | PPosition;
  XSetWMNormalHints(d, w, &hints);
  XStoreName(d, w, "probe-thief");
  Window before;
  int revert;
  XGetInputFocus(d, &before, &revert);
  XMapRaised(d, w);
  XFlush(d);
  WaitFor(d, MapNotify, 3000);
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  XEvent msg = {0};
  msg.xclient.type = ClientMessage;
  msg.xclient.window = w;
  msg.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  msg.xclient.format = 32;
  msg.xclient.data.l[0] = 2;  // a pager's request: window managers honour it at once
  msg.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &msg);
  XSync(d, False);
  WaitFor(d, FocusIn, 500);
  Window now;
  XGetInputFocus(d, &now, &revert);
  printf("focus taken%s\n", now == w ? "" : " (asked; the focus is elsewhere)");
  fflush(stdout);
  if (give_back) {
    struct timeval hold = {0, 300000};
    select(0, NULL, NULL, NULL, &hold);
    XSetInputFocus(d, before, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    printf("focus given back\n");
    fflush(stdout);
  }
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == KeyPress) {
      const char* name = XKeysymToString(XLookupKeysym(&ev.xkey, 0));
      printf("key %s\n", name != NULL ? name : "?");
      fflush(stdout);
    }
  }
  return 0;
}

static int ReportStack(Display* d) {
  XSetErrorHandler(IgnoreErrors);  // a window may be gone before it is looked at
  Window root, parent, *children = NULL;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 1;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    const long pid = PidOf(d, children[i], 3);
    printf("0x%lx %dx%d+%d+%d override=%d pid=", children[i], a.width, a.height, a.x, a.y,
           a.override_redirect ? 1 : 0);
    if (pid != 0) printf("%ld\n", pid);
    else printf("?\n");
  }
  if (children != NULL) XFree(children);
  return 0;
}

static int ShowHost(Display* d, int width, int height, int argb) {
  const int screen = DefaultScreen(d);
  XSetWindowAttributes attrs;
  attrs.background_pixel = BlackPixel(d, screen);
  attrs.event_mask = StructureNotifyMask;
  unsigned long mask = CWBackPixel | CWEventMask;
  int depth = CopyFromParent;
  Visual* visual = CopyFromParent;
  if (argb) {
    XVisualInfo info;
    if (!XMatchVisualInfo(d, screen, 32, TrueColor, &info)) {
      fprintf(stderr, "x_probe: no 32-bit TrueColor visual\n");
      return 1;
    }
    depth = 32;
    visual = info.visual;
    attrs.colormap = XCreateColormap(d, RootWindow(d, screen), visual, AllocNone);
    attrs.background_pixel = 0xFF000000;
    attrs.border_pixel = 0;
    mask |= CWColormap | CWBorderPixel;
  }
  Window w = XCreateWindow(d, RootWindow(d, screen), 10, 10, (unsigned)width, (unsigned)height, 0,
                           depth, InputOutput, visual, mask, &attrs);
  XSizeHints hints = {0};
  hints.flags = USPosition | PPosition;
  XSetWMNormalHints(d, w, &hints);
  XStoreName(d, w, "probe-host");
  XMapWindow(d, w);
  XFlush(d);
  WaitFor(d, MapNotify, 3000);
  printf("window 0x%lx\n", w);
  fflush(stdout);
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
  }
  return 0;
}

static int ReportOpaque(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return 1;
  XImage* img = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
  if (img == NULL) {
    fprintf(stderr, "x_probe: cannot read the window\n");
    return 1;
  }
  long opaque = 0, nonblack = 0;
  for (int j = 0; j < a.height; ++j) {
    for (int i = 0; i < a.width; ++i) {
      const unsigned long p = XGetPixel(img, i, j);
      if ((p & 0xFF000000UL) == 0xFF000000UL) ++opaque;
      if ((p & 0xFFFFFF) != 0) ++nonblack;
    }
  }
  printf("window pixels=%ld opaque=%ld nonblack=%ld\n", (long)a.width * a.height, opaque, nonblack);
  XDestroyImage(img);
  return 0;
}

int main(int argc, char** argv) {
  const int region = argc == 6 && strcmp(argv[1], "region") == 0;
  const int host = argc == 4 && (strcmp(argv[1], "host") == 0 || strcmp(argv[1], "host32") == 0);
  const int opaque = argc == 3 && strcmp(argv[1], "opaque") == 0;
  const int thief = argc == 3 && strcmp(argv[1], "thief") == 0;
  if (argc != 2 && !region && !host && !thief && !opaque) {
    fprintf(stderr, "usage: x_probe cursor|grabs|dock|cover|cover-or|popup|bells|saver|maps|stack|"
                    "thief [give-back]|host W H|host32 W H|opaque ID|region X Y W H\n");
    return 1;
  }
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "x_probe: cannot open the display\n");
    return 2;
  }
  int rc = 1;
  if (strcmp(argv[1], "cursor") == 0) rc = ReportCursor(d);
  else if (strcmp(argv[1], "grabs") == 0) rc = ReportGrabs(d);
  else if (strcmp(argv[1], "dock") == 0) rc = ShowDock(d);
  else if (strcmp(argv[1], "bells") == 0) rc = ReportBells(d);
  else if (strcmp(argv[1], "cover") == 0) rc = ShowCover(d);
  else if (strcmp(argv[1], "saver") == 0) rc = ReportSaver(d);
  else if (strcmp(argv[1], "maps") == 0) rc = ReportMaps(d);
  else if (strcmp(argv[1], "popup") == 0) rc = ShowOverride(d, 320, 240, "probe-popup");
  else if (strcmp(argv[1], "cover-or") == 0)
    rc = ShowOverride(d, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)),
                      "probe-cover-or");
  else if (strcmp(argv[1], "thief") == 0)
    rc = StealFocus(d, argc == 3 && strcmp(argv[2], "give-back") == 0);
  else if (strcmp(argv[1], "stack") == 0) rc = ReportStack(d);
  else if (host) rc = ShowHost(d, atoi(argv[2]), atoi(argv[3]), strcmp(argv[1], "host32") == 0);
  else if (opaque) rc = ReportOpaque(d, (Window)strtoul(argv[2], NULL, 0));
  else if (strcmp(argv[1], "region") == 0)
    rc = ReportRegion(d, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
  else fprintf(stderr, "x_probe: unknown question %s\n", argv[1]);
  XCloseDisplay(d);
  return rc;
}
