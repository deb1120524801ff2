// Each dimension kind presented on a small block, rendered off screen and
// compared with an image a person has looked at. Runs under a virtual X
// server (see CMakeLists.txt); set VELTO_UPDATE_GOLDENS=1 to rewrite the
// images after a deliberate change, then look at every one before
// committing it.
#include "presentation/DimensionPresenter.h"

#include "core/DimensionRecord.h"

#include "tests/presentation/PresentationFixtures.h"
#include "tests/support/BuildPaths.h"

#include <QDir>
#include <QImage>

#include <AIS_Shape.hxx>
#include <Aspect_DisplayConnection.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <Image_AlienPixMap.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>
#include <Xw_Window.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace velto {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class PresentationGolden : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        // A view that cannot start says why instead of gtest's bare "unknown
        // exception": X and GL set-up failures are otherwise hard to tell apart.
        try {
            startView();
        } catch (const Standard_Failure& failure) {
            FAIL() << "the off-screen view could not start on DISPLAY=" << std::getenv("DISPLAY") << ": "
                   << failure.DynamicType()->Name() << ": " << failure.GetMessageString();
        }
    }

    static void startView()
    {
        Handle(Aspect_DisplayConnection) display = new Aspect_DisplayConnection();
        Handle(OpenGl_GraphicDriver) driver = new OpenGl_GraphicDriver(display, true);
        viewer_ = new V3d_Viewer(driver);
        viewer_->SetDefaultLights();
        viewer_->SetLightOn();
        view_ = viewer_->CreateView();
        Handle(Xw_Window) window = new Xw_Window(display, "presentation goldens", 0, 0, kWidth, kHeight);
        window->SetVirtual(true);
        view_->SetWindow(window);
        view_->SetBackgroundColor(Quantity_NOC_BLACK);
    }

    static void TearDownTestSuite()
    {
        view_.Nullify();
        viewer_.Nullify();
    }

    void SetUp() override
    {
        ASSERT_FALSE(view_.IsNull());
        context_ = new AIS_InteractiveContext(viewer_);
        // The block 40 x 20 x 10 at the origin and a hole edge of radius 4 in
        // its top face, in grey so that the yellow annotations stand out.
        BRep_Builder builder;
        TopoDS_Compound scene;
        builder.MakeCompound(scene);
        builder.Add(scene, BRepPrimAPI_MakeBox(40, 20, 10).Shape());
        builder.Add(scene, test::circleEdge(gp_Pnt(20, 10, 0), 4.0));
        Handle(AIS_Shape) block = new AIS_Shape(scene);
        block->SetColor(Quantity_NOC_GRAY50);
        context_->Display(block, 0, -1, Standard_False);
        fitBlock();
        presenter_ = std::make_unique<DimensionPresenter>(context_);
        presenter_->setWorldUnitsPerPixel(viewScale());
    }

    // From above, 80 x 60 model units around the block: 0.2 a pixel; `zoom`
    // times as many units a pixel around the same centre.
    static void fitBlock(double zoom = 1.0)
    {
        view_->SetProj(V3d_Zpos);
        Bnd_Box frame;
        frame.Update(20 - 40 * zoom, 10 - 30 * zoom, 0, 20 + 40 * zoom, 10 + 30 * zoom, 10);
        view_->FitAll(frame, 0.0, Standard_False);
    }

    // Model units per pixel, as the viewer hands them to the presenter.
    static double viewScale() { return view_->Convert(1000) / 1000.0; }

    void TearDown() override
    {
        presenter_.reset();
        if (!context_.IsNull())
            context_->RemoveAll(Standard_False);
        context_.Nullify();
    }

    void displayAll(const std::vector<DimensionRecord>& records)
    {
        for (const DimensionRecord& record : records) {
            QString error;
            ASSERT_TRUE(presenter_->display(record, error)) << record.id.toStdString() << ": " << error.toStdString();
        }
    }

    QImage render()
    {
        view_->Redraw();
        Image_AlienPixMap pixels;
        if (!view_->ToPixMap(pixels, kWidth, kHeight))
            return {};
        // Rows are read as they are stored; PixelColor per pixel costs seconds
        // under the sanitizers.
        const bool bgr = pixels.Format() == Image_Format_BGR || pixels.Format() == Image_Format_BGR32
            || pixels.Format() == Image_Format_BGRA;
        const bool rgb = pixels.Format() == Image_Format_RGB || pixels.Format() == Image_Format_RGB32
            || pixels.Format() == Image_Format_RGBA;
        if (!bgr && !rgb) {
            ADD_FAILURE() << "unexpected pixel format " << pixels.Format();
            return {};
        }
        const std::size_t step = pixels.SizePixelBytes();
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        for (int y = 0; y < kHeight; ++y) {
            const Standard_Byte* row = pixels.Row(y);
            uchar* out = image.scanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                const Standard_Byte* p = row + x * step;
                out[3 * x] = bgr ? p[2] : p[0];
                out[3 * x + 1] = p[1];
                out[3 * x + 2] = bgr ? p[0] : p[2];
            }
        }
        return image;
    }

    // Same size, and no pixel further than a few levels off the reviewed
    // image in any channel, save for a handful at most.
    void expectMatchesGolden(const QString& name)
    {
        const QImage actual = render();
        ASSERT_FALSE(actual.isNull()) << "the view could not be dumped";
        const QString goldenDir = QString::fromUtf8(build::sourceDir()) + "/tests/presentation/gl/golden";
        const QString goldenPath = goldenDir + "/" + name + ".png";
        if (qEnvironmentVariableIntValue("VELTO_UPDATE_GOLDENS") == 1) {
            QDir().mkpath(goldenDir);
            ASSERT_TRUE(actual.save(goldenPath));
            return;
        }
        QImage golden(goldenPath);
        ASSERT_FALSE(golden.isNull()) << "no golden image " << goldenPath.toStdString();
        golden = golden.convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(golden.size(), actual.size());
        const int differing = differingPixels(actual, golden);
        if (differing > kStrayPixels) {
            ADD_FAILURE() << differing << " pixels differ from " << goldenPath.toStdString() << "; rendered image in "
                          << keepForInspection(actual, name).toStdString();
        }
    }

    static constexpr int kStrayPixels = 12;

    // Pixels further than a few levels off in any channel.
    static int differingPixels(const QImage& actual, const QImage& expected)
    {
        if (actual.size() != expected.size())
            return actual.width() * actual.height();
        constexpr int kChannelTolerance = 8;
        int differing = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb a = actual.pixel(x, y);
                const QRgb g = expected.pixel(x, y);
                if (std::abs(qRed(a) - qRed(g)) > kChannelTolerance
                    || std::abs(qGreen(a) - qGreen(g)) > kChannelTolerance
                    || std::abs(qBlue(a) - qBlue(g)) > kChannelTolerance)
                    ++differing;
            }
        }
        return differing;
    }

    static QString keepForInspection(const QImage& image, const QString& name)
    {
        const QString out = QDir::currentPath() + "/build/presentation-goldens";
        QDir().mkpath(out);
        const QString path = out + "/" + name + ".png";
        image.save(path);
        return path;
    }

    static Handle(V3d_Viewer) viewer_;
    static Handle(V3d_View) view_;
    Handle(AIS_InteractiveContext) context_;
    std::unique_ptr<DimensionPresenter> presenter_;
};

