// The session as the command interpreter's host: the view state it keeps,
// the order of every change (store, show, announce) and what it asks of a
// display.
#include "session/ModelSession.h"

#include "console/CommandInterpreter.h"
#include "console/ConsoleDrawing.h"
#include "console/ReferenceReattach.h"
#include "core/DimensionEnums.h"
#include "drawing/DimensionPlane.h"
#include "session/PresentableRecords.h"
#include "session/SessionDisplay.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gp_Vec.hxx>

#include <cmath>

namespace velto {

namespace {

struct NamedDirection {
    const char* name;
    gp_Dir direction;
};

// Cosine between a measuring plane's normal and the line of sight below which
// the plane is seen too close to edge-on (about 80 degrees) for the text laid
// into it to be read, or for a cursor to be placed on it.
constexpr double kLeastTextPlaneFacing = 0.17;

// A measuring plane belongs to a drawing view that faces it this closely.
constexpr double kSameViewToleranceDeg = 1.0;

// Eye directions of the standard views: front looks from -Y.
const NamedDirection kStandardViews[] = {
    { "front", gp_Dir(0, -1, 0) },
    { "back", gp_Dir(0, 1, 0) },
    { "top", gp_Dir(0, 0, 1) },
    { "bottom", gp_Dir(0, 0, -1) },
    { "left", gp_Dir(-1, 0, 0) },
    { "right", gp_Dir(1, 0, 0) },
    { "axo", gp_Dir(1, -1, 1) },
    { "iso", gp_Dir(1, -1, 1) },
};

} // namespace

gp_Dir ModelSession::viewDirection() const
{
    if (m_display) {
        if (const std::optional<gp_Dir> camera = m_display->cameraDirection())
            return *camera;
    }
    return m_direction;
}

void ModelSession::redraw()
{
    if (m_display)
        m_display->redrawView();
}

void ModelSession::updatePixelScale()
{
    if (m_display)
        m_display->rescaleToPixels();
}

void ModelSession::fitView()
{
    if (m_display)
        m_display->fitCamera();
}

double ModelSession::worldUnitsPerPixel() const
{
    return m_display ? m_display->pixelSize() : 1.0;
}

bool ModelSession::refreshDimensionPresentations(QString* error)
{
    // What no road can show is refused on every road, whether or not this
    // one has a display to find out.
    QString problem;
    if (!checkPresentable(m_service->records(), problem)) {
        if (error)
            *error = problem;
        return false;
    }
    return m_display ? m_display->presentDimensions(error) : true;
}

void ModelSession::notifyDimensionsChanged()
{
    if (m_holdDimensionNotices) {
        m_dimensionNoticeHeld = true;
        return;
    }
    if (m_dimensionsChanged)
        m_dimensionsChanged();
}

bool ModelSession::assignMeasurementView(DimensionRecord& record)
{
    if (!record.placement.viewId.isEmpty())
        return false;
    if (!m_currentViewName.isEmpty() && views().findView(m_currentViewName)) {
        record.placement.viewId = m_currentViewName;
        return true;
    }
    DimensionRecord assigned = record;
    if (!assignDimensionView(assigned, views(), m_model)) {
        // Its geometry faces no drawing view (or gives no plane): measured
        // while looking along one (the front, top or right standard view),
        // it belongs to that view, as the user saw it there.
        const DrawingView* seen = views().findViewByDirection(viewDirection(), kSameViewToleranceDeg);
        if (!seen)
            return false;
        record.placement.viewId = seen->id;
        return true;
    }
    const gp_Vec sight(viewDirection());
    if (!assigned.placement.hasPlane
        || std::abs(gp_Vec(assigned.placement.plane.Axis().Direction()).Dot(sight)) >= kLeastTextPlaneFacing) {
        record = assigned;
        return true;
    }
    // The plane of the measured geometry (an edge's face, the plane across
    // two axes) seen nearly edge-on from where the measurement was made
    // would stand its text and lines on edge there. The record keeps the
    // plane it was measured in, which faces this view, and belongs to the
    // drawing view facing that plane. Measured in a view no drawing view
    // faces, it takes the geometry's plane and view as before, so that the
    // sheet still shows it.
    const DrawingView* facing = record.placement.hasPlane
        ? views().findViewByDirection(record.placement.plane.Axis().Direction(), kSameViewToleranceDeg)
        : nullptr;
    if (!facing) {
        record = assigned;
        return true;
    }
    record.placement.viewId = facing->id;
    return true;
}

bool ModelSession::showMeasurementResult(MeasurementResult& result)
{
    if (!result.ok)
        return false;
    // A measurement belongs to the view it was made in, or else to the view
    // facing its plane, so that the drawing sheet can show it.
    DimensionRecord& record = result.record;
    // The stored copy follows without a step of its own: the measurement and
    // its view are one change to undo.
    if (assignMeasurementView(record))
        m_service->amendDimension(record);
    QString message;
    bool presented = record.groupType != DimensionGroupType::Progressive
        || checkPresentable(m_service->records(), message, record.groupId);
    if (presented && m_display)
        presented = m_display->presentMeasurement(record, message);
    if (!presented) {
        // Taken back without a step of its own: an undo must not bring back
        // a measurement reported as failed.
        m_service->withdrawDimension(record.id);
        result.ok = false;
        result.error = message.isEmpty() ? QStringLiteral("The dimension could not be shown") : message;
        return false;
    }
    notifyDimensionsChanged();
    return true;
}

void ModelSession::highlightShape(const TopoDS_Shape& shape, bool shaded)
{
    if (m_display)
        m_display->presentHighlight(shape, shaded);
}

void ModelSession::clearHighlight()
{
    if (m_display)
        m_display->removeHighlight();
}

int ModelSession::setHoleCenterlinesVisible(bool visible)
{
    m_holeCenterlines = visible;
    if (m_display)
        m_display->presentHoleCenterlines();
    return static_cast<int>(holeCenterlines().size());
}

QString ModelSession::viewNameForDirection(const gp_Dir& direction, const QString& label)
{
    return views().ensureViewForDirection(direction, label)->id;
}

QStringList ModelSession::roughnessFaceIds() const
{
    QStringList ids;
    for (const SurfaceRoughnessRecord& record : m_roughness->records()) {
        const QString& id = record.faceReference.id;
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

bool ModelSession::setStandardView(const QString& name)
{
    const QString wanted = name.toLower();
    for (const NamedDirection& named : kStandardViews) {
        if (wanted != QLatin1String(named.name))
            continue;
        m_direction = named.direction;
        if (m_display)
            m_display->turnCamera(wanted);
        m_currentViewName.clear();
        return true;
    }
    return false;
}

void ModelSession::viewAlongDirection(const gp_Dir& direction, const QString& label)
{
    m_currentViewName = views().ensureViewForDirection(direction, label)->id;
    m_direction = direction;
    if (m_display) {
        m_display->lookAlong(direction);
        m_display->filterByViewFocus();
    }
}

void ModelSession::setViewFocus(bool focus)
{
    if (focus == m_viewFocus)
        return;
    m_viewFocus = focus;
    if (m_display)
        m_display->filterByViewFocus();
}

bool ModelSession::edit(const std::function<bool(DimensionService&)>& operation)
{
    if (!operation(*m_service))
        return false;
    refreshDimensionPresentations(nullptr);
    notifyDimensionsChanged();
    return true;
}

bool ModelSession::undoDimensionEdit()
{
    return edit([](DimensionService& s) { return s.undo(); });
}

bool ModelSession::redoDimensionEdit()
{
    return edit([](DimensionService& s) { return s.redo(); });
}

bool ModelSession::deleteDimensions(const QStringList& ids)
{
    return edit([&](DimensionService& s) { return s.removeDimensions(ids); });
}

bool ModelSession::setGlobalDimensionStyle(const DimensionStyle& style)
{
    return edit([&](DimensionService& s) { return s.setCurrentStyle(style, true); });
}

bool ModelSession::setDimensionVisible(const QString& id, bool visible)
{
    return edit([&](DimensionService& s) { return s.setDimensionVisible(id, visible); });
}

bool ModelSession::setDimensionPrecision(const QString& id, int precision)
{
    return edit([&](DimensionService& s) { return s.setDimensionPrecision(id, precision); });
}

bool ModelSession::setDimensionStylePreset(const QString& id, const QString& preset)
{
    return edit([&](DimensionService& s) { return s.applyPresetToDimension(id, preset); });
}

bool ModelSession::setDimensionStyleOverride(const QString& id, const DimensionStyle& style)
{
    return edit([&](DimensionService& s) {
        const DimensionRecord* stored = s.findDimension(id);
        if (!stored)
            return false;
        DimensionRecord copy = *stored;
        copy.style = style;
        copy.style.name = QStringLiteral("Custom");
        copy.styleName = QStringLiteral("Custom");
        copy.precision = style.precision;
        copy.styleOverride = true;
        return s.updateDimension(copy);
    });
}

bool ModelSession::convertDimension(const QString& id, int targetKind)
{
    if (targetKind != static_cast<int>(DimensionKind::Radius)
        && targetKind != static_cast<int>(DimensionKind::Diameter))
        return false;
    return edit(
        [&](DimensionService& s) { return s.convertRadiusDiameter(id, static_cast<DimensionKind>(targetKind)); });
}

bool ModelSession::resetDimensionPlacement(const QString& id)
{
    return edit([&](DimensionService& s) { return s.resetTextPlacement(id); });
}

bool ModelSession::resetAllDimensionPlacements()
{
    return edit([](DimensionService& s) { return s.resetAllTextPlacements(); });
}

bool ModelSession::flipDimensionArrows(const QString& id)
{
    return edit([&](DimensionService& s) { return s.toggleArrowMode(id); });
}

bool ModelSession::reattachReference(
    const QString& dimensionId, int referenceIndex, const QString& targetId, QString& error)
{
    const std::optional<DimensionRecord> record = reattachDimensionReference(
        *m_service, m_model, dimensionId, referenceIndex, targetId, viewDirection(), error);
    if (!record || !m_service->updateDimension(*record))
        return false;
    error.clear();
    refreshDimensionPresentations(&error);
    notifyDimensionsChanged();
    return error.isEmpty();
}

bool ModelSession::exportDrawing(const QString& path, bool dxf, QString& error)
{
    // A DXF file named .pdf (or the other way round) opens in nothing the
    // workshop has; any other name that is not the format's the exporter
    // itself refuses, before anything is written.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString other = dxf ? QStringLiteral("pdf") : QStringLiteral("dxf");
    if (suffix == other) {
        error = QCoreApplication::translate("QWidget", "A .%1 file cannot hold a %2 drawing")
                    .arg(other, dxf ? QStringLiteral("DXF") : QStringLiteral("PDF"));
        return false;
    }
    // The report and the validation of the same state drew this drawing
    // already: the interpreter's cache hands it over.
    return exportConsoleDrawing(
        &m_model, m_service.get(), path, dxf, error, m_projection, &m_interpreter->drawingCache());
}

} // namespace velto
