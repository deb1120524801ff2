/*
 * Covers three title block dialogs: one edits a single field, one picks a template from a folder
 * and one takes the values for a template. Widgets are found by type and position, so the order in
 * which a dialog creates its line edits matters here. The template dialog reads its folder from an
 * environment variable, which TemplateFolder sets and clears again; it must exist before anything
 * is saved or listed. The other two dialogs work purely on the data passed to them.
 */
#include "dialogs/TitleBlockFieldDialog.h"
#include "dialogs/TitleBlockTemplateDialog.h"
#include "dialogs/TitleBlockValuesDialog.h"
#include "sheet/TitleBlockTemplateStore.h"

#include "tests/support/TestEnvironment.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Needs a button box with an OK button in the dialog, since neither lookup is checked for null.
QPushButton* okButton(const QDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// The search goes through nested widgets too, and spin boxes contain line edits of their own. Only
// the leading positions can therefore be relied on: 0 for the id and 1 for the label.
QLineEdit* idEdit(const QDialog& dialog)
{
    // The ID row comes first in the form.
    return dialog.findChildren<QLineEdit*>().first();
}

// A font size of 0 means that none is set, and the dialog then offers its default of 3.5.
velto::TitleBlockField blankField()
{
    velto::TitleBlockField field;
    field.fontSize = 0.0;
    return field;
}

// The template folder of this test, as the store reads it.
class TemplateFolder {
public:
    TemplateFolder()
        : m_dir(velto::test::tempPath(QStringLiteral("title-blocks")))
    {
        // The variable is looked up again for each dialog, so a changed value affects the next one
        // that is opened.
        qputenv("VELTO_TITLE_BLOCK_TEMPLATE_DIR", m_dir.toLocal8Bit());
    }
    // Without this, later tests in the same process would still read this folder.
    ~TemplateFolder() { qunsetenv("VELTO_TITLE_BLOCK_TEMPLATE_DIR"); }
    // A copy would clear the variable in its destructor while the original is still in use.
    TemplateFolder(const TemplateFolder&) = delete;
    TemplateFolder& operator=(const TemplateFolder&) = delete;

    void write(const QString& fileName, const QByteArray& content) const
    {
        // Creates the folder if needed and does no harm if it is already there.
        QDir().mkpath(m_dir);
        QFile file(QDir(m_dir).filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope at the end of this function, so
        // a dialog opened next reads the full content.
        file.write(content);
    }

private:
    QString m_dir;
};

// A valid template with three fields below each other: y is 0, 7 and 14 at a height of 6, which
// leaves a gap of 1.
velto::TitleBlockTemplate threeFieldTemplate()
{
    velto::TitleBlockTemplate t;
    t.id = QStringLiteral("shop_a3");
    t.name = QStringLiteral("Shop A3");
    t.paper = QStringLiteral("A3");
    t.orientation = QStringLiteral("landscape");
    const char* ids[] = { "drawing_no", "title", "material" };
    const char* labels[] = { "Drawing No.", "Title", "Material" };
    for (int i = 0; i < 3; ++i) {
        velto::TitleBlockField f;
        f.id = QString::fromLatin1(ids[i]);
        f.label = QString::fromLatin1(labels[i]);
        f.y = 7.0 * i;
        f.width = 50.0;
        f.height = 6.0;
        t.fields.push_back(f);
    }
    return t;
}

} // namespace

// The id decides OK: a lowercase letter first, then lowercase letters, digits
// and underscores, after trimming; in add mode not one already in use.
TEST(TitleBlockFieldDialog, IdRulesDecideOk)
{
    const QStringList inUse { QStringLiteral("title") };
    struct Case {
        const char* id;
        bool ok;
    };
    // "title" is refused as a duplicate and "Title" for its capital letter. "title2" passes, so
    // the duplicate check compares whole ids and not beginnings.
    const Case cases[] = {
        { "", false },
        { "drawing_no", true },
        { "  drawing_no  ", true },
        { "Drawing_no", false },
        { "1st_field", false },
        { "drawing-no", false },
        { "drawing no", false },
        { "title", false },
        { "Title", false },
        { "title2", true },
    };
    // One dialog serves the whole table, so OK has to go on and off with each new text. Setting
    // the first, empty text changes nothing, and that row checks the state on opening.
    TitleBlockFieldDialog dialog(blankField(), inUse, true);
    for (const Case& c : cases) {
        idEdit(dialog)->setText(QString::fromLatin1(c.id));
        EXPECT_EQ(okButton(dialog)->isEnabled(), c.ok) << c.id;
    }

    // Edit mode: the id is fixed and no duplicate check is made.
    velto::TitleBlockField existing = blankField();
    existing.id = QStringLiteral("title");
    // The id is in the list of used ids, as it would be when editing an existing field, and OK
    // must be available all the same.
    TitleBlockFieldDialog edit(existing, inUse, false);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit Title Block Field"));
    EXPECT_FALSE(idEdit(edit)->isEnabled());
    EXPECT_TRUE(okButton(edit)->isEnabled());
    EXPECT_EQ(edit.field().id, QStringLiteral("title"));
}

TEST(TitleBlockFieldDialog, BlankFieldGetsDefaultSizesAndTrimmedTexts)
{
    TitleBlockFieldDialog dialog(blankField(), {}, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Title Block Field"));
    EXPECT_FALSE(okButton(dialog)->isEnabled());
    idEdit(dialog)->setText(QStringLiteral(" drawing_no "));
    const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
    // Position 1 is the label, which is trimmed like the id.
    edits.at(1)->setText(QStringLiteral("  Drawing Number "));
    // A click on a disabled button does nothing, so the test stops here if the id was not taken.
    ASSERT_TRUE(okButton(dialog)->isEnabled());
    QTest::mouseClick(okButton(dialog), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const velto::TitleBlockField field = dialog.field();
    EXPECT_EQ(field.id, QStringLiteral("drawing_no"));
    EXPECT_EQ(field.label, QStringLiteral("Drawing Number"));
    // The blank field brought no usable sizes, so these three values are the dialog's own
    // defaults.
    EXPECT_DOUBLE_EQ(field.width, 50.0);
    EXPECT_DOUBLE_EQ(field.height, 6.0);
    EXPECT_DOUBLE_EQ(field.fontSize, 3.5);
    EXPECT_EQ(field.align, velto::TitleBlockFieldAlign::Center);
    EXPECT_EQ(field.type, velto::TitleBlockFieldType::Text);
    EXPECT_FALSE(field.locked);
}

// Good, broken and wrongly named files: the good one is listed by name and
// previewed; the broken one by id and error, and it can never be chosen.
TEST(TitleBlockTemplateDialog, ListsTemplatesAndRefusesBrokenOnes)
{
    // Has to come before the save below, which writes to the folder that the variable names.
    const TemplateFolder folder;
    QString error;
    ASSERT_TRUE(velto::saveTitleBlockTemplate(threeFieldTemplate(), &error)) << error.toStdString();
    folder.write(QStringLiteral("broken.titleblock.json"), "{ not json");
    // The file suffix is matched with its case, so this file is passed over.
    folder.write(QStringLiteral("upper.TITLEBLOCK.JSON"), "{}");

    TitleBlockTemplateDialog dialog;
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // Three files, two entries.
    ASSERT_EQ(list->count(), 2);
    // The error stands in brackets after the id. Its wording is left open here.
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("broken (")));
    EXPECT_TRUE(list->item(0)->text().endsWith(QLatin1Char(')')));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Shop A3"));
    EXPECT_FALSE(okButton(dialog)->isEnabled());

    list->setCurrentRow(1);
    EXPECT_TRUE(okButton(dialog)->isEnabled());
    EXPECT_EQ(dialog.chosenId(), QStringLiteral("shop_a3"));
    const QStringList preview = dialog.findChild<QLabel*>(QStringLiteral("preview"))->text().split(QLatin1Char('\n'));
    // The name, the paper with its orientation, the number of fields, and then one indented line
    // per field with its label and id.
    EXPECT_EQ(preview,
        (QStringList { QStringLiteral("Shop A3"), QStringLiteral("Paper: A3 landscape"), QStringLiteral("3 field(s)"),
            QStringLiteral("  Drawing No. (drawing_no)"), QStringLiteral("  Title (title)"),
            QStringLiteral("  Material (material)") }));

    list->setCurrentRow(0);
    EXPECT_FALSE(okButton(dialog)->isEnabled());
    // The id of a broken template must not get out, even though its row is selected and its id is
    // shown.
    EXPECT_TRUE(dialog.chosenId().isEmpty());
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("preview"))->text().startsWith(QStringLiteral("Error: ")));
    // A double click does not go through the OK button, so the disabled button alone would not
    // stop it. The dialog has to check the entry here as well.
    Q_EMIT list->itemDoubleClicked(list->item(0));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // No folder at all: an empty list, OK stays off.
    qputenv("VELTO_TITLE_BLOCK_TEMPLATE_DIR", velto::test::tempPath(QStringLiteral("missing")).toLocal8Bit());
    // A new dialog is needed, since the list of the first was filled from the old folder.
    TitleBlockTemplateDialog none;
    EXPECT_EQ(none.findChild<QListWidget*>()->count(), 0);
    EXPECT_FALSE(okButton(none)->isEnabled());
}

