"""Counts the path operators of a PDF file's content streams, read without
the program that wrote it: "m" (move to), "l" (line to), "c" (Bezier curve
to) and "re" (rectangle), printed as one JSON object.

    pdf_paths.py FILE
"""
import json
import re
import sys
import zlib


def streams(data):
    """The content streams: those whose dictionary says nothing more than
    their length and filter (fonts and images say what they are)."""
    for match in re.finditer(rb"stream\r?\n", data):
        if data[match.start() - 3:match.start()] == b"end":
            continue
        opened = data.rfind(b"obj", 0, match.start())
        dictionary = data[opened:match.start()]
        if b"/Length1" in dictionary or b"/Subtype" in dictionary or b"/Type" in dictionary:
            continue
        start = match.end()
        end = data.find(b"endstream", start)
        if end < 0:
            continue
        raw = data[start:end].rstrip(b"\r\n")
        try:
            yield zlib.decompress(raw)
        except zlib.error:
            yield raw


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    counts = {"m": 0, "l": 0, "c": 0, "re": 0}
    for content in streams(data):
        # Strings and hex strings hold text, not operators.
        content = re.sub(rb"\((?:\\.|[^\\)])*\)|<[0-9A-Fa-f\s]*>", b" ", content)
        for token in content.split():
            key = token.decode("latin-1")
            if key in counts:
                counts[key] += 1
    print(json.dumps(counts))


main(sys.argv[1])
