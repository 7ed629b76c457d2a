#!/usr/bin/python3
# A polkit authority for the firewall tests, on the bus of its environment:
# every caller may read firewalld's state and none may change or read its
# settings, as Debian's polkit answers an ordinary user. Says "ready" once it
# owns its name, and "check <action> <flags>" for each question.
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Authority(dbus.service.Object):
    @dbus.service.method("org.freedesktop.PolicyKit1.Authority", in_signature="(sa{sv})sa{ss}us",
                         out_signature="(bba{ss})")
    def CheckAuthorization(self, subject, action, details, flags, cancellation):
        print("check %s %d" % (action, flags), flush=True)
        return (action.endswith(".info"), False, dbus.Dictionary({}, signature="ss"))


DBusGMainLoop(set_as_default=True)
bus = dbus.SystemBus()
name = dbus.service.BusName("org.freedesktop.PolicyKit1", bus, do_not_queue=True)
authority = Authority(bus, "/org/freedesktop/PolicyKit1/Authority")
print("ready", flush=True)
GLib.MainLoop().run()
