// Value texts of the overlay that would land on one another: a stack of
// baseline sizes along the bottom front edge of a 100 x 60 x 40 block, from
// its corner to x = 100, 90, 80 and 70, their dimension lines 6 units apart in
// front of the block, seen in the axonometric view (eye towards (1, -1, 1))
// at 2.5 pixels per unit with 20 pixel texts. Each text alone is centred on
// its line; the centres of neighbours are then 5 units apart along the
// lines and 6 across, far closer than a text is tall or wide.
#include "presentation/OverlayTextSeparation.h"
#include "presentation/OverlayDrawers.h"
#include "viewer/AnnotationHitTest.h"
#include "viewer/CameraViewportProjection.h"

#include "tests/presentation/PaintRecorder.h"
#include "tests/viewer/PlanCamera.h"
#include "tests/viewer/ScreenOverlap.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Graphic3d_Camera.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace {

using velto::DimensionKind;
using velto::DimensionRecord;
using velto::test::PaintRecorder;

constexpr double kUnitsPerPixel = 0.4;
constexpr double kTextPixels = 20.0;
const double kSizes[] = { 100, 90, 80, 70 };

// The picture slid `leftPixels` to the left (the camera panned right).
std::shared_ptr<velto::CameraViewportProjection> axonometricCamera(double leftPixels = 0.0)
{
    const gp_Dir toEye(1, -1, 1);
    // Screen right: the viewing direction crossed with the up direction.
    const gp_Vec right = gp_Vec(toEye.Reversed()).Crossed(gp_Vec(0, 0, 1)).Normalized();
    const gp_Pnt centre = gp_Pnt(50, -20, 0).Translated(right * (leftPixels * kUnitsPerPixel));
    Handle(Graphic3d_Camera) camera = new Graphic3d_Camera();
    camera->SetProjectionType(Graphic3d_Camera::Projection_Orthographic);
    camera->SetCenter(centre);
    camera->SetEye(centre.Translated(gp_Vec(toEye) * 500.0));
    camera->SetUp(gp_Dir(0, 0, 1));
    camera->SetZRange(1.0, 1000.0);
    // 200 units over 500 pixels.
    camera->SetScale(200.0);
    camera->SetAspect(1.6);
    return std::make_shared<velto::CameraViewportProjection>(toEye, camera, QRect(0, 0, 800, 500));
}

// The size from the block's corner to x = `length`, its dimension line at
// y = `lineY` on the block's bottom plane.
DimensionRecord baselineSize(double length, double lineY)
{
    DimensionRecord record;
    record.id = QStringLiteral("size%1").arg(length);
    record.type = DimensionKind::PointDistance;
    record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(length, 0, 0) };
    record.modelValue = length;
    record.style.textHeightPixels = kTextPixels;
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    record.placement.hasDirection = true;
    record.placement.direction = gp_Dir(1, 0, 0);
    record.placement.hasTextPosition = true;
    record.placement.textPosition = gp_Pnt(0.5 * length, lineY, 0);
    return record;
}

std::vector<DimensionRecord> baselineStack()
{
    std::vector<DimensionRecord> records;
    for (int i = 0; i < 4; ++i)
        records.push_back(baselineSize(kSizes[i], -10.0 - 6.0 * i));
    return records;
}

// The box a recorded text covers on screen, from the font it is drawn in.
QPolygonF textBox(const PaintRecorder::Text& text, double pixels = kTextPixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(pixels));
    const QFontMetricsF metrics(font);
    const QRectF rect(text.at.x(), text.at.y() - metrics.ascent(), metrics.horizontalAdvance(text.text),
        metrics.ascent() + metrics.descent());
    return text.transform.map(QPolygonF(rect));
}

// Screen area two texts share, in square pixels.
double sharedArea(const PaintRecorder::Text& a, const PaintRecorder::Text& b)
{
    return velto::test::sharedArea(textBox(a), textBox(b));
}

double largestSharedArea(const std::vector<PaintRecorder::Text>& texts)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            largest = std::max(largest, sharedArea(texts[i], texts[j]));
    return largest;
}

PaintRecorder::Text textOf(const PaintRecorder& recorder, const QString& value)
{
    for (const PaintRecorder::Text& text : recorder.texts)
        if (text.text == value)
            return text;
    ADD_FAILURE() << "no text " << value.toStdString();
    return {};
}

// Where the middle of a text's baseline is on screen.
QPointF baselineMiddle(const PaintRecorder::Text& text)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(kTextPixels));
    const double width = QFontMetricsF(font).horizontalAdvance(text.text);
    return text.transform.map(QPointF(text.at.x() + 0.5 * width, text.at.y()));
}

void paintFrame(PaintRecorder& recorder, const std::vector<DimensionRecord>& records)
{
    QPainter painter(&recorder);
    velto::drawOverlayDimensions(painter, axonometricCamera(), records, {}, kUnitsPerPixel, 0.0, true, {});
}

// Each record painted on its own, where its record puts it, as before the
// frame looked at the texts already painted.
void paintEachAlone(PaintRecorder& recorder, const std::vector<DimensionRecord>& records)
{
    QPainter painter(&recorder);
    for (const DimensionRecord& record : records)
        ASSERT_TRUE(velto::drawOverlayDimension(painter, record, axonometricCamera(), kUnitsPerPixel, 0.0, false));
}

// Paints the records each alone into `alone` and together into `frame`:
// alone their texts cover one another (what the fixture is for), together
// they share under a square pixel.
void expectReadApart(const std::vector<DimensionRecord>& records, PaintRecorder& alone, PaintRecorder& frame)
{
    ASSERT_NO_FATAL_FAILURE(paintEachAlone(alone, records));
    ASSERT_EQ(alone.texts.size(), records.size());
    ASSERT_GT(largestSharedArea(alone.texts), 50.0) << "the fixture must show texts over one another";
    paintFrame(frame, records);
    ASSERT_EQ(frame.texts.size(), records.size());
    EXPECT_LT(largestSharedArea(frame.texts), 1.0);
}

