/*
 * Recognises hollow rectangular tubes from a part's planar faces and plans their width, height,
 * thickness and length dimensions. Faces are grouped by normal, the two largest perpendicular
 * groups that fit are split into offset layers by pairBoxSectionWalls, and the measured sizes are
 * then looked up in the catalogue passed in. A tube without a catalogue entry is still recognised;
 * it just gets no designation. dimensionBoxSection works from the stored result and reads its face
 * ids by position, so the order in which the recogniser fills those lists is part of the contract
 * between them.
 */
#include "recognition/steel/BoxSection.h"

#include "core/GeometryTolerances.h"
#include "core/ReferenceIds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {

namespace {

// Radians. Both the grouping of parallel normals and the perpendicular tests use it.
constexpr double kParallel = kRecognitionAngleTolerance;
constexpr double kDefaultTolerance = 0.5;

BoxSectionCatalog& catalogInstance()
{
    // Built on the first call, so it is ready however early that call comes. C++ guards the
    // construction alone; later reads and writes have no lock, hence the GUI-thread rule in the
    // header.
    static BoxSectionCatalog instance;
    return instance;
}

// Faces whose normals are parallel in either sense, so opposite walls share a group. The direction
// stays that of the first face found; it is not averaged.
struct DirectionGroup {
    gp_Dir direction;
    double area = 0.0;
    std::vector<std::int32_t> faces;
};

// Faces lying in nearly the same plane. The offset is the area-weighted mean along the group
// direction, so a sliver hardly moves it.
struct Layer {
    double offset = 0.0;
    double weight = 0.0;
    std::vector<std::int32_t> faces;
};

QStringList faceIds(const std::vector<std::int32_t>& first, const std::vector<std::int32_t>& second)
{
    QStringList ids;
    for (const auto* list : { &first, &second }) {
        for (const std::int32_t f : *list)
            ids << faceIdText(f);
    }
    return ids;
}

} // namespace

const BoxSectionCatalog& boxSectionCatalog()
{
    return catalogInstance();
}

void setBoxSectionCatalog(BoxSectionCatalog catalog)
{
    // The instance is changed in place, so references from boxSectionCatalog() stay valid and show
    // the new contents, while references to single entries of the old list do not survive.
    BoxSectionCatalog& instance = catalogInstance();
    instance.sections = std::move(catalog.sections);
    instance.tolerance = catalog.tolerance;
}

// Projects the faces onto the direction and reads the walls from the sorted offsets. Offsets -50,
// -46, 46 and 50 give span 100, both walls 4 and a cavity of 92. `found` stays false when no such
// arrangement exists.
BoxSectionWallPair pairBoxSectionWalls(
    const PartIndex& part, const std::vector<std::int32_t>& faces, const gp_Dir& direction, double tolerance)
{
    BoxSectionWallPair pair;
    std::vector<Layer> layers;
    for (const std::int32_t number : faces) {
        // Face numbers are 1-based; those outside the part are skipped.
        if (number < 1 || number > static_cast<std::int32_t>(part.faces.size()))
            continue;
        const FaceRecord& face = part.faces[static_cast<std::size_t>(number - 1)];
        // Measured along the shared direction, not the face's own normal, so opposite walls land
        // on one scale.
        const double offset = direction.XYZ().Dot(face.centroid().XYZ());
        const double weight = face.area();
        auto layer = std::find_if(
            layers.begin(), layers.end(), [&](const Layer& l) { return std::abs(l.offset - offset) <= tolerance; });
        if (layer == layers.end()) {
            layers.push_back({ offset, weight, { number } });
            continue;
        }
        const double sum = layer->weight + weight;
        // Two faces without area would divide by zero; the second is then listed without moving
        // the offset. Otherwise a face of area 100 at 10.004 joining area 300 at 10 gives 10.001.
        if (sum > 0.0) {
            layer->offset = (layer->offset * layer->weight + offset * weight) / sum;
            layer->weight = sum;
        }
        layer->faces.push_back(number);
    }
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.offset < b.offset; });
    // A solid bar has just two layers here and ends at this point.
    if (layers.size() < 4)
        return pair;
    const std::size_t last = layers.size() - 1;
    const double span = layers[last].offset - layers[0].offset;
    const double firstWall = layers[1].offset - layers[0].offset;
    const double secondWall = layers[last].offset - layers[last - 1].offset;
    const double cavity = layers[last - 1].offset - layers[1].offset;
    // Merging moves a layer's mean, so layers that began further apart than the tolerance can end
    // up closer; each size is therefore checked again. Layers between the second and the last but
    // one are ignored.
    if (tolerance >= span || tolerance >= firstWall || tolerance >= secondWall || tolerance >= cavity)
        return pair;
    pair.found = true;
    pair.span = span;
    pair.firstWall = firstWall;
    pair.secondWall = secondWall;
    // Low side first, then high side; dimensionBoxSection depends on this order.
    pair.outerFaces = layers[0].faces;
    pair.outerFaces.insert(pair.outerFaces.end(), layers[last].faces.begin(), layers[last].faces.end());
    pair.innerFaces = layers[1].faces;
    pair.innerFaces.insert(pair.innerFaces.end(), layers[last - 1].faces.begin(), layers[last - 1].faces.end());
    return pair;
}

