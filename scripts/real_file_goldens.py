#!/usr/bin/env python3
"""What the system makes of each real STEP file, compared with its golden file.

For every file of ../shared/testdata/step/ (or of step/ in the folder that
VELTO_TEST_DATA names) the velto-headless program opens
the file once and runs the road a user runs: the feature graph, the overall,
hole, profile, blend and assembly plans, the arrangement, the dimension audit,
the drawing report and the drawing's DXF export. The results are cut down to a
small text (tests/console/golden/<file>.txt): the feature summary, every
dimension the plans made (kind, value, references, view), the audit findings,
the drawing report's summary and the DXF's entity counts per layer and of the
views' lines shorter than 0.1 mm (read by ezdxf, an independent reader). Each
golden file was checked by hand against the model once; from then on a change
shows as a diff.

    real_file_goldens.py [--program PATH] [FILE ...]
        regenerates the texts (all files, or the named ones), prints the
        difference from the golden files and fails when there is one;
    real_file_goldens.py --accept [FILE ...]
        the same, then writes the new texts over the golden files: for a
        person who has read the difference, never for CI.

Needs Debian's /usr/bin/python3 (ezdxf). The program defaults to the
velto-headless of build/test.
"""
import argparse
import difflib
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The shared test data as the test programs find it (tests/support/TestData.h).
TEST_DATA = pathlib.Path(os.environ.get("VELTO_TEST_DATA") or ROOT / ".." / "shared" / "testdata")
STEP_DIR = (ROOT / TEST_DATA / "step").resolve()
GOLDEN_DIR = ROOT / "tests" / "console" / "golden"
# The whole road on the largest file takes minutes under the sanitizers.
SESSION_TIMEOUT_S = 1800
# The exit status CTest reads as a skipped test.
SKIPPED = 77

UUID = re.compile(r"\{?[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}?")

# The plan commands, in the order of the application's auto-dimension
# sequence, with the overall dimensions first.
PLAN_COMMANDS = [
    "dimension overall",
    "holes dimension",
    "profile dimension",
    "blends dimension",
    "dimension assembly auto",
    "dimension auto-arrange all",
]


