// What the drawing view does with the mouse and the keyboard: the sheet
// tools, selecting and dragging sketch entities, projected dimensions and
// views, and laying out the title-block template's fields.
#include "sheet/SketchGeometry.h"
#include "sheet/view/DrawingViewWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Pick tolerances in screen pixels, whatever the zoom.
constexpr double kPickPixels = 6.0;
constexpr double kSnapPixels = 2.0;
// Added on every side of a field's rectangle when it is picked, so a press up to 12 pixels outside
// still counts.
constexpr double kFieldPickPixels = 12.0;
// Side of the square in a field's bottom-right corner that starts a resize; it lies inside the
// field, measured back from the corner.
constexpr double kFieldHandlePixels = 8.0;
// The smallest template field a resize leaves, in mm.
constexpr double kMinFieldWidth = 5.0;
constexpr double kMinFieldHeight = 3.0;

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// Saves the square root where only a near-zero test is wanted: the limit of 1e-9 used below stands
// for a length of about 3e-5 mm.
double squaredLength(const QPointF& v)
{
    return v.x() * v.x() + v.y() * v.y();
}

// Nearest multiple of the grid; halves away from zero.
double snapToGrid(double value, double grid)
{
    // A grid of zero turns rounding off, which is how a drag with Shift held moves freely; with a
    // grid of 1.0, 7.4 becomes 7.
    return grid > 0.0 ? std::round(value / grid) * grid : value;
}

// The entity stores its kind as a plain int, so the enum value is cast before comparing.
bool isKind(const SketchEntity& entity, SketchEntityKind kind)
{
    return entity.kind == static_cast<int>(kind);
}

} // namespace

QPointF DrawingViewWidget::snapped(const QPointF& sheetPoint) const
{
    // Preset to the raw point, so the input comes back unchanged if the snap writes nothing.
    QPointF result = sheetPoint;
    snapSketchPoint(m_sketch, sheetPoint, pixelsToMm(kSnapPixels), result);
    return result;
}

// Resets the rubber band, the trim target, the view move and the dimension drag together. The
// selection, an entity drag, a field drag and panning are left as they are. Whatever is still
// needed from m_rubberBandStart must be copied out before this call.
void DrawingViewWidget::cancelInteraction()
{
    m_rubberBandActive = false;
    m_rubberBandStart = QPointF();
    m_cursorPoint = QPointF();
    m_trimTargetId.clear();
    m_viewMoveActive = false;
    m_movedViewId.clear();
    m_viewMoveStart = QPointF();
    m_viewMoveDelta = QPointF();
    m_dimensionDragActive = false;
    m_draggedDimensionViewId.clear();
    m_draggedDimensionKind = 0;
    m_dimensionAnchor = QPointF();
    m_dimensionGrabOffset = QPointF();
    m_dimensionDragDelta = QPointF();
}

void DrawingViewWidget::notifySketchChanged()
{
    if (m_sketchChanged)
        m_sketchChanged();
}

// Gives the entity a fresh id, replacing any it came with, and appends it. It does not notify:
// callers do that themselves once their own state is settled. Pointers into m_sketch obtained
// earlier must not be used afterwards, because the append may move the entities.
void DrawingViewWidget::addEntity(SketchEntity entity)
{
    entity.id = newSketchEntityId();
    m_sketch.push_back(std::move(entity));
}

