#pragma once

#include <QString>

namespace velto::test {

// How many path operators a PDF's content streams hold, counted by
// pdf_paths.py without the program that wrote the file: moves, straight
// lines, Bezier curves and rectangles. `error` is set when the script could
// not run.
struct PdfPathCounts {
    QString error;
    int moves = 0;
    int lines = 0;
    int curves = 0;
    int rectangles = 0;
};

PdfPathCounts countPdfPaths(const QString& path);

} // namespace velto::test