def number(value):
    """A number as the goldens show it: at most four decimals, no trailing
    zeros, so that a changed value reads at once."""
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return json.dumps(value, ensure_ascii=False, sort_keys=True)
    text = f"{value:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def compact(value):
    """A parameter value on one line: numbers as number(), lists in
    brackets, objects as key=value."""
    if isinstance(value, list):
        return "[" + " ".join(compact(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + " ".join(f"{k}={compact(v)}" for k, v in sorted(value.items())) + "}"
    if isinstance(value, str):
        return value
    return number(value)


class Labels:
    """Record ids are random; the goldens name each dimension d1, d2, ... in
    the order of the dimension list."""

    def __init__(self, ids):
        self.names = {i: f"d{n}" for n, i in enumerate(ids, 1)}

    def __call__(self, text):
        def name(match):
            key = match.group(0).strip("{}")
            return self.names.get(key, "d?")

        return UUID.sub(name, text)


def run_session(program, step, work):
    dims = work / "dimensions.json"
    dxf = work / "drawing.dxf"
    lines = ["list", "describe features"] + PLAN_COMMANDS + [
        "dimensions list",
        f"dimension export json {dims}",
        "dimension validate",
        "drawing report json",
        f"drawing export dxf {dxf}",
    ]
    env = dict(os.environ)
    # Default settings, English replies and exact hidden-line removal without
    # a time budget: the same text on any machine, however loaded.
    env["XDG_CONFIG_HOME"] = str(work / "config")
    env["HOME"] = str(work / "home")
    env["LANG"] = env["LC_ALL"] = "C.UTF-8"
    env["VELTO_UI_LANGUAGE"] = "en"
    env["VELTO_EXACT_PROJECTION_BUDGET"] = "inf"
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    (work / "home").mkdir()
    done = subprocess.run(
        [str(program), str(step)],
        input="\n".join(lines) + "\n",
        capture_output=True,
        text=True,
        env=env,
        timeout=SESSION_TIMEOUT_S,
        cwd=work,
    )
    if done.returncode != 0:
        raise RuntimeError(f"{program} ended with {done.returncode} on {step.name}:\n{done.stderr[-4000:]}")
    replies = done.stdout.split("\n%%\n")
    if len(replies) != len(lines) + 1 or replies[-1] != "":
        raise RuntimeError(f"{len(replies) - 1} replies to {len(lines)} lines on {step.name}:\n{done.stderr[-4000:]}")
    return dict(zip(lines, replies)), lines, dims, dxf


def feature_section(reply):
    out = ["## features"]
    for part in json.loads(reply)["parts"]:
        axis = part.get("mainAxis", {})
        overall = part.get("overall", {})
        head = f"part {part['id']} {part.get('archetype', '?')}"
        if axis:
            head += " axis " + compact(axis.get("axis", axis))
        if overall:
            head += " overall " + " ".join(f"{k}={number(v)}" for k, v in sorted(overall.items()))
        out.append(head)
        for f in part.get("features", []):
            params = [f"{k}={compact(v)}" for k, v in sorted(f.items()) if k not in ("id", "kind", "faces", "edges")]
            counts = []
            if f.get("faces"):
                counts.append(f"faces={len(f['faces'])}")
            if f.get("edges"):
                counts.append(f"edges={len(f['edges'])}")
            out.append("  " + " ".join([f["id"], f["kind"]] + params + counts))
    return out


def plan_section(replies, label):
    out = ["## plans"]
    for command in PLAN_COMMANDS:
        reply = replies[command]
        # A plan reply is a JSON object, sometimes followed by warnings.
        try:
            plan, end = json.JSONDecoder().raw_decode(reply)
        except ValueError:
            plan, end = None, 0
        out.append(f"> {command}")
        if isinstance(plan, dict) and "items" in plan:
            out.append(f"  success {json.dumps(plan.get('success'))}" + (f": {plan['error']}" if plan.get("error") else ""))
            for item in plan["items"]:
                keys = ",".join(item.get("intentKeys", [])) or item.get("feature", "")
                state = "ok" if item.get("success") else "failed: " + item.get("error", "")
                made = " ".join(label(d) for d in item.get("dimensions", []))
                out.append(f"  {keys} {state}" + (f" [{made}]" if made else ""))
            rest = reply[end:].strip()
            if rest:
                out.extend("  " + line for line in label(rest).splitlines())
        else:
            out.extend("  " + line for line in label(reply).splitlines())
    return out


def dimension_section(listing, exported, label):
    """Every dimension: kind, value, references, the view it is drawn in."""
    out = ["## dimensions"]
    records = json.loads(exported.read_text())["dimensions"] if exported.exists() else []
    rows = listing.splitlines() if records else []
    if len(rows) != len(records):
        raise RuntimeError(f"the list shows {len(rows)} dimensions, the export {len(records)}")
    for record, row in zip(records, rows):
        # "<id>  <kind>  <value>  <part>  <visible>  <view> [@(x, y, z)] [pinned]"
        view = row.split("  ")[-1]
        pinned = view.endswith(" pinned")
        view = view.split(" @")[0].removesuffix(" pinned")
        text = record["formatted"].replace("\n", " / ")
        line = (
            f"{label(record['id'])} {record['type']} {number(record['value'])} \"{text}\""
            f" {' '.join(record['references'])} view {view}"
        )
        if record.get("groupType", "none") != "none":
            line += f" group {record['groupType']}:{label(record['groupId'])}:{record['groupOrder']}"
        if record.get("state") != "valid":
            line += f" state {record['state']}"
        out.append(line + (" pinned" if pinned else ""))
    return out


def features_by_part(audited, parts):
    """The audit lists the features of every part one after the other, in
    part order, each part's own followed by its profile when it has one;
    walked the same way, each entry finds its part. None when they do not
    line up."""
    groups = []
    at = 0

    # The audit names a feature by its own id or by "<part>/<id>"; the
    # listing under its part shows the feature's own id.
    def take(part_id, feature_id):
        nonlocal at
        if at >= len(audited):
            return None
        entry = audited[at]
        if entry.get("id") not in (feature_id, f"{part_id}/{feature_id}"):
            return None
        at += 1
        return dict(entry, id=feature_id)

    for part in parts:
        mine = []
        features = part.get("features", [])
        for n, feature in enumerate(features):
            entry = take(part["id"], feature["id"])
            if entry is None and n == 0:
                break
            if entry is None:
                return None
            mine.append(entry)
        if features and not mine:
            # A part the audit leaves out: a loose shell or wireframe beside
            # the solids is no part of the model.
            continue
        profile = take(part["id"], "profile")
        if profile is not None:
            mine.append(profile)
        groups.append((part["id"], mine))
    return groups if at == len(audited) else None


def audit_section(reply, described, label):
    audit = json.loads(reply)
    out = ["## audit", f"complete {json.dumps(audit.get('complete'))}"]
    audited = audit.get("features", [])
    groups = features_by_part(audited, json.loads(described)["parts"]) or [("(parts unknown)", audited)]
    for part, features in groups:
        if not features:
            continue
        out.append(f"part {part}")
        for f in features:
            slots = [f"{k}={compact(v)}" for k, v in sorted(f.items()) if k not in ("id", "kind")]
            out.append("  " + " ".join([f["id"], f["kind"]] + slots))
    for key in ("missing", "redundant"):
        for entry in audit.get(key, []):
            out.append(f"{key}: {label(compact(entry))}")
    for issue in audit.get("issues", []):
        related = f" (with {label(issue['related'])})" if issue.get("related") else ""
        out.append(f"issue {label(issue.get('dimension', ''))} {issue.get('kind')}{related}: {issue.get('message')}")
    layout = audit.get("layout", {})
    if layout:
        out.append("layout " + label(compact(layout)))
    return out


def drawing_section(reply, label):
    report = json.loads(reply)
    out = ["## drawing"]
    if not report.get("success"):
        return out + [f"failed: {report.get('error', '')}"]
    layout = report["layout"]
    sheet = layout["sheet"]
    out.append(
        f"sheet {sheet['paperSize']} {sheet['orientation']} scale {layout['scale']['label']}"
        f" {layout['standard']['id']} fit {layout['fitStatus']}"
    )
    for view in layout.get("views", []):
        model = view["modelBounds"]
        placed = view["sheetBoundsMm"]
        fold = f" folded from {view['foldParentId']}" if view.get("foldParentId") else ""
        out.append(
            f"view {view['id']}{fold}: model {number(model['width'])} x {number(model['height'])},"
            f" on sheet at ({placed['x']:.1f}, {placed['y']:.1f}) size {placed['width']:.1f} x {placed['height']:.1f}"
        )
    projected = report["projectedDimensions"]
    out.append(f"projected {projected['projectedCount']}, omitted {projected['omittedCount']}")
    per_view = {}
    for d in projected.get("dimensions", []):
        if d.get("status") == "projected":
            per_view.setdefault(d.get("viewId", ""), []).append(label(d["sourceDimensionId"]))
        else:
            reasons = {k: v for k, v in d.items() if isinstance(v, str) and k not in ("sourceDimensionId", "modelUnit")}
            out.append(f"omitted {label(d.get('sourceDimensionId', ''))}: {compact(reasons)}")
    for view, names in sorted(per_view.items()):
        out.append(f"  in {view}: {' '.join(names)}")
    solver = projected.get("solver", {})
    counts = {k: v for k, v in sorted(solver.items()) if isinstance(v, int) and v}
    if counts:
        out.append("solver " + compact(counts))
    for c in solver.get("collisions", []):
        out.append("  " + label(compact(c)))
    for w in report.get("warnings", []):
        out.append(f"warning {label(w)}")
    return out


def dxf_section(reply, path):
    out = ["## dxf"]
    if not reply.startswith("Exported"):
        return out + [reply]
    import ezdxf  # Debian's python3-ezdxf

    doc = ezdxf.readfile(str(path))
    errors = doc.audit().errors
    out.append(f"audit errors {len(errors)}")
    counts = {}
    # The views' lines shorter than 0.1 mm: short edges, or a straight stretch
    # drawn as a string of specks.
    short = 0
    for e in doc.modelspace():
        key = f"{e.dxf.layer}/{e.dxftype()}"
        counts[key] = counts.get(key, 0) + 1
        if e.dxftype() == "LINE" and e.dxf.layer in ("Visible", "Hidden"):
            short += (e.dxf.end - e.dxf.start).magnitude < 0.1
    out.extend(f"{key} {count}" for key, count in sorted(counts.items()))
    out.append(f"view LINEs under 0.1 mm {short}")
    return out


def golden_text(program, step):
    with tempfile.TemporaryDirectory(prefix="velto-golden-") as folder:
        work = pathlib.Path(folder)
        replies, lines, dims, dxf = run_session(program, step, work)
        records = json.loads(dims.read_text())["dimensions"] if dims.exists() else []
        label = Labels([r["id"] for r in records])
        out = [f"# {step.name}", "## parts"] + replies["list"].splitlines()
        out += feature_section(replies["describe features"])
        out += plan_section(replies, label)
        out += dimension_section(replies["dimensions list"], dims, label)
        out += audit_section(replies["dimension validate"], replies["describe features"], label)
        out += drawing_section(replies["drawing report json"], label)
        out += dxf_section(replies[lines[-1]], dxf)
        return "\n".join(out) + "\n"


def default_program():
    found = sorted((ROOT / "build" / "test").rglob("velto-headless"))
    return next((p for p in found if p.is_file() and os.access(p, os.X_OK)), None)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", type=pathlib.Path, help="the velto-headless program")
    parser.add_argument("--accept", action="store_true", help="write the new texts over the golden files")
    parser.add_argument("--step-file", type=pathlib.Path, help="one real STEP file, by its path")
    parser.add_argument("files", nargs="*", help="STEP file names (default: every file)")
    args = parser.parse_args()
    step_dir = STEP_DIR
    if args.step_file:
        step_dir = args.step_file.resolve().parent
        args.files = [args.step_file.name]

    program = (args.program or default_program() or pathlib.Path("")).resolve()
    if not program.is_file():
        sys.exit("no velto-headless program: build it or pass --program")
    if not step_dir.is_dir():
        print(f"no real STEP files at {step_dir}: nothing to compare")
        sys.exit(SKIPPED)
    names = args.files or sorted(p.name for p in step_dir.iterdir() if p.suffix.lower() in (".step", ".stp"))
    missing = [name for name in names if not (step_dir / name).is_file()]
    if missing:
        print(f"not among the real STEP files: {' '.join(missing)}")
        sys.exit(SKIPPED)

    changed = False
    for name in names:
        step = step_dir / name
        golden = GOLDEN_DIR / f"{name}.txt"
        actual = golden_text(program, step)
        expected = golden.read_text() if golden.exists() else ""
        if actual == expected:
            print(f"{name}: same as its golden file")
            continue
        changed = True
        sys.stdout.writelines(
            difflib.unified_diff(
                expected.splitlines(keepends=True),
                actual.splitlines(keepends=True),
                f"golden/{golden.name}",
                f"now/{golden.name}",
            )
        )
        if args.accept:
            GOLDEN_DIR.mkdir(parents=True, exist_ok=True)
            golden.write_text(actual)
            print(f"{name}: golden file written")
    if changed and not args.accept:
        print("The results differ from the golden files. Check the difference against the model;")
        print("when the new results are right, run scripts/real_file_goldens.py --accept and commit them.")
        sys.exit(1)


if __name__ == "__main__":
    main()
