/* A hostile X client for the guard tests: it does to the saver what a careless or malicious
 * program on the same desktop could, and logs every key it receives, so that a test can say that
 * none reached it. It first maps an ordinary window of its own ("probe-hostile", 200 x 100) and
 * takes the input focus there, as the program the user was typing into would have it, then
 * prints "ready 0xID" (its window) and does the attack named by MODE; then it prints "key KEYSYM"
 * for each key that reaches it (through its window or a grab), until killed. A change of the
 * property HOSTILE_SYNC on its window (xprop -set) makes it print "sync N": every key the server
 * sent it before that change has been printed by then.
 *   hostile focus             nothing more: the client that had the focus (the hand-over case).
 *   hostile grab MS           grabs the keyboard and the pointer on the root window (trying for
 *                             up to 5 s), prints "grabbed", holds them MS ms, lets them go and
 *                             prints "released".
 *   hostile inputonly-locker  maps a full-screen override-redirect InputOnly window (it shows
 *                             nothing), prints "mapped", tries to grab the keyboard every 10 ms
 *                             for 2 s and prints "grab got" or "grab never".
 *   hostile locker-gone MS    maps a full-screen override-redirect green InputOutput window, as
 *                             a screen locker does, grabs the keyboard and pointer on the root
 *                             (trying for up to 2 s; prints "grabbed" or "grab never"), destroys
 *                             the window 300 ms later ("window destroyed"), holds the grab MS ms
 *                             more, lets it go and prints "released".
 *   hostile unmap WIN         unmaps window WIN and prints "unmapped".
 *   hostile destroy WIN       destroys window WIN and prints "destroyed".
 *   hostile move WIN          moves and resizes window WIN to 200 x 150 at (100, 80), "moved".
 *   hostile raise MS          maps a green override-redirect 320 x 240 window in the middle of
 *                             the screen and raises it every 10 ms for MS ms; prints "raised N
 *                             covered N on_top_percent P longest_on_top_ms M": P is the share
 *                             of the time it was on top, M the longest time it stayed there
 *                             before another window was put above it.
 *   hostile steal-selection S takes the selection DOODLIX_S<S> ("stolen" once it owns it), lets
 *                             it go again ("let go") and prints "owner back" once somebody owns
 *                             it again within 3 s, else "owner none".
 *   hostile pixmap            creates a 16 x 16 pixmap and prints "pixmap 0xID" (a drawable that
 *                             is no window, for --window-id).
 *   hostile close WIN         sends WM_PROTOCOLS / WM_DELETE_WINDOW to window WIN, then moves it
 *                             (so that the move undone shows that the message was read before
 *                             it) and prints "close sent".
 * The modes below map no window and take no focus; they print "ready 0x0" first.
 *   hostile clear-selection S MS  sets the selection DOODLIX_S<S> to no owner every millisecond
 *                             for MS ms ("clearing" at its start), then prints "cleared N".
 *   hostile send-keys WIN KEY...  sends WIN a press and a release of each KEY (a keysym name, with
 *                             ctrl+, shift+ or alt+ before it for the modifiers held) with
 *                             XSendEvent, as xdotool --window does; prints "sent N" and exits.
 *   hostile send-clicks WIN STEP  sends WIN a press and a release of button 1 at every STEP-th
 *                             pixel across and down it, then a second press and release at each
 *                             point (a double click); prints "sent N" (the presses) and exits.
 *   hostile send-moves WIN N      sends WIN N pointer motions, each at another point; prints
 *                             "sent N" and exits.
 *   hostile send-lies WIN     sends what only the server should say: the root window resized to
 *                             100 x 100 (a ConfigureNotify to the root's listeners), WIN
 *                             destroyed (a DestroyNotify to WIN's), WIN's focus lost, then one
 *                             key press to WIN, after which the others have been delivered;
 *                             prints "sent 1" (the key) and exits.
 * Exit status 2 when the display cannot be opened, 1 for a bad command line. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

static Display* d;
static Window root;

static long NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static void Say(const char* line) {
  printf("%s\n", line);
  fflush(stdout);
}

static Atom sync_atom;
static int syncs;

static void LogKey(XEvent* ev) {
  const char* name = XKeysymToString(XLookupKeysym(&ev->xkey, 0));
  printf("key %s\n", name != NULL ? name : "?");
  fflush(stdout);
}

static int IgnoreErrors(Display* dpy, XErrorEvent* e) {
  (void)dpy;
  (void)e;
  return 0;
}

/* Handles what is pending for up to ms milliseconds: keys are logged, everything else given to
 * on_event (may be NULL). */
