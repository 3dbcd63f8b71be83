#!/usr/bin/python3
"""A stand-in for the desktop's notification service on the test's own
session bus: records every notification it is given (one JSON line each)
and, with --klicken, clicks each one a moment later as the user would.
Runs with the system's Python, whose gi has Gio."""
import argparse
import json

from gi.repository import Gio, GLib

SCHNITTSTELLE = """<node><interface name="org.freedesktop.Notifications">
 <method name="GetCapabilities"><arg type="as" direction="out"/></method>
 <method name="Notify">
  <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
  <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
  <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
 </method>
 <method name="CloseNotification"><arg type="u" direction="in"/></method>
 <method name="GetServerInformation">
  <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
  <arg type="s" direction="out"/>
 </method>
 <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
 <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface></node>"""

a = argparse.ArgumentParser()
a.add_argument("--protokoll", required=True)
a.add_argument("--bereit", required=True)
a.add_argument("--klicken", action="store_true")
a = a.parse_args()
naechste = [0]


def gerufen(verbindung, absender, pfad, schnittstelle, methode, argumente, aufruf):
    if methode == "GetCapabilities":
        aufruf.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    elif methode == "GetServerInformation":
        aufruf.return_value(GLib.Variant("(ssss)", ("Stellvertreter", "orvel", "1", "1.2")))
    elif methode == "CloseNotification":
        aufruf.return_value(None)
    elif methode == "Notify":
        programm, _, _, titel, text, aktionen, _, _ = argumente.unpack()
        naechste[0] += 1
        nummer = naechste[0]
        with open(a.protokoll, "a") as f:
            f.write(json.dumps({"programm": programm, "titel": titel, "text": text,
                                "aktionen": aktionen}) + "\n")
        aufruf.return_value(GLib.Variant("(u)", (nummer,)))
        if a.klicken and "default" in aktionen[::2]:
            GLib.timeout_add(1500, lambda: verbindung.emit_signal(
                None, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                "ActionInvoked", GLib.Variant("(us)", (nummer, "default"))) and False)


def verbunden(verbindung, name):
    info = Gio.DBusNodeInfo.new_for_xml(SCHNITTSTELLE)
    verbindung.register_object("/org/freedesktop/Notifications", info.interfaces[0], gerufen,
                               None, None)


def erhalten(verbindung, name):
    open(a.bereit, "w").close()


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications",
                 Gio.BusNameOwnerFlags.NONE, verbunden, erhalten, None)
GLib.MainLoop().run()
