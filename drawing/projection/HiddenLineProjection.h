#pragma once

#include "drawing/ProjectedView.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <GeomAbs_CurveType.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_TypeOfResultingEdge.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>

#include <atomic>
#include <functional>

namespace velto {

struct DrawingView;
class DrawingViewSet;
struct ModelIndex;
struct PartIndex;

// What a caller of a long projection may watch and stop. A cancelled run
// returns the views finished so far.
struct ProjectionControl {
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(int viewsDone, int viewsTotal)> progress;
    // Views that gave up on exact removal and were drawn from a mesh.
    QStringList* fellBackViewIds = nullptr;

    // One warning per view in `fellBackViewIds`, for the drawing report.
    QStringList* warnings = nullptr;

    bool cancelled() const { return cancel != nullptr && cancel->load(); }
};

// One view per requested id known to the set, each the parts' projections
// joined (parts never hide one another); views without a segment are left
// out. The time budget holds per view: once it is spent, the view's remaining
// parts are drawn from a mesh.
QList<ProjectedView> projectDrawingViews(const ModelIndex& model, const DrawingViewSet& viewSet,
    const QStringList& viewIds, const ProjectionSettings& settings, const ProjectionControl& control = {});

// The part alone in the view: visible, then hidden edges, then its centre
// lines. When exact removal fails or overruns the settings' time budget, the
// polygonal algorithm on a mesh stands in; when both fail only the centre
// lines remain. `fellBack` (when given) tells whether the mesh was used.
ProjectedView projectViewHiddenLines(
    const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings, bool* fellBack = nullptr);

// "View <id>: hidden lines were computed from a mesh because exact removal
// failed or took too long; curves are drawn as polygons."
QString projectionFallbackWarning(const QString& viewId);

// Exact removals still running on worker threads, including those whose view
// already fell back. A program should wait for them before it exits, since
// they use the geometry kernel.
int runningExactProjections();
// Waits until none runs, at most `seconds`; false when some still run.
bool waitForExactProjections(double seconds);

// Appends the segments of every edge of the compound.
void collectProjectedEdges(const TopoDS_Shape& compound, SegmentVisibility visibility, ProjectedSegmentRole role,
    const PartIndex& part, const ProjectionSettings& settings, const DrawingView& view, ProjectedView& target);

// Appends the segments of one edge: lines whole, circles and ellipses one
// piece per 0.35 rad (at least 8), other curves by the settings' step (4 to
// 96 pieces); pieces that project to a point are dropped.
void sampleProjectedEdges(const TopoDS_Edge& edge, SegmentVisibility visibility, ProjectedSegmentRole role,
    const PartIndex& part, const ProjectionSettings& settings, const DrawingView& view, ProjectedView& target);

// One compound of the removal's result edges.
TopoDS_Shape hlrCompound(const Handle(HLRBRep_Algo) & algo, HLRBRep_TypeOfResultingEdge type, bool visible, bool in3d);

// How many pieces an edge of this curve type and parameter range becomes.
int projectedPieceCount(GeomAbs_CurveType curveType, double range, double sampleStep);

} // namespace velto