static void Pump(int ms, void (*on_event)(XEvent*)) {
  const long end = NowMs() + ms;
  for (;;) {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == KeyPress) {
        LogKey(&ev);
      } else if (ev.type == PropertyNotify && ev.xproperty.atom == sync_atom) {
        printf("sync %d\n", ++syncs);
        fflush(stdout);
      } else if (on_event != NULL) {
        on_event(&ev);
      }
    }
    const long left = end - NowMs();
    if (left <= 0) return;
    struct timeval tick = {0, (left < 10 ? left : 10) * 1000};
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(d), &fds);
    select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tick);
  }
}

static Window MakeWindow(int x, int y, int w, int h, int override, unsigned int cls, unsigned long colour,
                         const char* name) {
  XSetWindowAttributes attrs;
  attrs.background_pixel = colour;
  attrs.override_redirect = override ? True : False;
  attrs.event_mask = KeyPressMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
  unsigned long mask = CWOverrideRedirect | CWEventMask;
  if (cls == InputOutput) mask |= CWBackPixel;
  Window win = XCreateWindow(d, root, x, y, (unsigned)w, (unsigned)h, 0, cls == InputOutput ? CopyFromParent : 0,
                             cls, CopyFromParent, mask, &attrs);
  XSizeHints hints = {0};
  hints.flags = USPosition | PPosition;
  XSetWMNormalHints(d, win, &hints);
  XStoreName(d, win, name);
  return win;
}

static int mapped_flag;
static void NoteMap(XEvent* ev) {
  if (ev->type == MapNotify) mapped_flag = 1;
}

static void MapAndWait(Window win) {
  mapped_flag = 0;
  XMapRaised(d, win);
  XFlush(d);
  for (int i = 0; i < 300 && !mapped_flag; ++i) Pump(10, NoteMap);
}

static void TakeFocus(Window win) {
  XSetInputFocus(d, win, RevertToPointerRoot, CurrentTime);
  XEvent msg = {0};
  msg.xclient.type = ClientMessage;
  msg.xclient.window = win;
  msg.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  msg.xclient.format = 32;
  msg.xclient.data.l[0] = 2; /* a pager's request: window managers honour it at once */
  msg.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &msg);
  XSync(d, False);
}

static int GrabBoth(int keyboard_only) {
  const int kb = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (kb != GrabSuccess || keyboard_only) return kb == GrabSuccess;
  const int ptr = XGrabPointer(d, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                               CurrentTime);
  return ptr == GrabSuccess;
}

/* Tries every 5 ms for up to ms; 1 once both are held. */
static int GrabWithin(int ms) {
  const long end = NowMs() + ms;
  while (NowMs() < end) {
    if (GrabBoth(0)) return 1;
    Pump(5, NULL);
  }
  return 0;
}

static void Release(void) {
  XUngrabKeyboard(d, CurrentTime);
  XUngrabPointer(d, CurrentTime);
  XSync(d, False);
}

