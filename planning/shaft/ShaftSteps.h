#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The cylindrical steps of a turned shaft along its axis, each widened to the
// shoulder faces next to it, with relief grooves marked. Axial coordinates are
// plain dot products of the axis direction with a position, not distances
// from the axis point.

namespace velto {

struct FeatureGraph;
struct PartIndex;

struct ShaftStep {
    QString featureId;
    QStringList faceIds; // "F<n>"
    double radius = 0.0; // half the feature's "diameter"
    double axialMin = 0.0;
    double axialMax = 0.0;
    double lowerBound = 0.0; // axialMin, or a shoulder plane just below it
    double upperBound = 0.0; // axialMax, or a shoulder plane just above it
    bool isGroove = false;
};

// The step features of the graph that have edges and length, sorted along the
// axis; empty when the graph has no axis. Pure: no state, no cache.
std::vector<ShaftStep> findShaftSteps(const PartIndex& part, const FeatureGraph& graph);

} // namespace velto
