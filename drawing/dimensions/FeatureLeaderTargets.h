#pragma once

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <memory>
#include <optional>
#include <vector>

namespace velto {

class DrawingViewSet;
struct ModelIndex;
struct PartIndex;

// Whether a model point can be seen from a view direction: nothing of the
// drawn bodies lies between it and the viewer. The parts of a drawing view
// hide one another, so every drawn body counts. Each part's intersector is
// built on its first use. The model must outlive it. Not thread-safe.
class ModelSightLines {
public:
    explicit ModelSightLines(const ModelIndex& model);
    ~ModelSightLines();
    ModelSightLines(const ModelSightLines&) = delete;
    ModelSightLines& operator=(const ModelSightLines&) = delete;

    // `toward` points from the model toward the viewer.
    bool visible(const gp_Pnt& point, const gp_Dir& toward);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// Where a callout's leader may end on its feature in a view: on a line the
// view draws for one of the feature's faces (an edge of the face that is a
// crease or where the face turns edge-on, or the outline of a round face), at
// a point the viewer sees.
struct FeatureLeaderTarget {
    gp_Pnt point;
    // The drawn line: "<part>/E<n>" for an edge, "<part>/F<n>" for the
    // outline of a face.
    QString referenceId;
    int face = 0; // the feature's face the line belongs to
    gp_Dir outward; // in the view plane, away from the face's material where the leader starts
};

// The first target on one of `faces` (face numbers of `part`, tried in that
// order) in the view looking along `toward`: for a round face on a drawn arc
// edge of its own radius first, then on its outline, then on its other drawn
// edges; for a flat face on its drawn edges (`preferredEdge`, when one of
// them, before the others; each edge from its middle outwards). None when
// the view shows no line of these faces.
// Which lines of a feature will do: those that show a round face's radius
// (an arc edge of that radius, a torus's tube outlined across its axis), or
// any line drawn for it. A flat face has none of the first.
enum class FeatureLines { TrueRadius, Any };

std::optional<FeatureLeaderTarget> findFeatureLeaderTarget(const PartIndex& part, const std::vector<int>& faces,
    const gp_Dir& toward, ModelSightLines& sight, int preferredEdge = 0, FeatureLines lines = FeatureLines::Any);

// The view a feature's callout goes to and where its leader ends there.
struct FeatureCalloutView {
    QString viewId;
    gp_Dir toward; // the view's direction, from the model toward the viewer
    FeatureLeaderTarget target;
};

// The first view of `views` that shows a line of the feature (its `faces`
// of `part`), a line showing a round feature's radius before any other: the
// views are tried with the view showing a round face's radius in true size
// first (along a cylinder's axis, across a torus's axis), then the view
// looking along `preferred`, then the others in their order. A view along `preferred` that
// the set lacks is added (as an auxiliary view carrying `label`) only when
// the callout goes there, looking from the side of `modelCentre` where its
// target lies, as a drawing restores it. None when no view shows a line of
// the feature; the set is then unchanged.
std::optional<FeatureCalloutView> chooseFeatureCalloutView(DrawingViewSet& views, const PartIndex& part,
    const std::vector<int>& faces, const gp_Dir& preferred, const gp_Pnt& modelCentre, const QString& label,
    ModelSightLines& sight, int preferredEdge = 0);

// Whether a leader that ends at `point` ends, in the view looking along
// `toward`, on a line the view draws for the sub-shape `referenceId` names:
// for an edge, the point seen where the edge is drawn (the edge itself need
// not pass through the point in depth); for a face, a point of the face's
// outline. False for an id that resolves to nothing, a vertex, a seam, a
// smooth edge where neither of its faces turns edge-on to the viewer, an edge
// seen end-on, and a line hidden at that place.
bool leaderEndsOnDrawnLine(const ModelIndex& model, const QString& referenceId, const gp_Pnt& point,
    const gp_Dir& toward, ModelSightLines& sight);

} // namespace velto
