#!/usr/bin/env python3
"""Times the dimensioning sequence a user runs on a model, file by file.

    bench/console/dimension_sequence.py <velto-headless> [STEP files...] [--out DIR] [--json FILE]

For every file (by default each one of ../shared/testdata/step/ and
../shared/testdata/step-extra/), one velto-headless process opens the model
and runs, one line at a time (each reply read before the next line is
written): "holes dimension", "dimension assembly auto", "profile dimension",
"blends dimension", "dimension overall", "dimension auto-arrange all",
"drawing export pdf", "drawing export dxf", then "drawing report json" and
"dimension validate". Printed per file: the load time (start to the first
reply, of a "list" line) and each line's wall time in seconds, and whether
the line failed. The exports after the first and the report and validation
draw nothing new while the records stay as they are, so they cost only
their writing.

Use an optimised build (velto-headless of a Release tree); the exact
hidden-line budget is the application's.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

SEQUENCE = [
    "holes dimension",
    "dimension assembly auto",
    "profile dimension",
    "blends dimension",
    "dimension overall",
    "dimension auto-arrange all",
    "drawing export pdf {out}/{stem}.pdf",
    "drawing export dxf {out}/{stem}.dxf",
    "drawing report json",
    "dimension validate",
]


def default_files():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "testdata")
    files = []
    for folder in ("step", "step-extra"):
        path = os.path.join(root, folder)
        for name in sorted(os.listdir(path)):
            if name.lower().endswith((".stp", ".step")):
                files.append(os.path.join(path, name))
    return files


def read_reply(process):
    lines = []
    while True:
        line = process.stdout.readline()
        if not line:
            return None
        line = line.decode("utf-8", "replace").rstrip("\n")
        if line == "%%":
            return "\n".join(lines)
        lines.append(line)


def run_file(program, path, out):
    stem = os.path.splitext(os.path.basename(path))[0]
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    started = time.monotonic()
    process = subprocess.Popen([program, path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=env)
    result = {"file": os.path.basename(path), "steps": []}

    def send(line):
        process.stdin.write((line + "\n").encode())
        process.stdin.flush()
        began = time.monotonic()
        reply = read_reply(process)
        return time.monotonic() - began, reply

    _, reply = send("list")
    result["load"] = time.monotonic() - started
    if reply is None:
        result["error"] = "the program ended while loading"
        return result
    for template in SEQUENCE:
        line = template.format(out=out, stem=stem)
        seconds, reply = send(line)
        if reply is None:
            result["steps"].append({"line": template.split(" {")[0], "seconds": seconds, "reply": "<no reply>"})
            result["error"] = "the program ended"
            return result
        first = reply.splitlines()[0] if reply else ""
        result["steps"].append({"line": template.split(" {")[0], "seconds": seconds, "reply": first[:100],
                                "bytes": len(reply.encode())})
    process.stdin.close()
    process.wait(timeout=600)
    result["total"] = time.monotonic() - started
    return result


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    program = args.pop(0)
    out = None
    json_path = None
    files = []
    while args:
        arg = args.pop(0)
        if arg == "--out":
            out = args.pop(0)
        elif arg == "--json":
            json_path = args.pop(0)
        else:
            files.append(arg)
    files = files or default_files()
    out = os.path.abspath(out or tempfile.mkdtemp(prefix="velto-sequence-"))
    os.makedirs(out, exist_ok=True)
    results = []
    for path in files:
        result = run_file(program, path, out)
        results.append(result)
        print("== %s: load %.2f s%s" % (result["file"], result.get("load", 0.0),
                                       (", " + result["error"]) if "error" in result else ""))
        for step in result["steps"]:
            print("  %-28s %8.2f s  %s" % (step["line"], step["seconds"], step["reply"]))
        if "total" in result:
            print("  %-28s %8.2f s" % ("total", result["total"]))
        sys.stdout.flush()
    print("output in", out)
    if json_path:
        with open(json_path, "w") as f:
            json.dump(results, f, indent=1)
    return 0


sys.exit(main())
