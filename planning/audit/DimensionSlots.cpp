/*
 * Works out which dimensions a part needs, before any dimension record is looked at. The feature
 * kind and the graph's archetype give the basic slots, and auditFeatureSlots adds those that
 * depend on the rest of the part: extents across a shaft, and the radius, thickness and flanges of
 * a bent sheet. Its inputs, the bend selection and the shaft's across axes, are computed once per
 * part and passed in. The walls of a stepped outline are chosen separately by auditProfileSlots.
 * Feature slots start out as missing, and covering them is left to the audit.
 */
#include "planning/audit/DimensionSlots.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "recognition/graph/FeatureGraph.h"
#include "recognition/profile/ProfileRecognition.h"
#include "recognition/steel/BentSheetRuns.h"

#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {

namespace {

// How much smaller a radius must be before it displaces the smallest one found so far.
constexpr double kRadiusStep = 0.05;
constexpr double kWallOnBoxTolerance = 0.05;
// Model length units within which a diameter gives an overall extent, as
// the audit compares values.
constexpr double kExtentTolerance = 0.05;

std::vector<FeatureSlot> slotsNamed(std::initializer_list<const char*> names)
{
    std::vector<FeatureSlot> slots;
    for (const char* name : names)
        slots.push_back(FeatureSlot { QString::fromLatin1(name), 1, {} });
    return slots;
}

// The axis every bend of the sheet turns about, or empty when they differ
// or there are none.
QString commonBendAxis(const FeatureGraph& graph)
{
    QString candidate;
    for (const Feature& feature : graph.features) {
        if (feature.kind != FeatureKind::Bend)
            continue;
        const QString axis = feature.params.value(QStringLiteral("axis")).toString();
        // Bends without an axis are passed over until one names an axis; after that, an empty axis
        // counts as a difference.
        if (candidate.isEmpty())
            candidate = axis;
        else if (axis != candidate)
            return QString();
    }
    return candidate;
}

// The bend number of "bend-<n>"; false when the text after the prefix is not
// a decimal number.
bool bendNumber(const QString& id, int& number)
{
    // Five is the length of "bend-", so "bend-12" leaves "12". The prefix itself is not checked.
    const QString digits = id.mid(5);
    if (digits.isEmpty())
        return false;
    // Checked by hand because toInt would also accept a sign or surrounding spaces.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Digits alone can still overflow an int, and then ok turns false.
    bool ok = false;
    number = digits.toInt(&ok, 10);
    return ok;
}

} // namespace

// Kinds not named here, bends among them, need nothing by themselves; auditFeatureSlots adds what
// a bend requires.
std::vector<FeatureSlot> requiredFeatureDimensions(const QString& kindKey, const FeatureGraph& graph)
{
    if (kindKey == QLatin1String("step"))
        return slotsNamed({ "size", "length" });
    if (kindKey == QLatin1String("angle"))
        return slotsNamed({ "legA", "legB", "thickness", "length" });
    if (kindKey == QLatin1String("holeGroup"))
        return slotsNamed({ "size", "position" });
    if (kindKey == QLatin1String("keyway"))
        return slotsNamed({ "width", "length", "depth" });
    if (kindKey != QLatin1String("overall"))
        return {};

    const QString& archetype = graph.archetype;
    if (archetype == QLatin1String("plate") || archetype == QLatin1String("prismatic"))
        return slotsNamed({ "x", "y", "z" });
    if (archetype == QLatin1String("turned-shaft"))
        return slotsNamed({ "z" });
    // Only a sheet whose bends share one axis needs an overall size, and only along that axis.
    if (archetype == QLatin1String("bent-sheet")) {
        const QString axis = commonBendAxis(graph);
        if (axis == QLatin1String("x") || axis == QLatin1String("y") || axis == QLatin1String("z"))
            return { FeatureSlot { axis, 1, {} } };
    }
    return {};
}

