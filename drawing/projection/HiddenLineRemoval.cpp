#include "drawing/projection/HiddenLineRemoval.h"

#include "drawing/DrawingView.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_PolyHLRToShape.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace velto {
namespace {

HLRAlgo_Projector projectorFor(const DrawingView& view)
{
    return HLRAlgo_Projector(gp_Ax2(view.frame.Location(), view.frame.Direction(), view.frame.XDirection()));
}

// Process-wide: the worker threads. Never destroyed, since workers may
// outlive main.
struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
};

Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

// The kernel's search for outlines (the silhouettes of curved faces, run
// when the removal is brought up to date with its projector) keeps the
// parameter box of the surface it samples in four file-static variables of
// its contour tool (Contap_HContTool: NbSamplePoints writes them,
// SamplePoint reads them back while the search walks the face's samples).
// Two searches at once, even of separate deep copies in separate views,
// overwrite each other's box, so that one now and then starts from another
// surface's samples: an outline ending 0.02 mm short, points moved in their
// last digits, and another sheet from the same model depending on how the
// threads met. Nothing else the removal runs keeps such state, so the
// searches take turns and the rest of each removal (hiding, and reading its
// result) runs alongside the others. Never destroyed, since workers may
// outlive main.
std::mutex& outlineSearchTurn()
{
    static std::mutex* instance = new std::mutex;
    return *instance;
}

// How many outline searches are under way, and the most there ever were at
// once.
std::atomic<int> outlineSearchesUnderWay { 0 };
std::atomic<int> outlineSearchesAtOnce { 0 };

struct OutlineSearchUnderWay {
    OutlineSearchUnderWay()
    {
        const int now = ++outlineSearchesUnderWay;
        int most = outlineSearchesAtOnce.load();
        while (now > most && !outlineSearchesAtOnce.compare_exchange_weak(most, now)) { }
    }
    ~OutlineSearchUnderWay() { --outlineSearchesUnderWay; }
    OutlineSearchUnderWay(const OutlineSearchUnderWay&) = delete;
    OutlineSearchUnderWay& operator=(const OutlineSearchUnderWay&) = delete;
};

// What a worker's removal asks its run: whether it is still wanted (a run
// given up on stops before its outline search and before its hiding), and
// tells it that hiding begins.
struct RunHooks {
    std::function<bool()> wanted;
    std::function<void()> hiding;

    bool stillWanted() const { return !wanted || wanted(); }
};

// Brings the removal up to date with its projector (the outline search
// among it) in its turn. False when the run is no longer wanted once its
// turn has come.
bool updateInTurn(HLRBRep_Algo& algo, const RunHooks& hooks)
{
    const std::lock_guard<std::mutex> turn(outlineSearchTurn());
    if (!hooks.stillWanted())
        return false;
    const OutlineSearchUnderWay searching;
    algo.Update();
    return true;
}

// The exact removal of the shapes together; nullopt when the run was given
// up on before its hiding began.
std::optional<RemovalEdges> removeExactly(const std::vector<TopoDS_Shape>& shapes, const DrawingView& view,
    const QList<CompoundRequest>& requests, const RunHooks& hooks)
{
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    for (const TopoDS_Shape& shape : shapes) {
        if (!shape.IsNull())
            algo->Add(shape, 0);
    }
    algo->Projector(projectorFor(view));
    if (!updateInTurn(*algo, hooks))
        return std::nullopt;
    // Hiding cannot be interrupted: it is not begun for a run given up on.
    if (!hooks.stillWanted())
        return std::nullopt;
    if (hooks.hiding)
        hooks.hiding();
    algo->Hide();
    HLRBRep_HLRToShape toShape(algo);
    RemovalEdges edges;
    edges.compounds.resize(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (shapes[i].IsNull())
            continue;
        for (const CompoundRequest& request : requests)
            edges.compounds[i].push_back(toShape.CompoundOfEdges(shapes[i], request.type, request.visible, true));
    }
    return edges;
}

} // namespace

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

RemovalEdges removeHiddenLinesExactly(
    const std::vector<TopoDS_Shape>& shapes, const DrawingView& view, const QList<CompoundRequest>& requests)
{
    return *removeExactly(shapes, view, requests, RunHooks());
}