TEST(OverlayTextSeparation, StackedBaselineSizesAreReadApartEachOnItsOwnLine)
{
    const std::vector<DimensionRecord> records = baselineStack();
    const auto camera = axonometricCamera();

    // Each size painted alone, where its record puts it: the texts cover one
    // another.
    PaintRecorder alone(800, 500);
    PaintRecorder frame(800, 500);
    ASSERT_NO_FATAL_FAILURE(expectReadApart(records, alone, frame));

    // The lines stood 6 units (15 pixels) apart, less than a text is tall:
    // each is taken out from the block (to smaller y) until it stands a lane
    // pitch, a text height and the text gap (5.8 to 3.5 of the value's
    // height on screen), from the one inside it; the first, nearest the
    // block, stays. Every text stands on its own line, turned along it, a
    // little above it, between its ends (x 0 .. size) or past one of them
    // with the line run out under it.
    EXPECT_LT(QLineF(baselineMiddle(textOf(frame, "100")), baselineMiddle(textOf(alone, "100"))).length(), 0.5);
    const QPointF x0 = camera->projectToPixelF(gp_Pnt(0, 0, 0));
    const QPointF u = (camera->projectToPixelF(gp_Pnt(1, 0, 0)) - x0)
        / QLineF(x0, camera->projectToPixelF(gp_Pnt(1, 0, 0))).length();
    // Pixels square to the lines, towards the block (larger y).
    const QPointF n = [&] {
        const QPointF towardsBlock = camera->projectToPixelF(gp_Pnt(0, 1, 0)) - x0;
        const QPointF square = towardsBlock - u * QPointF::dotProduct(towardsBlock, u);
        return square / std::hypot(square.x(), square.y());
    }();
    std::vector<double> lineAt;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kSizes[i]);
        // Its dimension line as painted: the line along x as long as the size.
        const double length = kSizes[i] * QLineF(x0, camera->projectToPixelF(gp_Pnt(1, 0, 0))).length();
        std::optional<QLineF> own;
        for (const PaintRecorder::Line& drawn : frame.lines) {
            const QPointF d = drawn.line.p2() - drawn.line.p1();
            if (std::abs(u.x() * d.y() - u.y() * d.x()) < 0.5
                && std::abs(std::abs(QPointF::dotProduct(d, u)) - length) < 0.5)
                own = drawn.line;
        }
        ASSERT_TRUE(own.has_value());
        const QPointF start = QPointF::dotProduct(own->p2() - own->p1(), u) > 0.0 ? own->p1() : own->p2();
        const QLineF line(start, start + length * u);
        lineAt.push_back(QPointF::dotProduct(start - x0, n));
        const PaintRecorder::Text text = textOf(frame, QString::number(kSizes[i]));
        const QPointF at = baselineMiddle(text) - start;
        const double across = u.x() * at.y() - u.y() * at.x();
        const double along = QPointF::dotProduct(at, u);
        // 0.15 text heights above the line: 3 pixels of text, 1.2 units,
        // at most 3 pixels on screen.
        EXPECT_LE(std::abs(across), 3.5);
        const QPointF reading(text.transform.m11(), text.transform.m12());
        EXPECT_NEAR(
            std::abs(u.x() * reading.y() - u.y() * reading.x()) / std::hypot(reading.x(), reading.y()), 0.0, 1e-6);
        const QPolygonF box = textBox(text);
        double low = 1e9;
        double high = -1e9;
        for (const QPointF& p : box) {
            low = std::min(low, QPointF::dotProduct(p - start, u));
            high = std::max(high, QPointF::dotProduct(p - start, u));
        }
        const bool between = low >= -0.5 && high <= line.length() + 0.5;
        bool runOut = false;
        for (const PaintRecorder::Line& drawn : frame.lines) {
            const QPointF a = drawn.line.p1() - start;
            const QPointF b = drawn.line.p2() - start;
            const bool onLine
                = std::abs(u.x() * a.y() - u.y() * a.x()) < 0.5 && std::abs(u.x() * b.y() - u.y() * b.x()) < 0.5;
            const double from = std::min(QPointF::dotProduct(a, u), QPointF::dotProduct(b, u));
            const double to = std::max(QPointF::dotProduct(a, u), QPointF::dotProduct(b, u));
            if (onLine && from <= std::max(0.0, low) + 0.5 && to >= std::min(line.length(), high) - 0.5
                && (from < -0.5 || to > line.length() + 0.5))
                runOut = true;
        }
        EXPECT_TRUE(between || runOut) << "text from " << low << " to " << high << " along a line of " << line.length()
                                       << " pixels, at " << along;
    }
    ASSERT_EQ(lineAt.size(), 4u);
    EXPECT_NEAR(lineAt[0], QPointF::dotProduct(camera->projectToPixelF(gp_Pnt(0, -10, 0)) - x0, n), 0.5);
    // The value's height on screen: square to the lines, what must fit
    // between them; along its side, at most that.
    const QPolygonF box = textBox(textOf(frame, "100"));
    double low = 1e9;
    double high = -1e9;
    for (const QPointF& p : box) {
        low = std::min(low, QPointF::dotProduct(p, n));
        high = std::max(high, QPointF::dotProduct(p, n));
    }
    const double side = QLineF(box[0], box[3]).length();
    for (std::size_t i = 1; i < lineAt.size(); ++i) {
        SCOPED_TRACE(kSizes[i]);
        EXPECT_GE(lineAt[i - 1] - lineAt[i], 5.8 / 3.5 * (high - low) - 0.5) << "a lane out from the one inside";
        EXPECT_LE(lineAt[i - 1] - lineAt[i], 5.8 / 3.5 * side + 1.0) << "and no further";
    }

    // The same records and camera paint the same picture.
    PaintRecorder again(800, 500);
    paintFrame(again, records);
    ASSERT_EQ(again.texts.size(), frame.texts.size());
    for (std::size_t i = 0; i < frame.texts.size(); ++i)
        EXPECT_EQ(again.texts[i].transform, frame.texts[i].transform);
}

