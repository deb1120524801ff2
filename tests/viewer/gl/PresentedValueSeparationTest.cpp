// Values the kernel draws (on a display without a compositing manager, where
// the viewer has no overlay) stand clear of one another once the view
// settles: a stack of short baseline sizes in front of a 20 x 10 x 5 block,
// from its corner to x = 60p, 54p, 48p and 42p (p the model length of a
// pixel), their dimension lines 8p apart, 20 pixel texts about 40 pixels
// wide, seen in the axonometric view. Each text alone is centred on its
// line, so neighbours are 3 pixels apart along the lines and a few across:
// on one another, with little room left between the lines' ends.
//
// The same values are highlighted where they are drawn when the cursor rests
// on one and the view moves it, are laid out the same by two fits of one
// view, and a click in a value's text takes it even where another's line
// runs through it; values that merely touch are parted.
#include "viewer/OcctViewerWidget.h"

#include "presentation/DimensionPresenter.h"

#include "tests/viewer/ScreenOverlap.h"
#include "tests/viewer/gl/ShownValueBoxes.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPolygonF>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <AIS_Shape.hxx>
#include <AIS_TextLabel.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Graphic3d_Camera.hxx>
#include <Prs3d_TextAspect.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <V3d_TypeOfOrientation.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kTextPixels = 20.0;

velto::DimensionRecord baselineSize(int index, double pixel)
{
    const double length = pixel * (60.0 - 6.0 * index);
    velto::DimensionRecord record;
    record.id = QStringLiteral("size%1").arg(index);
    record.type = velto::DimensionKind::PointDistance;
    record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(length, 0, 0) };
    record.references = { velto::GeometryReference::fromPoint(gp_Pnt(0, 0, 0), "V1"),
        velto::GeometryReference::fromPoint(gp_Pnt(length, 0, 0), "V2") };
    record.modelValue = length;
    record.precision = 3;
    record.style.textHeightPixels = kTextPixels;
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    record.placement.hasDirection = true;
    record.placement.direction = gp_Dir(1, 0, 0);
    record.placement.hasTextPosition = true;
    record.placement.textPosition = gp_Pnt(0.5 * length, -pixel * (20.0 + 8.0 * index), 0);
    return record;
}

// A size in the plane z = from.z from `from` to `to`, measured along
// `direction`, its value text at `text`, reading `value`.
velto::DimensionRecord sizeBetween(
    const QString& id, const gp_Pnt& from, const gp_Pnt& to, const gp_Dir& direction, const gp_Pnt& text, double value)
{
    velto::DimensionRecord record = baselineSize(0, 1.0);
    record.id = id;
    record.measurementPoints = { from, to };
    record.references
        = { velto::GeometryReference::fromPoint(from, "V1"), velto::GeometryReference::fromPoint(to, "V2") };
    record.modelValue = value;
    record.precision = 1;
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, from.Z()), gp_Dir(0, 0, 1));
    record.placement.direction = direction;
    record.placement.textPosition = text;
    return record;
}

struct ShownValue {
    gp_Pnt at;
    double widthPixels = 0.0;
    QPolygonF box; // on screen
};

// Where the presenter shows each value laid into its plane and the box it
// covers on screen: the label's font at the label's pixel height (a drawing
// scale sizes it), laid into the label's plane over its anchor as the label
// is justified, one pixel of text a model pixel long. A label turned to
// face the viewer (its plane seen edge-on, until the view settles after a
// turn) is left out.
std::map<QString, ShownValue> shownValues(const OcctViewerWidget& widget)
{
    std::map<QString, ShownValue> shown;
    const double pixel = widget.worldUnitsPerPixel();
    for (const velto::DimensionPresenter::Entry& entry : widget.presenter()->entries()) {
        const Handle(AIS_TextLabel) label = Handle(AIS_TextLabel)::DownCast(entry.object);
        if (label.IsNull() || !label->HasOrientation3D())
            continue;
        const double height = label->Attributes()->TextAspect()->Height();
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(height))));
        const QFontMetricsF metrics(font);
        const double k = height / font.pixelSize();
        const QString text = QString::fromUtf8(TCollection_AsciiString(label->Text()).ToCString());
        ShownValue value;
        value.at = label->Position();
        value.widthPixels = k * metrics.horizontalAdvance(text);
        const gp_Vec x = gp_Vec(label->Orientation3D().XDirection()) * pixel;
        const gp_Vec y = gp_Vec(label->Orientation3D().YDirection()) * pixel;
        // From the anchor as the label is justified: centred, or starting
        // or ending there.
        const Graphic3d_HorizontalTextAlignment justified
            = label->Attributes()->TextAspect()->HorizontalJustification();
        const double from = justified == Graphic3d_HTA_LEFT ? 0.0
            : justified == Graphic3d_HTA_RIGHT              ? -value.widthPixels
                                                            : -0.5 * value.widthPixels;
        const double to = from + value.widthPixels;
        const double tall = k * (metrics.ascent() + metrics.descent());
        for (const gp_Pnt& corner : { value.at.Translated(from * x), value.at.Translated(to * x),
                 value.at.Translated(to * x + tall * y), value.at.Translated(from * x + tall * y) })
            value.box << widget.projectToPixelF(corner);
        shown[entry.id] = value;
    }
    return shown;
}

double largestSharedArea(const std::map<QString, ShownValue>& values)
{
    double largest = 0.0;
    for (auto a = values.begin(); a != values.end(); ++a)
        for (auto b = std::next(a); b != values.end(); ++b)
            largest = std::max(largest, velto::test::sharedArea(a->second.box, b->second.box));
    return largest;
}

// Lets the view settle until the values stand apart, at most `milliseconds`.
// Lets the view settle until every value lies in its plane and they stand
// apart, at most `milliseconds`; the largest area two of them share.
double settleUntilApart(const OcctViewerWidget& widget, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    const auto settled = [&widget](double& shared) {
        const std::map<QString, ShownValue> values = shownValues(widget);
        shared = largestSharedArea(values);
        return values.size() == widget.presenter()->entries().size() && shared < 1.0;
    };
    double shared = 0.0;
    while (!settled(shared) && timer.elapsed() < milliseconds)
        QTest::qWait(50);
    return shared;
}

