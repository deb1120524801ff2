/*
 * Turns the recognized holes of one part into a plan of callouts and position dimensions. Each
 * hole first gets a circular edge to attach to and a colour class; holes of equal class and size
 * then share one callout. Positions come last, because both position styles walk plan.callouts to
 * find their holes and tolerances. The arrays of pilot edges and classes run parallel to the
 * holes, with -1 for none, and the callouts refer to holes by index, so the hole list must keep
 * its order throughout. Anything left out for want of an edge, a vertex or a clear colour is
 * reported in plan.messages.
 */
#include "planning/holes/HoleDimensioning.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/holes/HoleCalloutText.h"
#include "planning/holes/HoleDimensionAxes.h"
#include "recognition/features/HoleGroups.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <tuple>

namespace velto {

namespace {

constexpr double kSizeTolerance = 0.001; // holes of one callout
// How far an entry point may lie from a planar face, measured along the face's normal, and still
// count as on it.
constexpr double kEntryPlaneTolerance = 0.01;
constexpr double kNoOffset = 1e-6; // a hole this close to its datum gets no dimension
constexpr double kOffsetKeyStep = 0.001; // offsets this close share one dimension

// The vertex with the smallest coordinate along `axis`; the first wins ties.
const VertexRecord* lowestVertex(const PartIndex& part, const gp_XYZ& axis)
{
    // Stays null exactly when the part has no body vertex, whatever the axis; callers rely on
    // this.
    const VertexRecord* lowest = nullptr;
    double lowestValue = 0.0;
    for (const VertexRecord& vertex : part.vertices) {
        // A loose wireframe's corner is no datum of the part.
        if (!vertex.inBody)
            continue;
        const double value = axis.Dot(vertex.point.XYZ());
        if (!lowest || value < lowestValue) {
            lowest = &vertex;
            lowestValue = value;
        }
    }
    return lowest;
}

gp_XYZ globalAxis(int index)
{
    gp_XYZ axis(0.0, 0.0, 0.0);
    axis.SetCoord(index + 1, 1.0);
    return axis;
}

// Offsets within a step of 0.001 give the same key, so holes in a row share
// the dimension across the row.
QString offsetKey(const QString& axis, double offset)
{
    // The offset is rounded to the nearest step: 12.3001 and 12.3004 along code 1 both give
    // "1:12300". The axis is part of the key, so equal offsets along X and Y remain two
    // dimensions.
    return QStringLiteral("%1:%2").arg(axis, QString::number(std::round(offset / kOffsetKeyStep), 'f', 0));
}

bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) <= kSizeTolerance;
}

bool sameCalloutSize(const HoleRecord& a, const HoleRecord& b)
{
    // Every size must agree, the depth of through holes included, because one callout text speaks
    // for all of its holes. A difference of one tolerance still counts as equal.
    return a.kind == b.kind && a.through == b.through && nearlyEqual(a.diameter, b.diameter)
        && nearlyEqual(a.depth, b.depth) && nearlyEqual(a.counterboreDiameter, b.counterboreDiameter)
        && nearlyEqual(a.counterboreDepth, b.counterboreDepth)
        && nearlyEqual(a.countersinkDiameter, b.countersinkDiameter)
        && nearlyEqual(a.countersinkAngleDeg, b.countersinkAngleDeg);
}

bool isOblique(const gp_Dir& direction)
{
    return worldAxisAlong(direction, kRecognitionAngleTolerance) == 0;
}

// The first plane across the hole that its entry point lies on.
bool hasEntryFace(const PartIndex& part, const HoleRecord& hole)
{
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Plane || !face.hasAxis)
            continue;
        if (!parallelEitherSense(face.axisDirection, hole.direction, kRecognitionAngleTolerance))
            continue;
        // The distance is taken to the plane through the face's origin, so the face's outline
        // plays no part in the answer.
        const gp_XYZ offset = hole.entryPoint.XYZ() - face.axisOrigin.XYZ();
        if (std::abs(offset.Dot(face.axisDirection.XYZ())) <= kEntryPlaneTolerance)
            return true;
    }
    return false;
}

