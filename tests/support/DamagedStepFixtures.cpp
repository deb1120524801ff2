/*
 * Builds STEP texts with a chosen fault or an unusual structure, and reads a STEP file under a
 * time limit. Most fixtures write a shape to a temporary file, read it back as text and edit it
 * with regular expressions that follow entity references from id to id. The patterns depend on how
 * the STEP writer lays out its entities. Matches are checked with EXPECT, which does not stop the
 * function, so a pattern that no longer fits shows up as a test failure while the remaining edits
 * still run.
 */
#include "tests/support/DamagedStepFixtures.h"

#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <thread>

namespace velto::test {

// Adds the header and the end marks of the exchange format; the caller passes entity definitions
// alone, without DATA or ENDSEC.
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
    // The type has to follow the equals sign directly, so asking for LINE does not find a longer
    // name that ends in it. The parameters run to the entity's semicolon, which keeps nested lists
    // whole. Without a match both captures are empty.
    return QRegularExpression(QStringLiteral("#(\\d+)\\s*=\\s*%1\\s*\\(([^;]*)\\);").arg(type)).match(text);
}

// The line the definition of entity `id` (digits) starts on, from 1.
int lineOf(const QString& text, const QString& id)
{
    // Requiring a line break or the start of the text before the id, and an equals sign after it,
    // finds the definition and not a reference.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(^|\\n)#%1\\s*=").arg(id)).match(text);
    EXPECT_TRUE(match.hasMatch()) << id.toStdString();
    return static_cast<int>(text.left(match.capturedEnd(1)).count(QLatin1Char('\n'))) + 1;
}

// The first coordinate of point `id` replaced by `value`.
QString withFirstCoordinate(QString text, const QString& id, const QString& value)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("(#%1\\s*=\\s*CARTESIAN_POINT\\('[^']*',\\()([^,]+)").arg(id)).match(text);
    EXPECT_TRUE(match.hasMatch()) << id.toStdString();
    // Only the characters up to the first comma change: (0.,20.,30.) with "nan" becomes
    // (nan,20.,30.).
    text.replace(match.capturedStart(2), match.capturedLength(2), value);
    return text;
}

// Changes the type name of entity `id` and nothing else. Its parameters and the references to it
// stay, so the file still names the entity but finds another kind there, with parameters meant for
// the old type.
QString retyped(QString text, const QString& id, const QString& newType)
{
    const QRegularExpression entity(QStringLiteral("(#%1\\s*=\\s*)[A-Z_0-9]+(\\s*\\()").arg(id));
    const QRegularExpressionMatch match = entity.match(text);
    EXPECT_TRUE(match.hasMatch()) << id.toStdString();
    text.replace(match.capturedStart(), match.capturedLength(), match.captured(1) + newType + match.captured(2));
    return text;
}

// The edges of the loops of a face or of a bound, as "#id", in the order
// the file lists them.
QStringList edgesOf(const QString& text, const QString& id)
{
    const QRegularExpressionMatch entity
        = QRegularExpression(QStringLiteral("#%1\\s*=\\s*[A-Z_]+\\(([^;]*)\\);").arg(id)).match(text);
    EXPECT_TRUE(entity.hasMatch()) << id.toStdString();
    QStringList edges;
    QRegularExpressionMatchIterator references
        = QRegularExpression(QStringLiteral("#(\\d+)")).globalMatch(entity.captured(1));
    while (references.hasNext()) {
        const QString target = references.next().captured(1);
        // Type names with digits, such as AXIS2_PLACEMENT_3D, do not fit this pattern and leave an
        // empty capture, which the tests below pass over. A face's PLANE fits it but is not
        // followed either.
        const QRegularExpressionMatch kind
            = QRegularExpression(QStringLiteral("#%1\\s*=\\s*([A-Z_]+)\\(([^;]*)\\);").arg(target)).match(text);
        // An oriented edge writes its two vertices as "*", so the first reference among its
        // parameters is the edge itself. Bounds and loops are followed by recursion until such
        // edges are reached.
        if (kind.captured(1) == QLatin1String("ORIENTED_EDGE"))
            edges << QLatin1Char('#')
                    + QRegularExpression(QStringLiteral("#(\\d+)")).match(kind.captured(2)).captured(1);
        else if (kind.captured(1) == QLatin1String("FACE_BOUND")
            || kind.captured(1) == QLatin1String("FACE_OUTER_BOUND") || kind.captured(1) == QLatin1String("EDGE_LOOP"))
            edges << edgesOf(text, target);
    }
    return edges;
}

