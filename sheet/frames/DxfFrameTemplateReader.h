#pragma once

#include "sheet/SketchEntity.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace velto {

struct DxfFrameReadOptions {
    double unitScale = 1.0; // applied to coordinates, radii and text heights; <= 1e-9 acts as 1
    // 0 and 2: stretch onto targetRect with y flipped; 1: flip y only;
    // 3: centre on targetRect with y flipped, unscaled.
    int fitMode = 0;
    QRectF targetRect; // not valid: the bounds of the read geometry
    QString source; // empty: "frame-template"
    QString groupId; // empty: "dxf:<new uuid>", one per read
    bool includeText = true; // TEXT and MTEXT
    double arcToleranceMm = 0.25; // chord deviation of arc segments; at least 0.05
    // Entities the read may hold at once, in block definitions and on the
    // sheet together, and (four times as many) the block copies and entity
    // copies it may make while expanding references; past either the rest is
    // left out with a message. A small hostile file could otherwise ask for
    // billions. A real frame (border, zones, title block, logo) holds a few
    // thousand; every entity held is drawn at each repaint of the sheet, so
    // the cap keeps the worst template a second's work.
    std::size_t maxEntities = 20000;
};

struct DxfFrameReadResult {
    std::vector<SketchEntity> entities; // after fitting, in the file's order
    QRectF sourceBounds; // before fitting (drawing units x unitScale, y up); null without entities
    QRectF fittedBounds; // after fitting (sheet mm); null without entities
    int lineCount = 0; // lines, arc and bulge segments
    int circleCount = 0;
    int textCount = 0;
    int skippedCount = 0; // entities of unsupported types
    QStringList messages;
};

// Reads the 2D geometry of a frame template into sketch entities fitted onto
// the sheet: LINE, CIRCLE, ARC (as segments), LWPOLYLINE and POLYLINE (bulges
// as arc segments), TEXT (at the start of its base line, worked out from the
// alignment point of aligned texts) and MTEXT (plain text). Entities inside
// block definitions are drawn only where an INSERT places them. Geometry
// farther than 1e9 from the origin (after the unit scale and the inserts'
// transforms) is left out with a message, so that fitting never meets
// infinite bounds. True when the file could be read, whatever was
// converted; false with `error` set when it does not exist, cannot be read,
// is not a regular file or declares more items than it holds.
bool readDxfFrameTemplate(
    const QString& path, const DxfFrameReadOptions& options, DxfFrameReadResult& result, QString& error);

// The group id a read gives its entities.
QString frameGroupId(const DxfFrameReadOptions& options);

// Points of an arc (radians, counter-clockwise from a0 to a1) approximated
// within the options' tolerance: 4 to 96 segments.
std::vector<QPointF> arcPoints(const QPointF& centre, double radius, double a0, double a1, double toleranceMm);

// Points of a polyline segment with a bulge, from p to q.
std::vector<QPointF> bulgePoints(const QPointF& p, const QPointF& q, double bulge, double toleranceMm);

} // namespace velto
