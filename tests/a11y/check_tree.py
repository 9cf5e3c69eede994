"""Reads the running application's accessibility tree the way a screen reader does and fails,
with a list, on what a reader could not use: a focusable control on screen without a name, a
job button that is not a push button named with its caption (or a greyed one that does not say
so), a field not named by its label, a listed file whose row cannot be reached, and an option
grid that cannot be reached once the Advanced page is opened through its button's action.

    check_tree.py <application pid> <file name>...

Run with Debian's /usr/bin/python3 (pyatspi) on the bus the application reports to."""
import os
import sys
import time

import pyatspi

JOB_BUTTONS = ["Add", "Remove", "Clear", "Encode", "Trim", "Stop"]
# Labelled fields of the main window: (roles the field may have, its label's text).
FIELDS = [
    ({"combo box"}, "Profile:"),
    ({"combo box"}, "Video quality:"),
    ({"combo box"}, "Audio quality:"),
    ({"text", "entry"}, "Output name:"),
    ({"text", "entry"}, "Destination:"),
]
ROW_ROLES = {"table cell", "table row", "list item", "tree item"}
TABLE_ROLES = {"table", "tree table", "tree", "list", "list box"}
MAX_CHILDREN = 400  # a long table is read in part: its first rows show the fault as well


def states_of(node):
    try:
        return node.getState()
    except Exception:
        return None


def has(node, state):
    states = states_of(node)
    return states is not None and states.contains(state)


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return ""


def walk(node, depth=0):
    """Every node below `node` a reader reaches by children, with its depth."""
    yield node, depth
    if depth > 40:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(min(count, MAX_CHILDREN)):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1)


def describe(node):
    try:
        return "%s %r" % (node.getRoleName(), node.name)
    except Exception:
        return "(gone)"


def path_of(node):
    """Where the node sits: its ancestors' roles and names, and its place on screen."""
    steps = []
    parent = node.parent
    while parent is not None and len(steps) < 8:
        steps.append(describe(parent))
        parent = parent.parent
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        place = " at %d,%d %dx%d" % (box.x, box.y, box.width, box.height)
    except Exception:
        place = ""
    return " < ".join(steps) + place


def find_application(pid, deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.25)
    return None


def main_frame(app):
    for index in range(app.childCount):
        child = app.getChildAtIndex(index)
        if child is not None and child.getRoleName() == "frame" and has(child, pyatspi.STATE_SHOWING):
            return child
    return None


def nodes(frame):
    return [node for node, _ in walk(frame)]


def wait_for(condition, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.25)
    return condition()


def check_names(all_nodes, faults):
    """Each unnamed control once, however often it is checked."""
    for node in all_nodes:
        if not (has(node, pyatspi.STATE_FOCUSABLE) and has(node, pyatspi.STATE_SHOWING)):
            continue
        if not (node.name or "").strip():
            fault = "focusable control without a name: %s in %s" % (describe(node), path_of(node))
            if fault not in faults:
                faults.append(fault)


def check_job_buttons(all_nodes, faults):
    buttons = {}
    for node in all_nodes:
        if node.getRoleName() == "push button" and has(node, pyatspi.STATE_SHOWING):
            buttons.setdefault(node.name, node)
    for name in JOB_BUTTONS:
        button = buttons.get(name)
        if button is None:
            faults.append("no push button named %r on screen" % name)
            continue
        try:
            action = button.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            names = []
        if not {"press", "click"} & set(names):
            faults.append("button %r has no press action (has %s)" % (name, names))
    # Nothing is converting: Add can be used, Stop cannot.
    if "Add" in buttons and not has(buttons["Add"], pyatspi.STATE_ENABLED):
        faults.append("Add reads as greyed though it can be used")
    if "Stop" in buttons:
        stop = buttons["Stop"]
        for state in (pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE, pyatspi.STATE_FOCUSABLE):
            if has(stop, state):
                faults.append("Stop is greyed but reads as %s" % pyatspi.stateToString(state))


def check_fields(all_nodes, faults):
    for roles, label in FIELDS:
        named = [n for n in all_nodes if n.getRoleName() in roles and n.name == label]
        if not named:
            near = sorted({describe(n) for n in all_nodes if n.getRoleName() in roles})
            faults.append("no %s named by its label %r (there are: %s)" % ("/".join(sorted(roles)), label,
                                                                           ", ".join(near) or "none"))


def check_rows(all_nodes, files, faults):
    for name in files:
        # The list shows a file by its name without the extension.
        shown = os.path.splitext(name)[0]
        rows = [n for n in all_nodes if n.getRoleName() in ROW_ROLES and (shown in (n.name or "") or shown in text_of(n))]
        if not rows:
            faults.append("the listed file %r has no table row or cell a reader can reach "
                          "(the job list must read as a table: a row per job, a cell per column)" % name)


def open_advanced_page(frame, faults):
    toggles = [n for n in nodes(frame) if n.getRoleName() == "toggle button" and n.name == "Advanced"]
    if not toggles:
        faults.append("no toggle button named 'Advanced'")
        return False
    button = toggles[0]
    try:
        action = button.queryAction()
        action.doAction(0)
    except Exception as error:
        faults.append("the Advanced button's action failed: %s" % error)
        return False
    if not wait_for(lambda: has(button, pyatspi.STATE_CHECKED), 5):
        faults.append("after its action the Advanced button does not read as checked")
        return False
    return True


def check_grid(frame, job_tables, faults):
    def grid():
        for node in nodes(frame):
            if node.getRoleName() in TABLE_ROLES and has(node, pyatspi.STATE_SHOWING):
                if node not in job_tables and node.childCount > 0:
                    return node
        return None

    if not wait_for(grid, 5):
        faults.append("with the Advanced page open, no option grid can be reached "
                      "(it must read as a table with rows, besides the job list)")


def main():
    pid = int(sys.argv[1])
    files = sys.argv[2:]
    faults = []
    app = find_application(pid, time.time() + 30)
    if app is None:
        print("FAIL: the application did not appear on the accessibility bus")
        return 1
    frame = wait_for(lambda: main_frame(app), 20)
    if frame is None:
        print("FAIL: no main window on the accessibility bus")
        return 1
    # The files were handed over on the command line; their rows come once they are read.
    wait_for(lambda: all(any(f in (n.name or "") or f in text_of(n) for n in nodes(frame)
                             if n.getRoleName() in ROW_ROLES) for f in files), 10)
    all_nodes = nodes(frame)
    check_names(all_nodes, faults)
    check_job_buttons(all_nodes, faults)
    check_fields(all_nodes, faults)
    check_rows(all_nodes, files, faults)
    job_tables = [n for n in all_nodes if n.getRoleName() in TABLE_ROLES and has(n, pyatspi.STATE_SHOWING)]
    if open_advanced_page(frame, faults):
        check_grid(frame, job_tables, faults)
        check_names(nodes(frame), faults)
    if faults:
        print("FAIL: what a screen reader cannot use:")
        for fault in faults:
            print("  - " + fault)
        return 1
    print("OK: %d objects read" % len(all_nodes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
