#!/usr/bin/python3
"""Stand-ins for a desktop session's idle-inhibit services, on the session bus
that DBUS_SESSION_BUS_ADDRESS names, each recording what it is asked:

  idle_inhibit_services.py LOG SERVICE... [--late SECONDS]

SERVICE is one of
  portal       org.freedesktop.portal.Desktop, its org.freedesktop.portal.Inhibit
               (Inhibit gives a request object; its Close releases)
  portal-bare  org.freedesktop.portal.Desktop without an Inhibit interface, as
               a portal whose desktop has no inhibit backend
  gnome        org.gnome.SessionManager (Inhibit gives a cookie; Uninhibit)
  screensaver  org.freedesktop.ScreenSaver (Inhibit gives a cookie; UnInhibit)

--late SECONDS: each Inhibit is answered that long after it came.

Prints "ready" once every name is owned. Each event is a line of LOG:
  SERVICE inhibit ID REASON     a hold given (ID: its cookie or request path)
  SERVICE release ID            released by its holder
  SERVICE dropped ID            its holder left the bus without releasing it,
                                which the real services also take as a release
As the real services do, a hold lives only as long as its holder's connection.
"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

PORTAL_XML = """<node>
<interface name="org.freedesktop.portal.Inhibit">
  <method name="Inhibit">
    <arg type="s" name="window" direction="in"/><arg type="u" name="flags" direction="in"/>
    <arg type="a{sv}" name="options" direction="in"/><arg type="o" name="handle" direction="out"/>
  </method>
  <property name="version" type="u" access="read"/>
</interface></node>"""
PORTAL_BARE_XML = """<node>
<interface name="org.freedesktop.portal.Settings">
  <property name="version" type="u" access="read"/>
</interface></node>"""
REQUEST_XML = """<node>
<interface name="org.freedesktop.portal.Request"><method name="Close"/></interface></node>"""
GNOME_XML = """<node>
<interface name="org.gnome.SessionManager">
  <method name="Inhibit">
    <arg type="s" name="app_id" direction="in"/><arg type="u" name="toplevel_xid" direction="in"/>
    <arg type="s" name="reason" direction="in"/><arg type="u" name="flags" direction="in"/>
    <arg type="u" name="cookie" direction="out"/>
  </method>
  <method name="Uninhibit"><arg type="u" name="cookie" direction="in"/></method>
</interface></node>"""
SCREENSAVER_XML = """<node>
<interface name="org.freedesktop.ScreenSaver">
  <method name="Inhibit">
    <arg type="s" name="application_name" direction="in"/>
    <arg type="s" name="reason_for_inhibit" direction="in"/>
    <arg type="u" name="cookie" direction="out"/>
  </method>
  <method name="UnInhibit"><arg type="u" name="cookie" direction="in"/></method>