Handle(V3d_Viewer) PresentationGolden::viewer_;
Handle(V3d_View) PresentationGolden::view_;

DimensionRecord linearKind(const QString& id, DimensionKind kind, const gp_Pnt& p1, const gp_Pnt& p2)
{
    DimensionRecord record = test::linearRecord(id, p1, p2);
    record.type = kind;
    return record;
}

DimensionRecord alongX(DimensionRecord record)
{
    record.placement.direction = gp_Dir(1, 0, 0);
    record.placement.hasDirection = true;
    record.modelValue = std::abs(record.measurementPoints[1].X() - record.measurementPoints[0].X());
    return record;
}

DimensionRecord edgeLength()
{
    DimensionRecord record = linearKind("edge_length", DimensionKind::EdgeLength, gp_Pnt(0, 0, 10), gp_Pnt(40, 0, 10));
    record.references = { GeometryReference::fromShape(test::lineEdge(gp_Pnt(0, 0, 10), gp_Pnt(40, 0, 10)), "E1") };
    record.placement.flyout = -6.0; // below the block
    record.placement.hasFlyout = true;
    return record;
}

DimensionRecord textAt(DimensionRecord record)
{
    record.placement.textPosition = gp_Pnt(4, 24, 10);
    record.placement.hasTextPosition = true;
    return record;
}