// Template fields get the press first, then panning, then the tool. In layout mode a left press
// that misses every field clears the field selection and still goes on to the tool, while in
// values mode a left press always ends here.
void DrawingViewWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = toSheet(event->position());
    if (event->button() == Qt::LeftButton && m_titleBlock.templateActive) {
        if (m_mode == TemplateLayoutMode) {
            const int index = templateFieldAt(p);
            if (index >= 0) {
                const std::vector<TitleBlockField>& fields = m_titleBlock.titleTemplate.fields;
                bool onHandle = false;
                // The handle is tested on the field that was already selected, not on the one just
                // hit. A first press on a corner therefore selects and moves, and a second one
                // resizes; the resize keeps the selected field even where another one overlaps it.
                if (m_selectedField >= 0 && m_selectedField < static_cast<int>(fields.size())) {
                    const QRectF r = templateFieldRect(fields[m_selectedField]);
                    const double handle = pixelsToMm(kFieldHandlePixels);
                    onHandle = QRectF(r.right() - handle, r.bottom() - handle, handle, handle).contains(p);
                }
                if (onHandle) {
                    m_fieldResizeActive = true;
                } else {
                    m_fieldMoveActive = true;
                    m_selectedField = index;
                }
                // Taken after the selection is settled, so it is a copy of the field really being
                // dragged. Each mouse move is computed from this copy and the press point, which
                // keeps grid rounding from adding up over a drag.
                m_fieldAtPress = fields[m_selectedField];
                m_fieldPressPoint = p;
                update();
                event->accept();
                return;
            }
            m_selectedField = -1;
            update();
        } else if (m_mode == TitleBlockValuesMode) {
            // A press outside all fields yields -1 and so clears the selection.
            m_selectedField = templateFieldAt(p);
            update();
            event->accept();
            return;
        }
    }

    const Qt::MouseButton button = event->button();
    if (m_tool == PanTool) {
        if (button != Qt::LeftButton && button != Qt::MiddleButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        startPanning(event->position());
        event->accept();
        return;
    }
    // The middle button pans under every tool, so it is handled before the tool sees the press.
    if (button == Qt::MiddleButton) {
        startPanning(event->position());
        event->accept();
        return;
    }
    if (button != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Both points are handed on: selecting, editing and moving views use the raw one, while
    // drawing and trimming use the snapped one.
    pressWithTool(p, snapped(p));
    event->accept();
}

// Lines, circles and notes take two presses: the first stores the start and raises
// m_rubberBandActive, the second builds the entity and ends the rubber band. The other tools act
// on each press, with trimming keeping its own state in m_trimTargetId.
void DrawingViewWidget::pressWithTool(const QPointF& p, const QPointF& s)
{
    switch (m_tool) {
    case SelectTool:
        selectAt(p);
        break;
    case LineTool:
        if (!m_rubberBandActive) {
            m_rubberBandStart = s;
            m_rubberBandActive = true;
        } else {
            // A line of no length is kept as drawn; the hit tests never pick it.
            SketchEntity line;
            line.kind = static_cast<int>(SketchEntityKind::Line);
            line.a = m_rubberBandStart;
            line.b = s;
            line.lineStyle = m_lineStyle;
            line.color = sketchInkColor();
            addEntity(std::move(line));
            // Comes after the start point has been copied into the line, since it resets that
            // point, and before the notification, so a listener finds no line in progress.
            cancelInteraction();
            notifySketchChanged();
        }
        update();
        break;
    case CircleTool:
        if (!m_rubberBandActive) {
            m_rubberBandStart = s;
            m_rubberBandActive = true;
        } else {
            // The radius follows the mouse, not the snap: a snapped rim would
            // jump to the nearest line end.
            const double radius = length(p - m_rubberBandStart);
            // Two presses on the same spot add nothing, but they still end the rubber band, so the
            // next press sets a new centre. A centre at (10, 10) and a second press at (13, 14)
            // give a radius of 5.
            if (radius >= 1e-6) {
                SketchEntity circle;
                circle.kind = static_cast<int>(SketchEntityKind::Circle);
                circle.a = m_rubberBandStart;
                circle.radius = radius;
                circle.lineStyle = m_lineStyle;
                circle.color = sketchInkColor();
                addEntity(std::move(circle));
                cancelInteraction();
                notifySketchChanged();
            } else {
                cancelInteraction();
            }
        }
        update();
        break;
    case TrimTool:
        trimAt(s);
        break;
    case TextTool:
        if (m_textEditor) {
            QString text;
            // The editor works on a copy, so what is changed there applies to this text only and
            // m_textProps stays as it was.
            DrawingTextProps props = m_textProps;
            if (m_textEditor(text, props)) {
                SketchEntity entity;
                entity.kind = static_cast<int>(SketchEntityKind::Text);
                entity.a = s;
                entity.text = text;
                entity.textProps = props;
                addEntity(std::move(entity));
                notifySketchChanged();
            }
            update();
        }
        break;
    case NoteTool:
        if (!m_rubberBandActive) {
            m_rubberBandStart = s;
            m_rubberBandActive = true;
        } else {
            if (m_textEditor) {
                QString text;
                DrawingTextProps props = m_textProps;
                // The editor is modal: when the sheet was cleared while it
                // was open there is no start point left to attach the note to.
                if (m_textEditor(text, props) && m_rubberBandActive) {
                    SketchEntity note;
                    note.kind = static_cast<int>(SketchEntityKind::Note);
                    note.a = m_rubberBandStart;
                    // The second press is where the text sits; hit testing looks for the text at b
                    // and for the leader between a and b.
                    note.b = s;
                    note.text = text;
                    note.textProps = props;
                    addEntity(std::move(note));
                    notifySketchChanged();
                }
            }
            // Runs whether or not a note was added, so declining the editor also drops the start
            // point.
            cancelInteraction();
        }
        update();
        break;
    case EditTextTool:
        editTextAt(p);
        break;
    case MoveViewTool:
        moveViewAt(p);
        break;
    default:
        break;
    }
}

// Dimensions are tried before sketch entities, and a hit on one clears the other selection, so the
// two are never selected together. A hit also arms a drag, which the release turns into a plain
// selection if the mouse has not moved.
void DrawingViewWidget::selectAt(const QPointF& p)
{
    const QList<ProjectedDimension>& dimensions = m_report.projectedDimensions.dimensions;
    // Goes from last to first, so where dimensions overlap the later one in the list wins.
    for (qsizetype i = dimensions.size() - 1; i >= 0; --i) {
        const ProjectedDimension& dimension = dimensions[i];
        if (!hitTestDimension(p, dimension))
            continue;
        const bool lineWork = dimension.lineWork.kind != LineWorkKind::None;
        m_selectedDimensionId = dimension.sourceDimensionId;
        m_selectedEntityId.clear();
        m_dimensionDragActive = true;
        m_draggedDimensionViewId = dimension.viewId;
        m_draggedDimensionKind = static_cast<int>(dimension.lineWork.kind);
        m_dimensionAnchor = lineWork ? dimension.lineWork.textAnchor : dimension.textPoint;
        // Keeps the text from jumping to the mouse. With the anchor at (50, 20) and a press at
        // (52, 21) the offset is (2, 1); moving to (60, 25) then gives a drag delta of (8, 4), and
        // the drop point is (58, 24).
        m_dimensionGrabOffset = p - m_dimensionAnchor;
        m_dimensionDragDelta = QPointF();
        update();
        return;
    }
    m_selectedDimensionId.clear();
    if (const SketchEntity* entity = hitTestSketch(p)) {
        m_selectedEntityId = entity->id;
        // Measured from point a, whatever part of the entity was grabbed, because the drag places
        // a and lets the rest follow.
        m_entityGrabOffset = p - entity->a;
        m_entityDragActive = true;
    } else {
        m_selectedEntityId.clear();
    }
    update();
}

void DrawingViewWidget::moveViewAt(const QPointF& p)
{
    // Nested frames: the innermost view under the mouse is the one meant.
    const DrawingViewPlacement* best = nullptr;
    double bestArea = 0.0;
    for (const DrawingViewPlacement& placement : m_report.layout.sheetLayout.views) {
        const QRectF bounds = placement.sheetBoundsMm.normalized();
        if (bounds.isEmpty() || !bounds.contains(p))
            continue;
        const double area = bounds.width() * bounds.height();
        // The smallest area wins: inside a 200 by 100 frame, a 40 by 30 view under the mouse is
        // chosen, 1200 against 20000. On equal areas the earlier view stays.
        if (!best || area < bestArea) {
            best = &placement;
            bestArea = area;
        }
    }
    if (best) {
        m_movedViewId = best->id;
        m_viewMoveStart = p;
        m_viewMoveDelta = QPointF();
        m_viewMoveActive = true;
    }
    update();
}

// Panning comes first, then a field drag, then everything that follows the cursor on the sheet.
// Only one of the view, dimension and entity drags is advanced per event.
void DrawingViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panning) {
        const QPoint position = event->position().toPoint();
        m_pan += QPointF(position - m_lastPanPos);
        // The pan is built up from steps between events, so the last position has to move along or
        // each step would be counted again.
        m_lastPanPos = position;
        m_fitPending = false;
        update();
        event->accept();
        return;
    }
    const QPointF p = toSheet(event->position());
    // Field drags are told apart before the pan tool is checked, because fields can be laid out
    // while that tool is active.
    if (!((m_fieldMoveActive || m_fieldResizeActive) && m_selectedField >= 0)) {
        if (m_tool == PanTool) {
            QWidget::mouseMoveEvent(event);
            return;
        }
        m_cursorPoint = p;
        if (m_viewMoveActive && !m_movedViewId.isEmpty()) {
            // The total shift since the press, not a step; the view itself is not touched until
            // the release reports the shift.
            m_viewMoveDelta = m_cursorPoint - m_viewMoveStart;
        } else if (m_dimensionDragActive && !m_selectedDimensionId.isEmpty()) {
            m_dimensionDragDelta = m_cursorPoint - m_dimensionGrabOffset - m_dimensionAnchor;
        } else if (m_entityDragActive && !m_selectedEntityId.isEmpty()) {
            // Looked up by id on every move, as the sketch may have changed since the press; an
            // entity that is gone or locked simply stops following.
            if (SketchEntity* entity = findSketchEntity(m_selectedEntityId)) {
                const QPointF moved = m_cursorPoint - m_entityGrabOffset;
                const QPointF step = moved - entity->a;
                entity->a = moved;
                // Lines and notes have a second point, which takes the same step so that length
                // and direction are kept. The step must be worked out before a is overwritten.
                if (isKind(*entity, SketchEntityKind::Line) || isKind(*entity, SketchEntityKind::Note))
                    entity->b += step;
                notifySketchChanged();
            }
        }
        update();
        event->accept();
        return;
    }
    std::vector<TitleBlockField>& fields = m_titleBlock.titleTemplate.fields;
    // The template may hold fewer fields than when the drag began, so the index is checked again.
    if (m_selectedField < static_cast<int>(fields.size())) {
        const double grid = event->modifiers().testFlag(Qt::ShiftModifier) ? 0.0 : 1.0;
        const QPointF d = p - m_fieldPressPoint;
        TitleBlockField& field = fields[m_selectedField];
        if (m_fieldResizeActive) {
            // The minimum is applied before rounding. This holds because 5 and 3 are whole
            // millimetres and the grid is 1 mm: a width of 20 dragged by -18 would be 2, is raised
            // to 5 and stays 5 after rounding.
            field.width = snapToGrid(std::max(m_fieldAtPress.width + d.x(), kMinFieldWidth), grid);
            field.height = snapToGrid(std::max(m_fieldAtPress.height + d.y(), kMinFieldHeight), grid);
        } else {
            // Here the limit comes after rounding, so a field cannot go left of or above the title
            // block's corner. There is no limit to the right or below.
            field.x = std::max(snapToGrid(m_fieldAtPress.x + d.x(), grid), 0.0);
            field.y = std::max(snapToGrid(m_fieldAtPress.y + d.y(), grid), 0.0);
        }
        update();
    }
    event->accept();
}

void DrawingViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (m_panning && (button == Qt::LeftButton || button == Qt::MiddleButton)) {
        m_panning = false;
        restoreToolCursor();
        event->accept();
        return;
    }
    if (m_fieldMoveActive || m_fieldResizeActive) {
        m_fieldMoveActive = false;
        m_fieldResizeActive = false;
        // The moves wrote straight into the field, so this one call at the end of the drag is what
        // tells the owner.
        if (m_fieldsChanged)
            m_fieldsChanged();
        event->accept();
        return;
    }
    if (m_dimensionDragActive && button == Qt::LeftButton) {
        // Filled in before the drag state is cleared below. The state is cleared before the
        // callback runs, so the callback finds no drag in progress.
        DrawingDimensionPlacementRequest request;
        request.dimensionId = m_selectedDimensionId;
        request.viewId = m_draggedDimensionViewId;
        request.sheetPoint = m_dimensionAnchor + m_dimensionDragDelta;
        request.lineWorkKind = m_draggedDimensionKind;
        // A click only selects: a drop where the text already is would pin
        // the dimension there or move it onto a side.
        const bool moved = std::abs(m_dimensionDragDelta.x()) > 1e-6 || std::abs(m_dimensionDragDelta.y()) > 1e-6;
        m_dimensionDragActive = false;
        m_draggedDimensionViewId.clear();
        m_draggedDimensionKind = 0;
        m_dimensionAnchor = QPointF();
        m_dimensionGrabOffset = QPointF();
        m_dimensionDragDelta = QPointF();
        if (m_dimensionPlacement && moved)
            m_dimensionPlacement(request);
        else
            update();
        event->accept();
        return;
    }
    if (m_viewMoveActive && button == Qt::LeftButton) {
        // Copied because the members are reset before the callback is given them.
        const QString id = m_movedViewId;
        const QPointF delta = m_viewMoveDelta;
        m_viewMoveActive = false;
        m_movedViewId.clear();
        m_viewMoveStart = QPointF();
        m_viewMoveDelta = QPointF();
        if (m_viewMoved && (std::abs(delta.x()) > 1e-6 || std::abs(delta.y()) > 1e-6))
            m_viewMoved(id, delta);
        else
            update();
        event->accept();
        return;
    }
    if (m_entityDragActive && button == Qt::LeftButton) {
        // Nothing is left to commit: each move has already changed the entity and sent its
        // notification.
        m_entityDragActive = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DrawingViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPointF p = toSheet(event->position());
    const bool left = event->button() == Qt::LeftButton;
    if (left && m_mode == TitleBlockValuesMode && m_titleBlock.templateActive) {
        const int index = templateFieldAt(p);
        if (index >= 0 && m_fieldActivated) {
            m_selectedField = index;
            update();
            m_fieldActivated(index);
            event->accept();
            return;
        }
    }
    // The call stands last in the condition because it opens the editor; it must not run for
    // another tool or button.
    if (m_tool == SelectTool && left && editTextAt(p)) {
        event->accept();
        return;
    }
    if (m_tool == PanTool) {
        if (!left) {
            QWidget::mouseDoubleClickEvent(event);
            return;
        }
        m_fitPending = true;
        fitToSheet();
    }
    event->accept();
}

void DrawingViewWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // With the pan tool already active there is nothing to leave, so the key goes on to the
        // base class.
        if (m_tool == PanTool) {
            QWidget::keyPressEvent(event);
            return;
        }
        setTool(PanTool);
        event->accept();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!m_selectedEntityId.isEmpty()) {
            // Only unlocked entities are ever selected, but a list set since
            // may hold a locked one of that id: it stays.
            const QString id = m_selectedEntityId;
            std::erase_if(m_sketch, [&](const SketchEntity& entity) { return entity.id == id && !entity.locked; });
            m_selectedEntityId.clear();
            notifySketchChanged();
            update();
        }
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
}

// The first press picks the line to split, the second the line that cuts it. The target is then
// replaced by the two pieces, and both stay in the sketch.
void DrawingViewWidget::trimAt(const QPointF& s)
{
    if (m_trimTargetId.isEmpty()) {
        // A miss leaves the target empty, so the next press is again a first press.
        if (const SketchEntity* line = lineAt(s))
            m_trimTargetId = line->id;
        return;
    }
    // The target is looked up again: the sketch may have been replaced
    // between the two clicks.
    const QString targetId = m_trimTargetId;
    // Cleared before any check, so a second press that fails also starts the trim over.
    m_trimTargetId.clear();
    const SketchEntity* target = findSketchEntity(targetId);
    const SketchEntity* cutter = lineAt(s);
    if (!target || !isKind(*target, SketchEntityKind::Line) || !cutter || cutter == target || cutter->id == targetId)
        return;
    SketchEntity first;
    SketchEntity second;
    if (!splitSketchLine(*target, *cutter, first, second))
        return;
    // New ids for both pieces, so that neither is caught by the erase of targetId or mistaken for
    // the old line.
    first.id = newSketchEntityId();
    second.id = newSketchEntityId();
    // Target and cutter point into m_sketch and must not be used from here on; the pieces are
    // separate objects and survive the erase.
    std::erase_if(m_sketch, [&](const SketchEntity& entity) { return entity.id == targetId; });
    m_sketch.push_back(std::move(first));
    m_sketch.push_back(std::move(second));
    notifySketchChanged();
    update();
}

