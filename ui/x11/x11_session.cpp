// Ending the desktop session, the desktop's counterpart of leaving the system: asked over D-Bus of
// the session services themselves, never through a shell or a helper program.
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "ui/x11/x11_host.h"

namespace ui::x11 {
namespace {

// How long a session service may take to answer; the program waits, as the original did.
constexpr int kReplyTimeoutMs = 5000;

// A private connection, so that a bus going away never ends the program (libdbus's shared
// connections call exit() on disconnect) and nothing stays open afterwards.
class Bus {
 public:
  explicit Bus(DBusConnection* c) : c_(c) {
    if (c_ != nullptr) dbus_connection_set_exit_on_disconnect(c_, FALSE);
  }
  ~Bus() {
    if (c_ != nullptr) {
      dbus_connection_close(c_);
      dbus_connection_unref(c_);
    }
  }
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
  DBusConnection* get() const { return c_; }

 private:
  DBusConnection* c_;
};

DBusConnection* OpenSystemBus() {
  DBusError err;
  dbus_error_init(&err);
  DBusConnection* c = dbus_bus_get_private(DBUS_BUS_SYSTEM, &err);
  dbus_error_free(&err);
  return c;
}

// The session bus from its address, or the usual socket in the runtime folder. libdbus's own
// lookup would, failing both, start a bus daemon through dbus-launch, which a program that only
// wants to log out must not do.
DBusConnection* OpenSessionBus() {
  std::string address;
  if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env != nullptr && env[0] != 0) {
    address = env;
  } else if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && run[0] == '/') {
    const std::string socket = std::string(run) + "/bus";
    struct stat st;
    if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return nullptr;
    address = "unix:path=" + socket;
  } else {
    return nullptr;
  }
  DBusError err;
  dbus_error_init(&err);
  DBusConnection* c = dbus_connection_open_private(address.c_str(), &err);
  if (c != nullptr && !dbus_bus_register(c, &err)) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
    c = nullptr;
  }
  dbus_error_free(&err);
  return c;
}

// Sends the call and waits for the answer; true only for a reply that is not an error.
bool Call(DBusConnection* c, DBusMessage* m) {
  if (c == nullptr || m == nullptr) {
    if (m != nullptr) dbus_message_unref(m);
    return false;
  }
  DBusError err;
  dbus_error_init(&err);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, m, kReplyTimeoutMs, &err);
  dbus_message_unref(m);
  const bool ok = reply != nullptr && !dbus_error_is_set(&err);
  if (reply != nullptr) dbus_message_unref(reply);
  dbus_error_free(&err);
  return ok;
}

// systemd-logind ends the session of this login, named by $XDG_SESSION_ID, or else the session
// the caller belongs to.
bool TerminateLogindSession() {
  Bus bus(OpenSystemBus());
  if (bus.get() == nullptr) return false;
  const char* id = std::getenv("XDG_SESSION_ID");
  DBusMessage* m = nullptr;
  if (id != nullptr && id[0] != 0) {
    m = dbus_message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "TerminateSession");
    if (m != nullptr && !dbus_message_append_args(m, DBUS_TYPE_STRING, &id, DBUS_TYPE_INVALID)) {
      dbus_message_unref(m);
      m = nullptr;
    }
  } else {
    m = dbus_message_new_method_call("org.freedesktop.login1",
                                     "/org/freedesktop/login1/session/self",
                                     "org.freedesktop.login1.Session", "Terminate");
  }
  return Call(bus.get(), m);
}

// GNOME's session manager (and those that offer its interface) logs out; mode 1: without asking
// the user again, since the program already asked.
bool LogoutSessionManager() {
  Bus bus(OpenSessionBus());
  if (bus.get() == nullptr) return false;
  DBusMessage* m = dbus_message_new_method_call("org.gnome.SessionManager",
                                                "/org/gnome/SessionManager",
                                                "org.gnome.SessionManager", "Logout");
  const dbus_uint32_t mode = 1;
  if (m != nullptr && !dbus_message_append_args(m, DBUS_TYPE_UINT32, &mode, DBUS_TYPE_INVALID)) {
    dbus_message_unref(m);
    m = nullptr;
  }
  return Call(bus.get(), m);
}

}  // namespace

bool X11Host::ExitWindows() {
  return TerminateLogindSession() || LogoutSessionManager();
}

}  // namespace ui::x11
