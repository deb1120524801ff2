#pragma once

#include "drawing/ProjectedView.h"
#include "drawing/projection/HiddenLineRemoval.h"
#include "drawing/projection/ViewCurve.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <HLRBRep_Algo.hxx>
#include <HLRBRep_TypeOfResultingEdge.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>

#include <atomic>
#include <functional>
#include <vector>

namespace velto {

struct DrawingView;
class DrawingViewSet;
struct ModelIndex;
struct PartIndex;

// How close (view millimetres) a hidden edge may lie to a visible one and be
// taken for the same line: far below a pen's width at any scale, far above
// the noise of parts placed against one another.
constexpr double kCoincidentInkTolerance = 0.005;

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

// One view per requested id known to the set. The parts of a view are
// projected together, so that each hides what lies behind it in the others;
// hidden ink that lies on visible ink is dropped, and straight pieces that
// go on along one line are one segment (see joinStraightRuns). Each part's
// segments stay together in model order (visible, then hidden, then its
// centre lines); views without a segment are left out. Each view is removed exactly when
// its estimated time fits the settings' budget (see exactRemovalWork in
// HiddenLineRemoval.h), several such views side by side on threads of their
// own; a view estimated to overrun, or whose exact removal fails, is drawn
// from a mesh instead. A cancelled run is not waited for.
QList<ProjectedView> projectDrawingViews(const ModelIndex& model, const DrawingViewSet& viewSet,
    const QStringList& viewIds, const ProjectionSettings& settings, const ProjectionControl& control = {});

// The part alone in the view: visible, then hidden edges (less those on
// visible ones), then its centre lines. When exact removal fails or is
// estimated to overrun the settings' budget, the polygonal algorithm on a
// mesh stands in;
// when both fail only the centre lines remain. `fellBack` (when given) tells
// whether the mesh was used.
ProjectedView projectViewHiddenLines(
    const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings, bool* fellBack = nullptr);

// The time exact removal of the shapes together in this view is reckoned
// to take, from exactRemovalWork: what the settings' budget is held against.
double estimatedExactRemovalSeconds(const std::vector<TopoDS_Shape>& shapes, const DrawingView& view);

// "View <id>: hidden lines were computed from a mesh because exact removal
// failed or took too long; curves are drawn as polygons."
QString projectionFallbackWarning(const QString& viewId);

// Appends the segments of every edge of the compound.
void collectProjectedEdges(const TopoDS_Shape& compound, SegmentVisibility visibility, ProjectedSegmentRole role,
    const PartIndex& part, const ProjectionSettings& settings, const DrawingView& view, ProjectedView& target);

// Appends the segments of one edge (see projectEdgeCurve and
// appendCurveSegments): lines whole, circles and ellipses one piece per
// 0.35 rad (at least 8), other curves by the settings' step (4 to 96
// pieces); pieces that project to a point are dropped.
void sampleProjectedEdges(const TopoDS_Edge& edge, SegmentVisibility visibility, ProjectedSegmentRole role,
    const PartIndex& part, const ProjectionSettings& settings, const DrawingView& view, ProjectedView& target);

// One compound of the removal's result edges.
TopoDS_Shape hlrCompound(const Handle(HLRBRep_Algo) & algo, HLRBRep_TypeOfResultingEdge type, bool visible, bool in3d);

} // namespace velto