// The y of a size's dimension line: the longest edge of its line work along
// x.
double dimensionLineY(const velto::DimensionPresenter::Entry& entry)
{
    const Handle(AIS_Shape) lines = Handle(AIS_Shape)::DownCast(entry.linearObjects.at(0));
    double longest = -1.0;
    double y = 0.0;
    for (TopExp_Explorer edges(lines->Shape(), TopAbs_EDGE); edges.More(); edges.Next()) {
        TopoDS_Vertex first;
        TopoDS_Vertex last;
        TopExp::Vertices(TopoDS::Edge(edges.Current()), first, last);
        const gp_Pnt a = BRep_Tool::Pnt(first);
        const gp_Pnt b = BRep_Tool::Pnt(last);
        if (std::abs(a.Y() - b.Y()) < 1e-9 && std::abs(a.Z() - b.Z()) < 1e-9 && a.Distance(b) > longest) {
            longest = a.Distance(b);
            y = a.Y();
        }
    }
    return y;
}

// The x range the line work of a size's entry covers.
std::pair<double, double> lineWorkAlongX(const velto::DimensionPresenter::Entry& entry)
{
    const Handle(AIS_Shape) lines = Handle(AIS_Shape)::DownCast(entry.linearObjects.at(0));
    Bnd_Box box;
    BRepBndLib::Add(lines->Shape(), box);
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    return { x0, x1 };
}

TEST(PresentedValueSeparation, StackedValuesStandApartOnTheirOwnLinesOnceTheViewSettles)
{
    auto widget = velto::test::shownViewer();
    widget->resize(800, 500);
    velto::test::settle();
    if (widget->annotationOverlay() != nullptr)
        GTEST_SKIP() << "a compositing manager runs: the overlay, not the kernel, draws these values";
    QTemporaryDir dir;
    ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
    widget->setAxonometricView();
    velto::test::settle();
    const double pixel = widget->worldUnitsPerPixel();
    ASSERT_GT(pixel, 0.0);

    std::vector<velto::DimensionRecord> records;
    for (int i = 0; i < 4; ++i)
        records.push_back(baselineSize(i, pixel));
    velto::DimensionStyle style = widget->dimensionStyle();
    style.textHeightPixels = kTextPixels;
    QString refused;
    ASSERT_TRUE(widget->setDimensionRecords(std::move(records), style, &refused)) << refused.toStdString();
    ASSERT_EQ(widget->presenter()->entries().size(), 4u);
    // Fitted again, the view makes room for the stack.
    widget->setAxonometricView();
    // Shown at once where the records put them, before the view settles.
    const std::map<QString, ShownValue> before = shownValues(*widget);
    ASSERT_EQ(before.size(), 4u) << "every value lies in its plane";
    ASSERT_GT(largestSharedArea(before), 50.0) << "the fixture stacks the values on one another";

    EXPECT_LT(settleUntilApart(*widget, 5000), 1.0);
    const std::map<QString, ShownValue> after = shownValues(*widget);
    ASSERT_EQ(after.size(), 4u);
    // The lines stood 8 pixels apart, less than a value is tall: each but the
    // first, nearest the block, is taken out, away from the block (to
    // smaller y: the block lies at y >= 0), until it stands at least a text
    // height and the least gap (1.3 of the value's height on screen) from the
    // one inside it. Each value stays on its own line, as far above it as
    // before, and one carried past an end has its line drawn out under it.
    const QPointF origin = widget->projectToPixelF(gp_Pnt(0, 0, 0));
    const QPointF u = widget->projectToPixelF(gp_Pnt(1, 0, 0)) - origin;
    const QPointF n = QPointF(-u.y(), u.x()) / std::hypot(u.x(), u.y());
    std::vector<double> across; // pixels along n, per line
    for (int i = 0; i < 4; ++i) {
        const QString id = QStringLiteral("size%1").arg(i);
        SCOPED_TRACE(id.toStdString());
        const velto::DimensionPresenter::Entry* entry = widget->presenter()->findEntry(id);
        ASSERT_NE(entry, nullptr);
        const double home = -pixel * (20.0 + 8.0 * i);
        const double y = dimensionLineY(*entry);
        if (i == 0)
            EXPECT_NEAR(y, home, 1e-6 * pixel) << "the line nearest the block stays";
        else
            EXPECT_LT(y, home - 0.5 * pixel) << "the line is taken out away from the block";
        const gp_Pnt& was = before.at(id).at;
        const gp_Pnt& is = after.at(id).at;
        EXPECT_NEAR(is.Y() - y, was.Y() - home, 1e-6 * pixel) << "its value goes with it";
        EXPECT_NEAR(is.Z(), was.Z(), 1e-9);
        across.push_back(QPointF::dotProduct(widget->projectToPixelF(gp_Pnt(0, y, 0)) - origin, n));
        const double length = entry->linearRecord.modelValue;
        const double half = 0.5 * after.at(id).widthPixels * pixel;
        const auto [from, to] = lineWorkAlongX(*entry);
        if (is.X() + half > length)
            EXPECT_GE(to, is.X() + 0.8 * half);
        if (is.X() - half < 0.0)
            EXPECT_LE(from, is.X() - 0.8 * half);
    }
    ASSERT_EQ(across.size(), 4u);
    const QPolygonF& firstBox = after.at(QStringLiteral("size0")).box;
    double low = 1e9;
    double high = -1e9;
    for (const QPointF& corner : firstBox) {
        low = std::min(low, QPointF::dotProduct(corner, n));
        high = std::max(high, QPointF::dotProduct(corner, n));
    }
    for (std::size_t i = 1; i < across.size(); ++i)
        EXPECT_GE(std::abs(across[i] - across[i - 1]), 1.3 * (high - low) - 0.5) << "lines " << i - 1 << " and " << i;

    // A click on a moved value takes it, where it is drawn.
    QString farthest;
    double farthestPixels = 0.0;
    for (const auto& [id, value] : after) {
        const double pixels = value.at.Distance(before.at(id).at) / pixel;
        if (pixels > farthestPixels) {
            farthestPixels = pixels;
            farthest = id;
        }
    }
    ASSERT_GT(farthestPixels, 30.0) << "the fixture moves a value further than a click reaches";
    const QPolygonF& box = after.at(farthest).box;
    const QPointF centre = (box[0] + box[1] + box[2] + box[3]) / 4.0;
    // The click opens the dimension's menu; it is closed once it is seen.
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::None);
    std::vector<QString> selectedWithMenu;
    EXPECT_TRUE(velto::test::closeMenuOpenedBy(
        [&] {
            QTest::mouseMove(widget.get(), centre.toPoint());
            QTest::mouseClick(widget.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
            velto::test::settle();
        },
        [&](QMenu&) { selectedWithMenu = widget->selectedDimensions(); }));
    EXPECT_EQ(selectedWithMenu, std::vector<QString>({ farthest }));

    // VELTO_VIEWER_IMAGES=<dir> keeps an image of them for a person to look at.
    const QString keep = qEnvironmentVariable("VELTO_VIEWER_IMAGES");
    if (!keep.isEmpty()) {
        QString error;
        EXPECT_TRUE(widget->saveViewImage(keep + "/presented-values-apart.png", error)) << error.toStdString();
    }

    // Seen along the lines nothing can move along them, so the values go
    // back where their records put them; turned back, they part again.
    widget->setViewOrientation(V3d_Xpos);
    QTest::qWait(400);
    for (const velto::DimensionPresenter::Entry& entry : widget->presenter()->entries())
        ASSERT_EQ(entry.textShift.Magnitude(), 0.0) << entry.id.toStdString();
    widget->setAxonometricView();
    EXPECT_LT(settleUntilApart(*widget, 5000), 1.0);

    // Cleared while a turn is still to be settled: nothing is left to move.
    widget->setViewOrientation(V3d_Xpos);
    widget->clearDimensions();
    QTest::qWait(400);
    EXPECT_TRUE(widget->presenter()->entries().empty());
}

