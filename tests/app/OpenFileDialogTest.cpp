// The window's open dialog, opened as a user opens it: it lists the STEP
// files of a folder (and the projects beside them) at once, whatever case
// their names end in.
#include "app/MainWindow.h"

#include "tests/app/ModalScript.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The names the dialog's list shows, once its folder has been read.
QStringList listedNames(QFileDialog* dialog)
{
    // The view is looked up by its object name. If it or its model is missing, the empty list
    // returned makes the caller's comparison of names fail instead of crashing on a null pointer.
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (!list || !list->model())
        return {};
    QStringList names;
    // Four is the number of files the test expects to see. Waiting for a fifth would time out, as
    // notes.txt is to be filtered out; if it did show up, the caller's exact comparison would
    // catch it.
    const bool read = QTest::qWaitFor(
        [&] {
            // The condition is run again until it holds, so each pass starts from nothing.
            // Otherwise two rows read in two passes would count as four.
            names.clear();
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                names << list->model()->index(row, 0, root).data().toString();
            return names.size() >= 4;
        },
        velto::test::kEventTimeoutMs);
    EXPECT_TRUE(read) << "the folder was not listed: " << names.join(QLatin1Char('|')).toStdString();
    // Sorted without regard to case, PLATE.STP comes after frame.stp; a case-sensitive sort would
    // put it first.
    names.sort(Qt::CaseInsensitive);
    return names;
}

TEST(OpenFileDialog, TheEmptyWindowsOpenButtonListsStepFilesAndProjectsAtOnce)
{
    const QString folder = velto::test::tempPath(QStringLiteral("open dialog"));
    // Files left by an earlier run would add to the names listed.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : { "bracket.step", "frame.stp", "PLATE.STP", "bracket.vlt", "notes.txt" }) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velto::test::kEventTimeoutMs));
    QWidget* empty = window.findChild<QWidget*>(QStringLiteral("emptyState"));
    ASSERT_NE(empty, nullptr);
    QPushButton* open = empty->findChild<QPushButton*>();
    ASSERT_NE(open, nullptr);

    QString filter;
    QStringList names;
    // The click returns only once the dialog has closed, so the answer runs while the click is
    // still in progress and the locals it captures by reference are alive. Rejecting the dialog
    // lets the click return.
    const bool answered = velto::test::answerDialog<QFileDialog>([&] { QTest::mouseClick(open, Qt::LeftButton); },
        [&](QFileDialog* dialog) {
            filter = dialog->selectedNameFilter();
            dialog->setDirectory(folder);
            names = listedNames(dialog);
            dialog->reject();
        });
    ASSERT_TRUE(answered) << "no open dialog came";
    EXPECT_EQ(filter.toStdString(), "STEP files and Velto projects (*.step *.stp *.vlt)");
    EXPECT_EQ(names.join(QLatin1Char('|')).toStdString(), "bracket.step|bracket.vlt|frame.stp|PLATE.STP");
    EXPECT_TRUE(window.currentStepPath().isEmpty()) << "cancel opens nothing";
}

} // namespace
