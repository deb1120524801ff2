#include "console/CommandInterpreter.h"

#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "core/ReferenceIds.h"
#include "core/SubShapeId.h"
#include "planning/DatumManager.h"
#include "planning/plans/DimensionPlan.h"
#include "planning/plans/OverallDimensionPlan.h"
#include "recognition/cache/FeatureCache.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>
#include <optional>

namespace {

constexpr double kValueTolerance = 0.05;
constexpr double kAngleTolerance = 0.001;

bool isLengthType(velto::DimensionKind type)
{
    using K = velto::DimensionKind;
    switch (type) {
    case K::EdgeLength:
    case K::PointDistance:
    case K::MinimumDistance:
    case K::Coordinate:
    case K::BoundingBox:
    case K::CenterDistance:
    case K::AxisDistance:
    case K::ParallelFaceDistance:
        return true;
    default:
        return false;
    }
}

QChar distanceAxisLetter(velto::DistanceAxis axis)
{
    switch (axis) {
    case velto::DistanceAxis::X:
        return QLatin1Char('x');
    case velto::DistanceAxis::Y:
        return QLatin1Char('y');
    case velto::DistanceAxis::Z:
        return QLatin1Char('z');
    default:
        return QLatin1Char('?');
    }
}

QChar worldLetter(const gp_Dir& direction)
{
    const QString name = velto::axisName(direction);
    return name.size() == 1 ? name.front() : QLatin1Char('?');
}

bool parallel(const gp_Dir& a, const gp_Dir& b)
{
    const double angle = a.Angle(b);
    return angle <= kAngleTolerance || angle >= M_PI - kAngleTolerance;
}

// The straight edge a length dimension names first, as long as it lies in
// this part.
const velto::EdgeRecord* firstStraightEdge(const velto::PartIndex& part, const velto::DimensionRecord& record)
{
    if (record.references.empty())
        return nullptr;
    const QString& id = record.references.front().id;
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && id.left(slash) != part.id)
        return nullptr;
    const QString local = id.mid(slash + 1);
    if (local.size() < 2 || local.front() != QLatin1Char('E'))
        return nullptr;
    bool ok = false;
    const long long number = local.mid(1).toLongLong(&ok);
    const velto::EdgeRecord* edge = ok && number > 0 ? velto::edgeByNumber(part, number) : nullptr;
    if (!edge || edge->curveKind != velto::CurveKind::Line || edge->firstPoint.SquareDistance(edge->lastPoint) <= 1e-14)
        return nullptr;
    return edge;
}

bool measuresAlongWorldAxis(const velto::PartIndex& part, const velto::DimensionRecord& record, QChar letter)
{
    using K = velto::DimensionKind;
    if (record.type == K::PointDistance || record.type == K::Coordinate || record.type == K::BoundingBox)
        return distanceAxisLetter(record.distanceAxis) == letter;
    if (record.type != K::EdgeLength)
        return false;
    const velto::EdgeRecord* edge = firstStraightEdge(part, record);
    if (!edge)
        return false;
    const gp_Dir axis = letter == QLatin1Char('x') ? gp_Dir(1.0, 0.0, 0.0)
        : letter == QLatin1Char('y')               ? gp_Dir(0.0, 1.0, 0.0)
                                                   : gp_Dir(0.0, 0.0, 1.0);
    return parallel(gp_Dir(gp_Vec(edge->firstPoint, edge->lastPoint)), axis);
}

// The part a record belongs to; records that say nothing belong to the only
// part the check looks at.
QString ownerOf(const velto::DimensionRecord& record, const velto::PartIndex& part)
{
    if (!record.ownerPartId.isEmpty())
        return record.ownerPartId;
    for (const velto::GeometryReference& reference : record.references) {
        const qsizetype slash = reference.id.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            return reference.id.left(slash);
    }
    return part.id;
}

