// A compositor of the Wayland tests that ends every connection on a protocol error: it offers
// wl_compositor alone, and whoever binds it gets error 0, "no surfaces here". The tests see how
// the program reports a protocol error.
//
//   wl-test-server SOCKET         listens on SOCKET (in XDG_RUNTIME_DIR), prints "ready", serves until killed
#include <wayland-server.h>

#include <cstdint>
#include <cstdio>

namespace {

void Bind(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
  if (resource == nullptr) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_post_error(resource, 0, "no surfaces here");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wl-test-server SOCKET\n");
    return 2;
  }
  wl_display* display = wl_display_create();
  if (display == nullptr || wl_display_add_socket(display, argv[1]) != 0) {
    std::fprintf(stderr, "wl-test-server: cannot listen on %s\n", argv[1]);
    return 1;
  }
  wl_global_create(display, &wl_compositor_interface, 4, nullptr, Bind);
  std::printf("ready\n");
  std::fflush(stdout);
  wl_display_run(display);
  wl_display_destroy(display);
  return 0;
}
