// The drawing page tells the user which dimensions the sheet left off and
// why, readable in full, and the annotation list marks them: driven with the
// command box, the 2D/3D button and a click on the notice, as a user does.
// VELTO_SCREENSHOT_DIR=<dir> keeps the page for a person to look at.
#include "app/MainWindow.h"

#include "app/LeftSidebarWidget.h"
#include "app/ToastWidget.h"
#include "core/DimensionService.h"
#include "sheet/view/DrawingViewWidget.h"
#include "sheet/view/OmittedDimensionsPanel.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

void typeCommand(MainWindow& window, const QString& line)
{
    QLineEdit* box = window.commandLineEdit();
    box->clear();
    QTest::keyClicks(box, line);
    QTest::keyClick(box, Qt::Key_Return);
}

QString edgeBetween(const velto::PartIndex& part, const gp_Pnt& a, const gp_Pnt& b)
{
    for (const velto::EdgeRecord& edge : part.edges)
        if ((edge.firstPoint.Distance(a) < 1e-6 && edge.lastPoint.Distance(b) < 1e-6)
            || (edge.firstPoint.Distance(b) < 1e-6 && edge.lastPoint.Distance(a) < 1e-6))
            return QStringLiteral("%1/E%2").arg(part.id).arg(edge.index);
    return {};
}

QString vertexAt(const velto::PartIndex& part, const gp_Pnt& point)
{
    for (const velto::VertexRecord& vertex : part.vertices)
        if (vertex.point.Distance(point) < 1e-6)
            return QStringLiteral("%1/V%2").arg(part.id).arg(vertex.index);
    return {};
}

QTreeWidgetItem* annotationRow(const MainWindow& window, const QString& id)
{
    QTreeWidget* list = window.annotationTree();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == id)
            return list->topLevelItem(i);
    return nullptr;
}

// The topmost pixel of the label painted in its link colour: on the first
// row's id.
std::optional<QPoint> firstLinkPixel(QLabel* label)
{
    const QImage image = label->grab().toImage();
    const QColor link = label->palette().color(QPalette::Link);
    const qreal ratio = image.devicePixelRatio();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - link.red()) < 40 && std::abs(c.green() - link.green()) < 40
                && std::abs(c.blue() - link.blue()) < 40)
                return QPoint(int(x / ratio), int(y / ratio));
        }
    return std::nullopt;
}

// makeBoxWithHoles, 100 x 60 x 20 from the origin. Seen axonometric (the
// view a model opens in), the right angle at the origin between the 100
// edge and the side face's diagonal lies in a slanted plane that no drawing
// view faces: it belongs to none. The same 60 edge measured twice is drawn
// once.
TEST(SheetOmissions, ThePageNamesTheDimensionsLeftOffAndWhyAndTheListMarksThem)
{
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("omissions block.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    // No drawing view named: the camera looks along none of them.
    ASSERT_TRUE(viewer->currentDrawingViewName().isEmpty());
    const velto::PartIndex& part = viewer->model().parts.front();
    const QString side = edgeBetween(part, gp_Pnt(0, 0, 0), gp_Pnt(0, 60, 0));
    const QStringList corners { vertexAt(part, gp_Pnt(100, 0, 0)), vertexAt(part, gp_Pnt(0, 0, 0)),
        vertexAt(part, gp_Pnt(0, 60, 20)) };
    ASSERT_FALSE(side.isEmpty());
    ASSERT_FALSE(corners.contains(QString()));
    typeCommand(*window, QStringLiteral("measure edge %1").arg(side));
    typeCommand(*window, QStringLiteral("measure three-point %1").arg(corners.join(QLatin1Char(' '))));
    typeCommand(*window, QStringLiteral("measure edge %1").arg(side));
    const velto::DimensionList& records = viewer->dimensionRecords();
    ASSERT_EQ(records.size(), 3u) << window->lastCommandReply().toStdString();
    const QString drawn = records[0].id;
    const QString angle = records[1].id;
    const QString again = records[2].id;

    QTest::mouseClick(window->drawingPageButton(), Qt::LeftButton);
    ASSERT_TRUE(window->isDrawingPageShown());
    velto::DrawingViewWidget* sheet = window->drawingViewWidget();
    velto::OmittedDimensionsPanel* panel = sheet->omissionsPanel();
    ASSERT_TRUE(panel->isVisible()) << "the sheet lacks two dimensions without a word";
    velto::test::screenshot(*window, QStringLiteral("sheet-omissions.png"));

    EXPECT_EQ(panel->summaryText(), QStringLiteral("Not on this sheet: 2 of 3 dimensions"));
    // One line per dimension: its value (the angle's, whatever symbol it
    // carries), its id and the reason in words.
    const QStringList lines = panel->listText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << panel->listText().toStdString();
    const QStringList first = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), 3);
    EXPECT_TRUE(first[0].startsWith(QStringLiteral("90"))) << first[0].toStdString();
    EXPECT_EQ(first[1], angle.left(8));
    EXPECT_EQ(first[2],
        QStringLiteral("Measured in a view the sheet does not draw (such as the axonometric view): measure it in the "
                       "front, top or right view"));
    EXPECT_EQ(
        lines[1], QStringLiteral("60\t%1\tThe same size is already on the sheet in this view").arg(again.left(8)));
    // Readable in full: the notice lies on the page, below the badge, and is
    // as tall as its wrapped lines.
    EXPECT_TRUE(sheet->rect().contains(panel->geometry()));
    EXPECT_GE(panel->height(), panel->heightForWidth(panel->width()));

    // The annotation list says which rows the sheet lacks, and why.
    for (const QString& id : { angle, again }) {
        QTreeWidgetItem* row = annotationRow(*window, id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(4), QStringLiteral("not on sheet"));
        // The narrow list shows the first columns: the tooltip is on each.
        EXPECT_TRUE(row->toolTip(0).startsWith(QStringLiteral("Not on the sheet: "))) << row->toolTip(0).toStdString();
        EXPECT_EQ(row->toolTip(4), row->toolTip(0));
    }
    EXPECT_EQ(annotationRow(*window, drawn)->text(4), QStringLiteral("valid"));

    // A click on the first id finds the angle in the list and the view.
    const std::optional<QPoint> link = firstLinkPixel(panel->listLabel());
    ASSERT_TRUE(link.has_value());
    QTest::mouseClick(panel->listLabel(), Qt::LeftButton, {}, *link);
    QTreeWidgetItem* row = annotationRow(*window, angle);
    EXPECT_TRUE(row->isSelected());
    EXPECT_EQ(window->annotationTree()->selectedItems().size(), 1);
    EXPECT_EQ(viewer->selectedDimensions(), std::vector<QString> { angle });
    velto::test::screenshot(*window, QStringLiteral("sheet-omissions-list.png"));

    // Back in 3D the rows read as before.
    QTest::mouseClick(window->drawingPageButton(), Qt::LeftButton);
    ASSERT_FALSE(window->isDrawingPageShown());
    EXPECT_EQ(annotationRow(*window, angle)->text(4), QStringLiteral("valid"));
    EXPECT_EQ(annotationRow(*window, angle)->toolTip(0), angle);
}