QString thread(const HoleColorRule& rule, const HoleRecord& hole, const CalloutNumberText& number)
{
    const QString base = rule.diameterPrefix.trimmed();
    const QString designation = hole.threadSuggestion ? hole.threadSuggestion->designation.trimmed() : QString();
    // Without a usable designation the measured diameter follows the prefix: "M" and 6.8 give
    // "M6.8". The number goes through the caller's rule when one is set.
    if (designation.isEmpty())
        return base + (number ? number(hole.diameter) : formatCalloutNumber(hole.diameter));
    // The designation's own M is dropped so that the prefix does not double it: "M" with "M8x1"
    // gives "M8x1", not "MM8x1".
    if (designation.startsWith(QLatin1Char('M'), Qt::CaseInsensitive))
        return base + designation.mid(1);
    return base + designation;
}

HoleCallout startCallout(
    const HoleRecord& hole, int ruleIndex, const std::vector<HoleColorRule>& rules, const CalloutNumberText& number)
{
    HoleCallout callout;
    callout.diameter = hole.diameter;
    callout.ruleIndex = ruleIndex;
    // A hole without a rule, index -1, keeps the callout's default class, prefix and tolerance and
    // gets no fit suffix.
    if (ruleIndex >= 0 && ruleIndex < static_cast<int>(rules.size())) {
        const HoleColorRule& rule = rules[static_cast<std::size_t>(ruleIndex)];
        callout.holeClass = rule.holeClass;
        // A tolerance of zero is treated as switched off, even when the rule enables it.
        if (rule.positionToleranceEnabled && rule.positionTolerance > 0.0) {
            callout.positionToleranceEnabled = true;
            callout.positionTolerance = rule.positionTolerance;
        }
        // For a thread the rule's prefix is already inside the override, so callout.prefix is left
        // alone; otherwise the prefix would be held in both places.
        if (rule.holeClass == HoleClass::Threaded)
            callout.valueOverride = thread(rule, hole, number);
        else
            callout.prefix = rule.diameterPrefix.trimmed();
        callout.suffix = spacedSuffix(rule.diameterSuffix);
    }
    return callout;
}

// Adds up to two dimensions for an oblique hole, along U and V across its direction. usedKeys
// belongs to the whole callout and is shared with the dimensions along global axes; the letters u
// and v keep these keys apart from the numeric axis codes.
void addCustomAxisDimensions(const PartIndex& part, const HoleRecord& hole, std::uint64_t holeIndex,
    std::int32_t pilotEdge, std::set<QString>& usedKeys, HoleDimensioningPlan& plan)
{
    const auto [u, v] = perpendicularGlobalDirection(hole.direction);
    const std::pair<gp_Dir, QChar> axes[] = { { u, QLatin1Char('u') }, { v, QLatin1Char('v') } };
    for (const auto& [axis, letter] : axes) {
        // The datum is searched anew for each direction, since the lowest vertex along U is seldom
        // known from the global axes.
        const VertexRecord* datum = lowestVertex(part, axis.XYZ());
        if (!datum)
            continue;
        const double offset = axis.XYZ().Dot(hole.entryPoint.XYZ() - datum->point.XYZ());
        // Tested before the key is stored, so a hole level with its datum leaves no key behind.
        if (std::abs(offset) < kNoOffset)
            continue;
        if (!usedKeys.insert(offsetKey(QString(letter), offset)).second)
            continue;
        HolePositionDimension dimension;
        dimension.holeIndex = holeIndex;
        dimension.datumVertexId = scopedSubShapeId(part, QLatin1Char('V'), datum->index);
        dimension.datumPoint = datum->point;
        dimension.holeEdgeId = scopedSubShapeId(part, QLatin1Char('E'), pilotEdge);
        dimension.holePoint = hole.entryPoint;
        dimension.axis = kAxisCodeCustom;
        dimension.holeDirection = hole.direction;
        // Marks the datum as belonging to this direction: holeDatumVertex then keeps it, as the
        // model's table holds lowest vertices for the global axes alone.
        dimension.hasCustomAxis = true;
        dimension.customAxisDirection = axis;
        dimension.customAxisLetter = letter;
        plan.positionDimensions.push_back(dimension);
    }
}

// One tick of a progressive chain and every hole at its coordinate.
struct SharedTick {
    // Points into a chain's entries, so that vector must not grow while the tick is in use.
    ProgressiveHoleEntry* entry = nullptr;
    std::vector<std::uint64_t> holes;
};

