#!/usr/bin/python3
# A firewalld that is slow: on the bus at the address given first, it
# answers every call as one with nothing enabled would, each after the
# milliseconds given second; it defines the services named after them. Says
# "ready" once it owns its name, and "call <member>" as each call comes.
import sys

import dbus
import dbus.lowlevel
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

address, delay, services = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
zone_path = "/org/fedoraproject/FirewallD1/config/zone/0"
# Member: the reply's signature and value; none for an empty reply.
replies = {
    "Get": ("v", "RUNNING"),
    "getDefaultZone": ("s", "public"),
    "getZoneSettings2": ("a{sv}", {"target": "default"}),
    "listServices": ("as", services),
    "queryService": ("b", False),
    "getZoneByName": ("o", zone_path),
    "addService": None,
}


def answer(bus, message):
    if not isinstance(message, dbus.lowlevel.MethodCallMessage):
        return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
    if not (message.get_interface() or "").startswith("org.fedoraproject.FirewallD1") and message.get_member() != "Get":
        return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
    member = message.get_member()
    print("call " + member, flush=True)
    if member in replies:
        reply = dbus.lowlevel.MethodReturnMessage(message)
        if replies[member] is not None:
            signature, value = replies[member]
            reply.append(value, signature=signature)
    else:
        reply = dbus.lowlevel.ErrorMessage(message, "org.freedesktop.DBus.Error.UnknownMethod", member)

    def send():
        bus.send_message(reply)
        return False

    GLib.timeout_add(delay, send)
    return dbus.lowlevel.HANDLER_RESULT_HANDLED


DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(address)
bus.add_message_filter(answer)
bus.request_name("org.fedoraproject.FirewallD1", dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
print("ready", flush=True)
GLib.MainLoop().run()