// Two 100 mm edges of the block's top face, their texts pinned by the user
// at one point: on the sheet one value lies on the other. Then, on A4 fixed
// in the paper box, one text pinned 400 mm off: no scale of A4 holds it.
// The page lists what cannot be read and why, and the export says it too.
TEST(SheetOmissions, ThePageAndTheExportNameValuesOnOneAnotherOrPastTheFrame)
{
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("unreadable block.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    const velto::PartIndex& part = viewer->model().parts.front();
    const QString front = edgeBetween(part, gp_Pnt(0, 0, 20), gp_Pnt(100, 0, 20));
    const QString back = edgeBetween(part, gp_Pnt(0, 60, 20), gp_Pnt(100, 60, 20));
    ASSERT_FALSE(front.isEmpty());
    ASSERT_FALSE(back.isEmpty());
    typeCommand(*window, QStringLiteral("view top"));
    typeCommand(*window, QStringLiteral("measure edge %1").arg(front));
    typeCommand(*window, QStringLiteral("measure edge %1").arg(back));
    const velto::DimensionList& records = viewer->dimensionRecords();
    ASSERT_EQ(records.size(), 2u) << window->lastCommandReply().toStdString();
    const QString first = records[0].id;
    const QString second = records[1].id;
    for (const QString& id : { first, second }) {
        typeCommand(*window, QStringLiteral("dimension move %1 50 -15 20").arg(id));
        typeCommand(*window, QStringLiteral("dimension pin %1").arg(id));
    }

    QTest::mouseClick(window->drawingPageButton(), Qt::LeftButton);
    ASSERT_TRUE(window->isDrawingPageShown());
    velto::DrawingViewWidget* sheet = window->drawingViewWidget();
    velto::OmittedDimensionsPanel* panel = sheet->omissionsPanel();
    ASSERT_TRUE(panel->isVisible()) << "two values on one another and the page says nothing";
    EXPECT_EQ(panel->summaryText(), QStringLiteral("Past the frame or on another value: 2 of 2 dimensions"));
    const QString onAnother = QStringLiteral("Its value lies on another dimension's value: move one of them");
    EXPECT_EQ(
        panel->listText(), QStringLiteral("100\t%1\t%3\n100\t%2\t%3").arg(first.left(8), second.left(8), onAnother));
    velto::test::screenshot(*window, QStringLiteral("sheet-unreadable.png"));
    // The annotation list marks both rows, the reason in their tooltips.
    for (const QString& id : { first, second }) {
        QTreeWidgetItem* row = annotationRow(*window, id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(4), QStringLiteral("unreadable on sheet"));
        EXPECT_EQ(row->toolTip(0), QStringLiteral("Unreadable on the sheet: ") + onAnother);
    }

    QComboBox* paper = window->paperSizeBox();
    paper->setCurrentIndex(paper->findText(QStringLiteral("A4")));
    Q_EMIT paper->activated(paper->currentIndex());
    typeCommand(*window, QStringLiteral("dimension move %1 50 -400 20").arg(first));
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->summaryText(), QStringLiteral("Past the frame or on another value: 1 of 2 dimensions"));
    EXPECT_TRUE(
        panel->listText().startsWith(QStringLiteral("100\t%1\tIt stands past the sheet's frame").arg(first.left(8))))
        << panel->listText().toStdString();
    EXPECT_TRUE(sheet->rect().contains(panel->geometry()));

    const QString pdf = velto::test::tempPath(QStringLiteral("unreadable.pdf"));
    ASSERT_TRUE(velto::test::answerDialog<QFileDialog>(
        [&] { window->exportDrawing(false); }, [&](QFileDialog* dialog) { velto::test::acceptSavePath(dialog, pdf); }));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString note = QStringLiteral("texts off the sheet 1: 100 (%1)").arg(first.left(8));
    EXPECT_EQ(window->toastWidget()->text(), QStringLiteral("Exported unreadable.pdf, but: ") + note);
    EXPECT_TRUE(window->statusBar()->currentMessage().endsWith(QStringLiteral(" (") + note + QLatin1Char(')')))
        << window->statusBar()->currentMessage().toStdString();
}

} // namespace
