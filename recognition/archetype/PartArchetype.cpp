/*
 * Decides which broad form a part has and records the kind with a confidence, axes, a face id and
 * the reasons. classifyPartArchetype runs four tests in a fixed order, and the first that sets a
 * kind wins. Each test starts from a fresh record and declines by returning it with the kind
 * untouched, so the tests share no state. Box section and bent sheet rest on the section
 * recognisers and their catalogues; shaft and plate or block work from the areas, cylinders,
 * vertices and extents in the part index.
 */
#include "recognition/archetype/PartArchetype.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "recognition/steel/BentSheet.h"
#include "recognition/steel/BoxSection.h"

#include <Standard_Failure.hxx>
#include <gp.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace velto {

namespace {

// Largest distance between two parallel cylinder axes that still counts as one common axis.
constexpr double kCoaxialDistance = 0.01;
// Areas, diameters and extents up to this size count as zero, which guards the divisions below.
constexpr double kNegligible = 1e-9;
// Upper bound of smallest extent over middle extent for a plate: 5 × 30 × 100 gives 0.17 and
// passes.
constexpr double kPlateRatio = 0.25;
// Least part of the total face area that the main cylinder group must hold.
constexpr double kShaftShare = 0.3;
// Least length in diameters: a diameter of 20 needs a length of at least 50.
constexpr double kShaftSlenderness = 2.5;
constexpr double kMaxConfidence = 0.95;

QString faceId(const PartIndex& part, const FaceRecord& face)
{
    return scopedSubShapeId(part, QLatin1Char('F'), face.index);
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// A test that declines returns this record as it is, so the default kind of PartArchetype has to
// be Unknown for classifyPartArchetype to move on.
PartArchetype startRecord(const PartIndex& part)
{
    PartArchetype result;
    result.partId = part.id;
    return result;
}

// The plain variant: first of the largest planar faces, whatever its normal.
const FaceRecord* largestPlanarFace(const PartIndex& part)
{
    const FaceRecord* best = nullptr;
    for (const FaceRecord& face : part.faces) {
        // Faces outside the body are passed over here, unlike in largestPlanarFaceAlong, which
        // looks at the direction instead.
        if (!face.inBody || face.surfaceKind != SurfaceKind::Plane)
            continue;
        if (!best || face.area() > best->area())
            best = &face;
    }
    return best;
}

// The section recognisers reach into the kernel; a part that makes them
// throw is simply not that section.
template <typename Recognise> auto recogniseQuietly(Recognise recognise) -> decltype(recognise())
{
    // On a caught exception the caller gets a default-constructed result, which has to read as
    // having no catalogMatch. Exceptions of other types still pass through.
    try {
        return recognise();
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    return {};
}

} // namespace

QString archetypeName(ArchetypeKind kind)
{
    switch (kind) {
    case ArchetypeKind::Plate:
        return QStringLiteral("plate");
    case ArchetypeKind::Shaft:
        return QStringLiteral("shaft");
    case ArchetypeKind::SolidBlock:
        return QStringLiteral("solid_block");
    case ArchetypeKind::BoxSection:
        return QStringLiteral("box_section");
    case ArchetypeKind::BentSheet:
        return QStringLiteral("bent_sheet");
    case ArchetypeKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

std::array<ExtentEntry, 3> sortedExtents(const PartIndex& part)
{
    // Needs valid body bounds; classifyAsPlateOrBlock checks hasBodyBounds before it calls this.
    const gp_XYZ extent = part.bodyBoundsMax().XYZ() - part.bodyBoundsMin().XYZ();
    std::array<ExtentEntry, 3> entries { {
        { QLatin1Char('x'), extent.X(), gp::DX() },
        { QLatin1Char('y'), extent.Y(), gp::DY() },
        { QLatin1Char('z'), extent.Z(), gp::DZ() },
    } };
    // A stable sort keeps x before y before z among equal extents, so the axes chosen for a square
    // part do not vary: extents 40, 5, 40 come out as y, x, z.
    std::stable_sort(
        entries.begin(), entries.end(), [](const ExtentEntry& a, const ExtentEntry& b) { return a.extent < b.extent; });
    return entries;
}

const FaceRecord* largestPlanarFaceAlong(const PartIndex& part, const gp_Dir& direction)
{
    const FaceRecord* best = nullptr;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Plane || !face.hasAxis)
            continue;
        // Either sense is accepted, so the top and bottom of a plate both compete; with equal
        // areas the one earlier in the index stays.
        if (!parallelEitherSense(face.axisDirection, direction, kRecognitionAngleTolerance))
            continue;
        if (!best || face.area() > best->area())
            best = &face;
    }
    return best;
}

PartArchetype classifyAsBoxSection(const PartIndex& part)
{
    PartArchetype result = startRecord(part);
    const BoxSectionRecognition box = recogniseQuietly([&] { return recognizeBoxSection(part, boxSectionCatalog()); });
    // Without a catalogue match the kind stays unset and the later tests get their turn.
    if (!box.catalogMatch)
        return result;
    result.kind = ArchetypeKind::BoxSection;
    result.confidence = 0.9;
    // The section's single axis fills all three directions, so callers cannot expect them to be
    // perpendicular for this kind.
    result.primaryAxis = box.axis;
    result.secondaryAxis = box.axis;
    result.normalAxis = box.axis;
    if (const FaceRecord* face = largestPlanarFace(part))
        result.dominantFaceId = faceId(part, *face);
    result.reasons << QStringLiteral("hollow box section %1").arg(box.designation);
    return result;
}

PartArchetype classifyAsBentSheet(const PartIndex& part)
{
    PartArchetype result = startRecord(part);
    const BentSheetRecognition sheet = recogniseQuietly([&] { return recognizeBentSheet(part, bentSheetCatalog()); });
    if (!sheet.catalogMatch)
        return result;
    result.kind = ArchetypeKind::BentSheet;
    result.confidence = 0.9;
    // front() needs at least one bend. A match without bends keeps the default axes and its reason
    // reads "0 bend(s)"; otherwise the first bend's axis stands for the whole part.
    if (!sheet.bends.empty()) {
        const gp_Dir& axis = sheet.bends.front().axis.Direction();
        result.primaryAxis = axis;
        result.secondaryAxis = axis;
        result.normalAxis = axis;
    }
    if (const FaceRecord* face = largestPlanarFace(part))
        result.dominantFaceId = faceId(part, *face);
    result.reasons << QStringLiteral("bent sheet, %1 bend(s), thickness %2")
                          .arg(QString::number(sheet.bends.size()), twoDecimals(sheet.thickness));
    return result;
}

// Gathers the cylinders into groups with a common axis, takes the group with the most area, and
// accepts the part when that group holds enough of the surface and the part is long enough for the
// group's mean diameter.
PartArchetype classifyAsShaft(const PartIndex& part)
{
    PartArchetype result = startRecord(part);

    // Negative areas count as zero so that they cannot shrink the total, which the share is later
    // divided by.
    double totalArea = 0.0;
    for (const FaceRecord& face : part.faces)
        totalArea += std::max(face.area(), 0.0);
    if (totalArea <= kNegligible)
        return result;

    // Every cylinder counts, holes included: a hole's bore shares the area
    // with the outside and so lowers the share of the main group.
    std::vector<CoaxialCylinderGroup> groups;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Cylinder || !face.hasAxis || !face.hasRadius)
            continue;
        // Each face is compared with the first cylinder of a group, whose origin and direction the
        // group keeps, and joins the first group that fits.
        auto joined = std::find_if(groups.begin(), groups.end(), [&](const CoaxialCylinderGroup& group) {
            if (!parallelEitherSense(group.direction, face.axisDirection, kRecognitionAngleTolerance))
                return false;
            const gp_Vec offset(group.origin, face.axisOrigin);
            // With a unit direction, the cross product's length is the distance from the face's
            // axis origin to the group's axis, and shifts along the axis drop out: direction (0,
            // 0, 1) and offset (0.003, 0.004, 50) give 0.005, so the face joins.
            return gp_Vec(group.direction).Crossed(offset).Magnitude() <= kCoaxialDistance;
        });
        if (joined == groups.end()) {
            groups.push_back(
                { face.axisOrigin, face.axisDirection, face.area(), face.radius * face.area(), faceId(part, face) });
        } else {
            joined->area += face.area();
            joined->radiusTimesArea += face.radius * face.area();
        }
    }
    if (groups.empty())
        return result;

