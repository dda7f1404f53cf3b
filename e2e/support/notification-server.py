#!/usr/bin/python3
# A stand-in desktop notification server for the window tests: owns org.freedesktop.Notifications
# on the session bus it is started in and appends every Notify call to a JSON-lines file
# (app name, summary, body, hints). Prints "ready" once the name is owned; ends on SIGTERM.
# Usage: notification-server.py LOG_FILE
import json
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in" name="app_name"/>
      <arg type="u" direction="in" name="replaces_id"/>
      <arg type="s" direction="in" name="app_icon"/>
      <arg type="s" direction="in" name="summary"/>
      <arg type="s" direction="in" name="body"/>
      <arg type="as" direction="in" name="actions"/>
      <arg type="a{sv}" direction="in" name="hints"/>
      <arg type="i" direction="in" name="expire_timeout"/>
      <arg type="u" direction="out" name="id"/>
    </method>
    <method name="CloseNotification">
      <arg type="u" direction="in" name="id"/>
    </method>
    <method name="GetCapabilities">
      <arg type="as" direction="out" name="capabilities"/>
    </method>
    <method name="GetServerInformation">
      <arg type="s" direction="out" name="name"/>
      <arg type="s" direction="out" name="vendor"/>
      <arg type="s" direction="out" name="version"/>
      <arg type="s" direction="out" name="spec_version"/>
    </method>
    <signal name="NotificationClosed">
      <arg type="u" name="id"/>
      <arg type="u" name="reason"/>
    </signal>
    <signal name="ActionInvoked">
      <arg type="u" name="id"/>
      <arg type="s" name="action_key"/>
    </signal>
  </interface>
</node>
"""


def plain(value):
    """Hint values as JSON: strings, numbers and booleans as they are, anything else as text."""
    if isinstance(value, (str, int, float, bool)):
        return value
    return str(value)


def main():
    log_path = sys.argv[1]
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    next_id = [0]

    def on_call(connection, sender, path, interface, method, params, invocation):
        if method == "Notify":
            app_name, replaces_id, _icon, summary, body, actions, hints, _expire = params.unpack()
            next_id[0] += 1
            with open(log_path, "a", encoding="utf-8") as log:
                entry = {
                    "app_name": app_name,
                    "replaces_id": replaces_id,
                    "summary": summary,
                    "body": body,
                    "actions": actions,
                    "hints": {key: plain(value) for key, value in hints.items()},
                }
                log.write(json.dumps(entry, ensure_ascii=False) + "\n")
            invocation.return_value(GLib.Variant("(u)", (next_id[0],)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "dovrik-e2e", "1", "1.2")))
        else:
            invocation.return_value(None)

    def on_bus(connection, _name):
        connection.register_object(
            "/org/freedesktop/Notifications", node.interfaces[0], on_call, None, None
        )

    def on_name(_connection, _name):
        print("ready", flush=True)

    def on_lost(_connection, _name):
        print("could not own org.freedesktop.Notifications", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name(
        Gio.BusType.SESSION,
        "org.freedesktop.Notifications",
        Gio.BusNameOwnerFlags.NONE,
        on_bus,
        on_name,
        on_lost,
    )
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()


if __name__ == "__main__":
    main()
