/*
 * Runs the feature and hole recognisers on a part, turns an exception they throw into an empty
 * result with a reason, and keeps both under the part id. A lookup tries its map first and on a
 * miss goes through the catching function, while rebuild fills both maps through the same
 * functions. The two maps are independent, so asking for holes computes no feature graph. The
 * failure queries read what a lookup or rebuild has already stored and never start a recognition.
 */
#include "recognition/cache/FeatureCache.h"

#include "core/PartIndex.h"
#include "recognition/features/FeatureRecognition.h"
#include "recognition/holes/HoleRecognition.h"

#include <Standard_Failure.hxx>
#include <Standard_Type.hxx>

#include <exception>
#include <new>

namespace velto {

namespace {

template <typename Value, typename Recognise> Value catching(const char* what, Recognise recognise, QString& failure)
{
    // Cleared before the attempt, so a reused string does not carry an older reason into a
    // successful result.
    failure.clear();
    QString detail;
    try {
        return recognise();
    } catch (const Standard_Failure& error) {
        // The message can be null or empty; the exception's type name then stands in, so the
        // reason still says something.
        const char* message = error.GetMessageString();
        detail = message && *message ? QString::fromUtf8(message) : QString::fromLatin1(error.DynamicType()->Name());
    } catch (const std::bad_alloc&) {
        // This handler has to come before the one for std::exception, its base class, which would
        // otherwise swallow it.
        throw; // out of memory is not one part's problem
    } catch (const std::exception& error) {
        detail = QString::fromUtf8(error.what());
    }
    failure = QStringLiteral("%1 failed: %2").arg(QLatin1String(what), detail.trimmed());
    return Value {};
}

template <typename Value> QString failureOf(const std::map<QString, Value>& entries, const QString& partId)
{
    // find leaves the map as it is, so asking about an unknown id adds no empty entry.
    const auto found = entries.find(partId);
    return found == entries.end() ? QString() : found->second.failure;
}

} // namespace

FeatureGraph recognizeFeaturesCatching(
    const PartIndex& part, QString& failure, FeatureCache::FeatureRecogniser recognise)
{
    if (!recognise)
        recognise = &recognizeFeatures;
    return catching<FeatureGraph>(
        "feature recognition", [&] { return recognise(part); }, failure);
}

RecognizedHoles recognizeHolesCatching(
    const PartIndex& part, QString& failure, FeatureCache::HoleRecogniser recognise)
{
    // The cast fixes which signature of the name is taken.
    if (!recognise)
        recognise = static_cast<FeatureCache::HoleRecogniser>(&recognizeHoles);
    return catching<RecognizedHoles>(
        "hole recognition", [&] { return recognise(part); }, failure);
}

FeatureCache::FeatureCache()
    : FeatureCache(&recognizeFeatures, static_cast<HoleRecogniser>(&recognizeHoles))
{
}

FeatureCache::FeatureCache(FeatureRecogniser features, HoleRecogniser holes)
    : m_recogniseFeatures(features)
    , m_recogniseHoles(holes)
{
}

const FeatureGraph& FeatureCache::featureGraph(const PartIndex& part)
{
    auto found = m_graphs.find(part.id);
    if (found == m_graphs.end()) {
        Entry<FeatureGraph> entry;
        // A failed result is stored like a good one, so a part that throws is not tried again
        // until a rebuild or clear.
        entry.value = recognizeFeaturesCatching(part, entry.failure, m_recogniseFeatures);
        found = m_graphs.emplace(part.id, std::move(entry)).first;
    }
    return found->second.value;
}

const RecognizedHoles& FeatureCache::holes(const PartIndex& part)
{
    auto found = m_holes.find(part.id);
    if (found == m_holes.end()) {
        Entry<RecognizedHoles> entry;
        entry.value = recognizeHolesCatching(part, entry.failure, m_recogniseHoles);
        found = m_holes.emplace(part.id, std::move(entry)).first;
    }
    return found->second.value;
}

void FeatureCache::rebuild(const ModelIndex& model)
{
    clear();
    for (const PartIndex& part : model.parts) {
        Entry<RecognizedHoles> holes;
        holes.value = recognizeHolesCatching(part, holes.failure, m_recogniseHoles);
        // emplace would keep the first of two parts sharing an id; this lets the later one win.
        m_holes.insert_or_assign(part.id, std::move(holes));
        Entry<FeatureGraph> graph;
        graph.value = recognizeFeaturesCatching(part, graph.failure, m_recogniseFeatures);
        m_graphs.insert_or_assign(part.id, std::move(graph));
    }
}

void FeatureCache::clear()
{
    m_graphs.clear();
    m_holes.clear();
}

QString FeatureCache::featureGraphFailure(const QString& partId) const
{
    return failureOf(m_graphs, partId);
}

QString FeatureCache::holesFailure(const QString& partId) const
{
    return failureOf(m_holes, partId);
}

} // namespace velto
