/*
 * Builds the feature graph of one part: an archetype with an optional axis, the features found,
 * and relations between some of them. Recognition runs in a fixed order, because each stage
 * receives the faces claimed before it as exclusions: holes and steel profiles first, then shaft
 * steps and keyways, pockets, and blends last. The features are written afterwards from the
 * collected results, in an order that differs from that of recognition. Nothing is kept between
 * calls apart from what the section catalogues hold.
 */
#include "recognition/features/FeatureRecognition.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "recognition/adjacency/FaceAdjacency.h"
#include "recognition/features/BlendFeatures.h"
#include "recognition/features/HoleGroups.h"
#include "recognition/features/PocketFeatures.h"
#include "recognition/features/RecognitionHelpers.h"
#include "recognition/features/ShaftFeatures.h"
#include "recognition/holes/HoleRecognition.h"
#include "recognition/steel/AngleSteel.h"
#include "recognition/steel/BentSheet.h"
#include "recognition/steel/BoxSection.h"

#include <QJsonArray>

#include <cmath>
#include <optional>
#include <set>

namespace velto {

namespace {

// Least share of the total face area that the largest coaxial group needs for a shaft, the limit
// itself included.
constexpr double kShaftAreaShare = 0.25;
// Least share that the largest planar face and its parallels need together for a plate.
constexpr double kPlateAreaShare = 0.3;

// The axis is that of the first face in the group; later faces add area without moving it.
struct CoaxialGroup {
    gp_Ax1 axis;
    double area = 0.0;
};

// Ids that give no positive face number are skipped, so the set holds only usable numbers.
void claimIds(std::set<std::int32_t>& claimed, const QStringList& ids)
{
    for (const QString& id : ids) {
        const std::int32_t number = faceNumberOfId(id);
        if (number > 0)
            claimed.insert(number);
    }
}

QStringList faceIds(const std::vector<std::int32_t>& faces)
{
    QStringList ids;
    for (const std::int32_t f : faces)
        ids.append(QStringLiteral("F%1").arg(f));
    return ids;
}

Feature makeFeature(const QString& id, FeatureKind kind)
{
    Feature feature;
    feature.id = id;
    feature.kind = kind;
    return feature;
}

// Sums the area of outer cylinders by common axis, leaving hole walls out so that a part full of
// bores does not read as a shaft. A face joins the first group it is coaxial with and otherwise
// opens a new one.
std::vector<CoaxialGroup> coaxialGroups(const PartIndex& part, const std::set<std::int32_t>& holeFaces)
{
    std::vector<CoaxialGroup> groups;
    for (const FaceRecord& face : part.faces) {
        if (!isOuterCylinder(face) || holeFaces.count(face.index) != 0)
            continue;
        const gp_Ax1 axis(face.axisOrigin, face.axisDirection);
        bool joined = false;
        for (CoaxialGroup& group : groups) {
            if (areCoaxial(group.axis, axis)) {
                group.area += face.area();
                joined = true;
                break;
            }
        }
        if (!joined)
            groups.push_back(CoaxialGroup { axis, face.area() });
    }
    return groups;
}

// The largest planar face when it and the planes parallel to it carry enough
// of the part's area for the part to read as a plate.
const FaceRecord* plateFace(const PartIndex& part, double totalArea)
{
    const FaceRecord* largest = nullptr;
    for (const FaceRecord& face : part.faces) {
        // The strict comparison keeps the first of several equally large faces, so the chosen axis
        // depends on face order and not on chance.
        if (face.surfaceKind == SurfaceKind::Plane && (largest == nullptr || face.area() > largest->area()))
            largest = &face;
    }
    if (largest == nullptr || totalArea <= 0.0)
        return nullptr;
    // The sum includes the largest face itself. A 100 x 100 x 10 plate has 20000 of 24000, a share
    // of 0.83; a cube has two of six equal faces, 0.33, and passes as well.
    double parallelArea = 0.0;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind == SurfaceKind::Plane
            && parallelEitherSense(face.axisDirection, largest->axisDirection, kRecognitionAngleTolerance))
            parallelArea += face.area();
    }
    return parallelArea / totalArea >= kPlateAreaShare ? largest : nullptr;
}

} // namespace

