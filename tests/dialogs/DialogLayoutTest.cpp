// Every dialog laid out as the user sees it, in English and Japanese, in
// both toolbar densities, under the application's style sheet: no text is cut
// and no two widgets of a layout overlap. With VELTO_DIALOG_SHOTS set to a
// folder, each layout is also saved there as a PNG to look at.
#include "app/TsTranslator.h"
#include "app/theme/ThemeManager.h"
#include "app/theme/ThemeStyleSheets.h"
#include "dialogs/BentSheetCatalogDialog.h"
#include "dialogs/BoxSectionCatalogDialog.h"
#include "dialogs/DimensionProfileDialog.h"
#include "dialogs/HoleDimensioningSettingsDialog.h"
#include "dialogs/LeaderNoteDialog.h"
#include "dialogs/SurfaceRoughnessSettingsDialog.h"
#include "dialogs/TextDialog.h"
#include "session/RecognitionCatalogSettings.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Holds a factory rather than a dialog, so that each density gets a newly built one.
struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};

// Saves sample catalogs before returning the factories, because the two catalog dialogs are given
// the load functions that read them. It has to run before any of those dialogs is made.
std::vector<DialogCase> dialogCases()
{
    velto::saveBentSheetCatalog({ { 1.6, 2.3, 3.2 }, 0.3 });
    // One section has a text in its last field and the other has none, so both forms are laid out.
    velto::saveBoxSectionCatalog({ { { 50, 50, 2.3, "STKR 50" }, { 100, 50, 3.2, {} } }, 0.5 });
    return {
        { "profile", [] { return std::make_unique<DimensionProfileDialog>(velto::DimensionProfile {}); } },
        { "holes", [] { return std::make_unique<HoleDimensioningSettingsDialog>(); } },
        { "roughness",
            [] { return std::make_unique<SurfaceRoughnessSettingsDialog>(nullptr, QList<double> { 3.2 }); } },
        { "bentsheet",
            [] {
                return std::make_unique<BentSheetCatalogDialog>(
                    BentSheetCatalogStore { &velto::loadBentSheetCatalog, &velto::saveBentSheetCatalog });
            } },
        { "boxsections",
            [] {
                return std::make_unique<BoxSectionCatalogDialog>(
                    BoxSectionCatalogStore { &velto::loadBoxSectionCatalog, &velto::saveBoxSectionCatalog });
            } },
        { "note", [] { return std::make_unique<LeaderNoteDialog>(QStringLiteral("Deburr all edges")); } },
        { "text",
            [] {
                velto::DrawingTextProps props;
                props.heightMm = 5.0;
                props.color = QColor(0x1f, 0x5f, 0xbf);
                return std::make_unique<TextDialog>(QStringLiteral("DETAIL B"), props);
            } },
    };
}

// Starts at the parent, so a table is not counted as being inside itself. The whole chain is
// searched because a cell widget's direct parent is the view's viewport, not the view.
bool insideItemView(const QWidget* widget)
{
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent->inherits("QAbstractItemView"))
            return true;
    }
    return false;
}

// Texts narrower than they need are cut; widgets a layout places over one
// another hide each other.
void expectNothingCutOrOverlapping(QDialog& dialog, const std::string& where)
{
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        // Editors in table cells are sized by their column: a column
        // narrower than its editor cuts the value.
        if (qobject_cast<QAbstractSpinBox*>(widget) && widget->isVisible() && insideItemView(widget)) {
            // Compares with the full size hint, which is stricter than the minimum hint used for
            // labels and buttons below.
            EXPECT_GE(widget->width(), widget->sizeHint().width())
                << where << ": " << widget->metaObject()->className() << " \""
                << qobject_cast<QAbstractSpinBox*>(widget)->text().toStdString() << "\" in a table";
        }
        if (qobject_cast<QPushButton*>(widget) && widget->isVisible() && insideItemView(widget)) {
            // Buttons in cells are checked by height, since a row that is too low cuts them.
            EXPECT_GE(widget->height(), widget->minimumSizeHint().height())
                << where << ": button \"" << qobject_cast<QPushButton*>(widget)->text().toStdString()
                << "\" in a table";
        }
        // Widgets in cells are placed by the view and not by a layout, so the general checks stop
        // here for them.
        if (!widget->isVisible() || insideItemView(widget))
            continue;
        const auto* label = qobject_cast<QLabel*>(widget);
        // Labels with word wrap are left out, as they can take more lines instead of more width.
        // Tool buttons are left out too.
        const bool text = (label && !label->wordWrap() && !label->text().isEmpty())
            || (qobject_cast<QAbstractButton*>(widget) && !widget->inherits("QToolButton"));
        if (text) {
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
                << where << ": " << widget->metaObject()->className() << " \""
                << (label ? label->text() : qobject_cast<QAbstractButton*>(widget)->text()).toStdString() << "\"";
        }
        // Without a layout, the siblings are placed by other means and their overlap is not
        // judged.
        QLayout* layout = widget->parentWidget() ? widget->parentWidget()->layout() : nullptr;
        if (!layout)
            continue;
        for (QWidget* other : widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A window's geometry is in screen coordinates, so it cannot be compared with that of
            // a child.
            if (other == widget || !other->isVisible() || other->isWindow() || widget->isWindow())
                continue;
            // Comparing the pointers reports each pair once instead of twice. Neighbours that only
            // touch do not intersect: one covering x 0 to 99 and one starting at 100 pass.
            if (widget < other && widget->geometry().intersects(other->geometry()))
                ADD_FAILURE() << where << ": " << widget->metaObject()->className() << " and "
                              << other->metaObject()->className() << " overlap";
        }
    }
}