</interface></node>"""


class Services:
    def __init__(self, log_path, late_seconds):
        self.log = open(log_path, "a", buffering=1)
        self.late_ms = int(late_seconds * 1000)
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self.holds = {}  # (service, id) -> holder's unique name
        self.next_cookie = 1
        self.request_ids = {}  # request path -> registration id
        self.owned = 0
        self.wanted = 0
        self.bus.signal_subscribe(
            "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, self.on_owner_changed)

    def record(self, *words):
        self.log.write(" ".join(str(word) for word in words) + "\n")

    def serve(self, name, path, xml, call, properties=None):
        info = Gio.DBusNodeInfo.new_for_xml(xml)
        for interface in info.interfaces:
            self.bus.register_object(path, interface, call,
                                     lambda *args: GLib.Variant("u", 3) if properties else None,
                                     None)
        self.wanted += 1
        Gio.bus_own_name_on_connection(self.bus, name, Gio.BusNameOwnerFlags.NONE,
                                       self.on_name_acquired, None)

    def on_name_acquired(self, connection, name):
        self.owned += 1
        if self.owned == self.wanted:
            print("ready", flush=True)

    def answer(self, invocation, value):
        if self.late_ms:
            GLib.timeout_add(self.late_ms, lambda: invocation.return_value(value) and False)
        else:
            invocation.return_value(value)

    def hold(self, service, hold_id, sender, reason):
        self.holds[(service, hold_id)] = sender
        self.record(service, "inhibit", hold_id, reason)

    def release(self, service, hold_id):
        if self.holds.pop((service, hold_id), None) is not None:
            self.record(service, "release", hold_id)

    def on_owner_changed(self, connection, sender, path, interface, signal, parameters):
        name, old_owner, new_owner = parameters.unpack()
        if new_owner or not name.startswith(":"):
            return
        for (service, hold_id), holder in list(self.holds.items()):
            if holder == name:
                del self.holds[(service, hold_id)]
                self.record(service, "dropped", hold_id)

    # org.freedesktop.portal.Inhibit
    def portal_call(self, connection, sender, path, interface, method, parameters, invocation):
        window, flags, options = parameters.unpack()
        token = options.get("handle_token", "t%d" % self.next_cookie)
        self.next_cookie += 1
        request = "/org/freedesktop/portal/desktop/request/%s/%s" % (
            sender[1:].replace(".", "_"), token)
        info = Gio.DBusNodeInfo.new_for_xml(REQUEST_XML)
        self.request_ids[request] = self.bus.register_object(
            request, info.interfaces[0], self.request_call, None, None)
        self.hold("portal", request, sender,
                  "flags=%d window=%s reason=%s" % (flags, window or "-",
                                                   options.get("reason", "").replace(" ", "_")))
        self.answer(invocation, GLib.Variant("(o)", (request,)))

    def request_call(self, connection, sender, path, interface, method, parameters, invocation):
        self.release("portal", path)
        registration = self.request_ids.pop(path, None)
        if registration:
            self.bus.unregister_object(registration)
        invocation.return_value(None)

    # org.gnome.SessionManager
    def gnome_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "Inhibit":
            app_id, xid, reason, flags = parameters.unpack()
            cookie = self.next_cookie
            self.next_cookie += 1
            self.hold("gnome", cookie, sender, "flags=%d app=%s xid=%d reason=%s" % (
                flags, app_id, xid, reason.replace(" ", "_")))
            self.answer(invocation, GLib.Variant("(u)", (cookie,)))
        else:
            (cookie,) = parameters.unpack()
            self.release("gnome", cookie)
            invocation.return_value(None)

    # org.freedesktop.ScreenSaver
    def screensaver_call(self, connection, sender, path, interface, method, parameters,
                         invocation):
        if method == "Inhibit":
            application, reason = parameters.unpack()
            cookie = self.next_cookie
            self.next_cookie += 1
            self.hold("screensaver", cookie, sender, "app=%s reason=%s" % (
                application, reason.replace(" ", "_")))
            self.answer(invocation, GLib.Variant("(u)", (cookie,)))
        else:
            (cookie,) = parameters.unpack()
            self.release("screensaver", cookie)
            invocation.return_value(None)


def main():
    arguments = sys.argv[1:]
    late = 0.0
    if "--late" in arguments:
        at = arguments.index("--late")
        late = float(arguments[at + 1])
        del arguments[at:at + 2]
    log_path, names = arguments[0], arguments[1:]
    services = Services(log_path, late)
    for name in names:
        if name == "portal":
            services.serve("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                           PORTAL_XML, services.portal_call, properties=True)
        elif name == "portal-bare":
            services.serve("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                           PORTAL_BARE_XML, None, properties=True)
        elif name == "gnome":
            services.serve("org.gnome.SessionManager", "/org/gnome/SessionManager", GNOME_XML,
                           services.gnome_call)
        elif name == "screensaver":
            services.serve("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                           SCREENSAVER_XML, services.screensaver_call)
        else:
            sys.exit("idle_inhibit_services.py: no service " + name)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