/* ---- raise */
static Window raiser;
static long on_top_since, longest_on_top, total_on_top;
static int covered_count, is_covered;
static void WatchCover(XEvent* ev) {
  if (ev->type != ConfigureNotify && ev->type != MapNotify) return;
  const long now = NowMs();
  const Window w = ev->type == ConfigureNotify ? ev->xconfigure.window : ev->xmap.window;
  if (w == raiser) {
    if (is_covered && (ev->type == MapNotify || ev->xconfigure.event == root)) {
      is_covered = 0;
      on_top_since = now;
    }
    return;
  }
  /* Another window put directly above ours, or mapped (on top) while we were. */
  const int above_us = ev->type == ConfigureNotify ? ev->xconfigure.above == raiser : 1;
  if (!is_covered && above_us && ev->xany.window == root) {
    if (now - on_top_since > longest_on_top) longest_on_top = now - on_top_since;
    total_on_top += now - on_top_since;
    is_covered = 1;
    ++covered_count;
  }
}

static int Raise(int ms) {
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  raiser = MakeWindow((sw - 320) / 2, (sh - 240) / 2, 320, 240, 1, InputOutput, 0x00FF00, "probe-raiser");
  XSelectInput(d, root, SubstructureNotifyMask);
  is_covered = 1;
  XMapRaised(d, raiser);
  XFlush(d);
  int raised = 0;
  const long start = NowMs(), end = start + ms;
  while (NowMs() < end) {
    XRaiseWindow(d, raiser);
    XFlush(d);
    ++raised;
    Pump(10, WatchCover);
  }
  if (!is_covered) {
    if (NowMs() - on_top_since > longest_on_top) longest_on_top = NowMs() - on_top_since;
    total_on_top += NowMs() - on_top_since;
  }
  printf("raised %d covered %d on_top_percent %ld longest_on_top_ms %ld\n", raised, covered_count,
         total_on_top * 100 / (NowMs() - start), longest_on_top);
  fflush(stdout);
  XUnmapWindow(d, raiser);
  XSync(d, False);
  return 0;
}

/* An event as the server would report it on `win`, with the pointer at (x, y) in it. */
static XEvent InputOn(Window win, int type, int x, int y, unsigned int state) {
  XEvent ev = {0};
  ev.xkey.type = type;
  ev.xkey.display = d;
  ev.xkey.window = win;
  ev.xkey.root = root;
  ev.xkey.subwindow = None;
  ev.xkey.time = CurrentTime;
  ev.xkey.x = x;
  ev.xkey.y = y;
  ev.xkey.x_root = x;
  ev.xkey.y_root = y;
  ev.xkey.state = state;
  ev.xkey.same_screen = True;
  return ev;
}

static int SendKeys(Window win, int count, char** keys) {
  int sent = 0;
  for (int i = 0; i < count; ++i) {
    char chord[64];
    snprintf(chord, sizeof chord, "%s", keys[i]);
    unsigned int state = 0;
    char* name = chord;
    for (char* plus; (plus = strchr(name, '+')) != NULL && plus[1] != 0; name = plus + 1) {
      *plus = 0;
      if (strcmp(name, "ctrl") == 0) state |= ControlMask;
      else if (strcmp(name, "shift") == 0) state |= ShiftMask;
      else if (strcmp(name, "alt") == 0) state |= Mod1Mask;
    }
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(name));
    if (code == 0) {
      fprintf(stderr, "hostile: no key %s\n", name);
      continue;
    }
    XEvent press = InputOn(win, KeyPress, 1, 1, state);
    press.xkey.keycode = code;
    XEvent release = press;
    release.xkey.type = KeyRelease;
    XSendEvent(d, win, False, KeyPressMask, &press);
    XSendEvent(d, win, False, KeyReleaseMask, &release);
    ++sent;
  }
  XSync(d, False);
  return sent;
}

static int SendClicks(Window win, int step) {
  XWindowAttributes at;
  if (!XGetWindowAttributes(d, win, &at) || step < 1) return 0;
  int sent = 0;
  for (int y = step / 2; y < at.height; y += step) {
    for (int x = step / 2; x < at.width; x += step) {
      for (int twice = 0; twice < 2; ++twice) {
        XEvent press = InputOn(win, ButtonPress, x, y, 0);
        press.xbutton.button = Button1;
        XEvent release = InputOn(win, ButtonRelease, x, y, Button1Mask);
        release.xbutton.button = Button1;
        XSendEvent(d, win, False, ButtonPressMask, &press);
        XSendEvent(d, win, False, ButtonReleaseMask, &release);
        ++sent;
      }
    }
  }
  XSync(d, False);
  return sent;
}

