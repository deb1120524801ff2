// The datums, the active part frame and a hole's datum regime follow the
// geometry they were made on when the project is reopened on its model
// written with its faces in another order, and stay dangling, said and kept
// as saved, where that geometry is gone.
#include "session/ModelSession.h"

#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/frames/PartFrames.h"
#include "project/ProjectData.h"
#include "project/ProjectFile.h"
#include "project/Reassociation.h"
#include "project/SourceIdentity.h"

#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

using velto::DatumRecord;
using velto::ModelIndex;
using velto::PartIndex;

// A block from x = `left` to 100, 60 deep and 20 high, with a through hole
// of diameter 10 along Z at (30, 30); the hole's circles split in two arcs,
// as many CAD systems write them.
TopoDS_Shape block(double left = 0.0)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(left, 0, 0), gp_Pnt(100, 60, 20)).Shape();
    const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 30, -1), gp::DZ()), 5, 22).Shape();
    return velto::test::splitClosed(BRepAlgoAPI_Cut(box, hole).Shape());
}

QString writeBlock(const QString& name, double left = 0.0)
{
    const QString path = velto::test::tempPath(name);
    EXPECT_TRUE(velto::test::writeNamedPartsStep(path, { { "Block", block(left) } }));
    return path;
}

const PartIndex& onlyPart(const ModelIndex& model)
{
    EXPECT_EQ(model.parts.size(), 1u);
    return model.parts.front();
}

// The id of the plane face whose centroid and area are given, or empty.
QString faceAt(const ModelIndex& model, const gp_Pnt& centroid, double area)
{
    const PartIndex& part = onlyPart(model);
    for (const velto::FaceRecord& face : part.faces) {
        if (face.surfaceKind == velto::SurfaceKind::Plane && face.centroid().Distance(centroid) < 1e-6
            && std::abs(face.area() - area) < 1e-6)
            return velto::scopedSubShapeId(part, QLatin1Char('F'), face.index);
    }
    return {};
}

QString vertexAt(const ModelIndex& model, const gp_Pnt& point)
{
    const PartIndex& part = onlyPart(model);
    for (const velto::VertexRecord& vertex : part.vertices) {
        if (vertex.point.Distance(point) < 1e-6)
            return velto::scopedSubShapeId(part, QLatin1Char('V'), vertex.index);
    }
    return {};
}

// The point half way along the edge: it tells the two arcs of one circle
// apart, which share centre, radius and ends.
std::optional<gp_Pnt> edgeMiddle(const ModelIndex& model, const QString& id)
{
    velto::SubShapeRef ref;
    QString error;
    if (!velto::resolveSubShapeRef(model, id, ref, error) || ref.kind != velto::SubShapeKind::Edge)
        return std::nullopt;
    const BRepAdaptor_Curve curve(ref.part->edges[static_cast<std::size_t>(ref.index - 1)].edge);
    return curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2.0);
}

// The first arc of the hole's top circle (centre (30, 30, 20), radius 5).
QString holeArc(const ModelIndex& model)
{
    const PartIndex& part = onlyPart(model);
    for (const velto::EdgeRecord& edge : part.edges) {
        if (edge.isCircle && edge.circleCenter.Distance(gp_Pnt(30, 30, 20)) < 1e-6
            && std::abs(edge.circleRadius - 5.0) < 1e-9)
            return velto::scopedSubShapeId(part, QLatin1Char('E'), edge.index);
    }
    return {};
}

velto::ProjectData contentOf(velto::ModelSession& session)
{
    velto::ProjectData content;
    content.globalStyle = session.dimensionStyle();
    content.dimensions = session.dimensionRecords().toVector();
    const velto::DatumManager& datums = session.datums();
    content.coordinateSystems = datums.coordinateSystems();
    content.coordinateSystems.insert(content.coordinateSystems.end(), datums.setAsideCoordinateSystems().begin(),
        datums.setAsideCoordinateSystems().end());
    content.activeCoordinateSystemId = datums.activeCoordinateSystemId();
    content.datums = datums.datums();
    content.datums.insert(content.datums.end(), datums.setAsideDatums().begin(), datums.setAsideDatums().end());
    content.assemblyPartRelations = datums.assemblyPartRelations();
    content.holeDatumOverrides = datums.holeDatumOverrides();
    return content;
}

void save(velto::ModelSession& session, const QString& step, const QString& project)
{
    velto::StepSourceIdentity source;
    QString error;
    ASSERT_TRUE(velto::captureStepSourceIdentity(step, source, error)) << error.toStdString();
    ASSERT_TRUE(velto::writeProjectFile(project, source, contentOf(session), session.model(), error))
        << error.toStdString();
}

