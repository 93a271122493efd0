// Ending the desktop session, the desktop's counterpart of leaving the system: asked over D-Bus of
// the session services themselves, never through a shell or a helper program.
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/kit/desktop/desktop_session.h"
#include "ui/kit/desktop/desktop_library.h"

namespace ui::desktop {
namespace {

// The part of libdbus the session code uses, loaded when the session is first asked to end
// (desktop_library.h): X(field) stands for dbus_<field>, one list for the table and its binding.
#define DOODLIX_DBUS_FUNCTIONS(X)                                                                  \
  X(bus_get_private)                                                                               \
  X(bus_register)                                                                                  \
  X(connection_close)                                                                              \
  X(connection_open_private)                                                                       \
  X(connection_send_with_reply_and_block)                                                          \
  X(connection_set_exit_on_disconnect)                                                             \
  X(connection_unref)                                                                              \
  X(error_free)                                                                                    \
  X(error_init)                                                                                    \
  X(error_is_set)                                                                                  \
  X(message_append_args)                                                                           \
  X(message_new_method_call)                                                                       \
  X(message_unref)

struct DbusApi {
#define DOODLIX_DBUS_FIELD(field) decltype(&dbus_##field) field = nullptr;
  DOODLIX_DBUS_FUNCTIONS(DOODLIX_DBUS_FIELD)
#undef DOODLIX_DBUS_FIELD
};

bool BindDbus(void* library, DbusApi& api) {
  bool ok = true;
#define DOODLIX_DBUS_BIND(field) ok = ok && FindFunction(library, "dbus_" #field, api.field);
  DOODLIX_DBUS_FUNCTIONS(DOODLIX_DBUS_BIND)
#undef DOODLIX_DBUS_BIND
  return ok;
}

// Null when libdbus cannot be loaded.
const DbusApi* LoadDbus() {
  static LazyLibrary<DbusApi> dbus(kLibraries.dbus.file, BindDbus);
  return dbus.Get();
}

const DbusApi* g_dbus = nullptr;  // set by EndSession before any call

// How long a session service may take to answer; the program waits, as Windows 3.x did.
constexpr int kReplyTimeoutMs = 5000;

// A private connection, so that a bus going away never ends the program (libdbus's shared
// connections call exit() on disconnect) and nothing stays open afterwards.
class Bus {
 public:
  explicit Bus(DBusConnection* c) : c_(c) {
    if (c_ != nullptr) g_dbus->connection_set_exit_on_disconnect(c_, FALSE);
  }
  ~Bus() {
    if (c_ != nullptr) {
      g_dbus->connection_close(c_);
      g_dbus->connection_unref(c_);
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
  g_dbus->error_init(&err);
  DBusConnection* c = g_dbus->bus_get_private(DBUS_BUS_SYSTEM, &err);
  g_dbus->error_free(&err);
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
  g_dbus->error_init(&err);
  DBusConnection* c = g_dbus->connection_open_private(address.c_str(), &err);
  if (c != nullptr && !g_dbus->bus_register(c, &err)) {
    g_dbus->connection_close(c);
    g_dbus->connection_unref(c);
    c = nullptr;
  }
  g_dbus->error_free(&err);
  return c;
}

// Sends the call and waits for the answer; true only for a reply that is not an error.
bool Call(DBusConnection* c, DBusMessage* m) {
  if (c == nullptr || m == nullptr) {
    if (m != nullptr) g_dbus->message_unref(m);
    return false;
  }
  DBusError err;
  g_dbus->error_init(&err);
  DBusMessage* reply = g_dbus->connection_send_with_reply_and_block(c, m, kReplyTimeoutMs, &err);
  g_dbus->message_unref(m);
  const bool ok = reply != nullptr && !g_dbus->error_is_set(&err);
  if (reply != nullptr) g_dbus->message_unref(reply);
  g_dbus->error_free(&err);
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
    m = g_dbus->message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                        "org.freedesktop.login1.Manager", "TerminateSession");
    if (m != nullptr && !g_dbus->message_append_args(m, DBUS_TYPE_STRING, &id, DBUS_TYPE_INVALID)) {
      g_dbus->message_unref(m);
      m = nullptr;
    }
  } else {
    m = g_dbus->message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1/session/self",
                                        "org.freedesktop.login1.Session", "Terminate");
  }
  return Call(bus.get(), m);
}

// GNOME's session manager (and those that offer its interface) logs out; mode 1: without asking
// the user again, since the program already asked.
bool LogoutSessionManager() {
  Bus bus(OpenSessionBus());
  if (bus.get() == nullptr) return false;
  DBusMessage* m = g_dbus->message_new_method_call("org.gnome.SessionManager", "/org/gnome/SessionManager",
                                                   "org.gnome.SessionManager", "Logout");
  const dbus_uint32_t mode = 1;
  if (m != nullptr && !g_dbus->message_append_args(m, DBUS_TYPE_UINT32, &mode, DBUS_TYPE_INVALID)) {
    g_dbus->message_unref(m);
    m = nullptr;
  }
  return Call(bus.get(), m);
}

}  // namespace

bool EndDesktopSession(const std::string& program_name) {
  g_dbus = LoadDbus();
  if (g_dbus == nullptr) {
    // No libdbus: nobody can be asked. Said once, as the program goes on (it beeps).
    static bool said = false;
    if (!said) {
      std::fprintf(stderr, "%s: cannot end the session: libdbus (%s, %s) is not installed\n",
                   program_name.c_str(), kLibraries.dbus.file, kLibraries.dbus.package);
    }
    said = true;
    return false;
  }
  return TerminateLogindSession() || LogoutSessionManager();
}

}  // namespace ui::desktop