// Pixels square to the painted dimension line of the size to x = `length`
// (towards the block, larger model y), from the block's corner; nothing
// when no such line is painted.
std::optional<double> paintedLineOffset(const PaintRecorder& frame, double length)
{
    const auto camera = axonometricCamera();
    const QPointF x0 = camera->projectToPixelF(gp_Pnt(0, 0, 0));
    const QPointF unit = camera->projectToPixelF(gp_Pnt(1, 0, 0)) - x0;
    const QPointF u = unit / std::hypot(unit.x(), unit.y());
    const QPointF towardsBlock = camera->projectToPixelF(gp_Pnt(0, 1, 0)) - x0;
    QPointF n = towardsBlock - u * QPointF::dotProduct(towardsBlock, u);
    n /= std::hypot(n.x(), n.y());
    const double pixels = length * std::hypot(unit.x(), unit.y());
    for (const PaintRecorder::Line& drawn : frame.lines) {
        const QPointF d = drawn.line.p2() - drawn.line.p1();
        if (std::abs(u.x() * d.y() - u.y() * d.x()) < 0.5
            && std::abs(std::abs(QPointF::dotProduct(d, u)) - pixels) < 0.5)
            return QPointF::dotProduct(drawn.line.p1() - x0, n);
    }
    return std::nullopt;
}

// Two sizes of the stack, one value twice as tall as the other: their lines
// stand a lane pitch (5.8 to 3.5) of the taller value's height apart,
// whichever of the two is inside, as the sheet stacks them by its texts.
TEST(OverlayTextSeparation, StackedLinesStandALanePitchOfTheTallerValueApart)
{
    for (const bool tallInside : { true, false }) {
        SCOPED_TRACE(tallInside ? "the taller value inside" : "the taller value outside");
        DimensionRecord inner = baselineSize(100, -10.0);
        DimensionRecord outer = baselineSize(90, -16.0);
        (tallInside ? inner : outer).style.textHeightPixels = 2.0 * kTextPixels;
        PaintRecorder frame(800, 500);
        paintFrame(frame, { inner, outer });
        const std::optional<double> innerAt = paintedLineOffset(frame, 100);
        const std::optional<double> outerAt = paintedLineOffset(frame, 90);
        ASSERT_TRUE(innerAt && outerAt);
        // The taller value's height on screen, square to the lines: what a
        // lane must hold.
        const auto camera = axonometricCamera();
        const QPointF x0 = camera->projectToPixelF(gp_Pnt(0, 0, 0));
        const QPointF unit = camera->projectToPixelF(gp_Pnt(1, 0, 0)) - x0;
        const QPointF u = unit / std::hypot(unit.x(), unit.y());
        const auto across = [&](const QPolygonF& box) {
            double low = 1e9;
            double high = -1e9;
            for (const QPointF& p : box) {
                low = std::min(low, u.x() * p.y() - u.y() * p.x());
                high = std::max(high, u.x() * p.y() - u.y() * p.x());
            }
            return high - low;
        };
        const double tall = across(textBox(textOf(frame, tallInside ? "100" : "90"), 2.0 * kTextPixels));
        const double small = across(textBox(textOf(frame, tallInside ? "90" : "100")));
        ASSERT_GT(tall, 1.8 * small) << "the taller value must be the one measured";
        EXPECT_GE(*innerAt - *outerAt, 5.8 / 3.5 * tall - 0.5);
    }
}

TEST(OverlayTextSeparation, AClickOnAMovedValueFindsItsDimension)
{
    const std::vector<DimensionRecord> records = baselineStack();
    const auto camera = axonometricCamera();
    PaintRecorder frame(800, 500);
    paintFrame(frame, records);
    const PaintRecorder::Text moved = textOf(frame, "90");
    PaintRecorder alone(800, 500);
    ASSERT_NO_FATAL_FAILURE(paintEachAlone(alone, records));
    ASSERT_GT(QLineF(baselineMiddle(moved), baselineMiddle(textOf(alone, "90"))).length(), velto::kDimensionHitPixels)
        << "the click must be one only the moved text answers";
    const velto::DimensionList list(records);

    velto::AnnotationScales scales;
    scales.worldUnitsPerPixel = kUnitsPerPixel;
    scales.hasPresenter = true;
    scales.overlayDraws = true;
    // The middle of the text, half a text height above its baseline.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(kTextPixels));
    const double width = QFontMetricsF(font).horizontalAdvance(moved.text);
    const QPointF middle = moved.transform.map(QPointF(moved.at.x() + 0.5 * width, moved.at.y() - 0.35 * kTextPixels));
    const DimensionRecord* hit = velto::hitTestDimension(list, *camera, scales, middle.toPoint());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->id, "size90");
}

TEST(OverlayTextSeparation, ShiftsRunAlongTheLinesAndOutAndTextLabelsStay)
{
    std::vector<DimensionRecord> records = baselineStack();
    std::vector<const DimensionRecord*> pointers;
    for (const DimensionRecord& record : records)
        pointers.push_back(&record);
    const std::vector<gp_Vec> shifts
        = velto::separateOverlayValueTexts(pointers, axonometricCamera(), kUnitsPerPixel, 0.0);
    ASSERT_EQ(shifts.size(), 4u);
    EXPECT_EQ(shifts[0].Magnitude(), 0.0) << "the first text painted stays";
    for (std::size_t i = 1; i < shifts.size(); ++i) {
        SCOPED_TRACE(i);
        // In the plane of the sizes (z = 0), along the lines (x) and out from
        // the block, which lies at y >= 0 behind the lines: never towards it.
        EXPECT_EQ(shifts[i].Z(), 0.0);
        EXPECT_LT(shifts[i].Y(), 0.0) << "the stacked line is taken out";
    }
    // Nothing to move without a camera, and nothing for text labels.
    for (const gp_Vec& shift : velto::separateOverlayValueTexts(pointers, nullptr, kUnitsPerPixel, 0.0))
        EXPECT_EQ(shift.Magnitude(), 0.0);
    for (DimensionRecord& record : records)
        record.type = DimensionKind::FaceArea;
    for (const gp_Vec& shift : velto::separateOverlayValueTexts(pointers, axonometricCamera(), kUnitsPerPixel, 0.0))
        EXPECT_EQ(shift.Magnitude(), 0.0);
}