// What the user made on the block, by id in the model as first written.
struct Made {
    QString partId;
    QString faceDatum; // DA on the face x = 0
    QString vertexDatum; // DB on the corner (100, 60, 20)
    QString hole; // the override on the hole, set by its first top arc and kept under the hole's id
    gp_Pnt holeMiddle;
    QString activeFrame;
    gp_Pnt frameOrigin;
    QString project;
};

Made makeProject(const QString& step)
{
    Made made;
    velto::ModelSession session;
    QString error;
    EXPECT_TRUE(session.openStepFile(step, error)) << error.toStdString();
    made.partId = onlyPart(session.model()).id;
    made.faceDatum = faceAt(session.model(), gp_Pnt(0, 30, 10), 1200.0);
    made.vertexDatum = vertexAt(session.model(), gp_Pnt(100, 60, 20));
    const QString arc = holeArc(session.model());
    EXPECT_FALSE(made.faceDatum.isEmpty());
    EXPECT_FALSE(made.vertexDatum.isEmpty());
    EXPECT_FALSE(arc.isEmpty());
    made.activeFrame
        = velto::findPartCoordinateSystem(session.datums(), made.partId).value_or(velto::CoordinateSystemRecord()).id;
    const QStringList lines { QString("datum create DA " + made.faceDatum),
        QString("datum create DB " + made.vertexDatum), QString("holes datum " + arc + " local"),
        QString("cs active " + made.activeFrame) };
    for (const QString& line : lines) {
        const QString reply = session.runCommand(line);
        EXPECT_FALSE(session.lastCommandFailed()) << line.toStdString() << ": " << reply.toStdString();
    }
    EXPECT_EQ(session.datums().activeCoordinateSystemId(), made.activeFrame);
    EXPECT_EQ(session.datums().holeDatumOverrides().size(), 1u);
    if (!session.datums().holeDatumOverrides().empty())
        made.hole = session.datums().holeDatumOverrides().front().holeId;
    made.holeMiddle = edgeMiddle(session.model(), made.hole).value_or(gp_Pnt());
    made.frameOrigin = session.datums().activeCoordinateSystem().value_or(velto::CoordinateSystemRecord()).origin;
    made.project = velto::defaultProjectPath(step);
    save(session, step, made.project);
    return made;
}

struct Reopened {
    velto::ModelSession session;
    velto::ReassociationResult restored;
};

void reopen(const QString& project, const QString& step, Reopened& out)
{
    QString error;
    velto::ProjectData read;
    ASSERT_TRUE(velto::readProjectFile(project, read, error)) << error.toStdString();
    velto::StepSourceIdentity source;
    ASSERT_TRUE(out.session.openStepFile(step, error)) << error.toStdString();
    ASSERT_TRUE(velto::captureStepSourceIdentity(step, source, error)) << error.toStdString();
    ASSERT_TRUE(out.session.restoreProject(read, source, out.restored, error)) << error.toStdString();
}

DatumRecord datumOf(const velto::ModelSession& session, const QString& id)
{
    return session.datums().findDatum(id).value_or(DatumRecord());
}

QJsonArray savedArray(const QString& project, const char* key)
{
    QFile file(project);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(key)).toArray();
}

// The record of the id as the file holds it.
QJsonObject savedRecord(const QString& project, const char* key, const QString& id)
{
    for (const QJsonValue& value : savedArray(project, key)) {
        if (value.toObject().value(QLatin1String("id")).toString() == id)
            return value.toObject();
    }
    return {};
}

// The ids of the user's datums in the file (the automatic ones are made
// from the model again at every load).
QStringList savedUserDatums(const QString& project)
{
    QStringList ids;
    for (const QJsonValue& value : savedArray(project, "datums")) {
        if (value.toObject().value(QLatin1String("source")).toString() != QLatin1String("auto"))
            ids << value.toObject().value(QLatin1String("id")).toString();
    }
    return ids;
}

