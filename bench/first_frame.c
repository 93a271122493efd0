/* Start-up time of a saver: runs the given program and measures, from just before its exec to the
 * moment one screen pixel stops showing the colour it had before, how long the program takes to put
 * its first frame on the screen. The pixel is read with XGetImage in a tight loop, bounded by a
 * time-out. Prints "first_frame_ms=N.NNN"; the program is then sent SIGTERM and waited for.
 *
 *   first_frame [--x X] [--y Y] [--timeout-ms MS] -- PROGRAM [ARGS...]
 *
 * The pixel defaults to the middle of the screen. Exit status 0 when the pixel changed, 1 on a
 * time-out or when the program died first, 2 on bad arguments or no display. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
}

static int ReadPixel(Display* d, Window root, int x, int y, unsigned long* out) {
  XImage* img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == NULL) return 0;
  *out = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return 1;
}

int main(int argc, char** argv) {
  int x = -1, y = -1;
  double timeout_ms = 10000;
  int i = 1;
  for (; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 >= argc) break;
    if (strcmp(argv[i], "--x") == 0) {
      x = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--y") == 0) {
      y = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--timeout-ms") == 0) {
      timeout_ms = atof(argv[++i]);
    } else {
      break;
    }
  }
  if (i >= argc) {
    fprintf(stderr, "usage: first_frame [--x X] [--y Y] [--timeout-ms MS] -- PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "first_frame: cannot open the display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(d);
  if (x < 0) x = DisplayWidth(d, DefaultScreen(d)) / 2;
  if (y < 0) y = DisplayHeight(d, DefaultScreen(d)) / 2;
  unsigned long before = 0;
  if (!ReadPixel(d, root, x, y, &before)) {
    fprintf(stderr, "first_frame: cannot read the screen\n");
    return 2;
  }

  const double start = NowMs();
  const pid_t child = fork();
  if (child < 0) {
    perror("first_frame: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[i], argv + i);
    perror("first_frame: exec");
    _exit(127);
  }

  int status = 1;
  long polls = 0;
  for (;;) {
    unsigned long now_pixel = before;
    ++polls;
    if (ReadPixel(d, root, x, y, &now_pixel) && now_pixel != before) {
      printf("first_frame_ms=%.3f polls=%ld pixel=%06lx\n", NowMs() - start, polls, now_pixel);
      status = 0;
      break;
    }
    if (NowMs() - start > timeout_ms) {
      fprintf(stderr, "first_frame: no change at (%d, %d) within %.0f ms\n", x, y, timeout_ms);
      break;
    }
    int child_status = 0;
    if (waitpid(child, &child_status, WNOHANG) == child) {
      fprintf(stderr, "first_frame: the program ended before its first frame\n");
      XCloseDisplay(d);
      return 1;
    }
  }
  fflush(stdout);
  kill(child, SIGTERM);
  /* A program that does not end on SIGTERM within 5 s is killed. */
  const double asked = NowMs();
  while (waitpid(child, NULL, WNOHANG) != child) {
    if (NowMs() - asked > 5000) {
      kill(child, SIGKILL);
      waitpid(child, NULL, 0);
      break;
    }
    const struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  XCloseDisplay(d);
  return status;
}
