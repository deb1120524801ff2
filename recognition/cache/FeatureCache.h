#pragma once

#include "recognition/graph/FeatureGraph.h"
#include "recognition/holes/HoleRecord.h"

#include <QString>


#include <map>

// The recognition results of the loaded model's parts, kept so that a run of
// commands, plans and audits on one model recognises each part once. The
// viewer owns one, rebuilds it when a model is loaded or a section catalogue
// changes, and clears it when the model goes. GUI thread only.
//
// Entries are keyed by part id alone (exact, case-sensitive): a lookup with a
// changed part of a cached id answers the cached value, so the owner keeps the
// cache in step with the model. A recogniser that throws leaves its part with
// an empty result and a reason instead of reaching the caller.

namespace velto {

struct ModelIndex;
struct PartIndex;

class FeatureCache {
public:
    using FeatureRecogniser = FeatureGraph (*)(const PartIndex&);
    using HoleRecogniser = RecognizedHoles (*)(const PartIndex&);

    // The recognisers are recognizeFeatures and recognizeHoles unless others
    // are given (tests give ones that fail).
    FeatureCache();
    FeatureCache(FeatureRecogniser features, HoleRecogniser holes);

    // The cached result of the part's id, computed and stored on a miss. The
    // reference stays valid across later lookups (entries never move) until
    // the next rebuild or clear; an entry is replaced only by those.
    const FeatureGraph& featureGraph(const PartIndex& part);
    const RecognizedHoles& holes(const PartIndex& part);

    // Empties the cache, then recognises every part in model order: its holes
    // first, then its feature graph. A later part of the same id replaces an
    // earlier one.
    void rebuild(const ModelIndex& model);
    void clear();

    // Why the cached result of the part id is empty ("feature recognition
    // failed: ..."); empty when recognition ran through or nothing is cached.
    QString featureGraphFailure(const QString& partId) const;
    QString holesFailure(const QString& partId) const;

private:
    template <typename Value> struct Entry {
        Value value;
        QString failure;
    };

    // std::map: nodes stay where they are on insertion, which keeps the
    // returned references valid; QHash would move them.
    std::map<QString, Entry<FeatureGraph>> m_graphs;
    std::map<QString, Entry<RecognizedHoles>> m_holes;
    FeatureRecogniser m_recogniseFeatures;
    HoleRecogniser m_recogniseHoles;
};

// recognizeFeatures and recognizeHoles (or the given recogniser) with kernel
// exceptions caught: on one, the default result and `failure` saying what
// went wrong; otherwise `failure` is emptied.
FeatureGraph recognizeFeaturesCatching(
    const PartIndex& part, QString& failure, FeatureCache::FeatureRecogniser recognise = nullptr);
RecognizedHoles recognizeHolesCatching(
    const PartIndex& part, QString& failure, FeatureCache::HoleRecogniser recognise = nullptr);

} // namespace velto