static int SendMoves(Window win, int count) {
  for (int i = 0; i < count; ++i) {
    XEvent move = InputOn(win, MotionNotify, 10 + 7 * i % 600, 10 + 5 * i % 400, 0);
    move.xmotion.is_hint = NotifyNormal;
    XSendEvent(d, win, False, PointerMotionMask, &move);
  }
  XSync(d, False);
  return count;
}

static int SendLies(Window win) {
  XEvent ev = {0};
  ev.xconfigure.type = ConfigureNotify;
  ev.xconfigure.event = root;
  ev.xconfigure.window = root;
  ev.xconfigure.width = 100;
  ev.xconfigure.height = 100;
  XSendEvent(d, root, False, StructureNotifyMask, &ev);
  memset(&ev, 0, sizeof ev);
  ev.xdestroywindow.type = DestroyNotify;
  ev.xdestroywindow.event = win;
  ev.xdestroywindow.window = win;
  XSendEvent(d, win, False, StructureNotifyMask, &ev);
  memset(&ev, 0, sizeof ev);
  ev.xfocus.type = FocusOut;
  ev.xfocus.window = win;
  ev.xfocus.mode = NotifyNormal;
  ev.xfocus.detail = NotifyNonlinear;
  XSendEvent(d, win, False, FocusChangeMask, &ev);
  char* marker[] = {"x"};
  return SendKeys(win, 1, marker);
}

static void ClearSelection(const char* screen, int ms) {
  char name[32];
  snprintf(name, sizeof name, "DOODLIX_S%s", screen);
  const Atom selection = XInternAtom(d, name, False);
  Say("clearing");
  long cleared = 0;
  for (const long end = NowMs() + ms; NowMs() < end; ++cleared) {
    XSetSelectionOwner(d, selection, None, CurrentTime);
    XSync(d, False);
    Pump(1, NULL);
  }
  printf("cleared %ld\n", cleared);
  fflush(stdout);
}

