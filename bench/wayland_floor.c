/* The Wayland floor the benchmarks hold doodlix against: the least a layer-shell client can do to show
 * what the saver shows. One overlay layer surface on the first output, anchored to all edges, black;
 * two wl_shm buffers; every 100 ms a 34 x 34 block ORed into whichever buffer the compositor has
 * released (brought up to date with the block of the tick before, which it missed), that block
 * damaged and committed; in between it sleeps in poll() on the display. A stop signal ends it (its
 * default action): the compositor frees everything with the connection. */
#define _GNU_SOURCE
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

enum { kBlock = 34, kTickMs = 100 };

struct Buffer {
  struct wl_buffer* buffer;
  uint32_t* pixels;
  int busy;
};

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct wl_output* output;
static struct zwlr_layer_shell_v1* layer_shell;
static int width, height, configured;

static long long NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static void Global(void* data, struct wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(iface, wl_compositor_interface.name) == 0) {
    compositor = wl_registry_bind(r, name, &wl_compositor_interface, 4);
  } else if (strcmp(iface, wl_shm_interface.name) == 0) {
    shm = wl_registry_bind(r, name, &wl_shm_interface, 1);
  } else if (strcmp(iface, wl_output_interface.name) == 0 && output == NULL) {
    output = wl_registry_bind(r, name, &wl_output_interface, 1);
  } else if (strcmp(iface, zwlr_layer_shell_v1_interface.name) == 0) {
    layer_shell = wl_registry_bind(r, name, &zwlr_layer_shell_v1_interface, 1);
  }
}
static void GlobalRemove(void* data, struct wl_registry* r, uint32_t name) {
  (void)data;
  (void)r;
  (void)name;
}
static const struct wl_registry_listener kRegistry = {Global, GlobalRemove};

static void Configure(void* data, struct zwlr_layer_surface_v1* s, uint32_t serial, uint32_t w, uint32_t h) {
  (void)data;
  zwlr_layer_surface_v1_ack_configure(s, serial);
  width = (int)w;
  height = (int)h;
  configured = 1;
}
static void Closed(void* data, struct zwlr_layer_surface_v1* s) {
  (void)data;
  (void)s;
  exit(0);
}
static const struct zwlr_layer_surface_v1_listener kLayer = {Configure, Closed};

static void Release(void* data, struct wl_buffer* b) {
  (void)b;
  ((struct Buffer*)data)->busy = 0;
}
static const struct wl_buffer_listener kRelease = {Release};

static int MakeBuffer(struct Buffer* b) {
  const size_t bytes = (size_t)width * (size_t)height * 4;
  const int fd = memfd_create("floor", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, (off_t)bytes) != 0) return 0;
  b->pixels = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (b->pixels == MAP_FAILED) return 0;
  struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)bytes);
  b->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(b->buffer, &kRelease, b);
  return 1;
}

/* The same ring pattern as the other floors, ORed in at (x, y). */
static void Stamp(uint32_t* pixels, int x0, int y0) {
  for (int y = 0; y < kBlock && y0 + y < height; ++y) {
    for (int x = 0; x < kBlock && x0 + x < width; ++x) {
      const int ring = (x < y ? x : y) % 6;
      const uint32_t r = ring < 2 ? 0xC0 : 0x20, g = ring == 2 || ring == 3 ? 0xC0 : 0x20, b = ring > 3 ? 0xC0 : 0x20;
      pixels[(size_t)(y0 + y) * (size_t)width + (size_t)(x0 + x)] |= r << 16 | g << 8 | b;
    }
  }
}

int main(void) {
  struct wl_display* d = wl_display_connect(NULL);
  if (d == NULL) {
    fprintf(stderr, "wayland_floor: cannot connect to the compositor\n");
    return 1;
  }
  wl_registry_add_listener(wl_display_get_registry(d), &kRegistry, NULL);
  wl_display_roundtrip(d);
  if (compositor == NULL || shm == NULL || layer_shell == NULL) {
    fprintf(stderr, "wayland_floor: the compositor offers no layer-shell\n");
    return 1;
  }
  struct wl_surface* surface = wl_compositor_create_surface(compositor);
  struct zwlr_layer_surface_v1* layer =
      zwlr_layer_shell_v1_get_layer_surface(layer_shell, surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "floor");
  zwlr_layer_surface_v1_set_anchor(layer, 15);
  zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer, 1);
  zwlr_layer_surface_v1_add_listener(layer, &kLayer, NULL);
  wl_surface_commit(surface);
  while (!configured && wl_display_dispatch(d) >= 0) {
  }
  struct Buffer buffers[2];
  memset(buffers, 0, sizeof buffers);
  if (!MakeBuffer(&buffers[0]) || !MakeBuffer(&buffers[1])) return 1;
  wl_surface_attach(surface, buffers[0].buffer, 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, width, height);
  wl_surface_commit(surface);
  buffers[0].busy = 1;
  int x = 0, y = 0, last_x = -1, last_y = -1, last_buffer = 0;
  long long next = NowMs() + kTickMs;
  for (;;) {
    wl_display_flush(d);
    struct pollfd fd = {wl_display_get_fd(d), POLLIN, 0};
    long long wait = next - NowMs();
    if (wait > 0 && poll(&fd, 1, (int)wait) > 0 && wl_display_dispatch(d) < 0) return 0;
    wl_display_dispatch_pending(d);
    if (NowMs() < next) continue;
    next += kTickMs;
    const int i = buffers[0].busy ? 1 : 0;
    if (buffers[i].busy) continue;
    /* The other buffer's last block, which this one has not had yet, then this tick's. */
    if (i != last_buffer && last_x >= 0) Stamp(buffers[i].pixels, last_x, last_y);
    Stamp(buffers[i].pixels, x, y);
    wl_surface_attach(surface, buffers[i].buffer, 0, 0);
    wl_surface_damage_buffer(surface, x, y, kBlock, kBlock);
    wl_surface_commit(surface);
    buffers[i].busy = 1;
    last_x = x, last_y = y, last_buffer = i;
    x += 40;
    if (x + kBlock > width) x = 0, y = (y + 40) % (height - kBlock > 0 ? height - kBlock : 1);
  }
}
