// The measure modes of the 3D view: what each lets a click pick, and how the
// clicks of a mode turn into a stored dimension, either placed by a further
// click or stored at once.
#include "viewer/OcctViewerWidget.h"

#include "console/CommandInterpreter.h"
#include "core/AnalyticFit.h"
#include "core/GeometryHelpers.h"
#include "core/LengthMeasurements.h"
#include "core/RadiusAngleMeasurements.h"
#include "core/SubShapeId.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/MeasureModeSelection.h"
#include "viewer/SurfacePicking.h"

#include <QMenu>
#include <QPointer>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <optional>

namespace {

// Angular tolerance in radians for gp_Dir::IsParallel, which also accepts opposite directions, so
// two edges that run against each other still count as parallel. It is so tight that edges or
// planes tilted even slightly take the general path instead.
constexpr double kParallelAngle = 1e-12;
// Cosine between a dimension plane's normal and the line of sight below which
// the plane is too close to edge-on to place on by cursor (about 80 degrees).
constexpr double kLeastPlacementFacing = 0.17;

// The direction of a straight edge's line; none for any other shape.
std::optional<gp_Dir> lineDirection(const TopoDS_Shape& shape)
{
    // ShapeType() raises on a null shape, so the null test has to come first.
    if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE)
        return std::nullopt;
    // The adaptor raises a Standard_Failure for an edge without usable geometry; here that simply
    // means the edge has no direction.
    try {
        const BRepAdaptor_Curve curve(TopoDS::Edge(shape));
        if (curve.GetType() != GeomAbs_Line)
            return std::nullopt;
        return curve.Line().Direction();
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

// The normal of a face on a plane; none for any other shape.
std::optional<gp_Dir> planeNormal(const TopoDS_Shape& shape)
{
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
        return std::nullopt;
    try {
        // Standard_True restricts the adaptor to the face's own parameter bounds; the plane read
        // from it is the same either way.
        const BRepAdaptor_Surface surface(TopoDS::Face(shape), Standard_True);
        if (surface.GetType() != GeomAbs_Plane)
            return std::nullopt;
        // This is the axis of the underlying plane, not turned for a reversed face. The caller
        // compares normals with IsParallel, which ignores the sign.
        return surface.Plane().Axis().Direction();
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

// True when edgeCircle finds a circle for the edge. A null shape, another kind of shape or a
// failure in the geometry code all give false, so a pick can be passed in unchecked.
bool isCircularEdge(const TopoDS_Shape& shape)
{
    if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE)
        return false;
    try {
        return velto::edgeCircle(TopoDS::Edge(shape)).has_value();
    } catch (const Standard_Failure&) {
        return false;
    }
}

// Guards the TopoDS::Edge, TopoDS::Face and TopoDS::Vertex casts of the click handlers; a null
// shape is of no kind rather than an error.
bool isKind(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    return !shape.IsNull() && shape.ShapeType() == kind;
}

// The value a pending measurement or note is put back to. A pending measurement is recognized by
// its references: updatePendingPlacement and commitPendingMeasurement do nothing while that list
// is empty.
velto::DimensionRecord defaultPendingRecord()
{
    velto::DimensionRecord record;
    record.type = velto::DimensionKind::PointDistance;
    return record;
}

} // namespace

// Accepts 1 to 3 and turns anything else, such as 4 or -1, into 0, which means no axis. The number
// is later cast to velto::DistanceAxis, so the range has to stay in step with that enum.
void OcctViewerWidget::setCoordinateAxis(int axis)
{
    coordinateAxis = axis >= 1 && axis <= 3 ? axis : 0;
}

// Forgets previews, snap candidates and half-placed annotations. The first pick and the pick
// sequence are not touched here; setMeasureMode resets those itself.
void OcctViewerWidget::resetInteractionState()
{
    if (dimensionPresenter)
        dimensionPresenter->clearPreview();
    if (roughnessPresenter)
        roughnessPresenter->clearPreview();
    removeSnapMarker();
    // The candidates and the index into them are cleared together, so that a choice made for one
    // shape does not carry over to the next.
    snapCandidates.clear();
    snapIndex = 0;
    pendingMeasurement = defaultPendingRecord();
    pendingNote = defaultPendingRecord();
    pendingRoughness = velto::SurfaceRoughnessRecord();
    roughnessPlacing = false;
    notePlacing = false;
    placedParts.clear();
    activePartEntry.clear();
    referencePartEntry.clear();
}

// Enters a mode from a clean start: previews and picks of the old mode go first, then the pick
// sequence is sized for the new one, and last the context learns what can be selected. Without a
// context only the widget's own state changes.
void OcctViewerWidget::setMeasureMode(MeasureMode mode)
{
    initializeViewer();
    resetInteractionState();
    measureMode = mode;
    // The axis is chosen with the Coordinate tool (Measure menu: Coordinate
    // X, Y or Z); a point distance picked later must not silently measure
    // along it.
    if (mode != MeasureMode::Coordinate)
        coordinateAxis = 0;
    firstPicked = false;
    firstOwner.Nullify();
    firstShape.Nullify();
    firstPickId.clear();
    // The trait's pick count tells the sequence how many picks the mode needs. Each accepted pick
    // advances it once: storeFirstPick for a first pick, pendMeasurement for the one that yields a
    // record to be placed.
    pickSequence.reset(static_cast<std::uint64_t>(velto::measureModeTraits(mode).picks));
    if (context.IsNull())
        return;
    // The calls up to the end pass Standard_False or leave the drawing alone, and the single
    // UpdateCurrentViewer shows all the changes together.
    context->ClearSelected(Standard_False);
    for (const auto& [entry, object] : labelObjects)
        velto::applyMeasureModeSelection(context, object, mode);
    // Annotations can be selected only with no mode active; in a measure mode they would otherwise
    // catch clicks meant for the geometry beneath them.
    if (dimensionPresenter)
        dimensionPresenter->setSelectionEnabled(mode == MeasureMode::None);
    if (roughnessPresenter)
        roughnessPresenter->setSelectionEnabled(mode == MeasureMode::None);
    updatePlacementTransparency();
    context->UpdateCurrentViewer();
}

// Shared ending of the click handlers. Clear empties the selection, Rehighlight leaves only the
// first pick lit, and Keep leaves the selection as the click made it. An empty text leaves the
// last status message standing.
void OcctViewerWidget::endClick(const QString& text, ClickEnding ending)
{
    if (!context.IsNull()) {
        if (ending == ClickEnding::Clear || ending == ClickEnding::Rehighlight)
            context->ClearSelected(Standard_False);
        // AddOrRemoveSelected toggles, so the selection must have been cleared just before; a
        // first pick that was still selected would be switched off instead of on. After
        // dropFirstPick nothing is lit again, because firstPicked is false.
        if (ending == ClickEnding::Rehighlight && firstPicked && !firstOwner.IsNull())
            context->AddOrRemoveSelected(firstOwner, Standard_False);
        context->UpdateCurrentViewer();
    }
    if (statusCallback && !text.isEmpty())
        statusCallback(text);
}

// Remembers the first of two picks and advances the sequence. With asEdge the shape goes to
// firstEdge, which clickAngle reads; the other two-pick handlers read firstShape. The snap point
// is not stored here: clickPointDistance sets firstPoint before it calls this.
void OcctViewerWidget::storeFirstPick(const MeasurePick& pick, bool asEdge)
{
    if (asEdge)
        firstEdge = pick.shape;
    else
        firstShape = pick.shape;
    firstOwner = pick.owner;
    firstPickId = pick.id;
    firstPicked = true;
    pickSequence.advance();
}

// Makes the next click a first pick again, in the same mode. firstEdge may keep its old shape,
// since clickAngle reads it only while firstPicked is set.
void OcctViewerWidget::dropFirstPick()
{
    pickSequence.restart();
    firstPicked = false;
    firstShape.Nullify();
    firstOwner.Nullify();
    firstPickId.clear();
}

// Takes a finished record into the placement phase: it is not stored yet, but follows the cursor
// until a click commits it. The view is assigned first because it may set the plane that the
// placement works on.
void OcctViewerWidget::pendMeasurement(const velto::DimensionRecord& record)
{
    pendingMeasurement = record;
    // The view a measurement belongs to may lay it in its geometry's own plane
    // (an edge's face, say). Settled before the preview, the cursor is picked
    // on that plane, so the dimension is placed where it was previewed and
    // clicked. (A plane this view sees nearly edge-on is not taken.)
    m_session->assignMeasurementView(pendingMeasurement);
    // For the pick that completes the mode this brings the sequence to Complete, the state in
    // which hoverAt moves the preview and clickAt commits it. The preview is drawn at once at the
    // last cursor position, without waiting for a mouse move.
    pickSequence.advance();
    updatePendingPlacement(lastCursor);
}

// Turns the context's current selection into a MeasurePick and hands it to the handler of the
// mode. It relies on the caller having run SelectDetected for the click; it does no detection of
// its own.
void OcctViewerWidget::handleMeasureClick()
{
    if (context.IsNull())
        return;
    rescaleToPixels();
    context->InitSelected();
    if (!context->MoreSelected()) {
        // A click beside the part must not look like a tool that does
        // nothing.
        if (measureMode == MeasureMode::SurfaceRoughness)
            report(QWidget::tr("Pick a face for the surface roughness annotation"));
        return;
    }
    const Handle(SelectMgr_EntityOwner) owner = context->SelectedOwner();
    const Handle(StdSelect_BRepOwner) brep = Handle(StdSelect_BRepOwner)::DownCast(owner);
    // A selected object that is not a B-rep shape has nothing to measure; it is deselected, and
    // any first pick stays.
    if (brep.IsNull() || !brep->HasShape() || brep->Shape().IsNull()) {
        context->ClearSelected(Standard_False);
        context->UpdateCurrentViewer();
        return;
    }
    MeasurePick pick;
    pick.owner = owner;
    // A part placed inside an assembly carries its placement on the owner,
    // as the hover snap sees it.
    pick.shape = brep->HasLocation() ? brep->Shape().Moved(brep->Location()) : brep->Shape();
    pick.id = velto::subShapeId(model(), pick.shape);
    pick.viewDirection = viewDirection();
    // The snap point shown during the hover counts only if it lies on the shape that was clicked.
    // The modulo wraps the index around the list: with 3 candidates, index 4 means candidate 1.
    if (!snapCandidates.empty()) {
        const velto::SnapCandidate& current
            = snapCandidates[static_cast<std::size_t>(snapIndex) % snapCandidates.size()];
        if (current.shape.IsSame(pick.shape)) {
            pick.snapPoint = current.point;
            pick.hasSnap = true;
        }
    }
    // A vertex needs no hover to have a snap point: its own position serves. The placement is
    // already part of pick.shape, so the point comes out in assembly coordinates.
    if (!pick.hasSnap && pick.shape.ShapeType() == TopAbs_VERTEX) {
        pick.snapPoint = BRep_Tool::Pnt(TopoDS::Vertex(pick.shape));
        pick.hasSnap = true;
    }

    switch (measureMode) {
    case MeasureMode::EdgeLength:
        clickEdgeLength(pick);
        break;
    case MeasureMode::PointDistance:
        clickPointDistance(pick);
        break;
    case MeasureMode::Radius:
        clickRadius(pick, false);
        break;
    case MeasureMode::Diameter:
        clickRadius(pick, true);
        break;
    case MeasureMode::Angle:
        clickAngle(pick);
        break;
    case MeasureMode::SmartMeasure:
        clickSmartMeasure(pick);
        break;
    case MeasureMode::Coordinate:
        clickCoordinate(pick);
        break;
    case MeasureMode::CircleCenterDistance:
        clickCircleCenterDistance(pick);
        break;
    case MeasureMode::ViewFace:
        clickViewFace(pick);
        break;
    case MeasureMode::SurfaceRoughness:
        clickSurfaceRoughness(pick);
        break;
    case MeasureMode::LeaderNote:
        clickLeaderNote(pick);
        break;
    // Assembly placement has its own handler, which clickAt calls before it gets here.
    case MeasureMode::None:
    case MeasureMode::AssemblyPlacement:
        break;
    }
}

// A single pick is enough: a straight edge goes directly to the placement phase, and a refusal
// clears the highlight and shows the reason.
void OcctViewerWidget::clickEdgeLength(const MeasurePick& pick)
{
    if (!isKind(pick.shape, TopAbs_EDGE)) {
        endClick(QWidget::tr("Pick an edge"), ClickEnding::Clear);
        return;
    }
    const velto::MeasurementResult result
        = velto::measureStraightEdgeLength(TopoDS::Edge(pick.shape), pick.id, pick.viewDirection);
    if (result.ok) {
        pendMeasurement(result.record);
        endClick(QWidget::tr("Move the cursor to place the dimension, then click"), ClickEnding::Clear);
        return;
    }
    endClick(result.error.isEmpty() ? QWidget::tr("Pick an edge") : result.error, ClickEnding::Clear);
}

// The first click stores a snap point. The second picks one of three measurements: between
// parallel edges, from a point square onto a face or straight edge, or simply between the two snap
// points.
void OcctViewerWidget::clickPointDistance(const MeasurePick& pick)
{
    if (!pick.hasSnap) {
        endClick(QWidget::tr("Move near a vertex, endpoint, midpoint, circle center or edge"), ClickEnding::Clear);
        return;
    }
    // firstPoint is set apart from storeFirstPick because this is the mode that measures from the
    // snap point and not just from the shape.
    if (!firstPicked) {
        firstPoint = pick.snapPoint;
        storeFirstPick(pick, false);
        endClick(QWidget::tr("Pick the second snap point or a planar face (Esc to cancel)"), ClickEnding::Keep);
        return;
    }
    velto::MeasurementResult result;
    const std::optional<gp_Dir> firstLine = lineDirection(firstShape);
    const std::optional<gp_Dir> currentLine = lineDirection(pick.shape);
    // Two parallel straight edges are measured edge to edge, whatever snap points were hit on
    // them. With an axis chosen the distance along that axis is wanted, so this branch is skipped.
    if (coordinateAxis == 0 && firstLine && currentLine && firstLine->IsParallel(*currentLine, kParallelAngle)) {
        result = velto::measureParallelEdgeDistance(
            TopoDS::Edge(firstShape), firstPickId, TopoDS::Edge(pick.shape), pick.id);
    } else {
        gp_Pnt p1 = firstPoint;
        gp_Pnt p2 = pick.snapPoint;
        gp_Pln plane;
        gp_Pnt foot;
        // The order decides which pick is moved. A planar face as second pick draws the first
        // point onto its plane: (3, 4, 10) against the plane z = 0 gives (3, 4, 0), a distance of
        // 10. Only if the second pick has no plane is the first one tried, so between two planar
        // faces the second sets the plane.
        if (velto::facePlane(pick.shape, plane)) {
            p2 = velto::projectPointOnPlane(p1, plane);
        } else if (velto::facePlane(firstShape, plane)) {
            p1 = velto::projectPointOnPlane(p2, plane);
        } else if (isKind(firstShape, TopAbs_VERTEX) && currentLine) {
            // With a vertex and a straight edge the point on the edge becomes the foot of the
            // perpendicular. If no foot is found, the snap point stays and the plain point
            // distance is measured.
            if (velto::projectPointOnStraightEdge(p1, TopoDS::Edge(pick.shape), foot))
                p2 = foot;
        } else if (isKind(pick.shape, TopAbs_VERTEX) && firstLine) {
            if (velto::projectPointOnStraightEdge(p2, TopoDS::Edge(firstShape), foot))
                p1 = foot;
        }
        // Axis 0 is passed on as it stands and means that no single axis was asked for.
        result = velto::measurePointOffset(
            p1, firstPickId, p2, pick.id, pick.viewDirection, static_cast<velto::DistanceAxis>(coordinateAxis));
    }
    if (result.ok) {
        pendMeasurement(result.record);
        endClick(QWidget::tr("Move the cursor to place the dimension, then click"), ClickEnding::Rehighlight);
        return;
    }
    // The first pick is kept after a failure, so only the second has to be repeated.
    endClick(QWidget::tr("%1 | pick the second snap point or press Esc").arg(result.error), ClickEnding::Rehighlight);
}

// Serves both the radius and the diameter mode. Only the kind of shape is checked here; an edge
// that is not circular is refused by the measuring function, whose message is shown.
void OcctViewerWidget::clickRadius(const MeasurePick& pick, bool diameter)
{
    if (!isKind(pick.shape, TopAbs_EDGE)) {
        endClick(QWidget::tr("Pick a circular edge"), ClickEnding::Clear);
        return;
    }
    const TopoDS_Edge edge = TopoDS::Edge(pick.shape);
    const velto::MeasurementResult result
        = diameter ? velto::measureDiameter(edge, pick.id) : velto::measureRadius(edge, pick.id);
    if (result.ok) {
        pendMeasurement(result.record);
        endClick(QWidget::tr("Move the cursor to place the leader, then click"), ClickEnding::Clear);
        return;
    }
    endClick(result.error, ClickEnding::Clear);
}

// Measures between two edges. The first is held in firstEdge, and the arc is not settled by the
// picks but by where the cursor stands when the dimension is placed.
void OcctViewerWidget::clickAngle(const MeasurePick& pick)
{
    if (!isKind(pick.shape, TopAbs_EDGE)) {
        endClick(QWidget::tr("Pick a straight edge"), ClickEnding::Clear);
        return;
    }
    if (!firstPicked) {
        storeFirstPick(pick, true);
        endClick(QWidget::tr("Pick the second edge (Esc to cancel)"), ClickEnding::Keep);
        return;
    }
    const velto::MeasurementResult result
        = velto::measureEdgeAngle(TopoDS::Edge(firstEdge), firstPickId, TopoDS::Edge(pick.shape), pick.id);
    if (result.ok) {
        pendMeasurement(result.record);
        endClick(QWidget::tr("Move the cursor to choose the angle arc, then click"), ClickEnding::Rehighlight);
        return;
    }
    endClick(QWidget::tr("%1 | pick the second edge or press Esc").arg(result.error), ClickEnding::Rehighlight);
}

// Measures between any two picked shapes. If the pair allows more than one sensible distance, a
// menu asks which is meant; otherwise the interpreter decides. The result is stored at once,
// without a placement click.
void OcctViewerWidget::clickSmartMeasure(const MeasurePick& pick)
{
    if (!firstPicked) {
        storeFirstPick(pick, false);
        endClick(QWidget::tr("Pick the second entity for Smart Measure (Esc to cancel)"), ClickEnding::Keep);
        return;
    }
    velto::DimensionService& service = m_session->dimensionService();
    enum class Choice { Center, Axis, Minimum, ParallelFaces };
    std::vector<std::pair<QString, Choice>> choices;
    // Two circular edges offer three distances and two parallel planar faces offer two. For every
    // other pair the list stays empty, which is the sign to leave the choice to the interpreter.
    if (isCircularEdge(firstShape) && isCircularEdge(pick.shape)) {
        choices = { { QWidget::tr("Center distance"), Choice::Center }, { QWidget::tr("Axis distance"), Choice::Axis },
            { QWidget::tr("True 3D minimum distance"), Choice::Minimum } };
    } else {
        const std::optional<gp_Dir> n1 = planeNormal(firstShape);
        const std::optional<gp_Dir> n2 = planeNormal(pick.shape);
        if (n1 && n2 && n1->IsParallel(*n2, kParallelAngle))
            choices = { { QWidget::tr("Parallel plane distance"), Choice::ParallelFaces },
                { QWidget::tr("True 3D minimum distance"), Choice::Minimum } };
    }

    velto::MeasurementResult result;
    if (choices.empty()) {
        result = m_session->interpreter().chooseSmartMeasurement(firstShape, firstPickId, pick.shape, pick.id);
    } else {
        // Copies, because the members may change while the menu is open. They serve both to detect
        // such a change and to measure with afterwards.
        const TopoDS_Shape first = firstShape;
        const QString firstId = firstPickId;
        std::optional<Choice> chosen;
        {
            // On the heap: a widget deleted while the menu runs takes its
            // child menu with it.
            QPointer<QMenu> menu = new QMenu(this);
            // Each action carries its Choice as an integer, so the answer does not depend on the
            // translated text.
            for (const auto& [text, choice] : choices)
                menu->addAction(text)->setData(static_cast<int>(choice));
            // The menu runs its own event loop: the widget may go, or the
            // model and mode change under it (a tool request, a file
            // opened), before it closes.
            QPointer<QWidget> alive(this);
            QAction* action = menu->exec(mapToGlobal(lastCursor));
            if (alive.isNull() || menu.isNull())
                return;
            // A menu closed without a choice returns no action; chosen then stays empty, which is
            // handled as a cancel further down.
            if (action)
                chosen = static_cast<Choice>(action->data().toInt());
            delete menu.data();
        }
        // Everything the choice rests on is checked again after the menu: the mode, the first
        // pick, and that both shapes still have the same ids in the current model. If anything
        // differs, the click is dropped without a message, since it belongs to a state that is
        // gone.
        if (measureMode != MeasureMode::SmartMeasure || !firstPicked || !firstShape.IsEqual(first)
            || firstPickId != firstId || velto::subShapeId(model(), first) != firstId
            || velto::subShapeId(model(), pick.shape) != pick.id)
            return;
        // A cancel costs only the second pick; the first stays stored and is lit again.
        if (!chosen) {
            endClick(
                QWidget::tr("Smart Measure choice canceled; pick the second entity again"), ClickEnding::Rehighlight);
            return;
        }
        // The casts to edge and face hold because Center is offered only for two circular edges,
        // and ParallelFaces only for two planar faces.
        switch (*chosen) {
        case Choice::Center:
            result = service.measureCenterDistance(
                TopoDS::Edge(first), firstId, TopoDS::Edge(pick.shape), pick.id, pick.viewDirection);
            break;
        case Choice::Axis:
            result = service.measureAxisDistance(first, firstId, pick.shape, pick.id, pick.viewDirection);
            break;
        case Choice::Minimum:
            result = service.measureMinimumDistance(first, firstId, pick.shape, pick.id, pick.viewDirection);
            break;
        case Choice::ParallelFaces:
            result = service.measureParallelFaceDistance(
                TopoDS::Face(first), firstId, TopoDS::Face(pick.shape), pick.id, pick.viewDirection);
            break;
        }
    }
    // The first pick is dropped only when the result was also shown. If not, it stays for another
    // second entity.
    if (result.ok && showMeasurementResult(result)) {
        const QString line = CommandInterpreter::formatMeasurement(result);
        dropFirstPick();
        endClick(result.warning.isEmpty() ? line : QStringLiteral("%1 | %2").arg(line, result.warning),
            ClickEnding::Rehighlight);
        return;
    }
    endClick(QWidget::tr("%1 | pick another second entity or press Esc").arg(result.error), ClickEnding::Rehighlight);
}

// Measures one vertex along the axis chosen in the menu and stores the result at once. The axis
// stays set, so one vertex after another can be clicked.
void OcctViewerWidget::clickCoordinate(const MeasurePick& pick)
{
    if (!isKind(pick.shape, TopAbs_VERTEX) || !pick.hasSnap) {
        endClick(QWidget::tr("Pick a vertex for the coordinate measurement"), ClickEnding::Clear);
        return;
    }
    if (coordinateAxis == 0) {
        endClick(QWidget::tr("Choose Coordinate X, Y or Z from the Measure menu"), ClickEnding::Clear);
        return;
    }
    // Coordinates are taken relative to the point (0, 0, 0) passed here.
    velto::MeasurementResult result = m_session->dimensionService().measureCoordinate(
        pick.snapPoint, pick.id, static_cast<velto::DistanceAxis>(coordinateAxis), gp_Pnt(0, 0, 0), pick.viewDirection);
    if (result.ok && showMeasurementResult(result)) {
        // This mode stores no first pick, so putting the sequence back is all the next vertex
        // needs.
        pickSequence.restart();
        endClick(
            QWidget::tr("%1 | pick the next vertex or press Esc").arg(CommandInterpreter::formatMeasurement(result)),
            ClickEnding::Clear);
        return;
    }
    endClick(result.error, ClickEnding::Clear);
}

// Takes two circular edges and stores the distance of their centers at once. Both clicks pass the
// same circle test, so a wrong second pick is refused without losing the first.
void OcctViewerWidget::clickCircleCenterDistance(const MeasurePick& pick)
{
    if (!isCircularEdge(pick.shape)) {
        endClick(QWidget::tr("Pick a circular edge"), ClickEnding::Clear);
        return;
    }
    if (!firstPicked) {
        storeFirstPick(pick, false);
        endClick(QWidget::tr("Pick the second circular edge (Esc to cancel)"), ClickEnding::Keep);
        return;
    }
    velto::MeasurementResult result = m_session->dimensionService().measureCenterDistance(
        TopoDS::Edge(firstShape), firstPickId, TopoDS::Edge(pick.shape), pick.id, pick.viewDirection);
    if (result.ok && showMeasurementResult(result)) {
        // The pair is used up: the next click begins a new one instead of measuring from the old
        // first edge. Because of this the Rehighlight below lights nothing.
        dropFirstPick();
        endClick(QWidget::tr("%1 | pick the next first circular edge or press Esc")
                     .arg(CommandInterpreter::formatMeasurement(result)),
            ClickEnding::Rehighlight);
        return;
    }
    endClick(
        QWidget::tr("%1 | pick another second circular edge or press Esc").arg(result.error), ClickEnding::Rehighlight);
}

// Stores no dimension: it turns the view to look along the picked face's direction, and later
// measurements then belong to that view.
void OcctViewerWidget::clickViewFace(const MeasurePick& pick)
{
    velto::SubShapeRef ref;
    QString error;
    // The order of the tests matters: ref is filled by resolveSubShapeRef, so its part, kind and
    // index may be read only after that call has succeeded.
    if (!isKind(pick.shape, TopAbs_FACE) || pick.id.isEmpty()
        || !velto::resolveSubShapeRef(model(), pick.id, ref, error) || ref.part == nullptr
        || ref.kind != velto::SubShapeKind::Face || ref.index < 1
        || static_cast<std::size_t>(ref.index) > ref.part->faces.size()) {
        endClick(QWidget::tr("Pick a face to view and dimension on"), ClickEnding::Clear);
        return;
    }
    // Face numbers start at 1 and the vector at 0. For a part with 6 faces the indices 1 to 6 pass
    // the test above, and face 1 is faces[0].
    const velto::FaceRecord& face = ref.part->faces[static_cast<std::size_t>(ref.index) - 1];
    QString text;
    if (face.hasAxis) {
        m_session->viewAlongDirection(face.axisDirection, pick.id);
        text = QWidget::tr("Viewing %1 (view \"%2\") — new measurements land on this view; pick another face or press "
                           "Esc")
                   .arg(pick.id, m_session->currentViewName());
    } else {
        text = QWidget::tr("This face has no usable normal — pick a planar or cylindrical face");
    }
    endClick(text, ClickEnding::Clear);
}

// Moves the pending dimension's text to the cursor and redraws the preview. It runs right after
// the last pick, on each hover while placing, and once more at the placing click.
void OcctViewerWidget::updatePendingPlacement(const QPoint& cursor)
{
    if (pendingMeasurement.references.empty() || !dimensionPresenter)
        return;
    // The style is read anew on each call, so a style changed while placing shows in the preview
    // and is what gets stored.
    const velto::DimensionStyle& style = m_session->dimensionService().currentStyle();
    pendingMeasurement.style = style;
    pendingMeasurement.styleName = style.name;
    pendingMeasurement.precision = style.precision;

    const velto::GeometryReference& first = pendingMeasurement.references.front();
    // The anchor is a point on the measured geometry: the first reference's own point, or else the
    // middle of its edge by parameter, so parameters 0 to 10 are evaluated at 5. With neither it
    // stays at the origin.
    gp_Pnt anchor(0, 0, 0);
    std::optional<gp_Circ> circle;
    try {
        if (first.hasPoint) {
            anchor = first.point;
        } else if (isKind(first.shape, TopAbs_EDGE)) {
            const BRepAdaptor_Curve curve(TopoDS::Edge(first.shape));
            anchor = curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
        }
        if (isKind(first.shape, TopAbs_EDGE)) {
            const BRepAdaptor_Curve curve(TopoDS::Edge(first.shape));
            if (curve.GetType() == GeomAbs_Circle)
                circle = curve.Circle();
        }
    } catch (const Standard_Failure&) {
        // If the geometry cannot be read the placement goes on without a circle, on a plane
        // through the anchor as far as it was found.
        circle.reset();
    }
    gp_Pln plane;
    // The first plane available is used: the one the record brought along, then the plane of a
    // circular edge, and last a plane through the anchor that faces the viewer.
    if (pendingMeasurement.placement.hasPlane)
        plane = pendingMeasurement.placement.plane;
    else if (circle)
        plane = gp_Pln(circle->Location(), circle->Axis().Direction());
    else
        plane = gp_Pln(anchor, viewDirection());
    const gp_Dir sight = viewDirection();
    // The absolute value is taken because a normal may point toward or away from the viewer. At 60
    // degrees between normal and sight the cosine is 0.5 and the cursor is picked on the plane; at
    // 85 degrees it is about 0.09 and the other branch is used.
    if (std::abs(plane.Axis().Direction().Dot(sight)) >= kLeastPlacementFacing) {
        pendingMeasurement.placement.textPosition = pickPointOnPlane(cursor, plane);
    } else {
        // The cursor's ray meets a plane seen nearly edge-on far off or not at
        // all (an angle between edges of two faces can lie so): the point
        // under the cursor beside the measured geometry, facing the viewer, is
        // put into the plane instead, near the cursor where the plane shows.
        const gp_Pnt facing = pickPointOnPlane(cursor, gp_Pln(anchor, sight));
        pendingMeasurement.placement.textPosition = velto::projectPointOnPlane(facing, plane);
    }
    pendingMeasurement.placement.hasTextPosition = true;

    QString error;
    if (!dimensionPresenter->showPreview(pendingMeasurement, error) && statusCallback)
        statusCallback(error);
}

// Stores the previewed dimension and readies the same mode for the next one. Returns false if the
// picks are not complete, nothing is pending or the result could not be shown.
bool OcctViewerWidget::commitPendingMeasurement()
{
    if (pickSequence.state() != velto::PickSequence::State::Complete || pendingMeasurement.references.empty())
        return false;
    velto::MeasurementResult stored = m_session->dimensionService().commitDimension(pendingMeasurement);
    // The preview goes before the stored dimension is shown, so that the two do not stand on top
    // of each other.
    if (dimensionPresenter)
        dimensionPresenter->clearPreview();
    // On failure the pending record and the sequence are left as they are, so the next mouse move
    // previews the dimension again and it can be placed anew.
    if (!showMeasurementResult(stored))
        return false;
    // The mode itself does not change: the sequence starts over with the same number of picks, and
    // everything tied to the old references is dropped below.
    pickSequence.commit();
    pickSequence.restart();
    pendingMeasurement = defaultPendingRecord();
    snapCandidates.clear();
    snapIndex = 0;
    firstPicked = false;
    firstOwner.Nullify();
    firstShape.Nullify();
    firstPickId.clear();
    if (!context.IsNull()) {
        context->ClearSelected(Standard_False);
        context->UpdateCurrentViewer();
    }
    if (statusCallback)
        statusCallback(QWidget::tr("%1 | pick the next reference or press Esc")
                           .arg(CommandInterpreter::formatMeasurement(stored)));
    return true;
}
