#!/usr/bin/env python3
"""Does a damaged STEP file ever load as another part without a word?

Makes damaged copies of real STEP files, the ways a changed byte or a broken
writer damages a file, and opens each through velto-headless (its "list"
reply and its standard error) and through `velto --mcp` (the open_step
tool's reply). Every outcome falls in one class:

  refused   the program refused the file and said why
  warned    it loaded, with the "damaged" warning
  whole     it loaded without a warning, with the faces and edges of the
            undamaged file (a changed number, a changed name)
  other     it loaded without a warning, with more faces or edges than the
            undamaged file: a warning was due as well
  silent    it loaded without a warning, with fewer faces or edges than the
            undamaged file: the fault this pass looks for
  ended     the program ended on a signal, gave no reply or took more than
            ten minutes: a crash or a hang, or a kill from outside (run that
            copy again to tell)

The damages, one per copy, chosen with a fixed seed:

  retype    an entity's keyword replaced by another keyword of the same
            file, or misspelt
  refer     a reference changed to another entity of the same file
  redefine  an id defined a second time, at the end
  drop      an entity's definition removed
  cut       the file cut short
  byte      one byte of the data section changed
  number    one number changed

    step_damage_pass.py [--copies N] [--seed S] [--headless PATH]
                        [--velto PATH] [--keep DIR] FILE...

Prints a table per program and file and the totals; exits 1 when a copy
loaded silently or a program ended in either program. Each program runs with its own HOME and
XDG folders in a temporary folder: the user's settings are never read or
written.
"""
import argparse
import collections
import json
import os
import pathlib
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
DAMAGES = ["retype", "refer", "redefine", "drop", "cut", "byte", "number"]
ENTITY = re.compile(rb"#(\d+)\s*=\s*([A-Za-z_][A-Za-z0-9_]*)?\s*\(", re.S)
REFERENCE = re.compile(rb"#(\d+)")
NUMBER = re.compile(rb"(?<![#A-Za-z0-9_.])-?\d+\.\d*(?:[Ee][+-]?\d+)?")
COUNTS = re.compile(r"(\d+) faces, (\d+) edges")


def data_section(text):
    start = text.find(b"DATA;")
    end = text.rfind(b"ENDSEC;")
    return (start + 5, end) if start >= 0 and end > start else (0, len(text))


def damage(text, kind, rng):
    """The damaged text and a short note of what was changed."""
    start, end = data_section(text)
    entities = [m for m in ENTITY.finditer(text, start, end)]
    keywords = sorted({m.group(2) for m in entities if m.group(2)})
    if kind == "retype":
        m = rng.choice([m for m in entities if m.group(2)])
        if rng.random() < 0.3:
            new = m.group(2)[:-1] + (b"X" if not m.group(2).endswith(b"X") else b"Y")
        else:
            new = rng.choice(keywords)
        return text[: m.start(2)] + new + text[m.end(2):], "#%s %s -> %s" % (
            m.group(1).decode(), m.group(2).decode(), new.decode())
    if kind == "refer":
        refs = [r for r in REFERENCE.finditer(text, start, end) if text[r.end():r.end() + 1] != b"="
                and not text[r.end():].lstrip()[:1] == b"="]
        r = rng.choice(refs)
        new = rng.choice(entities).group(1)
        return text[: r.start(1)] + new + text[r.end(1):], "reference #%s -> #%s" % (
            r.group(1).decode(), new.decode())
    if kind == "redefine":
        m = rng.choice(entities)
        other = rng.choice(entities)
        body_end = text.find(b";", other.end())
        body = text[other.start(2) if other.group(2) else other.end() - 1: body_end]
        line = b"#" + m.group(1) + b" = " + body + b";\n"
        return text[:end] + line + text[end:], "#%s defined again as %s" % (
            m.group(1).decode(), body[:40].decode(errors="replace"))
    if kind == "drop":
        m = rng.choice(entities)
        stop = text.find(b";", m.end())
        return text[: m.start()] + text[stop + 1:], "#%s removed" % m.group(1).decode()
    if kind == "cut":
        at = rng.randrange(start, end)
        return text[:at], "cut at byte %d of %d" % (at, len(text))
    if kind == "byte":
        at = rng.randrange(start, end)
        new = bytes([rng.choice(b"#(),;'=0123456789.ABCDEFGHIJKLMNOPQRSTUVWXYZ_ \n\x00\xff")])
        return text[:at] + new + text[at + 1:], "byte %d %r -> %r" % (at, text[at:at + 1], new)
    if kind == "number":
        numbers = list(NUMBER.finditer(text, start, end))
        n = rng.choice(numbers)
        new = rng.choice([b"0.", b"-1.", b"1000.", b"1.E-9", b"12.5", n.group(0) + b"1"])
        return text[: n.start()] + new + text[n.end():], "number %s -> %s" % (
            n.group(0).decode(), new.decode())
    raise ValueError(kind)


def totals(reply):
    faces = edges = 0
    for f, e in COUNTS.findall(reply):
        faces += int(f)
        edges += int(e)
    return faces, edges


def run_headless(program, path, env):
    try:
        done = subprocess.run([program, str(path)], input=b"list\n", capture_output=True, env=env, timeout=600)
    except subprocess.TimeoutExpired:
        return {"ended": True, "reason": "timed out", "refused": False, "warned": False, "counts": None}
    out = done.stdout.decode(errors="replace")
    err = done.stderr.decode(errors="replace")
    if done.returncode < 0:
        return {"ended": True, "reason": "signal %d" % -done.returncode, "refused": False, "warned": False,
                "counts": None}
    if done.returncode != 0:
        reason = [l for l in err.splitlines() if l.startswith("velto-headless: ")]
        return {"refused": True, "reason": reason[-1] if reason else "exit %d" % done.returncode,
                "warned": False, "counts": None}
    reply = out.split("\n%%\n")[0]
    warned = "velto-headless: warning: The STEP file is damaged" in err
    return {"refused": False, "reason": "", "warned": warned, "counts": totals(reply)}


