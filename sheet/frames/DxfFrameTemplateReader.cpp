/*
 * Turns a DXF drawing into a flat list of lines, circles and texts fitted to a target rectangle of
 * the sheet. The library parses the file and calls an adapter for each item. The adapter flattens
 * arcs and polylines into lines, stores block contents by name and expands block references
 * through transforms, under limits on depth, copies and held entities. Its results stay in the
 * drawing's y-up axes, times the unit scale; a second step maps them to the sheet's y-down axes.
 * The order matters: file checks, library read, the adapter's finish(), then the fit.
 */
#include "sheet/frames/DxfFrameTemplateReader.h"

#include "sheet/dxf/DxfText.h"
#include "sheet/frames/DxfDeclaredCounts.h"

#include <QFile>
#include <QFileInfo>
#include <QTransform>
#include <QUuid>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace velto {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Past these, references (nested or arrayed blocks) are not expanded
// further: a small hostile file could otherwise ask for billions of copies.
// The read's entity cap (in the options) bounds what is held, and four times
// that the copies made while expanding.
constexpr int kMaxBlockDepth = 16;
constexpr std::int64_t kMaxArrayCopies = 10000;
constexpr std::size_t kExpansionStepsPerEntity = 4;
// A sheet is at most a metre or so; a coordinate beyond this, in any unit,
// is a broken or hostile file, and spans of such points overflow the fit.
constexpr double kMaxCoordinate = 1e9;
// The width of a text without a font: a typical CAD font's average
// character is about 0.6 of the text height.
constexpr double kCharacterWidth = 0.6;

// Rejects both NaN and infinity, which coordinates from the file or an overflowing product can
// yield.
bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool pointInRange(const QPointF& p)
{
    return std::abs(p.x()) <= kMaxCoordinate && std::abs(p.y()) <= kMaxCoordinate;
}

// The object coordinate system of an entity: its 2D points mapped into the
// world's XY plane (z dropped).
struct Ocs {
    // While this is true the axes below are not consulted, so plain entities keep their exact
    // coordinates.
    bool identity = true;
    // ax and ay are the world directions of the entity's own x and y axes, both of unit length.
    double ax[3] { 1, 0, 0 };
    double ay[3] { 0, 1, 0 };

    QPointF toWorld(double x, double y) const
    {
        if (identity)
            return { x, y };
        return { x * ax[0] + y * ay[0], x * ax[1] + y * ay[1] };
    }
};

// Derives the axes from the extrusion direction. A missing, zero-length or non-finite direction
// gives the identity. Example: direction (0, 0, -1) gives ax = (-1, 0, 0) and ay = (0, 1, 0), so a
// point (3, 2) lands at (-3, 2), the mirror image seen from behind.
Ocs ocsOf(const DL_Extrusion* extrusion)
{
    Ocs ocs;
    if (!extrusion)
        return ocs;
    const double* n = extrusion->getDirection();
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!std::isfinite(length) || length < 1e-12)
        return ocs;
    const double nz[3] { n[0] / length, n[1] / length, n[2] / length };
    // A normal along +Z needs no mapping. One along -Z must go on, as it mirrors x.
    if (std::abs(nz[0]) < 1e-12 && std::abs(nz[1]) < 1e-12 && nz[2] > 0.0)
        return ocs;
    // This limit belongs to DXF's arbitrary axis rule. With another value, normals near the Z axis
    // would get other axes than those the entity's coordinates were written in.
    const double limit = 1.0 / 64.0;
    double x[3];
    if (std::abs(nz[0]) < limit && std::abs(nz[1]) < limit) {
        x[0] = nz[2]; // (0, 1, 0) x N
        x[1] = 0.0;
        x[2] = -nz[0];
    } else {
        x[0] = -nz[1]; // (0, 0, 1) x N
        x[1] = nz[0];
        x[2] = 0.0;
    }
    // Never zero: the first branch has nz[2] close to 1 or -1, and in the second nz[0] or nz[1] is
    // at least 1/64 in size.
    const double lx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (double& c : x)
        c /= lx;
    ocs.identity = false;
    std::copy(x, x + 3, ocs.ax);
    // ay is N x ax, which completes a right-handed system; both factors are unit vectors at right
    // angles, so it needs no normalizing.
    ocs.ay[0] = nz[1] * x[2] - nz[2] * x[1];
    ocs.ay[1] = nz[2] * x[0] - nz[0] * x[2];
    ocs.ay[2] = nz[0] * x[1] - nz[1] * x[0];
    return ocs;
}

// One block reference. It holds the block's name, not a pointer, because the block may be defined
// later in the file. The insertion point is already in world axes but not yet multiplied by the
// unit scale.
struct InsertRef {
    std::string name;
    QPointF insertion;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double angleDeg = 0.0;
    int columns = 1;
    int rows = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
};