TEST(OverlayTextSeparation, ALinearValueStepsAsideFromANoteAlreadyPainted)
{
    // A note whose text starts where the 100 of the overall size stands;
    // the note is painted first and stays, the size's value moves.
    DimensionRecord note;
    note.id = QStringLiteral("note");
    note.type = DimensionKind::Leader;
    note.style.textHeightPixels = kTextPixels;
    note.style.valueOverride = QStringLiteral("NOTE");
    note.measurementPoints = { gp_Pnt(50, 30, 0) };
    note.placement.hasPlane = true;
    note.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    note.placement.hasTextPosition = true;
    note.placement.textPosition = gp_Pnt(45, -10, 0);
    const std::vector<DimensionRecord> records = { note, baselineSize(100, -10) };

    PaintRecorder alone(800, 500);
    ASSERT_NO_FATAL_FAILURE(paintEachAlone(alone, records));
    ASSERT_EQ(alone.texts.size(), 2u);
    ASSERT_GT(largestSharedArea(alone.texts), 20.0) << "the fixture must show the texts over one another";

    PaintRecorder frame(800, 500);
    paintFrame(frame, records);
    ASSERT_EQ(frame.texts.size(), 2u);
    EXPECT_LT(largestSharedArea(frame.texts), 1.0);
    // The note's knee lies on the size's line (y = -10): the note moves on
    // along its landing, clear of it, and no line runs through it.
    EXPECT_NE(textOf(frame, "NOTE").transform, textOf(alone, "NOTE").transform);
    for (const PaintRecorder::Line& line : frame.lines)
        EXPECT_FALSE(velto::test::lineThrough(textBox(textOf(frame, "NOTE")), line.line));
}

DimensionRecord note(const QString& id, const QString& text, const gp_Pnt& tip, const gp_Pnt& knee)
{
    DimensionRecord record;
    record.id = id;
    record.type = DimensionKind::Leader;
    record.style.textHeightPixels = kTextPixels;
    record.style.valueOverride = text;
    record.measurementPoints = { tip };
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    record.placement.hasTextPosition = true;
    record.placement.textPosition = knee;
    return record;
}

TEST(OverlayTextSeparation, ANoteOnANoteMovesOnAlongItsLanding)
{
    // Two notes from two holes of the block's bottom face, both with their
    // knee at (45, -10): the second's text would lie on the first's. It moves
    // out along its landing, which runs on under it, and a click on it finds
    // it there.
    const std::vector<DimensionRecord> records = { note("first", "HOLE A", gp_Pnt(20, 30, 0), gp_Pnt(45, -10, 0)),
        note("second", "HOLE B", gp_Pnt(30, 30, 0), gp_Pnt(45, -10, 0)) };
    const auto camera = axonometricCamera();
    PaintRecorder alone(800, 500);
    PaintRecorder frame(800, 500);
    ASSERT_NO_FATAL_FAILURE(expectReadApart(records, alone, frame));
    const PaintRecorder::Text first = textOf(frame, "HOLE A");
    const PaintRecorder::Text second = textOf(frame, "HOLE B");
    EXPECT_EQ(first.transform, textOf(alone, "HOLE A").transform) << "the first note stays";

    // The second text starts on the line its text started on before, further
    // out (the landing runs on in the text's reading direction here: the tip
    // is behind the knee, at smaller x).
    const QPointF before = textOf(alone, "HOLE B").transform.map(textOf(alone, "HOLE B").at);
    const QPointF after = second.transform.map(second.at);
    const QPointF reading(second.transform.m11(), second.transform.m12());
    const QPointF u = reading / std::hypot(reading.x(), reading.y());
    const QPointF moved = after - before;
    EXPECT_LT(std::abs(u.x() * moved.y() - u.y() * moved.x()), 0.5);
    EXPECT_GT(QPointF::dotProduct(moved, u), 0.0);
    // A landing line runs on under the moved text.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(kTextPixels));
    const double width = QFontMetricsF(font).horizontalAdvance(second.text);
    const QPointF under = second.transform.map(second.at + QPointF(0.75 * width, 0));
    bool landing = false;
    for (const PaintRecorder::Line& line : frame.lines) {
        const QPointF d = line.line.p2() - line.line.p1();
        const double length = std::hypot(d.x(), d.y());
        if (length < 1.0)
            continue;
        const double t = QPointF::dotProduct(under - line.line.p1(), d) / (length * length);
        const QPointF foot = line.line.p1() + std::clamp(t, 0.0, 1.0) * d;
        landing = landing || (t >= 0.0 && t <= 1.0 && QLineF(foot, under).length() < 0.5 * kTextPixels);
    }
    EXPECT_TRUE(landing);

    velto::AnnotationScales scales;
    scales.worldUnitsPerPixel = kUnitsPerPixel;
    scales.hasPresenter = true;
    scales.overlayDraws = true;
    const QPointF middle = second.transform.map(second.at + QPointF(0.5 * width, -0.35 * kTextPixels));
    const velto::DimensionList list(records);
    const DimensionRecord* hit = velto::hitTestDimension(list, *camera, scales, middle.toPoint());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->id, "second");
}