TEST(ReferencesFollowModel, TheSameBlockWithItsFacesInAnotherOrderKeepsEveryReference)
{
    const QString original = writeBlock("ordered_block.step");
    const Made made = makeProject(original);

    const struct {
        const char* name;
        std::function<void(QStringList&)> reorder;
    } orders[] = {
        { "faces reversed", [](QStringList& faces) { std::reverse(faces.begin(), faces.end()); } },
        { "faces turned by three",
            [](QStringList& faces) { std::rotate(faces.begin(), faces.begin() + 3, faces.end()); } },
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        const QString step = velto::test::tempPath(QStringLiteral("reordered_block.step"));
        QFile::remove(step);
        ASSERT_TRUE(QFile::copy(original, step));
        QString error;
        ASSERT_TRUE(velto::test::reorderClosedShells(step, order.reorder, error)) << error.toStdString();
        Reopened reopened;
        reopen(made.project, step, reopened);
        const velto::ModelSession& session = reopened.session;
        EXPECT_TRUE(reopened.restored.notes.isEmpty()) << reopened.restored.notes.join('\n').toStdString();

        // Every one on the geometry it was made on, worked out from the block.
        const DatumRecord face = datumOf(session, "DA");
        const DatumRecord corner = datumOf(session, "DB");
        EXPECT_FALSE(face.dangling);
        EXPECT_FALSE(corner.dangling);
        EXPECT_EQ(face.referenceId, faceAt(session.model(), gp_Pnt(0, 30, 10), 1200.0));
        EXPECT_EQ(corner.referenceId, vertexAt(session.model(), gp_Pnt(100, 60, 20)));
        ASSERT_EQ(session.datums().holeDatumOverrides().size(), 1u);
        const velto::HoleDatumOverride& hole = session.datums().holeDatumOverrides().front();
        EXPECT_FALSE(hole.dangling);
        const std::optional<gp_Pnt> middle = edgeMiddle(session.model(), hole.holeId);
        ASSERT_TRUE(middle.has_value()) << hole.holeId.toStdString();
        EXPECT_LT(middle->Distance(made.holeMiddle), 1e-6);
        EXPECT_EQ(session.datums().holeDatumRegime(hole.holeId), velto::HoleDatumRegime::Local);
        EXPECT_EQ(session.datums().activeCoordinateSystemId(), made.activeFrame);
        const auto frame = session.datums().activeCoordinateSystem();
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->ownerId, made.partId);
        EXPECT_LT(frame->origin.Distance(made.frameOrigin), 1e-9);

        // The order did renumber what they stand on: the old ids name other
        // geometry now.
        EXPECT_TRUE(
            face.referenceId != made.faceDatum || corner.referenceId != made.vertexDatum || hole.holeId != made.hole);
    }
}

TEST(ReferencesFollowModel, ADatumWhoseFaceIsGoneStaysAsSavedAndComesBackWithIt)
{
    const QString original = writeBlock("datum_block.step");
    const Made made = makeProject(original);
    const QJsonObject savedFace = savedRecord(made.project, "datums", "DA");
    ASSERT_FALSE(savedFace.value("referenceSignature").toObject().isEmpty());

    // The face x = 0 moved out to x = -5: no face of the block is it now.
    const QString longer = writeBlock("longer_block.step", -5.0);
    Reopened reopened;
    reopen(made.project, longer, reopened);
    velto::ModelSession& session = reopened.session;
    const DatumRecord face = datumOf(session, "DA");
    EXPECT_TRUE(face.dangling);
    EXPECT_EQ(face.referenceId, made.faceDatum);
    // Told of the one the user made; the automatic datums are made again.
    ASSERT_EQ(reopened.restored.notes.size(), 1) << reopened.restored.notes.join('\n').toStdString();
    EXPECT_TRUE(reopened.restored.notes.front().endsWith(
        QStringLiteral("(\"DA\", on \"%1\"): the geometry it stands on is not in the model; it is kept as saved and "
                       "dangling until it is made again or deleted")
            .arg(made.faceDatum)))
        << reopened.restored.notes.front().toStdString();
    EXPECT_NE(session.runCommand("datum list").indexOf("ref=" + made.faceDatum + "  dangling"), -1);
    // The corner and the hole are where they were.
    EXPECT_FALSE(datumOf(session, "DB").dangling);
    EXPECT_EQ(datumOf(session, "DB").referenceId, vertexAt(session.model(), gp_Pnt(100, 60, 20)));
    ASSERT_EQ(session.datums().holeDatumOverrides().size(), 1u);
    EXPECT_FALSE(session.datums().holeDatumOverrides().front().dangling);

    // Saved again, the dangling datum is in the file as it was saved.
    const QString again = velto::test::tempPath("longer_block.vlt");
    save(session, longer, again);
    const QJsonObject kept = savedRecord(again, "datums", "DA");
    EXPECT_EQ(kept.value("referenceId").toString(), made.faceDatum);
    EXPECT_EQ(kept.value("dangling"), QJsonValue(true));
    EXPECT_EQ(kept.value("referenceSignature"), savedFace.value("referenceSignature"));

    // On the model it was made on, it is attached again.
    Reopened back;
    reopen(again, original, back);
    EXPECT_FALSE(datumOf(back.session, "DA").dangling);
    EXPECT_EQ(datumOf(back.session, "DA").referenceId, faceAt(back.session.model(), gp_Pnt(0, 30, 10), 1200.0));
}