RemovalEdges removeHiddenLinesOnMesh(
    const std::vector<TopoDS_Shape>& shapes, const DrawingView& view, const QList<CompoundRequest>& requests)
{
    std::vector<TopoDS_Shape> copies;
    copies.reserve(shapes.size());
    Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
    for (const TopoDS_Shape& shape : shapes) {
        if (shape.IsNull()) {
            copies.emplace_back();
            continue;
        }
        const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape, true, false).Shape();
        Bnd_Box box;
        BRepBndLib::Add(copy, box);
        const double diagonal = box.IsVoid() ? 1.0 : std::sqrt(box.SquareExtent());
        BRepMesh_IncrementalMesh mesh(copy, std::max(diagonal * 0.002, 1e-3), false, 0.35, false);
        algo->Load(copy);
        copies.push_back(copy);
    }
    algo->Projector(projectorFor(view));
    algo->Update();
    HLRBRep_PolyHLRToShape toShape;
    toShape.Update(algo);
    RemovalEdges edges;
    edges.compounds.resize(shapes.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const TopoDS_Shape& copy = copies[i];
        if (copy.IsNull())
            continue;
        for (const CompoundRequest& request : requests) {
            switch (request.type) {
            case HLRBRep_OutLine:
                edges.compounds[i].push_back(
                    request.visible ? toShape.OutLineVCompound(copy) : toShape.OutLineHCompound(copy));
                break;
            case HLRBRep_Rg1Line:
                edges.compounds[i].push_back(
                    request.visible ? toShape.Rg1LineVCompound(copy) : toShape.Rg1LineHCompound(copy));
                break;
            default:
                edges.compounds[i].push_back(request.visible ? toShape.VCompound(copy) : toShape.HCompound(copy));
                break;
            }
        }
    }
    return edges;
}

namespace {

// The extent of a box seen in the view: its corners along the view's x and
// y axes.
struct PlaneBox {
    double u0 = 0.0;
    double u1 = 0.0;
    double v0 = 0.0;
    double v1 = 0.0;
    double weight = 0.0;
};

std::optional<PlaneBox> planeBoxOf(const TopoDS_Shape& shape, const gp_Dir& x, const gp_Dir& y, double weight)
{
    Bnd_Box box;
    // From the geometry alone: a display mesh added to the shape meanwhile
    // must not change the estimate.
    BRepBndLib::Add(shape, box, false);
    if (box.IsVoid())
        return std::nullopt;
    double lo[3];
    double hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    PlaneBox result;
    result.u0 = result.v0 = std::numeric_limits<double>::infinity();
    result.u1 = result.v1 = -std::numeric_limits<double>::infinity();
    for (int corner = 0; corner < 8; ++corner) {
        const gp_XYZ p((corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]);
        const double u = p.Dot(x.XYZ());
        const double v = p.Dot(y.XYZ());
        result.u0 = std::min(result.u0, u);
        result.u1 = std::max(result.u1, u);
        result.v0 = std::min(result.v0, v);
        result.v1 = std::max(result.v1, v);
    }
    if (!std::isfinite(result.u0) || !std::isfinite(result.u1) || !std::isfinite(result.v0)
        || !std::isfinite(result.v1))
        return std::nullopt;
    result.weight = weight;
    return result;
}

double faceWeight(const TopoDS_Face& face)
{
    const BRepAdaptor_Surface surface(face, false);
    switch (surface.GetType()) {
    case GeomAbs_Plane:
        return 1.0;
    case GeomAbs_Cylinder:
    case GeomAbs_Cone:
    case GeomAbs_Sphere:
    case GeomAbs_Torus:
        return 2.0;
    case GeomAbs_BSplineSurface:
    case GeomAbs_BezierSurface:
        return 4.0 + double(surface.NbUPoles()) * double(surface.NbVPoles());
    default:
        return 64.0;
    }
}

double edgeWeight(const TopoDS_Edge& edge)
{
    if (BRep_Tool::Degenerated(edge))
        return 0.0;
    const BRepAdaptor_Curve curve(edge);
    switch (curve.GetType()) {
    case GeomAbs_Line:
    case GeomAbs_Circle:
    case GeomAbs_Ellipse:
        return 1.0;
    case GeomAbs_BSplineCurve:
    case GeomAbs_BezierCurve:
        return 2.0 + double(curve.NbPoles());
    default:
        return 16.0;
    }
}

} // namespace