TEST(OverlayTextSeparation, HostileRecordsNeitherStopTheFrameNorMoveTheOthersOffTheirLines)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<DimensionRecord> records = baselineStack();
    const struct {
        const char* name;
        gp_Pnt from;
        gp_Pnt to;
        gp_Pnt text;
    } cases[] = {
        { "a NaN end", gp_Pnt(nan, 0, 0), gp_Pnt(90, 0, 0), gp_Pnt(45, -16, 0) },
        { "ends far out", gp_Pnt(-1e308, 0, 0), gp_Pnt(1e308, 0, 0), gp_Pnt(0, -16, 0) },
        { "a NaN text place", gp_Pnt(0, 0, 0), gp_Pnt(90, 0, 0), gp_Pnt(nan, nan, 0) },
        { "no length", gp_Pnt(45, 0, 0), gp_Pnt(45, 0, 0), gp_Pnt(45, -16, 0) },
        { "a text far out", gp_Pnt(0, 0, 0), gp_Pnt(90, 0, 0), gp_Pnt(45, -1e300, 0) },
    };
    for (const auto& c : cases) {
        DimensionRecord record = baselineSize(90, -16);
        record.id = QString::fromLatin1(c.name);
        record.measurementPoints = { c.from, c.to };
        record.placement.textPosition = c.text;
        // Painted first, so that each has its say before the stack.
        records.insert(records.begin(), record);
    }
    PaintRecorder frame(800, 500);
    paintFrame(frame, records);
    // The four sizes of the stack are still painted apart, whatever the
    // hostile ones drew.
    std::vector<PaintRecorder::Text> stack;
    for (double size : kSizes)
        stack.push_back(textOf(frame, QString::number(size)));
    EXPECT_LT(largestSharedArea(stack), 1.0);
    for (const PaintRecorder::Text& text : stack) {
        EXPECT_TRUE(std::isfinite(text.transform.dx()) && std::isfinite(text.transform.dy()));
    }
}

TEST(OverlayTextSeparation, AClickInTextsDrawnOverOneAnotherTakesTheOneOnTop)
{
    // The stack drawn where its records put it (no separation: the kernel's
    // values before the view settles): the texts of 100 and 90 cover one
    // another. A click where both are drawn takes 90, drawn after 100 and so
    // over it; a click in 100's text alone takes 100.
    const std::vector<DimensionRecord> records = baselineStack();
    const auto camera = axonometricCamera();
    PaintRecorder alone(800, 500);
    ASSERT_NO_FATAL_FAILURE(paintEachAlone(alone, records));
    const QPolygonF first = textBox(textOf(alone, "100"));
    const QPolygonF second = textBox(textOf(alone, "90"));
    const QPolygonF both = first.intersected(second);
    ASSERT_GT(velto::test::polygonArea(both), 50.0);
    velto::AnnotationScales scales;
    scales.worldUnitsPerPixel = kUnitsPerPixel;
    scales.hasPresenter = true;
    const velto::DimensionList list(records);
    const QPointF shared = both.boundingRect().center();
    ASSERT_TRUE(first.containsPoint(shared, Qt::OddEvenFill) && second.containsPoint(shared, Qt::OddEvenFill));
    const DimensionRecord* hit = velto::hitTestDimension(list, *camera, scales, shared.toPoint());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->id, "size90");
    // The corner of 100's text farthest from 90's, a pixel inside.
    QPointF lone;
    double farthest = -1.0;
    const QPointF middle = (first[0] + first[1] + first[2] + first[3]) / 4.0;
    for (const QPointF& corner : first) {
        const QPointF inside = corner + (middle - corner) / QLineF(corner, middle).length() * 2.0;
        const double d = QLineF(inside, (second[0] + second[1] + second[2] + second[3]) / 4.0).length();
        if (!second.containsPoint(inside, Qt::OddEvenFill) && d > farthest) {
            farthest = d;
            lone = inside;
        }
    }
    ASSERT_GT(farthest, 0.0);
    hit = velto::hitTestDimension(list, *camera, scales, lone.toPoint());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->id, "size100");
}

TEST(OverlayTextSeparation, NoValueIsMovedOntoATextThatStaysWhereItIs)
{
    // Where the stack alone carries its value moved furthest, a text label
    // (an area, which never moves) stands, listed after the sizes. The value
    // must find a place clear of it, and the label stays where its record
    // puts it: before, the value landed on it, and the label, painted later
    // and unable to move, stayed on the value.
    std::vector<DimensionRecord> records = baselineStack();
    std::vector<const DimensionRecord*> pointers;
    for (const DimensionRecord& record : records)
        pointers.push_back(&record);
    const std::vector<gp_Vec> shifts
        = velto::separateOverlayValueTexts(pointers, axonometricCamera(), kUnitsPerPixel, 0.0);
    std::size_t furthest = 0;
    for (std::size_t i = 1; i < shifts.size(); ++i)
        if (shifts[i].Magnitude() > shifts[furthest].Magnitude())
            furthest = i;
    ASSERT_GT(shifts[furthest].Magnitude(), 0.0);
    const QString moved = QString::number(kSizes[furthest]);

    DimensionRecord area;
    area.id = QStringLiteral("area");
    area.type = DimensionKind::FaceArea;
    area.style.textHeightPixels = kTextPixels;
    area.style.valueOverride = QStringLiteral("AREA");
    area.measurementPoints = { gp_Pnt(0, 0, 0) };
    area.placement.hasPlane = true;
    area.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    area.placement.hasTextPosition = true;
    area.placement.textPosition = records[furthest].placement.textPosition.Translated(shifts[furthest]);
    records.push_back(area);

    PaintRecorder stack(800, 500);
    paintFrame(stack, std::vector<DimensionRecord>(records.begin(), records.begin() + 4));
    PaintRecorder alone(800, 500);
    ASSERT_NO_FATAL_FAILURE(paintEachAlone(alone, records));
    ASSERT_GT(sharedArea(textOf(stack, moved), textOf(alone, "AREA")), 50.0)
        << "the label must stand where the stack alone carries the value";
    PaintRecorder frame(800, 500);
    paintFrame(frame, records);
    EXPECT_EQ(textOf(frame, "AREA").transform, textOf(alone, "AREA").transform);
    for (double size : kSizes)
        EXPECT_LT(sharedArea(textOf(frame, QString::number(size)), textOf(frame, "AREA")), 1.0) << size;
    EXPECT_LT(largestSharedArea(frame.texts), 1.0);
}