// Whether one valid record covers the overall extent slot `letter`. A record
// made by an overall plan carries its axis in the key, and is then taken at
// its word for the direction; otherwise it must measure along the axis.
bool coversOverallSlot(const velto::PartIndex& part, const velto::Feature& overall,
    const velto::DimensionRecord& record, QChar letter, const velto::DatumManager* datums)
{
    if (record.state != velto::DimensionState::Valid || !isLengthType(record.type) || ownerOf(record, part) != part.id)
        return false;
    std::optional<QChar> intentAxis;
    if (!record.coordinateSystemId.isEmpty() && velto::isOverallLengthKey(record.intentKey)) {
        const QString last = record.intentKey.mid(record.intentKey.lastIndexOf(QLatin1Char('/')) + 1).toLower();
        if (!last.isEmpty())
            intentAxis = last.front();
    }
    if (intentAxis && *intentAxis != letter)
        return false;
    const auto near = [&](double expected) { return std::abs(record.modelValue - expected) <= kValueTolerance; };
    const auto parameter = [&](QChar axis) { return overall.params.value(QString(axis)).toDouble(); };

    std::optional<velto::CoordinateSystemRecord> system;
    if (datums && !record.coordinateSystemId.isEmpty())
        system = datums->findCoordinateSystem(record.coordinateSystemId);
    if (system) {
        const gp_Dir axis = letter == QLatin1Char('x') ? system->xDir
            : letter == QLatin1Char('y')               ? system->yDir
                                                       : system->zDir;
        const QChar world = worldLetter(axis);
        if (world == QLatin1Char('?')) {
            double low = 0.0;
            double high = 0.0;
            bool first = true;
            for (const velto::VertexRecord& vertex : part.vertices) {
                const double s = vertex.point.XYZ().Dot(axis.XYZ());
                low = first ? s : std::min(low, s);
                high = first ? s : std::max(high, s);
                first = false;
            }
            if (!near(high - low))
                return false;
            if (record.placement.hasDirection && !parallel(record.placement.direction, axis))
                return false;
            return intentAxis || distanceAxisLetter(record.distanceAxis) == letter;
        }
        if (!near(parameter(world)))
            return false;
        return intentAxis || measuresAlongWorldAxis(part, record, world);
    }
    if (!near(parameter(letter)))
        return false;
    return intentAxis || measuresAlongWorldAxis(part, record, letter);
}

// The overall slots ("overall/x", ...) of the part that none of `records`
// covers.
QSet<QString> missingOverallSlots(const velto::PartIndex& part, const velto::FeatureGraph& graph,
    const QJsonArray& intents, const std::vector<velto::DimensionRecord>& records, const velto::DatumManager* datums)
{
    QSet<QString> missing;
    const velto::Feature* overall = velto::findOverallFeature(graph);
    for (const QJsonValue& intent : intents) {
        const QString axis = intent.toObject().value(QStringLiteral("axis")).toString();
        bool covered = false;
        for (const velto::DimensionRecord& record : records) {
            if (overall && !axis.isEmpty() && coversOverallSlot(part, *overall, record, axis.front(), datums)) {
                covered = true;
                break;
            }
        }
        if (!covered)
            missing.insert(QStringLiteral("overall/%1").arg(axis));
    }
    return missing;
}

} // namespace

int CommandInterpreter::countOverallLengthDimensions() const
{
    if (!dimensionService)
        return 0;
    int count = 0;
    for (const velto::DimensionRecord& record : dimensionService->records()) {
        if (record.intentKey.contains(QLatin1String("overall/length/")))
            ++count;
    }
    return count;
}