double exactRemovalWork(const std::vector<TopoDS_Shape>& shapes, const DrawingView& view)
{
    const gp_Dir x = view.frame.XDirection();
    const gp_Dir y = view.frame.YDirection();
    std::vector<PlaneBox> faces;
    std::vector<PlaneBox> edges;
    for (const TopoDS_Shape& shape : shapes) {
        if (shape.IsNull())
            continue;
        try {
            TopTools_IndexedMapOfShape map;
            TopExp::MapShapes(shape, TopAbs_FACE, map);
            for (int i = 1; i <= map.Extent(); ++i) {
                const TopoDS_Face& face = TopoDS::Face(map(i));
                if (std::optional<PlaneBox> box = planeBoxOf(face, x, y, faceWeight(face)))
                    faces.push_back(*box);
            }
            map.Clear();
            TopExp::MapShapes(shape, TopAbs_EDGE, map);
            for (int i = 1; i <= map.Extent(); ++i) {
                const TopoDS_Edge& edge = TopoDS::Edge(map(i));
                const double weight = edgeWeight(edge);
                if (weight <= 0.0)
                    continue;
                if (std::optional<PlaneBox> box = planeBoxOf(edge, x, y, weight))
                    edges.push_back(*box);
            }
        } catch (const Standard_Failure&) {
            continue;
        }
    }
    // Faces by their left end: an edge meets only those that start before it
    // ends.
    std::sort(faces.begin(), faces.end(), [](const PlaneBox& a, const PlaneBox& b) { return a.u0 < b.u0; });
    double work = 0.0;
    for (const PlaneBox& edge : edges) {
        work += edge.weight;
        for (const PlaneBox& face : faces) {
            if (face.u0 > edge.u1)
                break;
            if (face.u1 < edge.u0 || face.v1 < edge.v0 || face.v0 > edge.v1)
                continue;
            work += edge.weight * face.weight;
        }
    }
    return work;
}

struct ExactRemovalRun::State {
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    bool failed = false;
    bool abandoned = false;
    bool hiding = false;
    RemovalEdges edges;
    std::vector<TopoDS_Shape> copies; // what the worker reads
    DrawingView view;
};

ExactRemovalRun::ExactRemovalRun(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

std::shared_ptr<ExactRemovalRun> ExactRemovalRun::start(
    const std::vector<TopoDS_Shape>& shapes, const DrawingView& view, const QList<CompoundRequest>& requests)
{
    auto state = std::make_shared<State>();
    // The worker reads deep copies: the caller's thread goes on with the
    // model's shapes once the run is given up, and meshing them for display
    // writes into their edges, which exact removal reads.
    try {
        for (const TopoDS_Shape& shape : shapes)
            state->copies.push_back(shape.IsNull() ? shape : BRepBuilderAPI_Copy(shape, true, false).Shape());
    } catch (const Standard_Failure&) {
        return nullptr;
    }
    state->view = view;
    {
        Registry& r = registry();
        const std::lock_guard<std::mutex> lock(r.mutex);
        ++r.running;
    }
    std::thread([state, requests] {
        RemovalEdges edges;
        bool failed = false;
        // A run given up on before its hiding began is not worth its time.
        RunHooks hooks;
        hooks.wanted = [&state] {
            const std::lock_guard<std::mutex> lock(state->mutex);
            return !state->abandoned;
        };
        hooks.hiding = [&state] {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->hiding = true;
        };
        try {
            if (std::optional<RemovalEdges> removed = removeExactly(state->copies, state->view, requests, hooks))
                edges = std::move(*removed);
        } catch (const Standard_Failure&) {
            failed = true;
        } catch (const std::exception&) {
            failed = true;
        }
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->edges = std::move(edges);
            state->failed = failed;
            state->finished = true;
            state->finishedChanged.notify_all();
        }
        Registry& r = registry();
        const std::lock_guard<std::mutex> lock(r.mutex);
        --r.running;
        r.changed.notify_all();
    }).detach();
    return std::shared_ptr<ExactRemovalRun>(new ExactRemovalRun(state));
}

ExactRemovalRun::Outcome ExactRemovalRun::wait(const std::atomic<bool>* cancel)
{
    State& s = *m_state;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.finished) {
        if (cancel != nullptr && cancel->load())
            return Outcome::Cancelled;
        // Wake now and then to see the cancel flag.
        s.finishedChanged.wait_for(lock, std::chrono::milliseconds(50));
    }
    return s.failed ? Outcome::Failed : Outcome::Done;
}

bool ExactRemovalRun::hiding() const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->hiding;
}

RemovalEdges ExactRemovalRun::takeEdges()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return std::move(m_state->edges);
}

void ExactRemovalRun::abandon()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->abandoned)
        return;
    m_state->abandoned = true;
    // A finished run's edges are not wanted any more.
    m_state->edges = RemovalEdges();
}

int mostOutlineSearchesAtOnce()
{
    return outlineSearchesAtOnce.load();
}

int runningExactProjections()
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    return r.running;
}

bool waitForExactProjections(double seconds)
{
    Registry& r = registry();
    std::unique_lock<std::mutex> lock(r.mutex);
    const auto limit = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::clamp(seconds, 0.0, 1e6)));
    return r.changed.wait_until(lock, limit, [&r] { return r.running == 0; });
}

void exitNowIfExactProjectionsRun(int status)
{
    if (runningExactProjections() == 0)
        return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace velto
