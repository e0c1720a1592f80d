"""What a screen reader gets from the console over AT-SPI, read from outside the process.

Starts orvconfig-host --demo (the console against its embedded simulated recorder) and walks
the accessible tree as an assistive tool does: the tree, every page opened through the
tree's AT-SPI selection, the period editor, a message box, and the notifications a Save
sends. Run inside tests/atspi/session.sh, which provides the display and the buses.
"""
import re
import shutil
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 60.0
ANSWER_DELAY_MS = 400
INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE,
}
DAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]

failures = []
passes = [0]
events = []


def check(ok, what, quiet=False):
    if not ok or not quiet:
        print(("ok   " if ok else "FAIL ") + what, flush=True)
    if ok:
        passes[0] += 1
    else:
        failures.append(what)
    return ok


def pump(seconds=0.0):
    end = time.time() + seconds
    ctx = GLib.MainContext.default()
    while True:
        while ctx.iteration(False):
            pass
        if time.time() >= end:
            return
        time.sleep(0.02)


def wait_for(predicate, what, timeout=TIMEOUT):
    end = time.time() + timeout
    while time.time() < end:
        try:
            value = predicate()
        except Exception:  # objects come and go while the window changes
            value = None
        if value:
            return value
        pump(0.1)
    check(False, "waited for " + what)
    return None


def on_event(event):
    try:
        events.append((event.type, event.source.getRole(), event.source.name or "", event.detail1))
    except Exception:
        pass


def states(o):
    return o.getState()


def showing(o):
    return states(o).contains(pyatspi.STATE_SHOWING)


def sensitive(o):
    return states(o).contains(pyatspi.STATE_SENSITIVE)


def descendants(o, only_showing=True):
    for child in o:
        if child is None:
            continue
        if only_showing and not showing(child):
            continue
        yield child
        yield from descendants(child, only_showing)


def find(o, predicate, only_showing=True):
    for d in descendants(o, only_showing):
        try:
            if predicate(d):
                return d
        except Exception:
            pass
    return None


def named(role, name):
    return lambda o: o.getRole() == role and o.name == name


def text_of(o):
    try:
        t = o.queryText()
    except NotImplementedError:
        return None
    return t.getText(0, t.characterCount)


def press(o):
    action = o.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            return action.doAction(i)
    return action.doAction(0)


def focused(app):
    return find(app, lambda o: states(o).contains(pyatspi.STATE_FOCUSED))


def notifications_shown():
    return [name for (kind, role, name, detail) in events
            if kind.startswith("object:state-changed:showing") and role == pyatspi.ROLE_NOTIFICATION and detail == 1]


def check_controls(scope, where):
    """Every interactive control has a name; a list's name is its label and its value its item."""
    count = 0
    for o in descendants(scope):
        count += 1
        role = o.getRole()
        if role not in INTERACTIVE:
            continue
        check(bool(o.name), "%s: a %s has a name (%r)" % (where, o.getRoleName(), o.name), quiet=True)
        if role == pyatspi.ROLE_COMBO_BOX:
            value = text_of(o)
            check(value is not None and value != o.name,
                  "%s: list %r says its value (%r) besides its label" % (where, o.name, value), quiet=True)
    check(count > 0, "%s: %d objects read" % (where, count))


def tree_rows(tree):
    table = tree.queryTable()
    return table, [table.getAccessibleAt(r, 0).name for r in range(table.nRows)]


def open_page(app, tree, item):
    """Chooses ITEM through the tree's AT-SPI selection; returns the page once loaded."""
    table, rows = tree_rows(tree)
    if not check(item in rows, "tree offers %r (%s)" % (item, rows)):
        return None
    table.addRowSelection(rows.index(item))
    return wait_loaded(app, item)


def wait_loaded(app, item):
    page = wait_for(lambda: find(app, named(pyatspi.ROLE_DIALOG, item)), "the page named %r" % item)
    if page is None:
        return None
    refresh = lambda: find(page, named(pyatspi.ROLE_PUSH_BUTTON, "Refresh"))
    wait_for(lambda: refresh() and sensitive(refresh()), "the page %r loaded" % item)
    pump(0.3)
    return page