// A block's content as read, in its own coordinates and without the unit scale. Nested references
// stay unexpanded here and are resolved anew for each copy placed.
struct BlockDefinition {
    QPointF base;
    std::vector<SketchEntity> entities;
    std::vector<InsertRef> inserts;
    int skipped = 0;
};

// A polyline being collected. Its attributes and axes are captured at the start, since by the time
// it is flushed the library may already report those of the next entity.
struct PendingPolyline {
    DL_Attributes attributes;
    Ocs ocs;
    bool closed = false;
    std::vector<std::pair<QPointF, double>> vertices; // OCS point and bulge
};

// Receives the library's callbacks. Use one instance per read: pass it to DL_Dxf::in, call
// finish(), then take the public results. It keeps a reference to the options, which must outlive
// it.
class DxfReadAdapter : public DL_CreationAdapter {
public:
    DxfReadAdapter(
        const DxfFrameReadOptions& options, const QString& sourceTag, const QString& groupId, const QString& sourcePath)
        : m_options(options)
        , m_sourceTag(sourceTag)
        , m_groupId(groupId)
        , m_sourcePath(sourcePath)
        , m_scale(options.unitScale > 1e-9 ? options.unitScale : 1.0)
        , m_tolerance(std::max(options.arcToleranceMm, 0.05))
        , m_maxSteps(options.maxEntities * kExpansionStepsPerEntity)
    {
    }

    // Entity callbacks.
    void addLine(const DL_LineData& d) override
    {
        // The entity before this one may be a polyline still waiting for vertices; flushing first
        // keeps the drawing order.
        flushPolyline();
        SketchEntity e = newEntity(SketchEntityKind::Line);
        e.a = { d.x1, d.y1 };
        e.b = { d.x2, d.y2 };
        put(std::move(e));
    }

    void addCircle(const DL_CircleData& d) override
    {
        flushPolyline();
        SketchEntity e = newEntity(SketchEntityKind::Circle);
        e.a = ocsOf(getExtrusion()).toWorld(d.cx, d.cy);
        e.radius = std::abs(d.radius);
        put(std::move(e));
    }

    void addArc(const DL_ArcData& d) override
    {
        flushPolyline();
        const Ocs ocs = ocsOf(getExtrusion());
        // The arc is flattened in its own axes and the points are mapped afterwards, so a mirrored
        // extrusion needs no change to the angles. The file's degrees become radians here.
        const std::vector<QPointF> points = arcPoints(
            { d.cx, d.cy }, std::abs(d.radius), d.angle1 * kPi / 180.0, d.angle2 * kPi / 180.0, rawTolerance());
        putSegments(points, ocs, getAttributes());
    }

    void addPolyline(const DL_PolylineData& d) override
    {
        flushPolyline();
        // Bit 1 of the flags marks a closed polyline. The vertices arrive through addVertex.
        m_polyline = PendingPolyline { getAttributes(), ocsOf(getExtrusion()), (d.flags & 1) != 0, {} };
    }

    void addVertex(const DL_VertexData& d) override
    {
        if (m_polyline)
            m_polyline->vertices.emplace_back(QPointF(d.x, d.y), d.bulge);
    }

    void endSequence() override { flushPolyline(); }

    void addText(const DL_TextData& d) override
    {
        flushPolyline();
        if (!m_options.includeText)
            return;
        // Justification is computed in the text's own axes, and the resulting start point is
        // mapped to the world last.
        const Ocs ocs = ocsOf(getExtrusion());
        const QString text = decodeDxfString(d.text);
        const double height = d.height;
        QPointF start(d.ipx, d.ipy);
        const bool aligned = d.hJustification != 0 || d.vJustification != 0;
        // Aligned and fitted texts (3, 5) run from the insertion point to
        // the alignment point; the others hang from the alignment point.
        if (aligned && d.hJustification != 3 && d.hJustification != 5) {
            // Estimated width, used to step back from the alignment point to the start of the
            // text. Example: height 5, four characters and no width factor give 0.6 * 5 * 4 = 12,
            // so a centred text starts 6 to the left.
            const double width = kCharacterWidth * std::abs(height) * (d.xScaleFactor > 0.0 ? d.xScaleFactor : 1.0)
                * static_cast<double>(text.size());
            double dx = 0.0;
            if (d.hJustification == 1 || d.hJustification == 4)
                dx = -width / 2.0;
            else if (d.hJustification == 2)
                dx = -width;
            // Step down from the alignment point to the base line: half the height for middle, the
            // whole height for top. Base line and bottom alignment take no step.
            double dy = 0.0;
            if (d.hJustification == 4 || d.vJustification == 2)
                dy = -height / 2.0;
            else if (d.vJustification == 3)
                dy = -height;
            // The offsets run along and across the text, so they are turned by its angle before
            // being added to the alignment point.
            const double angle = d.angle * kPi / 180.0;
            start = QPointF(d.apx + dx * std::cos(angle) - dy * std::sin(angle),
                d.apy + dx * std::sin(angle) + dy * std::cos(angle));
        }
        putText(ocs.toWorld(start.x(), start.y()), text, height);
    }

