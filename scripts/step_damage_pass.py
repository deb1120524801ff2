#!/usr/bin/env python3
"""Does a damaged STEP file ever end the program, hang it, or load as another
part without a word?

Makes damaged copies of real STEP files, the ways a changed byte or a broken
writer damages a file, and opens each through velto-headless (its "list"
reply, the volume of each part and its standard error), through
`velto --mcp` (the open_step tool's reply, then list_parts and the volumes)
and through the window (`velto --mcp --render`: the main window with its 3D
view drawing the model, on a virtual X server when there is no display).
Every outcome falls in one class:

  refused   the program refused the file and said why
  warned    it loaded, with the "damaged" warning
  noted     it loaded with the note that entities of its geometry held
            values of the wrong kind (the kernel's default in a value's
            place), the same faces and edges as the undamaged file and
            other volumes: every face and edge is there
  whole     it loaded without a warning, as the undamaged file: the same
            faces and edges, the same volumes
  changed   it loaded without a warning, with other counts or volumes,
            from a damage that makes another sound part (a changed number
            or reference)
  silent    it loaded without a warning as another part, from a damage no
            sound file holds: fewer faces or edges than the undamaged file,
            or, for the damages marked * below, any other count or volume
  ended     the program ended on a signal, gave no reply, took more than
            60 s to open the file, or a server did not end when its input
            closed: a crash or a hang, or a kill from outside (run that copy
            again to tell)

The damages, one per copy, in turn, each chosen with a fixed seed:

  retype *   an entity's keyword replaced by another keyword of the same
             file, or misspelt
  refer      a reference changed to another entity of the same file
  redefine   an id defined a second time, at the end
  drop       an entity's definition removed
  cut        the file cut short
  byte       one byte of the data section changed
  number     one number changed
  nan *      one number replaced by nan, NaN or -nan
  infinity * one number replaced by Infinity, inf, -Infinity or 1.#INF
  wrongtype * one parameter replaced by a value of another type (.T., a
             text, a reference, a number, $)
  paren *    one parenthesis of an entity removed
  face *     one face removed from the list of a CLOSED_SHELL
  bound *    one bound (a hole's FACE_BOUND) removed from a face that has
             more than one
  loopedge * one oriented edge removed from an EDGE_LOOP of two or more
  swap *     the planes of two faces swapped

    step_damage_pass.py [--copies N] [--seed S] [--kinds K,...]
                        [--programs P,...] [--headless PATH] [--velto PATH]
                        [--keep DIR] FILE...

--programs picks from headless, mcp and window (all three by default).
Prints a table per program and file and the totals; exits 1 when a copy
loaded silently or a program ended. Each program runs with its own HOME and
XDG folders in a temporary folder: the user's settings are never read or
written.
"""
import argparse
import bisect
import collections
import json
import os
import pathlib
import random
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
DAMAGES = ["retype", "refer", "redefine", "drop", "cut", "byte", "number", "nan", "infinity", "wrongtype", "paren",
           "face", "bound", "loopedge", "swap"]
# Damages that make no sound file: a load that differs from the undamaged
# file in anything must say so.
STRICT = {"retype", "nan", "infinity", "wrongtype", "paren", "face", "bound", "loopedge", "swap"}
PROGRAMS = ["headless", "mcp", "window"]
ENTITY = re.compile(rb"#(\d+)\s*=\s*([A-Za-z_][A-Za-z0-9_]*)?\s*\(", re.S)
REFERENCE = re.compile(rb"#(\d+)")
NUMBER = re.compile(rb"(?<![#A-Za-z0-9_.])-?\d+\.\d*(?:[Ee][+-]?\d+)?")
STRING = re.compile(rb"'(?:[^']|'')*'")
COUNTS = re.compile(r"(\d+) faces, (\d+) edges")
# The reader's note on entities of the geometry that held values of the
# wrong kind in a model that still holds every face and edge.
MISREAD_NOTE = re.compile(r"entit(y|ies) of the model's geometry holds? (a )?values? of the wrong kind")
# A list of references as the last parameter of an entity: a shell's faces,
# a loop's edges; and a face's bounds with the surface that follows them.
LISTED = r"#(\d+)\s*=\s*%s\s*\(\s*'(?:[^']|'')*'\s*,\s*\(([^()]*)\)\s*\)\s*;"
FACE = re.compile(rb"#(\d+)\s*=\s*(?:ADVANCED_FACE|FACE_SURFACE)\s*\(\s*'(?:[^']|'')*'\s*,\s*\(([^()]*)\)\s*,"
                  rb"\s*#(\d+)\s*,", re.S)
