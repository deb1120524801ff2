// The measure command end to end: STEP files through the real reader, lines
// through the velto-headless program.
#include "core/PartIndex.h"

#include "tests/support/HeadlessConsole.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VertexIds.h"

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