// One tick stands for every hole at its coordinate, but it names one of
// them, and a hole group (groupHoles) is positioned by the ticks that name
// its holes. Each group is matched to a tick of its own where the ticks
// allow it, keeping every tick's first hole unless a group would otherwise
// go without: a group takes a tick from a group that can take another
// (an augmenting path), so as few ticks as possible change hands.
void giveEveryGroupATick(const PartIndex& part, const std::vector<HoleRecord>& holes,
    const std::vector<std::int32_t>& pilotEdges, std::vector<SharedTick>& ticks)
{
    const std::vector<RecognitionGroup> groups = groupHoles(holes);
    // -1 marks a hole that belongs to no group; its tick starts without an owner and is free for a
    // group that needs it.
    std::vector<int> groupOf(holes.size(), -1);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const std::uint64_t h : groups[g]) {
            if (h < holes.size())
                groupOf[h] = static_cast<int>(g);
        }
    }
    auto sharesTick = [&](int group, const SharedTick& tick) {
        return std::any_of(tick.holes.begin(), tick.holes.end(), [&](std::uint64_t h) { return groupOf[h] == group; });
    };
    std::vector<int> tickOfGroup(groups.size(), -1);
    std::vector<int> groupOfTick(ticks.size(), -1);
    // First pass: a tick goes to the group of the hole it already names, unless that group has
    // one. Further ticks of the same group stay free, which gives the search below room to move.
    for (std::size_t t = 0; t < ticks.size(); ++t) {
        const int owner = groupOf[ticks[t].entry->holeIndex];
        if (owner >= 0 && tickOfGroup[static_cast<std::size_t>(owner)] < 0) {
            tickOfGroup[static_cast<std::size_t>(owner)] = static_cast<int>(t);
            groupOfTick[t] = owner;
        }
    }
    std::vector<bool> visited;
    // Finds a tick for the group, moving other groups on if needed. Say tick A is shared by groups
    // 0 and 1, tick B belongs to group 0 alone, and the first pass gave A to 0. Group 1 asks for
    // A, group 0 is sent to look again and finds B free, so A passes to group 1 and both are
    // served.
    std::function<bool(int)> claim = [&](int group) {
        for (std::size_t t = 0; t < ticks.size(); ++t) {
            if (visited[t] || !sharesTick(group, ticks[t]))
                continue;
            // Marked before the recursion, so that a displaced group cannot ask for the same tick
            // again and the search ends.
            visited[t] = true;
            if (groupOfTick[t] < 0 || claim(groupOfTick[t])) {
                groupOfTick[t] = group;
                tickOfGroup[static_cast<std::size_t>(group)] = static_cast<int>(t);
                return true;
            }
        }
        return false;
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (tickOfGroup[g] < 0) {
            // Each search starts with all ticks open; marks left by an earlier one would hide
            // ticks that can still be moved.
            visited.assign(ticks.size(), false);
            // When the search fails nothing has been reassigned, and the group stays without a
            // tick of its own.
            claim(static_cast<int>(g));
        }
    }
    for (std::size_t t = 0; t < ticks.size(); ++t) {
        const int group = groupOfTick[t];
        ProgressiveHoleEntry& entry = *ticks[t].entry;
        // A tick without an owner, or one already naming a hole of its owner, keeps its first
        // hole.
        if (group < 0 || groupOf[entry.holeIndex] == group)
            continue;
        for (const std::uint64_t h : ticks[t].holes) {
            if (groupOf[h] == group) {
                // Index, edge and point change together so that the entry describes one hole. The
                // new point may differ from the old along the axis by up to the size tolerance
                // under which the holes were merged.
                entry.holeIndex = h;
                entry.holeEdgeId = scopedSubShapeId(part, QLatin1Char('E'), pilotEdges[h]);
                entry.holePoint = holes[h].entryPoint;
                break;
            }
        }
    }
}

} // namespace

