#include "tests/support/HeadlessCommandHost.h"

#include "console/ReferenceReattach.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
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
    rebuildDrawingViews();
}

void HeadlessCommandHost::rebuildDrawingViews()
{
    m_views = DrawingViewSet();
    if (!m_model)
        return;
    bool haveBox = false;
    gp_Pnt lo;
    gp_Pnt hi;
    for (const PartIndex& part : m_model->parts) {
        if (!part.hasBounds())
            continue;
        if (!haveBox) {
            lo = part.boundsMin();
            hi = part.boundsMax();
            haveBox = true;
            continue;
        }
        lo.SetCoord(std::min(lo.X(), part.boundsMin().X()), std::min(lo.Y(), part.boundsMin().Y()),
            std::min(lo.Z(), part.boundsMin().Z()));
        hi.SetCoord(std::max(hi.X(), part.boundsMax().X()), std::max(hi.Y(), part.boundsMax().Y()),
            std::max(hi.Z(), part.boundsMax().Z()));
    }
    if (!haveBox)
        return;
    m_views = DrawingViewSet(lo, hi);
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    bool any = false;
    for (const PartIndex& part : m_model->parts) {
        if (!part.shape.IsNull()) {
            builder.Add(compound, part.shape);
            any = true;
        }
    }
    if (any)
        m_views.setModelShape(compound);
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
    ++refreshCount;
    if (refreshError.isEmpty())
        return true;
    if (error)
        *error = refreshError;
    return false;
}

void HeadlessCommandHost::notifyDimensionsChanged()
{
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

DrawingViewSet& HeadlessCommandHost::drawingViews()
{
    return m_views;
}

QString HeadlessCommandHost::viewNameForDirection(const gp_Dir& direction, const QString& label)
{
    return m_views.ensureViewForDirection(direction, label)->id;
}

QStringList HeadlessCommandHost::roughnessFaceIds() const
{
    return {};
}

bool HeadlessCommandHost::setStandardView(const QString& name)
{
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
    currentViewName = m_views.ensureViewForDirection(direction, label)->id;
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

bool HeadlessCommandHost::edit(const std::function<bool(DimensionService&)>& operation)
{
    if (!m_service || !operation(*m_service))
        return false;
    refreshDimensionPresentations(nullptr);
    notifyDimensionsChanged();
    return true;
}

bool HeadlessCommandHost::undoDimensionEdit()
{
    return edit([](DimensionService& s) { return s.undo(); });
}

bool HeadlessCommandHost::redoDimensionEdit()
{
    return edit([](DimensionService& s) { return s.redo(); });
}

bool HeadlessCommandHost::deleteDimensions(const QStringList& ids)
{
    return edit([&](DimensionService& s) { return s.removeDimensions(ids); });
}

bool HeadlessCommandHost::setGlobalDimensionStyle(const DimensionStyle& style)
{
    return edit([&](DimensionService& s) { return s.setCurrentStyle(style, true); });
}

bool HeadlessCommandHost::setDimensionVisible(const QString& id, bool visible)
{
    return edit([&](DimensionService& s) { return s.setDimensionVisible(id, visible); });
}

bool HeadlessCommandHost::setDimensionPrecision(const QString& id, int precision)
{
    return edit([&](DimensionService& s) { return s.setDimensionPrecision(id, precision); });
}

bool HeadlessCommandHost::setDimensionStylePreset(const QString& id, const QString& preset)
{
    return edit([&](DimensionService& s) { return s.applyPresetToDimension(id, preset); });
}

bool HeadlessCommandHost::setDimensionStyleOverride(const QString& id, const DimensionStyle& style)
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

bool HeadlessCommandHost::convertDimension(const QString& id, int targetKind)
{
    if (targetKind != static_cast<int>(DimensionKind::Radius)
        && targetKind != static_cast<int>(DimensionKind::Diameter))
        return false;
    return edit(
        [&](DimensionService& s) { return s.convertRadiusDiameter(id, static_cast<DimensionKind>(targetKind)); });
}

bool HeadlessCommandHost::resetDimensionPlacement(const QString& id)
{
    return edit([&](DimensionService& s) { return s.resetTextPlacement(id); });
}

bool HeadlessCommandHost::flipDimensionArrows(const QString& id)
{
    return edit([&](DimensionService& s) { return s.toggleArrowMode(id); });
}

bool HeadlessCommandHost::reattachReference(
    const QString& dimensionId, int referenceIndex, const QString& targetId, QString& error)
{
    if (!m_service || !m_model) {
        error = QStringLiteral("Unknown dimension or reference index");
        return false;
    }
    const std::optional<DimensionRecord> record = reattachDimensionReference(
        *m_service, *m_model, dimensionId, referenceIndex, targetId, currentDirection, error);
    if (!record || !m_service->updateDimension(*record))
        return false;
    error.clear();
    refreshDimensionPresentations(&error);
    notifyDimensionsChanged();
    return error.isEmpty();
}

bool HeadlessCommandHost::exportDrawing(const QString&, bool, QString& error)
{
    if (!m_service || !m_model || m_model->parts.empty()) {
        error = QStringLiteral("No model loaded");
        return false;
    }
    // Drawing generation is not part of this host.
    error = QStringLiteral("2D drawing generation failed");
    return false;
}

} // namespace velto
