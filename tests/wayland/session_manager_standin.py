#!/usr/bin/env python3
"""A stand-in for GNOME's session manager on a test's private session bus, where no real
gnome-session can run: it owns org.gnome.SessionManager and keeps its inhibitors as gnome-session
does (Inhibit gives a cookie, Uninhibit or the caller leaving the bus drops it, IsInhibited asks by
flags, InhibitorAdded and InhibitorRemoved announce them).

  session_manager_standin.py serve     owns the name; prints "ready"
  session_manager_standin.py inhibit   a video player: holds an idle inhibitor until it is killed;
                                        prints "inhibited"
"""
import sys

from gi.repository import Gio, GLib

NAME, PATH, IFACE = "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager"
XML = f"""<node><interface name="{IFACE}">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="u" direction="in"/>
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="out"/></method>
  <method name="Uninhibit"><arg type="u" direction="in"/></method>
  <method name="IsInhibited"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
  <signal name="InhibitorAdded"><arg type="o"/></signal>
  <signal name="InhibitorRemoved"><arg type="o"/></signal>
</interface></node>"""


def serve():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    inhibitors = {}  # cookie: (flags, sender, name watch)
    counter = [0]

    def emit(signal, cookie):
        bus.emit_signal(None, PATH, IFACE, signal, GLib.Variant("(o)", (f"{PATH}/Inhibitor{cookie}",)))

    def drop(cookie):
        if cookie in inhibitors:
            Gio.bus_unwatch_name(inhibitors.pop(cookie)[2])
            emit("InhibitorRemoved", cookie)

    def method(_conn, sender, _path, _iface, name, args, invocation):
        if name == "Inhibit":
            counter[0] += 1
            cookie = counter[0]
            watch = Gio.bus_watch_name_on_connection(bus, sender, Gio.BusNameWatcherFlags.NONE, None,
                                                     lambda *_: drop(cookie))
            inhibitors[cookie] = (args.unpack()[3], sender, watch)
            invocation.return_value(GLib.Variant("(u)", (cookie,)))
            emit("InhibitorAdded", cookie)
        elif name == "Uninhibit":
            drop(args.unpack()[0])
            invocation.return_value(None)
        elif name == "IsInhibited":
            (flags,) = args.unpack()
            invocation.return_value(GLib.Variant("(b)", (any(f & flags for f, _, _ in inhibitors.values()),)))

    info = Gio.DBusNodeInfo.new_for_xml(XML)
    bus.register_object(PATH, info.interfaces[0], method, None, None)

    def acquired(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, lambda *_: sys.exit(1))
    GLib.MainLoop().run()


def inhibit():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync(NAME, PATH, IFACE, "Inhibit", GLib.Variant("(susu)", ("video-player", 0, "Playing a video", 8)),
                  GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None)
    print("inhibited", flush=True)
    GLib.MainLoop().run()


{"serve": serve, "inhibit": inhibit}[sys.argv[1]]()