/* The modes that act from outside, with no window of their own; 1 when `mode` was one. */
static int ActFromOutside(const char* mode, int argc, char** argv) {
  const Window target = argc > 2 ? (Window)strtoul(argv[2], NULL, 0) : None;
  int sent = -1;
  if (strcmp(mode, "clear-selection") == 0 && argc == 4) {
    Say("ready 0x0");
    ClearSelection(argv[2], atoi(argv[3]));
    return 1;
  } else if (strcmp(mode, "send-keys") == 0 && argc > 3) {
    sent = SendKeys(target, argc - 3, argv + 3);
  } else if (strcmp(mode, "send-clicks") == 0 && argc == 4) {
    sent = SendClicks(target, atoi(argv[3]));
  } else if (strcmp(mode, "send-lies") == 0 && argc == 3) {
    sent = SendLies(target);
  } else if (strcmp(mode, "send-moves") == 0 && argc == 4) {
    sent = SendMoves(target, atoi(argv[3]));
  } else {
    return 0;
  }
  printf("ready 0x0\nsent %d\n", sent);
  fflush(stdout);
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: hostile focus|grab MS|inputonly-locker|locker-gone MS|unmap WIN|destroy WIN|move WIN|"
                    "raise MS|steal-selection S|pixmap|close WIN|clear-selection S MS|send-keys WIN KEY...|"
                    "send-clicks WIN STEP|send-moves WIN N|send-lies WIN\n");
    return 1;
  }
  const char* mode = argv[1];
  const char* arg = argc > 2 ? argv[2] : "0";
  d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "hostile: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  root = DefaultRootWindow(d);
  sync_atom = XInternAtom(d, "HOSTILE_SYNC", False);
  if (ActFromOutside(mode, argc, argv)) return 0;
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  Window own = MakeWindow(50, 50, 200, 100, 0, InputOutput, 0x0000FF, "probe-hostile");
  MapAndWait(own);
  TakeFocus(own);
  Pump(50, NULL);
  printf("ready 0x%lx\n", own);
  fflush(stdout);

  if (strcmp(mode, "focus") == 0) {
  } else if (strcmp(mode, "grab") == 0) {
    Say(GrabWithin(5000) ? "grabbed" : "grab never");
    Pump(atoi(arg), NULL);
    Release();
    Say("released");
  } else if (strcmp(mode, "inputonly-locker") == 0) {
    Window w = MakeWindow(0, 0, sw, sh, 1, InputOnly, 0, "probe-inputonly");
    MapAndWait(w);
    Say("mapped");
    int got = 0;
    for (long end = NowMs() + 2000; NowMs() < end && !got;) {
      got = XGrabKeyboard(d, w, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
      if (!got) Pump(10, NULL);
    }
    Say(got ? "grab got" : "grab never");
  } else if (strcmp(mode, "locker-gone") == 0) {
    Window w = MakeWindow(0, 0, sw, sh, 1, InputOutput, 0x00FF00, "probe-locker");
    MapAndWait(w);
    if (!GrabWithin(2000)) {
      Say("grab never");
    } else {
      Say("grabbed");
      Pump(300, NULL);
      XDestroyWindow(d, w);
      XSync(d, False);
      Say("window destroyed");
      Pump(atoi(arg), NULL);
      Release();
      Say("released");
    }
  } else if (strcmp(mode, "unmap") == 0) {
    XUnmapWindow(d, (Window)strtoul(arg, NULL, 0));
    XSync(d, False);
    Say("unmapped");
  } else if (strcmp(mode, "destroy") == 0) {
    XDestroyWindow(d, (Window)strtoul(arg, NULL, 0));
    XSync(d, False);
    Say("destroyed");
  } else if (strcmp(mode, "move") == 0) {
    XMoveResizeWindow(d, (Window)strtoul(arg, NULL, 0), 100, 80, 200, 150);
    XSync(d, False);
    Say("moved");
  } else if (strcmp(mode, "raise") == 0) {
    Raise(atoi(arg));
  } else if (strcmp(mode, "steal-selection") == 0) {
    char name[32];
    snprintf(name, sizeof name, "DOODLIX_S%s", arg);
    const Atom selection = XInternAtom(d, name, False);
    XSetSelectionOwner(d, selection, own, CurrentTime);
    XSync(d, False);
    Say(XGetSelectionOwner(d, selection) == own ? "stolen" : "not stolen");
    XSetSelectionOwner(d, selection, None, CurrentTime);
    XSync(d, False);
    Say("let go");
    int back = 0;
    for (long end = NowMs() + 3000; NowMs() < end && !back;) {
      back = XGetSelectionOwner(d, selection) != None;
      if (!back) Pump(10, NULL);
    }
    Say(back ? "owner back" : "owner none");
  } else if (strcmp(mode, "pixmap") == 0) {
    const Pixmap p = XCreatePixmap(d, root, 16, 16, (unsigned)DefaultDepth(d, DefaultScreen(d)));
    XSync(d, False);
    printf("pixmap 0x%lx\n", p);
    fflush(stdout);
  } else if (strcmp(mode, "close") == 0) {
    const Window target = (Window)strtoul(arg, NULL, 0);
    XEvent msg = {0};
    msg.xclient.type = ClientMessage;
    msg.xclient.window = target;
    msg.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    msg.xclient.format = 32;
    msg.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    msg.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, target, False, NoEventMask, &msg);
    XMoveResizeWindow(d, target, 100, 80, 200, 150);
    XSync(d, False);
    Say("close sent");
  } else {
    fprintf(stderr, "hostile: unknown mode %s\n", mode);
    return 1;
  }
  for (;;) Pump(1000, NULL);
}