BoxSectionRecognition recognizeBoxSection(const PartIndex& part, const BoxSectionCatalog& catalog)
{
    BoxSectionRecognition result;
    if (part.faces.empty() || !part.hasBounds())
        return result;
    const gp_XYZ extent = part.boundsMax().XYZ() - part.boundsMin().XYZ();
    const double e = std::max({ extent.X(), extent.Y(), extent.Z() });
    // Written as a negation so that a NaN extent is turned away too.
    if (!(e > 0.0))
        return result;

    std::vector<DirectionGroup> groups;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Plane || !face.hasAxis)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const DirectionGroup& g) { return parallelEitherSense(g.direction, face.axisDirection, kParallel); });
        if (group == groups.end()) {
            groups.push_back({ face.axisDirection, face.area(), { face.index } });
        } else {
            group->area += face.area();
            group->faces.push_back(face.index);
        }
    }
    if (groups.size() < 2)
        return result;
    // Largest area first; the stable sort leaves equal groups in face order, so a square tube
    // gives the same result on each run.
    std::stable_sort(
        groups.begin(), groups.end(), [](const DirectionGroup& a, const DirectionGroup& b) { return a.area > b.area; });

    // Takes the largest group that has a perpendicular partner, with the largest such partner.
    // Both pointers refer into `groups`, which must not change from here on.
    const DirectionGroup* g = nullptr;
    const DirectionGroup* f = nullptr;
    for (std::size_t i = 0; i < groups.size() && !g; ++i) {
        for (std::size_t j = i + 1; j < groups.size(); ++j) {
            if (isPerpendicular(groups[i].direction, groups[j].direction, kParallel)) {
                g = &groups[i];
                f = &groups[j];
                break;
            }
        }
    }
    if (!g)
        return result;
    // Its sense follows the first face of each group, so it may run either way along the tube.
    const gp_Dir axis = g->direction.Crossed(f->direction);

    // Scales with the largest extent: a part 6000 long merges offsets up to 0.6 apart and needs
    // walls thicker than that.
    const double tol = std::max(e * 0.0001, 0.0001);
    const BoxSectionWallPair a = pairBoxSectionWalls(part, g->faces, g->direction, tol);
    const BoxSectionWallPair b = pairBoxSectionWalls(part, f->faces, f->direction, tol);
    if (!a.found || !b.found)
        return result;
    const double walls[4] = { a.firstWall, a.secondWall, b.firstWall, b.secondWall };
    const auto [low, high] = std::minmax_element(std::begin(walls), std::end(walls));
    // All four walls must agree: with an extent of 2000 they may differ by 1.0, and below an
    // extent of 2 the floor of 0.001 applies.
    if (*high - *low > std::max(e * 0.0005, 0.001))
        return result;

    result.recognized = true;
    result.width = a.span;
    result.height = b.span;
    result.thickness = (walls[0] + walls[1] + walls[2] + walls[3]) / 4.0;
    // Measured on the vertices because the bounding box follows the world axes and the tube may
    // lie at an angle to them. Without vertices the length stays 0.
    if (!part.vertices.empty()) {
        double lo = std::numeric_limits<double>::max();
        double hi = -std::numeric_limits<double>::max();
        for (const VertexRecord& v : part.vertices) {
            const double s = axis.XYZ().Dot(v.point.XYZ());
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
        result.length = hi - lo;
    }
    result.centre = gp_Pnt((part.boundsMin().XYZ() + part.boundsMax().XYZ()) / 2.0);
    result.axis = axis;
    result.outerFaces = faceIds(a.outerFaces, b.outerFaces);
    result.innerFaces = faceIds(a.innerFaces, b.innerFaces);

    const double tolC = catalog.tolerance > 0.0 ? catalog.tolerance : kDefaultTolerance;
    auto near = [tolC](double x, double y) { return std::abs(x - y) <= tolC; };
    for (const BoxSectionSpec& spec : catalog.sections) {
        if (spec.width <= 0.0 || spec.height <= 0.0 || spec.thickness <= 0.0)
            continue;
        // Sizes are tried both ways round. The broad walls of a long 100x50 tube have the larger
        // area and face across its short side, so it is measured as width 50 and height 100.
        const bool fits = near(spec.thickness, result.thickness)
            && ((near(spec.width, result.width) && near(spec.height, result.height))
                || (near(spec.width, result.height) && near(spec.height, result.width)));
        if (!fits)
            continue;
        // The first fitting entry wins, so catalogue order matters when entries lie within the
        // tolerance of each other. A nameless entry gets a designation built from the measured
        // sizes.
        result.catalogMatch = true;
        const QString name = spec.name.trimmed();
        result.designation
            = name.isEmpty() ? boxSectionDesignation(result.width, result.height, result.thickness, tolC) : name;
        break;
    }
    return result;
}

