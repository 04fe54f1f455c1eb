"""Reads Orvel's accessibility tree as a screen reader does (AT-SPI) and
checks what it would say: the find field named by its label, the buttons by
their text, the editor after the note, and a new match count announced.
Also, where the screen reader finds them, the find window's controls
stand side by side without covering each other: the label ends before
the field begins, the field before the buttons.
Usage: accessibility.py NOTE-NAME (Orvel runs, Ctrl+F
pressed, "abc" typed into the find field and searched once, which counts 2
matches)."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PATIENCE = 90
note = sys.argv[1]


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def check(what, holds):
    if not holds:
        fail(what)
    print("ok: " + what)


def nodes(node):
    yield node
    for child in node:
        if child is not None:
            yield from nodes(child)


def orvel():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "orvel":
            return app
    return None


def find_window(app):
    for window in app:
        if window is not None and window.name == "Find":
            return window
    return None


def wait(what, condition):
    deadline = time.monotonic() + PATIENCE
    while True:
        try:
            found = condition()
        except Exception:  # the tree changes under the reader
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail(what)
        time.sleep(0.2)


app = wait("Orvel shows in the accessibility tree", orvel)
find = wait("the find window shows in the tree", lambda: find_window(app))
count = wait("the count reads 2 matches",
             lambda: next((n for n in nodes(find) if n.getRole() == pyatspi.ROLE_LABEL and n.name == "2 matches"), None))

fields = [n for n in nodes(find) if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)]
check("the find window has one field", len(fields) == 1)
field = fields[0]
check("the find field is named 'Find what:' (it is '%s')" % field.name, field.name == "Find what:")
labelled_by = [target.name
               for relation in field.getRelationSet()
               if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
               for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
check("the find field is labelled by 'Find what:'", labelled_by == ["Find what:"])
buttons = sorted(n.name for n in nodes(find) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
check("the buttons are named by their text (%s)" % buttons, buttons == ["Cancel", "Find"])


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


label = next(n for n in nodes(find) if n.getRole() == pyatspi.ROLE_LABEL and n.name == "Find what:")
find_button = next(n for n in nodes(find) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Find")
lx, ly, lw, lh = extents(label)
fx, fy, fw, fh = extents(field)
bx, by, bw, bh = extents(find_button)
print("  label %s, field %s, Find %s" % ((lx, ly, lw, lh), (fx, fy, fw, fh), (bx, by, bw, bh)))
check("the label ends before the field begins", lw > 0 and lx + lw <= fx)
check("the field ends before the Find button begins", fx + fw <= bx)
editors = [n for window in app if window is not None and window.name.startswith("Orvel - ")
           for n in nodes(window) if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)]
check("the editor is named after the note (%s)" % [e.name for e in editors],
      [e.name for e in editors] == [note])

# A new count is announced: the label's name changes, and assistive
# technologies hear of it without looking.
heard = []
loop = GLib.MainLoop()


def on_name(event):
    if event.source.getRole() == pyatspi.ROLE_LABEL:
        heard.append(event.source.name)
        if event.source.name == "1 match":
            loop.quit()


pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
# Another search text, searched for: "abc abc" is in the note once.
subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], check=False)
subprocess.run(["xdotool", "type", "--delay", "50", "abc abc"], check=False)
subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=False)
GLib.timeout_add_seconds(PATIENCE, loop.quit)
loop.run()
pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
check("the new count is announced (heard: %s)" % heard, "1 match" in heard)
