"""The running client over AT-SPI, as a screen reader reaches it.

  atspi_tree.py tree                  one line per node: depth, role, name, description
  atspi_tree.py press ROLE NAME       the first node of that role and name does its action
  atspi_tree.py select-row NAME ROW   a row of the table of that name is selected
  atspi_tree.py listen SECONDS        prints each new description announced meanwhile
"""
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"


def connect():
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
        dbus_interface="org.a11y.Bus")
    return dbus.bus.BusConnection(address)


def nodes(bus):
    found = []

    def walk(name, path, depth):
        if depth > 40:
            return
        try:
            obj = bus.get_object(name, path)
            props = dbus.Interface(obj, "org.freedesktop.DBus.Properties")
            found.append((depth, str(obj.GetRoleName(dbus_interface=ACCESSIBLE)),
                          str(props.Get(ACCESSIBLE, "Name")),
                          str(props.Get(ACCESSIBLE, "Description")), obj))
            for child_name, child_path in obj.GetChildren(dbus_interface=ACCESSIBLE):
                walk(str(child_name), str(child_path), depth + 1)
        except dbus.DBusException:
            return

    root = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    for app_name, app_path in root.GetChildren(dbus_interface=ACCESSIBLE):
        walk(str(app_name), str(app_path), 0)
    return found


def find(bus, role, name):
    for _, r, n, _, obj in nodes(bus):
        if r == role and n == name:
            return obj
    return None


def listen(bus, seconds):
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    # The toolkit names the changed object; a screen reader reads its description then.
    def told(kind, _detail1, _detail2, _value, *_args, sender=None, path=None):
        if kind != "accessible-description":
            return
        try:
            props = dbus.Interface(bus.get_object(sender, path), "org.freedesktop.DBus.Properties")
            print(str(props.Get(ACCESSIBLE, "Description")), flush=True)
        except dbus.DBusException:
            pass

    bus.add_signal_receiver(told, signal_name="PropertyChange",
                            dbus_interface="org.a11y.atspi.Event.Object",
                            sender_keyword="sender", path_keyword="path")
    # Toolkits send only the events a listener has asked the registry for.
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
    event = "object:property-change:accessible-description"
    try:  # at-spi2-core 2.46 and later take the properties wanted and the listener's name too
        registry.RegisterEvent(event, dbus.Array([], signature="s"), "",
                               dbus_interface="org.a11y.atspi.Registry")
    except (TypeError, dbus.DBusException):
        registry.RegisterEvent(event, dbus_interface="org.a11y.atspi.Registry")
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    return 0


def main(argv):
    if argv[:1] == ["listen"] and len(argv) == 2:
        from dbus.mainloop.glib import DBusGMainLoop
        DBusGMainLoop(set_as_default=True)
        return listen(connect(), float(argv[1]))
    bus = connect()
    if argv[:1] == ["tree"]:
        for depth, role, name, description, _ in nodes(bus):
            print(f"{depth}\t{role}\t{name}\t{description}".replace("\n", " "))
        return 0
    if argv[:1] == ["press"] and len(argv) == 3:
        obj = find(bus, argv[1], argv[2])
        if obj is None:
            return 1
        dbus.Interface(obj, "org.a11y.atspi.Action").DoAction(0)
        return 0
    if argv[:1] == ["select-row"] and len(argv) == 3:
        obj = find(bus, "table", argv[1])
        if obj is None:
            return 1
        return 0 if dbus.Interface(obj, "org.a11y.atspi.Table").AddRowSelection(
            int(argv[2])) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