// Returns true once the editor has been shown, even if it was declined, so a double click counts
// as handled. False means there is no editor or no unlocked text or note at the point.
bool DrawingViewWidget::editTextAt(const QPointF& p)
{
    if (!m_textEditor)
        return false;
    const SketchEntity* hit = hitTestSketch(p);
    if (!hit || !(isKind(*hit, SketchEntityKind::Text) || isKind(*hit, SketchEntityKind::Note)))
        return false;
    // The id is copied because it must outlive the pointer, which may be stale once the editor
    // returns.
    const QString id = hit->id;
    m_selectedEntityId = id;
    const SketchEntity* entity = findSketchEntity(id);
    if (!entity)
        return false;
    QString text = entity->text;
    DrawingTextProps props = entity->textProps;
    if (m_textEditor(text, props)) {
        // The editor is modal and the sketch may have changed while it was
        // open (a project opened by a tool client): the entity is looked up
        // again rather than written through a stale pointer.
        if (SketchEntity* edited = findSketchEntity(id)) {
            edited->text = text;
            edited->textProps = props;
            notifySketchChanged();
        }
    }
    update();
    return true;
}

// Locked entities are treated as not there, which keeps drags and text edits away from them. The
// pointer holds only until m_sketch is next changed.
SketchEntity* DrawingViewWidget::findSketchEntity(const QString& id)
{
    for (SketchEntity& entity : m_sketch) {
        if (entity.id == id && !entity.locked)
            return &entity;
    }
    return nullptr;
}

