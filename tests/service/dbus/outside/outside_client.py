#!/usr/bin/python3
"""An outside client of the discovery service, written against its interface
file alone with GLib's own bus library.

    outside_client.py ADDRESS SERVICE_TYPE NAME

On the bus at ADDRESS it lists the devices, browses SERVICE_TYPE and watches
the browse's signals until NAME is added and resolved, reads the device's
properties, and asks for a device that does not exist. It prints one line per
step ("listed", "signal ...", "property ...", "error ...") and ends with 0
when every step answered as the contract says, else with 1 and the reason.
"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUS_NAME = "org.quarn.Discovery2"
PATH = "/org/quarn/Discovery2"
INTERFACE = "org.quarn.Discovery2"
BROWSER = "org.quarn.Discovery2.Browser"
DEVICE = "org.quarn.Discovery2.Device"
PROPERTIES = "org.freedesktop.DBus.Properties"
# Every wait is bounded.
WAIT_MS = 20000


def fail(reason):
    print("failed " + reason, flush=True)
    sys.exit(1)


def call(bus, path, interface, member, arguments, reply_type):
    return bus.call_sync(BUS_NAME, path, interface, member, arguments, GLib.VariantType(reply_type),
                         Gio.DBusCallFlags.NONE, WAIT_MS, None).unpack()


def main():
    if len(sys.argv) != 4:
        fail("usage: outside_client.py ADDRESS SERVICE_TYPE NAME")
    address, service_type, name = sys.argv[1:]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)

    (devices,) = call(bus, PATH, INTERFACE, "ListDevices", None, "(a(ssso))")
    print("listed %d" % len(devices), flush=True)

    loop = GLib.MainLoop()
    heard = {"device": None, "resolved": False}

    def on_signal(_bus, _sender, _path, _interface, member, parameters):
        values = parameters.unpack()
        print(" ".join(["signal", member] + [str(v) for v in values]), flush=True)
        if member == "DeviceAdded" and values[2] == name:
            heard["device"] = values[0]
        if member == "DeviceChanged" and values[2] == name and any(a[3] for a in values[4]):
            heard["resolved"] = True
            loop.quit()

    # Subscribed before the browse exists: its first signals follow the reply.
    bus.signal_subscribe(BUS_NAME, BROWSER, None, None, None, Gio.DBusSignalFlags.NONE, on_signal)
    (browse,) = call(bus, PATH, INTERFACE, "AddServiceType", GLib.Variant("(s)", (service_type,)), "(o)")
    print("browse " + browse, flush=True)
    GLib.timeout_add(WAIT_MS, loop.quit)
    loop.run()
    if not heard["device"] or not heard["resolved"]:
        fail("no DeviceAdded and resolved DeviceChanged for " + name)

    (listed,) = call(bus, PATH, INTERFACE, "ListDevices", None, "(a(ssso))")
    if not any(entry[1] == name and entry[3] == heard["device"] for entry in listed):
        fail("ListDevices lacks " + name)
    print("listed %d" % len(listed), flush=True)

    (props,) = call(bus, heard["device"], PROPERTIES, "GetAll", GLib.Variant("(s)", (DEVICE,)), "(a{sv})")
    for key in ("Name", "ServiceType", "Host", "Port"):
        print("property %s %s" % (key, props[key]), flush=True)
    txt = {key: bytes(value).decode("utf-8") for key, value in props["Txt"].items()}
    print("property Txt " + " ".join("%s=%s" % item for item in sorted(txt.items())), flush=True)
    if props["Name"] != name or not props["Host"] or props["Port"] == 0:
        fail("the device's properties: %r" % props)

    try:
        call(bus, PATH, INTERFACE, "GetDevice", GLib.Variant("(ss)", (service_type, "nobody")), "(o)")
        fail("GetDevice of nobody answered")
    except GLib.Error as error:
        remote = Gio.DBusError.get_remote_error(error)
        # The message behind GLib's "GDBus.Error:NAME: " prefix.
        message = error.message.split(": ", 1)[-1]
        print("error %s %s" % (remote, message), flush=True)
        if remote != "org.quarn.Discovery2.Error.NotFound":
            fail("the wrong error")

    call(bus, browse, BROWSER, "Free", None, "()")
    print("freed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
