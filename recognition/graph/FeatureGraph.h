#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>

#include <cstdint>
#include <vector>

// What recognising one part yields: its archetype, its main axis, the
// manufacturing features found with their parameters, and how features relate.
// Every recogniser fills features through the helpers below, so that ids,
// group letters, rounding and axis texts read the same in every output.

namespace velto {

// The integer values are what a feature's kind is compared by elsewhere; never
// renumber them.
enum class FeatureKind : std::int32_t {
    HoleGroup = 0, // "hole-group-<letters>"
    Step = 1, // "step-<n>"
    Keyway = 2, // "keyway-<n>"
    Pocket = 3, // "pocket-<n>"
    Chamfer = 4, // "chamfer-group-<letters>"
    Fillet = 5, // "fillet-group-<letters>"
    BoxSection = 6, // "box-section", at most one
    Bend = 7, // "bend-<n>"
    Overall = 8, // "overall", at most one
    Angle = 9, // "angle-1", at most one
};

struct Feature {
    QString id; // unique within its graph
    // Recognisers start from a default feature and then set the kind; one
    // never set reads as the overall feature.
    FeatureKind kind = FeatureKind::Overall;
    QStringList faces; // "F<n>", 1-based face numbers of the part index
    QStringList edges; // "E<n>"; only hole groups fill it
    QJsonObject params; // keys per kind; every double through roundForJson
};

struct FeatureRelation {
    QString from; // feature id
    QString to; // feature id
    QString kind; // "adjacent" (step n to step n + 1) or "on" (keyway to its step)
};

struct FeatureGraph {
    // "box-section", "bent-sheet", "turned-shaft", "angle", "plate" or
    // "prismatic" once recognised; "unknown" stays for a part without faces.
    QString archetype = QStringLiteral("unknown");
    bool hasAxis = false;
    gp_Ax1 axis { gp_Pnt(0.0, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0) }; // meaningful only with hasAxis
    std::vector<Feature> features; // in output order; that order is part of the result
    std::vector<FeatureRelation> relations; // in the order they were made
};

// "holeGroup", "step", ... as in FeatureKind; anything else (overall
// included) gives "overall".
QString featureKindKey(FeatureKind kind);

// Spreadsheet-column letters of a 0-based index: 0 "A", 25 "Z", 26 "AA",
// 701 "ZZ", 702 "AAA". A negative index gives "A".
QString columnLetters(std::int32_t index);

// x rounded to 4 decimals, halves away from zero.
double roundForJson(double x);

// "x", "y" or "z" when the direction lies within 0.001 rad of that global
// axis in either sense (tested in that order), else "custom".
QString axisName(const gp_Dir& direction);

// Sets "axis" to axisName(direction); for "custom" also "axisDir" as
// [x, y, z], each rounded. The axis location is never written.
void writeAxisJson(QJsonObject& params, const gp_Dir& direction);

} // namespace velto
