"""Reads the JSON reports GoogleTest writes, one per test program."""
import json
import pathlib


def test_cases(folder):
    """Yields (program, suite name, case) for every case of every readable
    report in `folder`; a program that crashed wrote none or half of one,
    which is passed over."""
    for report in sorted(pathlib.Path(folder).glob("*.json")):
        try:
            data = json.loads(report.read_text())
        except (OSError, ValueError):
            continue
        for suite in data.get("testsuites", []):
            for case in suite.get("testsuite", []):
                yield report.stem, suite.get("name"), case