void CommandInterpreter::addOverallDimensions(
    const velto::PartIndex& part, QString& reply, int* added, bool* alreadyCovered)
{
    if (added)
        *added = 0;
    if (alreadyCovered)
        *alreadyCovered = false;
    if (!dimensionService) {
        reply = tr("Viewer is not ready");
        return;
    }
    velto::FeatureCache uncached;
    velto::FeatureCache& cache = featureCache ? *featureCache : uncached;
    const velto::FeatureGraph& graph = cache.featureGraph(part);
    velto::OverallDimensionPlan overall = velto::buildOverallPlan(part, graph);
    if (!overall.ok) {
        reply = overall.error;
        return;
    }

    // Only what earlier overall and profile runs of this part made can
    // cover an extent here.
    const QString profilePrefix = QStringLiteral("profile/%1/").arg(part.id);
    const QString scopedPrefix = QStringLiteral("%1/overall/length/").arg(part.id);
    std::vector<velto::DimensionRecord> earlier;
    for (const velto::DimensionRecord& record : dimensionService->records()) {
        if (record.intentKey.startsWith(profilePrefix) || record.intentKey.startsWith(scopedPrefix)
            || record.intentKey.startsWith(QLatin1String("overall/length/")))
            earlier.push_back(record);
    }
    if (!earlier.empty()) {
        const QJsonArray intents = overall.plan.value(QStringLiteral("intents")).toArray();
        const QSet<QString> missing = missingOverallSlots(part, graph, intents, earlier, datumManager);
        QJsonArray kept;
        for (const QJsonValue& intent : intents) {
            if (missing.contains(
                    QStringLiteral("overall/%1").arg(intent.toObject().value(QStringLiteral("axis")).toString())))
                kept.append(intent);
        }
        overall.plan.insert(QStringLiteral("intents"), kept);
    }

    if (overall.plan.value(QStringLiteral("intents")).toArray().isEmpty()) {
        if (alreadyCovered)
            *alreadyCovered = true;
        reply = tr("Overall boundary dimensions are already covered");
        return;
    }
    const int before = countOverallLengthDimensions();
    reply = renderPlannedDimensions(overall.plan);
    if (added)
        *added = countOverallLengthDimensions() - before;
}

QString CommandInterpreter::dimensionOverall(const QStringList& words)
{
    if (words.size() > 3)
        return fail(tr("Usage: dimension overall [part]"));
    QString reply;
    if (words.size() == 3) {
        const velto::PartIndex* part = modelIndex ? velto::findPart(*modelIndex, words[2]) : nullptr;
        if (!part)
            return fail(tr("Unknown part \"%1\"").arg(words[2]));
        addOverallDimensions(*part, reply);
        return reply;
    }
    if (!modelIndex || modelIndex->parts.empty())
        return fail(tr("No parts are loaded"));
    if (modelIndex->parts.size() == 1) {
        addOverallDimensions(modelIndex->parts.front(), reply);
        return reply;
    }

    // Several parts: one plan for all, so that they land as one undo step.
    // Axes already dimensioned are written again; the plan replaces records
    // of the same key in place and keeps pinned ones.
    velto::FeatureCache uncached;
    velto::FeatureCache& cache = featureCache ? *featureCache : uncached;
    QJsonArray intents;
    QStringList warnings;
    for (const velto::PartIndex& part : modelIndex->parts) {
        const velto::OverallDimensionPlan overall = velto::buildOverallPlan(part, cache.featureGraph(part));
        if (!overall.ok) {
            warnings << QStringLiteral("%1: %2").arg(part.id, overall.error);
            continue;
        }
        for (const QJsonValue& intent : overall.plan.value(QStringLiteral("intents")).toArray())
            intents.append(intent);
    }
    if (intents.isEmpty()) {
        if (!warnings.isEmpty())
            return fail(warnings.join(QLatin1Char('\n')));
        return fail(tr("No supported parts found for overall boundary dimensions"));
    }
    QJsonObject plan;
    plan.insert(QStringLiteral("intents"), intents);
    reply = renderPlannedDimensions(plan);
    if (!warnings.isEmpty())
        reply += QStringLiteral("\nWarnings:\n%1").arg(warnings.join(QLatin1Char('\n')));
    return reply;
}