    const CoaxialCylinderGroup* dominant = &groups.front();
    for (const CoaxialCylinderGroup& group : groups) {
        // The strict comparison keeps the earlier group when areas are equal.
        if (group.area > dominant->area)
            dominant = &group;
    }

    const double share = dominant->area / totalArea;
    // Mean radius weighted by area, so a small step hardly moves it: radius 10 with area 300 and
    // radius 20 with area 100 give 5000 / 400 = 12.5.
    const double meanRadius = dominant->area > kNegligible ? dominant->radiusTimesArea / dominant->area : 0.0;
    const double diameter = 2.0 * meanRadius;

    // The length is the spread of all the part's vertices along the axis, not just those on the
    // main cylinders. Without vertices it stays 0 and the slenderness test below declines the
    // part.
    double length = 0.0;
    if (!part.vertices.empty()) {
        const gp_XYZ direction = dominant->direction.XYZ();
        double low = direction.Dot(part.vertices.front().point.XYZ());
        double high = low;
        for (const VertexRecord& vertex : part.vertices) {
            const double along = direction.Dot(vertex.point.XYZ());
            low = std::min(low, along);
            high = std::max(high, along);
        }
        length = high - low;
    }

    // The diameter is tested here, before slenderness divides by it.
    if (share < kShaftShare || diameter <= kNegligible || length < kShaftSlenderness * diameter)
        return result;