// Returns the names of the frame axes whose overall extent no step diameter gives. Name and
// measurement can differ: when the frame's x lies along world y, the extent is read from "y" but
// "x" is returned.
QStringList turnedShaftAcrossAxes(const FeatureGraph& graph, const gp_Dir& frameX, const gp_Dir& frameY)
{
    const QChar along = graph.hasAxis ? worldAxisLetter(graph.axis.Direction()) : QLatin1Char('?');
    const Feature* overall = nullptr;
    std::vector<double> diameters;
    for (const Feature& feature : graph.features) {
        if (feature.kind == FeatureKind::Overall && feature.id == QLatin1String("overall") && !overall)
            overall = &feature;
        else if (feature.kind == FeatureKind::Step)
            diameters.push_back(feature.params.value(QStringLiteral("diameter")).toDouble(0.0));
    }
    QStringList across;
    if (along == QLatin1Char('?') || !overall)
        return across;
    const std::pair<const char*, gp_Dir> frame[] = { { "x", frameX }, { "y", frameY } };
    for (const auto& [name, direction] : frame) {
        const QChar world = worldAxisLetter(direction);
        // A direction oblique to the world axes has no stored extent to read, and one along the
        // shaft is already covered by the "z" slot.
        if (world == QLatin1Char('?') || world == along)
            continue;
        const QJsonValue value = overall->params.value(QString(world));
        const double extent = value.toDouble(0.0);
        // The negated comparison also turns away a NaN, which a plain "less or equal" test would
        // let through.
        if (!value.isDouble() || !(extent > kExtentTolerance))
            continue;
        // An extent of 40 beside a step of diameter 40.03 needs no slot; an extent of 36, as flats
        // on that step would leave, does.
        const bool diameter = std::any_of(diameters.begin(), diameters.end(),
            [extent](double d) { return std::abs(d - extent) <= kExtentTolerance; });
        if (!diameter)
            across << QString::fromLatin1(name);
    }
    return across;
}

AuditBendSelection selectAuditBends(const FeatureGraph& graph)
{
    AuditBendSelection selection;
    double smallest = std::numeric_limits<double>::max();
    for (const Feature& feature : graph.features) {
        if (feature.kind != FeatureKind::Bend)
            continue;
        if (selection.firstBendId.isEmpty())
            selection.firstBendId = feature.id;
        const double radius = feature.params.value(QStringLiteral("radius")).toDouble(0.0);
        // With radii 3.00, 2.97 and 2.90 the first bend is taken, 2.97 is not below 2.95 and
        // changes nothing, and 2.90 takes over. Among nearly equal radii the earlier bend
        // therefore keeps the slot.
        if (radius < smallest - kRadiusStep) {
            selection.smallestRadiusBendId = feature.id;
            smallest = radius;
        }
    }
    return selection;
}

std::vector<FeatureSlot> auditFeatureSlots(const Feature& feature, const FeatureGraph& graph,
    const AuditBendSelection& bends, const std::vector<BentSheetRun>& runs, const QStringList& shaftAcross)
{
    std::vector<FeatureSlot> slots = requiredFeatureDimensions(featureKindKey(feature.kind), graph);
    if (feature.kind == FeatureKind::Overall && graph.archetype == QLatin1String("turned-shaft")) {
        std::vector<FeatureSlot> across;
        for (const QString& name : shaftAcross)
            across.push_back(FeatureSlot { name, 1, {} });
        // Inserted in front, so that a shaft needing both reads "x", "y", "z".
        slots.insert(slots.begin(), across.begin(), across.end());
        return slots;
    }
    if (feature.kind != FeatureKind::Bend || graph.archetype != QLatin1String("bent-sheet"))
        return slots;
    // One bend can receive both the radius and the thickness slot; each is asked for once per
    // sheet, not at every bend.
    if (feature.id == bends.smallestRadiusBendId)
        slots.push_back(FeatureSlot { QStringLiteral("radius"), 1, {} });
    if (feature.id == bends.firstBendId)
        slots.push_back(FeatureSlot { QStringLiteral("thickness"), 1, {} });
    int number = 0;
    if (!bendNumber(feature.id, number))
        return slots;
    // Bend ids count from 1 and attachments from 0, so "bend-3" matches bend 2. Only the first
    // attachment is compared, which gives a run between two bends one flange slot instead of two.
    for (const BentSheetRun& run : runs) {
        if (!run.attachments.empty() && run.attachments.front().bend == number - 1)
            slots.push_back(FeatureSlot { QStringLiteral("flange-F%1").arg(run.innerFace), 1, {} });
    }
    return slots;
}

