#include "drawing/projection/HiddenLineProjection.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/projection/ViewCenterlines.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <Bnd_Box.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_PolyHLRToShape.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace velto {
namespace {

constexpr double kMinSegmentLength = kCoincidentPointTolerance;

HLRAlgo_Projector projectorFor(const DrawingView& view)
{
    return HLRAlgo_Projector(gp_Ax2(view.frame.Location(), view.frame.Direction(), view.frame.XDirection()));
}

QRectF segmentBounds(const QList<ProjectedSegment>& segments)
{
    if (segments.isEmpty())
        return {};
    double minU = segments.front().start.x();
    double maxU = minU;
    double minV = segments.front().start.y();
    double maxV = minV;
    for (const ProjectedSegment& segment : segments) {
        for (const QPointF& p : { segment.start, segment.end }) {
            minU = std::min(minU, p.x());
            maxU = std::max(maxU, p.x());
            minV = std::min(minV, p.y());
            maxV = std::max(maxV, p.y());
        }
    }
    return QRectF(QPointF(minU, minV), QPointF(maxU, maxV));
}

struct CompoundRequest {
    HLRBRep_TypeOfResultingEdge type;
    bool visible;
    ProjectedSegmentRole role;
};

// The fixed order of the line work: visible sharp, outline, smooth; then the
// hidden ones in the same order.
QList<CompoundRequest> requestedCompounds(const ProjectionSettings& settings)
{
    QList<CompoundRequest> requests;
    requests.append({ HLRBRep_Sharp, true, ProjectedSegmentRole::Sharp });
    if (settings.outlines)
        requests.append({ HLRBRep_OutLine, true, ProjectedSegmentRole::Outline });
    if (settings.smoothEdges)
        requests.append({ HLRBRep_Rg1Line, true, ProjectedSegmentRole::Smooth });
    if (settings.hiddenLines) {
        requests.append({ HLRBRep_Sharp, false, ProjectedSegmentRole::Sharp });
        if (settings.outlines)
            requests.append({ HLRBRep_OutLine, false, ProjectedSegmentRole::Outline });
        if (settings.smoothEdges)
            requests.append({ HLRBRep_Rg1Line, false, ProjectedSegmentRole::Smooth });
    }
    return requests;
}

void projectExact(
    const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings, ProjectedView& target)
{
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    algo->Add(part.shape, 0);
    algo->Projector(projectorFor(view));
    algo->Update();
    algo->Hide();
    for (const CompoundRequest& request : requestedCompounds(settings)) {
        const TopoDS_Shape compound = hlrCompound(algo, request.type, request.visible, true);
        collectProjectedEdges(compound, request.visible ? SegmentVisibility::Visible : SegmentVisibility::Hidden,
            request.role, part, settings, view, target);
    }
}

// The polygonal result lies in the projector's plane: x along the view's X,
// y along its Y.
void collectPolygonalEdges(const TopoDS_Shape& compound, SegmentVisibility visibility, ProjectedSegmentRole role,
    const PartIndex& part, const gp_Pnt2d& origin, ProjectedView& target)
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
            ProjectedSegment segment;
            segment.start = QPointF(a.X() - origin.X(), -(a.Y() - origin.Y()));
            segment.end = QPointF(b.X() - origin.X(), -(b.Y() - origin.Y()));
            if (std::hypot(segment.end.x() - segment.start.x(), segment.end.y() - segment.start.y())
                <= kMinSegmentLength)
                continue;
            segment.visibility = visibility;
            segment.role = role;
            segment.sourcePartId = part.id;
            target.segments.append(segment);
        } catch (const Standard_Failure&) {
            continue;
        }
    }
}

