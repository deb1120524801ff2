// The overlay of a real part: ANC101 with its overall sizes, its holes
// dimensioned progressively with their size callouts, its blends, an angle
// between two edges and a leader note, painted offscreen through a fixed
// axonometric camera (the part's edges in grey for orientation) and compared
// with an image and a list of its texts that a person has looked at. Every
// text drawn must be in the list, in the order drawn, with the same words and
// within two pixels of the same place: a changed callout fails however little
// of the image it changes. The image comparison averages 4 x 4 pixel blocks,
// so that a glyph drawn a pixel aside still passes while a missing, moved or
// recoloured annotation does not.
// VELTO_UPDATE_GOLDENS=1 rewrites both; failing ones are written to
// build/viewer-goldens/.
#include "presentation/OverlayDrawers.h"
#include "session/ModelSession.h"
#include "viewer/CameraViewportProjection.h"

#include "tests/presentation/PaintRecorder.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ImageBlocks.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Graphic3d_Camera.hxx>

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 480;
constexpr double kDifferingShare = 0.01;
// How far a text may stand from its place in the list, in pixels.
constexpr double kTextPlaceTolerance = 2.0;

using velto::test::blockCount;
using velto::test::differingBlocks;

std::shared_ptr<velto::CameraViewportProjection> axonometricCamera(const Bnd_Box& box)
{
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const gp_Pnt centre((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    const gp_Dir toEye(1, -1, 1);
    Handle(Graphic3d_Camera) camera = new Graphic3d_Camera();
    camera->SetProjectionType(Graphic3d_Camera::Projection_Orthographic);
    camera->SetCenter(centre);
    camera->SetEye(centre.Translated(gp_Vec(toEye) * 2000.0));
    camera->SetUp(gp_Dir(0, 0, 1));
    camera->SetZRange(1.0, 4000.0);
    camera->SetScale(0.8 * std::sqrt(box.SquareExtent()));
    camera->SetAspect(static_cast<double>(kWidth) / kHeight);
    return std::make_shared<velto::CameraViewportProjection>(toEye, camera, QRect(0, 0, kWidth, kHeight));
}

// Two straight edges of the part that meet at a vertex without being
// collinear.
bool cornerEdges(const velto::PartIndex& part, const velto::EdgeRecord*& first, const velto::EdgeRecord*& second)
{
    for (const velto::EdgeRecord& a : part.edges) {
        if (a.curveKind != velto::CurveKind::Line || a.length < 40)
            continue;
        for (const velto::EdgeRecord& b : part.edges) {
            if (&a == &b || b.curveKind != velto::CurveKind::Line || b.length < 40
                || a.firstPoint.Distance(b.firstPoint) > 1e-6)
                continue;
            const gp_Vec u(a.firstPoint, a.lastPoint);
            const gp_Vec v(b.firstPoint, b.lastPoint);
            if (u.Crossed(v).Magnitude() > 1e-3 * u.Magnitude() * v.Magnitude()) {
                first = &a;
                second = &b;
                return true;
            }
        }
    }
    return false;
}

// A progressive group along X over top-face vertices of distinct X, from
// the one of least X.
QString progressiveGroupLine(const velto::PartIndex& part)
{
    double top = -1e300;
    for (const velto::VertexRecord& v : part.vertices)
        top = std::max(top, v.point.Z());
    std::map<long, int> byX;
    for (const velto::VertexRecord& v : part.vertices) {
        if (std::abs(v.point.Z() - top) < 1e-6)
            byX.emplace(std::lround(v.point.X()), v.index);
    }
    QString line = "dimension group progressive x";
    int taken = 0;
    for (const auto& [x, index] : byX) {
        if (taken++ == 5)
            break;
        line += QStringLiteral(" %1/V%2").arg(part.id).arg(index);
    }
    return line;
}

// One text as drawn: its words and where its baseline starts on the image.
struct DrawnText {
    QString text;
    QPointF at;
};

// One line per text: the position to a tenth of a pixel, then the text.
QString textListing(const std::vector<DrawnText>& texts)
{
    QString listing;
    for (const DrawnText& t : texts)
        listing += QStringLiteral("%1 %2 %3\n").arg(t.at.x(), 0, 'f', 1).arg(t.at.y(), 0, 'f', 1).arg(t.text);
    return listing;
}

std::vector<DrawnText> parseListing(const QString& listing)
{
    std::vector<DrawnText> texts;
    for (const QString& line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString x = line.section(QLatin1Char(' '), 0, 0);
        const QString y = line.section(QLatin1Char(' '), 1, 1);
        texts.push_back({ line.section(QLatin1Char(' '), 2), QPointF(x.toDouble(), y.toDouble()) });
    }
    return texts;
}

// The differences between the texts drawn and the golden list, one per line;
// empty when every text has its words and its place.
std::string textDifferences(const std::vector<DrawnText>& actual, const std::vector<DrawnText>& expected)
{
    std::string differences;
    const std::size_t common = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < common; ++i) {
        const QPointF off = actual[i].at - expected[i].at;
        if (actual[i].text != expected[i].text || std::abs(off.x()) > kTextPlaceTolerance
            || std::abs(off.y()) > kTextPlaceTolerance)
            differences += QStringLiteral("text %1: \"%2\" at (%3, %4), expected \"%5\" at (%6, %7)\n")
                               .arg(i + 1)
                               .arg(actual[i].text)
                               .arg(actual[i].at.x(), 0, 'f', 1)
                               .arg(actual[i].at.y(), 0, 'f', 1)
                               .arg(expected[i].text)
                               .arg(expected[i].at.x(), 0, 'f', 1)
                               .arg(expected[i].at.y(), 0, 'f', 1)
                               .toStdString();
    }
    for (std::size_t i = common; i < actual.size(); ++i)
        differences += "text " + std::to_string(i + 1) + " not expected: \"" + actual[i].text.toStdString() + "\"\n";
    for (std::size_t i = common; i < expected.size(); ++i)
        differences += "text " + std::to_string(i + 1) + " missing: \"" + expected[i].text.toStdString() + "\"\n";
    return differences;
}

TEST(OverlayGolden, Anc101WithEveryKindOfOverlayDimension)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    velto::ModelSession session;
    QString error;
    ASSERT_TRUE(session.openStepFile(velto::test::realStepDir() + "/ANC101.stp", error)) << error.toStdString();
    ASSERT_EQ(session.model().parts.size(), 1u);
    const velto::PartIndex& part = session.model().parts.front();

    // The hole commands place their texts in lanes that differ from run to
    // run; the progressive group here is laid out from fixed vertices.
    QStringList lines = { "dimension overall", "blends dimension", progressiveGroupLine(part) };
    for (const QString& line : lines) {
        const QString reply = session.runCommand(line);
        ASSERT_FALSE(session.lastCommandFailed()) << line.toStdString() << ": " << reply.toStdString();
    }
    const velto::EdgeRecord* first = nullptr;
    const velto::EdgeRecord* second = nullptr;
    ASSERT_TRUE(cornerEdges(part, first, second));
    const QString prefix = part.id + "/E";
    ASSERT_TRUE(session.dimensionService()
                    .addEdgeAngle(first->edge, prefix + QString::number(first->index), second->edge,
                        prefix + QString::number(second->index))
                    .ok);
    const auto circle = std::find_if(part.edges.begin(), part.edges.end(),
        [](const velto::EdgeRecord& e) { return e.curveKind == velto::CurveKind::Circle && e.closed; });
    ASSERT_NE(circle, part.edges.end());
    ASSERT_TRUE(session.dimensionService().addDiameter(circle->edge, prefix + QString::number(circle->index)).ok);
    const gp_Pnt anchor = first->lastPoint;
    ASSERT_TRUE(session.dimensionService()
                    .addLeader(anchor, "note", anchor.Translated(gp_Vec(60, -60, 60)), "DEBURR ALL EDGES")
                    .ok);

    std::vector<velto::DimensionRecord> records(session.dimensionRecords().begin(), session.dimensionRecords().end());
    std::map<velto::OverlayKind, int> drawable;
    for (velto::DimensionRecord& record : records) {
        // An angle between two edges in the part carries the plane of its legs.
        if (record.type == velto::DimensionKind::Angle && !record.placement.hasPlane) {
            const gp_Vec normal
                = gp_Vec(first->firstPoint, first->lastPoint).Crossed(gp_Vec(second->firstPoint, second->lastPoint));
            record.placement.plane = gp_Pln(first->firstPoint, gp_Dir(normal));
            record.placement.hasPlane = true;
        }
        if (velto::isOverlayDrawable(record))
            ++drawable[velto::overlayKind(record)];
    }
    for (velto::OverlayKind kind : { velto::OverlayKind::Linear, velto::OverlayKind::Leader, velto::OverlayKind::Radial,
             velto::OverlayKind::Angle, velto::OverlayKind::Progressive })
        EXPECT_GT(drawable[kind], 0) << "kind " << static_cast<int>(kind);

    Bnd_Box box;
    BRepBndLib::Add(part.shape, box);
    const auto projection = axonometricCamera(box);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(28, 34, 51));
    {
        QPainter painter(&image);
        painter.setPen(QPen(QColor(120, 130, 150), 1.0));
        for (const velto::EdgeRecord& edge : part.edges) {
            const BRepAdaptor_Curve curve(edge.edge);
            QPolygonF polyline;
            for (int i = 0; i <= 24; ++i) {
                const double t = curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * i / 24;
                polyline << projection->projectToPixelF(curve.Value(t));
            }
            painter.drawPolyline(polyline);
        }
        // At 1:4 the 3.5 mm texts stand 14 model units tall.
        velto::drawOverlayDimensions(
            painter, projection, records, {}, projection->worldUnitsPerPixel(), 0.25, true, {});
    }
    const QImage actual = image.convertToFormat(QImage::Format_RGB888);
    // The same painting once more on a device that keeps its texts.
    velto::test::PaintRecorder recorder(kWidth, kHeight);
    {
        QPainter painter(&recorder);
        velto::drawOverlayDimensions(
            painter, projection, records, {}, projection->worldUnitsPerPixel(), 0.25, true, {});
    }
    std::vector<DrawnText> texts;
    for (const velto::test::PaintRecorder::Text& text : recorder.texts)
        texts.push_back({ text.text, text.transform.map(text.at) });
    ASSERT_FALSE(texts.empty());

    const QString goldenDir = QString::fromUtf8(velto::build::sourceDir()) + "/tests/viewer/golden";
    const QString golden = goldenDir + "/anc101-overlay.png";
    const QString goldenTexts = goldenDir + "/anc101-overlay-texts.txt";
    if (qEnvironmentVariableIntValue("VELTO_UPDATE_GOLDENS") == 1) {
        QDir().mkpath(goldenDir);
        ASSERT_TRUE(actual.save(golden));
        QFile file(goldenTexts);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(textListing(texts).toUtf8());
    }
    const QString failed = QString::fromUtf8(velto::build::binaryDir()) + "/viewer-goldens";

    QFile expectedTexts(goldenTexts);
    ASSERT_TRUE(expectedTexts.open(QIODevice::ReadOnly)) << "no golden texts " << goldenTexts.toStdString();
    const std::string differences = textDifferences(texts, parseListing(QString::fromUtf8(expectedTexts.readAll())));
    if (!differences.empty()) {
        QDir().mkpath(failed);
        QFile file(failed + "/anc101-overlay-texts.txt");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(textListing(texts).toUtf8());
        ADD_FAILURE() << differences << "the texts drawn are in " << failed.toStdString();
    }

    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(expected.isNull()) << "no golden image " << golden.toStdString();
    ASSERT_EQ(expected.size(), actual.size());
    const int differing = differingBlocks(actual, expected);
    const int blocks = blockCount(actual);
    if (differing > kDifferingShare * blocks) {
        QDir().mkpath(failed);
        actual.save(failed + "/anc101-overlay.png");
        ADD_FAILURE() << differing << " of " << blocks << " blocks differ; the image is in " << failed.toStdString();
    }
}

} // namespace
