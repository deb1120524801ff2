#!/usr/bin/env python3
"""Prints the slowest test cases from GoogleTest's JSON reports.

Usage: slowest_tests.py <folder of *.json reports> [count]
"""
import sys

from test_reports import test_cases


def main():
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    cases = []
    for program, suite, case in test_cases(sys.argv[1]):
        seconds = float(str(case.get("time", "0s")).rstrip("s") or 0)
        cases.append((seconds, program, f"{suite}.{case.get('name')}"))
    if not cases:
        print("No test case times (a test program that crashes writes none).")
        return
    cases.sort(reverse=True)
    print(f"Slowest {min(count, len(cases))} of {len(cases)} test cases:")
    for seconds, program, name in cases[:count]:
        print(f"  {seconds:8.2f} s  {program}  {name}")


if __name__ == "__main__":
    main()
