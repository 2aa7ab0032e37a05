#!/usr/bin/python3
# A client of the calculation core written with another D-Bus library (GDBus through
# PyGObject): creates an object, calculates one device for water and prints the full-scale
# flow. Usage: external_client.py <bus address> <device id>
# With "hold" in place of the device id it creates an object, prints its path and waits to
# be killed.
import sys
import time

from gi.repository import Gio, GLib

NAME = "Ostrel32_Core.Ostrel32_CoreBase"
INTERFACE = "Ostrel32_Core.IOstrel32_CoreBase"
ENDING = "Ostrel32_Core.Error.CoreEnding"
VT_EMPTY, VT_R8, VT_BOOL = 0, 5, 11


def var(tag, value):
    kind = {VT_EMPTY: "i", VT_R8: "d", VT_BOOL: "n"}[tag]
    return (tag, GLib.Variant(kind, value))


EMPTY = var(VT_EMPTY, 0)


def main():
    address = sys.argv[1]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)

    def call(path, interface, method, signature, args, reply):
        parameters = GLib.Variant(signature, args) if signature else None
        return bus.call_sync(NAME, path, interface, method, parameters, GLib.VariantType(reply),
                             Gio.DBusCallFlags.NONE, 30000, None).unpack()

    # A core that is ending refuses the creation; create again (see the README).
    for attempt in range(100):
        try:
            (path,) = call("/Ostrel32_CoreBase", "Ostrel32_Core.ClassFactory", "CreateInstance", None, None, "(o)")
            break
        except GLib.Error as error:
            if Gio.DBusError.get_remote_error(error) != ENDING or attempt == 99:
                raise
            time.sleep(0.01)
    if sys.argv[2] == "hold":
        print(path, flush=True)
        while True:
            time.sleep(60)
    device = int(sys.argv[2])

    def core(method, signature="", args=(), the_var=EMPTY):
        hr, result = call(path, INTERFACE, method, "(" + signature + "(qv))", tuple(args) + (the_var,), "(i(qv))")
        if hr < 0:
            raise SystemExit("%s failed: 0x%08x" % (method, hr & 0xFFFFFFFF))
        return hr, result

    core("UpdateDatabase")
    core("ClearResults")
    for name, tag, value in [("IsLiquid", VT_BOOL, 1), ("rho", VT_R8, 0.9982), ("eta", VT_R8, 1.002),
                             ("p", VT_R8, 1.013), ("T", VT_R8, 293.15), ("Qmax", VT_R8, 1000.0)]:
        core("SetInputVariable", "s", [name], var(tag, value))
    core("InitCalculation")
    core("CalculateSingleDevice", "in", [device, 0])
    _, (tag, flow) = core("GetResultVariable", "is", [0, "MaxMaxFlow"])
    _, (_, error) = core("GetResultVariable", "is", [0, "ErrorCode"])
    call(path, INTERFACE, "Release", None, None, "(i)")
    print("tag=%d flow=%r error=%r" % (tag, flow, error))


main()