TEST(OverlayTextSeparation, NoValueIsMovedOntoOneThatFindsNoPlace)
{
    // A size measured straight along the line of sight, listed after the
    // stack: its line shows as a point, so its value has nowhere to go along
    // it. It stands where the stack alone carries its value moved furthest.
    // That value must find another place, and the size's value stays where
    // its record puts it, clear: before, the value was carried onto it and
    // the two stayed on one another.
    std::vector<DimensionRecord> records = baselineStack();
    std::vector<const DimensionRecord*> pointers;
    for (const DimensionRecord& record : records)
        pointers.push_back(&record);
    const std::vector<gp_Vec> shifts
        = velto::separateOverlayValueTexts(pointers, axonometricCamera(), kUnitsPerPixel, 0.0);
    std::size_t furthest = 0;
    for (std::size_t i = 1; i < shifts.size(); ++i)
        if (shifts[i].Magnitude() > shifts[furthest].Magnitude())
            furthest = i;
    ASSERT_GT(shifts[furthest].Magnitude(), 0.0);
    const QString moved = QString::number(kSizes[furthest]);

    const gp_Pnt at = records[furthest].placement.textPosition.Translated(shifts[furthest]);
    const gp_Vec sight = gp_Vec(1, -1, 1).Normalized();
    DimensionRecord endOn = baselineSize(1, 0);
    endOn.id = QStringLiteral("endOn");
    endOn.style.valueOverride = QStringLiteral("SIGHT");
    endOn.measurementPoints = { at.Translated(-10.0 * sight), at.Translated(10.0 * sight) };
    endOn.placement.plane = gp_Pln(at, gp_Dir(1, 1, 0));
    endOn.placement.direction = gp_Dir(sight);
    endOn.placement.textPosition = at;
    records.push_back(endOn);

    PaintRecorder stack(800, 500);
    paintFrame(stack, std::vector<DimensionRecord>(records.begin(), records.begin() + 4));
    PaintRecorder alone(800, 500);
    ASSERT_NO_FATAL_FAILURE(paintEachAlone(alone, records));
    ASSERT_GT(sharedArea(textOf(stack, moved), textOf(alone, "SIGHT")), 50.0)
        << "the size must stand where the stack alone carries the value";
    PaintRecorder frame(800, 500);
    paintFrame(frame, records);
    EXPECT_EQ(textOf(frame, "SIGHT").transform, textOf(alone, "SIGHT").transform);
    for (double size : kSizes)
        EXPECT_LT(sharedArea(textOf(frame, QString::number(size)), textOf(frame, "SIGHT")), 1.0) << size;
    EXPECT_LT(largestSharedArea(frame.texts), 1.0);
}

TEST(OverlayTextSeparation, NoValueIsMovedOutOfTheView)
{
    // The picture slid left until the value carried furthest left would
    // start 2 pixels beyond the view's left edge: that value finds another
    // place, inside.
    const std::vector<DimensionRecord> records = baselineStack();
    PaintRecorder frame(800, 500);
    paintFrame(frame, records);
    PaintRecorder alone(800, 500);
    ASSERT_NO_FATAL_FAILURE(paintEachAlone(alone, records));
    double leftmost = 800.0;
    for (double size : kSizes) {
        const QString value = QString::number(size);
        if (textOf(frame, value).transform != textOf(alone, value).transform)
            leftmost = std::min(leftmost, textBox(textOf(frame, value)).boundingRect().left());
    }
    ASSERT_LT(leftmost, 800.0) << "the stack alone carries a value";
    const double slide = leftmost + 2.0;

    std::vector<const DimensionRecord*> pointers;
    for (const DimensionRecord& record : records)
        pointers.push_back(&record);
    const auto slid = axonometricCamera(slide);
    PaintRecorder slidFrame(800, 500);
    {
        QPainter painter(&slidFrame);
        velto::paintSeparatedOverlayRecords(painter, pointers, slid, kUnitsPerPixel, 0.0, {});
    }
    PaintRecorder slidAlone(800, 500);
    for (const DimensionRecord& record : records) {
        QPainter painter(&slidAlone);
        velto::paintSeparatedOverlayRecords(painter, { &record }, slid, kUnitsPerPixel, 0.0, {});
    }
    int moved = 0;
    for (double size : kSizes) {
        SCOPED_TRACE(size);
        const QString value = QString::number(size);
        const PaintRecorder::Text text = textOf(slidFrame, value);
        if (text.transform == textOf(slidAlone, value).transform)
            continue;
        ++moved;
        EXPECT_GE(textBox(text).boundingRect().left(), 0.0);
    }
    EXPECT_GT(moved, 0);
}

// ---- Seen from above: 0.5 units a pixel, the origin at (400, 200) ---------

using velto::test::planCamera;

// A size along x from `from` to `to`, its line and value at y = `lineY`.
DimensionRecord sizeAlongX(const QString& id, double from, double to, double lineY)
{
    DimensionRecord record = baselineSize(to - from, lineY);
    record.id = id;
    record.measurementPoints = { gp_Pnt(from, 0, 0), gp_Pnt(to, 0, 0) };
    record.placement.textPosition = gp_Pnt(0.5 * (from + to), lineY, 0);
    return record;
}

