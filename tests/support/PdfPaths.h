#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>

namespace velto::test {

// The paths of a PDF's content streams, read by pdf_paths.py without the
// program that wrote the file: how many path operators there are (moves,
// straight lines, Bezier curves and rectangles) and every Bezier curve as
// its start, two control points and end, in the page's own space (points,
// y up). `error` is set when the script could not run.
struct PdfPaths {
    QString error;
    int moves = 0;
    int lines = 0;
    int curves = 0;
    int rectangles = 0;
    QList<std::array<QPointF, 4>> cubics;
    QRectF mediaBox;

    // A point of the page in millimetres from its top-left corner, y down,
    // as the sheet measures.
    QPointF toSheetMm(const QPointF& pagePoint) const;
};

PdfPaths readPdfPaths(const QString& path);

} // namespace velto::test
