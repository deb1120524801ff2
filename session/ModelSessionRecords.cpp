// The session's records: whole lists installed from a project, the edits the
// window makes outside the console, and the roughness annotations.
#include "session/ModelSession.h"

#include "core/roughness/SurfaceRoughnessSettings.h"
#include "session/SessionDisplay.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>

namespace velto {

bool ModelSession::setDimensionRecords(
    std::vector<DimensionRecord>&& records, const DimensionStyle& style, QString* error)
{
    // This workstation's display settings win over what the project stored,
    // but only those it actually has: an absent key keeps the project's own
    // value, so opening and autosaving never rewrites it.
    const QSettings settings;
    const auto present = [&](const char* key) { return settings.contains(QLatin1String(key)); };
    DimensionStyle installed = style;
    const auto adjust = [&](DimensionStyle& target) {
        if (present("dimensions/showUnitSuffix"))
            target.showUnitSuffix = settings.value(QStringLiteral("dimensions/showUnitSuffix")).toBool();
        if (present("dimensionProfile/format/trailingZeros"))
            target.trailingZeros = settings.value(QStringLiteral("dimensionProfile/format/trailingZeros")).toBool();
        if (present("dimensions/decimalPrecision"))
            target.precision = std::clamp(
                settings.value(QStringLiteral("dimensions/decimalPrecision"), style.precision).toInt(), 0, 8);
    };
    adjust(installed);
    for (DimensionRecord& record : records)
        adjust(record.style);
    m_service->loadDimensions(std::move(records), installed);
    const bool shown = refreshDimensionPresentations(error);
    notifyDimensionsChanged();
    return shown;
}

void ModelSession::clearDimensions()
{
    if (m_display)
        m_display->dimensionsCleared();
    m_service->clearDimensions();
    redraw();
    notifyDimensionsChanged();
}

bool ModelSession::setGlobalStyle(const DimensionStyle& style, bool applyToRecords)
{
    return edit([&](DimensionService& s) { return s.setCurrentStyle(style, applyToRecords); });
}

bool ModelSession::setDecimalPrecision(int precision)
{
    // Every other path keeps precisions within 0-8; a stored setting or a
    // caller must not push a record outside what the text formatter allows.
    precision = std::clamp(precision, 0, 8);
    DimensionStyle style = m_service->currentStyle();
    style.precision = precision;
    m_service->setCurrentStyle(style, true);
    const std::vector<DimensionRecord> records = m_service->records().toVector();
    for (DimensionRecord record : records) {
        if (record.style.precision == precision)
            continue;
        record.style.precision = precision;
        m_service->updateDimension(record);
    }
    refreshDimensionPresentations(nullptr);
    notifyDimensionsChanged();
    return true;
}

bool ModelSession::updateDimension(const DimensionRecord& record)
{
    return edit([&](DimensionService& s) { return s.updateDimension(record); });
}

// ---- Roughness ------------------------------------------------------------

bool ModelSession::setSurfaceRoughnessRecords(std::vector<SurfaceRoughnessRecord>&& records, QString* error)
{
    // A project's annotations are what was saved, not an edit: undo right
    // after opening must not take them away again. One that was placed
    // keeps its place as saved (the view shows each where it stands for the
    // camera of now); placing it again here would move it while the view is
    // still being laid out, and a save would write the moved copy.
    if (m_display)
        for (SurfaceRoughnessRecord& record : records)
            if (!record.placement.hasPlane)
                m_display->placeRoughness(record);
    if (!m_roughness->load(std::move(records))) {
        if (error)
            *error = QCoreApplication::translate("QWidget", "Surface roughness records are invalid");
        return false;
    }
    const bool shown = refreshSurfaceRoughness(error);
    notifyRoughnessChanged();
    return shown;
}

bool ModelSession::refreshSurfaceRoughness(QString* error)
{
    if (error)
        error->clear();
    return m_display ? m_display->presentRoughness(error) : true;
}

void ModelSession::notifyRoughnessChanged()
{
    if (m_roughnessChanged)
        m_roughnessChanged();
}

bool ModelSession::roughnessEdit(const std::function<bool(SurfaceRoughnessStore&)>& operation)
{
    if (!operation(*m_roughness))
        return false;
    refreshSurfaceRoughness(nullptr);
    notifyRoughnessChanged();
    return true;
}

SurfaceRoughnessResult ModelSession::addSurfaceRoughness(SurfaceRoughnessRecord record)
{
    SurfaceRoughnessResult result = m_roughness->add(std::move(record));
    if (result.ok) {
        refreshSurfaceRoughness(nullptr);
        notifyRoughnessChanged();
    }
    return result;
}

void ModelSession::clearSurfaceRoughness()
{
    const bool hadRecords = !m_roughness->records().empty();
    m_roughness->clear();
    refreshSurfaceRoughness(nullptr);
    if (hadRecords)
        notifyRoughnessChanged();
}

bool ModelSession::removeSurfaceRoughness(const std::vector<QString>& ids)
{
    return roughnessEdit([&](SurfaceRoughnessStore& store) { return store.remove(ids); });
}

bool ModelSession::setSurfaceRoughnessVisible(const QString& id, bool visible)
{
    return roughnessEdit([&](SurfaceRoughnessStore& store) { return store.setVisible(id, visible); });
}

bool ModelSession::undoSurfaceRoughnessEdit()
{
    return roughnessEdit([](SurfaceRoughnessStore& store) { return store.undo(); });
}

bool ModelSession::redoSurfaceRoughnessEdit()
{
    return roughnessEdit([](SurfaceRoughnessStore& store) { return store.redo(); });
}

bool ModelSession::updateSurfaceRoughness(const SurfaceRoughnessRecord& edited)
{
    SurfaceRoughnessRecord record = edited;
    if (m_display)
        m_display->placeRoughness(record);
    if (!m_roughness->update(record))
        return false;
    if (record.notation == SurfaceRoughnessNotation::Ra && record.raValue)
        SurfaceRoughnessSettings().addRecentRaValue(*record.raValue);
    refreshSurfaceRoughness(nullptr);
    notifyRoughnessChanged();
    return true;
}

bool ModelSession::resetSurfaceRoughnessPlacement(const QString& id)
{
    const std::optional<SurfaceRoughnessRecord> found = m_roughness->find(id);
    if (!found)
        return false;
    SurfaceRoughnessRecord copy = *found;
    copy.attachment = SurfaceRoughnessAttachment();
    copy.placement.plane = gp_Pln(viewPlaneAt(copy));
    copy.placement.hasPlane = true;
    copy.placement.textPosition = copy.anchorPoint;
    copy.placement.hasTextPosition = true;
    copy.placement.placementPinned = false;
    return updateSurfaceRoughness(copy);
}

} // namespace velto
