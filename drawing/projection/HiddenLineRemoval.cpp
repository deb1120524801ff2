#include "drawing/projection/HiddenLineRemoval.h"

#include "drawing/DrawingView.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <Bnd_Box.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_PolyHLRToShape.hxx>
#include <Standard_Failure.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace velto {
namespace {

// Abandoned runs that may go on at once before new views skip exact removal:
// each holds a processor for as long as it takes.
constexpr int kMaxAbandonedRuns = 4;
// Shape sets remembered as too slow; the oldest is forgotten beyond this.
constexpr std::size_t kMaxRememberedOverruns = 64;

HLRAlgo_Projector projectorFor(const DrawingView& view)
{
    return HLRAlgo_Projector(gp_Ax2(view.frame.Location(), view.frame.Direction(), view.frame.XDirection()));
}

// The shapes of one removal in one view, kept by handle so that a shape
// remembered here cannot be freed and another take its place.
struct RemovalKey {
    std::vector<TopoDS_Shape> shapes;
    gp_Pnt location;
    gp_Dir direction;
    gp_Dir xDirection;

    RemovalKey(const std::vector<TopoDS_Shape>& s, const DrawingView& view)
        : shapes(s)
        , location(view.frame.Location())
        , direction(view.frame.Direction())
        , xDirection(view.frame.XDirection())
    {
    }

    bool operator==(const RemovalKey& other) const
    {
        if (shapes.size() != other.shapes.size() || location.Distance(other.location) > 1e-9
            || !direction.IsEqual(other.direction, 1e-12) || !xDirection.IsEqual(other.xDirection, 1e-12))
            return false;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (!shapes[i].IsEqual(other.shapes[i]))
                return false;
        }
        return true;
    }
};

// Shapes whose exact removal in a view took longer than some budget: at
// least `seconds`, the whole time once the run has ended.
struct Overrun {
    RemovalKey key;
    double seconds = 0.0;
};

// Process-wide: worker threads and what overran. Never destroyed, since
// workers may outlive main.
struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int abandoned = 0;
    std::deque<Overrun> overruns;

    Overrun* find(const RemovalKey& key)
    {
        for (Overrun& overrun : overruns) {
            if (overrun.key == key)
                return &overrun;
        }
        return nullptr;
    }
};

Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

#ifdef __linux__
long currentThreadId()
{
    return long(::gettid());
}

void lowerThreadPriority(long threadId)
{
    if (threadId > 0)
        ::setpriority(PRIO_PROCESS, id_t(threadId), 19);
}
#else
long currentThreadId()
{
    return 0;
}

void lowerThreadPriority(long)
{
}
#endif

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
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    for (const TopoDS_Shape& shape : shapes) {
        if (!shape.IsNull())
            algo->Add(shape, 0);
    }
    algo->Projector(projectorFor(view));
    algo->Update();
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

struct ExactRemovalRun::State {
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    bool failed = false;
    bool abandoned = false;
    Clock::time_point startedAt;
    Clock::time_point finishedAt;
    double budgetSeconds = 0.0;
    RemovalEdges edges;
    std::vector<TopoDS_Shape> shapes; // the model's, for the record of overruns only
    std::vector<TopoDS_Shape> copies; // what the worker reads
    DrawingView view;
    long threadId = 0; // the worker's, where the system names threads
};

ExactRemovalRun::ExactRemovalRun(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

std::shared_ptr<ExactRemovalRun> ExactRemovalRun::start(const std::vector<TopoDS_Shape>& shapes,
    const DrawingView& view, const QList<CompoundRequest>& requests, double budgetSeconds)
{
    Registry& r = registry();
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        if (r.abandoned >= kMaxAbandonedRuns)
            return nullptr;
        if (const Overrun* overrun = r.find(RemovalKey(shapes, view));
            overrun != nullptr && overrun->seconds >= budgetSeconds)
            return nullptr;
        ++r.running;
    }
    auto state = std::make_shared<State>();
    state->shapes = shapes;
    // The worker reads deep copies: the caller's thread goes on with the
    // model's shapes once the run is given up, and meshing them for display
    // writes into their edges, which exact removal reads.
    try {
        for (const TopoDS_Shape& shape : shapes)
            state->copies.push_back(shape.IsNull() ? shape : BRepBuilderAPI_Copy(shape, true, false).Shape());
    } catch (const Standard_Failure&) {
        const std::lock_guard<std::mutex> lock(r.mutex);
        --r.running;
        r.changed.notify_all();
        return nullptr;
    }
    state->view = view;
    state->budgetSeconds = budgetSeconds;
    state->startedAt = Clock::now();
    std::thread([state, requests] {
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->threadId = currentThreadId();
        }
        RemovalEdges edges;
        bool failed = false;
        try {
            edges = removeHiddenLinesExactly(state->copies, state->view, requests);
        } catch (const Standard_Failure&) {
            failed = true;
        } catch (const std::exception&) {
            failed = true;
        }
        bool wasAbandoned = false;
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->edges = std::move(edges);
            state->failed = failed;
            state->finishedAt = Clock::now();
            state->finished = true;
            wasAbandoned = state->abandoned;
            state->finishedChanged.notify_all();
        }
        Registry& r = registry();
        const std::lock_guard<std::mutex> lock(r.mutex);
        --r.running;
        if (wasAbandoned) {
            --r.abandoned;
            if (Overrun* overrun = r.find(RemovalKey(state->shapes, state->view))) {
                overrun->seconds = std::max(
                    overrun->seconds, std::chrono::duration<double>(state->finishedAt - state->startedAt).count());
            }
        }
        r.changed.notify_all();
    }).detach();
    return std::shared_ptr<ExactRemovalRun>(new ExactRemovalRun(state));
}

std::optional<ExactRemovalRun::Outcome> ExactRemovalRun::waitUntil(
    Clock::time_point until, Clock::time_point deadline, const std::atomic<bool>* cancel)
{
    State& s = *m_state;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.finished) {
        if (cancel != nullptr && cancel->load())
            return Outcome::Cancelled;
        const Clock::time_point now = Clock::now();
        if (now >= until)
            return std::nullopt;
        // Wake now and then to see the cancel flag.
        const Clock::time_point poll = now + std::chrono::milliseconds(50);
        s.finishedChanged.wait_until(lock, until < poll ? until : poll);
    }
    if (s.failed)
        return Outcome::Failed;
    return s.finishedAt > deadline ? Outcome::OutOfTime : Outcome::Done;
}

RemovalEdges ExactRemovalRun::takeEdges()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return std::move(m_state->edges);
}

void ExactRemovalRun::abandon(bool overran)
{
    bool stillRunning = false;
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->abandoned)
            return;
        m_state->abandoned = !m_state->finished;
        stillRunning = m_state->abandoned;
        // A finished run's edges are not wanted any more.
        m_state->edges = RemovalEdges();
        // Nobody waits for it now: it yields the processor to everything else.
        if (stillRunning)
            lowerThreadPriority(m_state->threadId);
    }
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    if (stillRunning)
        ++r.abandoned;
    if (!overran)
        return;
    const RemovalKey key(m_state->shapes, m_state->view);
    Overrun* overrun = r.find(key);
    if (overrun == nullptr) {
        r.overruns.push_back({ key, 0.0 });
        overrun = &r.overruns.back();
    }
    overrun->seconds = std::max(overrun->seconds, m_state->budgetSeconds);
    while (r.overruns.size() > kMaxRememberedOverruns)
        r.overruns.pop_front();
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

void forgetExactProjectionOverruns()
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.overruns.clear();
}

} // namespace velto