// ---- Drawn, highlighted and clicked in one place, laid out the same ---------

// The widget's pixels as the X server shows them.
QImage screenOf(const OcctViewerWidget& widget)
{
    widget.view3d()->Redraw();
    velto::test::settle();
    const QPoint at = widget.mapToGlobal(QPoint(0, 0));
    return widget.screen()->grabWindow(0, at.x(), at.y(), widget.width(), widget.height()).toImage();
}

// Pixels of the context's hover highlight (cyan; the values are gold, the
// part grey, the background dark blue-grey), counted inside `box` (grown by
// 3 pixels) and elsewhere.
struct HighlightPixels {
    int inside = 0;
    int outside = 0;
};

HighlightPixels highlightPixels(const QImage& image, const QPolygonF& box, const std::map<QString, ShownValue>& values)
{
    const auto near = [](const QPolygonF& polygon, const QPointF& p) {
        if (polygon.containsPoint(p, Qt::OddEvenFill))
            return true;
        for (int i = 0; i < polygon.size(); ++i) {
            const QLineF edge(polygon[i], polygon[(i + 1) % polygon.size()]);
            const QPointF d = edge.p2() - edge.p1();
            const double length2 = QPointF::dotProduct(d, d);
            const double t
                = length2 > 0.0 ? std::clamp(QPointF::dotProduct(p - edge.p1(), d) / length2, 0.0, 1.0) : 0.0;
            if (QLineF(edge.p1() + t * d, p).length() <= 3.0)
                return true;
        }
        return false;
    };
    HighlightPixels counted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (!(c.red() < 110 && c.green() > 150 && c.blue() > 150))
                continue;
            const QPointF p(x + 0.5, y + 0.5);
            if (near(box, p)) {
                ++counted.inside;
                continue;
            }
            // A highlight over another value drawn there now is not a copy
            // left behind.
            bool onValue = false;
            for (const auto& [id, value] : values)
                onValue = onValue || near(value.box, p);
            if (!onValue)
                ++counted.outside;
        }
    }
    return counted;
}

QPointF centreOf(const QPolygonF& box)
{
    return (box[0] + box[1] + box[2] + box[3]) / 4.0;
}

