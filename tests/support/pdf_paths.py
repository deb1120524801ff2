"""Reads the paths of a PDF file's content streams without the program that
wrote it: counts the path operators "m" (move to), "l" (line to), "c" (Bezier
curve to) and "re" (rectangle), and lists every Bezier curve as its four
points (start, two controls, end) in the page's own space (points, y up),
through the transformations ("cm", "q", "Q") in force where it is drawn.
Prints one JSON object: the counts, "curves" and "mediaBox".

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


def multiply(m, n):
    """The matrix m followed by n, both [a b c d e f] as PDF writes them."""
    a, b, c, d, e, f = m
    p, q, r, s, t, u = n
    return [a * p + b * r, a * q + b * s, c * p + d * r, c * q + d * s, e * p + f * r + t, e * q + f * s + u]


def apply(m, x, y):
    return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]]


def number(token):
    try:
        return float(token)
    except ValueError:
        return None


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    counts = {"m": 0, "l": 0, "c": 0, "re": 0}
    curves = []
    box = re.search(rb"/MediaBox\s*\[\s*([-0-9.\s]+)\]", data)
    media = [float(v) for v in box.group(1).split()] if box else []
    for content in streams(data):
        # Strings and hex strings hold text, not operators.
        content = re.sub(rb"\((?:\\.|[^\\)])*\)|<[0-9A-Fa-f\s]*>", b" ", content)
        ctm = [1.0, 0.0, 0.0, 1.0, 0.0, 0.0]
        saved = []
        operands = []
        current = None
        subpath = None
        for token in content.split():
            value = number(token)
            if value is not None:
                operands.append(value)
                continue
            key = token.decode("latin-1")
            if key in counts:
                counts[key] += 1
            if key == "q":
                saved.append(ctm)
            elif key == "Q" and saved:
                ctm = saved.pop()
            elif key == "cm" and len(operands) >= 6:
                ctm = multiply(operands[-6:], ctm)
            elif key == "m" and len(operands) >= 2:
                current = subpath = apply(ctm, *operands[-2:])
            elif key == "l" and len(operands) >= 2:
                current = apply(ctm, *operands[-2:])
            elif key == "c" and len(operands) >= 6:
                o = operands[-6:]
                points = [apply(ctm, o[0], o[1]), apply(ctm, o[2], o[3]), apply(ctm, o[4], o[5])]
                if current is not None:
                    curves.append(current + points[0] + points[1] + points[2])
                current = points[2]
            elif key == "re" and len(operands) >= 4:
                current = subpath = apply(ctm, *operands[-4:-2])
            elif key == "h":
                current = subpath
            operands = []
    counts["curves"] = curves
    counts["mediaBox"] = media
    print(json.dumps(counts))


main(sys.argv[1])
