#include "drawing/projection/HiddenLineProjection.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/projection/CoincidentInk.h"
#include "drawing/projection/CurvePieces.h"
#include "drawing/projection/StraightRuns.h"
#include "drawing/projection/ViewCenterlines.h"

#include <BRepAdaptor_Curve.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt2d.hxx>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>

namespace velto {
namespace {

// Seconds of exact removal per unit of exactRemovalWork on one core of an
// ordinary workstation, so that the budget reads as the time a view may
// take there. Measured on an optimised build (bench exactVersusEstimate):
// for analytic parts a unit costs 0.5e-5 to 1.7e-5 s; where free-form
// edges meet free-form faces the work predicts the time only within a
// factor of about 30 either way. At the 5 s budget any value between about
// 0.5e-5 and 1.1e-5 draws from a mesh exactly those views of the measured
// parts that take 5 s or more by far (a countersunk screw's thread: 9 s to
// minutes) and keeps exact those well below it (fillets of a forged rod:
// under 0.3 s); the middle of that span leaves both sides the same margin.
constexpr double kSecondsPerWorkUnit = 0.75e-5;

constexpr double kMinSegmentLength = kCoincidentPointTolerance;

// How far (view mm) the pieces of one straight run may stray from the line
// through its ends and still be drawn as that line: far below a pen's width
// at any scale, far above the noise of the removal's cuts.
constexpr double kStraightRunTolerance = 1e-5;

// The extent of the ink: the ends of the straight segments and each curve
// whole (an arc to where it turns along u or v, which its chords cut
// inside).
QRectF inkBounds(const QList<ProjectedSegment>& segments, const QList<ProjectedCurve>& curves)
{
    QRectF bounds;
    bool any = false;
    auto add = [&](const QRectF& box) {
        bounds = any ? QRectF(QPointF(std::min(bounds.left(), box.left()), std::min(bounds.top(), box.top())),
                     QPointF(std::max(bounds.right(), box.right()), std::max(bounds.bottom(), box.bottom())))
                     : box;
        any = true;
    };
    for (const ProjectedSegment& segment : segments) {
        if (segment.curve < 0)
            add(QRectF(segment.start, segment.end).normalized());
    }
    for (const ProjectedCurve& curve : curves)
        add(curveBounds(curve));
    return any ? bounds : QRectF();
}

// How fine the chains of a part's curves are: for the largest paper its
// box could fill.
double partChainTolerance(const PartIndex& part)
{
    if (!part.hasBounds())
        return chainToleranceFor(0.0);
    return chainToleranceFor(part.boundsMin().Distance(part.boundsMax()));
}

// The parts of one projection: their shapes in order, null where a part has
// none. Exact removal reads the parts' analytic shapes: on cylinders and
// circles stored as splines it takes tens of times longer, for the same
// lines.
struct PartSet {
    std::vector<const PartIndex*> parts;
    std::vector<TopoDS_Shape> shapes;
    std::vector<TopoDS_Shape> exactShapes;

    explicit PartSet(std::vector<const PartIndex*> all)
        : parts(std::move(all))
    {
        for (const PartIndex* part : parts) {
            shapes.push_back(part->shape);
            exactShapes.push_back(part->analyticShape());
        }
    }