// A table shows at least its first three rows whole (all of them when it has
// fewer): a table that opens on one row hides what it holds.
void expectTablesShowTheirFirstRows(QDialog& dialog, const std::string& where)
{
    for (QTableWidget* table : dialog.findChildren<QTableWidget*>()) {
        // An empty table has no last row to measure; the index below would become -1.
        if (!table->isVisible() || table->rowCount() == 0)
            continue;
        // Index of the last row that must be whole: 2 for five rows, 1 for two rows.
        const int last = std::min(table->rowCount(), 3) - 1;
        // Position plus height is the row's lower edge inside the viewport. With rows 30 pixels
        // high the third starts at 60 and ends at 90, so the viewport needs at least 90.
        EXPECT_LE(table->rowViewportPosition(last) + table->rowHeight(last), table->viewport()->height())
            << where << ": a table shows fewer than " << last + 1 << " rows whole";
    }
}

// Every column header shows its whole title ("Thickness (mm)" was cut), and
// the columns fit the table without a sideways scroll.
void expectTableHeadersWhole(QDialog& dialog, const std::string& where)
{
    for (QTableWidget* table : dialog.findChildren<QTableWidget*>()) {
        if (!table->isVisible())
            continue;
        const QHeaderView* header = table->horizontalHeader();
        for (int column = 0; column < table->columnCount(); ++column) {
            // A hidden section has no width on screen, so its title cannot be cut.
            if (header->isSectionHidden(column))
                continue;
            // A column may have no header item, so the title can be null; it is only used in the
            // failure message.
            const QTableWidgetItem* title = table->horizontalHeaderItem(column);
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                << where << ": header \"" << (title ? title->text().toStdString() : std::string()) << "\" is cut";
        }
        // The header's length is the sum of its sections. More than the viewport's width would
        // call for sideways scrolling.
        EXPECT_LE(header->length(), table->viewport()->width()) << where << ": the columns run past the table";
    }
}

// The checks use the dialog as it stands, so the caller must have shown it and chosen the tab. The
// text in where also becomes the file name, so it has to differ for each layout or one picture
// replaces another.
void checkAndShoot(QDialog& dialog, const std::string& where)
{
    expectNothingCutOrOverlapping(dialog, where);
    expectTablesShowTheirFirstRows(dialog, where);
    expectTableHeadersWhole(dialog, where);
    const QString folder = qEnvironmentVariable("VELTO_DIALOG_SHOTS");
    if (!folder.isEmpty())
        dialog.grab().save(folder + QLatin1Char('/') + QString::fromStdString(where) + QStringLiteral(".png"));
}

// Builds, shows and checks each dialog in both densities. The language only goes into the names
// and the button check; the caller has to put the translation in place first.
void checkEveryDialog(const char* language)
{
    qApp->setStyleSheet(velto::theme::applicationStyleSheet());
    for (const int density : { velto::theme::kComfortable, velto::theme::kCompact }) {
        // Set before the dialogs are built, so they are laid out with this density from the start.
        velto::theme::Manager::instance().setDensity(density);
        for (const DialogCase& c : dialogCases()) {
            std::unique_ptr<QDialog> dialog = c.make();
            dialog->show();
            // Sizes are settled only once the dialog is on screen, and invisible widgets are
            // skipped by the checks, so an early look would prove little.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), velto::test::kEventTimeoutMs));
            // Keeps events running a little longer, so that layout work still queued after the
            // first exposure can finish before measuring.
            QTest::qWait(100);
            const std::string base = std::string(c.name) + "-" + language + "-"
                + (density == velto::theme::kCompact ? "compact" : "comfortable");
            // Qt's own button texts are not translated by the application.
            if (std::string(language) == "ja") {
                // "Cancel" in the Japanese run means that a standard button has kept its English
                // text.
                for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                    EXPECT_NE(button->text(), QStringLiteral("Cancel")) << base;
            }
            // Only the current page of a tab widget is visible, and the checks skip hidden
            // widgets, so each page is brought to the front in turn.
            if (auto* tabs = dialog->findChild<QTabWidget*>()) {
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    checkAndShoot(*dialog, base + "-tab" + std::to_string(i));
                }
            } else {
                checkAndShoot(*dialog, base);
            }
        }
    }
    // The style sheet belongs to the whole application and would otherwise stay in force for tests
    // that run afterwards.
    qApp->setStyleSheet(QString());
}

} // namespace

// Installs no translator, so the dialogs show their source texts.
TEST(DialogLayout, EnglishTextsFitInBothDensities)
{
    checkEveryDialog("en");
}

TEST(DialogLayout, JapaneseTextsFitInBothDensities)
{
    // Has to be in place before the translation is installed, as this variable chooses the UI
    // language.
    velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    // Stops the test if nothing was installed; otherwise the English texts would be measured under
    // a Japanese name.
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    // The translation is in use: the titles are Japanese.
    EXPECT_EQ(HoleDimensioningSettingsDialog().windowTitle().toStdString(), "穴寸法の設定");
    EXPECT_EQ(DimensionProfileDialog(velto::DimensionProfile {}).windowTitle().toStdString(), "寸法プロファイル");
    EXPECT_EQ(LeaderNoteDialog(QString()).windowTitle().toStdString(), "注記");
    EXPECT_EQ(TextDialog(QString(), velto::DrawingTextProps {}).windowTitle().toStdString(), "2D文字");
    checkEveryDialog("ja");
    // The translator is local to this test but installed for the whole application, so it is taken
    // out before it goes out of scope.
    QCoreApplication::removeTranslator(&translator);
}
