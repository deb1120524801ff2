// The seven standard views of a small two-part model rendered by the viewer
// widget and compared with images a person has looked at. The comparison
// averages 4 x 4 pixel blocks, so that another Mesa release moving an edge
// or a line by a pixel still passes while a different picture (another
// view, a part missing or moved) does not.
// VELTO_UPDATE_GOLDENS=1 rewrites the images; a failing view is written to
// build/viewer-goldens/.
#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/ImageBlocks.h"
#include "tests/support/NamedStepFixtures.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The share of differing blocks a view may have.
constexpr double kDifferingShare = 0.02;

using velto::test::blockCount;
using velto::test::differingBlocks;

class StandardViewGolden : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        widget = new OcctViewerWidget();
        widget->resize(320, 240);
        widget->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QTemporaryDir dir;
        const QString path = dir.filePath("views.step");
        // A plate with a through hole and a pin beside it: flat faces whose
        // boundaries must show, a round one, and parts that hide each other
        // in some views.
        const TopoDS_Shape plate = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(60, 40, 8).Shape(),
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ()), 7, 10).Shape())
                                       .Shape();
        const TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(80, 20, 0), gp::DZ()), 6, 30).Shape();
        ASSERT_TRUE(velto::test::writeNamedPartsStep(path, { { "Plate", plate }, { "Pin", pin } }));
        velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
        QString error;
        int count = 0;
        ASSERT_TRUE(widget->displayModel(read, error, count)) << error.toStdString();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    static void TearDownTestSuite()
    {
        delete widget;
        widget = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        ASSERT_TRUE(widget && widget->hasModel());
    }

    static QImage render(const char* view)
    {
        QTemporaryDir dir;
        QString error;
        if (!widget->setStandardView(QString::fromLatin1(view))
            || !widget->renderViewportImage(dir.filePath("view.png"), 320, 240, error))
            return {};
        return QImage(dir.filePath("view.png")).convertToFormat(QImage::Format_RGB888);
    }

    static QString goldenPath(const char* view)
    {
        return QString::fromUtf8(velto::build::sourceDir()) + "/tests/viewer/gl/golden/" + view + ".png";
    }

    static OcctViewerWidget* widget;
};

OcctViewerWidget* StandardViewGolden::widget = nullptr;

class EveryStandardView : public StandardViewGolden, public ::testing::WithParamInterface<const char*> { };

TEST_P(EveryStandardView, MatchesItsGolden)
{
    const char* view = GetParam();
    const QImage actual = render(view);
    ASSERT_FALSE(actual.isNull()) << "the view could not be rendered";
    const QString golden = goldenPath(view);
    if (qEnvironmentVariableIntValue("VELTO_UPDATE_GOLDENS") == 1) {
        QDir().mkpath(QFileInfo(golden).path());
        ASSERT_TRUE(actual.save(golden));
        return;
    }
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(expected.isNull()) << "no golden image " << golden.toStdString();
    ASSERT_EQ(expected.size(), actual.size());
    const int differing = differingBlocks(actual, expected);
    if (differing > kDifferingShare * blockCount(actual)) {
        const QString out = QDir::currentPath() + "/build/viewer-goldens";
        QDir().mkpath(out);
        const QString rendered = out + "/" + view + ".png";
        actual.save(rendered);
        ADD_FAILURE() << differing << " of " << blockCount(actual) << " blocks differ from " << golden.toStdString()
                      << "; rendered image in " << rendered.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, EveryStandardView, ::testing::Values("front", "back", "top", "bottom", "left", "right", "axo"));

// The tolerance must not let one picture pass for another: views that show
// the parts elsewhere (mirrored, from another side) are far apart by the
// same measure. (Left and right, or top and bottom, show nearly the same
// silhouette of this model and are not such a pair.)
TEST_F(StandardViewGolden, GoldensOfDifferentPicturesAreFarApart)
{
    const std::pair<const char*, const char*> pairs[]
        = { { "front", "back" }, { "front", "top" }, { "top", "axo" }, { "left", "axo" }, { "back", "right" } };
    for (const auto& [a, b] : pairs) {
        const QImage ia = QImage(goldenPath(a)).convertToFormat(QImage::Format_RGB888);
        const QImage ib = QImage(goldenPath(b)).convertToFormat(QImage::Format_RGB888);
        ASSERT_FALSE(ia.isNull() || ib.isNull());
        EXPECT_GT(differingBlocks(ia, ib), 3 * kDifferingShare * blockCount(ia)) << a << " and " << b;
    }
}

// The background is never darker than 22 levels, the light grey parts far
// brighter: near-black pixels are the face boundaries, drawn black over the
// document's white curve colour, and gone when switched off.
TEST_F(StandardViewGolden, FaceBoundariesAreDrawnBlackAndCanBeSwitchedOff)
{
    const auto nearBlack = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qRed(p) < 12 && qGreen(p) < 12 && qBlue(p) < 12)
                    ++count;
            }
        return count;
    };
    const int with = nearBlack(render("axo"));
    EXPECT_GT(with, 300);
    widget->setFaceBoundariesVisible(false);
    const int without = nearBlack(render("axo"));
    widget->setFaceBoundariesVisible(true);
    EXPECT_LT(without, with / 20);
    EXPECT_EQ(nearBlack(render("axo")), with);
}

} // namespace
