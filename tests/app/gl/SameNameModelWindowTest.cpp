// A project made in the window on a part named as many are ("COMPOUND"),
// opened on another part of that name and the window closed: the open says
// it is not the project's model, and the project is as it was; the part it
// was made on opens it whole.
#include "app/MainWindow.h"
#include "app/TitleBarWidget.h"

#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/gl/WindowSetup.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using velto::test::windowWith;

// Runs one command as a user would: setText replaces anything left in the box, so only this text
// is run. The reply is read straight after Return, which counts on the command being finished by
// then.
QString typeLine(MainWindow& window, const QString& text)
{
    QLineEdit* line = window.commandLineEdit();
    line->setText(text);
    QTest::keyClick(line, Qt::Key_Return);
    return window.lastCommandReply();
}

// An ASSERT that fails here returns from this helper only; the calling test is marked failed but
// runs on. Closing is also what saves the project, so its bytes are read after this call.
void closeByTitleBar(MainWindow& window)
{
    QToolButton* button = window.titleBarWidget()->findChild<QToolButton*>(QStringLiteral("CloseButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_FALSE(window.isVisible());
}

// A file that cannot be opened gives the same empty array as an empty one, so a caller has to rule
// out empty before comparing two results.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SameNameModelWindow, AProjectOpenedOnAnotherPartOfTheSameNameAndClosedIsLeftAsItWas)
{
    const QString dir = velto::test::tempPath("window_same_name_model");
    // A project left by an earlier run would otherwise be found beside the first plate.
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir + "/kept"));
    const QString plate = dir + "/kept/plate.step";
    const QString block = dir + "/kept/block.step";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(plate, { { "COMPOUND", velto::test::makeHoledPlate(80, false) } }));
    ASSERT_TRUE(velto::test::writeNamedPartsStep(block, { { "COMPOUND", velto::test::makeBoxWithHoles() } }));
    const QString step = dir + "/part.step";
    const QString project = dir + "/part.vlt";
    // Both models take turns at one path, so each window finds the same part.vlt. QFile::copy does
    // not overwrite, hence the remove first; its result is ignored because the first call has
    // nothing to remove.
    const auto putInPlace = [&](const QString& from) {
        QFile::remove(step);
        return QFile::copy(from, step);
    };

    // A datum on the plate's face x = 0, made and saved on closing.
    ASSERT_TRUE(putInPlace(plate));
    QByteArray made;
    {
        auto window = windowWith(step);
        QString face;
        // The loops do not stop at a match, so the last plane whose centroid has x within 1e-9 of
        // 0 is the one kept.
        for (const velto::PartIndex& part : window->viewerWidget()->model().parts) {
            for (const velto::FaceRecord& record : part.faces) {
                if (record.surfaceKind == velto::SurfaceKind::Plane && std::abs(record.centroid().X()) < 1e-9)
                    face = velto::scopedSubShapeId(part, QLatin1Char('F'), record.index);
            }
        }
        ASSERT_FALSE(face.isEmpty());
        EXPECT_TRUE(typeLine(*window, "datum create T1 " + face).startsWith("Created datum T1"));
        closeByTitleBar(*window);
        made = bytesOf(project);
    }
    // Without this, a project that was never written would compare equal to itself below, empty
    // against empty.
    ASSERT_FALSE(made.isEmpty());

    ASSERT_TRUE(putInPlace(block));
    {
        auto window = windowWith(step);
        const velto::ToolProjectRestore restore = window->toolProjectRestore();
        // Must be fatal, as front() on an empty list is undefined.
        ASSERT_FALSE(restore.notes.isEmpty());
        EXPECT_EQ(restore.notes.front().toStdString(),
            "The model is not the one the project was made on: none of the geometry the project's annotations were "
            "made on is in it, though a part of it has the name or the size of one they were made on (\"COMPOUND\")");
        closeByTitleBar(*window);
    }
    EXPECT_EQ(bytesOf(project).toStdString(), made.toStdString())
        << "the block's digest or frames were written into the plate's project";

    ASSERT_TRUE(putInPlace(plate));
    {
        auto window = windowWith(step);
        EXPECT_TRUE(window->toolProjectRestore().notes.isEmpty())
            << window->toolProjectRestore().notes.join('\n').toStdString();
        const std::optional<velto::DatumRecord> datum = window->viewerWidget()->datums().findDatum("T1");
        ASSERT_TRUE(datum.has_value());
        // Equal bytes alone would not show this: the datum has to find its face again on the
        // plate.
        EXPECT_FALSE(datum->dangling);
        closeByTitleBar(*window);
    }
}
