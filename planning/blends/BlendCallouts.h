#pragma once

#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <functional>
#include <vector>

// Callouts for the chamfer and fillet groups recognised on one part: a short
// note ("4-R2.5", "C1") or, for a chamfer that is not at 45 degrees, its
// width, each anchored on an edge of the group's first face.

namespace velto {

struct PartIndex;
struct FeatureGraph;

// Stored with dimension plans as integers; never renumber.
enum class BlendCalloutKind : std::int32_t { ChamferNote = 0, ChamferWidth = 1, FilletNote = 2 };

struct BlendCallout {
    BlendCalloutKind kind = BlendCalloutKind::ChamferNote;
    QString featureId;
    QString referenceId; // "<part>/E<n>": the anchor edge
    QString text; // empty for a chamfer width
    gp_Pnt anchor;
    gp_Dir direction { 0.0, 0.0, 1.0 }; // outward normal of the anchor face
    gp_Dir planeNormal { 0.0, 0.0, 1.0 }; // of the plane the callout lies in
};

struct BlendCalloutPlan {
    std::vector<BlendCallout> callouts; // in the order of the graph's features
    QStringList messages; // one per group left without a callout, in feature order
};

// Reads the part and its graph and changes neither. Missing or malformed
// parameters take their defaults (count 1, sizes 0); a group that cannot be
// anchored gives a message and the walk goes on.
// `numberText` writes the radii and setbacks of the notes (the console passes the
// current dimension style's rule, so that notes and dimension values on a
// sheet follow one rule); empty means formatBlendNumber.
BlendCalloutPlan dimensionBlends(
    const PartIndex& part, const FeatureGraph& graph, const std::function<QString(double)>& numberText = {});

// Three decimals without trailing zeros: 2.5 -> "2.5", 3 -> "3",
// 12.3456 -> "12.346".
QString formatBlendNumber(double x);

// "<part>/<letter><number>".
QString blendReferenceId(const QString& partId, QChar letter, std::int64_t number);

} // namespace velto
