#!/usr/bin/env python3
"""Tells which test cases were skipped for want of the shared test files.

Usage: skipped_tests.py <folder of GoogleTest *.json reports>

A case that needs the real STEP files skips when they are missing and records
why under the property "needs_shared_files" (tests/support/TestData.h); this
prints each such reason once with the cases it skipped, and counts the cases
skipped for other reasons (pictures taken only on request and the like).
"""
import sys

from test_reports import test_cases

PROPERTY = "needs_shared_files"


def main():
    by_reason = {}
    others = 0
    for program, suite, case in test_cases(sys.argv[1]):
        if case.get("result") != "SKIPPED":
            continue
        reason = case.get(PROPERTY)
        if reason:
            by_reason.setdefault(reason, []).append(f"{program}  {suite}.{case.get('name')}")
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
