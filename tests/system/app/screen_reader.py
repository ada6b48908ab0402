# What the whole-program tests do over AT-SPI, the way a screen reader's user reads and presses
# the app's windows. Only showing windows are looked at: a closed panel keeps its elements.
#
#   screen_reader.py APP find TEXTS SECONDS
#       Waits until a showing window holds, for each of TEXTS (separated by "|"), an element whose
#       name holds it (the window's own name counts); prints "found " and the window's name.
#   screen_reader.py APP press NAME SCOPE SECONDS
#   screen_reader.py APP toggle NAME SCOPE SECONDS
#       Waits for the showing element named NAME that offers an action and presses it (its first
#       action), or toggles it (its "toggle" action, as a screen reader changes a check box; the
#       first action where it offers none); prints "pressed" or "toggled". A SCOPE of "dialog" (a
#       role) looks only in showing windows of that role; "in:TEXT" only inside the showing
#       element whose name begins with TEXT (a drive's card); "" everywhere.
#   screen_reader.py APP pick NAME SECONDS
#       Waits for a showing window holding an element named NAME; prints "window ROLE NAME" for
#       each showing window and "element ROLE" for each element of that name, then presses the
#       first radio button of that name and prints "pressed".
#   screen_reader.py APP extents NAMES SECONDS
#       Waits until one showing window holds a showing element of each of NAMES (separated by
#       "|"); prints a JSON object with the window's extents ("window") and, per name, the
#       element's ("box") and what the elements around it leave in view ("clip"), each as
#       [x, y, width, height] in screen coordinates.
#
# When the time runs out, each prints "not found; seen: " and what it saw, and exits with 1.
import json
import sys
import time

import pyatspi
from gi.repository import GLib

MAX_DEPTH = 40


class NotYet(Exception):
    """What was seen, when what was looked for is not there (yet)."""


def poll(seconds, attempt):
    """Calls attempt() until it returns something other than None, for about `seconds` (once at
    least); prints what was seen when the time ran out."""
    deadline = time.time() + seconds
    while True:
        seen = []
        try:
            result = attempt(seen)
            if result is not None:
                return result
        except Exception as error:
            seen.append("error " + str(error))
        if time.time() >= deadline:
            print("not found; seen: " + " | ".join(seen), flush=True)
            sys.exit(1)
        time.sleep(0.3)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def windows(app_name, role=None):
    """The showing windows of the app, of that role when one is given."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != app_name:
            continue
        for window in app:
            if window is None or not showing(window):
                continue
            if role is not None and window.getRoleName() != role:
                continue
            yield window


def descendants(node, depth=0):
    if depth > MAX_DEPTH:
        return
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [box.x, box.y, box.width, box.height]


def clip_of(node):
    """What every element around it leaves in view: the intersection of their extents (a scroll
    view's viewport, the card, the window)."""
    x1, y1, x2, y2 = -10**9, -10**9, 10**9, 10**9
    parent = node.parent
    while parent is not None and parent.getRole() != pyatspi.ROLE_APPLICATION:
        x, y, w, h = extents(parent)
        x1, y1, x2, y2 = max(x1, x), max(y1, y), min(x2, x + w), min(y2, y + h)
        parent = parent.parent
    return [x1, y1, max(0, x2 - x1), max(0, y2 - y1)]


def spoken(text):
    """A name as a screen reader speaks it: a line break is a space."""
    return " ".join((text or "").split())


def find(app_name, texts, seconds):
    def attempt(seen):
        for window in windows(app_name):
            names = [spoken(window.name)] + [spoken(node.name) for node in descendants(window)]
            seen.append("%s %r names: %s" % (window.getRoleName(), window.name,
                                             ", ".join(repr(name) for name in names if name)))
            if all(any(spoken(text) in name for name in names) for text in texts):
                return window.name
        return None

    print("found " + poll(seconds, attempt), flush=True)


def pressable(node):
    try:
        return node.queryAction().nActions > 0
    except NotImplementedError:
        return False


def element(app_name, name, scope, seen):
    """The showing element named `name` that can be pressed, in the scope (see the top), or
    None. (A label may carry the same name as its button, and another page the same button.)"""
    role = scope if scope and not scope.startswith("in:") else None
    within = scope[3:] if scope and scope.startswith("in:") else None
    for window in windows(app_name, role):
        roots = [window]
        if within is not None:
            roots = [node for node in descendants(window)
                     if (node.name or "").startswith(within) and showing(node)][:1]
        for root in roots:
            for node in [root] + list(descendants(root)):
                if node.name == name and showing(node) and pressable(node):
                    return node
        seen.append("%s %r" % (window.getRoleName(), window.name))
    return None


def act(app_name, name, scope, seconds, wanted_action):
    def attempt(seen):
        target = element(app_name, name, scope, seen)
        if target is None:
            return None
        action = target.queryAction()
        chosen = 0
        for index in range(action.nActions):
            if action.getName(index).lower() == wanted_action:
                chosen = index
                break
        try:
            action.doAction(chosen)
        except GLib.GError as error:
            # The element was replaced (its view redrawn) between finding and pressing it: the
            # press never reached it, so the new one is looked for.
            if "No such object path" in str(error):
                seen.append("replaced before the press: %r" % name)
                return None
            print("the press failed: " + str(error), flush=True)
            sys.exit(1)
        return True

    poll(seconds, attempt)


def pick(app_name, name, seconds):
    def attempt(seen):
        lines, named = [], []
        for window in windows(app_name):
            lines.append("window %s %s" % (window.getRoleName(), window.name))
            named += [node for node in descendants(window) if node.name == name]
        seen[:] = lines
        if not named:
            return None
        lines += ["element " + node.getRoleName() for node in named]
        radios = [node for node in named if node.getRole() == pyatspi.ROLE_RADIO_BUTTON]
        if radios:
            radios[0].queryAction().doAction(0)
            lines.append("pressed")
        return lines

    print("\n".join(poll(seconds, attempt)), flush=True)


def where(app_name, names, seconds):
    def attempt(seen):
        for window in windows(app_name):
            found = {node.name: node for node in descendants(window) if node.name in names and showing(node)}
            seen.append("%r holds %r" % (window.name, sorted(found)))
            if all(name in found for name in names):
                out = {"window": extents(window)}
                for found_name, node in found.items():
                    out[found_name] = {"box": extents(node), "clip": clip_of(node)}
                return out
        return None

    print(json.dumps(poll(seconds, attempt)), flush=True)


def main(argv):
    app_name, command = argv[1], argv[2]
    if command == "find":
        find(app_name, argv[3].split("|"), float(argv[4]))
    elif command in ("press", "toggle"):
        act(app_name, argv[3], argv[4], float(argv[5]), command)
        print("pressed" if command == "press" else "toggled", flush=True)
    elif command == "pick":
        pick(app_name, argv[3], float(argv[4]))
    elif command == "extents":
        where(app_name, argv[3].split("|"), float(argv[4]))
    else:
        print("unknown command " + command, flush=True)
        sys.exit(2)


if __name__ == "__main__":
    main(sys.argv)
