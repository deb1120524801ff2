/*
 * Converts feature kinds, indices, numbers and directions to the texts and rounded values stored
 * in features, with writeAxisJson building on axisName and roundForJson.
 */
#include "recognition/graph/FeatureGraph.h"
#include "core/GeometryTolerances.h"

#include <QJsonArray>

#include <gp.hxx>

#include <cmath>

namespace velto {

QString featureKindKey(FeatureKind kind)
{
    switch (kind) {
    case FeatureKind::HoleGroup:
        return QStringLiteral("holeGroup");
    case FeatureKind::Step:
        return QStringLiteral("step");
    case FeatureKind::Keyway:
        return QStringLiteral("keyway");
    case FeatureKind::Pocket:
        return QStringLiteral("pocket");
    case FeatureKind::Chamfer:
        return QStringLiteral("chamfer");
    case FeatureKind::Fillet:
        return QStringLiteral("fillet");
    case FeatureKind::BoxSection:
        return QStringLiteral("boxSection");
    case FeatureKind::Bend:
        return QStringLiteral("bend");
    case FeatureKind::Angle:
        return QStringLiteral("angle");
    case FeatureKind::Overall:
        break;
    }
    return QStringLiteral("overall");
}

QString columnLetters(std::int32_t index)
{
    QString letters;
    std::int64_t n = index < 0 ? 0 : index;
    while (true) {
        letters.prepend(QChar(static_cast<char16_t>(u'A' + n % 26)));
        if (n / 26 < 1)
            break;
        // The letters have no zero digit, so each carry loses one: for 28, 28 % 26 = 2 gives C,
        // then 28 / 26 - 1 = 0 puts A in front, making AC. Without the subtraction it would read
        // BC.
        n = n / 26 - 1;
    }
    return letters;
}

// Scaling by 10000 moves the fourth decimal to the units place: 1.23456 becomes 12345.6, rounds to
// 12346 and returns 1.2346.
double roundForJson(double x)
{
    // std::round rounds halves away from zero.
    return std::round(x * 10000.0) / 10000.0;
}

QString axisName(const gp_Dir& direction)
{
    switch (worldAxisAlong(direction, kRecognitionAngleTolerance)) {
    case 1:
        return QStringLiteral("x");
    case 2:
        return QStringLiteral("y");
    case 3:
        return QStringLiteral("z");
    default:
        return QStringLiteral("custom");
    }
}

void writeAxisJson(QJsonObject& params, const gp_Dir& direction)
{
    // A direction close to a global axis loses its sense and its small tilt here: (0, 0, -1) is
    // written as just z.
    const QString name = axisName(direction);
    params.insert(QStringLiteral("axis"), name);
    if (name == QLatin1String("custom")) {
        params.insert(QStringLiteral("axisDir"),
            QJsonArray { roundForJson(direction.X()), roundForJson(direction.Y()), roundForJson(direction.Z()) });
    }
}

} // namespace velto
