#!/usr/bin/env python3
"""A stand-in for the system's locale service (org.freedesktop.locale1) that gives one keyboard
layout, for a compositor that takes its layout from there, as mutter does.

    locale_service.py LAYOUT      (a layout as setxkbmap names it: "de", "fr(bepo)")

Serves on the system bus of its environment (desktop.sh gives it one of its own) and prints a
line once it owns the service's name.
"""
import sys

from gi.repository import Gio, GLib

INTERFACE = """<node><interface name="org.freedesktop.locale1">
  <property name="X11Layout" type="s" access="read"/>
  <property name="X11Model" type="s" access="read"/>
  <property name="X11Variant" type="s" access="read"/>
  <property name="X11Options" type="s" access="read"/>
</interface></node>"""
# A layout with its variant, as setxkbmap takes it ("fr(bepo)"), is given as the two.
LAYOUT, _, VARIANT = sys.argv[1].rstrip(")").partition("(")
VALUES = {"X11Layout": LAYOUT, "X11Model": "pc105", "X11Variant": VARIANT, "X11Options": ""}


def serve(connection, name):
    interface = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object("/org/freedesktop/locale1", interface, None,
                               lambda *args: GLib.Variant("s", VALUES[args[4]]), None)


Gio.bus_own_name(Gio.BusType.SYSTEM, "org.freedesktop.locale1", Gio.BusNameOwnerFlags.NONE,
                 serve, lambda *args: print("serving", VALUES["X11Layout"], flush=True),
                 lambda *args: sys.exit("locale_service.py: the name is taken or the bus gone"))
GLib.MainLoop().run()
