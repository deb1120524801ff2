// The measure command end to end: STEP files through the real reader, lines
// through the velto-headless program.
#include "core/PartIndex.h"

#include "tests/support/HeadlessConsole.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VertexIds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace {

using velto::test::HeadlessRun;
using velto::test::HeadlessSession;
using velto::test::runHeadless;
using velto::test::vertexAt;

const QRegularExpression kMeasurementReply(
    QStringLiteral("^([A-Za-z -]+): [^\\n]*[0-9][^\\n]* \\[dimension [0-9a-f-]{36}\\]$"));

TEST(MeasureHeadless, DistanceAlongXIsOneUndoStep)
{
    const QString step = velto::test::tempPath("block.step");
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100, 50, 20), step));
    // The ids the reader gives, found from the same file.
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::readStepShape(step));
    const QString a = vertexAt(model.parts[0], gp_Pnt(0, 50, 20));
    const QString b = vertexAt(model.parts[0], gp_Pnt(100, 50, 20));

    const QStringList lines = {
        "measure distance " + a + " " + b,
        "undo",
        "undo",
        "measure distance " + a + " " + b + " y",
        "measure distance " + a + " " + b + " x right",
    };
    const HeadlessRun run = runHeadless(step, lines);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.replies.size(), lines.size());
    const QRegularExpressionMatch first = kMeasurementReply.match(run.replies[0]);
    ASSERT_TRUE(first.hasMatch()) << run.replies[0].toStdString();
    EXPECT_EQ(first.captured(1), "Distance");
    EXPECT_TRUE(run.replies[0].contains(QStringLiteral(": 100"))) << run.replies[0].toStdString();
    EXPECT_EQ(run.replies[1], "Dimension edit undone");
    EXPECT_EQ(run.replies[2], "Nothing to undo");
    EXPECT_EQ(run.replies[3], "The points have no offset along the chosen axis");
    EXPECT_EQ(run.replies[4], QStringLiteral("View \"right\" cannot show a x-axis distance"));
}

// The part's id ("E<n>") of the straight edge from `a` to `b`, either way.
QString edgeBetween(const velto::PartIndex& part, const gp_Pnt& a, const gp_Pnt& b)
{
    for (const velto::EdgeRecord& edge : part.edges) {
        if ((edge.firstPoint.Distance(a) < 1e-6 && edge.lastPoint.Distance(b) < 1e-6)
            || (edge.firstPoint.Distance(b) < 1e-6 && edge.lastPoint.Distance(a) < 1e-6))
            return QStringLiteral("E%1").arg(edge.index);
    }
    ADD_FAILURE() << "no edge between the points";
    return QStringLiteral("E0");
}

// A wedge: the right triangle (0, 0), (100, 0), (100, 40) of the xz plane,
// 30 deep along y. Its slope makes atan(40 / 100) = 21.8 degrees with its
// base. Measured with the standard views turned as the window's buttons
// turn them, each measurement belongs to the drawing view that faces its
// plane (the slope's angles lie in the front face, whichever way the camera
// looks, as a radius lies in its circle's plane), or, having no plane of its
// own, to the drawing view the camera looks along; only what was measured in
// the axonometric view with no plane facing a drawing view stays off the
// sheet, for that reason.
TEST(MeasureHeadless, AnAngleMeasuredInAViewTheSheetDrawsIsDrawnThere)
{
    const QString step = velto::test::tempPath("wedge.step");
    ASSERT_TRUE(velto::test::writeStep(
        velto::test::makeExtrudedPolygon({ gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 0, 40) }, gp_Vec(0, 30, 0)),
        step));
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::readStepShape(step));
    const velto::PartIndex& part = model.parts[0];
    const QString base = edgeBetween(part, gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    const QString slope = edgeBetween(part, gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 40));
    const QString upright = edgeBetween(part, gp_Pnt(100, 0, 0), gp_Pnt(100, 0, 40));
    int bottom = 0;
    for (const velto::FaceRecord& face : part.faces) {
        if (face.surfaceKind == velto::SurfaceKind::Plane && std::abs(face.centroid().Z()) < 1e-6)
            bottom = face.index;
    }
    ASSERT_GT(bottom, 0);

    HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    struct Step {
        const char* view; // the standard view the camera is turned to first
        QString line;
        const char* kind;
        const char* drawnIn; // the drawing view it belongs to, "(no view)" for none
    };
    const Step steps[] = {
        { "front", "measure angle " + base + " " + slope, "angle", "front" },
        { "axo", "measure angle " + slope + " " + upright, "angle", "front" },
        { "top",
            "measure three-point " + vertexAt(part, gp_Pnt(0, 30, 0)) + " " + vertexAt(part, gp_Pnt(0, 0, 0)) + " "
                + vertexAt(part, gp_Pnt(100, 0, 0)),
            "three_point_angle", "top" },
        { "top", QStringLiteral("measure area F%1").arg(bottom), "face_area", "top" },
        { "axo", QStringLiteral("measure area F%1").arg(bottom), "face_area", "(no view)" },
    };
    QStringList ids;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line.toStdString());
        ASSERT_TRUE(session.send(QStringLiteral("view ") + s.view).startsWith("View")) << s.view;
        const QString reply = session.send(s.line);
        static const QRegularExpression created(QStringLiteral("\\[dimension ([0-9a-f-]{36})\\]"));
        const QRegularExpressionMatch m = created.match(reply);
        ASSERT_TRUE(m.hasMatch()) << reply.toStdString();
        ids << m.captured(1);
    }
    const QString listing = session.send("dimensions list");
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(steps[i].line.toStdString());
        const QStringList line = listing.split(QLatin1Char('\n')).filter(ids[i].left(8));
        ASSERT_EQ(line.size(), 1) << listing.toStdString();
        const QStringList columns = line.front().split(QStringLiteral("  "));
        ASSERT_GE(columns.size(), 6) << line.front().toStdString();
        EXPECT_EQ(columns[1], steps[i].kind);
        EXPECT_TRUE(columns[5].startsWith(QString::fromLatin1(steps[i].drawnIn))) << line.front().toStdString();
    }
    EXPECT_TRUE(listing.contains(QStringLiteral("  angle  21.8  "))) << listing.toStdString();

    // On the sheet: each one in its view, but the one measured in the
    // axonometric view, left off for that reason.
    const QJsonObject report = QJsonDocument::fromJson(session.send("drawing report json").toUtf8()).object();
    QMap<QString, QString> statuses;
    for (const QJsonValue& value : report["projectedDimensions"].toObject()["dimensions"].toArray()) {
        const QJsonObject d = value.toObject();
        statuses.insert(d["sourceDimensionId"].toString(),
            d["status"] == "projected" ? d["viewId"].toString() : d["omittedReason"].toString());
    }
    QStringList drawn;
    for (const QString& id : ids)
        drawn << statuses.value(id);
    EXPECT_EQ(drawn, QStringList({ "front", "front", "top", "top", "unassignedView" }));
    EXPECT_EQ(session.finish(), 0);
}

