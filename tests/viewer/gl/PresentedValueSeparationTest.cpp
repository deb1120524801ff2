// Values the kernel draws (on a display without a compositing manager, where
// the viewer has no overlay) stand clear of one another once the view
// settles: a stack of short baseline sizes in front of a 20 x 10 x 5 block,
// from its corner to x = 60p, 54p, 48p and 42p (p the model length of a
// pixel), their dimension lines 8p apart, 20 pixel texts about 40 pixels
// wide, seen in the axonometric view. Each text alone is centred on its
// line, so neighbours are 3 pixels apart along the lines and a few across:
// on one another, with little room left between the lines' ends.
#include "viewer/OcctViewerWidget.h"

#include "presentation/DimensionPresenter.h"

#include "tests/viewer/ScreenOverlap.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QMenu>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QTest>

#include <AIS_Shape.hxx>
#include <AIS_TextLabel.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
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

struct ShownValue {
    gp_Pnt at;
    double widthPixels = 0.0;
    QPolygonF box; // on screen
};

// Where the presenter shows each value laid into its plane and the box it
// covers on screen: the label's font at its pixel height, laid into the
// label's plane centred over its anchor, one pixel of text a model pixel
// long. A label turned to face the viewer (its plane seen edge-on, until the
// view settles after a turn) is left out.
std::map<QString, ShownValue> shownValues(const OcctViewerWidget& widget)
{
    std::map<QString, ShownValue> shown;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(kTextPixels));
    const QFontMetricsF metrics(font);
    const double pixel = widget.worldUnitsPerPixel();
    for (const velto::DimensionPresenter::Entry& entry : widget.presenter()->entries()) {
        const Handle(AIS_TextLabel) label = Handle(AIS_TextLabel)::DownCast(entry.object);
        if (label.IsNull() || !label->HasOrientation3D())
            continue;
        const QString text = QString::fromUtf8(TCollection_AsciiString(label->Text()).ToCString());
        ShownValue value;
        value.at = label->Position();
        value.widthPixels = metrics.horizontalAdvance(text);
        const gp_Vec x = gp_Vec(label->Orientation3D().XDirection()) * pixel;
        const gp_Vec y = gp_Vec(label->Orientation3D().YDirection()) * pixel;
        const double half = 0.5 * value.widthPixels;
        const double tall = metrics.ascent() + metrics.descent();
        for (const gp_Pnt& corner : { value.at.Translated(-half * x), value.at.Translated(half * x),
                 value.at.Translated(half * x + tall * y), value.at.Translated(-half * x + tall * y) })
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
    // Shown at once where the records put them, before the view settles.
    const std::map<QString, ShownValue> before = shownValues(*widget);
    ASSERT_EQ(before.size(), 4u) << "every value lies in its plane";
    ASSERT_GT(largestSharedArea(before), 50.0) << "the fixture stacks the values on one another";

    EXPECT_LT(settleUntilApart(*widget, 5000), 1.0);
    const std::map<QString, ShownValue> after = shownValues(*widget);
    ASSERT_EQ(after.size(), 4u);
    int moved = 0;
    int outside = 0;
    for (const velto::DimensionPresenter::Entry& entry : widget->presenter()->entries()) {
        const gp_Pnt& was = before.at(entry.id).at;
        const gp_Pnt& is = after.at(entry.id).at;
        // Along its own dimension line only.
        EXPECT_NEAR(is.Y(), was.Y(), 1e-9) << entry.id.toStdString();
        EXPECT_NEAR(is.Z(), was.Z(), 1e-9) << entry.id.toStdString();
        if (std::abs(is.X() - was.X()) > 1e-9)
            ++moved;
        // A text carried past an end has its line drawn out under it.
        const double length = entry.linearRecord.modelValue;
        const double half = 0.5 * after.at(entry.id).widthPixels * pixel;
        const auto [from, to] = lineWorkAlongX(entry);
        if (is.X() + half > length) {
            EXPECT_GE(to, is.X() + 0.8 * half) << entry.id.toStdString();
            ++outside;
        }
        if (is.X() - half < 0.0) {
            EXPECT_LE(from, is.X() - 0.8 * half) << entry.id.toStdString();
            ++outside;
        }
    }
    EXPECT_GE(moved, 2);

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
    EXPECT_GE(outside, 1) << "the fixture leaves too little room between the ends";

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

} // namespace
