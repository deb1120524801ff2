/*
 * Builds a DXF document in memory from a model's edges and its dimension records, then writes the
 * file in one step at the end. The edges go in first, then the progressive groups, each built as a
 * whole, then the other records one by one. Shared sheet builders turn records into lines, circles
 * and texts, and call back here for the value text. The writer keeps references to the output and
 * the options, so both must outlive it. Kernel failures are caught per edge and per record or
 * group, so one of them costs only that item.
 */
#include "sheet/export/DimensionDxfExport.h"

#include "core/AnalyticFit.h"
#include "core/DimensionValueText.h"
#include "core/ExportFileWrite.h"
#include "core/GeometryTolerances.h"
#include "core/SheetDimensionPrimitives.h"
#include "sheet/dxf/DxfOutput.h"
#include "sheet/export/SheetExportCommon.h"

#include <QRegularExpression>

#include <BRepAdaptor_Curve.hxx>
#include <ElCLib.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>
#include <map>

namespace velto {

namespace {

// Model coordinates pass through unscaled and unflipped, unlike in the sheet export, because this
// file is in model space.
DxfVector toDxf(const gp_Pnt& p)
{
    return { p.X(), p.Y(), p.Z() };
}

// A gp_Dir has unit length, so the result can serve directly as an entity's normal.
DxfVector toDxf(const gp_Dir& d)
{
    return { d.X(), d.Y(), d.Z() };
}

// A zero, negative or NaN weight fails the comparison and becomes 0.25 mm; 0.35 is passed on as it
// is.
int lineweightFor(double mm)
{
    return dxfLineWeightForMm(mm > 0.0 ? mm : 0.25);
}

// Layer names come from the options here and again in the writer, so the entities find their
// layers in the table. The precision goes into both the header and the dimension style, which
// keeps the two in step.
DxfDocumentSpec dimensionDocumentSpec(const DxfExportOptions& options)
{
    DxfDocumentSpec spec;
    // $INSUNITS 4 declares millimetres and $MEASUREMENT 1 metric, which must match the unscaled
    // coordinates or a reading program would resize the drawing.
    spec.headerInts = { { QStringLiteral("$INSUNITS"), 4 }, { QStringLiteral("$MEASUREMENT"), 1 },
        { QStringLiteral("$LUNITS"), 2 }, { QStringLiteral("$LUPREC"), options.precision },
        { QStringLiteral("$AUNITS"), 0 }, { QStringLiteral("$AUPREC"), 2 } };
    spec.layers
        = { { options.dimensionLayer, 2, lineweightFor(options.dimensionLineWeightMm), QStringLiteral("CONTINUOUS") },
              { options.geometryLayer, 7, lineweightFor(options.visibleLineWeightMm), QStringLiteral("CONTINUOUS") } };
    spec.textStyle.font = QStringLiteral("txt");
    spec.textStyle.fixedHeight = options.dxfTextHeight;
    DxfDimensionStyle style;
    style.textHeight = options.dxfTextHeight;
    style.arrowSize = options.dxfArrowSize;
    style.extensionLineOffset = options.dxfExtensionLineOffset;
    style.extensionLineExtension = options.dxfExtensionLineExtension;
    style.dimensionLineGap = options.dxfDimensionLineGap;
    style.decimals = options.precision;
    spec.dimensionStyle = style;
    spec.activeViewport = DxfActiveViewport();
    return spec;
}

// Both passes over the records use this test. A record it turns away is counted neither as written
// nor as skipped, so the two counts can add up to less than the number of records.
bool isExportable(const DimensionRecord& record)
{
    return record.state == DimensionState::Valid && record.visible;
}

// The builders pass the user value back untyped, so it must point to a DxfExportOptions or be
// null; null keeps the units in the text.
QString textCallback(const DimensionRecord& record, void* userValue)
{
    return dxfValueText(record, static_cast<const DxfExportOptions*>(userValue));
}

// Translates model edges and dimension primitives into calls on the DXF output. The line weights
// are converted once, on construction, so later changes to the options' weights would not show.
class DimensionDxfWriter {
public:
    DimensionDxfWriter(DxfOutput& out, const DxfExportOptions& options)
        : m_out(out)
        , m_options(options)
        , m_dimensionLineweight(lineweightFor(options.dimensionLineWeightMm))
        , m_geometryLineweight(lineweightFor(options.visibleLineWeightMm))
        , m_textLineweight(lineweightFor(options.textLineWeightMm))
    {
    }