VOLUME = re.compile(r"^Volume: (-?[0-9.]+(?:e[+-]?\d+)?)", re.M)
OPEN_LIMIT = 60
TOOL_LIMIT = 130
STILL_RUNNING = "Import is still running after"


def data_section(text):
    start = text.find(b"DATA;")
    end = text.rfind(b"ENDSEC;")
    return (start + 5, end) if start >= 0 and end > start else (0, len(text))


def quoted(text, start, end):
    """The spans of the quoted strings in [start, end): a name such as
    '#230' or 'Line 1.5' holds no value."""
    return [(q.start(), q.end()) for q in STRING.finditer(text, start, end)]


def outside(spans, at):
    n = bisect.bisect_right(spans, (at, float("inf"))) - 1
    return n < 0 or not spans[n][0] <= at < spans[n][1]


def parameters(text, start, end):
    """The numbers and references inside entities' lists."""
    values = []
    for m in ENTITY.finditer(text, start, end):
        stop = text.find(b";", m.end())
        strings = quoted(text, m.end(), stop)
        for n in NUMBER.finditer(text, m.end(), stop):
            if outside(strings, n.start()):
                values.append((n.start(), n.end(), b"number"))
        for r in REFERENCE.finditer(text, m.end(), stop):
            if outside(strings, r.start()):
                values.append((r.start(), r.end(), b"reference"))
    return values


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
        strings = quoted(text, start, end)
        refs = [r for r in REFERENCE.finditer(text, start, end) if text[r.end():r.end() + 1] != b"="
                and not text[r.end():].lstrip()[:1] == b"=" and outside(strings, r.start())]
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
    if kind in ("number", "nan", "infinity"):
        strings = quoted(text, start, end)
        numbers = [n for n in NUMBER.finditer(text, start, end) if outside(strings, n.start())]
        n = rng.choice(numbers)
        if kind == "number":
            new = rng.choice([b"0.", b"-1.", b"1000.", b"1.E-9", b"12.5", n.group(0) + b"1"])
        elif kind == "nan":
            new = rng.choice([b"nan", b"NaN", b"-nan"])
        else:
            new = rng.choice([b"Infinity", b"inf", b"-Infinity", b"1.#INF"])
        return text[: n.start()] + new + text[n.end():], "number %s -> %s" % (
            n.group(0).decode(), new.decode())
    if kind == "wrongtype":
        at, stop, what = rng.choice(parameters(text, start, end))
        if what == b"number":
            new = rng.choice([b".T.", b"'x'", b"#" + rng.choice(entities).group(1), b"$"])
        else:
            new = rng.choice([b"0.", b"1.5", b".T.", b"'x'", b"$"])
        return text[:at] + new + text[stop:], "%s %s -> %s" % (
            what.decode(), text[at:stop].decode(), new.decode())
    if kind == "paren":
        m = rng.choice(entities)
        stop = text.find(b";", m.end())
        parens = [i for i in range(m.end() - 1, stop) if text[i:i + 1] in (b"(", b")")]
        at = rng.choice(parens)
        return text[:at] + text[at + 1:], "#%s: %r at byte %d removed" % (
            m.group(1).decode(), text[at:at + 1].decode(), at)
    if kind in ("face", "loopedge"):
        keyword = b"CLOSED_SHELL" if kind == "face" else b"EDGE_LOOP"
        lists = [m for m in re.finditer((LISTED % keyword.decode()).encode(), text[start:end], re.S)
                 if len(REFERENCE.findall(m.group(2))) >= 2]
        if not lists:
            return text, "no %s with two or more elements" % keyword.decode()
        m = rng.choice(lists)
        return removed_reference(text, start + m.start(2), start + m.end(2), rng, "#%s %s" % (
            m.group(1).decode(), keyword.decode()))
    if kind == "bound":
        outer = {m.group(1) for m in re.finditer(rb"#(\d+)\s*=\s*FACE_OUTER_BOUND\s*\(", text[start:end])}
        faces = []
        for m in FACE.finditer(text, start, end):
            bounds = [r for r in REFERENCE.finditer(m.group(2))]
            inner = [r for r in bounds if r.group(1) not in outer]
            if len(bounds) >= 2 and inner:
                faces.append((m, inner))
        if not faces:
            return text, "no face with two or more bounds"
        m, inner = rng.choice(faces)
        r = rng.choice(inner)
        return removed_reference(text, m.start(2), m.end(2), rng, "face #%s" % m.group(1).decode(),
                                 only=r.group(0))
    if kind == "swap":
        planes = {m.group(1) for m in re.finditer(rb"#(\d+)\s*=\s*PLANE\s*\(", text[start:end])}
        faces = [m for m in FACE.finditer(text, start, end) if m.group(3) in planes]
        pairs = [(a, b) for i, a in enumerate(faces) for b in faces[i + 1:] if a.group(3) != b.group(3)]
        if not pairs:
            return text, "no two faces on different planes"
        a, b = rng.choice(pairs)
        # b after a in the file: replace b's first, so a's place holds.
        text = text[: b.start(3)] + a.group(3) + text[b.end(3):]
        text = text[: a.start(3)] + b.group(3) + text[a.end(3):]
        return text, "faces #%s and #%s swap planes #%s and #%s" % (
            a.group(1).decode(), b.group(1).decode(), a.group(3).decode(), b.group(3).decode())
    raise ValueError(kind)