HoleDimensioningPlan dimensionHolesWithSettings(
    const PartIndex& part, const std::vector<HoleRecord>& holes, const HoleDimensioningSettings& settings)
{
    HoleDimensioningPlan plan;
    if (holes.empty())
        return plan;

    // Callouts need no datum, so a part without vertices still gets them; the return after the
    // callout loop skips just the positions.
    const bool hasVertex = !part.vertices.empty();
    if (!hasVertex)
        plan.messages.append(QStringLiteral("No datum vertex found: position dimensions skipped"));

    std::vector<std::int32_t> pilotEdges(holes.size(), -1);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        pilotEdges[i] = findHoleCircularEdge(part, holes[i]);
        // Any result that is not a positive edge id is stored as -1, the one mark for a hole
        // without an edge. Messages number the holes from 1.
        if (pilotEdges[i] <= 0) {
            pilotEdges[i] = -1;
            plan.messages.append(QStringLiteral("Hole %1: no circular edge matches the pilot diameter").arg(i + 1));
        }
    }

    std::vector<int> classes(holes.size(), -1);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        // With colour recognition off for counterbores, such a hole keeps class -1 and its callout
        // carries no words or tolerance of a rule.
        if (holes[i].counterboreDiameter > 0.0 && !settings.counterbore.colorRecognitionEnabled)
            continue;
        const HoleColorVote vote = classifyHoleByColor(part, holes[i], settings.colorRules);
        // A tie is reported and leaves the hole at -1; a hole whose faces cast no vote also ends
        // at -1, but without a message.
        if (vote.ambiguous)
            plan.messages.append(QStringLiteral("Hole %1: colored faces match several hole classes").arg(i + 1));
        else
            classes[i] = vote.ruleIndex;
    }

    std::vector<bool> taken(holes.size(), false);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (taken[i])
            continue;
        const HoleRecord& hole = holes[i];
        HoleCallout callout = startCallout(hole, classes[i], settings.colorRules, settings.numberText);
        // Appended after the fit, so that a precision hole 20 deep reads " H7 depth 20" behind its
        // diameter.
        callout.suffix += formatHoleCallout(hole, settings.holeDepthSymbol, settings.counterbore, settings.numberText);
        // Starts at i so that the hole enters its own callout first. Others are compared with this
        // first hole, not with each other, so small differences cannot add up: of diameters 10,
        // 10.0008 and 10.0016 the third starts a new callout.
        for (std::size_t j = i; j < holes.size(); ++j) {
            if (taken[j] || classes[j] != classes[i] || !sameCalloutSize(holes[j], hole))
                continue;
            // Set even if the callout is dropped below, so its holes are not tried again one by
            // one.
            taken[j] = true;
            callout.holes.push_back(j);
        }
        callout.count = static_cast<std::int32_t>(callout.holes.size());
        bool carried = false;
        // The first member with an edge carries the callout, and the direction is taken from that
        // same hole. Members without an edge still count: four holes with one edge missing remain
        // a count of 4.
        for (const std::uint64_t member : callout.holes) {
            if (pilotEdges[member] > 0) {
                callout.edgeId = scopedSubShapeId(part, QLatin1Char('E'), pilotEdges[member]);
                callout.direction = holes[member].direction;
                carried = true;
                break;
            }
        }
        if (!carried) {
            plan.messages.append(QStringLiteral("Callout %1-%2%3 skipped: no usable circular edge")
                                     .arg(QString::number(callout.count), QStringLiteral("Ø"),
                                         QString::number(callout.diameter, 'f', 2)));
            continue;
        }
        plan.callouts.push_back(callout);
    }

    if (!hasVertex)
        return plan;
    // Both styles read the holes and tolerances from plan.callouts, so they can run only after the
    // loop above has filled it.
    if (settings.positionStyle == HolePositionStyle::Progressive)
        addProgressiveHoleDimensions(part, holes, pilotEdges, plan);
    else
        addHolePositionDimensions(part, holes, pilotEdges, plan);
    return plan;
}

HoleDimensioningPlan dimensionHoles(
    const PartIndex& part, const std::vector<HoleRecord>& holes, HolePositionStyle positionStyle)
{
    // Settings not named here keep their defaults. With colour recognition off, counterbored holes
    // are left unclassified.
    HoleDimensioningSettings settings;
    settings.positionStyle = positionStyle;
    settings.holeDepthSymbol = QStringLiteral("depth");
    settings.counterbore.name = QStringLiteral("cbore");
    settings.counterbore.depthSymbol = QStringLiteral("depth");
    settings.counterbore.colorRecognitionEnabled = false;
    return dimensionHolesWithSettings(part, holes, settings);
}