QString boxSectionDesignation(double width, double height, double thickness, double tolerance)
{
    // The tolerance decides the prefix alone; the sizes are printed as measured, so 49.98 by 50.01
    // at tolerance 0.5 reads "SHS 49.98x50.01x...".
    const QString prefix = std::abs(width - height) <= tolerance ? QStringLiteral("SHS") : QStringLiteral("RHS");
    return QStringLiteral("%1 %2x%3x%4")
        .arg(prefix, formatProfileSize(width), formatProfileSize(height), formatProfileSize(thickness));
}

// On failure the plan holds a message and no dimensions.
BoxSectionDimensionPlan dimensionBoxSection(const PartIndex& part, const BoxSectionRecognition& recognition)
{
    BoxSectionDimensionPlan plan;
    if (!recognition.recognized) {
        plan.messages << QStringLiteral("part is not a recognized box section");
        return plan;
    }
    // Ids 0 and 1 are read below as the walls of the first pair, 2 and 3 as those of the second.
    if (recognition.outerFaces.size() <= 3) {
        plan.messages << QStringLiteral("box-section outer faces unresolved");
        return plan;
    }
    const FaceRecord* r = faceByRef(part, recognition.outerFaces[0]);
    const FaceRecord* s = faceByRef(part, recognition.outerFaces[2]);
    if (!r || !s) {
        plan.messages << QStringLiteral("box-section wall faces unresolved");
        return plan;
    }
    const gp_Dir nr = faceNormal(*r);
    const gp_Dir ns = faceNormal(*s);
    const gp_Dir axis = recognition.axis;
    // combine() rebuilds a point from its coordinates along these three directions, which is right
    // only when they are mutually perpendicular.
    if (!isPerpendicular(nr, axis, kParallel) || !isPerpendicular(ns, axis, kParallel)
        || !isPerpendicular(nr, ns, kParallel)) {
        plan.messages << QStringLiteral("box-section axes are not orthogonal");
        return plan;
    }
    const gp_XYZ centre = recognition.centre.XYZ();
    // The centre's coordinates along nr, ns and the axis. With f = 20 and w = 100 the first wall
    // pair lies at -30 and 70.
    const double f = nr.XYZ().Dot(centre);
    const double g = ns.XYZ().Dot(centre);
    const double c = axis.XYZ().Dot(centre);
    const double w = recognition.width;
    const double h = recognition.height;
    const double t = recognition.thickness;
    const double L = recognition.length;
    auto at = [&](double alpha, double beta, double gamma) { return combine(nr, alpha, ns, beta, axis, gamma); };
    auto add = [&](const QString& key, const QString& first, const gp_Pnt& p1, const QString& second, const gp_Pnt& p2,
                   const gp_Dir& direction, double value, const gp_Dir& side, const gp_Dir& view) {
        plan.dimensions.push_back(makeLinearDimension(part, key, first, p1, second, p2, direction, value, side, view));
    };
    const QStringList& outer = recognition.outerFaces;
    add(QStringLiteral("width"), outer[1], at(f - w / 2, g, c), outer[0], at(f + w / 2, g, c), nr, w, ns, axis);
    add(QStringLiteral("height"), outer[3], at(f, g - h / 2, c), outer[2], at(f, g + h / 2, c), ns, h, nr, axis);

    // Picks the inner wall nearest to outer[0]. With f = 0, w = 100 and t = 4 that wall is at 50,
    // so the inner face at 46 (distance 4) beats the one at -46 (distance 96). If neither id
    // resolves, outer[0] serves for both ends.
    QString innerWall = outer[0];
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < std::min<qsizetype>(2, recognition.innerFaces.size()); ++i) {
        const FaceRecord* inner = faceByRef(part, recognition.innerFaces[i]);
        if (!inner)
            continue;
        const double distance = std::abs(nr.XYZ().Dot(inner->centroid().XYZ()) - (f + w / 2));
        if (distance < best) {
            best = distance;
            innerWall = recognition.innerFaces[i];
        }
    }
    add(QStringLiteral("thickness"), outer[0], at(f + w / 2, g + h / 2, c), innerWall, at(f + w / 2 - t, g + h / 2, c),
        nr, t, ns, axis);
    // Runs along the corner line where the planes of outer[0] and outer[2] meet, so each end point
    // lies in the plane of the face it refers to.
    add(QStringLiteral("length"), outer[0], at(f + w / 2, g + h / 2, c - L / 2), outer[2],
        at(f + w / 2, g + h / 2, c + L / 2), axis, L, nr, nr);
    return plan;
}

} // namespace velto