    // A long text arrives in pieces ahead of its addMText call, which joins them in order and adds
    // its own part at the end.
    void addMTextChunk(const std::string& text) override { m_mtextChunks += text; }

    void addMText(const DL_MTextData& d) override
    {
        flushPolyline();
        const std::string raw = m_mtextChunks + d.text;
        // Cleared before the option is tested; otherwise the pieces of a text left out would pile
        // up and leak into a later one.
        m_mtextChunks.clear();
        if (!m_options.includeText)
            return;
        const QString text = plainMText(decodeDxfString(raw));
        const double h = d.height;
        // The attachment point says where the text block hangs from the
        // insertion point; the entity wants the start of the first base line.
        const int attachment = std::clamp(d.attachmentPoint, 1, 9);
        // Attachment points count 1 to 9 in rows from the top left: 1 is top left, 5 the middle, 9
        // bottom right. Out-of-range values were clamped above.
        const int column = (attachment - 1) % 3;
        const int row = (attachment - 1) / 3;
        const QStringList lines = text.split(QLatin1Char('\n'));
        qsizetype longest = 0;
        for (const QString& line : lines)
            longest = std::max(longest, line.size());
        const double width = kCharacterWidth * std::abs(h) * static_cast<double>(longest);
        // Distance between base lines: 5/3 of the height, times the entity's factor when that is
        // positive.
        const double spacing = 5.0 / 3.0 * h * (d.lineSpacingFactor > 0.0 ? d.lineSpacingFactor : 1.0);
        // Height from the top of the first line to the last base line. Example: height 3 and two
        // lines give a spacing of 5 and a block height of 8. Attached at its middle, dy = 8 / 2 -
        // 3 = 1, so the base lines lie 1 above and 4 below the insertion point.
        const double blockHeight = h + spacing * static_cast<double>(lines.size() - 1);
        const double dx = column == 0 ? 0.0 : column == 1 ? -width / 2.0 : -width;
        const double dy = row == 0 ? -h : row == 1 ? blockHeight / 2.0 - h : blockHeight - h;
        double angle = d.angle * kPi / 180.0;
        // A direction vector, if there is one, takes precedence over the angle.
        if (std::abs(d.dirx) + std::abs(d.diry) > 1e-12)
            angle = std::atan2(d.diry, d.dirx);
        const QPointF start(
            d.ipx + dx * std::cos(angle) - dy * std::sin(angle), d.ipy + dx * std::sin(angle) + dy * std::cos(angle));
        putText(start, text, h);
    }

    void addInsert(const DL_InsertData& d) override
    {
        flushPolyline();
        InsertRef ref;
        ref.name = d.name;
        ref.insertion = ocsOf(getExtrusion()).toWorld(d.ipx, d.ipy);
        ref.scaleX = d.sx;
        ref.scaleY = d.sy;
        ref.angleDeg = d.angle;
        // At least one column and one row: expand() divides by the column count, and a plain
        // reference must still yield one copy.
        ref.columns = std::max(1, d.cols);
        ref.rows = std::max(1, d.rows);
        ref.columnSpacing = d.colSp;
        ref.rowSpacing = d.rowSp;
        // Inside a block the reference is only recorded. On the sheet it is expanded at once if
        // its block is known, and otherwise waits for finish().
        if (m_block) {
            m_block->inserts.push_back(ref);
        } else if (m_blocks.count(ref.name)) {
            expand(ref, QTransform(), 0);
        } else {
            m_pendingInserts.push_back(ref);
        }
    }

    void addBlock(const DL_BlockData& d) override
    {
        flushPolyline();
        // Lower case serves this comparison alone; blocks are stored and looked up under the name
        // exactly as the file gives it.
        const QString name = QString::fromStdString(d.name).toLower();
        // Model and paper space are drawn as they are.
        if (name.startsWith(QLatin1String("*model_space")) || name.startsWith(QLatin1String("*paper_space"))) {
            // With no current block, the content of these spaces goes straight to the sheet.
            m_block = nullptr;
            return;
        }
        BlockDefinition& block = m_blocks[d.name];
        // A second definition of the same name replaces the first instead of adding to it.
        block = BlockDefinition();
        block.base = QPointF(d.bpx, d.bpy);
        m_block = &block;
    }