FeatureGraph recognizeFeatures(const PartIndex& part)
{
    FeatureGraph graph;
    // A part without faces gets an empty graph, without even the overall feature.
    if (part.faces.empty())
        return graph;

    // Holes come first because the shaft, pocket and blend stages below all leave out their faces.
    const RecognizedHoles holes = recognizeHoles(part);
    std::set<std::int32_t> holeFaces;
    for (const HoleRecord& hole : holes.holes)
        holeFaces.insert(hole.faces.begin(), hole.faces.end());

    double totalArea = 0.0;
    for (const FaceRecord& face : part.faces)
        totalArea += face.area();

    // Only a catalogue match claims faces, sets the archetype and yields a feature. A tube that is
    // recognised but not catalogued serves just to rule out the angle test.
    const BoxSectionRecognition box = recognizeBoxSection(part, boxSectionCatalog());
    std::set<std::int32_t> boxFaces;
    if (box.catalogMatch) {
        claimIds(boxFaces, box.outerFaces);
        claimIds(boxFaces, box.innerFaces);
    }

    const BentSheetRecognition sheet = recognizeBentSheet(part, bentSheetCatalog());
    std::set<std::int32_t> sheetFaces;
    if (sheet.catalogMatch)
        claimIds(sheetFaces, sheet.faces);

    // A closed rectangular tube outside the catalogue would otherwise pass the
    // angle test on two of its walls; it is no angle.
    AngleSteelRecognition angle;
    if (!box.catalogMatch && !sheet.catalogMatch && !box.recognized)
        angle = recognizeAngleSteel(part);
    std::set<std::int32_t> angleFaces;
    if (angle.recognized)
        claimIds(angleFaces, angle.faces);

    const std::vector<CoaxialGroup> groups = coaxialGroups(part, holeFaces);
    // The pointer refers into the groups vector, which must stay unchanged while it is in use.
    const CoaxialGroup* largestGroup = nullptr;
    for (const CoaxialGroup& group : groups) {
        if (largestGroup == nullptr || group.area > largestGroup->area)
            largestGroup = &group;
    }

    // The first match decides, so the order matters: a catalogued profile wins over area shares,
    // and a shaft over an angle. An angle that loses to a shaft still gets its own feature further
    // down.
    if (box.catalogMatch) {
        graph.archetype = QStringLiteral("box-section");
        graph.axis = gp_Ax1(box.centre, box.axis);
        graph.hasAxis = true;
    } else if (sheet.catalogMatch && !sheet.bends.empty()) {
        graph.archetype = QStringLiteral("bent-sheet");
        graph.axis = sheet.bends.front().axis;
        // A plain cylinder of diameter 40 and length 100 has 12566 of side area in a total of
        // 15080, a share of 0.83, well over the limit.
        graph.hasAxis = true;
    } else if (largestGroup != nullptr && totalArea > 0.0 && largestGroup->area / totalArea >= kShaftAreaShare) {
        graph.archetype = QStringLiteral("turned-shaft");
        graph.axis = largestGroup->axis;
        graph.hasAxis = true;
    } else if (angle.recognized) {
        graph.archetype = QStringLiteral("angle");
        graph.axis = gp_Ax1(angle.referencePoint, angle.axis);
        graph.hasAxis = true;
    } else if (const FaceRecord* plate = plateFace(part, totalArea)) {
        graph.archetype = QStringLiteral("plate");
        graph.axis = gp_Ax1(plate->axisOrigin, plate->axisDirection);
        graph.hasAxis = true;
    } else {
        // No axis is set here, so hasAxis keeps its initial value.
        graph.archetype = QStringLiteral("prismatic");
    }

    // Both lists stay empty unless the part is a turned shaft, and the step and keyway loops below
    // then do nothing.
    std::vector<ShaftSegment> segments;
    std::vector<KeywayCandidate> keyways;
    if (graph.hasAxis && graph.archetype == QLatin1String("turned-shaft")) {
        segments = findShaftSegments(part, graph.axis, holeFaces);
        // Keyways refer to segments by index, so the segments must be found first and keep their
        // order until the relations are written.
        keyways = findKeyways(part, graph.axis, segments, holeFaces);
    }

    const FaceAdjacency adjacency = buildFaceAdjacency(part);
    // Pockets must not reuse the faces of holes, steel profiles or keyways. Shaft segments are not
    // excluded at this point.
    std::set<std::int32_t> pocketExclusions = holeFaces;
    for (const std::set<std::int32_t>* claimed : { &boxFaces, &sheetFaces, &angleFaces })
        pocketExclusions.insert(claimed->begin(), claimed->end());
    for (const KeywayCandidate& keyway : keyways)
        pocketExclusions.insert(keyway.faces.begin(), keyway.faces.end());
    const std::vector<PocketCandidate> pockets = findPockets(part, adjacency, pocketExclusions);

    // Blends also leave out shaft segments and pockets; without this the curved face of a step or
    // a pocket wall could be reported a second time as a fillet.
    std::set<std::int32_t> blendExclusions = pocketExclusions;
    for (const ShaftSegment& segment : segments)
        blendExclusions.insert(segment.faces.begin(), segment.faces.end());
    for (const PocketCandidate& pocket : pockets)
        blendExclusions.insert(pocket.faces.begin(), pocket.faces.end());
    const BlendCandidates blends = findBlends(part, adjacency, blendExclusions);

    if (box.catalogMatch) {
        Feature f = makeFeature(QStringLiteral("box-section"), FeatureKind::BoxSection);
        // Outer walls come before inner ones in the face list.
        f.faces = box.outerFaces + box.innerFaces;
        f.params.insert(QStringLiteral("width"), roundForJson(box.width));
        f.params.insert(QStringLiteral("height"), roundForJson(box.height));
        f.params.insert(QStringLiteral("thickness"), roundForJson(box.thickness));
        f.params.insert(QStringLiteral("length"), roundForJson(box.length));
        f.params.insert(QStringLiteral("profile"), box.designation);
        writeAxisJson(f.params, box.axis);
        graph.features.push_back(std::move(f));
    }
    if (sheet.catalogMatch) {
        // Each bend is a feature of its own, numbered from 1; the thickness belongs to the whole
        // sheet and is repeated in each.
        for (std::size_t i = 0; i < sheet.bends.size(); ++i) {
            const BentSheetBend& bend = sheet.bends[i];
            Feature f = makeFeature(QStringLiteral("bend-%1").arg(i + 1), FeatureKind::Bend);
            f.faces = bend.faces;
            f.params.insert(QStringLiteral("radius"), roundForJson(bend.radius));
            f.params.insert(QStringLiteral("angleDeg"), roundForJson(bend.angleDeg));
            f.params.insert(QStringLiteral("thickness"), roundForJson(sheet.thickness));
            writeAxisJson(f.params, bend.axis.Direction());
            graph.features.push_back(std::move(f));
        }
    }
    if (angle.recognized) {
        Feature f = makeFeature(QStringLiteral("angle-1"), FeatureKind::Angle);
        f.faces = angle.faces;
        f.params.insert(QStringLiteral("legA"), roundForJson(angle.legA));
        f.params.insert(QStringLiteral("legB"), roundForJson(angle.legB));
        f.params.insert(QStringLiteral("thickness"), roundForJson(angle.thickness));
        // A radius of 0 is left out, so a missing entry means that no such rounding was measured.
        if (angle.heelRadius > 0.0)
            f.params.insert(QStringLiteral("heelRadius"), roundForJson(angle.heelRadius));
        if (angle.toeRadius > 0.0)
            f.params.insert(QStringLiteral("toeRadius"), roundForJson(angle.toeRadius));
        f.params.insert(QStringLiteral("length"), roundForJson(angle.length));
        writeAxisJson(f.params, angle.axis);
        graph.features.push_back(std::move(f));
    }

    // Used by the step and keyway loops alone, which run just for a turned shaft, where the axis
    // has been set.
    const gp_Dir axisDirection = graph.axis.Direction();
    std::vector<FeatureRelation> stepRelations;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const ShaftSegment& segment = segments[i];
        Feature f = makeFeature(QStringLiteral("step-%1").arg(i + 1), FeatureKind::Step);
        f.faces = faceIds(segment.faces);
        f.params.insert(QStringLiteral("diameter"), roundForJson(2.0 * segment.radius));
        f.params.insert(QStringLiteral("length"), roundForJson(segment.axialEnd - segment.axialStart));
        writeAxisJson(f.params, axisDirection);
        graph.features.push_back(std::move(f));
        // Each step after the first is linked to the one before it in the list, so three steps
        // give two relations: step-1 to step-2 and step-2 to step-3.
        if (i > 0) {
            graph.relations.push_back(FeatureRelation {
                QStringLiteral("step-%1").arg(i), QStringLiteral("step-%1").arg(i + 1), QStringLiteral("adjacent") });
        }
    }

    // The loop keeps the returned temporary vector alive until it ends, so its features can be
    // moved out.
    for (Feature& f : holeGroupFeatures(part, holes))
        graph.features.push_back(std::move(f));

    for (std::size_t i = 0; i < keyways.size(); ++i) {
        const KeywayCandidate& keyway = keyways[i];
        Feature f = makeFeature(QStringLiteral("keyway-%1").arg(i + 1), FeatureKind::Keyway);
        f.faces = faceIds(keyway.faces);
        f.params.insert(QStringLiteral("length"), roundForJson(keyway.axialEnd - keyway.axialStart));
        f.params.insert(QStringLiteral("width"), roundForJson(keyway.width));
        f.params.insert(QStringLiteral("depth"), roundForJson(keyway.depth));
        writeAxisJson(f.params, axisDirection);
        graph.features.push_back(std::move(f));
        // segmentIndex counts from 0 and step ids from 1: index 0 refers to step-1.
        graph.relations.push_back(FeatureRelation { QStringLiteral("keyway-%1").arg(i + 1),
            QStringLiteral("step-%1").arg(keyway.segmentIndex + 1), QStringLiteral("on") });
    }

    for (std::size_t i = 0; i < pockets.size(); ++i) {
        const PocketCandidate& pocket = pockets[i];
        Feature f = makeFeature(QStringLiteral("pocket-%1").arg(i + 1), FeatureKind::Pocket);
        f.faces = faceIds(pocket.faces);
        f.params.insert(QStringLiteral("depth"), roundForJson(pocket.depth));
        f.params.insert(QStringLiteral("length"), roundForJson(pocket.length));
        f.params.insert(QStringLiteral("width"), roundForJson(pocket.width));
        // The floor is named separately because the face list does not tell it from the walls.
        f.params.insert(QStringLiteral("floorFace"), QStringLiteral("F%1").arg(pocket.floorFace));
        writeAxisJson(f.params, pocket.direction);
        graph.features.push_back(std::move(f));
    }

    // Blend ids are made in blendFeatures and need no numbering here.
    for (Feature& f : blendFeatures(blends))
        graph.features.push_back(std::move(f));

    // The overall size is measured along the world axes, not the part's own axis, and is left out
    // when the part has no body bounds.
    if (part.hasBodyBounds()) {
        Feature f = makeFeature(QStringLiteral("overall"), FeatureKind::Overall);
        const gp_XYZ size = part.bodyBoundsMax().XYZ() - part.bodyBoundsMin().XYZ();
        f.params.insert(QStringLiteral("x"), roundForJson(size.X()));
        f.params.insert(QStringLiteral("y"), roundForJson(size.Y()));
        f.params.insert(QStringLiteral("z"), roundForJson(size.Z()));
        graph.features.push_back(std::move(f));
    }
    return graph;
}

} // namespace velto
