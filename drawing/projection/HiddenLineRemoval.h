#pragma once

#include "drawing/ProjectedView.h"

#include <QList>

#include <HLRBRep_TypeOfResultingEdge.hxx>
#include <TopoDS_Shape.hxx>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

struct DrawingView;

// One class of result edges a projection asks the removal for.
struct CompoundRequest {
    HLRBRep_TypeOfResultingEdge type;
    bool visible;
    ProjectedSegmentRole role;
};

// The fixed order of the line work: visible sharp, outline, smooth; then the
// hidden ones in the same order, as the settings ask.
QList<CompoundRequest> requestedCompounds(const ProjectionSettings& settings);

// What one removal of several shapes seen together gives: for each shape, in
// the order given, one compound of result edges per request (null where the
// shape has none). Exact results are the model's own curves cut where they
// pass out of sight, in 3D; mesh results are straight pieces in the
// projector's plane.
struct RemovalEdges {
    std::vector<std::vector<TopoDS_Shape>> compounds;
};

// Exact removal of the shapes together, so that each hides the others, on
// the calling thread. Throws the kernel's Standard_Failure. Removals run
// alongside one another, but their outline searches take turns: the
// kernel's search keeps the box of the surface it samples in process-wide
// variables, and two at once change each other's results, so that the same
// model and view would not always give the same lines.
RemovalEdges removeHiddenLinesExactly(
    const std::vector<TopoDS_Shape>& shapes, const DrawingView& view, const QList<CompoundRequest>& requests);

// The polygonal removal of meshed copies of the shapes (the model's shapes
// may be read elsewhere meanwhile), together as above. Throws as above.
RemovalEdges removeHiddenLinesOnMesh(
    const std::vector<TopoDS_Shape>& shapes, const DrawingView& view, const QList<CompoundRequest>& requests);

// How much work exact removal of the shapes together in this view is, in
// units of one edge tested against one planar face: the sum, over every
// edge and face whose boxes overlap in the view plane, of the two weights
// (free-form curves and surfaces weigh by their poles, since the removal
// cuts them into that many pieces). A function of the shapes and the view
// alone, so that what it decides comes out the same on every run and on any
// machine.
double exactRemovalWork(const std::vector<TopoDS_Shape>& shapes, const DrawingView& view);

// Exact removal on a worker thread of its own, alongside the others, so that
// the caller can give it up. Hiding cannot be interrupted: a run given up on
// (cancelled) before its hiding began stops there; one under way is left to
// finish on its own deep copies of the shapes and of the view, so that the
// model may be changed or dropped meanwhile, and its result is dropped.
// Nobody waits for such a run; a program that ends while one goes on must
// leave without running static destructors under it (see
// runningExactProjections).
class ExactRemovalRun {
public:
    enum class Outcome { Done, Failed, Cancelled };

    // Null when the shapes cannot be copied: the caller removes on its own
    // thread. The shapes are copied on the calling thread.
    static std::shared_ptr<ExactRemovalRun> start(
        const std::vector<TopoDS_Shape>& shapes, const DrawingView& view, const QList<CompoundRequest>& requests);

    // The outcome once the run has ended, or Cancelled as soon as the flag
    // is raised.
    Outcome wait(const std::atomic<bool>* cancel);

    // Whether the run has searched its outlines and begun to hide (it may
    // have finished since).
    bool hiding() const;

    // The edges of a run that is Done (moved out).
    RemovalEdges takeEdges();

    // Gives the run up: it does not start when its turn comes, or finishes
    // unwatched when under way.
    void abandon();

    struct State;

private:
    explicit ExactRemovalRun(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

// The most outline searches of exact removals that were ever under way at
// once in this process: 1 once any has run, since they take turns.
int mostOutlineSearchesAtOnce();

// Exact removals still running on worker threads, abandoned ones included.
int runningExactProjections();
// Waits until none runs, at most `seconds`; false when some still run.
bool waitForExactProjections(double seconds);
// For the end of a program: when exact removals still run, flushes the
// standard streams and ends the process with `status` at once, without the
// static destructors that would tear the geometry kernel down under them;
// otherwise returns.
void exitNowIfExactProjectionsRun(int status);

} // namespace velto