// Compares the digits after the "#" as numbers: "#9" comes before "#10", which text order would
// reverse.
QStringList sortedIds(QStringList ids)
{
    std::sort(ids.begin(), ids.end(),
        [](const QString& a, const QString& b) { return a.mid(1).toULongLong() < b.mid(1).toULongLong(); });
    return ids;
}

} // namespace

// Writes a sound box, collects the ids of its parts, then applies the one damage asked for. The
// ids are collected first because several damages change the type name by which an entity is
// found. Until the end most ids are bare digits, as the patterns need them.
DamagedBox damagedBox(BoxDamage damage)
{
    const QString path = tempPath(QStringLiteral("undamaged-box.step"));
    EXPECT_TRUE(writeStep(makeBox(10, 20, 30), path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character and back, so the bytes that no edit touches come out
    // unchanged.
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
    const QRegularExpressionMatch vertex = firstEntity(text, QStringLiteral("VERTEX_POINT"));
    box.vertexId = vertex.captured(1);
    // The parameters read like '',#25, and the part after the first "#" is the bare id 25. This
    // relies on the entity having a single reference; the plane's placement below is taken in the
    // same way.
    const QString vertexPoint = vertex.captured(2).section('#', 1);
    box.shellId = firstEntity(text, QStringLiteral("CLOSED_SHELL")).captured(1);
    box.representationId = firstEntity(text, QStringLiteral("ADVANCED_BREP_SHAPE_REPRESENTATION")).captured(1);
    const QRegularExpressionMatch plane = firstEntity(text, QStringLiteral("PLANE"));
    box.planeId = plane.captured(1);
    box.placementId = plane.captured(2).section('#', 1);
    EXPECT_FALSE(box.solidId.isEmpty());
    EXPECT_FALSE(box.faceId.isEmpty());
    EXPECT_FALSE(vertexPoint.isEmpty());
    switch (damage) {
    case BoxDamage::None:
        break;
    // The vertex's reference still leads to an entity, but to one of the wrong kind. The misspelt
    // cases put a type name there that the schema does not know.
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
        // The ids are collected before this loop, because each retyping shifts the positions of
        // the text behind it.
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
        // If both were the same edge, the replacement below would change nothing and the box would
        // stay sound.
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
        // The edge that loses this reference is left with one of its two uses.
        box.edgeIds << first.captured(2);
        text.replace(first.capturedStart(2), first.capturedLength(2), direction);
        break;
    }
    case BoxDamage::SolidTypeMisspelt:
        text = retyped(text, box.solidId, QStringLiteral("MANIFOLD_SOLID_BREX"));
        break;
    case BoxDamage::PointDefinedTwice:
        box.pointId = vertexPoint;
        // The ENDSEC right before END-ISO closes the data section, while the header's is followed
        // by DATA. The second definition therefore becomes the last entity, and the check below
        // shows that the marks were found.
        text.replace(QStringLiteral("ENDSEC;\nEND-ISO"),
            QStringLiteral("#%1 = CARTESIAN_POINT('',(999.,999.,999.));\nENDSEC;\nEND-ISO").arg(vertexPoint));
        EXPECT_TRUE(text.contains(QStringLiteral("(999.,999.,999.)")));
        break;
    case BoxDamage::CoordinateIsNan:
    case BoxDamage::CoordinateIsInfinity:
    case BoxDamage::CoordinateIsLogical:
        box.pointId = vertexPoint;
        // Taken before the edit; swapping one number for another word leaves the line number as it
        // is.
        box.line = lineOf(text, vertexPoint);
        text = withFirstCoordinate(text, vertexPoint,
            damage == BoxDamage::CoordinateIsNan            ? QStringLiteral("nan")
                : damage == BoxDamage::CoordinateIsInfinity ? QStringLiteral("Infinity")
                                                            : QStringLiteral(".T."));
        break;
    case BoxDamage::PlaneAxisIsPoint: {
        // The placement's axis, its second reference.
        const QRegularExpressionMatch axis = QRegularExpression(
            QStringLiteral("#%1\\s*=\\s*AXIS2_PLACEMENT_3D\\('[^']*',#\\d+,#(\\d+)").arg(box.placementId))
                                                 .match(text);
        EXPECT_TRUE(axis.hasMatch());
        // The line is that of the axis, the entity retyped here, and not of the plane or the
        // placement that lead to it.
        box.line = lineOf(text, axis.captured(1));
        text = retyped(text, axis.captured(1), QStringLiteral("CARTESIAN_POINT"));
        break;
    }
    case BoxDamage::PlaneParenthesisLost: {
        box.line = lineOf(text, box.planeId);
        const QRegularExpressionMatch definition
            = QRegularExpression(QStringLiteral("#%1\\s*=\\s*PLANE\\(").arg(box.planeId)).match(text);
        EXPECT_TRUE(definition.hasMatch());
        // The match ends just past the opening parenthesis, so the character before its end is the
        // one to drop: PLANE('',#31) becomes PLANE'',#31).
        text.remove(definition.capturedEnd() - 1, 1);
        break;
    }
    case BoxDamage::PlaneCommaLost: {
        box.line = lineOf(text, box.planeId);
        const QRegularExpressionMatch definition
            = QRegularExpression(QStringLiteral("#%1\\s*=\\s*PLANE\\('[^']*'(,)").arg(box.planeId)).match(text);
        EXPECT_TRUE(definition.hasMatch());
        // Drops the comma after the name: PLANE('',#31) becomes PLANE(''#31).
        text.remove(definition.capturedStart(1), 1);
        break;
    }
    case BoxDamage::LineThroughAnotherPoint: {
        const QRegularExpressionMatch line = firstEntity(text, QStringLiteral("LINE"));
        QRegularExpressionMatch corner;
        QRegularExpressionMatchIterator points
            = QRegularExpression(QStringLiteral("#(\\d+)\\s*=\\s*CARTESIAN_POINT\\('',\\(10\\.,20\\.,30\\.\\)\\);"))
                  .globalMatch(text);
        EXPECT_TRUE(points.hasNext());
        if (points.hasNext())
            corner = points.next();
        const QRegularExpressionMatch through
            = QRegularExpression(QStringLiteral("#%1\\s*=\\s*LINE\\('',#(\\d+),").arg(line.captured(1))).match(text);
        EXPECT_TRUE(through.hasMatch());
        // The line keeps its direction but now runs through a point at the corner (10, 20, 30).
        // The edges that use it keep their vertices.
        text.replace(through.capturedStart(1), through.capturedLength(1), corner.captured(1));
        break;
    }
    case BoxDamage::ShellLostAFace: {
        // faceIds already carry their "#", unlike the other ids at this stage.
        const QString last = box.faceIds.back().mid(1);
        box.faceId = last;
        box.edgeIds = sortedIds(edgesOf(text, last));
        // edgesOf returns ids with "#"; it is taken off here because the common step after the
        // switch puts one on each edge id.
        for (QString& id : box.edgeIds)
            id.remove(0, 1);
        const QRegularExpressionMatch shell
            = QRegularExpression(QStringLiteral("#%1\\s*=\\s*CLOSED_SHELL\\('[^']*',\\(([^)]*)\\)").arg(box.shellId))
                  .match(text);
        EXPECT_TRUE(shell.hasMatch());
        QStringList faces = shell.captured(1).split(u',');
        // Whole items are compared, so removing "#1" cannot touch "#12". The face's own definition
        // stays in the file; only the shell's list no longer names it.
        EXPECT_TRUE(faces.removeOne(QLatin1Char('#') + last));
        text.replace(shell.capturedStart(1), shell.capturedLength(1), faces.join(u','));
        break;
    }
    case BoxDamage::EndPlanesSwapped: {
        // Group 2 is the reference after the list of bounds, which is the face's surface. Group 1
        // ties it to that place, so the bounds and their edges stay with their faces.
        const QRegularExpression face(QStringLiteral("(ADVANCED_FACE\\('[^']*',\\([^)]*\\),#)(\\d+)"));
        QRegularExpressionMatchIterator faces = face.globalMatch(text);
        const QRegularExpressionMatch first = faces.next();
        const QRegularExpressionMatch second = faces.next();
        EXPECT_TRUE(first.hasMatch() && second.hasMatch());
        // The second first, so that the first keeps its place.
        text.replace(second.capturedStart(2), second.capturedLength(2), first.captured(2));
        text.replace(first.capturedStart(2), first.capturedLength(2), second.captured(2));
        break;
    }
    case BoxDamage::ListOf200000Numbers: {
        QString list = QStringLiteral("0.");
        // Two characters for the first number and three for each of the other 199999 make 599999,
        // so the list grows without a new allocation.
        list.reserve(600000);
        for (int i = 1; i < 200000; ++i)
            list += QStringLiteral(",0.");
        text.replace(QStringLiteral("DATA;"), QStringLiteral("DATA;\n#999999=CARTESIAN_POINT('',(%1));").arg(list));
        break;
    }
    }
    // These five have to be found whatever the damage is. faceIds are left out because they have
    // their "#" already.
    for (QString* id : { &box.solidId, &box.faceId, &box.representationId, &box.shellId, &box.vertexId }) {
        EXPECT_FALSE(id->isEmpty());
        id->prepend('#');
    }
    for (QString& id : box.edgeIds)
        id.prepend('#');
    // Some of these are filled only by certain damages; an empty one stays empty instead of
    // becoming a lone "#".
    for (QString* id : { &box.pointId, &box.orientedEdgeId, &box.directionId, &box.placementId, &box.planeId }) {
        if (!id->isEmpty())
            id->prepend('#');
    }
    box.text = text.toLatin1();
    return box;
}

// Writes a plate with a round hole through it. With `boundLost`, one face with the hole no longer
// lists the hole's bound, while the hole's wall and its edges stay in the file.
QByteArray plateWithHole(bool boundLost, QStringList* holeEdgeIds)
{
    const QString path = tempPath(QStringLiteral("plate.step"));
    // The cylinder runs from z = -1 to 11 and the plate is 10 thick, so it stands out at both ends
    // and the cut goes right through.
    const TopoDS_Shape cylinder
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, -1), gp_Dir(0, 0, 1)), 5.0, 12.0).Shape();
    EXPECT_TRUE(writeStep(BRepAlgoAPI_Cut(makeBox(40, 30, 10), cylinder).Shape(), path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    text.replace(
        QRegularExpression(QStringLiteral("Open CASCADE STEP translator [0-9.]+ \\d+")), QStringLiteral("plate"));
    // The first face with a second bound: a plane, its outline and the
    // hole.
    const QRegularExpressionMatch face
        = QRegularExpression(QStringLiteral("#\\d+\\s*=\\s*ADVANCED_FACE\\('[^']*',\\((#\\d+),(#\\d+)\\)")).match(text);
    EXPECT_TRUE(face.hasMatch());
    // The writer marks no bound as the outer one: the hole's is the circle,
    // the outline has four edges.
    const QStringList first = edgesOf(text, face.captured(1).mid(1));
    const QStringList second = edgesOf(text, face.captured(2).mid(1));
    // The number of the capture group holding the hole: with four edges in the first bound and one
    // in the second, it is 2.
    const int hole = first.size() < second.size() ? 1 : 2;
    // Filled whether or not the bound is dropped. These ids carry their "#" and are in numeric
    // order.
    if (holeEdgeIds)
        *holeEdgeIds = sortedIds(hole == 1 ? first : second);
    // The span from the first bound to the second is replaced by the one to keep, which is group 3
    // - hole: with hole = 2, (#50,#60) becomes (#50).
    if (boundLost)
        text.replace(face.capturedStart(1), face.capturedEnd(2) - face.capturedStart(1), face.captured(3 - hole));
    return text.toLatin1();
}

// Gives the box's product a second representation, a 2D wireframe beside its solid. Both are tied
// to the same product because the added entity repeats the first reference of the existing
// definition.
QByteArray boxBesideADrawing()
{
    const QByteArray box = damagedBox(BoxDamage::None).text;
    const QRegularExpressionMatch definition
        = QRegularExpression(QStringLiteral("SHAPE_DEFINITION_REPRESENTATION\\((#\\d+),#\\d+\\)"))
              .match(QString::fromLatin1(box));
    EXPECT_TRUE(definition.hasMatch());
    const QByteArray end = "ENDSEC;\nEND-ISO";
    // The added text ends with the same marks it replaces, so the new entities fall inside the
    // data section.
    const QByteArray drawing = "#90001=SHAPE_DEFINITION_REPRESENTATION(" + definition.captured(1).toLatin1()
        + ",#90002);\n"
          "#90002=GEOMETRICALLY_BOUNDED_2D_WIREFRAME_REPRESENTATION('2D WIREFRAME',(#90003),#90005);\n"
          "#90003=AXIS2_PLACEMENT_2D('',#90004,$);\n#90004=CARTESIAN_POINT('',(0.,0.));\n"
          "#90005=(GEOMETRIC_REPRESENTATION_CONTEXT(2)PARAMETRIC_REPRESENTATION_CONTEXT()"
          "REPRESENTATION_CONTEXT('2D',''));\n"
        + end;
    // replace works in place, so it is applied to a copy of the constant box.
    return QByteArray(box).replace(end, drawing);
}

// Shifts the first line of a cube sideways without turning it: its point moves and its direction
// stays. The offset is added to the coordinate as the file states it, with no conversion for
// `unit`.
QByteArray cubeWithLineMoved(double size, double offset, double uncertainty, const char* unit)
{
    const QString path = tempPath(QStringLiteral("cube.step"));
    EXPECT_TRUE(writeStep(makeBox(size, size, size), path, unit));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    // The writer numbers its products by the shapes it has written.
    text.replace(
        QRegularExpression(QStringLiteral("Open CASCADE STEP translator [0-9.]+ \\d+")), QStringLiteral("cube"));
    const QRegularExpressionMatch line
        = QRegularExpression(QStringLiteral("LINE\\('[^']*',#(\\d+),#(\\d+)\\)")).match(text);
    EXPECT_TRUE(line.hasMatch());
    const QRegularExpressionMatch vector
        = QRegularExpression(QStringLiteral("#%1\\s*=\\s*VECTOR\\('[^']*',#(\\d+),").arg(line.captured(2))).match(text);
    EXPECT_TRUE(vector.hasMatch());
    // Captures 1 to 3 are the x, y and z values, which is why the axes below count from 1.
    const auto coordinates = [&text](const QString& id, const QString& type) {
        return QRegularExpression(
            QStringLiteral("#%1\\s*=\\s*%2\\('[^']*',\\(([^,]+),([^,]+),([^)]+)\\)\\)").arg(id, type))
            .match(text);
    };
    const QRegularExpressionMatch direction = coordinates(vector.captured(1), QStringLiteral("DIRECTION"));
    const QRegularExpressionMatch point = coordinates(line.captured(1), QStringLiteral("CARTESIAN_POINT"));
    EXPECT_TRUE(direction.hasMatch());
    EXPECT_TRUE(point.hasMatch());
    // The box's edges run along the axes: the axis the line runs least
    // along is across it.
    int across = 1;
    for (int axis = 2; axis <= 3; ++axis) {
        // Only a strictly smaller component wins, so the first of two equals is kept: direction
        // (1, 0, 0) gives axis 2, and (0, 0, 1) gives axis 1.
        if (std::abs(direction.captured(axis).toDouble()) < std::abs(direction.captured(across).toDouble()))
            across = axis;
    }
    QStringList moved;
    // All three values are written with six decimals, so an offset below half a millionth is
    // rounded away.
    for (int axis = 1; axis <= 3; ++axis)
        moved << QString::number(point.captured(axis).toDouble() + (axis == across ? offset : 0.0), 'f', 6);
    text.replace(point.capturedStart(), point.capturedLength(),
        QStringLiteral("#%1 = CARTESIAN_POINT('',(%2))").arg(line.captured(1), moved.join(u',')));
    // Zero or less keeps the uncertainty the writer declared.
    if (uncertainty > 0.0) {
        const QRegularExpression declared(QStringLiteral("(UNCERTAINTY_MEASURE_WITH_UNIT\\(LENGTH_MEASURE\\()[^)]+"));
        EXPECT_TRUE(declared.match(text).hasMatch());
        // arg fills in the number first, and replace then reads \1 as the captured text before it.
        // The pattern has a single group, so a digit following \1 is taken as part of the number
        // and not of the group's index.
        text.replace(declared, QStringLiteral("\\1%1").arg(QString::number(uncertainty, 'f', 6)));
    }
    return text.toLatin1();
}

// Wraps the box in `levels` representations, each placing the one below it twice. The file grows
// by eight entities a level while the boxes it describes double: three levels add 24 entities and
// describe 8 boxes. Zero levels leave one box.
QString writeBoxPlacedTwiceOver(int levels, const QString& path)
{
    EXPECT_TRUE(writeStep(makeBox(10, 20, 30), path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    file.close();

    // The product's shape, and its representation's origin and context.
    const QRegularExpressionMatch definition
        = QRegularExpression(QStringLiteral("(#\\d+\\s*=\\s*SHAPE_DEFINITION_REPRESENTATION\\(#\\d+,#)(\\d+)\\);"))
              .match(text);
    EXPECT_TRUE(definition.hasMatch());
    // The groups are the first item of the representation, used as its origin, and its context.
    // The new representations reuse both.
    const QRegularExpressionMatch representation = QRegularExpression(
        QStringLiteral("#%1\\s*=\\s*[A-Z_]+\\('[^']*',\\(#(\\d+)[^)]*\\),#(\\d+)\\);").arg(definition.captured(2)))
                                                       .match(text);
    EXPECT_TRUE(representation.hasMatch());
    const QString origin = representation.captured(1);
    const QString context = representation.captured(2);
    qulonglong next = 0;
    QRegularExpressionMatchIterator ids = QRegularExpression(QStringLiteral("#(\\d+)\\s*=")).globalMatch(text);
    // The highest id defined in the file; new ids start above it, so none is defined twice.
    while (ids.hasNext())
        next = std::max(next, ids.next().captured(1).toULongLong());

    QString below = definition.captured(2);
    QString added;
    for (int level = 0; level < levels; ++level) {
        // With 500 as the highest id, a level takes #501 to #508, and the next one starts at #509.
        const auto id = [&](int n) { return QStringLiteral("#%1").arg(next + 1 + static_cast<qulonglong>(n)); };
        // The second copy lies beside the first, whatever the level's size.
        const double offset = 40.0 * std::pow(2.0, std::min(level, 20));
        added += QStringLiteral("%1 = REPRESENTATION_MAP(#%2,#%3);\n").arg(id(0), origin, below);
        added += QStringLiteral("%1 = AXIS2_PLACEMENT_3D('',%2,%3,%4);\n").arg(id(1), id(2), id(3), id(4));
        added += QStringLiteral("%1 = CARTESIAN_POINT('',(0.,%2,0.));\n").arg(id(2)).arg(offset, 0, 'f', 1);
        added += QStringLiteral("%1 = DIRECTION('',(0.,0.,1.));\n").arg(id(3));
        added += QStringLiteral("%1 = DIRECTION('',(1.,0.,0.));\n").arg(id(4));
        // The first copy maps the origin onto itself and stays in place; the second maps it onto
        // the shifted placement.
        added += QStringLiteral("%1 = MAPPED_ITEM('',%2,#%3);\n").arg(id(5), id(0), origin);
        added += QStringLiteral("%1 = MAPPED_ITEM('',%2,%3);\n").arg(id(6), id(0), id(1));
        added += QStringLiteral("%1 = SHAPE_REPRESENTATION('',(%2,%3),#%4);\n").arg(id(7), id(5), id(6), context);
        // The next level maps this representation; the "#" comes off because the templates add
        // their own.
        below = id(7).mid(1);
        next += 8;
    }
    // The product now points to the topmost representation. The end of the data section is looked
    // up afterwards, since the new id may differ in length from the old one.
    text.replace(definition.capturedStart(2), definition.capturedLength(2), below);
    const qsizetype end = text.lastIndexOf(QStringLiteral("ENDSEC;"));
    EXPECT_GT(end, 0);
    text.insert(end, added);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toLatin1());
    return path;
}

// Replaces the first occurrence of `from` only. A file that cannot be opened gives an empty result
// without a test failure, while a missing `from` fails the test and returns the text unchanged.
QByteArray damagedRealFile(const QString& fileName, const QByteArray& from, const QByteArray& to)
{
    QFile file(realStepDir() + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    const qsizetype at = text.indexOf(from);
    EXPECT_GE(at, 0) << fileName.toStdString() << ": " << from.toStdString();
    if (at >= 0)
        text.replace(at, from.size(), to);
    return text;
}

QString writeDamagedBox(BoxDamage damage, const QString& name)
{
    const QString path = tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damagedBox(damage).text);
    // The QFile is closed on return, so the bytes are written out before the caller opens the
    // path.
    return path;
}

// Reads the file on a thread of its own and returns nothing if the limit passes first. The thread
// is not stopped then: it goes on reading in the background.
std::optional<StepImportResult> readStepWithin(const QString& path, std::chrono::seconds limit)
{
    // The thread shares ownership of the promise and has its own copy of the path, so it can still
    // finish after this function has given up. A future from a promise does not wait in its
    // destructor, as one from std::async would.
    auto done = std::make_shared<std::promise<StepImportResult>>();
    std::future<StepImportResult> answer = done->get_future();
    std::thread([path, done] { done->set_value(readStepFile(path, nullptr, {})); }).detach();
    if (answer.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}

} // namespace velto::test