    void endBlock() override
    {
        // Must come before the block is closed, or the block's last polyline would land on the
        // sheet.
        flushPolyline();
        m_block = nullptr;
    }

    // Unsupported entities are only counted, so that the result can tell how many were left out.
    void addPoint(const DL_PointData&) override { skip(); }
    void addXLine(const DL_XLineData&) override { skip(); }
    void addRay(const DL_RayData&) override { skip(); }
    void addEllipse(const DL_EllipseData&) override { skip(); }
    void addSpline(const DL_SplineData&) override { skip(); }
    void addTrace(const DL_TraceData&) override { skip(); }
    void add3dFace(const DL_3dFaceData&) override { skip(); }
    void addSolid(const DL_SolidData&) override { skip(); }
    void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { skip(); }
    void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override { skip(); }
    void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override { skip(); }
    void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override { skip(); }
    void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override { skip(); }
    void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override { skip(); }
    void addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) override { skip(); }
    void addLeader(const DL_LeaderData&) override { skip(); }
    void addHatch(const DL_HatchData&) override { skip(); }
    void addImage(const DL_ImageData&) override { skip(); }

    // Everything collected, with inserts met before their block expanded.
    void finish()
    {
        // The file may end on a polyline, with no further callback to flush it.
        flushPolyline();
        // By now the whole file is read, so a name still unknown has no definition and expand()
        // drops it.
        for (const InsertRef& ref : m_pendingInserts)
            expand(ref, QTransform(), 0);
        m_pendingInserts.clear();
    }

    std::vector<SketchEntity> entities;
    // Box of the emitted entities with y up: top() is the lowest y and bottom() the highest, which
    // the fit relies on when it flips the drawing.
    QRectF bounds;
    bool hasBounds = false;
    int lineCount = 0;
    int circleCount = 0;
    int textCount = 0;
    // Copies of a block count its skipped entities again: wider than int.
    std::int64_t skippedCount = 0;
    QStringList messages;