void addHolePositionDimensions(const PartIndex& part, const std::vector<HoleRecord>& holes,
    const std::vector<std::int32_t>& pilotEdges, HoleDimensioningPlan& plan)
{
    const VertexRecord* datums[3]
        = { lowestVertex(part, globalAxis(0)), lowestVertex(part, globalAxis(1)), lowestVertex(part, globalAxis(2)) };
    // One test covers all three axes: lowestVertex finds nothing only when no vertex belongs to a
    // body, and then it finds nothing along any axis.
    if (!datums[0])
        return;
    for (const HoleCallout& callout : plan.callouts) {
        // Renewed for each callout, so dimensions are shared within a callout but not between two.
        // With the datum at 0, four holes at X 10, 30, 50 and 70 and Y 10 give four dimensions
        // along X and one along Y.
        std::set<QString> usedKeys;
        for (const std::uint64_t h : callout.holes) {
            // The edge list comes from the caller and may be shorter than the holes; a hole
            // without an edge has nothing to attach a dimension to.
            if (h >= holes.size() || h >= pilotEdges.size() || pilotEdges[h] <= 0)
                continue;
            const HoleRecord& hole = holes[h];
            // An oblique hole without a planar entry face falls through and is measured along the
            // global axes like the others.
            if (isOblique(hole.direction) && hasEntryFace(part, hole)) {
                addCustomAxisDimensions(part, hole, h, pilotEdges[h], usedKeys, plan);
                continue;
            }
            for (const std::int32_t code : inPlaneAxisCodes(hole.direction)) {
                const int axis = axisIndexOfCode(code);
                const VertexRecord* datum = datums[axis];
                const double offset = hole.entryPoint.Coord(axis + 1) - datum->point.Coord(axis + 1);
                if (std::abs(offset) < kNoOffset)
                    continue;
                if (!usedKeys.insert(offsetKey(QString::number(code), offset)).second)
                    continue;
                HolePositionDimension dimension;
                dimension.holeIndex = h;
                dimension.datumVertexId = scopedSubShapeId(part, QLatin1Char('V'), datum->index);
                dimension.datumPoint = datum->point;
                dimension.holeEdgeId = scopedSubShapeId(part, QLatin1Char('E'), pilotEdges[h]);
                dimension.holePoint = hole.entryPoint;
                dimension.axis = code;
                dimension.holeDirection = hole.direction;
                dimension.positionToleranceEnabled = callout.positionToleranceEnabled;
                dimension.positionTolerance = callout.positionTolerance;
                plan.positionDimensions.push_back(dimension);
            }
        }
    }
}

