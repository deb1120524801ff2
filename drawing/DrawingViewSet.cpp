/*
 * Builds and keeps the named views of one model: six principal views around the centre of its box,
 * plus auxiliary views added for other directions or restored from dimension records. The model's
 * box and shape are stored in the set, so that a view added or turned later gets its bounds and
 * outline from the same data as the first six. Lookups return pointers into the view list, and
 * adding a view can move that list, so a pointer should not be kept across an addition.
 */
#include "drawing/DrawingViewSet.h"

#include "core/DimensionRecord.h"
#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "drawing/DimensionPlane.h"

#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <climits>
#include <cmath>
#include <numbers>

namespace velto {

namespace {

constexpr double kSameDirectionToleranceDeg = 1.0;
// Allows a direction to lean about 0.57 degrees out of the plane.
constexpr double kInViewPlane = 0.01; // |cos| of a direction lying in a view's plane
// A later view must beat the best score by more than this, so rounding noise cannot override the
// list order.
constexpr double kTieMargin = 1e-9;
constexpr double kPerpendicularFold = 0.087; // cos 85 degrees is just above
const QString kAuxPrefix = QStringLiteral("aux-");

struct PrincipalView {
    const char* id;
    gp_Dir direction;
    gp_Dir xAxis;
};

// The order matters: searches by direction ignore its sign and take the first match, so a
// direction along +Y finds "front", not "back". The up direction follows as direction × xAxis: for
// "front", (0, -1, 0) × (1, 0, 0) gives +Z.
const PrincipalView kPrincipalViews[] = {
    { "front", gp_Dir(0, -1, 0), gp_Dir(1, 0, 0) },
    { "top", gp_Dir(0, 0, 1), gp_Dir(1, 0, 0) },
    { "right", gp_Dir(1, 0, 0), gp_Dir(0, 1, 0) },
    { "back", gp_Dir(0, 1, 0), gp_Dir(-1, 0, 0) },
    { "bottom", gp_Dir(0, 0, -1), gp_Dir(1, 0, 0) },
    { "left", gp_Dir(-1, 0, 0), gp_Dir(0, -1, 0) },
};

// The angle of the fold line in a view's plane, measured as the sheet's y
// runs (downward), so that two views whose values agree show the line at the
// same slant.
double foldLineAngle(const DrawingView& view, const gp_Vec& foldLine)
{
    return std::atan2(-foldLine.Dot(gp_Vec(view.frame.YDirection())), foldLine.Dot(gp_Vec(view.frame.XDirection())));
}

} // namespace

gp_Dir leastAlignedWorldAxis(const gp_Dir& direction)
{
    // The smallest component of a unit vector is at most about 0.577, so the axis returned is
    // never parallel to the direction and can serve as the X reference of a frame. For (0.6, 0,
    // 0.8) it is Y.
    const double x = std::abs(direction.X());
    const double y = std::abs(direction.Y());
    const double z = std::abs(direction.Z());
    if (x <= y && x <= z)
        return gp_Dir(1, 0, 0);
    if (y <= z)
        return gp_Dir(0, 1, 0);
    return gp_Dir(0, 0, 1);
}

DrawingViewSet::DrawingViewSet(const gp_Pnt& min, const gp_Pnt& max)
    : centre((min.XYZ() + max.XYZ()) * 0.5)
    , boundsMin(min)
    , boundsMax(max)
    , hasBounds(true)
{
    views.reserve(std::size(kPrincipalViews));
    for (const PrincipalView& principal : kPrincipalViews) {
        DrawingView view;
        view.id = QString::fromLatin1(principal.id);
        view.frame = gp_Ax3(centre, principal.direction, principal.xAxis);
        view.principal = true;
        view.updateBounds(boundsMin, boundsMax);
        views.push_back(std::move(view));
    }
}

void DrawingViewSet::setModelShape(const TopoDS_Shape& shape)
{
    modelShape = shape;
    if (modelShape.IsNull())
        return;
    // Covers the views that exist now; those added later take their outline from the stored shape
    // in refreshView.
    for (DrawingView& view : views)
        view.buildOutline(modelShape);
}

DrawingView* DrawingViewSet::findView(const QString& id)
{
    for (DrawingView& view : views) {
        if (view.id == id)
            return &view;
    }
    return nullptr;
}

const DrawingView* DrawingViewSet::findView(const QString& id) const
{
    return const_cast<DrawingViewSet*>(this)->findView(id);
}

const DrawingView* DrawingViewSet::findViewByDirection(const gp_Dir& direction, double toleranceDeg) const
{
    // The cosine is compared by its absolute value, so a view from the opposite side matches as
    // well. For 1 degree the limit is about 0.99985.
    const double minimumCos = std::cos(toleranceDeg * std::numbers::pi / 180.0);
    for (const DrawingView& view : views) {
        if (std::abs(direction.Dot(view.direction())) >= minimumCos)
            return &view;
    }
    return nullptr;
}

const DrawingView* DrawingViewSet::findViewShowingTrueLength(
    const gp_Dir& measuredDirection, const gp_Dir& preferredDirection) const
{
    const DrawingView* best = nullptr;
    double bestScore = -1.0;
    for (const DrawingView& view : views) {
        // Only a view whose plane holds the measured direction shows its length unshortened. For a
        // length along X, "front", "top", "back" and "bottom" qualify; with +Z preferred, "top"
        // scores 1 and "bottom" merely ties, so "top" stays. Null when no view qualifies.
        if (std::abs(view.direction().Dot(measuredDirection)) > kInViewPlane)
            continue;
        const double score = std::abs(view.direction().Dot(preferredDirection));
        if (score > bestScore + kTieMargin) {
            best = &view;
            bestScore = score;
        }
    }
    return best;
}

const DrawingView* DrawingViewSet::ensureViewForDirection(const gp_Dir& direction, const QString& label)
{
    if (const DrawingView* existing = findViewByDirection(direction, kSameDirectionToleranceDeg))
        return existing;
    // A restored "aux-<INT_MAX>" leaves the counter where it was (see
    // addAuxiliaryView), so this never overflows.
    ++auxCounter;
    return &appendAuxiliaryView(kAuxPrefix + QString::number(auxCounter), direction, label);
}

const DrawingView* DrawingViewSet::addAuxiliaryView(const QString& id, const gp_Dir& direction, const QString& label)
{
    // The id alone decides here: an existing view is returned even if its direction differs from
    // the one asked for.
    if (const DrawingView* existing = findView(id))
        return existing;
    if (id.startsWith(kAuxPrefix)) {
        // Keeps new numbers clear of restored ones: after "aux-7" the counter is at least 7, so
        // the next new view is "aux-8" or higher.
        bool ok = false;
        const int number = id.mid(kAuxPrefix.size()).toInt(&ok, 10);
        // Ids come from project files: a number at the very top of the range
        // would make the next new view's number overflow, so it is not taken
        // into the counter.
        if (ok && number < INT_MAX)
            auxCounter = std::max(auxCounter, number);
    }
    return &appendAuxiliaryView(id, direction, label);
}

DrawingView& DrawingViewSet::appendAuxiliaryView(const QString& id, const gp_Dir& direction, const QString& label)
{
    DrawingView view;
    view.id = id;
    view.frame = gp_Ax3(centre, direction, leastAlignedWorldAxis(direction));
    view.principal = false;
    view.label = label;
    // Needs the frame set above, since bounds and outline are both projected through it.
    refreshView(view);
    views.push_back(std::move(view));
    return views.back();
}

void DrawingViewSet::refreshView(DrawingView& view) const
{
    if (hasBounds)
        view.updateBounds(boundsMin, boundsMax);
    if (!modelShape.IsNull())
        view.buildOutline(modelShape);
}

int DrawingViewSet::restoreAuxiliaryViews(const std::vector<DimensionRecord>& records, const ModelIndex& model)
{
    int added = 0;
    for (const DimensionRecord& record : records) {
        const QString& viewId = record.placement.viewId;
        // Once a view has been added its id is found here, so the first usable record naming it
        // fixes its direction for all later ones.
        if (!viewId.startsWith(kAuxPrefix) || findView(viewId))
            continue;
        if (!record.visible || record.state != DimensionState::Valid)
            continue;
        gp_Ax3 plane;
        if (record.placement.hasPlane)
            plane = record.placement.plane.Position();
        else if (!resolveDimensionPlane(record, model, plane))
            continue;
        // Makes the view look at the plane from outside the model. With the centre at the origin,
        // a plane at (0, 0, 5) with normal (0, 0, -1) gives a negative product and is flipped to
        // (0, 0, 1). A plane located at the centre has no outer side and keeps its normal.
        gp_Dir direction = plane.Direction();
        if (hasBounds) {
            const gp_Vec fromCentre(centre, plane.Location());
            if (fromCentre.Magnitude() > kCoincidentPointTolerance && gp_Vec(direction).Dot(fromCentre) < 0.0)
                direction.Reverse();
        }
        addAuxiliaryView(viewId, direction, QString());
        ++added;
    }
    return added;
}

QString DrawingViewSet::foldParentFor(const QString& viewId, const QStringList& candidateIds) const
{
    const DrawingView* view = findView(viewId);
    if (!view)
        return {};
    for (const QString& candidateId : candidateIds) {
        const DrawingView* candidate = findView(candidateId);
        if (!candidate || candidate == view)
            continue;
        if (std::abs(candidate->direction().Dot(view->direction())) <= kPerpendicularFold)
            return candidateId;
    }
    return {};
}

bool DrawingViewSet::alignToParent(const QString& viewId, const QString& parentId)
{
    DrawingView* view = findView(viewId);
    const DrawingView* parent = findView(parentId);
    if (!view || !parent || view->principal || view == parent)
        return false;
    // The fold line is perpendicular to both viewing directions; parallel views have none, and the
    // near-zero cross product could not be normalized.
    gp_Vec foldLine = gp_Vec(view->direction()).Crossed(gp_Vec(parent->direction()));
    if (foldLine.Magnitude() < kCoincidentPointTolerance)
        return false;
    foldLine.Normalize();
    // Turning the frame by this angle gives the fold line the same slant in both views. For a view
    // along (1, 0, 1) folding from "front", the line stands at 90 degrees in the view and 45 in
    // the parent, so the frame turns by -45.
    const double turn = foldLineAngle(*parent, foldLine) - foldLineAngle(*view, foldLine);
    if (std::abs(turn) > 1e-12)
        view->frame.Rotate(gp_Ax1(view->frame.Location(), view->direction()), turn);
    // Without this reset updateBounds would only widen the bounds measured in the old frame.
    view->hasBounds = false;
    refreshView(*view);
    return true;
}

// A part without body bounds gets a zero-size box at the origin: the six views still exist, but
// their own bounds stay unset.
DrawingViewSet buildDrawingViewSet(const PartIndex& part)
{
    // The part's solid bodies: a wireframe or stray shell beside them is not
    // drawn and does not widen the views.
    DrawingViewSet set = part.hasBodyBounds() ? DrawingViewSet(part.bodyBoundsMin(), part.bodyBoundsMax())
                                              : DrawingViewSet(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 0));
    set.setModelShape(part.bodyShape());
    return set;
}

} // namespace velto