    bool anyShape() const
    {
        return std::any_of(shapes.begin(), shapes.end(), [](const TopoDS_Shape& s) { return !s.IsNull(); });
    }
};

void appendExactCurves(const TopoDS_Shape& compound, const CompoundRequest& request, const PartIndex& part,
    const ProjectionSettings& settings, const DrawingView& view, QList<ViewCurve>& curves)
{
    if (compound.IsNull())
        return;
    const double chainTolerance = partChainTolerance(part);
    for (TopExp_Explorer it(compound, TopAbs_EDGE); it.More(); it.Next()) {
        ViewCurve curve;
        if (!projectEdgeCurve(TopoDS::Edge(it.Current()), view, settings.sampleStep, chainTolerance, curve))
            continue;
        curve.visibility = request.visible ? SegmentVisibility::Visible : SegmentVisibility::Hidden;
        curve.role = request.role;
        curve.sourcePartId = part.id;
        curves.append(curve);
    }
}

// The mesh's result lies in the projector's plane, x along the view's X and
// y along its Y, measured from the image of the projector's origin rather
// than from the view's origin.
void appendMeshCurves(const TopoDS_Shape& compound, const CompoundRequest& request, const PartIndex& part,
    const gp_Pnt2d& origin, QList<ViewCurve>& curves)
{
    if (compound.IsNull())
        return;
    for (TopExp_Explorer it(compound, TopAbs_EDGE); it.More(); it.Next()) {
        try {
            const BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
            const double first = curve.FirstParameter();
            const double last = curve.LastParameter();
            if (!std::isfinite(first) || !std::isfinite(last) || first >= last)
                continue;
            const gp_Pnt a = curve.Value(first);
            const gp_Pnt b = curve.Value(last);
            const QPointF start(a.X() - origin.X(), -(a.Y() - origin.Y()));
            const QPointF end(b.X() - origin.X(), -(b.Y() - origin.Y()));
            if (std::hypot(end.x() - start.x(), end.y() - start.y()) <= kMinSegmentLength)
                continue;
            ViewCurve line = ViewCurve::line(start, end);
            line.visibility = request.visible ? SegmentVisibility::Visible : SegmentVisibility::Hidden;
            line.role = request.role;
            line.sourcePartId = part.id;
            curves.append(line);
        } catch (const Standard_Failure&) {
            continue;
        }
    }
}

QList<ViewCurve> exactCurves(const RemovalEdges& edges, const PartSet& set, const QList<CompoundRequest>& requests,
    const ProjectionSettings& settings, const DrawingView& view)
{
    QList<ViewCurve> curves;
    for (std::size_t i = 0; i < set.parts.size() && i < edges.compounds.size(); ++i) {
        for (qsizetype r = 0; r < requests.size() && std::size_t(r) < edges.compounds[i].size(); ++r)
            appendExactCurves(edges.compounds[i][std::size_t(r)], requests[r], *set.parts[i], settings, view, curves);
    }
    return curves;
}

gp_Pnt2d projectorOrigin(const DrawingView& view)
{
    gp_Pnt2d origin;
    HLRAlgo_Projector(gp_Ax2(view.frame.Location(), view.frame.Direction(), view.frame.XDirection()))
        .Project(view.frame.Location(), origin);
    return origin;
}

// The mesh projection of the parts together; when that fails or gives
// nothing, of each part alone, hiding only itself. A part whose own mesh projection fails too
// gives no curves (its centre lines still come).
QList<ViewCurve> meshCurves(const PartSet& set, const QList<CompoundRequest>& requests, const DrawingView& view)
{
    QList<ViewCurve> curves;
    const gp_Pnt2d origin = projectorOrigin(view);
    auto collect = [&](const RemovalEdges& edges, std::size_t part, std::size_t slot) {
        for (qsizetype r = 0; r < requests.size() && std::size_t(r) < edges.compounds[slot].size(); ++r)
            appendMeshCurves(edges.compounds[slot][std::size_t(r)], requests[r], *set.parts[part], origin, curves);
    };
    try {
        const RemovalEdges edges = removeHiddenLinesOnMesh(set.shapes, view, requests);
        for (std::size_t i = 0; i < set.parts.size(); ++i)
            collect(edges, i, i);
        if (!curves.isEmpty())
            return curves;
    } catch (const Standard_Failure&) {
        curves.clear();
    }
    for (std::size_t i = 0; i < set.parts.size(); ++i) {
        if (set.shapes[i].IsNull())
            continue;
        const QList<ViewCurve> before = curves;
        try {
            collect(removeHiddenLinesOnMesh({ set.shapes[i] }, view, requests), i, 0);
        } catch (const Standard_Failure&) {
            curves = before;
        }
    }
    return curves;
}

// Each part's curves as segments, then its centre lines, part after part.
ProjectedView assembleView(const QString& viewId, const QString& sourcePartId, const PartSet& set,
    QList<ViewCurve> curves, const DrawingView& view, const ProjectionSettings& settings)
{
    dropCoincidentInk(curves, kCoincidentInkTolerance);
    joinStraightRuns(curves, kStraightRunTolerance);
    QHash<QString, QList<const ViewCurve*>> byPart;
    for (const ViewCurve& curve : curves)
        byPart[curve.sourcePartId].append(&curve);

    ProjectedView joined;
    joined.viewId = viewId;
    joined.sourcePartId = sourcePartId;
    QSet<QString> done;
    for (const PartIndex* part : set.parts) {
        if (part->shape.IsNull())
            continue;
        ProjectedView own;
        // Parts that share an id share their curves; they are drawn once.
        if (!done.contains(part->id)) {
            done.insert(part->id);
            for (const ViewCurve* curve : byPart.value(part->id))
                appendCurveSegments(*curve, own);
        }
        own.bounds = inkBounds(own.segments, own.curves);
        own.segments.append(addCenterlines(*part, view, settings));
        if (own.segments.isEmpty())
            continue;
        const int curveOffset = int(joined.curves.size());
        joined.bounds = joined.segments.isEmpty() ? own.bounds : joined.bounds.united(own.bounds);
        for (ProjectedSegment& segment : own.segments) {
            if (segment.curve >= 0)
                segment.curve += curveOffset;
        }
        joined.segments.append(own.segments);
        joined.curves.append(own.curves);
    }
    return joined;
}

// Whether exact removal of the shapes in this view fits the settings'
// budget. The budget is spent on an estimate made from the shapes and the
// view (exactRemovalWork), never on the clock: a busy machine or a slow one
// draws the same views the same way.
bool exactFitsBudget(const PartSet& set, const DrawingView& view, const ProjectionSettings& settings)
{
    const double budget = settings.exactTimeBudgetSeconds;
    if (!(budget > 0.0))
        return false;
    if (std::isinf(budget))
        return true;
    return estimatedExactRemovalSeconds(set.exactShapes, view) <= budget;
}

// One view on its way: whether it is removed exactly, and the run doing so
// on a worker when there is one.
struct ViewWork {
    const DrawingView* view = nullptr;
    bool exact = false;
    std::shared_ptr<ExactRemovalRun> run;
};

enum class ViewOutcome { Exact, Mesh, Cancelled };

// The curves of the view by exact removal, or by mesh when that fails.
// Cancelled leaves `curves` alone.
ViewOutcome finishView(ViewWork& work, const PartSet& set, const QList<CompoundRequest>& requests,
    const ProjectionSettings& settings, const std::atomic<bool>* cancel, QList<ViewCurve>& curves)
{
    const DrawingView& view = *work.view;
    if (work.run) {
        const ExactRemovalRun::Outcome outcome = work.run->wait(cancel);
        if (outcome == ExactRemovalRun::Outcome::Cancelled) {
            work.run->abandon();
            return ViewOutcome::Cancelled;
        }
        if (outcome == ExactRemovalRun::Outcome::Done) {
            curves = exactCurves(work.run->takeEdges(), set, requests, settings, view);
            return ViewOutcome::Exact;
        }
    } else if (work.exact) {
        try {
            curves
                = exactCurves(removeHiddenLinesExactly(set.exactShapes, view, requests), set, requests, settings, view);
            return ViewOutcome::Exact;
        } catch (const Standard_Failure&) {
        }
    }
    curves = meshCurves(set, requests, view);
    if (curves.isEmpty() && !work.exact) {
        // A mesh that gives nothing would leave the view off the sheet: the
        // exact removal it stood in for is the last resort, however long.
        try {
            curves
                = exactCurves(removeHiddenLinesExactly(set.exactShapes, view, requests), set, requests, settings, view);
            if (!curves.isEmpty())
                return ViewOutcome::Exact;
        } catch (const Standard_Failure&) {
        }
    }
    return ViewOutcome::Mesh;
}

struct ProjectedResult {
    ProjectedView view;
    bool fellBack = false;
};

// Projects the parts together in every view given (null entries are views
// the set does not know); the results in view order, stopping at a cancel.
// Returns false when cancelled.
bool projectViews(const PartSet& set, const QList<const DrawingView*>& views, const QStringList& ids,
    const QString& sourcePartId, const ProjectionSettings& settings, const ProjectionControl& control,
    const std::function<void(int, const ProjectedResult*)>& deliver)
{
    const QList<CompoundRequest> requests = requestedCompounds(settings);

    // Exact removals run side by side on workers when there are several or
    // someone may cancel (their outline searches take turns; see
    // removeHiddenLinesExactly); each view's choice is made before any
    // starts.
    std::vector<ViewWork> work(std::size_t(views.size()));
    int exactViews = 0;
    for (qsizetype i = 0; i < views.size(); ++i) {
        ViewWork& w = work[std::size_t(i)];
        w.view = views[i];
        w.exact = w.view != nullptr && set.anyShape() && exactFitsBudget(set, *w.view, settings);
        exactViews += w.exact ? 1 : 0;
    }
    const bool onWorkers = exactViews > 1 || control.cancel != nullptr;
    for (ViewWork& w : work) {
        if (w.exact && onWorkers)
            w.run = ExactRemovalRun::start(set.exactShapes, *w.view, requests);
    }
    auto abandonFrom = [&work](std::size_t from) {
        for (std::size_t j = from; j < work.size(); ++j) {
            if (work[j].run)
                work[j].run->abandon();
        }
    };

    for (qsizetype i = 0; i < views.size(); ++i) {
        ViewWork& w = work[std::size_t(i)];
        if (control.cancelled()) {
            abandonFrom(std::size_t(i));
            return false;
        }
        if (w.view == nullptr) {
            deliver(int(i), nullptr);
            continue;
        }
        ProjectedResult result;
        QList<ViewCurve> curves;
        if (set.anyShape()) {
            const ViewOutcome outcome = finishView(w, set, requests, settings, control.cancel, curves);
            if (outcome == ViewOutcome::Cancelled) {
                abandonFrom(std::size_t(i) + 1);
                return false;
            }
            result.fellBack = outcome == ViewOutcome::Mesh;
        }
        result.view = assembleView(ids[i], sourcePartId, set, std::move(curves), *w.view, settings);
        deliver(int(i), &result);
    }
    return true;
}

} // namespace

double estimatedExactRemovalSeconds(const std::vector<TopoDS_Shape>& shapes, const DrawingView& view)
{
    return exactRemovalWork(shapes, view) * kSecondsPerWorkUnit;
}

QString projectionFallbackWarning(const QString& viewId)
{
    return QStringLiteral("View %1: hidden lines were computed from a mesh because exact removal failed or took too "
                          "long; curves are drawn as polygons.")
        .arg(viewId);
}

TopoDS_Shape hlrCompound(const Handle(HLRBRep_Algo) & algo, HLRBRep_TypeOfResultingEdge type, bool visible, bool in3d)
{
    HLRBRep_HLRToShape toShape(algo);
    return toShape.CompoundOfEdges(type, visible, in3d);
}

void sampleProjectedEdges(const TopoDS_Edge& edge, SegmentVisibility visibility, ProjectedSegmentRole role,
    const PartIndex& part, const ProjectionSettings& settings, const DrawingView& view, ProjectedView& target)
{
    ViewCurve curve;
    if (!projectEdgeCurve(edge, view, settings.sampleStep, partChainTolerance(part), curve))
        return;
    curve.visibility = visibility;
    curve.role = role;
    curve.sourcePartId = part.id;
    appendCurveSegments(curve, target);
}

void collectProjectedEdges(const TopoDS_Shape& compound, SegmentVisibility visibility, ProjectedSegmentRole role,
    const PartIndex& part, const ProjectionSettings& settings, const DrawingView& view, ProjectedView& target)
{
    if (compound.IsNull())
        return;
    for (TopExp_Explorer it(compound, TopAbs_EDGE); it.More(); it.Next())
        sampleProjectedEdges(TopoDS::Edge(it.Current()), visibility, role, part, settings, view, target);
}

ProjectedView projectViewHiddenLines(
    const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings, bool* fellBack)
{
    ProjectedView result;
    result.viewId = view.id;
    result.sourcePartId = part.id;
    bool usedMesh = false;
    if (!part.shape.IsNull()) {
        const PartSet set({ &part });
        projectViews(set, { &view }, { view.id }, part.id, settings, ProjectionControl(),
            [&](int, const ProjectedResult* projected) {
                if (projected == nullptr)
                    return;
                result = projected->view;
                usedMesh = projected->fellBack;
            });
    }
    if (fellBack != nullptr)
        *fellBack = usedMesh;
    return result;
}

QList<ProjectedView> projectDrawingViews(const ModelIndex& model, const DrawingViewSet& viewSet,
    const QStringList& viewIds, const ProjectionSettings& settings, const ProjectionControl& control)
{
    std::vector<const PartIndex*> parts;
    for (const PartIndex& part : model.parts)
        parts.push_back(&part);
    const PartSet set(std::move(parts));
    QList<const DrawingView*> views;
    for (const QString& id : viewIds)
        views.append(viewSet.findView(id));

    QList<ProjectedView> projected;
    const int total = int(viewIds.size());
    projectViews(
        set, views, viewIds, QStringLiteral("all"), settings, control, [&](int index, const ProjectedResult* result) {
            if (result != nullptr) {
                const QString& id = viewIds[index];
                if (result->fellBack) {
                    if (control.fellBackViewIds != nullptr)
                        control.fellBackViewIds->append(id);
                    if (control.warnings != nullptr)
                        control.warnings->append(projectionFallbackWarning(id));
                }
                if (!result->view.segments.isEmpty())
                    projected.append(result->view);
            }
            if (control.progress)
                control.progress(index + 1, total);
        });
    return projected;
}

} // namespace velto