def removed_reference(text, start, end, rng, what, only=None):
    """The text with one reference of the list text[start:end] removed
    (`only`, or one chosen), the list's commas kept right."""
    items = [i.strip() for i in text[start:end].split(b",")]
    gone = only if only is not None else rng.choice(items)
    kept = list(items)
    kept.remove(gone)
    return text[:start] + b",".join(kept) + text[end:], "%s: %s removed" % (what, gone.decode())


def totals(reply):
    faces = edges = 0
    for f, e in COUNTS.findall(reply):
        faces += int(f)
        edges += int(e)
    return faces, edges


def part_ids(reply):
    return [line.split(" ", 1)[0] for line in reply.splitlines() if COUNTS.search(line)]


def volume_of(reply):
    m = VOLUME.search(reply)
    return float(m.group(1)) if m else None


class Pipe:
    """A program's standard input and output, read line by line with a
    deadline."""

    def __init__(self, command, env):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env)
        self.buffer = b""
        self.errors = b""
        self.ended = False  # standard output reached its end

    def send(self, line):
        try:
            self.process.stdin.write(line.encode() + b"\n")
            self.process.stdin.flush()
            return True
        except (BrokenPipeError, OSError):
            return False

    def read_line(self, seconds):
        """A line of standard output; None at the end or past the deadline."""
        deadline = time.monotonic() + seconds
        out = self.process.stdout.fileno()
        err = self.process.stderr.fileno()
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([out, err], [], [], left)
            if err in ready:
                chunk = os.read(err, 65536)
                self.errors += chunk
            if out in ready:
                chunk = os.read(out, 65536)
                if not chunk:
                    self.ended = True
                    return None
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode(errors="replace")

    def finish(self, seconds=60):
        """Closes the input and waits: the exit status, or None when the
        program had to be killed."""
        try:
            _, errors = self.process.communicate(timeout=seconds)
            self.errors += errors or b""
            return self.process.returncode
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            return None


def outcome(**fields):
    result = {"ended": False, "reason": "", "refused": False, "warned": False, "noted": False, "counts": None,
              "volumes": None}
    result.update(fields)
    return result


