#include "tests/support/DamagedStepFixtures.h"

#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace velto::test {

QByteArray stepFileAround(const QByteArray& data)
{
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('x'),'2;1');\n"
           "FILE_NAME('x','2026-01-01T00:00:00',(''),(''),'','','');\n"
           "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n"
        + data + "\nENDSEC;\nEND-ISO-10303-21;\n";
}

namespace {

// The first entity of `type`: its id and its parameters.
QRegularExpressionMatch firstEntity(const QString& text, const QString& type)
{
    return QRegularExpression(QStringLiteral("#(\\d+)\\s*=\\s*%1\\s*\\(([^;]*)\\);").arg(type)).match(text);
}

QString retyped(QString text, const QString& id, const QString& newType)
{
    const QRegularExpression entity(QStringLiteral("(#%1\\s*=\\s*)[A-Z_0-9]+(\\s*\\()").arg(id));
    const QRegularExpressionMatch match = entity.match(text);
    EXPECT_TRUE(match.hasMatch()) << id.toStdString();
    text.replace(match.capturedStart(), match.capturedLength(), match.captured(1) + newType + match.captured(2));
    return text;
}

} // namespace

DamagedBox damagedBox(BoxDamage damage)
{
    const QString path = tempPath(QStringLiteral("undamaged-box.step"));
    EXPECT_TRUE(writeStep(makeBox(10, 20, 30), path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());

    // The writer numbers its products by the shapes it has written.
    text.replace(
        QRegularExpression(QStringLiteral("Open CASCADE STEP translator [0-9.]+ \\d+")), QStringLiteral("box"));
    DamagedBox box;
    QRegularExpressionMatchIterator faces
        = QRegularExpression(QStringLiteral("#(\\d+)\\s*=\\s*ADVANCED_FACE\\(")).globalMatch(text);
    while (faces.hasNext())
        box.faceIds << QLatin1Char('#') + faces.next().captured(1);
    EXPECT_EQ(box.faceIds.size(), 6);
    box.solidId = firstEntity(text, QStringLiteral("MANIFOLD_SOLID_BREP")).captured(1);
    box.faceId = firstEntity(text, QStringLiteral("ADVANCED_FACE")).captured(1);
    const QString vertexPoint = firstEntity(text, QStringLiteral("VERTEX_POINT")).captured(2).section('#', 1);
    EXPECT_FALSE(box.solidId.isEmpty());
    EXPECT_FALSE(box.faceId.isEmpty());
    EXPECT_FALSE(vertexPoint.isEmpty());
    switch (damage) {
    case BoxDamage::None:
        break;
    case BoxDamage::VertexPointIsDirection:
        text = retyped(text, vertexPoint, QStringLiteral("DIRECTION"));
        break;
    case BoxDamage::VertexPointTypeMisspelt:
        text = retyped(text, vertexPoint, QStringLiteral("CARTESIAN_POINX"));
        break;
    case BoxDamage::FaceIsDirection:
        text = retyped(text, box.faceId, QStringLiteral("DIRECTION"));
        break;
    case BoxDamage::FaceTypeMisspelt:
        text = retyped(text, box.faceId, QStringLiteral("ADVANCED_FACX"));
        break;
    case BoxDamage::TwoEdgesAreOrientedEdges: {
        // Two of the twelve, the first written.
        QRegularExpressionMatchIterator edges
            = QRegularExpression(QStringLiteral("#(\\d+)\\s*=\\s*EDGE_CURVE\\(")).globalMatch(text);
        for (int n = 0; n < 2 && edges.hasNext(); ++n)
            box.edgeIds << edges.next().captured(1);
        EXPECT_EQ(box.edgeIds.size(), 2);
        for (const QString& id : std::as_const(box.edgeIds))
            text = retyped(text, id, QStringLiteral("ORIENTED_EDGE"));
        break;
    }
    case BoxDamage::EdgeNamedTwice: {
        // The box's 24 oriented edges name its 12 edges twice each; the
        // first now names the last edge, which then has three uses and the
        // first edge one.
        const QRegularExpressionMatch first
            = QRegularExpression(QStringLiteral("ORIENTED_EDGE\\('',\\*,\\*,#(\\d+),")).match(text);
        QRegularExpressionMatchIterator edges
            = QRegularExpression(QStringLiteral("#(\\d+)\\s*=\\s*EDGE_CURVE\\(")).globalMatch(text);
        QString last;
        while (edges.hasNext())
            last = edges.next().captured(1);
        EXPECT_TRUE(first.hasMatch());
        EXPECT_FALSE(last.isEmpty());
        EXPECT_NE(first.captured(1), last);
        box.edgeIds << first.captured(1) << last;
        text.replace(first.capturedStart(1), first.capturedLength(1), last);
        break;
    }
    case BoxDamage::OrientedEdgeNamesADirection: {
        const QRegularExpressionMatch first
            = QRegularExpression(QStringLiteral("#(\\d+)\\s*=\\s*ORIENTED_EDGE\\('',\\*,\\*,#(\\d+),")).match(text);
        const QString direction = firstEntity(text, QStringLiteral("DIRECTION")).captured(1);
        EXPECT_TRUE(first.hasMatch());
        EXPECT_FALSE(direction.isEmpty());
        box.orientedEdgeId = first.captured(1);
        box.directionId = direction;
        text.replace(first.capturedStart(2), first.capturedLength(2), direction);
        break;
    }
    case BoxDamage::SolidTypeMisspelt:
        text = retyped(text, box.solidId, QStringLiteral("MANIFOLD_SOLID_BREX"));
        break;
    case BoxDamage::PointDefinedTwice:
        box.pointId = vertexPoint;
        text.replace(QStringLiteral("ENDSEC;\nEND-ISO"),
            QStringLiteral("#%1 = CARTESIAN_POINT('',(999.,999.,999.));\nENDSEC;\nEND-ISO").arg(vertexPoint));
        EXPECT_TRUE(text.contains(QStringLiteral("(999.,999.,999.)")));
        break;
    case BoxDamage::ListOf200000Numbers: {
        QString list = QStringLiteral("0.");
        list.reserve(600000);
        for (int i = 1; i < 200000; ++i)
            list += QStringLiteral(",0.");
        text.replace(QStringLiteral("DATA;"), QStringLiteral("DATA;\n#999999=CARTESIAN_POINT('',(%1));").arg(list));
        break;
    }
    }
    box.solidId.prepend('#');
    box.faceId.prepend('#');
    for (QString& id : box.edgeIds)
        id.prepend('#');
    for (QString* id : { &box.pointId, &box.orientedEdgeId, &box.directionId }) {
        if (!id->isEmpty())
            id->prepend('#');
    }
    box.text = text.toLatin1();
    return box;
}

QString writeDamagedBox(BoxDamage damage, const QString& name)
{
    const QString path = tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damagedBox(damage).text);
    return path;
}

} // namespace velto::test