// A move without a button held to `at`. QTest would warp the X pointer for
// it, which arrives whenever the server gets to it; the event itself is
// sent, as the toolkit delivers it.
void hoverAt(OcctViewerWidget& widget, const QPoint& at)
{
    QMouseEvent move(
        QEvent::MouseMove, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    velto::test::settle();
}

// One notch of the wheel over the view at `at`, as the mouse sends it.
void wheelNotch(OcctViewerWidget& widget, const QPoint& at, int notches)
{
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

// The stack of the test above in a window of its own, parted once the view
// has settled; null (with the test skipped or failed) when it cannot be.
std::unique_ptr<OcctViewerWidget> partedStack(
    QTemporaryDir& dir, V3d_TypeOfOrientation orientation, const std::vector<velto::DimensionRecord>& more = {})
{
    auto widget = velto::test::shownViewer();
    widget->resize(800, 500);
    velto::test::settle();
    if (widget->annotationOverlay() != nullptr)
        return nullptr;
    if (!velto::test::displayBlock(*widget, dir.filePath("block.step")))
        return nullptr;
    widget->setViewOrientation(orientation);
    velto::test::settle();
    const double pixel = widget->worldUnitsPerPixel();
    std::vector<velto::DimensionRecord> records;
    for (int i = 0; i < 4; ++i)
        records.push_back(baselineSize(i, pixel));
    records.insert(records.end(), more.begin(), more.end());
    velto::DimensionStyle style = widget->dimensionStyle();
    style.textHeightPixels = kTextPixels;
    if (!widget->setDimensionRecords(std::move(records), style, nullptr))
        return nullptr;
    if (settleUntilApart(*widget, 5000) >= 1.0)
        return nullptr;
    return widget;
}

// Waits until the values are parted and their places settled.
void settleLayout(const OcctViewerWidget& widget)
{
    settleUntilApart(widget, 5000);
    QTest::qWait(2 * velto::DimensionPresenter::kRestyleSettleMs + 100);
    settleUntilApart(widget, 5000);
}

// A drag with the right button, which turns the view.
void turnByDrag(OcctViewerWidget& widget, const QPoint& from, const QPoint& to)
{
    const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
        velto::test::settle();
    };
    send(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    for (int i = 1; i <= 4; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
}

TEST(PresentedValueSeparation, TheHoverHighlightOfAValueStandsWhereTheValueIsDrawn)
{
    QTemporaryDir dir;
    auto widget = partedStack(dir, V3d_XposYnegZpos);
    if (!widget)
        GTEST_SKIP() << "a compositing manager runs, or the stack cannot be shown";
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::None);
    // The value moved furthest.
    QString id;
    double furthest = 0.0;
    for (const velto::DimensionPresenter::Entry& entry : widget->presenter()->entries()) {
        if (entry.textShift.Magnitude() > furthest) {
            furthest = entry.textShift.Magnitude();
            id = entry.id;
        }
    }
    ASSERT_GT(furthest, 0.0);
    const QPolygonF moved = shownValues(*widget).at(id).box;

    // The cursor rests on it: the context highlights it, over it.
    hoverAt(*widget, centreOf(moved).toPoint());
    ASSERT_TRUE(widget->interactiveContext()->HasDetected());
    ASSERT_EQ(widget->presenter()->dimensionIdForObject(widget->interactiveContext()->DetectedInteractive()), id);
    const HighlightPixels resting = highlightPixels(screenOf(*widget), moved, {});
    EXPECT_GT(resting.inside, 20) << "the hover highlight is drawn over the value";
    EXPECT_EQ(resting.outside, 0);

    // The view is turned a little with the right button: once it settles the
    // values are parted again for the new camera, and the one highlighted
    // stands elsewhere on its line. No highlighted copy stays where it stood.
    const gp_Vec before = widget->presenter()->findEntry(id)->textShift;
    turnByDrag(*widget, QPoint(760, 40), QPoint(730, 70));
    settleLayout(*widget);
    const gp_Vec after = widget->presenter()->findEntry(id)->textShift;
    ASSERT_GT((after - before).Magnitude() / widget->worldUnitsPerPixel(), 10.0)
        << "the turn moves the value along its line";
    const std::map<QString, ShownValue> now = shownValues(*widget);
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(highlightPixels(screenOf(*widget), now.at(id).box, now).outside, 0)
        << "a highlighted copy is left where the value stood";

    // The cursor goes to the value where it is drawn now: the highlight is
    // there, and nowhere else.
    hoverAt(*widget, centreOf(now.at(id).box).toPoint());
    const HighlightPixels followed = highlightPixels(screenOf(*widget), now.at(id).box, now);
    EXPECT_GT(followed.inside, 20);
    EXPECT_EQ(followed.outside, 0);
}

// The camera and where each value stands: what two fits of one view must
// agree on.
struct Layout {
    double scale = 0.0;
    gp_Pnt eye;
    std::map<QString, gp_Vec> shifts;
    std::map<QString, gp_Pnt> labels;
};

Layout layoutOf(const OcctViewerWidget& widget)
{
    Layout layout;
    const Handle(Graphic3d_Camera)& camera = widget.view3d()->Camera();
    layout.scale = camera->Scale();
    layout.eye = camera->Center();
    for (const velto::DimensionPresenter::Entry& entry : widget.presenter()->entries()) {
        layout.shifts[entry.id] = entry.textShift;
        const Handle(AIS_TextLabel) label = Handle(AIS_TextLabel)::DownCast(entry.object);
        if (!label.IsNull())
            layout.labels[entry.id] = label->Position();
    }
    return layout;
}

void expectSameLayout(const Layout& a, const Layout& b, double pixel)
{
    EXPECT_NEAR(a.scale, b.scale, 1e-9 * a.scale);
    EXPECT_LT(a.eye.Distance(b.eye), 1e-6 * pixel);
    ASSERT_EQ(a.shifts.size(), b.shifts.size());
    for (const auto& [id, shift] : a.shifts) {
        EXPECT_LT((shift - b.shifts.at(id)).Magnitude(), 1e-6 * pixel) << id.toStdString();
        EXPECT_LT(a.labels.at(id).Distance(b.labels.at(id)), 1e-6 * pixel) << id.toStdString();
    }
}

TEST(PresentedValueSeparation, OneViewFittedTwiceLaysItsValuesOutTheSame)
{
    // A note on the block's right edge whose text runs on past it: what the
    // dimensions measure fits the view, their texts need more room.
    velto::DimensionRecord note = baselineSize(0, 1.0);
    note.id = QStringLiteral("note");
    note.type = velto::DimensionKind::Leader;
    note.style.valueOverride = QStringLiteral("A NOTE RUNNING ON PAST THE EDGE");
    note.measurementPoints = { gp_Pnt(15, 5, 5) };
    note.references.clear();
    note.placement.plane = gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1));
    note.placement.hasDirection = false;
    note.placement.textPosition = gp_Pnt(20, 5, 5);
    QTemporaryDir dir;
    auto widget = partedStack(dir, V3d_XposYnegZpos, { note });
    if (!widget)
        GTEST_SKIP() << "a compositing manager runs, or the stack cannot be shown";
    ASSERT_TRUE(std::any_of(widget->presenter()->entries().begin(), widget->presenter()->entries().end(),
        [](const velto::DimensionPresenter::Entry& entry) { return entry.textShift.Magnitude() > 0.0; }));
    // Top, as its button sets it, from the axonometric view.
    widget->setViewOrientation(V3d_Zpos);
    settleLayout(*widget);
    const Layout first = layoutOf(*widget);
    const double pixel = widget->worldUnitsPerPixel();
    // The frame holds the values, not only what they measure.
    ASSERT_EQ(shownValues(*widget).size(), 5u);
    for (const auto& [id, value] : shownValues(*widget))
        for (const QPointF& corner : value.box)
            EXPECT_TRUE(QRectF(widget->rect()).contains(corner))
                << id.toStdString() << " at " << corner.x() << ", " << corner.y();

    // Turned and zoomed with the mouse, the values laid out for that camera,
    // then Top again: the same camera, the values in the same places.
    turnByDrag(*widget, QPoint(720, 60), QPoint(640, 120));
    wheelNotch(*widget, QPoint(400, 250), 2);
    settleLayout(*widget);
    widget->setViewOrientation(V3d_Zpos);
    settleLayout(*widget);
    const Layout second = layoutOf(*widget);
    expectSameLayout(first, second, pixel);

    // And Top once more, from Top.
    widget->setViewOrientation(V3d_Zpos);
    settleLayout(*widget);
    expectSameLayout(first, layoutOf(*widget), pixel);
}