def tool_call(call_id, name, arguments):
    return json.dumps({"jsonrpc": "2.0", "id": call_id, "method": "tools/call",
                       "params": {"name": name, "arguments": arguments}}) + "\n"


def run_mcp(program, paths, env):
    """One server session that opens every path in turn."""
    lines = json.dumps({"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": {
        "protocolVersion": "2024-11-05", "capabilities": {},
        "clientInfo": {"name": "damage-pass", "version": "1"}}}) + "\n"
    lines += json.dumps({"jsonrpc": "2.0", "method": "notifications/initialized"}) + "\n"
    for n, path in enumerate(paths, start=1):
        lines += tool_call(n, "open_step", {"path": str(path)})
    done = subprocess.run([program, "--mcp"], input=lines.encode(), capture_output=True, env=env,
                          timeout=60 * 60)
    replies = {}
    for line in done.stdout.decode(errors="replace").splitlines():
        try:
            message = json.loads(line)
        except ValueError:
            continue
        if isinstance(message.get("id"), int) and message["id"] > 0:
            replies[message["id"]] = message
    outcomes = []
    for n, _ in enumerate(paths, start=1):
        message = replies.get(n)
        if message is None:
            outcomes.append({"ended": True, "reason": "no reply", "refused": False, "warned": False,
                             "counts": None})
            continue
        result = message.get("result", {})
        text = "\n".join(c.get("text", "") for c in result.get("content", []))
        if result.get("isError"):
            outcomes.append({"refused": True, "reason": text.splitlines()[0] if text else "",
                             "warned": False, "counts": None})
        else:
            outcomes.append({"refused": False, "reason": "",
                             "warned": "\nWarning: The STEP file is damaged" in text, "counts": totals(text)})
    return outcomes


def classify(outcome, whole):
    if outcome.get("ended"):
        return "ended"
    if outcome["refused"]:
        return "refused"
    if outcome["warned"]:
        return "warned"
    faces, edges = outcome["counts"]
    if faces < whole[0] or edges < whole[1]:
        return "silent"
    if (faces, edges) != whole:
        return "other"
    return "whole"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--copies", type=int, default=20, help="damaged copies per file")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--headless", default=str(ROOT / "build/release/app/velto-headless"))
    parser.add_argument("--velto", default=str(ROOT / "build/release/app/velto"))
    parser.add_argument("--keep", help="keep the damaged copies and a log of every outcome here")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    work = pathlib.Path(args.keep) if args.keep else pathlib.Path(tempfile.mkdtemp(prefix="velto-damage-"))
    work.mkdir(parents=True, exist_ok=True)
    home = work / "home"
    env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
               XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
               QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    rng = random.Random(args.seed)
    tally = {"velto-headless": collections.Counter(), "velto --mcp": collections.Counter()}
    rows = []
    log = []
    for name in args.files:
        source = pathlib.Path(name)
        text = source.read_bytes()
        folder = work / source.stem
        folder.mkdir(exist_ok=True)
        original = folder / source.name
        original.write_bytes(text)
        whole = run_headless(args.headless, original, env)
        if whole["refused"] or whole["warned"]:
            print("%s: the undamaged file is %s" % (source.name, whole["reason"] or "warned of"), file=sys.stderr)
            return 2
        copies = []
        for n in range(args.copies):
            kind = DAMAGES[n % len(DAMAGES)]
            damaged, note = damage(text, kind, rng)
            path = folder / ("%03d-%s%s" % (n, kind, source.suffix))
            path.write_bytes(damaged)
            copies.append((path, kind, note))
        headless = [run_headless(args.headless, path, env) for path, _, _ in copies]
        mcp = run_mcp(args.velto, [path for path, _, _ in copies], env)
        per_file = {"velto-headless": collections.Counter(), "velto --mcp": collections.Counter()}
        for (path, kind, note), h, m in zip(copies, headless, mcp):
            for program, outcome in (("velto-headless", h), ("velto --mcp", m)):
                verdict = classify(outcome, whole["counts"])
                per_file[program][verdict] += 1
                tally[program][verdict] += 1
                fields = (program, path.name, kind, note, verdict, outcome["reason"] or outcome["counts"])
                log.append("\t".join(" ".join(str(f).split()) for f in fields))
                if verdict in ("silent", "other", "ended"):
                    print("%s: %s (%s): %s, %s faces and edges, whole %s" % (
                        program, path, note, verdict, outcome["counts"], whole["counts"]))
        for program, counts in per_file.items():
            rows.append((source.name, program, counts))

    classes = ["refused", "warned", "whole", "other", "silent", "ended"]
    print("%-42s %-15s %s" % ("file", "program", " ".join("%8s" % c for c in classes)))
    for name, program, counts in rows:
        print("%-42s %-15s %s" % (name, program, " ".join("%8d" % counts[c] for c in classes)))
    for program, counts in tally.items():
        print("%-42s %-15s %s" % ("total", program, " ".join("%8d" % counts[c] for c in classes)))
    (work / "outcomes.tsv").write_text("\n".join(log) + "\n")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if any(counts["silent"] or counts["ended"] for counts in tally.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