std::vector<ProfileWallSlot> auditProfileSlots(const PartIndex& part, const FeatureGraph& graph)
{
    const ProfileRecognition profile = recognizeProfile(part, graph);
    if (!profile.ok)
        return {};
    // Only straight, axis-aligned walls count, so arcs and slanted edges do not make a rectangle
    // pass as a stepped outline.
    int straight = 0;
    for (const ProfileWall& wall : profile.walls)
        straight += wall.curveKind == 0 && wall.axisAligned ? 1 : 0;
    // A plain rectangle has four walls, all on the box: nothing to place.
    if (straight < 5)
        return {};

    const bool hasBox = part.hasBodyBounds();
    const gp_XYZ low = hasBox ? part.bodyBoundsMin().XYZ() : gp_XYZ(0.0, 0.0, 0.0);
    const gp_XYZ high = hasBox ? part.bodyBoundsMax().XYZ() : gp_XYZ(0.0, 0.0, 0.0);
    std::vector<ProfileWallSlot> slots;
    QSet<QString> seen;
    for (const ProfileWall& wall : profile.walls) {
        if (wall.curveKind != 0 || !wall.axisAligned)
            continue;
        const QChar letter = worldAxisLetter(wall.normal);
        if (letter == QLatin1Char('?'))
            continue;
        const gp_XYZ n = wall.normal.XYZ();
        const double p = n.Dot(wall.start.XYZ());
        // The larger product is the box side the normal points to, whatever its sign. For normal
        // -x and a box from x = 10 to 60 the products are -10 and -60, so the bound is -10: a wall
        // at x = 10 lies on the box and is skipped, one at x = 30 gives -30 and needs a position.
        const double bound = std::max(n.Dot(low), n.Dot(high));
        if (std::abs(p - bound) <= kWallOnBoxTolerance)
            continue;
        // Without a slash lastIndexOf gives -1 and the whole id is kept; "p/F7" gives "F7".
        const QString faceKey = wall.faceId.mid(wall.faceId.lastIndexOf(QLatin1Char('/')) + 1);
        // Several walls can lie on one face; a second slot would repeat the same name.
        if (faceKey.isEmpty() || seen.contains(faceKey))
            continue;
        seen.insert(faceKey);
        slots.push_back(ProfileWallSlot { faceKey, wall.normal, letter });
    }
    return slots;
}

// Opposite directions share a letter, so callers that care about the side must keep the direction
// as well.
QChar worldAxisLetter(const gp_Dir& direction)
{
    if (parallelEitherSense(direction, gp::DX(), kRecognitionAngleTolerance))
        return QLatin1Char('x');
    if (parallelEitherSense(direction, gp::DY(), kRecognitionAngleTolerance))
        return QLatin1Char('y');
    if (parallelEitherSense(direction, gp::DZ(), kRecognitionAngleTolerance))
        return QLatin1Char('z');
    return QLatin1Char('?');
}

// Takes a numbered axis, 1 to 3, and answers any other number with the same '?' that
// worldAxisLetter gives for an oblique direction.
QChar axisLetter(int distanceAxis)
{
    switch (distanceAxis) {
    case 1:
        return QLatin1Char('x');
    case 2:
        return QLatin1Char('y');
    case 3:
        return QLatin1Char('z');
    default:
        return QLatin1Char('?');
    }
}

} // namespace velto