// Opens the menu a left click on `at` opens and gives the dimensions it
// selected; empty when none opened.
std::vector<QString> selectedByClick(OcctViewerWidget& widget, const QPointF& at)
{
    std::vector<QString> selected;
    velto::test::closeMenuOpenedBy(
        [&] {
            QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at.toPoint());
            velto::test::settle();
        },
        [&](QMenu&) { selected = widget.selectedDimensions(); });
    return selected;
}

TEST(PresentedValueSeparation, AValueAnotherLineWouldCrossIsMovedClearOfItAndAClickInItTakesIt)
{
    QTemporaryDir dir;
    auto widget = velto::test::shownViewer();
    widget->resize(900, 700);
    velto::test::settle();
    if (widget->annotationOverlay() != nullptr)
        GTEST_SKIP() << "a compositing manager runs: the overlay, not the kernel, draws these values";
    ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
    widget->setViewOrientation(V3d_Zpos);
    velto::test::settle();
    const double p = widget->worldUnitsPerPixel();
    ASSERT_GT(p, 0.0);
    // On the block's top face, over its middle (10, 5, 5): "498.5" along x,
    // its text in the middle of its line, 80 pixels above the middle;
    // "241.3" along y, its dimension line at x = 10 running down through the
    // first value's text, its own text 300 pixels further down.
    const auto at = [p](double x, double y) { return gp_Pnt(10.0 + x * p, 5.0 + y * p, 5.0); };
    std::vector<velto::DimensionRecord> records {
        sizeBetween(QStringLiteral("across"), at(-120, 0), at(120, 0), gp_Dir(1, 0, 0), at(0, 80), 498.5),
        sizeBetween(QStringLiteral("down"), at(0, 200), at(0, -320), gp_Dir(0, 1, 0), at(0, -220), 241.3),
    };
    velto::DimensionStyle style = widget->dimensionStyle();
    style.textHeightPixels = kTextPixels;
    ASSERT_TRUE(widget->setDimensionRecords(std::move(records), style, nullptr));
    QTest::qWait(2 * velto::DimensionPresenter::kRestyleSettleMs + 100);
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::None);
    const std::map<QString, ShownValue> shown = shownValues(*widget);
    ASSERT_EQ(shown.size(), 2u);
    // The second dimension's line would strike the first value through: the
    // first, which has room along its own line, moves along it (x only) clear
    // of the line, and the second stays.
    const QPointF across = centreOf(shown.at(QStringLiteral("across")).box);
    const gp_Vec moved = widget->presenter()->findEntry(QStringLiteral("across"))->textShift;
    EXPECT_GT(std::abs(moved.X()), 0.0);
    EXPECT_EQ(moved.Y(), 0.0);
    EXPECT_EQ(moved.Z(), 0.0);
    EXPECT_EQ(widget->presenter()->findEntry(QStringLiteral("down"))->textShift.Magnitude(), 0.0);
    const std::map<QString, std::vector<QLineF>> lines = velto::test::shownDimensionLines(*widget);
    for (const QLineF& line : lines.at(QStringLiteral("down")))
        EXPECT_GT(velto::test::lineGap(line, shown.at(QStringLiteral("across")).box), 0.0);
    EXPECT_EQ(selectedByClick(*widget, across), std::vector<QString>({ QStringLiteral("across") }));
    // A click a little off its middle, still in its text.
    const QPointF upper = across + 0.3 * (shown.at(QStringLiteral("across")).box[3] - shown.at("across").box[0]);
    EXPECT_EQ(selectedByClick(*widget, upper), std::vector<QString>({ QStringLiteral("across") }));
    // The other's own text, and its line away from any text, take it.
    EXPECT_EQ(selectedByClick(*widget, centreOf(shown.at(QStringLiteral("down")).box)),
        std::vector<QString>({ QStringLiteral("down") }));
    EXPECT_EQ(selectedByClick(*widget, lines.at(QStringLiteral("down")).front().pointAt(0.5)),
        std::vector<QString>({ QStringLiteral("down") }));
}

