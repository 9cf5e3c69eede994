#!/usr/bin/env python3
"""Checks that the source tree keeps its layers.

usage: check_layers.py <build-folder>

1. Folders: an include from one folder of the application to another is an edge; the folders must
   form no cycle, and a folder may use only folders built before it (the order of the top-level
   CMakeLists.txt, lowest layer first). A sub-folder such as player/windows is a folder of its own.
2. Window-free libraries (every target named <folder>_core): no source of theirs, nor any project
   header those sources reach, includes a toolkit header outside wxBase.
3. The same libraries link no window library: no path of their link dependencies leads to a
   <folder>_ui target or a GUI toolkit library.
4. The lowest layer (base_core) is plain C++17: its sources, and the project headers they reach,
   include only headers of the C++ standard library (no toolkit, no FFmpeg, no system header), and
   it links no library at all.
5. No class spans two libraries: the members a source file defines out of line
   (`Type Class::Member(...)` at the start of a line) all belong to classes no other library
   defines members of. A class with windows in part keeps those parts as functions of the window
   library instead.

Prints every fault found and exits 1 when there is one.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folders that are not part of the built program's layers.
OUTSIDE = {"tests", "tools", "resources", ".git", ".ci"}

QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLE_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)

# The toolkit headers of wxBase (and its XML library): strings, streams, files, configuration,
# logging, threads, events without windows, dates. A header not listed here is taken for a window
# header; one that truly belongs to wxBase may be added.
WX_BASE_HEADERS = {
    "any.h", "anystr.h", "app.h", "apptrait.h", "archive.h", "arrstr.h", "atomic.h", "base64.h",
    "buffer.h", "build.h", "chartype.h", "chkconf.h", "clntdata.h", "cmdargs.h", "cmdline.h",
    "confbase.h", "config.h", "convauto.h", "cpp.h", "crt.h", "datetime.h", "datstrm.h", "debug.h",
    "defs.h", "dir.h", "dynarray.h", "dynlib.h", "dynload.h", "encconv.h", "event.h", "eventfilter.h",
    "evtloop.h", "evtloopsrc.h", "except.h", "features.h", "ffile.h", "file.h", "fileconf.h",
    "filefn.h", "filename.h", "filesys.h", "fontenc.h", "fs_arc.h", "fs_filter.h", "fs_mem.h",
    "fs_zip.h", "hash.h", "hashmap.h", "hashset.h", "init.h", "intl.h", "iosfwrap.h", "ioswrap.h",
    "kbdstate.h", "list.h", "log.h", "longlong.h", "math.h", "memconf.h", "memory.h", "memtext.h",
    "mimetype.h", "module.h", "mousestate.h", "msgout.h", "mstream.h", "numformatter.h", "object.h",
    "platform.h", "platinfo.h", "power.h", "process.h", "recguard.h", "regex.h", "rtti.h",
    "scopedarray.h", "scopedptr.h", "scopeguard.h", "sharedptr.h", "snglinst.h", "sstream.h",
    "stack.h", "stdpaths.h", "stdstream.h", "stopwatch.h", "strconv.h", "stream.h", "string.h",
    "stringimpl.h", "stringops.h", "strvararg.h", "sysopt.h", "tarstrm.h", "textbuf.h",
    "textfile.h", "thread.h", "time.h", "timer.h", "tls.h", "tokenzr.h", "tracker.h",
    "translation.h", "txtstrm.h", "typeinfo.h", "types.h", "unichar.h", "uri.h", "ustring.h",
    "utils.h", "variant.h", "vector.h", "version.h", "volume.h", "weakref.h", "wfstream.h",
    "wxcrt.h", "wxcrtbase.h", "wxcrtvararg.h", "xlocale.h", "zipstrm.h", "zstream.h",
    "xml/xml.h",
}

# Libraries held to the C++ standard library alone (built with qm_core_library's
# STANDARD_LIBRARY_ONLY): every folder may use them, the DVD library and the converter included.
STANDARD_LIBRARY_ONLY = {"base_core"}

# A header of the C++ standard library is named without a folder or an extension (<string>,
# <cstdint>); anything else (<wx/string.h>, <libavutil/avutil.h>, <unistd.h>) comes from elsewhere.
STANDARD_HEADER = re.compile(r"^[a-z_]+$")

# An out-of-line member definition: at the start of a line, a return type (if any), then
# Class::Member( and no ";" on the rest of the line (that would be a call or a declaration).
MEMBER_DEFINITION = re.compile(r"^(?!\s)(?!return\b)[\w:<>,*& ]*?\b([A-Za-z_]\w*)::~?\w+\(([^;\n]*)$", re.M)

# Link dependencies that mean windows.
GUI_LIBRARY = re.compile(r"^wx::core$|wx_gtk|gtk|gdk|X11|^wx::(?!base$|xml$)|_ui$")


def application_folders():
    """Every folder that holds application sources, as a path relative to the root."""
    folders = []
    for top in sorted(os.listdir(ROOT)):
        path = os.path.join(ROOT, top)
        if top in OUTSIDE or top.startswith(".") or top.startswith("build") or not os.path.isdir(path):
            continue
        for folder, subfolders, files in os.walk(path):
            subfolders[:] = sorted(s for s in subfolders if not s.startswith("."))
            if any(f.endswith((".h", ".cpp", ".c")) for f in files):
                folders.append(os.path.relpath(folder, ROOT))
    return folders


def read(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return source.read()


def built_order():
    """The folders in the order the top-level CMakeLists.txt adds them."""
    match = re.search(r"foreach\(part\s+([^)]*)\)", read(os.path.join(ROOT, "CMakeLists.txt")))
    return match.group(1).split() if match else []


def check_folders(faults):
    edges = {}  # (from, to) -> one example "file -> include"
    for folder in application_folders():
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            path = os.path.join(folder, name)
            for include in QUOTED_INCLUDE.findall(read(os.path.join(ROOT, path))):
                target = os.path.dirname(include)
                if target and target != folder and os.path.isfile(os.path.join(ROOT, include)):
                    edges.setdefault((folder, target), f"{path} includes {include}")

    graph = {}
    for (source, target) in edges:
        graph.setdefault(source, set()).add(target)

    # A cycle, found by depth-first search, is reported with the include behind each step.
    state, stack = {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                cycle = stack[stack.index(nxt):] + [nxt]
                steps = "\n".join(f"    {a} -> {b}: {edges[(a, b)]}" for a, b in zip(cycle, cycle[1:]))
                faults.append(f"folder cycle {' -> '.join(cycle)}:\n{steps}")
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node)

    order = built_order()
    rank = {folder: index for index, folder in enumerate(order)}
    for folder in application_folders():
        if folder not in rank:
            faults.append(f"{folder}: not in the folder list of CMakeLists.txt")
    for (source, target), example in sorted(edges.items()):
        if source in rank and target in rank and rank[target] > rank[source]:
            faults.append(f"{source} uses {target}, which is built after it: {example}")


def project_includes(path, seen):
    """The project headers `path` reaches, itself included."""
    if path in seen or not os.path.isfile(os.path.join(ROOT, path)):
        return
    seen.add(path)
    for include in QUOTED_INCLUDE.findall(read(os.path.join(ROOT, path))):
        if os.path.isfile(os.path.join(ROOT, include)):
            project_includes(include, seen)
        else:
            beside = os.path.normpath(os.path.join(os.path.dirname(path), include))
            project_includes(beside, seen)


def check_window_free_sources(build, faults):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands_file:
        commands = json.load(commands_file)
    core_object = re.compile(r"CMakeFiles/(\w+_core)\.dir/")
    for entry in commands:
        command = entry.get("command") or " ".join(entry.get("arguments", []))
        target = core_object.search(entry.get("output", "") + " " + command)
        if not target:
            continue
        source = os.path.relpath(os.path.join(entry["directory"], entry["file"]), ROOT)
        # One that sees the toolkit at all is compiled as wxBase's users are.
        if "__WXGTK__" in command and "-DwxUSE_GUI=0" not in command:
            faults.append(f"{source} ({target.group(1)}) is not compiled without the window classes")
        reached = set()
        project_includes(source, reached)
        standard_only = target.group(1) in STANDARD_LIBRARY_ONLY
        for header in sorted(reached):
            for include in ANGLE_INCLUDE.findall(read(os.path.join(ROOT, header))):
                via = "" if header == source else f" through {header}"
                if standard_only and not STANDARD_HEADER.match(include):
                    faults.append(f"{source} ({target.group(1)}) includes <{include}>{via}, "
                                  "which is not of the C++ standard library")
                elif include.startswith("wx/") and include[3:] not in WX_BASE_HEADERS:
                    faults.append(f"{source} ({target.group(1)}) includes the window header <{include}>{via}")


def check_classes_in_one_library(build, faults):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands_file:
        commands = json.load(commands_file)
    library_object = re.compile(r"CMakeFiles/(\w+)\.dir/")
    libraries_of = {}  # class -> {library: one source that defines a member}
    for entry in commands:
        command = entry.get("command") or " ".join(entry.get("arguments", []))
        library = library_object.search(entry.get("output", "") + " " + command)
        source = os.path.relpath(os.path.join(entry["directory"], entry["file"]), ROOT)
        if not library or source.split(os.sep)[0] in OUTSIDE or source.startswith(".."):
            continue
        for owner, _ in MEMBER_DEFINITION.findall(read(os.path.join(ROOT, source))):
            if owner != "std":
                libraries_of.setdefault(owner, {}).setdefault(library.group(1), source)
    for owner, libraries in sorted(libraries_of.items()):
        if len(libraries) > 1:
            where = ", ".join(f"{library} ({source})" for library, source in sorted(libraries.items()))
            faults.append(f"class {owner} spans libraries: members defined in {where}")


def check_window_free_links(build, faults):
    with tempfile.TemporaryDirectory() as scratch:
        graph_file = os.path.join(scratch, "targets.dot")
        result = subprocess.run(["cmake", f"--graphviz={graph_file}", build],
                                cwd=scratch, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0 or not os.path.isfile(graph_file):
            faults.append(f"cmake --graphviz failed: {result.stderr.strip()}")
            return
        links = {}
        for source, target in re.findall(r"//\s*(\S+)\s*->\s*(\S+)\s*$", read(graph_file), re.M):
            links.setdefault(source, set()).add(target)

    for library in sorted(STANDARD_LIBRARY_ONLY):
        for linked in sorted(links.get(library, ())):
            faults.append(f"{library} links {linked}, but uses nothing beyond the C++ standard library")

    for library in sorted(name for name in links if name.endswith("_core")):
        path_to = {library: [library]}
        queue = [library]
        while queue:
            node = queue.pop(0)
            for nxt in sorted(links.get(node, ())):
                if nxt in path_to:
                    continue
                path_to[nxt] = path_to[node] + [nxt]
                if GUI_LIBRARY.search(nxt):
                    faults.append(f"{library} links a window library: {' -> '.join(path_to[nxt])}")
                else:
                    queue.append(nxt)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    faults = []
    check_folders(faults)
    check_window_free_sources(build, faults)
    check_classes_in_one_library(build, faults)
    check_window_free_links(build, faults)
    for fault in faults:
        print(f"layers: {fault}")
    if faults:
        return 1
    print("layers: no folder cycle, every folder uses only lower ones, window-free libraries stay window-free, "
          "base uses the standard library only, no class spans two libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
