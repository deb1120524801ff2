/*
 * Puts recognised groups, segments, keyways, pockets, chamfer neighbours and face numbers into
 * their fixed order, in place. Apart from the plain face list, each sort builds its key results in
 * order of priority and hands them to decide, where the first non-zero one settles the pair. The
 * group sorts read their measure through a group's first index, so the holes or candidates passed
 * in must be the list those indices refer to.
 */
#include "recognition/ordering/RecognitionOrderings.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// One constant for every tolerant key, in the key's own unit.
constexpr double kKeyTolerance = 0.001;

// -1 when a goes first, 1 when b goes first, 0 when this key does not decide.
int tolerant(double a, double b, bool largerFirst)
{
    // The negated comparison makes a NaN difference a tie. 10.0 and 10.0008 tie here, while 10.0
    // and 10.002 go on to be ordered.
    if (!(std::abs(a - b) > kKeyTolerance))
        return 0;
    // For 10 against 8, larger first compares true with true and gives -1; smaller first compares
    // true with false and gives 1.
    return (a > b) == largerFirst ? -1 : 1;
}

template <typename T> int exact(T a, T b, bool largerFirst)
{
    if (a == b)
        return 0;
    return (a > b) == largerFirst ? -1 : 1;
}

// The first non-zero result, as "a goes before b".
bool decide(std::initializer_list<int> keys)
{
    for (const int key : keys) {
        if (key != 0)
            return key < 0;
    }
    // With every key tied neither element precedes the other, as a strict comparison requires, and
    // the stable sorts then keep the input order.
    return false;
}

std::uint64_t firstOf(const RecognitionGroup& group)
{
    // Group sizes are compared before this key, so the 0 of an empty group only ever settles
    // against another empty group.
    return group.empty() ? 0 : group.front();
}

std::int32_t firstFace(const std::vector<std::int32_t>& faces)
{
    return faces.empty() ? 0 : faces.front();
}

} // namespace

void sortHoleGroups(std::vector<RecognitionGroup>& groups, const std::vector<HoleRecord>& holes)
{
    // An empty group or an index past the list reads a default record, which is static because the
    // returned reference must outlive the call.
    const auto firstHole = [&holes](const RecognitionGroup& group) -> const HoleRecord& {
        static const HoleRecord none;
        return group.empty() || group.front() >= holes.size() ? none : holes[group.front()];
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const RecognitionGroup& a, const RecognitionGroup& b) {
        const HoleRecord& ha = firstHole(a);
        const HoleRecord& hb = firstHole(b);
        // true compares greater than false, so larger first puts through holes ahead of blind
        // ones.
        return decide({ tolerant(ha.diameter, hb.diameter, true), exact(ha.through, hb.through, true),
            tolerant(ha.depth, hb.depth, true), exact(a.size(), b.size(), true),
            exact(firstOf(a), firstOf(b), false) });
    });
}

void sortChamferGroups(std::vector<RecognitionGroup>& groups, const std::vector<ChamferCandidate>& candidates)
{
    const auto width = [&candidates](const RecognitionGroup& group) {
        return group.empty() || group.front() >= candidates.size() ? 0.0 : candidates[group.front()].width;
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const RecognitionGroup& a, const RecognitionGroup& b) {
        return decide({ tolerant(width(a), width(b), true), exact(a.size(), b.size(), true),
            exact(firstOf(a), firstOf(b), false) });
    });
}

void sortFilletGroups(std::vector<RecognitionGroup>& groups, const std::vector<FilletCandidate>& candidates)
{
    const auto radius = [&candidates](const RecognitionGroup& group) {
        return group.empty() || group.front() >= candidates.size() ? 0.0 : candidates[group.front()].radius;
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const RecognitionGroup& a, const RecognitionGroup& b) {
        return decide({ tolerant(radius(a), radius(b), true), exact(a.size(), b.size(), true),
            exact(firstOf(a), firstOf(b), false) });
    });
}

void sortShaftSegments(std::vector<ShaftSegment>& segments)
{
    std::stable_sort(segments.begin(), segments.end(), [](const ShaftSegment& a, const ShaftSegment& b) {
        return decide({ tolerant(a.axialStart, b.axialStart, false), exact(a.radius, b.radius, true),
            exact(firstFace(a.faces), firstFace(b.faces), false) });
    });
}

void sortKeyways(std::vector<KeywayCandidate>& keyways)
{
    std::stable_sort(keyways.begin(), keyways.end(), [](const KeywayCandidate& a, const KeywayCandidate& b) {
        return decide({ exact(a.axialStart, b.axialStart, false), exact(a.floorFace, b.floorFace, false) });
    });
}

void sortPockets(std::vector<PocketCandidate>& pockets)
{
    std::stable_sort(pockets.begin(), pockets.end(), [](const PocketCandidate& a, const PocketCandidate& b) {
        // The first key is an area: 20 x 10 and 25 x 8 tie at 200, and depth decides.
        return decide({ tolerant(a.length * a.width, b.length * b.width, true), tolerant(a.depth, b.depth, true),
            tolerant(a.floorCentroid.X(), b.floorCentroid.X(), false),
            tolerant(a.floorCentroid.Y(), b.floorCentroid.Y(), false),
            exact(a.floorCentroid.Z(), b.floorCentroid.Z(), false) });
    });
}

void sortChamferNeighbours(std::vector<ChamferNeighbour>& neighbours)
{
    std::stable_sort(neighbours.begin(), neighbours.end(), [](const ChamferNeighbour& a, const ChamferNeighbour& b) {
        return decide({ exact(a.sharedEdgeLength, b.sharedEdgeLength, true), exact(a.face, b.face, false) });
    });
}

void sortFaceList(std::vector<std::int32_t>& faces)
{
    std::sort(faces.begin(), faces.end());
}

} // namespace velto
