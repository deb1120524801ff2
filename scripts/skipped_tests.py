#!/usr/bin/env python3
"""Tells which test cases were skipped for want of the shared test files.

Usage: skipped_tests.py <folder of GoogleTest *.json reports>

A case that needs the real STEP files skips when they are missing and records
why under the property "needs_shared_files" (tests/support/TestData.h); this
prints each such reason once with the cases it skipped, and counts the cases
skipped for other reasons (pictures taken only on request and the like).
"""
import json
import pathlib
import sys

PROPERTY = "needs_shared_files"


def main():
    folder = pathlib.Path(sys.argv[1])
    by_reason = {}
    others = 0
    for report in sorted(folder.glob("*.json")):
        try:
            data = json.loads(report.read_text())
        except (OSError, ValueError):
            continue
        for suite in data.get("testsuites", []):
            for case in suite.get("testsuite", []):
                if case.get("result") != "SKIPPED":
                    continue
                reason = case.get(PROPERTY)
                if reason:
                    name = f"{report.stem}  {suite.get('name')}.{case.get('name')}"
                    by_reason.setdefault(reason, []).append(name)
                else:
                    others += 1
    for reason, cases in sorted(by_reason.items()):
        print(f"Skipped {len(cases)} test cases: {reason}")
        for name in cases:
            print(f"  {name}")
    if others:
        print(f"Skipped {others} further test cases that run only on request.")


if __name__ == "__main__":
    main()
