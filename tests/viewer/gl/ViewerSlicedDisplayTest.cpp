// A model prepared on another thread and shown a slice per event-loop turn:
// what is there when the call returns, what the user changes meanwhile, the
// one end, and a load dropped half-way.
#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"
#include "session/ModelSession.h"

#include "tests/support/NamedStepFixtures.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// The two parts read and indexed on a thread of their own, as the window's
// import thread does.
bool prepareTwoParts(const QString& path, velto::PreparedModel& prepared, QString& error)
{
    if (!velto::test::writeNamedPartsStep(path,
            { { "Plate", BRepPrimAPI_MakeBox(60, 40, 8).Shape() },
                { "Pin", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(80, 20, 0), gp::DZ()), 6, 30).Shape() } })) {
        error = QStringLiteral("cannot write the file");
        return false;
    }
    bool ok = false;
    std::thread reader([&] {
        velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
        ok = velto::ModelSession::prepareModel(read, prepared, error);
    });
    reader.join();
    return ok;
}

bool waitUntilShown(OcctViewerWidget& widget)
{
    QElapsedTimer clock;
    clock.start();
    while (widget.isDisplayPending() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !widget.isDisplayPending();
}

// Pixels brighter than the dark background: the model drawn on it.
int drawnPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 0x50 || c.green() > 0x50 || c.blue() > 0x50)
                ++count;
        }
    return count;
}

class ViewerSlicedDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        widget = velto::test::shownViewer();
        widget->setDisplayProgressCallback([this](double fraction) { progress.push_back(fraction); });
        widget->setDisplayFinishedCallback([this] { ++finished; });
    }

    QTemporaryDir dir;
    std::unique_ptr<OcctViewerWidget> widget;
    std::vector<double> progress;
    int finished = 0;
};

TEST_F(ViewerSlicedDisplay, PartsComeFromTheEventLoopAndTheEndIsToldOnceWithWhatTheUserHid)
{
    velto::PreparedModel prepared;
    QString error;
    ASSERT_TRUE(prepareTwoParts(dir.filePath("two.step"), prepared, error)) << error.toStdString();
    ASSERT_EQ(prepared.leaves.size(), 2u);
    const QString plate = prepared.leaves[0].entry;
    const QString pin = prepared.leaves[1].entry;

    int count = 0;
    ASSERT_TRUE(widget->displayPreparedModel(prepared, error, count)) << error.toStdString();
    EXPECT_EQ(count, 2);
    // The session has the model at once; the pictures are still to come.
    EXPECT_TRUE(widget->hasModel());
    EXPECT_EQ(widget->model().parts.size(), 2u);
    EXPECT_TRUE(widget->isDisplayPending());
    EXPECT_FALSE(widget->isLabelDisplayed(plate));
    EXPECT_EQ(finished, 0);

    // Unticked in the tree before its picture exists: it stays hidden.
    widget->setLabelVisible(pin, false);
    ASSERT_TRUE(waitUntilShown(*widget));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(widget->isLabelDisplayed(plate));
    EXPECT_FALSE(widget->isLabelDisplayed(pin));
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0.0);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);

    const QString image = dir.filePath("shown.png");
    ASSERT_TRUE(widget->renderViewportImage(image, 400, 300, error)) << error.toStdString();
    EXPECT_GT(drawnPixels(QImage(image).convertToFormat(QImage::Format_RGB888)), 2000);

    // The user asks for it again: it is made then.
    widget->setLabelVisible(pin, true);
    EXPECT_TRUE(widget->isLabelDisplayed(pin));
    velto::test::settle();
    EXPECT_EQ(finished, 1);
}

TEST_F(ViewerSlicedDisplay, AModelDroppedHalfShownNeverEnds)
{
    velto::PreparedModel prepared;
    QString error;
    ASSERT_TRUE(prepareTwoParts(dir.filePath("dropped.step"), prepared, error)) << error.toStdString();
    int count = 0;
    ASSERT_TRUE(widget->displayPreparedModel(prepared, error, count)) << error.toStdString();
    ASSERT_TRUE(widget->isDisplayPending());

    widget->clearModel();
    EXPECT_FALSE(widget->isDisplayPending());
    // Each slice takes one turn of the event loop, and a whole display of
    // two parts takes a handful: far more turns than that end nothing.
    for (int turn = 0; turn < 50; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(widget->hasModel());
    EXPECT_TRUE(progress.empty() || progress.back() < 1.0);

    // A refused model (nothing read) changes nothing and starts nothing.
    velto::PreparedModel empty;
    EXPECT_FALSE(widget->displayPreparedModel(empty, error, count));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(widget->isDisplayPending());
}

} // namespace
