#!/usr/bin/env python3
"""Is the sheet of a model the same in every run, however busy the machine?

Runs the road a user runs to a dimensioned drawing (hole dimensions in the
chosen style, assembly placement, profile, blend and overall dimensions, the
arrangement, the audit, the drawing report and the DXF export) through
velto-headless many times side by side, and counts the distinct results:

  - the one-line `drawing report`,
  - `drawing report json`,
  - the DXF file (hashed as written, and again without its handles),
  - the PDF page as a reader sees it (rendered by pdftoppm; the PDF's bytes
    also hold its creation time and font subset tags, which say nothing
    about the sheet),
  - every other reply of the road (to find where two runs part).

Record ids are random, so every UUID, and every value's id cut to its first
8 characters in parentheses, is renamed by its first appearance in the run
(id1, id2, ...); a differing order of ids then still shows.

    sheet_repeatability.py [--program PATH] [--runs N] [--wave N]
                           [--style default|progressive|both]
                           [--keep DIR] FILE...

--wave N starts N runs at once and the next N when they have ended (0: all
runs at once). Each run has its own HOME and XDG folders in a temporary
folder: the user's settings are never read or written. The hidden-line
budget is left at the program's default, as a user has it.

Prints, per file and style, the runs, the distinct counts, the run times and
the load averages seen while the runs went; with --keep the replies and DXF
of every run are kept for a closer look. Exits 1 when a set gave more than
one distinct sheet.
"""
import argparse
import collections
import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_PROGRAM = ROOT / "build" / "release" / "app" / "velto-headless"
SEPARATOR = "\n%%\n"
TIMEOUT_S = 3600

UUID = re.compile(r"\{?[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\}?")
SHORT_ID = re.compile(r"\(([0-9a-fA-F]{8})\)")

# DXF group codes that carry handles: the entity's own and its references.
HANDLE_CODES = {"5", "105", "330", "340", "350", "360", "390", "480"}


def road(hole_style, dxf, pdf):
    holes = "holes dimension progressive" if hole_style == "progressive" else "holes dimension"
    return [
        holes,
        "dimension assembly auto",
        "profile dimension",
        "blends dimension",
        "dimension overall",
        "dimension auto-arrange all",
        "dimension validate",
        "drawing report",
        "drawing report json",
        f"drawing export dxf {dxf}",
        f"drawing export pdf {pdf}",
    ]


def rename_ids(text, names):
    def name(match):
        key = match.group(0).strip("{}").lower()
        if key not in names:
            names[key] = f"id{len(names) + 1}"
        return names[key]

    def short(match):
        # A reply naming a value gives the first 8 characters of its id.
        prefix = match.group(1).lower()
        key = next((k for k in names if k.startswith(prefix)), prefix)
        if key not in names:
            names[key] = f"id{len(names) + 1}"
        return f"({names[key]})"

    return SHORT_ID.sub(short, UUID.sub(name, text))


def dxf_digests(path):
    """The DXF's hash as written, and without handles."""
    data = path.read_bytes()
    whole = hashlib.sha256(data).hexdigest()
    lines = data.decode("utf-8", errors="replace").splitlines()
    kept = []
    for i in range(0, len(lines) - 1, 2):
        code = lines[i].strip()
        if code in HANDLE_CODES:
            continue
        kept.append(code)
        kept.append(lines[i + 1])
    return whole, hashlib.sha256("\n".join(kept).encode()).hexdigest()


def pdf_digest(path):
    """The hash of the PDF's first page rendered at 50 dpi."""
    stem = path.with_suffix("")
    done = subprocess.run(
        ["pdftoppm", "-singlefile", "-r", "50", "-png", str(path), str(stem)], capture_output=True
    )
    image = stem.with_suffix(".png")
    if done.returncode != 0 or not image.exists():
        return "unreadable"
    return hashlib.sha256(image.read_bytes()).hexdigest()


class LoadWatch(threading.Thread):
    """Samples the one-minute load average while the runs go."""

    def __init__(self):
        super().__init__(daemon=True)
        self.samples = []
        self.stop = threading.Event()

    def run(self):
        while not self.stop.wait(5.0):
            self.samples.append(os.getloadavg()[0])


def start_run(program, step, hole_style, folder):
    folder.mkdir(parents=True)
    for sub in ("home", "config", "data", "cache", "runtime"):
        (folder / sub).mkdir()
    (folder / "runtime").chmod(0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "VELTO_"))}
    env.update(
        HOME=str(folder / "home"),
        XDG_CONFIG_HOME=str(folder / "config"),
        XDG_DATA_HOME=str(folder / "data"),
        XDG_CACHE_HOME=str(folder / "cache"),
        XDG_RUNTIME_DIR=str(folder / "runtime"),
        LANG="C.UTF-8",
        LC_ALL="C.UTF-8",
        VELTO_UI_LANGUAGE="en",
        QT_QPA_PLATFORM="offscreen",
    )
    dxf = folder / "drawing.dxf"
    pdf = folder / "drawing.pdf"
    lines = road(hole_style, dxf, pdf)
    stdin = open(folder / "input.txt", "w+")
    stdin.write("\n".join(lines) + "\n")
    stdin.seek(0)
    process = subprocess.Popen(
        [str(program), str(step)],
        stdin=stdin,
        stdout=open(folder / "stdout.txt", "w"),
        stderr=open(folder / "stderr.txt", "w"),
        env=env,
        cwd=folder,
    )
    return process, lines, dxf, pdf, time.monotonic()