const SketchEntity* DrawingViewWidget::hitTestSketch(const QPointF& p) const
{
    const double t = pixelsToMm(kPickPixels);
    // Goes from first to last, so of overlapping entities the earlier one is picked, the reverse
    // of the order used for dimensions and template fields.
    for (const SketchEntity& entity : m_sketch) {
        if (entity.locked)
            continue;
        bool hit = false;
        switch (static_cast<SketchEntityKind>(entity.kind)) {
        case SketchEntityKind::Line:
            hit = hitTestLine(p, entity);
            break;
        case SketchEntityKind::Circle:
            // Only the rim can be picked. With a radius of 10 and a tolerance of 1, points 9 to 11
            // from the centre hit, and the centre itself does not.
            hit = std::abs(length(p - entity.a) - entity.radius) <= t;
            break;
        case SketchEntityKind::Text:
            hit = hitTestText(p, entity.a, entity);
            break;
        case SketchEntityKind::Note:
            // A leader of almost no length is left out, as it would otherwise be picked as a dot;
            // such a note is still found by its text.
            hit = (squaredLength(entity.b - entity.a) > 1e-9 && distanceToSegment(p, entity.a, entity.b) <= t)
                || hitTestText(p, entity.b, entity);
            break;
        default:
            break;
        }
        if (hit)
            return &entity;
    }
    return nullptr;
}

bool DrawingViewWidget::hitTestLine(const QPointF& p, const SketchEntity& line) const
{
    if (squaredLength(line.b - line.a) < 1e-9)
        return false;
    return distanceToSegment(p, line.a, line.b) <= pixelsToMm(kPickPixels);
}

// The anchor is the text's lower left corner, with y growing downwards. The width is an estimate
// of one text height per character, and at least one height, so empty text can still be picked.
// Four characters 5 mm high with a tolerance of 1 give a box from x - 1 to x + 21 and from y - 6
// to y + 1.
bool DrawingViewWidget::hitTestText(const QPointF& p, const QPointF& anchor, const SketchEntity& entity) const
{
    const double t = pixelsToMm(kPickPixels);
    const double h = entity.textProps.heightMm;
    const double n = entity.text.size();
    return QRectF(anchor.x() - t, anchor.y() - h - t, std::max(h, n * h) + 2.0 * t, h + 2.0 * t).contains(p);
}