TEST(ReferencesFollowModel, GeometryTheModelDoesNotHaveAndAnotherModelAreSaid)
{
    const QString step = writeBlock("noted_block.step");
    const Made made = makeProject(step);

    // By hand: a datum and an override on sub-shapes the block does not
    // have, a datum in a frame the project does not hold, and a user frame
    // whose axes are parallel.
    QFile file(made.project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray datums = root.value("datums").toArray();
    datums.append(QJsonObject { { "id", "DX" }, { "type", "face" }, { "referenceId", QString(made.partId + "/F99") } });
    datums.append(QJsonObject { { "id", "DY" }, { "type", "point" }, { "coordinateSystemId", "cs-gone" } });
    root.insert("datums", datums);
    QJsonArray overrides = root.value("holeDatumOverrides").toArray();
    overrides.append(QJsonObject { { "holeId", QString(made.partId + "/E999") }, { "regime", "local" } });
    root.insert("holeDatumOverrides", overrides);
    QJsonArray frames = root.value("coordinateSystems").toArray();
    frames.append(QJsonObject { { "id", "flat" }, { "type", "user" }, { "origin", QJsonArray { 0, 0, 0 } },
        { "xDir", QJsonArray { 1, 0, 0 } }, { "yDir", QJsonArray { 1, 0, 0 } }, { "zDir", QJsonArray { 1, 0, 0 } } });
    root.insert("coordinateSystems", frames);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
    file.close();

    Reopened reopened;
    reopen(made.project, step, reopened);
    const QString notes = reopened.restored.notes.join('\n');
    for (const QString& expected :
        { QStringLiteral("(\"DX\", on \"%1/F99\"): the geometry it stands on is not in the model").arg(made.partId),
            QStringLiteral("Hole datum override 2 (\"%1/E999\", local): the hole's circle is not in the model")
                .arg(made.partId),
            QStringLiteral("(\"DY\") names the coordinate system \"cs-gone\", which the project does not "
                           "hold; it is kept in the file as written and dangling"),
            QStringLiteral("(\"flat\") cannot be used: Coordinate system axes are collinear; it is kept in the file "
                           "as written") })
        EXPECT_NE(notes.indexOf(expected), -1) << expected.toStdString() << "\nin\n" << notes.toStdString();
    EXPECT_EQ(notes.indexOf("not the one the project was made on"), -1);
    // The override of the hole that is there still applies; the dangling one
    // applies to no hole.
    EXPECT_EQ(reopened.session.datums().holeDatumRegime(made.partId + "/E999"), velto::HoleDatumRegime::Common);

    // What the notes say is kept is in the file after the next save.
    const QString again = velto::test::tempPath("noted_block_again.vlt");
    save(reopened.session, step, again);
    EXPECT_EQ(savedUserDatums(again), QStringList({ "DA", "DB", "DX", "DY" }));
    bool flatKept = false;
    for (const QJsonValue& value : savedArray(again, "coordinateSystems"))
        flatKept = flatKept
            || (value.toObject().value("id") == QJsonValue("flat")
                && value.toObject().value("yDir") == QJsonValue(QJsonArray { 1, 0, 0 }));
    EXPECT_TRUE(flatKept);
    EXPECT_EQ(savedArray(again, "holeDatumOverrides").size(), 2);

    // The same project on another part says so, once, before the rest.
    const QString shaft = velto::test::tempPath("other_part.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        shaft, { { "Shaft", BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 15, 60).Shape() } }));
    Reopened other;
    reopen(made.project, shaft, other);
    ASSERT_FALSE(other.restored.notes.isEmpty());
    EXPECT_EQ(other.restored.notes.front().toStdString(),
        "The model is not the one the project was made on: none of its parts has the name or the size of a part the "
        "project's annotations were made on (\"Block\")");
}

} // namespace

// Another part modelled from the origin too shares the low corner of the
// block's box: only the far corner (200, 150, 8) against (100, 60, 20) tells
// that the plate is not the block.
TEST(ReferencesFollowModel, APartFromTheSameOriginIsAnotherModelByItsFarCorner)
{
    const QString step = writeBlock("origin_block.step");
    const Made made = makeProject(step);

    const QString plate = velto::test::tempPath("origin_plate.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        plate, { { "Plate", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(200, 150, 8)).Shape() } }));
    Reopened other;
    reopen(made.project, plate, other);
    ASSERT_FALSE(other.restored.notes.isEmpty());
    EXPECT_EQ(other.restored.notes.front().toStdString(),
        "The model is not the one the project was made on: none of its parts has the name or the size of a part the "
        "project's annotations were made on (\"Block\")");
    EXPECT_TRUE(other.restored.otherModel);

    // The block under another name is still the block: its box, both
    // corners, is the one the project was made on.
    const QString renamed = velto::test::tempPath("origin_block_renamed.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(renamed, { { "Bracket", block() } }));
    Reopened same;
    reopen(made.project, renamed, same);
    EXPECT_FALSE(same.restored.otherModel);
    EXPECT_EQ(same.restored.notes.join('\n').indexOf("not the one the project was made on"), -1)
        << same.restored.notes.join('\n').toStdString();
}

// A project that holds nothing the user made on the geometry (the part frame
// made active, beside the datums made for the block) is the block's as much
// as one with dimensions: on the plate it says so.
TEST(ReferencesFollowModel, AProjectOfFramesOnlyKnowsItsModel)
{
    const QString step = writeBlock("framed_block.step");
    const QString project = velto::defaultProjectPath(step);
    {
        velto::ModelSession session;
        QString error;
        ASSERT_TRUE(session.openStepFile(step, error)) << error.toStdString();
        const QString frame = velto::findPartCoordinateSystem(session.datums(), onlyPart(session.model()).id)
                                  .value_or(velto::CoordinateSystemRecord())
                                  .id;
        session.runCommand("cs active " + frame);
        ASSERT_FALSE(session.lastCommandFailed());
        save(session, step, project);
    }
    const QString plate = velto::test::tempPath("framed_plate.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        plate, { { "Plate", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(200, 150, 8)).Shape() } }));
    Reopened other;
    reopen(project, plate, other);
    EXPECT_TRUE(other.restored.otherModel);
    ASSERT_FALSE(other.restored.notes.isEmpty());
    EXPECT_TRUE(other.restored.notes.front().startsWith("The model is not the one the project was made on"))
        << other.restored.notes.join('\n').toStdString();
}

// Many files name their product alike (after the writer that made them, or
// "COMPOUND"): a part of the block's name on which nothing the user made on
// the block is found again is another model all the same, and said to be.
// The block itself, changed (its hole moved), still finds what is left of
// it and is the project's model.
TEST(ReferencesFollowModel, APartOfTheSameNameOnWhichNothingIsFoundIsAnotherModel)
{
    const QString step = writeBlock("named_block.step");
    const Made made = makeProject(step);

    const QString plate = velto::test::tempPath("named_plate.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        plate, { { "Block", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(200, 150, 8)).Shape() } }));
    Reopened other;
    reopen(made.project, plate, other);
    EXPECT_TRUE(other.restored.otherModel);
    ASSERT_FALSE(other.restored.notes.isEmpty());
    EXPECT_EQ(other.restored.notes.front().toStdString(),
        "The model is not the one the project was made on: none of the geometry the project's annotations were made "
        "on is in it, though a part of it has the name or the size of one they were made on (\"Block\")");
    EXPECT_TRUE(datumOf(other.session, "DA").dangling);
    EXPECT_TRUE(datumOf(other.session, "DB").dangling);

    // The hole moved 4 mm along X: the face and the corner are the block's.
    const QString changed = velto::test::tempPath("named_block_changed.step");
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(100, 60, 20)).Shape();
    const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(34, 30, -1), gp::DZ()), 5, 22).Shape();
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        changed, { { "Block", velto::test::splitClosed(BRepAlgoAPI_Cut(box, hole).Shape()) } }));
    Reopened same;
    reopen(made.project, changed, same);
    EXPECT_FALSE(same.restored.otherModel);
    EXPECT_EQ(same.restored.notes.join('\n').indexOf("not the one the project was made on"), -1)
        << same.restored.notes.join('\n').toStdString();
    EXPECT_FALSE(datumOf(same.session, "DA").dangling);
    EXPECT_FALSE(datumOf(same.session, "DB").dangling);
}