def finish_run(process, lines, dxf, pdf, started, folder):
    try:
        status = process.wait(timeout=TIMEOUT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        status = process.wait()
    seconds = time.monotonic() - started
    out = (folder / "stdout.txt").read_text(errors="replace")
    replies = out.split(SEPARATOR)
    result = {"status": status, "seconds": seconds, "replies": {}}
    if status != 0 or len(replies) != len(lines) + 1:
        result["error"] = f"exit {status}, {len(replies) - 1} replies to {len(lines)} lines"
    # Every whole id first, so that a reply naming one by its first 8
    # characters before the whole id shows gets the same name.
    names = {}
    for reply in replies:
        for match in UUID.finditer(reply):
            names.setdefault(match.group(0).strip("{}").lower(), f"id{len(names) + 1}")
    for line, reply in zip(lines, replies):
        key = " ".join(line.split()[:3]) if line.startswith("drawing export") else line
        text = reply.replace(str(dxf), "<dxf>").replace(str(pdf), "<pdf>")
        result["replies"][key] = rename_ids(text, names)
    if dxf.exists():
        result["dxf"], result["dxf_no_handles"] = dxf_digests(dxf)
    else:
        result["dxf"] = result["dxf_no_handles"] = "missing"
    result["pdf"] = pdf_digest(pdf) if pdf.exists() else "missing"
    return result


def run_set(program, step, hole_style, runs, wave, work):
    results = []
    wave = wave or runs
    index = 0
    while index < runs:
        batch = []
        for _ in range(min(wave, runs - index)):
            folder = work / f"run{index + 1:02d}"
            batch.append((start_run(program, step, hole_style, folder), folder))
            index += 1
        for (process, lines, dxf, pdf, started), folder in batch:
            results.append(finish_run(process, lines, dxf, pdf, started, folder))
    return results


def distinct(values):
    return len(collections.Counter(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", type=pathlib.Path, default=DEFAULT_PROGRAM)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--wave", type=int, default=10)
    parser.add_argument("--style", choices=["default", "progressive", "both"], default="both")
    parser.add_argument("--keep", type=pathlib.Path, help="keep every run's replies and DXF here")
    parser.add_argument("files", nargs="+", type=pathlib.Path)
    args = parser.parse_args()

    styles = ["default", "progressive"] if args.style == "both" else [args.style]
    varied = False
    for step in args.files:
        step = step.resolve()
        for style in styles:
            work = pathlib.Path(tempfile.mkdtemp(prefix="velto-repeat-"))
            watch = LoadWatch()
            watch.start()
            load_before = os.getloadavg()
            started = time.monotonic()
            results = run_set(args.program, step, style, args.runs, args.wave, work)
            wall = time.monotonic() - started
            watch.stop.set()
            watch.join()
            loads = watch.samples or [os.getloadavg()[0]]

            print(f"== {step.name}, hole style {style}: {len(results)} runs, waves of {args.wave or args.runs}")
            print(
                f"   load (1 min) before {load_before[0]:.1f}, while running min {min(loads):.1f} "
                f"mean {sum(loads) / len(loads):.1f} max {max(loads):.1f}; nproc {os.cpu_count()}"
            )
            times = sorted(r["seconds"] for r in results)
            print(
                f"   run times s: min {times[0]:.1f} median {times[len(times) // 2]:.1f} "
                f"max {times[-1]:.1f}; set wall time {wall:.1f}"
            )
            errors = [r["error"] for r in results if "error" in r]
            if errors:
                print(f"   FAILED runs: {len(errors)}: {errors[0]}")
            keys = list(results[0]["replies"].keys())
            report = distinct(r["replies"].get("drawing report", "") for r in results)
            report_json = distinct(r["replies"].get("drawing report json", "") for r in results)
            dxf = distinct(r["dxf"] for r in results)
            dxf_bare = distinct(r["dxf_no_handles"] for r in results)
            pdf = distinct(r["pdf"] for r in results)
            print(f"   distinct drawing report: {report}; drawing report json: {report_json}; "
                  f"DXF: {dxf} (without handles {dxf_bare}); PDF page: {pdf}")
            first = results[0]["replies"].get("drawing report", "").strip()
            print(f"   report: {first}")
            others = [f"{k}: {distinct(r['replies'].get(k, '') for r in results)}" for k in keys]
            print("   distinct replies per line: " + "; ".join(others))
            if max(report, report_json, dxf_bare, pdf) > 1 or errors:
                varied = True
                for text, count in collections.Counter(
                    r["replies"].get("drawing report", "").strip() for r in results
                ).most_common():
                    print(f"     {count} x {text}")
            sys.stdout.flush()
            if args.keep:
                target = args.keep / f"{step.stem}-{style}"
                if target.exists():
                    shutil.rmtree(target)
                shutil.copytree(work, target)
            shutil.rmtree(work)
    return 1 if varied else 0


if __name__ == "__main__":
    sys.exit(main())