// Each record painted by the frame as it lays them out together, into a
// recorder of its own; seen from above unless another camera is given.
std::vector<std::unique_ptr<PaintRecorder>> paintedApart(const std::vector<DimensionRecord>& records,
    const std::shared_ptr<velto::CameraViewportProjection>& seenBy = planCamera(), double unitsPerPixel = 0.5)
{
    std::vector<const DimensionRecord*> pointers;
    for (const DimensionRecord& record : records)
        pointers.push_back(&record);
    const std::vector<velto::ValuePlace> places = velto::layOutOverlayValues(pointers, seenBy, unitsPerPixel, 0.0);
    std::vector<std::unique_ptr<PaintRecorder>> painted;
    for (std::size_t i = 0; i < records.size(); ++i) {
        painted.push_back(std::make_unique<PaintRecorder>(800, 500));
        QPainter painter(painted.back().get());
        velto::drawOverlayDimension(
            painter, records[i], seenBy, unitsPerPixel, 0.0, false, places[i].shift, nullptr, &places[i].breaks);
    }
    return painted;
}

// The box the ink of a painted text covers on screen.
QPolygonF inkOf(const PaintRecorder::Text& text)
{
    return text.transform.map(QPolygonF(QFontMetricsF(text.font).tightBoundingRect(text.text).translated(text.at)));
}

TEST(OverlayTextSeparation, NoLineRunsThroughTheTailsOfANotesLetters)
{
    // A note's "p" hangs below its baseline, where a value's digits never
    // reach. Where the note stands alone, a size's line is laid along its
    // text 2 pixels under the baseline (the tails reach about 4 pixels
    // down), and over the text's length: together, that line runs clear of
    // the tails, or is broken there.
    const DimensionRecord depth = note("note", "depth", gp_Pnt(-40, -40, 0), gp_Pnt(0, 0, 0));
    const auto alone = paintedApart({ depth });
    ASSERT_EQ(alone[0]->texts.size(), 1u);
    const PaintRecorder::Text text = alone[0]->texts[0];
    const QRectF ink = inkOf(text).boundingRect();
    const QPointF baseline = text.transform.map(text.at);
    ASSERT_GT(ink.bottom(), baseline.y() + 3.0) << "the fixture needs tails below the baseline";
    const double lineY = -(baseline.y() + 2.0 - 200.0) * 0.5;
    const double left = (ink.left() - 20.0 - 400.0) * 0.5;
    const double right = (ink.right() + 20.0 - 400.0) * 0.5;
    // Its value far to the side, out of the way.
    DimensionRecord size = sizeAlongX("size", left, right, lineY);
    size.measurementPoints = { gp_Pnt(left, lineY - 30.0, 0), gp_Pnt(right, lineY - 30.0, 0) };
    size.placement.textPosition = gp_Pnt(right + 40.0, lineY, 0);

    const auto together = paintedApart({ depth, size });
    ASSERT_EQ(together[0]->texts.size(), 1u);
    const QPolygonF tails = inkOf(together[0]->texts[0]);
    ASSERT_FALSE(together[1]->lines.empty());
    for (const PaintRecorder::Line& line : together[1]->lines)
        EXPECT_FALSE(velto::test::lineThrough(tails, line.line))
            << line.line.x1() << "," << line.line.y1() << " to " << line.line.x2() << "," << line.line.y2();
}

// Every straight piece an angle's record paints: its rays' lines and the
// chords of its arc.
std::vector<QLineF> paintedPieces(const PaintRecorder& recorder)
{
    std::vector<QLineF> pieces;
    for (const PaintRecorder::Line& line : recorder.lines)
        pieces.push_back(line.line);
    for (const PaintRecorder::Path& path : recorder.paths)
        for (int k = 1; k < path.path.elementCount(); ++k)
            pieces.emplace_back(QPointF(path.path.elementAt(k - 1)), QPointF(path.path.elementAt(k)));
    return pieces;
}

TEST(OverlayTextSeparation, AnAnglesRayAndArcAreBrokenAtAValueThatStays)
{
    // An angle of 90 degrees at the origin, its rays along +x and +y, its
    // value on the bisector; an area's label (which never moves, nor does
    // the angle's value) stands on the x ray's line, and another on its
    // arc. Alone, the angle's lines run through both labels' ink; together
    // they are broken there.
    DimensionRecord angle;
    angle.id = QStringLiteral("angle");
    angle.type = DimensionKind::Angle;
    angle.style.textHeightPixels = kTextPixels;
    angle.modelValue = 90.0;
    angle.placement.hasPlane = true;
    angle.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    angle.placement.hasTextPosition = true;
    angle.placement.textPosition = gp_Pnt(60, 60, 0);
    for (const gp_Pnt& end : { gp_Pnt(100, 0, 0), gp_Pnt(0, 100, 0) }) {
        velto::GeometryReference edge;
        edge.shape = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), end);
        angle.references.push_back(edge);
    }
    velto::AngleDimensionLayout layout;
    double scale = 1.0;
    ASSERT_TRUE(velto::overlayAngleLayout(angle, 0.5, 0.0, layout, scale));
    const auto label = [](const QString& id, const gp_Pnt& at) {
        DimensionRecord area;
        area.id = id;
        area.type = DimensionKind::FaceArea;
        area.style.textHeightPixels = kTextPixels;
        area.style.valueOverride = id.toUpper();
        area.measurementPoints = { at };
        area.placement.hasPlane = true;
        area.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
        area.placement.hasTextPosition = true;
        // Its baseline 7 pixels below the point, so that a line through
        // the point runs through its characters.
        area.placement.textPosition = at.Translated(gp_Vec(0, -3.5, 0));
        return area;
    };
    const double middle = 0.5 * (layout.drawnArcFrom + layout.drawnArcTo);
    const DimensionRecord onRay
        = label(QStringLiteral("ray"), gp_Pnt(0.5 * gp_Vec(layout.vertex, layout.extensionEnd1).Magnitude(), 0, 0));
    const DimensionRecord onArc = label(QStringLiteral("arc"), velto::arcPoint(layout, 0.5 * middle));

    const auto alone = paintedApart({ angle });
    const auto together = paintedApart({ angle, onRay, onArc });
    for (std::size_t k : { std::size_t(1), std::size_t(2) }) {
        ASSERT_EQ(together[k]->texts.size(), 1u);
        const QPolygonF ink = inkOf(together[k]->texts[0]);
        SCOPED_TRACE(together[k]->texts[0].text.toStdString());
        const std::vector<QLineF> before = paintedPieces(*alone[0]);
        ASSERT_TRUE(std::any_of(before.begin(), before.end(), [&](const QLineF& line) {
            return velto::test::lineThrough(ink, line);
        })) << "the fixture needs the angle's line through the label";
        for (const QLineF& line : paintedPieces(*together[0]))
            EXPECT_FALSE(velto::test::lineThrough(ink, line))
                << line.x1() << "," << line.y1() << " to " << line.x2() << "," << line.y2();
    }
    EXPECT_EQ(together[0]->texts.size(), 1u) << "the angle's value is still drawn";
}

