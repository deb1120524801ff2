#!/usr/bin/env python3
"""Times the dimensioning sequence a user runs on a model, file by file.

    bench/console/dimension_sequence.py <velto-headless> [STEP files...] [--out DIR] [--json FILE]
                                        [--style default|progressive|both] [--runs N] [--cpus LIST]

For every file (by default each one of ../shared/testdata/step/ and
../shared/testdata/step-extra/), one velto-headless process opens the model
and runs, one line at a time (each reply read before the next line is
written), the road to a dimensioned drawing: "holes dimension" (or "holes
dimension progressive"), "dimension assembly auto", "profile dimension",
"blends dimension", "dimension overall", "dimension auto-arrange all",
"dimension validate", "drawing report", "drawing report json", "drawing
export pdf" and "drawing export dxf". Printed per file and hole style: the
load time (start to the first reply, of a "list" line), each line's wall
time and the processor time the program spent on it (all its threads
together, which a busy machine changes far less), both in seconds, with the
first line of its reply, and the whole sequence from start to end. The validation draws the sheet; the report and the
exports after it draw nothing new while the records stay as they are, so
they cost only their writing.

--runs N runs each file and style N times one after another and prints the
median of each time (and every run's whole sequence). --cpus LIST runs the
program on those processors only (taskset -c LIST), e.g. 0-5 for six cores.

Use an optimised build (velto-headless of a Release tree); the exact
hidden-line budget is the application's. Each run has its own HOME and XDG
folders in a temporary folder: the user's settings are never read or
written.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SEQUENCE = [
    "{holes}",
    "dimension assembly auto",
    "profile dimension",
    "blends dimension",
    "dimension overall",
    "dimension auto-arrange all",
    "dimension validate",
    "drawing report",
    "drawing report json",
    "drawing export pdf {out}/{stem}-{style}.pdf",
    "drawing export dxf {out}/{stem}-{style}.dxf",
]

HOLES = {"default": "holes dimension", "progressive": "holes dimension progressive"}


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


def run_file(program, path, out, style, cpus):
    stem = os.path.splitext(os.path.basename(path))[0]
    home = tempfile.mkdtemp(prefix="velto-sequence-home-")
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    env["HOME"] = home
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
        env[name] = os.path.join(home, name.lower())
    command = [program, path]
    if cpus:
        command = ["taskset", "-c", cpus] + command
    started = time.monotonic()
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=env)
    result = {"file": os.path.basename(path), "style": style, "steps": []}

    def cpu_seconds():
        # The program's processor time so far, all its threads together.
        try:
            with open("/proc/%d/stat" % process.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            return 0.0

    def send(line):
        process.stdin.write((line + "\n").encode())
        process.stdin.flush()
        began = time.monotonic()
        cpu = cpu_seconds()
        reply = read_reply(process)
        return time.monotonic() - began, cpu_seconds() - cpu, reply

    try:
        _, _, reply = send("list")
        result["load"] = time.monotonic() - started
        if reply is None:
            result["error"] = "the program ended while loading"
            return result
        for template in SEQUENCE:
            line = template.format(out=out, stem=stem, style=style, holes=HOLES[style])
            name = HOLES[style] if template == "{holes}" else template.split(" {")[0]
            seconds, cpu, reply = send(line)
            if reply is None:
                result["steps"].append({"line": name, "seconds": seconds, "cpu": cpu, "reply": "<no reply>"})
                result["error"] = "the program ended"
                return result
            first = reply.splitlines()[0] if reply else ""
            result["steps"].append({"line": name, "seconds": seconds, "cpu": cpu, "reply": first[:100],
                                    "bytes": len(reply.encode())})
        process.stdin.close()
        process.wait(timeout=600)
        result["total"] = time.monotonic() - started
        return result
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        shutil.rmtree(home, ignore_errors=True)


def median_of(results):
    """One result holding each time's median over the runs."""
    merged = dict(results[0])
    merged["load"] = statistics.median(r.get("load", 0.0) for r in results)
    merged["steps"] = []
    for i, step in enumerate(results[0]["steps"]):
        times = [r["steps"][i]["seconds"] for r in results if i < len(r["steps"])]
        cpus = [r["steps"][i]["cpu"] for r in results if i < len(r["steps"])]
        merged["steps"].append(dict(step, seconds=statistics.median(times), cpu=statistics.median(cpus)))
    totals = [r["total"] for r in results if "total" in r]
    if totals:
        merged["total"] = statistics.median(totals)
        merged["totals"] = totals
    return merged


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    program = args.pop(0)
    out = None
    json_path = None
    styles = ["default"]
    runs = 1
    cpus = None
    files = []
    while args:
        arg = args.pop(0)
        if arg == "--out":
            out = args.pop(0)
        elif arg == "--json":
            json_path = args.pop(0)
        elif arg == "--style":
            style = args.pop(0)
            styles = ["default", "progressive"] if style == "both" else [style]
            if any(s not in HOLES for s in styles):
                print("--style is default, progressive or both", file=sys.stderr)
                return 2
        elif arg == "--runs":
            runs = max(1, int(args.pop(0)))
        elif arg == "--cpus":
            cpus = args.pop(0)
        else:
            files.append(arg)
    files = files or default_files()
    out = os.path.abspath(out or tempfile.mkdtemp(prefix="velto-sequence-"))
    os.makedirs(out, exist_ok=True)
    results = []
    for path in files:
        for style in styles:
            every = [run_file(program, path, out, style, cpus) for _ in range(runs)]
            failed = [r for r in every if "error" in r]
            result = failed[0] if failed else median_of(every)
            results.append(result)
            print("== %s (%s holes%s): load %.2f s%s" % (
                result["file"], style, ", median of %d runs" % runs if runs > 1 else "", result.get("load", 0.0),
                (", " + result["error"]) if "error" in result else ""))
            for step in result["steps"]:
                print("  %-28s %8.2f s %8.2f s cpu  %s" % (step["line"], step["seconds"], step["cpu"], step["reply"]))
            if "total" in result:
                print("  %-28s %8.2f s%s" % ("whole sequence", result["total"], "  (runs: %s)" % ", ".join(
                    "%.2f" % t for t in result["totals"]) if runs > 1 else ""))
            sys.stdout.flush()
    print("output in", out)
    if json_path:
        with open(json_path, "w") as f:
            json.dump(results, f, indent=1)
    return 0


sys.exit(main())