// Meshes a copy: the part's shape may be shared with other readers.
void projectPolygonal(
    const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings, ProjectedView& target)
{
    const TopoDS_Shape shape = BRepBuilderAPI_Copy(part.shape, true, false).Shape();
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    const double diagonal = box.IsVoid() ? 1.0 : std::sqrt(box.SquareExtent());
    BRepMesh_IncrementalMesh mesh(shape, std::max(diagonal * 0.002, 1e-3), false, 0.35, false);
    Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
    algo->Load(shape);
    algo->Projector(projectorFor(view));
    algo->Update();
    // The polygonal result is not measured from the view's origin: take the
    // origin's own image as the zero.
    gp_Pnt2d origin;
    projectorFor(view).Project(view.frame.Location(), origin);
    HLRBRep_PolyHLRToShape toShape;
    toShape.Update(algo);
    for (const CompoundRequest& request : requestedCompounds(settings)) {
        TopoDS_Shape compound;
        switch (request.type) {
        case HLRBRep_OutLine:
            compound = request.visible ? toShape.OutLineVCompound() : toShape.OutLineHCompound();
            break;
        case HLRBRep_Rg1Line:
            compound = request.visible ? toShape.Rg1LineVCompound() : toShape.Rg1LineHCompound();
            break;
        default:
            compound = request.visible ? toShape.VCompound() : toShape.HCompound();
            break;
        }
        collectPolygonalEdges(compound, request.visible ? SegmentVisibility::Visible : SegmentVisibility::Hidden,
            request.role, part, origin, target);
    }
}

} // namespace

int projectedPieceCount(GeomAbs_CurveType curveType, double range, double sampleStep)
{
    const double span = std::abs(range);
    if (span <= 1e-9 || curveType == GeomAbs_Line)
        return 1;
    if (curveType == GeomAbs_Circle || curveType == GeomAbs_Ellipse)
        return std::max(8, int(std::ceil(span / 0.35)));
    const double step = std::max(sampleStep, 0.05);
    return std::clamp(int(std::ceil(span / step)), 4, 96);
}

TopoDS_Shape hlrCompound(const Handle(HLRBRep_Algo) & algo, HLRBRep_TypeOfResultingEdge type, bool visible, bool in3d)
{
    HLRBRep_HLRToShape toShape(algo);
    return toShape.CompoundOfEdges(type, visible, in3d);
}

void sampleProjectedEdges(const TopoDS_Edge& edge, SegmentVisibility visibility, ProjectedSegmentRole role,
    const PartIndex& part, const ProjectionSettings& settings, const DrawingView& view, ProjectedView& target)
{
    try {
        const BRepAdaptor_Curve curve(edge);
        const double first = curve.FirstParameter();
        const double last = curve.LastParameter();
        if (!std::isfinite(first) || !std::isfinite(last) || first >= last)
            return;
        const double range = last - first;
        const int pieces = projectedPieceCount(curve.GetType(), range, settings.sampleStep);
        QPointF previous = projectToView(curve.Value(first), view);
        for (int i = 1; i <= pieces; ++i) {
            const QPointF next = projectToView(curve.Value(first + range * double(i) / double(pieces)), view);
            if (std::hypot(next.x() - previous.x(), next.y() - previous.y()) > kMinSegmentLength) {
                ProjectedSegment segment;
                segment.start = previous;
                segment.end = next;
                segment.visibility = visibility;
                segment.role = role;
                segment.sourcePartId = part.id;
                target.segments.append(segment);
            }
            previous = next;
        }
    } catch (const Standard_Failure&) {
        // What the edge gave before the failure stays.
    }
}