def run_headless(program, path, env):
    pipe = Pipe([program, str(path)], env)
    reply = []
    started = time.monotonic()
    pipe.send("list")
    while True:
        line = pipe.read_line(OPEN_LIMIT - (time.monotonic() - started))
        if line is None or line == "%%":
            break
        reply.append(line)
    if line is None:
        status = pipe.finish(30) if pipe.ended else None
        if status is None:
            pipe.process.kill()
            pipe.process.communicate()
            return outcome(ended=True, reason="no reply within %d s" % OPEN_LIMIT)
        errors = pipe.errors.decode(errors="replace")
        if status < 0:
            return outcome(ended=True, reason="signal %d" % -status)
        reason = [l for l in errors.splitlines() if l.startswith("velto-headless: ")]
        return outcome(refused=True, reason=reason[-1] if reason else "exit %d" % status)
    text = "\n".join(reply)
    volumes = []
    for part in part_ids(text):
        pipe.send("measure volume " + part)
        answer = []
        while True:
            line = pipe.read_line(300)
            if line is None or line == "%%":
                break
            answer.append(line)
        if line is None:
            pipe.process.kill()
            pipe.process.communicate()
            return outcome(ended=True, reason="no volume within 300 s")
        volumes.append(volume_of("\n".join(answer)))
    status = pipe.finish()
    if status is None or status < 0:
        return outcome(ended=True, reason="signal %d" % -status if status else "did not end")
    errors = pipe.errors.decode(errors="replace")
    warned = "velto-headless: warning: The STEP file is damaged" in errors
    noted = any(line.startswith("velto-headless: note: ") and MISREAD_NOTE.search(line)
                for line in errors.splitlines())
    return outcome(warned=warned, noted=noted, counts=totals(text), volumes=volumes)


class McpClient:
    def __init__(self, command, env):
        self.pipe = Pipe(command, env)
        self.next_id = 0
        self.request("initialize", {"protocolVersion": "2024-11-05", "capabilities": {},
                                    "clientInfo": {"name": "damage-pass", "version": "1"}}, 300)
        self.pipe.send(json.dumps({"jsonrpc": "2.0", "method": "notifications/initialized"}))

    def request(self, method, params, seconds):
        self.next_id += 1
        if not self.pipe.send(json.dumps({"jsonrpc": "2.0", "id": self.next_id, "method": method,
                                          "params": params})):
            return None
        deadline = time.monotonic() + seconds
        while True:
            line = self.pipe.read_line(deadline - time.monotonic())
            if line is None:
                return None
            try:
                message = json.loads(line)
            except ValueError:
                continue
            if message.get("id") == self.next_id:
                return message

    def tool(self, name, arguments, seconds):
        message = self.request("tools/call", {"name": name, "arguments": arguments}, seconds)
        if message is None:
            return None
        result = message.get("result", {})
        text = "\n".join(c.get("text", "") for c in result.get("content", []))
        return bool(result.get("isError")), text


def run_server(command, paths, env):
    """One server session that opens every path in turn; a server that ends
    is started again for the next copy."""
    outcomes = []
    client = None
    for path in paths:
        if client is None or client.pipe.process.poll() is not None:
            client = McpClient(command, env)
        started = time.monotonic()
        answer = client.tool("open_step", {"path": str(path)}, TOOL_LIMIT)
        took = time.monotonic() - started
        if answer is None:
            status = client.pipe.process.poll()
            outcomes.append(outcome(ended=True, reason="signal %d" % -status if status and status < 0
                                    else "no reply within %d s" % TOOL_LIMIT))
            client.pipe.process.kill()
            client.pipe.process.communicate()
            client = None
            continue
        is_error, text = answer
        if took > OPEN_LIMIT:
            outcomes.append(outcome(ended=True, reason="opened in %.0f s" % took))
            continue
        if is_error:
            if text.startswith(STILL_RUNNING):
                outcomes.append(outcome(ended=True, reason="import still running after 120 s"))
            else:
                outcomes.append(outcome(refused=True, reason=text.splitlines()[0] if text else ""))
            continue
        volumes = []
        for part in part_ids(text):
            measured = client.tool("run_command", {"line": "measure volume " + part}, 300)
            volumes.append(volume_of(measured[1]) if measured else None)
        outcomes.append(outcome(warned="\nWarning: The STEP file is damaged" in text,
                                noted=any(line.startswith("Note: ") and MISREAD_NOTE.search(line)
                                          for line in text.splitlines()),
                                counts=totals(text),
                                volumes=volumes))
    if client is not None:
        status = client.pipe.finish()
        if status is None or status < 0:
            # The session's last copy carries the fault of its end.
            outcomes[-1] = outcome(ended=True, reason="the server did not end when its input closed"
                                   if status is None else "signal %d at the end" % -status)
    return outcomes


