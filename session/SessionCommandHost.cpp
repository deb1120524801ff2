/*
 * Answers each command-host operation by passing it to the session that hostSession() returns,
 * with arguments and result unchanged. No state is kept here and the session is asked for anew on
 * each call, so if a deriving class returns another session, the next operation already goes
 * there. Checks, refreshes and notifications are left to the session.
 */
#include "session/SessionCommandHost.h"

#include "session/ModelSession.h"

namespace velto {

// The answer is the session's, which takes its display's camera direction when there is one and
// otherwise the direction it keeps.
gp_Dir SessionCommandHost::viewDirection() const
{
    return hostSession().viewDirection();
}

bool SessionCommandHost::isViewerReady() const
{
    return hostSession().isViewerReady();
}

void SessionCommandHost::redraw()
{
    // The call must go through hostSession(): a plain redraw() here would name this same override
    // and recurse without end. The same holds for the other operations.
    hostSession().redraw();
}

void SessionCommandHost::updatePixelScale()
{
    hostSession().updatePixelScale();
}

void SessionCommandHost::fitView()
{
    hostSession().fitView();
}

// error may be null. The pointer is handed on as it is, so the session has to accept null too.
bool SessionCommandHost::refreshDimensionPresentations(QString* error)
{
    return hostSession().refreshDimensionPresentations(error);
}

void SessionCommandHost::notifyDimensionsChanged()
{
    hostSession().notifyDimensionsChanged();
}

// result is passed by reference, so whatever the session writes into it reaches the caller.
bool SessionCommandHost::showMeasurementResult(MeasurementResult& result)
{
    return hostSession().showMeasurementResult(result);
}

void SessionCommandHost::highlightShape(const TopoDS_Shape& shape, bool shaded)
{
    hostSession().highlightShape(shape, shaded);
}

void SessionCommandHost::clearHighlight()
{
    hostSession().clearHighlight();
}

int SessionCommandHost::setHoleCenterlinesVisible(bool visible)
{
    return hostSession().setHoleCenterlinesVisible(visible);
}

double SessionCommandHost::worldUnitsPerPixel() const
{
    return hostSession().worldUnitsPerPixel();
}

// Returns a reference, not a copy, so changes made through it act on the set the session handed
// out. Use it only while that session lives.
DrawingViewSet& SessionCommandHost::drawingViews()
{
    return hostSession().drawingViews();
}

QString SessionCommandHost::viewNameForDirection(const gp_Dir& direction, const QString& label)
{
    return hostSession().viewNameForDirection(direction, label);
}

QStringList SessionCommandHost::roughnessFaceIds() const
{
    return hostSession().roughnessFaceIds();
}

bool SessionCommandHost::setStandardView(const QString& name)
{
    return hostSession().setStandardView(name);
}

void SessionCommandHost::viewAlongDirection(const gp_Dir& direction, const QString& label)
{
    hostSession().viewAlongDirection(direction, label);
}

void SessionCommandHost::setViewFocus(bool focus)
{
    hostSession().setViewFocus(focus);
}

bool SessionCommandHost::viewFocus() const
{
    return hostSession().viewFocus();
}

// Undo and redo here concern dimension edits; the session has a separate pair for roughness edits,
// which is not forwarded by this class.
bool SessionCommandHost::undoDimensionEdit()
{
    return hostSession().undoDimensionEdit();
}

bool SessionCommandHost::redoDimensionEdit()
{
    return hostSession().redoDimensionEdit();
}

bool SessionCommandHost::deleteDimensions(const QStringList& ids)
{
    return hostSession().deleteDimensions(ids);
}

// Not to be confused with the session's setGlobalStyle, which takes a further flag for applying
// the style to the records.
bool SessionCommandHost::setGlobalDimensionStyle(const DimensionStyle& style)
{
    return hostSession().setGlobalDimensionStyle(style);
}

bool SessionCommandHost::setDimensionVisible(const QString& id, bool visible)
{
    return hostSession().setDimensionVisible(id, visible);
}

bool SessionCommandHost::setDimensionPrecision(const QString& id, int precision)
{
    return hostSession().setDimensionPrecision(id, precision);
}

bool SessionCommandHost::setDimensionStylePreset(const QString& id, const QString& preset)
{
    return hostSession().setDimensionStylePreset(id, preset);
}

bool SessionCommandHost::setDimensionStyleOverride(const QString& id, const DimensionStyle& style)
{
    return hostSession().setDimensionStyleOverride(id, style);
}

// targetKind travels as a plain int; this layer does not test whether it names a kind.
bool SessionCommandHost::convertDimension(const QString& id, int targetKind)
{
    return hostSession().convertDimension(id, targetKind);
}

bool SessionCommandHost::resetDimensionPlacement(const QString& id)
{
    return hostSession().resetDimensionPlacement(id);
}

bool SessionCommandHost::flipDimensionArrows(const QString& id)
{
    return hostSession().flipDimensionArrows(id);
}

// error is a reference, so unlike in refreshDimensionPresentations the caller has to supply a
// string.
bool SessionCommandHost::reattachReference(
    const QString& dimensionId, int referenceIndex, const QString& targetId, QString& error)
{
    return hostSession().reattachReference(dimensionId, referenceIndex, targetId, error);
}

// This layer passes dxf and path on separately and does not compare the flag with the path's
// extension.
bool SessionCommandHost::exportDrawing(const QString& path, bool dxf, QString& error)
{
    return hostSession().exportDrawing(path, dxf, error);
}

} // namespace velto