private:
    // Arcs are flattened in drawing units, before emitEntity applies the unit scale, so the
    // tolerance is divided by that scale.
    double rawTolerance() const { return m_tolerance / m_scale; }

    SketchEntity newEntity(SketchEntityKind kind)
    {
        SketchEntity e;
        e.id = newSketchEntityId();
        e.kind = static_cast<int>(kind);
        e.layerName = decodeDxfString(getAttributes().getLayer());
        e.source = m_sourceTag;
        e.groupId = m_groupId;
        e.sourcePath = m_sourcePath;
        // Locked under the tag that readDxfFrameTemplate uses when the options name no source;
        // another source tag leaves the entities unlocked.
        e.locked = m_sourceTag == QLatin1String("frame-template");
        return e;
    }

    void skip()
    {
        flushPolyline();
        // Inside a block the count stays with the block and is added once for each copy placed.
        if (m_block)
            ++m_block->skipped;
        else
            ++skippedCount;
    }

    void putText(const QPointF& start, const QString& text, double height)
    {
        SketchEntity e = newEntity(SketchEntityKind::Text);
        e.a = start;
        e.text = text;
        e.textProps.heightMm = height; // scaled, and defaulted, when emitted
        put(std::move(e));
    }

    void putSegments(const std::vector<QPointF>& points, const Ocs& ocs, const DL_Attributes& attributes)
    {
        for (std::size_t i = 1; i < points.size(); ++i) {
            SketchEntity e = newEntity(SketchEntityKind::Line);
            // newEntity took the layer of the library's current entity, which for a delayed
            // polyline can be the next one; the captured attributes put the right layer back.
            e.layerName = decodeDxfString(attributes.getLayer());
            e.a = ocs.toWorld(points[i - 1].x(), points[i - 1].y());
            e.b = ocs.toWorld(points[i].x(), points[i].y());
            put(std::move(e));
        }
    }

    // Turns the collected polyline into lines. Callbacks that begin another entity or end the
    // block call it, so a polyline needs no end marker of its own. Fewer than two vertices draw
    // nothing.
    void flushPolyline()
    {
        if (!m_polyline)
            return;
        const PendingPolyline polyline = std::move(*m_polyline);
        m_polyline.reset();
        const auto& v = polyline.vertices;
        const auto segment = [&](std::size_t i, std::size_t j) {
            const QPointF p = v[i].first;
            const QPointF q = v[j].first;
            const double bulge = v[i].second;
            // A vertex's bulge shapes the segment that leaves it. Near zero the segment is
            // straight and skips the arc arithmetic, which would divide by almost nothing.
            if (std::abs(bulge) > 1e-9)
                putSegments(bulgePoints(p, q, bulge, rawTolerance()), polyline.ocs, polyline.attributes);
            else
                putSegments({ p, q }, polyline.ocs, polyline.attributes);
        };
        for (std::size_t i = 0; i + 1 < v.size(); ++i)
            segment(i, i + 1);
        // The closing segment uses the last vertex's bulge.
        if (polyline.closed && v.size() >= 2)
            segment(v.size() - 1, 0);
    }

    // False, with the message once, when the read holds as many entities as
    // it may.
    bool roomForEntity()
    {
        // m_held covers block definitions and emitted copies together: a block of 10 entities
        // placed three times counts 40.
        if (m_held < m_options.maxEntities)
            return true;
        if (!m_tooMany) {
            messages << QStringLiteral("DXF expands to more than %1 entities; the rest is left out")
                            .arg(m_options.maxEntities);
            m_tooMany = true;
        }
        return false;
    }

    // Block content counts against the cap when it is defined, as it is held
    // from then on whether or not an INSERT ever places it.
    void put(SketchEntity e)
    {
        if (!m_block) {
            emitEntity(e, QTransform());
            return;
        }
        if (!roomForEntity())
            return;
        ++m_held;
        m_block->entities.push_back(std::move(e));
    }

    // Appends an entity in the drawing's coordinates (y up) times the unit
    // scale, through the transform of the inserts it sits in.
    void emitEntity(const SketchEntity& source, const QTransform& transform)
    {
        if (!roomForEntity())
            return;
        SketchEntity e = source;
        // The scale is applied after the transform, so insertion offsets and array spacings are
        // scaled along with the geometry.
        e.a = transform.map(e.a) * m_scale;
        e.b = transform.map(e.b) * m_scale;
        const bool isLine = e.kind == static_cast<int>(SketchEntityKind::Line);
        const bool isCircle = e.kind == static_cast<int>(SketchEntityKind::Circle);
        if (!finitePoint(e.a) || (isLine && !finitePoint(e.b)))
            return;
        if (isCircle) {
            // Lengths of the transformed unit x and y vectors, free of any rotation. A circle
            // stays a circle under uneven scaling and takes the mean: radius 5 scaled by 2 and 4
            // becomes 15.
            const double sx = std::hypot(transform.m11(), transform.m12());
            const double sy = std::hypot(transform.m21(), transform.m22());
            e.radius = std::abs(e.radius * m_scale) * (sx + sy) / 2.0;
            if (!std::isfinite(e.radius))
                return;
        }
        // The circle's box too: its corners grow the bounds.
        const double reach = isCircle ? e.radius : 0.0;
        if (!pointInRange(e.a + QPointF(reach, reach)) || !pointInRange(e.a - QPointF(reach, reach))
            || (isLine && !pointInRange(e.b))) {
            if (!m_farReported) {
                messages << QStringLiteral("DXF entities farther than %1 from the origin are left out")
                                .arg(kMaxCoordinate, 0, 'g');
                m_farReported = true;
            }
            return;
        }
        // Counted after the checks, so rejected entities use up no room.
        ++m_held;
        if (e.kind == static_cast<int>(SketchEntityKind::Text)) {
            const double yScale = std::hypot(transform.m21(), transform.m22());
            const double height = source.textProps.heightMm * m_scale * yScale;
            // A zero, negative or non-finite height falls back to 3.5.
            e.textProps.heightMm = height > 1e-9 && std::isfinite(height) ? height : 3.5;
        }
        if (isLine) {
            ++lineCount;
            grow(e.a);
            grow(e.b);
        } else if (isCircle) {
            ++circleCount;
            grow(e.a - QPointF(e.radius, e.radius));
            grow(e.a + QPointF(e.radius, e.radius));
        } else {
            ++textCount;
            grow(e.a);
        }
        entities.push_back(std::move(e));
    }

    void grow(const QPointF& p)
    {
        // The first point starts a box of zero size. QRectF::united is no substitute here, since
        // it ignores null rectangles and would lose single points.
        if (!hasBounds) {
            bounds = QRectF(p, QSizeF(0, 0));
            hasBounds = true;
            return;
        }
        bounds = QRectF(QPointF(std::min(bounds.left(), p.x()), std::min(bounds.top(), p.y())),
            QPointF(std::max(bounds.right(), p.x()), std::max(bounds.bottom(), p.y())));
    }

    // Places all copies of a referenced block, and recursively the references within it. `outer`
    // is the transform of the surrounding references, the identity on the sheet. An unknown block
    // name yields nothing.
    void expand(const InsertRef& ref, const QTransform& outer, int depth)
    {
        if (m_steps > m_maxSteps)
            return;
        const auto it = m_blocks.find(ref.name);
        if (it == m_blocks.end())
            return;
        // m_expanding holds the names on the current path, which catches a block that contains
        // itself directly or through others. The same block may still be used repeatedly side by
        // side.
        if (depth >= kMaxBlockDepth || m_expanding.count(ref.name)) {
            if (!m_deepReported) {
                messages << QStringLiteral("Block references nested too deep or referring to themselves are left out");
                m_deepReported = true;
            }
            return;
        }
        const BlockDefinition& block = it->second;
        m_expanding.insert(ref.name);
        // Columns times rows overflows int for a hostile array.
        const std::int64_t copies
            = std::min(static_cast<std::int64_t>(ref.columns) * static_cast<std::int64_t>(ref.rows), kMaxArrayCopies);
        for (std::int64_t copy = 0; copy < copies; ++copy) {
            // Each copy and each entity it holds is a step, so nested arrays
            // of empty or full blocks end alike.
            m_steps += 1 + block.entities.size();
            // Example: a block of 3 entities costs 4 steps per copy, so 10 copies cost 40.
            if (m_steps > m_maxSteps) {
                if (!m_stepsReported) {
                    messages << QStringLiteral("DXF block references expand to more than %1 copies; the rest is left "
                                               "out")
                                    .arg(m_maxSteps);
                    m_stepsReported = true;
                }
                // Leaves the loop rather than the method, so that the name is still erased below.
                break;
            }
            // Copies fill the array row by row: with 3 columns, copy 5 sits in column 2 of row 1,
            // both counted from 0.
            const auto column = static_cast<double>(copy % ref.columns);
            const auto row = static_cast<double>(copy / ref.columns);
            // Block point -> world: shifted by the base point, scaled, moved
            // to its array cell, rotated and placed at the insertion point;
            // then through the inserts around this one.
            QTransform local;
            // QTransform applies the call made last to the point first, so these lines read
            // backwards. Example: base (10, 0), scale 2, angle 90 and insertion (100, 50) take the
            // block point (15, 0) to (5, 0), (10, 0), (0, 10) and finally (100, 60).
            local.translate(ref.insertion.x(), ref.insertion.y());
            local.rotate(ref.angleDeg);
            local.translate(column * ref.columnSpacing, row * ref.rowSpacing);
            local.scale(ref.scaleX, ref.scaleY);
            local.translate(-block.base.x(), -block.base.y());
            // With Qt's row vectors the left factor acts first: this block's placement, then the
            // surrounding ones.
            const QTransform transform = local * outer;
            for (const SketchEntity& entity : block.entities)
                emitEntity(entity, transform);
            skippedCount += block.skipped;
            for (const InsertRef& nested : block.inserts)
                expand(nested, transform, depth + 1);
        }
        // Off the path again, so that later references to this block are expanded.
        m_expanding.erase(ref.name);
    }

    const DxfFrameReadOptions& m_options;
    QString m_sourceTag;
    QString m_groupId;
    QString m_sourcePath;
    double m_scale;
    double m_tolerance;
    std::map<std::string, BlockDefinition> m_blocks;
    // The block being defined, or null on the sheet. It points into m_blocks, whose std::map nodes
    // stay in place as further blocks are added.
    BlockDefinition* m_block = nullptr;
    std::vector<InsertRef> m_pendingInserts;
    std::set<std::string> m_expanding;
    std::optional<PendingPolyline> m_polyline;
    std::string m_mtextChunks;
    std::size_t m_maxSteps;
    std::size_t m_steps = 0; // block copies and entity copies made
    std::size_t m_held = 0; // entities held, in blocks and on the sheet
    bool m_tooMany = false;
    bool m_deepReported = false;
    bool m_stepsReported = false;
    bool m_farReported = false;
};