def same_volumes(a, b):
    if a is None or b is None or len(a) != len(b):
        return a == b
    for x, y in zip(a, b):
        if x is None or y is None:
            if x != y:
                return False
        elif abs(x - y) > 1e-6 * max(abs(x), abs(y), 1.0):
            return False
    return True


def classify(result, whole, kind):
    if result.get("ended"):
        return "ended"
    if result["refused"]:
        return "refused"
    if result["warned"]:
        return "warned"
    faces, edges = result["counts"]
    if faces < whole["counts"][0] or edges < whole["counts"][1]:
        return "silent"
    if (faces, edges) == whole["counts"] and same_volumes(result["volumes"], whole["volumes"]):
        return "whole"
    if result["noted"] and (faces, edges) == whole["counts"]:
        return "noted"
    return "silent" if kind in STRICT else "changed"


def window_command(velto):
    command = [velto, "--mcp", "--render"]
    if os.environ.get("DISPLAY"):
        return command
    return ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"] + command


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--copies", type=int, default=20, help="damaged copies per file")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--kinds", default=",".join(DAMAGES), help="the damages to make, in turn")
    parser.add_argument("--programs", default=",".join(PROGRAMS))
    parser.add_argument("--headless", default=str(ROOT / "build/release/app/velto-headless"))
    parser.add_argument("--velto", default=str(ROOT / "build/release/app/velto"))
    parser.add_argument("--keep", help="keep the damaged copies and a log of every outcome here")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    kinds = [k for k in args.kinds.split(",") if k]
    programs = [p for p in args.programs.split(",") if p]
    for name in kinds:
        if name not in DAMAGES:
            parser.error("unknown damage %s" % name)
    for name in programs:
        if name not in PROGRAMS:
            parser.error("unknown program %s" % name)

    work = pathlib.Path(args.keep) if args.keep else pathlib.Path(tempfile.mkdtemp(prefix="velto-damage-"))
    work.mkdir(parents=True, exist_ok=True)
    home = work / "home"
    env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
               XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
               QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    window_env = dict(env)
    window_env.pop("QT_QPA_PLATFORM")
    rng = random.Random(args.seed)
    labels = {"headless": "velto-headless", "mcp": "velto --mcp", "window": "window"}
    tally = {labels[p]: collections.Counter() for p in programs}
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
        if whole["ended"] or whole["refused"] or whole["warned"]:
            print("%s: the undamaged file is %s" % (source.name, whole["reason"] or "warned of"), file=sys.stderr)
            return 2
        copies = []
        for n in range(args.copies):
            kind = kinds[n % len(kinds)]
            damaged, note = damage(text, kind, rng)
            path = folder / ("%03d-%s%s" % (n, kind, source.suffix))
            path.write_bytes(damaged)
            copies.append((path, kind, note))
        results = {}
        if "headless" in programs:
            results[labels["headless"]] = [run_headless(args.headless, path, env) for path, _, _ in copies]
        if "mcp" in programs:
            results[labels["mcp"]] = run_server([args.velto, "--mcp"], [path for path, _, _ in copies], env)
        if "window" in programs:
            results[labels["window"]] = run_server(window_command(args.velto), [path for path, _, _ in copies],
                                                   window_env)
        per_file = {label: collections.Counter() for label in results}
        for index, (path, kind, note) in enumerate(copies):
            for program, outcomes in results.items():
                result = outcomes[index]
                verdict = classify(result, whole, kind)
                per_file[program][verdict] += 1
                tally[program][verdict] += 1
                detail = result["reason"] or (result["counts"], result["volumes"])
                fields = (program, path.name, kind, note, verdict, detail)
                log.append("\t".join(" ".join(str(f).split()) for f in fields))
                if verdict in ("silent", "ended"):
                    print("%s: %s (%s): %s, %s; whole %s" % (
                        program, path, note, verdict, detail, (whole["counts"], whole["volumes"])))
        for program, counts in per_file.items():
            rows.append((source.name, program, counts))

    classes = ["refused", "warned", "noted", "whole", "changed", "silent", "ended"]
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