    const double slenderness = length / diameter;
    result.kind = ArchetypeKind::Shaft;
    // A share of 0.6 with length 100 and diameter 20 gives 0.55 + 0.18 + 0.05 = 0.78. The
    // slenderness term stops growing at a ratio of 10.
    result.confidence = std::min(kMaxConfidence, 0.55 + 0.3 * share + std::min(0.1, slenderness / 100.0));
    result.primaryAxis = dominant->direction;
    result.normalAxis = dominant->direction;
    result.axisFaceId = dominant->firstFaceId;
    result.reasons << QStringLiteral("dominant coaxial cylinder area share %1").arg(twoDecimals(share))
                   << QStringLiteral("length/diameter ratio %1").arg(twoDecimals(slenderness));
    return result;
}

PartArchetype classifyAsPlateOrBlock(const PartIndex& part)
{
    PartArchetype result = startRecord(part);
    if (!part.hasBodyBounds())
        return result;
    const std::array<ExtentEntry, 3> extents = sortedExtents(part);
    const ExtentEntry& smallest = extents[0];
    const ExtentEntry& middle = extents[1];
    const ExtentEntry& largest = extents[2];
    // The extents are sorted, so a smallest one above the limit means the middle one is too, and
    // the division below never meets zero.
    if (smallest.extent <= kNegligible || largest.extent <= kNegligible)
        return result;
    const double ratio = smallest.extent / middle.extent;

    // Run only once a kind has been chosen, so a declined record carries no axes or face.
    const auto setAxesAndFace = [&] {
        result.primaryAxis = largest.direction;
        result.secondaryAxis = middle.direction;
        result.normalAxis = smallest.direction;
        if (const FaceRecord* face = largestPlanarFaceAlong(part, result.normalAxis))
            result.dominantFaceId = faceId(part, *face);
    };

    if (ratio <= kPlateRatio) {
        result.kind = ArchetypeKind::Plate;
        // Runs from 0.65 at the limit up towards 0.90 as the part gets thinner: 5 × 100 × 200 has
        // ratio 0.05 and gets 0.85.
        result.confidence = std::min(kMaxConfidence, 0.65 + (kPlateRatio - ratio));
        setAxesAndFace();
        if (!result.dominantFaceId.isEmpty())
            result.reasons << QStringLiteral("largest plate face %1").arg(result.dominantFaceId);
        result.reasons << QStringLiteral("thin axis %1 ratio %2").arg(QString(smallest.axis), twoDecimals(ratio));
        return result;
    }

    int planar = 0;
    bool cylindrical = false;
    for (const FaceRecord& face : part.faces) {
        planar += face.surfaceKind == SurfaceKind::Plane ? 1 : 0;
        cylindrical = cylindrical || face.surfaceKind == SurfaceKind::Cylinder;
    }
    // One cylindrical face is enough to decline, so a drilled block ends up without an archetype
    // here. A plain 40 × 50 × 60 box has six planes and ratio 0.8 and passes.
    if (part.faces.empty() || planar < 6 || cylindrical)
        return result;

    result.kind = ArchetypeKind::SolidBlock;
    result.confidence = 0.7;
    setAxesAndFace();
    if (!result.dominantFaceId.isEmpty())
        result.reasons << QStringLiteral("largest block face %1").arg(result.dominantFaceId);
    result.reasons << QStringLiteral("planar bounded body with %1 faces").arg(planar)
                   << QStringLiteral("not plate-thin: min/mid ratio %1").arg(twoDecimals(ratio));
    return result;
}

PartArchetype classifyPartArchetype(const PartIndex& part)
{
    using Test = PartArchetype (*)(const PartIndex&);
    // The order matters because the tests overlap: a square-cornered hollow box of 40 × 40 × 500
    // has ten planar faces and no cylinder, so it would pass as a solid block if the box test did
    // not come first.
    for (const Test test : { &classifyAsBoxSection, &classifyAsBentSheet, &classifyAsShaft, &classifyAsPlateOrBlock }) {
        PartArchetype result = test(part);
        if (result.kind != ArchetypeKind::Unknown)
            return result;
    }
    PartArchetype none = startRecord(part);
    none.reasons << QStringLiteral("no mechanical archetype matched");
    return none;
}

} // namespace velto