void collectProjectedEdges(const TopoDS_Shape& compound, SegmentVisibility visibility, ProjectedSegmentRole role,
    const PartIndex& part, const ProjectionSettings& settings, const DrawingView& view, ProjectedView& target)
{
    if (compound.IsNull())
        return;
    for (TopExp_Explorer it(compound, TopAbs_EDGE); it.More(); it.Next())
        sampleProjectedEdges(TopoDS::Edge(it.Current()), visibility, role, part, settings, view, target);
}

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds)
{
    if (!(seconds > 0.0))
        return Clock::now();
    if (std::isinf(seconds) || seconds > 1e9)
        return Clock::time_point::max();
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

enum class ExactOutcome { Done, Failed, OutOfTime, Cancelled };

// Exact runs still going on worker threads, abandoned or not. They use the
// geometry kernel, so the program must not tear it down under them.
struct RunningWorkers {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

RunningWorkers& runningWorkers()
{
    static RunningWorkers* workers = new RunningWorkers; // never destroyed: workers may outlive main
    return *workers;
}

void workerStarted()
{
    RunningWorkers& workers = runningWorkers();
    const std::lock_guard<std::mutex> lock(workers.mutex);
    ++workers.count;
}

void workerFinished()
{
    RunningWorkers& workers = runningWorkers();
    const std::lock_guard<std::mutex> lock(workers.mutex);
    --workers.count;
    workers.changed.notify_all();
}

struct ExactRun {
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    bool failed = false;
    Clock::time_point finishedAt;
    QList<ProjectedSegment> segments;
};

// The mesh projection made while exact removal is still running, so that a
// view which falls back is ready by its deadline instead of starting the mesh
// only then.
struct StandbyProjection {
    bool computed = false;
    QList<ProjectedSegment> segments;
};

void projectStandby(
    const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings, StandbyProjection& standby)
{
    ProjectedView mesh;
    try {
        projectPolygonal(part, view, settings, mesh);
    } catch (const Standard_Failure&) {
        mesh.segments.clear();
    }
    standby.segments = std::move(mesh.segments);
    standby.computed = true;
}

// Waits for the run until `until`; nothing while it is still going then.
std::optional<ExactOutcome> waitForRun(
    ExactRun& run, std::unique_lock<std::mutex>& lock, Clock::time_point until, const std::atomic<bool>* cancel)
{
    while (!run.finished) {
        if (cancel != nullptr && cancel->load())
            return ExactOutcome::Cancelled;
        const Clock::time_point now = Clock::now();
        if (now >= until)
            return std::nullopt;
        // Wake now and then to see the cancel flag.
        const Clock::time_point poll = now + std::chrono::milliseconds(50);
        run.finishedChanged.wait_until(lock, until < poll ? until : poll);
    }
    return run.failed ? ExactOutcome::Failed : ExactOutcome::Done;
}

// Exact removal cannot be interrupted, so a run that overruns its deadline
// is left to finish on its own thread with its own copies of the part and
// the view, and its result is dropped.
ExactOutcome projectExactBefore(const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings,
    Clock::time_point deadline, const std::atomic<bool>* cancel, ProjectedView& target, StandbyProjection& standby)
{
    const bool watched = cancel != nullptr;
    if (deadline == Clock::time_point::max() && !watched) {
        try {
            projectExact(part, view, settings, target);
            return ExactOutcome::Done;
        } catch (const Standard_Failure&) {
            return ExactOutcome::Failed;
        }
    }
    if (Clock::now() >= deadline)
        return ExactOutcome::OutOfTime;

    auto run = std::make_shared<ExactRun>();
    PartIndex alone;
    alone.id = part.id;
    alone.shape = part.shape;
    workerStarted();
    std::thread([run, alone, view, settings] {
        ProjectedView result;
        bool failed = false;
        try {
            projectExact(alone, view, settings, result);
        } catch (const Standard_Failure&) {
            failed = true;
        } catch (const std::exception&) {
            failed = true;
        }
        const std::lock_guard<std::mutex> lock(run->mutex);
        run->segments = std::move(result.segments);
        run->failed = failed;
        run->finishedAt = Clock::now();
        run->finished = true;
        run->finishedChanged.notify_all();
        workerFinished();
    }).detach();

    std::unique_lock<std::mutex> lock(run->mutex);
    // Half of what is left goes to exact removal alone; if it is still running
    // then, the mesh projection is made meanwhile so that a fallback costs no
    // time past the deadline.
    const bool bounded = deadline != Clock::time_point::max();
    const Clock::time_point headStart = bounded ? Clock::now() + (deadline - Clock::now()) / 2 : deadline;
    std::optional<ExactOutcome> outcome = waitForRun(*run, lock, headStart, cancel);
    if (!outcome && bounded) {
        lock.unlock();
        projectStandby(part, view, settings, standby);
        lock.lock();
        outcome = waitForRun(*run, lock, deadline, cancel);
        // A run that ended while the mesh was made counts only if it ended in time.
        if (outcome == ExactOutcome::Done && run->finishedAt > deadline)
            outcome = ExactOutcome::OutOfTime;
    }
    if (!outcome)
        return ExactOutcome::OutOfTime;
    if (*outcome == ExactOutcome::Done)
        target.segments.append(run->segments);
    return *outcome;
}

// False when cancelled; the result is then incomplete and must be dropped.
bool projectPart(const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings,
    Clock::time_point deadline, const std::atomic<bool>* cancel, ProjectedView& result, bool& fellBack)
{
    fellBack = false;
    result.viewId = view.id;
    result.sourcePartId = part.id;
    result.bounds = QRectF();
    result.segments.clear();
    if (part.shape.IsNull())
        return true;
    StandbyProjection standby;
    const ExactOutcome outcome = projectExactBefore(part, view, settings, deadline, cancel, result, standby);
    if (outcome == ExactOutcome::Cancelled)
        return false;
    if (outcome != ExactOutcome::Done) {
        result.segments.clear();
        fellBack = true;
        if (!standby.computed)
            projectStandby(part, view, settings, standby);
        result.segments = std::move(standby.segments);
    }
    result.bounds = segmentBounds(result.segments);
    result.segments.append(addCenterlines(part, view, settings));
    return true;
}

} // namespace

QString projectionFallbackWarning(const QString& viewId)
{
    return QStringLiteral("View %1: hidden lines were computed from a mesh because exact removal failed or took too "
                          "long; curves are drawn as polygons.")
        .arg(viewId);
}

ProjectedView projectViewHiddenLines(
    const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings, bool* fellBack)
{
    ProjectedView result;
    bool usedMesh = false;
    projectPart(part, view, settings, deadlineAfter(settings.exactTimeBudgetSeconds), nullptr, result, usedMesh);
    if (fellBack != nullptr)
        *fellBack = usedMesh;
    return result;
}

QList<ProjectedView> projectDrawingViews(const ModelIndex& model, const DrawingViewSet& viewSet,
    const QStringList& viewIds, const ProjectionSettings& settings, const ProjectionControl& control)
{
    QList<ProjectedView> views;
    const int total = int(viewIds.size());
    int done = 0;
    for (const QString& id : viewIds) {
        if (control.cancelled())
            break;
        const DrawingView* view = viewSet.findView(id);
        if (view != nullptr) {
            ProjectedView joined;
            joined.viewId = id;
            joined.sourcePartId = QStringLiteral("all");
            bool viewFellBack = false;
            const Clock::time_point deadline = deadlineAfter(settings.exactTimeBudgetSeconds);
            for (const PartIndex& part : model.parts) {
                ProjectedView projected;
                bool fellBack = false;
                if (control.cancelled()
                    || !projectPart(part, *view, settings, deadline, control.cancel, projected, fellBack))
                    return views;
                viewFellBack = viewFellBack || fellBack;
                if (projected.segments.isEmpty())
                    continue;
                joined.bounds = joined.segments.isEmpty() ? projected.bounds : joined.bounds.united(projected.bounds);
                joined.segments.append(projected.segments);
            }
            if (viewFellBack) {
                if (control.fellBackViewIds != nullptr)
                    control.fellBackViewIds->append(id);
                if (control.warnings != nullptr)
                    control.warnings->append(projectionFallbackWarning(id));
            }
            if (!joined.segments.isEmpty())
                views.append(joined);
        }
        ++done;
        if (control.progress)
            control.progress(done, total);
    }
    return views;
}

int runningExactProjections()
{
    RunningWorkers& workers = runningWorkers();
    const std::lock_guard<std::mutex> lock(workers.mutex);
    return workers.count;
}

bool waitForExactProjections(double seconds)
{
    RunningWorkers& workers = runningWorkers();
    std::unique_lock<std::mutex> lock(workers.mutex);
    const auto limit = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::clamp(seconds, 0.0, 1e6)));
    return workers.changed.wait_until(lock, limit, [&workers] { return workers.count == 0; });
}

} // namespace velto