void addProgressiveHoleDimensions(const PartIndex& part, const std::vector<HoleRecord>& holes,
    const std::vector<std::int32_t>& pilotEdges, HoleDimensioningPlan& plan)
{
    if (part.vertices.empty()) {
        plan.messages.append(QStringLiteral("No origin vertex found: progressive dimensions skipped"));
        return;
    }
    // Collects the smallest X, Y and Z separately, so the corner need not be a vertex itself.
    gp_XYZ corner = part.vertices.front().point.XYZ();
    for (const VertexRecord& vertex : part.vertices) {
        for (int c = 1; c <= 3; ++c)
            corner.SetCoord(c, std::min(corner.Coord(c), vertex.point.Coord(c)));
    }
    // The vertex nearest that corner becomes the common origin: among (0, 5, 0), (5, 0, 0) and (1,
    // 1, 0) the corner is (0, 0, 0) and the third wins at about 1.41 against 5. The first wins
    // ties.
    const VertexRecord* origin = &part.vertices.front();
    double nearest = (origin->point.XYZ() - corner).Modulus();
    for (const VertexRecord& vertex : part.vertices) {
        const double distance = (vertex.point.XYZ() - corner).Modulus();
        if (distance < nearest) {
            nearest = distance;
            origin = &vertex;
        }
    }

    // Keyed by the hole direction in thousandths, then the axis code: the
    // key order is the order of the chains in the plan.
    using ChainKey = std::tuple<double, double, double, std::int32_t>;
    std::map<ChainKey, ProgressiveHoleChain> chains;
    // Per chain and entry, every hole at the entry's coordinate.
    std::map<ChainKey, std::vector<std::vector<std::uint64_t>>> sharers;
    for (const HoleCallout& callout : plan.callouts) {
        for (const std::uint64_t h : callout.holes) {
            if (h >= holes.size() || h >= pilotEdges.size() || pilotEdges[h] <= 0)
                continue;
            const HoleRecord& hole = holes[h];
            const gp_Dir& d = hole.direction;
            for (const std::int32_t code : inPlaneAxisCodes(d)) {
                const int axis = axisIndexOfCode(code) + 1;
                // A hole level with this origin stays in the chain: the
                // chain's user may measure from another origin (the model's
                // lowest vertex), from which it has an offset. Ticks at no
                // offset are dropped where the final origin is known.
                const double w = hole.entryPoint.Coord(axis) - origin->point.Coord(axis);
                // Opposite directions give different keys, so holes drilled from two sides form
                // separate chains. Tiny sign noise does no harm: a component rounded to -0.0
                // compares equal to 0.0.
                const ChainKey key { std::round(d.X() * 1000.0), std::round(d.Y() * 1000.0), std::round(d.Z() * 1000.0),
                    code };
                auto [it, created] = chains.try_emplace(key);
                ProgressiveHoleChain& chain = it->second;
                // The first hole of a chain supplies its direction; later ones agree with it to
                // the rounding of the key.
                if (created) {
                    chain.originVertexId = scopedSubShapeId(part, QLatin1Char('V'), origin->index);
                    chain.originPoint = origin->point;
                    chain.axis = code;
                    chain.direction = d;
                }
                ProgressiveHoleEntry* existing = nullptr;
                // Runs parallel to chain.entries: element e lists the holes merged into entry e,
                // beginning with the one that created it.
                std::vector<std::vector<std::uint64_t>>& atEntry = sharers[key];
                for (std::size_t e = 0; e < chain.entries.size(); ++e) {
                    ProgressiveHoleEntry& entry = chain.entries[e];
                    // Both sides are offsets from the same origin, so this asks whether the hole
                    // is within 0.001 of the entry's first hole along the axis.
                    if (std::abs(entry.holePoint.Coord(axis) - origin->point.Coord(axis) - w) <= kSizeTolerance) {
                        existing = &entry;
                        atEntry[e].push_back(h);
                        break;
                    }
                }
                if (existing) {
                    if (callout.positionToleranceEnabled) {
                        existing->positionToleranceEnabled = true;
                        // The shared tick takes the largest enabled tolerance: holes with 0.02 and
                        // 0.05 at one coordinate leave 0.05.
                        existing->positionTolerance = std::max(existing->positionTolerance, callout.positionTolerance);
                    }
                    continue;
                }
                ProgressiveHoleEntry entry;
                entry.holeIndex = h;
                entry.holeEdgeId = scopedSubShapeId(part, QLatin1Char('E'), pilotEdges[h]);
                entry.holePoint = hole.entryPoint;
                entry.positionToleranceEnabled = callout.positionToleranceEnabled;
                entry.positionTolerance = callout.positionTolerance;
                chain.entries.push_back(entry);
                // Pushed together with the entry; if one were added without the other, holes would
                // be credited to the wrong tick.
                atEntry.push_back({ h });
            }
        }
    }

    // Built only once all chains are complete, because the ticks hold pointers that a growing
    // entries vector would invalidate. Ticks of all chains go into one list, so a group is served
    // by a tick along either of its axes.
    std::vector<SharedTick> ticks;
    for (auto& [key, chain] : chains) {
        const std::vector<std::vector<std::uint64_t>>& atEntry = sharers[key];
        for (std::size_t e = 0; e < chain.entries.size(); ++e)
            ticks.push_back(SharedTick { &chain.entries[e], atEntry[e] });
    }
    giveEveryGroupATick(part, holes, pilotEdges, ticks);

    // Moves the chains out in key order, after the last change made through the ticks' pointers.
    for (auto& [key, chain] : chains) {
        if (!chain.entries.empty())
            plan.progressiveChains.push_back(std::move(chain));
    }
}

} // namespace velto