// Whether two painted lines run side by side nearer than `apart`: parallel,
// sharing more than a pixel of their length.
bool sideBySide(const QLineF& a, const QLineF& b, double apart)
{
    const double length = a.length();
    if (length < 2.0 || b.length() < 2.0)
        return false;
    const QPointF u = (a.p2() - a.p1()) / length;
    const QPointF d = b.p2() - b.p1();
    if (std::abs(u.x() * d.y() - u.y() * d.x()) > 0.02 * b.length())
        return false;
    const double b0 = QPointF::dotProduct(b.p1() - a.p1(), u);
    const double b1 = QPointF::dotProduct(b.p2() - a.p1(), u);
    if (std::min(length, std::max(b0, b1)) - std::max(0.0, std::min(b0, b1)) <= 1.0)
        return false;
    const QPointF off = b.p1() - a.p1();
    return std::abs(u.x() * off.y() - u.y() * off.x()) < apart;
}

TEST(OverlayTextSeparation, AShortSizesValueIsNotCarriedAlongItsNeighboursLine)
{
    // Two sizes in one chain along y = 10: from 0 to 180 (pixels 400 to
    // 760) and on to 190 (760 to 780), at the view's right edge. The short
    // size's value is wider than its line: past its right end it would
    // leave the view, past its left end its line, run on out to it, would
    // lie on the long size's line, the two values on one line read as one
    // number. Wherever it goes, no line of the short size runs along the
    // long one's nearer than a text height and the least gap.
    const std::vector<DimensionRecord> chain = { sizeAlongX("long", 0, 180, 10), sizeAlongX("short", 180, 190, 10) };
    const auto painted = paintedApart(chain);
    ASSERT_EQ(painted[0]->texts.size(), 1u);
    ASSERT_EQ(painted[1]->texts.size(), 1u);
    const double pitch = 1.3 * kTextPixels;
    // The lines along the sizes' direction: the dimension lines, and a
    // line run on out to a value.
    const auto alongX = [](const QLineF& line) { return std::abs(line.dy()) < 0.02 * line.length(); };
    for (const PaintRecorder::Line& a : painted[0]->lines)
        for (const PaintRecorder::Line& b : painted[1]->lines)
            EXPECT_FALSE(alongX(a.line) && alongX(b.line) && sideBySide(a.line, b.line, pitch - 1.0))
                << b.line.x1() << "," << b.line.y1() << " to " << b.line.x2() << "," << b.line.y2();
    const QRectF shortValue = inkOf(painted[1]->texts[0]).boundingRect();
    EXPECT_LE(shortValue.right(), 800.0) << "inside the view";
}

TEST(OverlayTextSeparation, SlantedLinesStackedOutArePartedWhereTheyStand)
{
    // Seen from the axonometric eye, a size's line along x taken out (to
    // -y) slides along itself on screen, towards smaller x. Three sizes on
    // the block's bottom face, out of it: from 0 to 40 with lines at
    // y = -10 and -11, one over the other (the second is taken out a pitch),
    // and from -20 to 2 at y = -21, which on screen ends short of them where
    // they stand, but reaches 10 pixels along the second once it has slid
    // out, 10 pixels beside it. Every pair
    // of lines sharing a stretch stands a text height and the gap apart.
    const std::vector<DimensionRecord> records
        = { sizeAlongX("inner", 0, 40, -10), sizeAlongX("outer", 0, 40, -11), sizeAlongX("short", -20, 2, -21) };
    const auto painted = paintedApart(records, axonometricCamera(), kUnitsPerPixel);
    // The lines along the sizes' direction on screen.
    const auto camera = axonometricCamera();
    const QPointF x = camera->projectToPixelF(gp_Pnt(1, 0, 0)) - camera->projectToPixelF(gp_Pnt(0, 0, 0));
    const auto alongX = [&x](const QLineF& line) {
        return std::abs(line.dx() * x.y() - line.dy() * x.x()) < 0.02 * line.length() * std::hypot(x.x(), x.y());
    };
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(kTextPixels));
    const double height = QFontMetricsF(font).ascent() + QFontMetricsF(font).descent();
    for (std::size_t i = 0; i < painted.size(); ++i)
        for (std::size_t j = i + 1; j < painted.size(); ++j)
            for (const PaintRecorder::Line& a : painted[i]->lines)
                for (const PaintRecorder::Line& b : painted[j]->lines)
                    EXPECT_FALSE(alongX(a.line) && alongX(b.line) && sideBySide(a.line, b.line, 1.3 * height - 1.0))
                        << records[i].id.toStdString() << " and " << records[j].id.toStdString();
}

} // namespace
