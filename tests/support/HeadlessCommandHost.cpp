/*
 * Stands in for the viewer by recording camera, highlight and focus requests in fields and by
 * counting redraws, refreshes and change notifications. A successful measurement passes through
 * notifyDimensionsChanged, which also runs the test's callback. Named views come from a fixed
 * table, while views along a free direction go through the drawing-view set, which the constructor
 * builds before the first command can arrive.
 */
#include "tests/support/HeadlessCommandHost.h"

#include "core/DimensionService.h"
#include "core/PartIndex.h"

#include <cmath>

namespace velto {

namespace {

// The viewer opens models in this axonometric view.
const gp_Dir kAxonometric(1.0, -1.0, 1.0);

} // namespace

HeadlessCommandHost::HeadlessCommandHost(DimensionService* service, ModelIndex* model)
    : currentDirection(kAxonometric)
    , m_service(service)
    , m_model(model)
{
    // Both pointers are already set here, so the accessors that return them work while the view
    // set is built.
    rebuildDrawingViews();
}

void HeadlessCommandHost::rebuildDrawingViews()
{
    rebuildDrawingViewSet();
    // The name may be the id of a view in the old set, so it goes with that set; the direction
    // stays.
    currentViewName.clear();
}

gp_Dir HeadlessCommandHost::viewDirection() const
{
    return currentDirection;
}

bool HeadlessCommandHost::isViewerReady() const
{
    return viewerReady;
}

void HeadlessCommandHost::redraw()
{
    ++redrawCount;
}

void HeadlessCommandHost::updatePixelScale()
{
}

void HeadlessCommandHost::fitView()
{
}

bool HeadlessCommandHost::refreshDimensionPresentations(QString* error)
{
    // Counted before the outcome is known, so failed refreshes are included.
    ++refreshCount;
    if (refreshError.isEmpty())
        return true;
    if (error)
        *error = refreshError;
    return false;
}

void HeadlessCommandHost::notifyDimensionsChanged()
{
    // The count rises before the callback runs, so a callback that reads it sees the new value.
    ++changeNotifications;
    if (dimensionsChanged)
        dimensionsChanged();
}

bool HeadlessCommandHost::showMeasurementResult(MeasurementResult& result)
{
    if (!result.ok)
        return false;
    notifyDimensionsChanged();
    return true;
}

void HeadlessCommandHost::highlightShape(const TopoDS_Shape& shape, bool shaded)
{
    highlighted = shape;
    highlightShaded = shaded;
    ++redrawCount;
}

void HeadlessCommandHost::clearHighlight()
{
    highlighted.Nullify();
}

int HeadlessCommandHost::setHoleCenterlinesVisible(bool visible)
{
    // Without a display there are no centerline presentations to count.
    centerlinesVisible = visible;
    return 0;
}

double HeadlessCommandHost::worldUnitsPerPixel() const
{
    return unitsPerPixel;
}

bool HeadlessCommandHost::setStandardView(const QString& name)
{
    // Lower-casing makes "Top" match "top". An unknown name returns false and leaves both
    // direction and name as they were.
    const QString view = name.toLower();
    struct Named {
        const char* name;
        gp_Dir direction;
    };
    const Named named[] = {
        { "front", gp_Dir(0, -1, 0) },
        { "back", gp_Dir(0, 1, 0) },
        { "top", gp_Dir(0, 0, 1) },
        { "bottom", gp_Dir(0, 0, -1) },
        { "right", gp_Dir(1, 0, 0) },
        { "left", gp_Dir(-1, 0, 0) },
        { "axo", kAxonometric },
        { "iso", kAxonometric },
    };
    for (const Named& entry : named) {
        if (view == QLatin1String(entry.name)) {
            currentDirection = entry.direction;
            currentViewName = view;
            return true;
        }
    }
    return false;
}

void HeadlessCommandHost::viewAlongDirection(const gp_Dir& direction, const QString& label)
{
    // Keeps the id of the view that the set returns, not the label passed in.
    currentViewName = drawingViewSet.ensureViewForDirection(direction, label)->id;
    currentDirection = direction;
}

void HeadlessCommandHost::setViewFocus(bool value)
{
    focus = value;
}

bool HeadlessCommandHost::viewFocus() const
{
    return focus;
}

} // namespace velto
