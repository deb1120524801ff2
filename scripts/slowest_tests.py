#!/usr/bin/env python3
"""Prints the slowest test cases from GoogleTest's JSON reports.

Usage: slowest_tests.py <folder of *.json reports> [count]
"""
import json
import pathlib
import sys


def main():
    folder = pathlib.Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    cases = []
    for report in sorted(folder.glob("*.json")):
        try:
            data = json.loads(report.read_text())
        except (OSError, ValueError):
            continue
        for suite in data.get("testsuites", []):
            for case in suite.get("testsuite", []):
                seconds = float(str(case.get("time", "0s")).rstrip("s") or 0)
                cases.append((seconds, report.stem, f"{suite.get('name')}.{case.get('name')}"))
    if not cases:
        print("No test case times (a test program that crashes writes none).")
        return
    cases.sort(reverse=True)
    print(f"Slowest {min(count, len(cases))} of {len(cases)} test cases:")
    for seconds, program, name in cases[:count]:
        print(f"  {seconds:8.2f} s  {program}  {name}")


if __name__ == "__main__":
    main()