    void writeModelEdges(const TopoDS_Shape& shape)
    {
        // A null shape is allowed and leaves a drawing with dimensions only.
        if (shape.IsNull())
            return;
        for (TopExp_Explorer explorer(shape, TopAbs_EDGE); explorer.More(); explorer.Next()) {
            try {
                writeEdge(TopoDS::Edge(explorer.Current()));
            } catch (const Standard_Failure&) {
                // An edge without usable geometry is left out; the others are
                // still written.
            }
        }
    }

    // Lines and circles too small to see as such are dropped, so no degenerate entity reaches the
    // file. Attachment and rotation of the texts are not set here and keep the defaults of
    // DxfMText.
    void writePrimitives(const SheetDimensionPrimitives& primitives)
    {
        const QString& layer = m_options.dimensionLayer;
        for (const SheetDimensionLine& line : primitives.lines) {
            if (line.start.Distance(line.end) > kCoincidentPointTolerance)
                m_out.line(toDxf(line.start), toDxf(line.end), layer, m_dimensionLineweight);
        }
        for (const SheetDimensionItem& circle : primitives.circles) {
            if (circle.radius > kCoincidentPointTolerance)
                m_out.circle(toDxf(circle.centre), circle.radius, layer, toDxf(circle.normal), m_dimensionLineweight);
        }
        for (const SheetDimensionTextItem& text : primitives.texts) {
            DxfMText mtext;
            mtext.position = toDxf(text.anchor);
            // A height at or below the tolerance counts as not given and takes the height from the
            // options.
            mtext.height = text.height > kCoincidentPointTolerance ? text.height : m_options.dxfTextHeight;
            mtext.text = text.text;
            mtext.lineweight = m_textLineweight;
            m_out.mtext(mtext, layer);
        }
    }

private:
    // Straight edges become LINE, and edges for which edgeCircle yields a circle become CIRCLE or
    // ARC. Other curves give no entity.
    void writeEdge(const TopoDS_Edge& edge)
    {
        BRepAdaptor_Curve curve(edge);
        const double first = curve.FirstParameter();
        const double last = curve.LastParameter();
        const QString& layer = m_options.geometryLayer;
        if (curve.GetType() == GeomAbs_Line) {
            const gp_Pnt a = curve.Value(first);
            const gp_Pnt b = curve.Value(last);
            if (a.Distance(b) > kCoincidentPointTolerance)
                m_out.line(toDxf(a), toDxf(b), layer, m_geometryLineweight);
            return;
        }
        if (const std::optional<EdgeCircle> arc = edgeCircle(edge)) {
            const gp_Circ& circle = arc->circle;
            // The normal records the plane of the circle, which may be tilted in space; centre and
            // radius alone could not tell it.
            const DxfVector normal = toDxf(circle.Axis().Direction());
            // A full turn needs a CIRCLE, since the two ends of such an ARC would coincide and
            // leave its extent open. Parameters 0 to 6.2831853 pass the test, while 0 to 3.1415927
            // give an arc.
            if (std::abs(arc->last - arc->first - 2.0 * M_PI) < 1e-6) {
                m_out.circle(toDxf(circle.Location()), circle.Radius(), layer, normal);
            } else {
                // Counter-clockwise about the circle's own axis from the
                // first to the last parameter.
                m_out.arc(toDxf(circle.Location()), circle.Radius(), toDxf(ElCLib::Value(arc->first, circle)),
                    toDxf(ElCLib::Value(arc->last, circle)), layer, normal);
            }
        }
    }

