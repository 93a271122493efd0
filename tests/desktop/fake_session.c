/* A stand-in session service for the desktop tests, on a private D-Bus daemon: it owns the name a
 * desktop's session service has, prints every method call it gets as "PATH MEMBER [ARG]", and
 * answers each one with success or with a refusal. Accepting as login1 it is also enough of a
 * systemd-logind for xss-lock (the citizen tests): GetSession and GetSessionByPID hand out one
 * session object, Inhibit hands back a pipe as the sleep lock.
 *   fake_session login1 accept|refuse    owns org.freedesktop.login1 on the "system" bus
 *                                        ($DBUS_SYSTEM_BUS_ADDRESS)
 *   fake_session gnome accept|refuse     owns org.gnome.SessionManager on the session bus
 * Prints "ready" once the name is owned; runs until killed. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <dbus/dbus.h>

/* The arguments of a successful reply that a caller of login1 needs; other calls get none. */
static void append_login1_reply(DBusMessage* call, DBusMessage* reply) {
  static const char* session = "/org/freedesktop/login1/session/c1";
  const char* member = dbus_message_get_member(call);
  if (strcmp(member, "GetSessionByPID") == 0 || strcmp(member, "GetSession") == 0) {
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &session, DBUS_TYPE_INVALID);
  } else if (strcmp(member, "Inhibit") == 0) {
    int fds[2];
    if (pipe(fds) == 0) {
      dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &fds[0], DBUS_TYPE_INVALID);
      close(fds[0]);
    }
  }
}

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[1], "login1") != 0 && strcmp(argv[1], "gnome") != 0) ||
      (strcmp(argv[2], "accept") != 0 && strcmp(argv[2], "refuse") != 0)) {
    fprintf(stderr, "usage: fake_session login1|gnome accept|refuse\n");
    return 1;
  }
  const int login1 = strcmp(argv[1], "login1") == 0;
  const int accept = strcmp(argv[2], "accept") == 0;
  DBusError err;
  dbus_error_init(&err);
  DBusConnection* c = dbus_bus_get_private(login1 ? DBUS_BUS_SYSTEM : DBUS_BUS_SESSION, &err);
  if (c == NULL) {
    fprintf(stderr, "fake_session: no bus: %s\n", err.message);
    return 1;
  }
  const char* name = login1 ? "org.freedesktop.login1" : "org.gnome.SessionManager";
  if (dbus_bus_request_name(c, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    fprintf(stderr, "fake_session: cannot own %s\n", name);
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  while (dbus_connection_read_write(c, -1)) {
    DBusMessage* m;
    while ((m = dbus_connection_pop_message(c)) != NULL) {
      if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
        printf("%s %s", dbus_message_get_path(m), dbus_message_get_member(m));
        DBusMessageIter it;
        if (dbus_message_iter_init(m, &it)) {
          if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
            const char* s;
            dbus_message_iter_get_basic(&it, &s);
            printf(" %s", s);
          } else if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_UINT32) {
            dbus_uint32_t u;
            dbus_message_iter_get_basic(&it, &u);
            printf(" %u", (unsigned)u);
          }
        }
        printf("\n");
        fflush(stdout);
        DBusMessage* reply = accept ? dbus_message_new_method_return(m)
                                    : dbus_message_new_error(m, DBUS_ERROR_ACCESS_DENIED,
                                                             "not allowed");
        if (reply != NULL && accept && login1) append_login1_reply(m, reply);
        if (reply != NULL) {
          dbus_connection_send(c, reply, NULL);
          dbus_connection_flush(c);
          dbus_message_unref(reply);
        }
      }
      dbus_message_unref(m);
    }
  }
  return 0;
}