// What "measure smart" may answer besides a measurement: the refusals of the
// builders it chooses from.
bool isSmartRefusal(const QString& reply)
{
    static const QSet<QString> refusals = {
        QStringLiteral("Circle centers coincide"),
        QStringLiteral("Center distance requires two circular edges"),
        QStringLiteral("Faces are coplanar"),
        QStringLiteral("Faces are not parallel"),
        QStringLiteral("Plane distance requires two planar faces"),
        QStringLiteral("Face angle currently requires two planar faces"),
        QStringLiteral("Shapes intersect or no minimum distance was found"),
        QStringLiteral("Minimum-distance points coincide"),
        QStringLiteral("Invalid shape"),
        QStringLiteral("The geometry could not be measured"),
    };
    return refusals.contains(reply) || reply.startsWith(QStringLiteral("The geometry could not be measured: "));
}

struct ListedPart {
    QString id;
    int faces = 0;
    int edges = 0;
    int vertices = 0;
};

std::vector<ListedPart> listedParts(const QString& reply)
{
    static const QRegularExpression line(
        QStringLiteral("^(\\S+)  \".*\" \u2014 (\\d+) faces, (\\d+) edges, (\\d+) vertices$"));
    std::vector<ListedPart> parts;
    for (const QString& text : reply.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            parts.push_back({ m.captured(1), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt() });
    }
    return parts;
}

TEST(MeasureHeadless, SmartOnRandomPairsOfRealFilesAnswersAMeasurementOrARefusal)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const QStringList files = velto::test::realStepFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // One session per file: the pairs come from its own listing.
        HeadlessSession session(file);
        const QString listing = session.send(QStringLiteral("list"));
        std::vector<ListedPart> parts = listedParts(listing);
        std::erase_if(parts, [](const ListedPart& p) { return p.faces + p.edges + p.vertices == 0; });
        ASSERT_FALSE(parts.empty()) << listing.toStdString() << session.standardError().toStdString();

        // Seeded, so that a failure names a pair that fails again.
        std::mt19937 random(20240607u + static_cast<unsigned>(files.indexOf(file)));
        const auto pick = [&]() {
            const ListedPart& part = parts[std::uniform_int_distribution<size_t>(0, parts.size() - 1)(random)];
            const int total = part.faces + part.edges + part.vertices;
            int n = std::uniform_int_distribution<int>(1, total)(random);
            if (n <= part.faces)
                return QStringLiteral("%1/F%2").arg(part.id, QString::number(n));
            n -= part.faces;
            if (n <= part.edges)
                return QStringLiteral("%1/E%2").arg(part.id, QString::number(n));
            return QStringLiteral("%1/V%2").arg(part.id, QString::number(n - part.edges));
        };
        QStringList lines;
        for (int i = 0; i < 50; ++i) {
            const QString a = pick();
            lines << QStringLiteral("measure smart %1 %2").arg(a, pick());
        }

        QStringList replies;
        for (const QString& line : lines)
            replies << session.send(line);
        ASSERT_EQ(session.finish(), 0) << session.standardError().toStdString();
        int measured = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& reply = replies[i];
            if (kMeasurementReply.match(reply).hasMatch())
                ++measured;
            else
                EXPECT_TRUE(isSmartRefusal(reply)) << lines[i].toStdString() << " -> " << reply.toStdString();
        }
        EXPECT_GT(measured, 0) << "no pair was measured at all";
    }
}

} // namespace