    DxfOutput& m_out;
    // Held by reference, not copied: the caller's options must stay alive as long as the writer.
    const DxfExportOptions& m_options;
    int m_dimensionLineweight;
    int m_geometryLineweight;
    int m_textLineweight;
};

// Builds one record's (or group's) primitives; a kernel failure skips it.
template <typename Build> bool buildGuarded(Build build, SheetDimensionPrimitives& primitives)
{
    // The result is assigned only when the build returns normally, so after a failure the
    // primitives are still as the caller passed them.
    try {
        primitives = build();
        return true;
    } catch (const Standard_Failure&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// Removes every match, not just the first, and the blank before the unit goes with it: "10 mm x 5
// mm" becomes "10 x 5". In "3 min" the letter after the m blocks the match.
QString stripUnitSuffixes(const QString& text)
{
    // A unit word right after a number (an optional blank between), and not
    // the start of a longer word.
    // "mm²" is an area unit and stays whole.
    static const QRegularExpression unit(QStringLiteral("(?<=\\d) (?:mm|cm|m|in)(?![\\p{L}\\p{N}_])"));
    QString result = text;
    result.remove(unit);
    return result;
}

// Either the options or the record's own style is enough to keep the units; they are removed only
// when neither asks for them. The null test comes first because the options are read right after
// it.
QString dxfValueText(const DimensionRecord& record, const DxfExportOptions* options)
{
    const QString text = formatDimensionValue(record);
    if (!options || options->showUnitSuffix || record.style.showUnitSuffix)
        return text;
    return stripUnitSuffixes(text);
}

bool exportDimensionsDxf(QString& error, const QString& path, const std::vector<DimensionRecord>& records,
    const TopoDS_Shape& shape, const DxfExportOptions& options, DimensionDxfExportStats* stats)
{
    // A name that is no DXF file, or a FIFO or device in its place, is
    // refused before the model's edges are built.
    error = refusedExportTarget(path, QStringLiteral("dxf"));
    // An accepted path leaves the error empty, which also clears a message from an earlier call.
    if (!error.isEmpty())
        return false;
    DimensionDxfExportStats counts;
    DxfOutput out(dimensionDocumentSpec(options));
    DimensionDxfWriter writer(out, options);
    writer.writeModelEdges(shape);

    SheetDimensionOptions builderOptions;
    builderOptions.textHeight = options.dxfTextHeight;
    builderOptions.arrowSize = options.dxfArrowSize;
    // The offset grows with the arrows but is at least 5: an arrow size of 2 gives 5, a size of 3
    // gives 7.5.
    builderOptions.defaultOffset = std::max(5.0, 2.5 * options.dxfArrowSize);
    // The callback interface takes a non-const pointer. The cast is harmless because textCallback
    // turns it back into a const one and only reads.
    auto* userValue = const_cast<DxfExportOptions*>(&options);

    // Progressive groups, each id once in order of first appearance.
    std::vector<QString> groupIds;
    // The map sorts by id, so the order of first appearance is kept in the separate list. The
    // stored pointers refer to the caller's records, which do not change during the export.
    std::map<QString, std::vector<const DimensionRecord*>> groups;
    for (const DimensionRecord& record : records) {
        // The second pass passes over progressive records altogether, so one without a group id is
        // neither drawn nor counted.
        if (!isExportable(record) || record.groupType != DimensionGroupType::Progressive || record.groupId.isEmpty())
            continue;
        auto [it, inserted] = groups.try_emplace(record.groupId);
        if (inserted)
            groupIds.push_back(record.groupId);
        it->second.push_back(&record);
    }
    for (const QString& id : groupIds) {
        std::vector<const DimensionRecord*>& members = groups[id];
        // A stable sort keeps members of equal order as they stand in the records: orders 2, 0, 2
        // become 0, first 2, second 2.
        std::stable_sort(members.begin(), members.end(),
            [](const DimensionRecord* a, const DimensionRecord* b) { return a->groupOrder < b->groupOrder; });
        SheetDimensionPrimitives primitives;
        const bool built = buildGuarded(
            [&] { return buildSheetProgressiveGroup(members, builderOptions, textCallback, userValue); }, primitives);
        const int count = static_cast<int>(members.size());
        // A group succeeds or fails as a whole, so a failed group of four adds four to the skipped
        // count.
        if (!built) {
            counts.skippedDimensions += count;
            continue;
        }
        writer.writePrimitives(primitives);
        // A build that succeeds but yields nothing to draw is counted neither as written nor as
        // skipped.
        if (!primitives.isEmpty())
            counts.writtenDimensions += count;
    }

    for (const DimensionRecord& record : records) {
        if (!isExportable(record) || record.groupType == DimensionGroupType::Progressive)
            continue;
        SheetDimensionPrimitives primitives;
        if (!buildGuarded(
                [&] { return buildSheetDimension(record, builderOptions, textCallback, userValue); }, primitives)) {
            ++counts.skippedDimensions;
            continue;
        }
        writer.writePrimitives(primitives);
        if (!primitives.isEmpty())
            ++counts.writtenDimensions;
    }

    // The counts are handed over before the file is written, so the caller gets them even if the
    // writing then fails; a refused path leaves them untouched.
    if (stats)
        *stats = counts;
    // Every failure reads the same to the user; the file in place stays.
    const QString failed = QStringLiteral("Failed to write DXF file: %1").arg(path);
    // finish() must follow the last entity. The same message serves both failure stages, and the
    // null last argument leaves the reporting to the line below.
    if (!writeFileAtomically(path, out.finish(), failed, failed, nullptr)) {
        error = failed;
        return false;
    }
    return true;
}

} // namespace velto