// Two sizes of one span by the block seen from the top, one line above the
// other (a stack): their texts stand one over the other, as far apart as the
// lines less a text height. Lines nearer than a text height and the least
// gap are parted, the outer one taken out away from the geometry they
// measure, and the values with them; lines a lane pitch apart stay.
TEST(PresentedValueSeparation, ValuesThatTouchArePartedAndOnesAGapApartStay)
{
    QTemporaryDir dir;
    auto widget = velto::test::shownViewer();
    widget->resize(800, 500);
    velto::test::settle();
    if (widget->annotationOverlay() != nullptr)
        GTEST_SKIP() << "a compositing manager runs: the overlay, not the kernel, draws these values";
    ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
    widget->setViewOrientation(V3d_Zpos);
    velto::test::settle();
    const double p = widget->worldUnitsPerPixel();
    velto::DimensionStyle style = widget->dimensionStyle();
    style.textHeightPixels = kTextPixels;
    // Both measure from x = -150 to 150 pixels, 150 pixels below the block's
    // middle; "outer" has its line 200 pixels above that, "inner" `spacing`
    // nearer. The text height is the label's, measured in its font.
    const auto at = [p](double x, double y) { return gp_Pnt(10.0 + x * p, 5.0 + y * p, 5.0); };
    const auto pair = [&](double spacing) {
        return std::vector<velto::DimensionRecord> {
            sizeBetween(QStringLiteral("outer"), at(-150, -150), at(150, -150), gp_Dir(1, 0, 0), at(0, 50), 160.0),
            sizeBetween(
                QStringLiteral("inner"), at(-150, -150), at(150, -150), gp_Dir(1, 0, 0), at(0, 50.0 - spacing), 160.0),
        };
    };
    ASSERT_TRUE(widget->setDimensionRecords(pair(50.0), style, nullptr));
    QTest::qWait(2 * velto::DimensionPresenter::kRestyleSettleMs + 100);
    const std::map<QString, ShownValue> alone = shownValues(*widget);
    ASSERT_EQ(alone.size(), 2u);
    const double tall = alone.at(QStringLiteral("outer")).box.boundingRect().height();
    ASSERT_GT(tall, 10.0);
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::None);

    // The lines' spacing in text heights: 1 puts the texts on one another's
    // edge; a text height and the least gap (1.3) is the least a stack keeps.
    const struct {
        double spacing;
        bool parted;
    } cases[] = { { 0.95, true }, { 1.0, true }, { 1.08, true }, { 1.25, true }, { 1.8, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        ASSERT_TRUE(widget->setDimensionRecords(pair(tall * c.spacing), style, nullptr));
        QTest::qWait(2 * velto::DimensionPresenter::kRestyleSettleMs + 100);
        const std::map<QString, ShownValue> shown = shownValues(*widget);
        ASSERT_EQ(shown.size(), 2u);
        const QRectF outer = shown.at(QStringLiteral("outer")).box.boundingRect();
        const QRectF inner = shown.at(QStringLiteral("inner")).box.boundingRect();
        EXPECT_EQ(widget->presenter()->findEntry(QStringLiteral("inner"))->textShift.Magnitude(), 0.0);
        const gp_Vec moved = widget->presenter()->findEntry(QStringLiteral("outer"))->textShift;
        const double outerLine = dimensionLineY(*widget->presenter()->findEntry(QStringLiteral("outer")));
        const double innerLine = dimensionLineY(*widget->presenter()->findEntry(QStringLiteral("inner")));
        if (!c.parted) {
            EXPECT_EQ(moved.Magnitude(), 0.0);
            EXPECT_NEAR(inner.top() - outer.bottom(), (c.spacing - 1.0) * tall, 1.5);
            continue;
        }
        // Taken out, up, away from the points it measures.
        EXPECT_GT(moved.Y(), 0.0) << "out from the geometry, not towards it";
        EXPECT_GE((outerLine - innerLine) / p, 1.3 * tall - 0.5);
        EXPECT_GE(inner.top() - outer.bottom(), 0.3 * tall - 0.5);
        if (c.spacing == 1.0)
            EXPECT_EQ(selectedByClick(*widget, outer.center()), std::vector<QString>({ QStringLiteral("outer") }));
    }
}

// Two sizes beside the block seen from the top: "value" along x from -100
// to 100 pixels, its text in the middle of its line 100 pixels below the
// block's middle; "line" along y, its dimension line a vertical at `edge`
// pixels, running from 50 above the middle to 300 below, past the value's
// right end, its own text 200 below. The value's box reaches right to half its width, measured in
// the label's font. A line a gap clear of a value leaves it where it is; a
// line touching it would strike it through, and the value goes along its
// own line to where no line does.
TEST(PresentedValueSeparation, AValueANeighboursLineTouchesMovesAndOneAGapClearStays)
{
    QTemporaryDir dir;
    auto widget = velto::test::shownViewer();
    widget->resize(800, 500);
    velto::test::settle();
    if (widget->annotationOverlay() != nullptr)
        GTEST_SKIP() << "a compositing manager runs: the overlay, not the kernel, draws these values";
    ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
    widget->setViewOrientation(V3d_Zpos);
    velto::test::settle();
    const double p = widget->worldUnitsPerPixel();
    velto::DimensionStyle style = widget->dimensionStyle();
    style.textHeightPixels = kTextPixels;
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::None);
    const auto at = [p](double x, double y) { return gp_Pnt(10.0 + x * p, 5.0 + y * p, 5.0); };
    const auto pair = [&](double edge) {
        std::vector<velto::DimensionRecord> records {
            sizeBetween(QStringLiteral("value"), at(-100, 0), at(100, 0), gp_Dir(1, 0, 0), at(0, -100), 200.0),
            sizeBetween(QStringLiteral("line"), at(edge, 50), at(edge, -300), gp_Dir(0, 1, 0), at(edge, -200), 350.0),
        };
        for (velto::DimensionRecord& record : records)
            record.precision = 0;
        return records;
    };
    // How far the value's box reaches right of its middle, alone.
    ASSERT_TRUE(widget->setDimensionRecords(pair(300.0), style, nullptr));
    QTest::qWait(2 * velto::DimensionPresenter::kRestyleSettleMs + 300);
    const QRectF alone = velto::test::shownValueBoxes(*widget).at(QStringLiteral("value")).box.boundingRect();
    const double reach = alone.right() - widget->projectToPixelF(at(0, -100)).x();
    const double tall = alone.height();
    ASSERT_GT(reach, 0.5 * tall);
    ASSERT_LT(reach, 90.0) << "the value fits its line";

    const struct {
        const char* name;
        double gap; // pixels between the value's right end and the line
        bool moves;
    } cases[] = { { "a gap apart", 0.3 * tall, false }, { "touching", 0.0, true }, { "crossing", -0.2 * tall, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(widget->setDimensionRecords(pair(reach + c.gap), style, nullptr));
        QTest::qWait(2 * velto::DimensionPresenter::kRestyleSettleMs + 300);
        QTest::qWait(2 * velto::DimensionPresenter::kRestyleSettleMs + 100);
        const std::map<QString, velto::test::ShownValueBox> values = velto::test::shownValueBoxes(*widget);
        const std::map<QString, std::vector<QLineF>> lines = velto::test::shownDimensionLines(*widget);
        ASSERT_EQ(values.size(), 2u);
        ASSERT_EQ(lines.count(QStringLiteral("line")), 1u);
        const QPolygonF& value = values.at(QStringLiteral("value")).box;
        double clear = std::numeric_limits<double>::max();
        for (const QLineF& line : lines.at(QStringLiteral("line")))
            clear = std::min(clear, velto::test::lineGap(line, value));
        const gp_Vec moved = widget->presenter()->findEntry(QStringLiteral("value"))->textShift;
        if (!c.moves) {
            EXPECT_EQ(moved.Magnitude(), 0.0);
            EXPECT_NEAR(clear, c.gap, 1.0);
        } else {
            EXPECT_GT(moved.Magnitude(), 0.0);
            EXPECT_EQ(moved.Y(), 0.0) << "along its own line";
            EXPECT_GT(clear, 0.5) << "the line no longer touches the value";
        }
    }
}