QRectF normalizedOrNull(const QRectF& rect, bool has)
{
    return has ? rect.normalized() : QRectF();
}

// Copies the counts and messages, then maps the entities into the target rectangle and flips y, as
// the sheet's y runs down. The source bounds are reported even if nothing can be fitted.
void fitDxfEntitiesToRect(const DxfReadAdapter& adapter, const DxfFrameReadOptions& options, DxfFrameReadResult& result)
{
    result.lineCount = adapter.lineCount;
    result.circleCount = adapter.circleCount;
    result.textCount = adapter.textCount;
    // The wide count is capped at the largest int instead of wrapping.
    result.skippedCount
        = static_cast<int>(std::min<std::int64_t>(adapter.skippedCount, std::numeric_limits<int>::max()));
    result.messages = adapter.messages;
    result.sourceBounds = normalizedOrNull(adapter.bounds, adapter.hasBounds);
    if (adapter.entities.empty()) {
        result.messages << QStringLiteral("DXF contains no supported 2D entities");
        return;
    }
    const QRectF source = adapter.bounds.normalized();
    // Without a usable target the drawing keeps its own box, and only the y flip remains.
    const QRectF target = (options.targetRect.width() > 0.0 && options.targetRect.height() > 0.0)
        ? options.targetRect.normalized()
        : source;
    // Modes 0 and 2 stretch to the target in each direction, mode 1 keeps the size and measures y
    // up from the target's bottom edge, and any other value centres the drawing at its own size.
    const bool stretch = options.fitMode == 0 || options.fitMode == 2;
    // A drawing with no extent in one direction, such as a single horizontal line, keeps scale 1
    // there instead of dividing by zero.
    const double sx = source.width() > 1e-9 ? target.width() / source.width() : 1.0;
    const double sy = source.height() > 1e-9 ? target.height() / source.height() : 1.0;
    // Example for stretching: a 420 x 297 source at the origin and a 210 x 148.5 target at the
    // origin have sx = sy = 0.5. The source's upper right corner (420, 297) goes to (210, 0), and
    // its origin to (0, 148.5).
    const auto map = [&](const QPointF& p) -> QPointF {
        if (stretch)
            return { target.left() + sx * (p.x() - source.left()), target.top() + sy * (source.bottom() - p.y()) };
        if (options.fitMode == 1)
            return { p.x(), target.bottom() - p.y() };
        return { p.x() - source.center().x() + target.center().x(),
            target.center().y() - (p.y() - source.center().y()) };
    };

    bool has = false;
    QRectF fitted;
    const auto grow = [&](const QPointF& p) {
        fitted = has ? QRectF(QPointF(std::min(fitted.left(), p.x()), std::min(fitted.top(), p.y())),
                     QPointF(std::max(fitted.right(), p.x()), std::max(fitted.bottom(), p.y())))
                     : QRectF(p, QSizeF(0, 0));
        has = true;
    };
    result.entities.reserve(adapter.entities.size());
    bool nonFinite = false;
    for (SketchEntity e : adapter.entities) {
        e.a = map(e.a);
        const bool twoPoints
            = e.kind == static_cast<int>(SketchEntityKind::Line) || e.kind == static_cast<int>(SketchEntityKind::Note);
        const bool circle = e.kind == static_cast<int>(SketchEntityKind::Circle);
        if (twoPoints)
            e.b = map(e.b);
        // As with inserts, uneven stretching gives the circle the mean of both scales. The other
        // modes leave sizes alone.
        if (circle && stretch)
            e.radius *= (std::abs(sx) + std::abs(sy)) / 2.0;
        // A target rectangle of extreme size can still overflow the mapping;
        // such an entity would poison every later computation on the sheet.
        if (!finitePoint(e.a) || (twoPoints && !finitePoint(e.b)) || (circle && !std::isfinite(e.radius))) {
            nonFinite = true;
            continue;
        }
        if (twoPoints) {
            grow(e.a);
            grow(e.b);
        } else if (circle) {
            grow(e.a - QPointF(e.radius, e.radius));
            grow(e.a + QPointF(e.radius, e.radius));
        } else {
            grow(e.a);
        }
        result.entities.push_back(std::move(e));
    }
    if (nonFinite)
        result.messages << QStringLiteral("DXF entities that do not fit the target finitely are left out");
    result.fittedBounds = has ? fitted.normalized() : QRectF();
    // Only stretching distorts, so only then are the width-to-height ratios compared: 1.414
    // against 1.294 differs by 0.12 and is reported.
    if (stretch && source.width() > 1e-9 && source.height() > 1e-9
        && std::abs(source.width() / source.height() - target.width() / target.height()) > 0.05)
        result.messages << QStringLiteral("DXF bounds do not match the target paper aspect ratio");
}

} // namespace

