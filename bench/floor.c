/* The floor the benchmarks hold doodlix against: the least an SDL2 program can do to show what the
 * saver shows. One borderless window at the screen's size drawn through SDL's window surface,
 * black at first, then every 100 ms a 34 x 34 block ORed into it and only that rectangle sent to
 * the screen; in between it sleeps in SDL_WaitEventTimeout. Any key, a click or a stop signal ends
 * it. */
#include <SDL.h>

#include <stdio.h>

enum { kBlock = 34, kTickMs = 100 };

/* The block: a fixed ring pattern in the window surface's own pixel format, made once, so that a
 * tick only ORs and presents, as the saver's tick blits an image it already holds. */
static Uint32 block[kBlock][kBlock];

static void MakeBlock(const SDL_PixelFormat* format) {
  for (int y = 0; y < kBlock; ++y) {
    for (int x = 0; x < kBlock; ++x) {
      const int ring = (x < y ? x : y) % 6;
      const Uint8 r = (Uint8)(ring < 2 ? 0xC0 : 0x20);
      const Uint8 g = (Uint8)(ring == 2 || ring == 3 ? 0xC0 : 0x20);
      const Uint8 b = (Uint8)(ring > 3 ? 0xC0 : 0x20);
      block[y][x] = SDL_MapRGB(format, r, g, b);
    }
  }
}

/* ORs the block into the surface at (x, y); the caller keeps it inside. */
static void OrBlock(SDL_Surface* s, int x, int y) {
  const int bpp = s->format->BytesPerPixel;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  for (int row = 0; row < kBlock; ++row) {
    Uint8* line =
        (Uint8*)s->pixels + (size_t)(y + row) * (size_t)s->pitch + (size_t)x * (size_t)bpp;
    for (int col = 0; col < kBlock; ++col) {
      if (bpp == 4) {
        ((Uint32*)line)[col] |= block[row][col];
      } else if (bpp == 2) {
        ((Uint16*)line)[col] |= (Uint16)block[row][col];
      }
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Rect screen;
  if (SDL_GetDisplayBounds(0, &screen) != 0) {
    fprintf(stderr, "floor: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("floor", screen.x, screen.y, screen.w, screen.h,
                                        SDL_WINDOW_BORDERLESS);
  SDL_Surface* surface = window != NULL ? SDL_GetWindowSurface(window) : NULL;
  if (surface == NULL) {
    fprintf(stderr, "floor: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  MakeBlock(surface->format);
  SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);

  int x = 0, y = 0;
  Uint64 next = SDL_GetTicks64() + kTickMs;
  for (;;) {
    const Uint64 now = SDL_GetTicks64();
    if (now >= next) {
      /* Absolute deadlines, as the saver's timers keep them: a late tick shifts none of the rest,
       * and periods missed altogether are skipped. */
      next += kTickMs;
      if (next <= now) next += ((now - next) / kTickMs + 1) * kTickMs;
      SDL_Surface* s = SDL_GetWindowSurface(window);
      if (s != NULL && s->w >= kBlock && s->h >= kBlock) {
        if (x + kBlock > s->w) {
          x = 0;
          y += kBlock;
        }
        if (y + kBlock > s->h) y = 0;
        OrBlock(s, x, y);
        const SDL_Rect r = {x, y, kBlock, kBlock};
        SDL_UpdateWindowSurfaceRects(window, &r, 1);
        x += kBlock;
      }
      continue;
    }
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, (int)(next - now)) != 0) {
      if (ev.type == SDL_QUIT || ev.type == SDL_KEYDOWN || ev.type == SDL_MOUSEBUTTONDOWN) break;
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
