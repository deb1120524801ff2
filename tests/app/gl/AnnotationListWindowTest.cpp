// The annotation list on a real part dimensioned through the command box,
// beside a live 3D view on a virtual X server: rows, a pick in the view,
// the group entries of the context menu and the editors.
#include "app/MainWindow.h"

#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "dialogs/DimensionTextDialog.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "tests/app/ModalScript.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "viewer/OcctViewerWidget.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace velto::test;

namespace {

// Matches on the id kept in column 0's user data, so the checks depend neither on row order nor on
// the shown text. Gives null when no top-level row carries the id.
QTreeWidgetItem* row(QTreeWidget& list, const QString& id)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->data(0, Qt::UserRole).toString() == id)
            return list.topLevelItem(i);
    return nullptr;
}

// Goes through the line edit, as typed input does, and reads the reply straight after the run, so
// it returns the answer to this line and not to an earlier one.
QString command(MainWindow& window, const QString& line)
{
    window.commandLineEdit()->setText(line);
    window.runCommandLine();
    return window.lastCommandReply();
}

} // namespace

TEST(AnnotationListWindow, RealPartRowsPickMenuAndEditors)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const QString step
        = copiedRealStep(QStringLiteral("Angle_Bar_L40x40x4_EN10056_S235JR.step"), QStringLiteral("angle.step"));
    ASSERT_FALSE(step.isEmpty());

    auto window = windowWith(step);
    OcctViewerWidget& view = *window->viewerWidget();
    // Exactly one part is needed: the ids and vertex numbers below are all taken from the first
    // part.
    ASSERT_EQ(view.model().parts.size(), 1u) << window->statusBar()->currentMessage().toStdString();
    // The overlay has to be on before the editor checks near the end, which dereference
    // annotationOverlay().
    ASSERT_TRUE(view.enableAnnotationOverlay());
    const velto::PartIndex& part = view.model().parts.front();
    QTreeWidget& list = *window->annotationTree();

    // Two edges and a progressive group from the vertex of least x to three
    // vertices at other x positions, all through the command box.
    const QString edge = part.id + QStringLiteral("/E1");
    // A non-empty reply only shows that the command answered; the record count on the next line
    // shows that it made a dimension.
    ASSERT_FALSE(command(*window, QStringLiteral("measure edge ") + edge).isEmpty());
    ASSERT_EQ(view.dimensionRecords().size(), 1u) << window->lastCommandReply().toStdString();
    const QString edgeId = view.dimensionRecords()[0].id;
    ASSERT_EQ(view.dimensionRecords()[0].references.at(0).id, edge);
    // Holds 1-based vertex numbers, as the V names in the command count them, hence the "- 1" at
    // each lookup in part.vertices.
    std::vector<int> byX(part.vertices.size());
    for (std::size_t i = 0; i < byX.size(); ++i)
        byX[i] = static_cast<int>(i) + 1;
    std::sort(byX.begin(), byX.end(),
        [&part](int a, int b) { return part.vertices[a - 1].point.X() < part.vertices[b - 1].point.X(); });
    // The vertex of least x comes first and serves as the base that the other ticks are measured
    // from.
    QStringList ticks { QStringLiteral("V%1").arg(byX.front()) };
    double lastX = part.vertices[byX.front() - 1].point.X();
    // Takes a vertex only when it lies more than 1 beyond the last one taken, since many corners
    // share an x. With x values 0, 0.4, 4, 4.8, 36 and 40 it keeps 0, 4, 36 and 40: 0.4 and 4.8
    // are too close to their predecessors. It stops taking at four ticks.
    for (int v : byX) {
        const double x = part.vertices[v - 1].point.X();
        if (x - lastX > 1.0 && ticks.size() < 4) {
            ticks << QStringLiteral("V%1").arg(v);
            lastX = x;
        }
    }
    ASSERT_EQ(ticks.size(), 4) << "the bar is 40 mm wide along some axis";
    // Four ticks give three dimensions, one from the base to each other vertex, which is the
    // member count asserted below.
    const QString groupReply = command(*window, QStringLiteral("dimension group progressive x ") + ticks.join(' '));
    std::vector<QString> members;
    QString group;
    for (const velto::DimensionRecord& record : view.dimensionRecords())
        if (record.groupType == velto::DimensionGroupType::Progressive) {
            members.push_back(record.id);
            group = record.groupId;
        }
    // The id in group comes from the last matching record; it stands for all three because the
    // command made a single group.
    ASSERT_EQ(members.size(), 3u) << groupReply.toStdString();

    // A roughness annotation at the middle of the first planar face.
    const auto planar = std::find_if(part.faces.begin(), part.faces.end(),
        [](const velto::FaceRecord& f) { return f.surfaceKind == velto::SurfaceKind::Plane; });
    ASSERT_NE(planar, part.faces.end());
    // With surface properties the centre of mass is the centroid of the face's area, which gives a
    // point in the face's plane without reading its outline.
    GProp_GProps area;
    BRepGProp::SurfaceProperties(planar->face, area);
    const QString faceId = QStringLiteral("%1/F%2").arg(part.id).arg(planar->index);
    velto::GeometryReference face;
    face.id = faceId;
    face.type = velto::ReferenceKind::Face;
    velto::SurfaceRoughnessRecord mark(face, area.CentreOfMass());
    mark.raValue = 3.2;
    // The text is placed on the anchor point itself, and the flag marks that position as set.
    mark.placement.textPosition = area.CentreOfMass();
    mark.placement.hasTextPosition = true;
    // The mark goes straight into the session, not through the command box, so the view is told to
    // refresh explicitly afterwards. The id used from here on is the one in the returned record.
    const velto::SurfaceRoughnessResult added = view.session().addSurfaceRoughness(mark);
    ASSERT_TRUE(added.ok) << added.error.toStdString();
    const QString markId = added.record.id;
    QString shownError;
    EXPECT_TRUE(view.refreshSurfaceRoughness(&shownError)) << shownError.toStdString();
    ASSERT_NE(view.roughnessPresentations(), nullptr);
    EXPECT_EQ(view.roughnessPresentations()->entries().size(), 1u);

    // One edge dimension, three group members and one roughness mark make five rows.
    ASSERT_EQ(list.topLevelItemCount(), 5);
    EXPECT_EQ(row(list, edgeId)->text(3), part.id);
    EXPECT_EQ(row(list, edgeId)->text(5), QStringLiteral("-"));
    // The group column shows only the first eight characters of the group id, and the status
    // message further down shortens it the same way.
    EXPECT_EQ(row(list, members[0])->text(5), QStringLiteral("progressive:") + group.left(8));
    EXPECT_EQ(row(list, markId)->text(3), QStringLiteral("%1 (%2)").arg(part.id, faceId));
    EXPECT_EQ(row(list, markId)->text(2), QStringLiteral("Ra 3.2"));

    // A click on the edge's dimension in the view selects its row; the menu
    // the view opens there is closed.
    view.fitView();
    ASSERT_TRUE(velto::test::waitForDimensionsComputed(view));
    // A pixel on the dimension as drawn, searched around its edge.
    const velto::EdgeRecord& measured = part.edges.front();
    // The projected end points can come in either order, so the rectangle is normalized before it
    // grows. The 150 pixel margin leaves room for a dimension line drawn away from its edge, and
    // the intersection keeps the search inside the widget.
    const QRect around = QRect(view.projectToPixel(measured.firstPoint), view.projectToPixel(measured.lastPoint))
                             .normalized()
                             .adjusted(-150, -150, 150, 150)
                             .intersected(view.rect());
    QPoint onLine;
    // Samples every third pixel and accepts only a hit on the edge's own dimension, as group
    // members may be drawn in the same area. The isNull() tests end both loops at the first hit.
    for (int y = around.top(); y <= around.bottom() && onLine.isNull(); y += 3)
        for (int x = around.left(); x <= around.right() && onLine.isNull(); x += 3)
            if (const velto::DimensionRecord* hit = view.hitTestDimension(QPoint(x, y)); hit && hit->id == edgeId)
                onLine = QPoint(x, y);
    ASSERT_FALSE(onLine.isNull()) << "no point of the dimension line hits it";
    // Another row is selected beforehand, so the pick has to replace the selection and not merely
    // add to it.
    row(list, members[1])->setSelected(true);
    ModalScript pick;
    pick.then(chooseEntry(QString()));
    pick.run([&] { QTest::mouseClick(&view, Qt::LeftButton, {}, onLine); });
    EXPECT_TRUE(row(list, edgeId)->isSelected());
    EXPECT_FALSE(row(list, members[1])->isSelected());
    EXPECT_EQ(window->selectedDimensionIds(), std::vector<QString>({ edgeId }));

    // "Remove From Group" on the three members: one console line, its reply
    // in the status bar.
    list.clearSelection();
    for (const QString& id : members)
        row(list, id)->setSelected(true);
    ModalScript remove;
    remove.then(chooseEntry(QStringLiteral("Remove From Group")));
    ASSERT_TRUE(remove.run([&] { window->showDimensionContextMenu(QPoint(5, 5)); }));
    EXPECT_EQ(window->statusBar()->currentMessage(),
        QStringLiteral("Removed 3 progressive dimensions from group %1").arg(group.left(8)));
    // Five rows less three: leaving the group deletes the member dimensions, and the edge
    // dimension and the roughness mark remain.
    EXPECT_EQ(list.topLevelItemCount(), 2);

    // Accepted editors show in the view's overlay and the list at once.
    list.clearSelection();
    row(list, edgeId)->setSelected(true);
    ModalScript text;
    // The second step receives the dialog that the menu entry opens. A failed ASSERT in it leaves
    // only this lambda, not the test.
    text.then(chooseEntry(QStringLiteral("Edit Text..."))).then([](QWidget* w) {
        auto* dialog = qobject_cast<DimensionTextDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("tolerance"))->setText(QStringLiteral("0.05"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(text.run([&] { window->showDimensionContextMenu(QPoint(5, 5)); }));
    // Looks at the overlay's own list rather than the view's records, so an edit that was stored
    // but never passed on for drawing fails here.
    const auto& shown = view.annotationOverlay()->dimensions();
    const auto inOverlay = std::find_if(
        shown.begin(), shown.end(), [&edgeId](const velto::DimensionRecord& r) { return r.id == edgeId; });
    ASSERT_NE(inOverlay, shown.end());
    // Typing a bare 0.05 is enough to make the tolerance symmetrical; no type is chosen in the
    // dialog.
    EXPECT_EQ(inOverlay->style.toleranceType, velto::ToleranceType::Symmetrical);
    EXPECT_TRUE(row(list, edgeId)->text(2).contains(QString(QChar(0x00B1)) + QStringLiteral("0.05")))
        << row(list, edgeId)->text(2).toStdString();

    list.clearSelection();
    row(list, markId)->setSelected(true);
    ModalScript rough;
    rough.then(chooseEntry(QStringLiteral("Properties..."))).then([](QWidget* w) {
        auto* dialog = qobject_cast<SurfaceRoughnessDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Sets the combo box's edit text, as typing would, so the value need not be among its
        // items.
        dialog->findChild<QComboBox*>(QStringLiteral("raValue"))->setEditText(QStringLiteral("12.5"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(rough.run([&] { window->showDimensionContextMenu(QPoint(5, 5)); }));
    // Drawn by the overlay or, where it cannot, as a label in the view.
    std::optional<double> drawnRa;
    if (const velto::SurfaceRoughnessRecord* drawn = view.annotationOverlay()->findRoughness(markId))
        drawnRa = drawn->raValue;
    else if (view.roughnessPresentations())
        for (const auto& entry : view.roughnessPresentations()->entries())
            if (entry.id == markId)
                drawnRa = entry.record.raValue;
    EXPECT_EQ(drawnRa, std::optional<double>(12.5));
    EXPECT_EQ(row(list, markId)->text(2), QStringLiteral("Ra 12.5"));

    window->close();
}

// A project reopened after one of its holes was moved 1 mm in the STEP
// text: the rows of the dimensions that lost their hole are marked, value
// first, and the command box lists them as velto-headless does.
TEST(AnnotationListWindow, DimensionsOfAMovedHoleAreMarked)
{
    const QString step = tempPath(QStringLiteral("plate.step"));
    ASSERT_TRUE(writeNamedPartsStep(step, { { "Plate", makeHoledPlate(83.25, false) } }));
    {
        // The inner scope destroys the first window before the STEP text changes, so the second
        // one starts from the files alone.
        auto window = windowWith(step);
        ASSERT_FALSE(command(*window, QStringLiteral("holes dimension")).isEmpty());
        ASSERT_GE(window->viewerWidget()->dimensionRecords().size(), 8u) << window->lastCommandReply().toStdString();
        QString error;
        ASSERT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
    }
    QString error;
    // Both numbers rise by 1, so the 8 between them is kept: the hole moves without changing size.
    ASSERT_TRUE(replaceNumbersInStepText(step, { { "83.25", "84.25" }, { "91.25", "92.25" } }, error))
        << error.toStdString();

    auto window = windowWith(step);
    OcctViewerWidget& view = *window->viewerWidget();
    QTreeWidget& list = *window->annotationTree();
    screenshot(*window, QStringLiteral("moved-hole-annotation-list.png"));
    const auto records = view.dimensionRecords().toVector();
    // This project has no roughness marks, so rows and dimension records match one to one.
    ASSERT_EQ(list.topLevelItemCount(), static_cast<int>(records.size()));
    int dangling = 0;
    for (const velto::DimensionRecord& record : records) {
        const QTreeWidgetItem* item = row(list, record.id);
        ASSERT_NE(item, nullptr);
        // Each check below compares with this flag, so a valid row that carries a mark fails just
        // as a dangling row without one does.
        const bool lost = record.state == velto::DimensionState::Dangling;
        dangling += lost ? 1 : 0;
        EXPECT_EQ(item->text(2).endsWith(QStringLiteral(" (dangling)")), lost) << item->text(2).toStdString();
        EXPECT_EQ(item->text(4), lost ? QStringLiteral("dangling") : QStringLiteral("valid"));
        EXPECT_EQ(item->foreground(2).color() == QColor(192, 32, 32), lost);
    }
    // The large hole's size and its position along X at least.
    EXPECT_GE(dangling, 2);

    const QString listed = command(*window, QStringLiteral("dimensions list"));
    EXPECT_EQ(listed.count(QStringLiteral("  dangling: not attached to the model")), dangling) << listed.toStdString();
    // Reads the project saved by the first window, and must find the same lost holes on its own:
    // the two replies are compared as whole texts.
    const HeadlessRun headless = runHeadless(tempPath(QStringLiteral("plate.vlt")), { "dimensions list" });
    ASSERT_EQ(headless.replies.size(), 1) << headless.standardError.toStdString();
    EXPECT_EQ(listed, headless.replies[0]);
}