// Without a given id each call makes a new one, so it is called once per read and all entities of
// that read share the result.
QString frameGroupId(const DxfFrameReadOptions& options)
{
    if (!options.groupId.isEmpty())
        return options.groupId;
    return QStringLiteral("dxf:%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Points along the counter-clockwise arc from a0 to a1 (radians), both ends included. The negated
// comparison also catches a NaN radius; unusable input returns no points, and the callers then
// draw nothing.
std::vector<QPointF> arcPoints(const QPointF& centre, double radius, double a0, double a1, double toleranceMm)
{
    if (!(radius > 1e-9) || !std::isfinite(radius) || !std::isfinite(a0) || !std::isfinite(a1))
        return {};
    // Whole turns added at once: a loop would run for ages on an end angle
    // far below the start.
    if (a1 < a0) {
        // fmod keeps the sign of its first argument, so the remainder is zero or negative.
        // Example: 350 to 10 degrees gives -340, plus 360 is 20, and the arc ends at 370.
        double sweep = std::fmod(a1 - a0, 2.0 * kPi);
        if (sweep < 0.0)
            sweep += 2.0 * kPi;
        a1 = a0 + sweep;
    }
    const double sweep = a1 - a0;
    const double tolerance = std::max(toleranceMm, 0.05);
    // The chord of a step stays within the tolerance of the arc when cos(step / 2) = 1 - tolerance
    // / radius. The lower bound keeps acos defined for circles smaller than the tolerance.
    const double k = std::max(1.0 - tolerance / radius, -1.0);
    const double step = std::max(2.0 * std::acos(k), 0.05);
    // Example: radius 10 and tolerance 0.05 give a step of about 0.2, so a quarter circle takes 8
    // segments. The upper bound of 96 limits the lines a large arc can produce.
    const int n = std::clamp(static_cast<int>(std::ceil(sweep / step)), 4, 96);
    std::vector<QPointF> points;
    points.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double angle = a0 + i * sweep / n;
        points.emplace_back(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    }
    return points;
}

// Points of the arc between two polyline vertices. The bulge is the tangent of a quarter of the
// arc's angle: 1 is a half circle, and the sign gives the direction. Coinciding vertices return no
// points.
std::vector<QPointF> bulgePoints(const QPointF& p, const QPointF& q, double bulge, double toleranceMm)
{
    const double chord = std::hypot(q.x() - p.x(), q.y() - p.y());
    if (!(chord > 1e-9) || !std::isfinite(bulge))
        return {};
    // Half the arc's angle. Example: a chord of 10 with bulge 0.5 has sin(theta) = 0.8 and
    // cos(theta) = 0.6, so r = 6.25 and h = 3.75.
    const double theta = std::abs(4.0 * std::atan(bulge)) / 2.0;
    const double r = chord / (2.0 * std::sin(theta));
    const double h = r * std::cos(theta);
    const double sigma = bulge >= 0.0 ? 1.0 : -1.0;
    const QPointF mid = (p + q) / 2.0;
    // The centre lies on the chord's perpendicular bisector, to the left of p to q for a positive
    // bulge. Beyond a half circle cos(theta) is negative, so h moves it to the other side by
    // itself.
    const QPointF c = mid + sigma * h * QPointF(-(q.y() - p.y()) / chord, (q.x() - p.x()) / chord);
    const double ap = std::atan2(p.y() - c.y(), p.x() - c.x());
    const double aq = std::atan2(q.y() - c.y(), q.x() - c.x());
    // A negative bulge runs clockwise from p to q: the counter-clockwise arc
    // from q to p, emitted in that order.
    return bulge >= 0.0 ? arcPoints(c, r, ap, aq, toleranceMm) : arcPoints(c, r, aq, ap, toleranceMm);
}

// Returns false with `error` set when the file cannot be read, and the result is then empty. A
// readable file without supported entities still returns true, with a message in the result.
bool readDxfFrameTemplate(
    const QString& path, const DxfFrameReadOptions& options, DxfFrameReadResult& result, QString& error)
{
    result = DxfFrameReadResult();
    error.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("DXF file does not exist: %1").arg(path);
        return false;
    }
    const QString sourceTag = options.source.isEmpty() ? QStringLiteral("frame-template") : options.source;
    DxfReadAdapter adapter(options, sourceTag, frameGroupId(options), info.absoluteFilePath());
    // Only a regular file: a FIFO would block the library's open.
    if (!info.isFile()) {
        error = QStringLiteral("Failed to read DXF file: %1").arg(path);
        return false;
    }
    // Has to run before the library opens the file, because the library allocates for declared
    // counts as it reads them.
    const QString refused = checkDxfDeclaredCounts(path);
    if (!refused.isEmpty()) {
        error = QStringLiteral("Failed to read DXF file: %1: %2").arg(path, refused);
        return false;
    }
    DL_Dxf dxf;
    bool read = false;
    // An exception from the library, such as a failed allocation, becomes an ordinary read error.
    try {
        read = dxf.in(QFile::encodeName(path).toStdString(), &adapter);
    } catch (const std::exception&) {
        read = false;
    }
    if (!read) {
        error = QStringLiteral("Failed to read DXF file: %1").arg(path);
        return false;
    }
    // Completes the last polyline and the waiting inserts; fitting before this would miss them in
    // both the entities and the bounds.
    adapter.finish();
    fitDxfEntitiesToRect(adapter, options, result);
    return true;
}

} // namespace velto