def message_box(app, title):
    return next((w for w in app if w and w.getRole() == pyatspi.ROLE_DIALOG and w.name == title and showing(w)), None)


def console_open(app, proc):
    return proc.poll() is None and find(app, named(pyatspi.ROLE_DIALOG, "Remote Config")) is not None


def format_disk_with_keys_pressed(app, proc, page):
    """Yes to a disk question, then Return and Space as a user would press them while the
    format runs and after it: the keys reach whatever has the focus, never the close button."""
    if not shutil.which("xdotool"):
        print("skip the keys after a disk command: xdotool is not installed (scripts/deps.sh installs it)")
        return
    def keys(*names):
        subprocess.run(["xdotool", "search", "--name", "^Remote Config$", "windowfocus"], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for name in names:
            subprocess.run(["xdotool", "key", name], check=False)
            pump(0.2)
    table = find(page, lambda o: o.getRole() == pyatspi.ROLE_TABLE)
    fmt = find(page, named(pyatspi.ROLE_CHECK_BOX, "Format"))
    if not check(table is not None and fmt is not None, "the disk list and the Format box"):
        return
    table.queryTable().addRowSelection(0)
    press(fmt)
    # From the Control button, as a keyboard user or a click leaves the focus there: disabled
    # while the command runs, it hands the focus on.
    control = find(page, named(pyatspi.ROLE_PUSH_BUTTON, "Control"))
    control.queryComponent().grabFocus()
    wait_for(lambda: states(control).contains(pyatspi.STATE_FOCUSED), "the focus on Control")
    keys("space")
    box = wait_for(lambda: message_box(app, "Warning"), "the disk question")
    if not box:
        return
    press(find(box, named(pyatspi.ROLE_PUSH_BUTTON, "Yes")))
    wait_for(lambda: message_box(app, "Warning") is None, "the disk question closed")
    keys("Return", "space")
    closing = find(app, lambda o: (o.name or "").startswith("Waiting for the recorder's answer, then closing"))
    check(console_open(app, proc) and closing is None, "Return and Space during the format leave the console open")
    wait_for(lambda: "Done" in notifications_shown() or not console_open(app, proc), "the format's outcome")
    keys("Return", "space")
    pump(1.0)
    check(console_open(app, proc), "Return and Space after the format leave the console open")


def main(host):
    # AT-SPI gives up on an application that takes 0.8 s to answer and calls it gone; a loaded
    # machine can keep the console that long.
    pyatspi.setTimeout(20000, 60000)
    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:focused", "object:state-changed:showing", "focus:")
    # Each answer a little late, as over a network: the busy lines last long enough to be said.
    proc = subprocess.Popen([host, "--demo", "--answer-delay", str(ANSWER_DELAY_MS)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = wait_for(lambda: next((a for a in pyatspi.Registry.getDesktop(0)
                                     if a and a.name == "orvconfig-host"), None), "the console on the bus")
        if app is None:
            return
        window = wait_for(lambda: find(app, named(pyatspi.ROLE_DIALOG, "Remote Config")), "the console window")
        tree = wait_for(lambda: find(window, named(pyatspi.ROLE_TREE, "Configuration pages")), "the tree")
        if tree is None:
            return

        # The focus starts in the tree, from the login on, never on the window's close button.
        first = wait_for(lambda: focused(app), "a focused control")
        check(first is not None and first.getRole() == pyatspi.ROLE_TABLE_CELL,
              "the focus starts on a tree item (%s)" % (first and first.name))
        version = wait_loaded(app, "System Config")
        check(version is not None, "the first page is named after its item")
        shown = notifications_shown()
        check("Reading\u2026" in shown, "the page load is announced (%s)" % shown)
        # After the first page has loaded the focus is on its item, marked chosen.
        item = focused(app)
        check(item is not None and item.name == "System Config" and item.getRole() == pyatspi.ROLE_TABLE_CELL,
              "after the load the focus is on the item (%s)" % (item and item.name))
        check(item is not None and states(item).contains(pyatspi.STATE_SELECTED), "the first item is marked chosen")
        close = find(window, named(pyatspi.ROLE_PUSH_BUTTON, "Close"))
        check(close is not None and not any(role == pyatspi.ROLE_PUSH_BUTTON and name == "Close" and detail
                                            for (kind, role, name, detail) in events
                                            if "focused" in kind), "the close button never had the focus")
        check_controls(version, "System Config")

        # Net Config: the IP editor is one text named by its label, valued by the whole address.
        page = open_page(app, tree, "Net Config")
        if page:
            item = focused(app)
            check(item is not None and item.name == "Net Config", "the focus stays on the item chosen (%s)"
                  % (item and item.name))
            check_controls(page, "Net Config")
            ip = find(page, named(pyatspi.ROLE_TEXT, "IP Address"))
            value = text_of(ip) if ip else None
            check(value is not None and re.fullmatch(r"\d{1,3}(\.\d{1,3}){3}", value) is not None,
                  "the IP editor's value is the whole address (%r)" % value)
            # Save: "Saving…", then the outcome, both announced.
            del events[:]
            press(find(page, named(pyatspi.ROLE_PUSH_BUTTON, "Save")))
            wait_for(lambda: "Saved" in notifications_shown(), "the save's outcome announced")
            shown = notifications_shown()
            check("Saving\u2026" in shown and shown.index("Saving\u2026") < shown.index("Saved")
                  if "Saved" in shown else False, "Saving\u2026 then Saved are announced (%s)" % shown)

        page = open_page(app, tree, "Encode Config")
        if page:
            check_controls(page, "Encode Config")
            for label in ["Channel", "Compression", "Resolution, main stream", "Frame Rate(FPS), sub stream",
                          "Bit Rate(Kb/S), main stream"]:
                box = find(page, named(pyatspi.ROLE_COMBO_BOX, label))
                check(box is not None and bool(text_of(box)), "the list %r is named by its label" % label)

        # A page opened by its item's own action (Toggle), as a click would.
        table, rows = tree_rows(tree)
        cell = table.getAccessibleAt(rows.index("Rcord Config"), 0)
        action = cell.queryAction()
        action.doAction(0)
        page = wait_loaded(app, "Rcord Config")
        if page:
            check_controls(page, "Rcord Config")
            views = [o.name for o in descendants(page) if o.name and o.name.split(":")[0] in DAYS]
            check([v.split(":")[0] for v in views] == DAYS and all(len(v.split(": ", 1)) == 2 for v in views),
                  "each day view says its day and its periods (%s)" % views)
            monday = find(page, named(pyatspi.ROLE_PUSH_BUTTON, "Mon: recording periods"))
            check(monday is not None and monday.description.startswith("Monday: "),
                  "a day's button describes its periods (%r)" % (monday and monday.description))
            if monday:
                press(monday)
                editor = wait_for(lambda: find(app, named(pyatspi.ROLE_DIALOG, "Rec Plan: Monday")),
                                  "the period editor named after its day")
                if editor:
                    check_controls(editor, "period editor")
                    press(find(editor, named(pyatspi.ROLE_PUSH_BUTTON, "Cancel")))
                    wait_for(lambda: find(app, named(pyatspi.ROLE_DIALOG, "Rec Plan: Monday")) is None,
                             "the period editor closed")

        page = open_page(app, tree, "Storage Config")
        if page:
            check_controls(page, "Storage Config")
            # Nothing chosen: the console says so at once, asking nothing.
            press(find(page, named(pyatspi.ROLE_PUSH_BUTTON, "Control")))
            box = wait_for(lambda: next((w for w in app if w and w.getRole() == pyatspi.ROLE_DIALOG
                                         and w.name == "Error" and showing(w)), None), "the message box")
            if box:
                check(box.description == "Please select operate param!", "the message box's text is its description")
                check_controls(box, "message box")
                press(find(box, named(pyatspi.ROLE_PUSH_BUTTON, "Ok")))
            format_disk_with_keys_pressed(app, proc, page)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


if __name__ == "__main__":
    main(sys.argv[1])
    print("%d passed, %d failed" % (passes[0], len(failures)))
    sys.exit(1 if failures else 0)