// Values come back trimmed and only where something was typed: a cleared
// value, a default shown as placeholder and a value of a field the template
// no longer has all drop out.
TEST(TitleBlockValuesDialog, KeepsOnlyEnteredValuesOfTheTemplate)
{
    velto::TitleBlockTemplate t = threeFieldTemplate();
    // A default is offered as a placeholder, so the editor's own text stays empty.
    t.fields[2].defaultValue = QStringLiteral("S235JR");
    // The template has no field called "gone", so this value finds no row.
    QJsonObject values { { QStringLiteral("drawing_no"), QStringLiteral("D-100") },
        { QStringLiteral("title"), QStringLiteral("Bracket") }, { QStringLiteral("gone"), QStringLiteral("x") } };

    TitleBlockValuesDialog dialog(t, values);
    auto* table = dialog.findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Drawing No.\ndrawing_no"));
    // The editors are cell widgets in column 1, while the label and the id share one item in
    // column 0.
    auto editor = [table](int row) { return qobject_cast<QLineEdit*>(table->cellWidget(row, 1)); };
    EXPECT_EQ(editor(0)->text(), QStringLiteral("D-100"));
    EXPECT_EQ(editor(2)->placeholderText(), QStringLiteral("S235JR"));

    editor(0)->setText(QStringLiteral("  D-200 "));
    editor(1)->clear();
    // One of four candidates is left: drawing_no is trimmed to D-200, title was cleared, material
    // has nothing but its default, and "gone" has no field.
    EXPECT_EQ(dialog.values(), (QJsonObject { { QStringLiteral("drawing_no"), QStringLiteral("D-200") } }));
}