// ---- A value seen from behind stands where it is laid out -----------------

// Where a value's text is drawn: the box round its gold pixels in the
// columns of `laidOut` (grown by 6 pixels), leaving out the rows within 2
// pixels of `lineRow`, where its dimension line runs across.
QRect inkOf(const QImage& image, const QPolygonF& laidOut, double lineRow)
{
    const QRect columns = laidOut.boundingRect().toRect().adjusted(-6, 0, 6, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        if (std::abs(y + 0.5 - lineRow) <= 2.0)
            continue;
        for (int x = std::max(0, columns.left()); x <= std::min(image.width() - 1, columns.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() > 140 && c.blue() < 100)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// A size along the block's front edge in its bottom face's plane (z = 0,
// facing up), its value 40 pixels in front of the block. From the top the
// kernel draws the text as laid out, on the side of its line away from the
// part; from below it turns the text round to read the right way up. Turned
// about the middle of a box a whole line high over its baseline, the text
// stood some 25 pixels (0.4 of its height) further from its line than from
// above, past the place the layout and the hit test give it: a click on the
// part of it furthest from the line took nothing. Turned about the middle
// of its lines it stands as far from its line seen from either side, and a
// click anywhere in it, or the cursor resting on it, takes it there.
TEST(PresentedValueSeparation, AValueSeenFromBelowIsDrawnWhereItIsClickedAndHighlighted)
{
    struct Seen {
        int nearEdge = 0; // pixels from the line to the nearest ink
        int farEdge = 0;
        int width = 0;
    };
    std::map<V3d_TypeOfOrientation, Seen> seen;
    for (const V3d_TypeOfOrientation orientation : { V3d_Zpos, V3d_Zneg }) {
        SCOPED_TRACE(orientation == V3d_Zpos ? "from the top" : "from below");
        QTemporaryDir dir;
        auto widget = velto::test::shownViewer();
        widget->resize(800, 500);
        velto::test::settle();
        if (widget->annotationOverlay() != nullptr)
            GTEST_SKIP() << "a compositing manager runs: the overlay, not the kernel, draws these values";
        ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
        widget->setViewOrientation(orientation);
        velto::test::settle();
        const double p = widget->worldUnitsPerPixel();
        ASSERT_GT(p, 0.0);
        const gp_Pnt text(10.0, -40.0 * p, 0.0);
        std::vector<velto::DimensionRecord> records { sizeBetween(
            QStringLiteral("front"), gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0), gp_Dir(1, 0, 0), text, 20.0) };
        velto::DimensionStyle style = widget->dimensionStyle();
        style.textHeightPixels = kTextPixels;
        ASSERT_TRUE(widget->setDimensionRecords(std::move(records), style, nullptr));
        QTest::qWait(2 * velto::DimensionPresenter::kRestyleSettleMs + 100);
        widget->setMeasureMode(OcctViewerWidget::MeasureMode::None);
        const std::map<QString, ShownValue> shown = shownValues(*widget);
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(widget->presenter()->entries().at(0).textShift.Magnitude(), 0.0);

        const double lineRow = widget->projectToPixelF(text).y();
        const QRect ink = inkOf(screenOf(*widget), shown.at(QStringLiteral("front")).box, lineRow);
        ASSERT_GT(ink.height(), 10) << "the value is drawn";
        ASSERT_GT(ink.width(), 10);
        // Away from the part: above the line from the top, below it from
        // below (where the view shows y downwards).
        const bool inkAbove = ink.bottom() < lineRow;
        EXPECT_EQ(inkAbove, orientation == V3d_Zpos);
        Seen& s = seen[orientation];
        s.nearEdge = static_cast<int>(std::lround(inkAbove ? lineRow - ink.bottom() : ink.top() - lineRow));
        s.farEdge = static_cast<int>(std::lround(inkAbove ? lineRow - ink.top() : ink.bottom() - lineRow));
        s.width = ink.width();

        const QRectF inside = QRectF(ink).adjusted(3, 3, -3, -3);
        // The cursor resting on its far part highlights it where it is drawn.
        hoverAt(*widget, QPointF(inside.center().x(), inkAbove ? inside.top() : inside.bottom()).toPoint());
        ASSERT_TRUE(widget->interactiveContext()->HasDetected());
        QPolygonF drawn;
        drawn << QPointF(ink.topLeft()) << QPointF(ink.topRight()) << QPointF(ink.bottomRight())
              << QPointF(ink.bottomLeft());
        const HighlightPixels lit = highlightPixels(screenOf(*widget), drawn, {});
        EXPECT_GT(lit.inside, 20);
        EXPECT_EQ(lit.outside, 0);
        // A click in the middle of the text and near its corners furthest
        // from the line takes the value.
        const double far = inkAbove ? inside.top() : inside.bottom();
        for (const QPointF& at : { inside.center(), QPointF(inside.left(), far), QPointF(inside.right(), far) }) {
            SCOPED_TRACE(testing::Message() << "click at " << at.x() << ", " << at.y());
            EXPECT_EQ(selectedByClick(*widget, at), std::vector<QString>({ QStringLiteral("front") }));
        }
    }
    // The same text, as far from its line seen from either side.
    EXPECT_NEAR(seen[V3d_Zneg].nearEdge, seen[V3d_Zpos].nearEdge, 2);
    EXPECT_NEAR(seen[V3d_Zneg].farEdge, seen[V3d_Zpos].farEdge, 2);
    EXPECT_NEAR(seen[V3d_Zneg].width, seen[V3d_Zpos].width, 2);
}

// Two values side by side seen from the top: "value" along x, from -300 to
// 300 pixels, its text in the middle of its line 100 pixels below the
// block's middle; "beside", along y, its line square to the other's and its
// text turned with it, standing level with the other's text at `gap`
// pixels from its end, on the side away from its own line. Values less
// than 0.3 of a text height apart read as one number: the one laid out
// second moves; one further away stays.
TEST(PresentedValueSeparation, ValuesSideBySideKeepTheLeastGapAndOnesFurtherApartStay)
{
    QTemporaryDir dir;
    auto widget = velto::test::shownViewer();
    widget->resize(800, 500);
    velto::test::settle();
    if (widget->annotationOverlay() != nullptr)
        GTEST_SKIP() << "a compositing manager runs: the overlay, not the kernel, draws these values";
    ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
    widget->setViewOrientation(V3d_Zpos);
    velto::test::settle();
    const double p = widget->worldUnitsPerPixel();
    velto::DimensionStyle style = widget->dimensionStyle();
    style.textHeightPixels = kTextPixels;
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::None);
    const auto at = [p](double x, double y) { return gp_Pnt(10.0 + x * p, 5.0 + y * p, 5.0); };
    // "beside" with its line at x = `edge` and its text at y = `level`.
    const auto pair = [&](double edge, double level) {
        std::vector<velto::DimensionRecord> records {
            sizeBetween(QStringLiteral("value"), at(-300, 0), at(300, 0), gp_Dir(1, 0, 0), at(0, -100), 600.0),
            sizeBetween(QStringLiteral("beside"), at(edge + 60, -250), at(edge + 60, 150), gp_Dir(0, 1, 0),
                at(edge, level), 7.0),
        };
        for (velto::DimensionRecord& record : records)
            record.precision = 0;
        return records;
    };
    const auto settled = [&] {
        QTest::qWait(2 * velto::DimensionPresenter::kRestyleSettleMs + 300);
        QTest::qWait(2 * velto::DimensionPresenter::kRestyleSettleMs + 100);
        return velto::test::shownValueBoxes(*widget);
    };
    // Both far apart first: where each box stands by its own line.
    ASSERT_TRUE(widget->setDimensionRecords(pair(300.0, -100.0), style, nullptr));
    std::map<QString, velto::test::ShownValueBox> alone = settled();
    ASSERT_EQ(alone.size(), 2u);
    const QRectF value = alone.at(QStringLiteral("value")).box.boundingRect();
    const QRectF beside = alone.at(QStringLiteral("beside")).box.boundingRect();
    const double tall = value.height();
    ASSERT_GT(tall, 10.0);
    const QPointF origin = widget->projectToPixelF(at(0, 0));
    // Screen pixels per fixture pixel along x and y (y runs up the screen).
    const double sx = widget->projectToPixelF(at(1, 0)).x() - origin.x();
    const double sy = widget->projectToPixelF(at(0, 1)).y() - origin.y();
    ASSERT_GT(std::abs(sx), 0.5);
    ASSERT_GT(std::abs(sy), 0.5);
    const double lineX = widget->projectToPixelF(at(300, 0)).x();
    const double textY = widget->projectToPixelF(at(0, -100)).y();
    // Its text's sides from its line, and its middle from its text position.
    const double left = beside.left() - lineX;
    const double right = beside.right() - lineX;
    const double middle = beside.center().y() - textY;
    const bool textLeftOfLine = right <= 0.0;
    ASSERT_TRUE(textLeftOfLine || left >= 0.0) << "a turned text stands on one side of its line";

    const struct {
        double gap; // in text heights
        bool moves;
    } cases[] = { { 0.2, true }, { 0.45, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        // Its text's near side `gap` from the value's end, its line beyond.
        const double nearSide = textLeftOfLine ? value.right() + c.gap * tall : value.left() - c.gap * tall;
        const double lineAt = nearSide - (textLeftOfLine ? left : right);
        const double edge = (lineAt - origin.x()) / sx;
        const double level = (value.center().y() - middle - origin.y()) / sy;
        ASSERT_TRUE(widget->setDimensionRecords(pair(edge, level), style, nullptr));
        const std::map<QString, velto::test::ShownValueBox> shown = settled();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(widget->presenter()->findEntry(QStringLiteral("value"))->textShift.Magnitude(), 0.0)
            << "the value laid out first stays";
        const gp_Vec moved = widget->presenter()->findEntry(QStringLiteral("beside"))->textShift;
        const double gap
            = velto::test::boxGap(shown.at(QStringLiteral("value")).box, shown.at(QStringLiteral("beside")).box);
        if (c.moves) {
            EXPECT_GT(moved.Magnitude(), 0.0);
            EXPECT_GE(gap, 0.3 * tall - 0.5);
        } else {
            EXPECT_EQ(moved.Magnitude(), 0.0);
            EXPECT_NEAR(gap, c.gap * tall, 1.0);
        }
    }
}

} // namespace
