/*
 * Serves a drawing from the one kept while the state it was made of is unchanged, and makes and
 * keeps a new one otherwise. A request builds a key from the model, the service and the settings,
 * and compares it with the stored key.
 */
#include "console/DrawingCache.h"

#include "console/ConsoleDrawing.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"

namespace velto {

DrawingCache::Key DrawingCache::keyOf(
    const ModelIndex& model, const DimensionService& service, const ProjectionSettings& settings)
{
    Key key;
    key.model = &model;
    for (const PartIndex& part : model.parts) {
        key.partIds.append(part.id);
        key.shapes.push_back(part.shape);
    }
    key.units = model.units;
    key.records = service.records();
    key.style = service.currentStyle();
    key.settings = settings;
    return key;
}

bool DrawingCache::sameState(const Key& a, const Key& b)
{
    if (a.model != b.model || a.partIds != b.partIds || a.units != b.units || a.shapes.size() != b.shapes.size()
        || !a.records.isSameStateAs(b.records) || !(a.style == b.style) || !(a.settings == b.settings))
        return false;
    // IsEqual compares the underlying shape, location and orientation, not geometry, so a reloaded
    // part counts as changed.
    for (std::size_t i = 0; i < a.shapes.size(); ++i) {
        if (!a.shapes[i].IsEqual(b.shapes[i]))
            return false;
    }
    return true;
}

// The returned reference points into the cache: the next call with another state, or clear(),
// overwrites what it shows.
const DrawingReport& DrawingCache::drawing(
    const ModelIndex& model, const DimensionService& service, const ProjectionSettings& settings)
{
    Key key = keyOf(model, service, settings);
    if (m_key && sameState(*m_key, key))
        return m_report;
    // The old drawing goes before the new one is made: both may be large.
    clear();
    m_report = generateConsoleDrawing(&model, service, settings);
    m_key = std::move(key);
    ++m_generations;
    return m_report;
}

void DrawingCache::clear()
{
    m_key.reset();
    m_report = DrawingReport();
}

} // namespace velto