DimensionRecord withTextPosition(DimensionRecord record, const gp_Pnt& text)
{
    record.placement.textPosition = text;
    record.placement.hasTextPosition = true;
    return record;
}

struct KindCase {
    const char* name;
    std::function<DimensionRecord()> make;
};

class EveryKind : public PresentationGolden, public ::testing::WithParamInterface<KindCase> { };

TEST_P(EveryKind, MatchesReviewedImage)
{
    displayAll({ GetParam().make() });
    expectMatchesGolden(QString::fromLatin1(GetParam().name));
}

const TopoDS_Edge& hole()
{
    static const TopoDS_Edge edge = test::circleEdge(gp_Pnt(20, 10, 0), 4.0);
    return edge;
}

INSTANTIATE_TEST_SUITE_P(Presentations, EveryKind,
    ::testing::Values(KindCase { "edge_length", [] { return edgeLength(); } },
        KindCase { "point_distance",
            [] {
                return linearKind("point_distance", DimensionKind::PointDistance, gp_Pnt(0, 0, 0), gp_Pnt(40, 20, 0));
            } },
        KindCase { "radius", [] { return test::radialRecord("radius", DimensionKind::Radius, hole(), 4.0); } },
        KindCase { "diameter", [] { return test::radialRecord("diameter", DimensionKind::Diameter, hole(), 8.0); } },
        KindCase { "angle", [] { return test::angleRecord("angle", 90.0); } },
        KindCase { "minimum_distance",
            [] {
                return withTextPosition(
                    linearKind("minimum_distance", DimensionKind::MinimumDistance, gp_Pnt(40, 0, 0), gp_Pnt(40, 20, 0)),
                    gp_Pnt(47, 10, 0));
            } },
        KindCase { "face_angle",
            [] { return textAt(test::textRecord("face_angle", DimensionKind::FaceAngle, gp_Pnt(0, 0, 0), 90.0)); } },
        KindCase { "edge_face_angle",
            [] {
                return textAt(test::textRecord("edge_face_angle", DimensionKind::EdgeFaceAngle, gp_Pnt(0, 0, 0), 45.0));
            } },
        KindCase { "three_point_angle",
            [] {
                return textAt(
                    test::textRecord("three_point_angle", DimensionKind::ThreePointAngle, gp_Pnt(0, 0, 0), 26.57));
            } },
        KindCase { "arc_length",
            [] { return textAt(test::textRecord("arc_length", DimensionKind::ArcLength, gp_Pnt(0, 0, 0), 25.13)); } },
        KindCase { "wire_length",
            [] { return textAt(test::textRecord("wire_length", DimensionKind::WireLength, gp_Pnt(0, 0, 0), 120.0)); } },
        KindCase { "coordinate",
            [] {
                return alongX(linearKind("coordinate", DimensionKind::Coordinate, gp_Pnt(0, 0, 0), gp_Pnt(20, 10, 0)));
            } },
        KindCase { "face_area",
            [] { return textAt(test::textRecord("face_area", DimensionKind::FaceArea, gp_Pnt(0, 0, 0), 800.0)); } },
        KindCase { "part_volume",
            [] {
                return textAt(test::textRecord("part_volume", DimensionKind::PartVolume, gp_Pnt(0, 0, 0), 8000.0));
            } },
        KindCase { "bounding_box",
            [] {
                return textAt(test::textRecord("bounding_box", DimensionKind::BoundingBox, gp_Pnt(0, 0, 0), 40.0));
            } },
        KindCase { "center_distance",
            [] {
                return withTextPosition(
                    linearKind("center_distance", DimensionKind::CenterDistance, gp_Pnt(0, 10, 0), gp_Pnt(20, 10, 0)),
                    gp_Pnt(10, -6, 0));
            } },
        KindCase { "axis_distance",
            [] {
                return alongX(withTextPosition(
                    linearKind("axis_distance", DimensionKind::AxisDistance, gp_Pnt(20, 10, 0), gp_Pnt(40, 20, 0)),
                    gp_Pnt(30, 26, 0)));
            } },
        KindCase { "parallel_face_distance",
            [] {
                return withTextPosition(linearKind("parallel_face_distance", DimensionKind::ParallelFaceDistance,
                                            gp_Pnt(0, 0, 0), gp_Pnt(0, 20, 0)),
                    gp_Pnt(-7, 10, 0));
            } },
        KindCase { "diameter_leader",
            [] {
                return withTextPosition(
                    test::radialRecord("diameter_leader", DimensionKind::DiameterLeader, hole(), 8.0),
                    gp_Pnt(34, 28, 0));
            } },
        KindCase {
            "leader", [] { return test::leaderRecord("leader", gp_Pnt(0, 20, 0), gp_Pnt(10, 30, 0), "DEBURR"); } }),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST_F(PresentationGolden, LinearWithBelowTextAndCornerExtension)
{
    DimensionRecord record = linearKind("below", DimensionKind::PointDistance, gp_Pnt(0, 20, 0), gp_Pnt(40, 20, 0));
    record.modelValue = 40.0;
    record.style.belowText = QStringLiteral("2 SIDES");
    record.hasCornerExtension = true;
    // As for a corner rounded off: the sharp corner outside, legs on the walls.
    record.apex = gp_Pnt(-3, 23, 0);
    record.leg0 = gp_Pnt(-3, 17, 0);
    record.leg1 = gp_Pnt(3, 23, 0);
    displayAll({ withTextPosition(record, gp_Pnt(20, 28, 0)) });
    expectMatchesGolden("linear_below_text_corner");
}

TEST_F(PresentationGolden, ProgressiveGroup)
{
    // Under the block, the hole's centre off the baseline's plane side.
    const gp_Pnt origin(0, 0, 0);
    const gp_Pnt baseline(0, -6, 0);
    displayAll({ test::progressiveRecord("p1", "g", 0, origin, gp_Pnt(10, 0, 0), baseline),
        test::progressiveRecord("p2", "g", 1, origin, gp_Pnt(20, 6, 0), baseline),
        test::progressiveRecord("p3", "g", 2, origin, gp_Pnt(30, 0, 0), baseline),
        test::progressiveRecord("p4", "g", 3, origin, gp_Pnt(40, 0, 0), baseline) });
    expectMatchesGolden("progressive_group");
}

// Records of every presentation family whose look depends on the zoom:
// labels placed in pixels from their points, line work and arrowheads sized in
// pixels, a kernel dimension, a progressive group, and a plain text label.
std::vector<DimensionRecord> zoomRecords(double drawingScale)
{
    DimensionRecord below = linearKind("below", DimensionKind::PointDistance, gp_Pnt(0, 20, 0), gp_Pnt(40, 20, 0));
    below.style.belowText = QStringLiteral("2 SIDES");
    DimensionRecord angle = test::angleRecord("angle", 90.0);
    // A flyout of its own: a restyle keeps the flyout a kernel dimension was
    // shown with, a fresh one would size it from the new scale.
    angle.placement.textPosition = gp_Pnt(34, 6, 0);
    angle.placement.hasTextPosition = true;
    const gp_Pnt origin(0, 0, 0);
    const gp_Pnt baseline(0, -6, 0);
    std::vector<DimensionRecord> records { linearKind(
                                               "lin", DimensionKind::PointDistance, gp_Pnt(0, 0, 0), gp_Pnt(40, 0, 0)),
        withTextPosition(below, gp_Pnt(20, 26, 0)),
        test::leaderRecord("leader", gp_Pnt(0, 20, 0), gp_Pnt(6, 26, 0), "DEBURR"),
        // Without a text position a radial leader keeps the one it was first
        // shown with, while a fresh one would place it from the new scale.
        withTextPosition(test::radialRecord("radius", DimensionKind::Radius, hole(), 4.0), gp_Pnt(30, 20, 0)), angle,
        test::progressiveRecord("p1", "g", 0, origin, gp_Pnt(10, 0, 0), baseline),
        test::progressiveRecord("p2", "g", 1, origin, gp_Pnt(20, 6, 0), baseline) };
    // A plain text label keeps the height it was shown with, which under a
    // drawing scale is not the height a fresh one gets.
    if (drawingScale <= 0.0)
        records.push_back(test::textRecord("area", DimensionKind::FaceArea, gp_Pnt(30, 14, 0), 800.0));
    return records;
}

// A zoom changes what the presenter shows in place (labels moved, line work
// given new edges); the result must look exactly like the same records shown
// fresh at the new scale.
TEST_F(PresentationGolden, ZoomedLooksLikeShownFreshAtTheNewScale)
{
    struct Zoom {
        const char* name;
        std::vector<double> steps; // units a pixel against the first view, one wheel step each
        bool hiddenWhileZooming;
        double drawingScale; // 0: none; else labels are sized on paper and grow with the zoom
    };
    for (const Zoom& zoom : { Zoom { "zoom_in", { 0.85, 0.7 }, false, 0.0 },
             Zoom { "zoom_out", { 1.2, 1.5 }, false, 0.0 }, Zoom { "zoom_out_while_hidden", { 1.2, 1.5 }, true, 0.0 },
             Zoom { "zoom_in_at_drawing_scale", { 0.85, 0.7 }, false, 0.5 } }) {
        SCOPED_TRACE(zoom.name);
        presenter_->removeAll();
        fitBlock();
        presenter_ = std::make_unique<DimensionPresenter>(context_);
        presenter_->setWorldUnitsPerPixel(viewScale());
        presenter_->setDrawingScale(zoom.drawingScale);
        displayAll(zoomRecords(zoom.drawingScale));
        const QImage before = render();

        if (zoom.hiddenWhileZooming)
            presenter_->setVisible(false);
        for (double step : zoom.steps) {
            fitBlock(step);
            presenter_->setWorldUnitsPerPixel(viewScale());
        }
        if (zoom.hiddenWhileZooming)
            presenter_->setVisible(true);
        presenter_->finishRestyle();
        const QImage zoomed = render();

        presenter_->removeAll();
        presenter_ = std::make_unique<DimensionPresenter>(context_);
        presenter_->setWorldUnitsPerPixel(viewScale());
        presenter_->setDrawingScale(zoom.drawingScale);
        displayAll(zoomRecords(zoom.drawingScale));
        const QImage fresh = render();

        // The zoom really changed the picture.
        EXPECT_GT(differingPixels(before, zoomed), 1000);
        const int differing = differingPixels(zoomed, fresh);
        if (differing > kStrayPixels) {
            ADD_FAILURE() << differing << " pixels differ; zoomed in "
                          << keepForInspection(zoomed, QString::fromLatin1(zoom.name) + "_zoomed").toStdString()
                          << ", fresh in "
                          << keepForInspection(fresh, QString::fromLatin1(zoom.name) + "_fresh").toStdString();
        }
        if (qEnvironmentVariableIntValue("VELTO_KEEP_ZOOM_IMAGES") == 1) {
            keepForInspection(before, QString::fromLatin1(zoom.name) + "_before");
            keepForInspection(zoomed, QString::fromLatin1(zoom.name) + "_zoomed");
            keepForInspection(fresh, QString::fromLatin1(zoom.name) + "_fresh");
        }
    }
}

TEST_F(PresentationGolden, PreviewsInCyan)
{
    QString error;
    ASSERT_TRUE(presenter_->showPreviews(
        { withTextPosition(
              linearKind("p1", DimensionKind::PointDistance, gp_Pnt(0, 0, 0), gp_Pnt(40, 0, 0)), gp_Pnt(20, -8, 0)),
            test::radialRecord("p2", DimensionKind::Radius, hole(), 4.0) },
        error))
        << error.toStdString();
    expectMatchesGolden("previews");
}

} // namespace
} // namespace velto