// Tests the text box first and then, for a dimension with line work, its line, extension lines,
// circles and arrow tips. A dimension that is not projected is never hit.
bool DrawingViewWidget::hitTestDimension(const QPointF& p, const ProjectedDimension& dimension) const
{
    if (!dimension.isProjected())
        return false;
    const double t = pixelsToMm(kPickPixels);
    const double h = m_report.textHeightMm > 0.0 ? m_report.textHeightMm : 3.5;
    const DimensionLineWork& work = dimension.lineWork;
    const bool lineWork = work.kind != LineWorkKind::None;
    const QPointF centre = lineWork ? work.textAnchor : dimension.textPoint;
    const double angle = lineWork ? work.textAngleDeg : 0.0;

    // Estimated from the number of characters, not measured: four characters at a height of 3.5
    // give 8.68 mm. One height is the least, so very short text stays easy to hit.
    const double w = std::max(dimension.text.size() * 0.62 * h, h);
    const double boxHeight = 1.35 * h;
    QTransform turn;
    turn.rotate(angle);
    // The box is built around the origin, turned there and only then moved to the text; moved
    // first, it would swing around the sheet's origin. The result is the upright rectangle around
    // the turned box, so slanted text gets a larger area than it covers, while at 90 degrees width
    // and height just swap.
    const QRectF box
        = turn.mapRect(QRectF(-w / 2.0 - t, -boxHeight / 2.0 - t, w + 2.0 * t, boxHeight + 2.0 * t)).translated(centre);
    if (box.contains(p))
        return true;
    if (!lineWork)
        return false;
    if (distanceToSegment(p, work.lineStart, work.lineEnd) <= t)
        return true;
    // The points come in pairs, one pair per line; a single point left at the end is ignored.
    for (qsizetype i = 0; i + 1 < work.extensionLines.size(); i += 2) {
        if (distanceToSegment(p, work.extensionLines[i], work.extensionLines[i + 1]) <= t)
            return true;
    }
    for (const DimensionCircle& circle : work.circles) {
        if (std::abs(length(p - circle.center) - circle.radius) <= t)
            return true;
    }
    for (const DimensionArrow& arrow : work.arrows) {
        // Arrow tips get a wider reach than lines, 9 pixels instead of 6.
        if (length(p - arrow.tip) <= 1.5 * t)
            return true;
    }
    return false;
}

// Returns the index of the field under the point, or -1. Later fields win where the enlarged
// rectangles overlap, which neighbouring fields easily do.
int DrawingViewWidget::templateFieldAt(const QPointF& p) const
{
    const std::vector<TitleBlockField>& fields = m_titleBlock.titleTemplate.fields;
    const double grow = pixelsToMm(kFieldPickPixels);
    for (int i = static_cast<int>(fields.size()) - 1; i >= 0; --i) {
        if (templateFieldRect(fields[i]).adjusted(-grow, -grow, grow, grow).contains(p))
            return i;
    }
    return -1;
}

QRectF DrawingViewWidget::templateFieldRect(const TitleBlockField& field) const
{
    const QRectF& block = m_report.layout.sheetLayout.sheetRects.titleBlockRect;
    // Field positions are relative to the title block's top left corner, so the fields follow the
    // block when the sheet layout changes.
    return QRectF(block.left() + field.x, block.top() + field.y, field.width, field.height);
}

// Unlike hitTestSketch, this looks at lines only, so a circle or text lying over a line does not
// hide it from the trim tool.
const SketchEntity* DrawingViewWidget::lineAt(const QPointF& p) const
{
    const double t = pixelsToMm(kPickPixels);
    for (const SketchEntity& entity : m_sketch) {
        if (entity.locked || !isKind(entity, SketchEntityKind::Line) || squaredLength(entity.b - entity.a) < 1e-9)
            continue;
        if (distanceToSegment(p, entity.a, entity.b) <= t)
            return &entity;
    }
    return nullptr;
}

double DrawingViewWidget::distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double l2 = squaredLength(ab);
    // Also keeps the division below from being by zero: a segment without length is treated as a
    // point.
    if (l2 <= 1e-12)
        return length(p - a);
    // The clamp keeps the nearest point on the segment. For a segment from (0, 0) to (10, 0) and a
    // point at (13, 4), k is 1.3 and becomes 1, so the distance is taken to the end and is 5, not
    // the 4 to the endless line.
    const double k = std::clamp(QPointF::dotProduct(p - a, ab) / l2, 0.0, 1.0);
    return length(p - (a + k * ab));
}

} // namespace velto
