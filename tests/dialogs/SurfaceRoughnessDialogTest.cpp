/*
 * Drives the surface roughness dialog through its own widgets and checks what it shows on opening,
 * which input it takes and which record it hands back. A test builds a record with faceRecord(),
 * opens the dialog on it, reaches the widgets through Fields, presses the real OK or Cancel button
 * and reads dialog.record(). The record changes on an accepted OK; until then edits live in the
 * widgets alone. The Ra list also depends on the shared settings store, so the test of that list
 * needs a start without stored colour rules.
 */
#include "dialogs/SurfaceRoughnessDialog.h"
#include "tests/dialogs/ModalBoxCatcher.h"

#include "core/roughness/SurfaceRoughnessSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QValidator>

#include <gtest/gtest.h>

namespace {

using velto::SurfaceRoughnessNotation;
using velto::SurfaceRoughnessRecord;

// The label of the triangle notation is this character repeated once per level, so level 2 reads
// as two of them in a row.
const QString kTriangle = QString(QChar(0x25BD));

// Gives the id, flyout and attachment values of their own, so that OkKeepsTheRestOfTheRecord can
// tell a kept field from a reset one. The Ra value is left unset, which makes the dialog open its
// Ra field at 3.2 unless a test sets one.
SurfaceRoughnessRecord faceRecord()
{
    velto::GeometryReference face;
    face.id = QStringLiteral("bracket/F12");
    face.type = velto::ReferenceKind::Face;
    SurfaceRoughnessRecord record(face, gp_Pnt(10.0, 20.0, 30.0));
    record.id = QStringLiteral("{6f1c2a3e-1d2b-4c5d-8e9f-0a1b2c3d4e5f}");
    record.placement.flyout = 7.5;
    record.attachment.type = velto::SurfaceRoughnessAttachmentType::LeaderLine;
    record.attachment.dimensionId = QStringLiteral("d-17");
    record.attachment.parameter = 0.25;
    return record;
}

// The dialog's widgets by the names it gives them.
struct Fields {
    // findChild returns null when no child has both the name and the type, so a widget renamed in
    // the dialog must be renamed here too. The pointers belong to the dialog, and a Fields object
    // must not be used after it is gone.
    explicit Fields(SurfaceRoughnessDialog& dialog)
        : notation(dialog.findChild<QComboBox*>(QStringLiteral("notation")))
        , ra(dialog.findChild<QComboBox*>(QStringLiteral("raValue")))
        , level(dialog.findChild<QSpinBox*>(QStringLiteral("triangleLevel")))
        , preview(dialog.findChild<QLabel*>(QStringLiteral("preview")))
        , ok(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok))
    {
    }
    // Selects by item data, not by the visible text. The name becomes a string QVariant for the
    // comparison; an unknown name gives index -1, which leaves the combo box without a selection.
    void choose(const char* notationName) const { notation->setCurrentIndex(notation->findData(notationName)); }

    QComboBox* notation;
    QComboBox* ra;
    QSpinBox* level;
    QLabel* preview;
    QPushButton* ok;
};

// Keeps the order of the list, so comparing the result checks the order of the items as well as
// their presence.
QStringList itemTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

} // namespace

// What a record opens with: the notation, the Ra text, which field is live
// and the label the preview shows.
TEST(SurfaceRoughnessDialog, OpensOnTheRecord)
{
    struct Case {
        const char* what;
        // Held as a plain int so that the table can carry 7, which is no known notation.
        int notation;
        std::optional<double> ra;
        int triangles;
        const char* notationShown;
        const char* raText;
        bool raEnabled;
        int level;
        QString preview;
    };
    // In the third row the field keeps all nine digits of 1.23456789 while the label rounds it to
    // 1.2. In the triangle row there is no Ra value, yet the disabled Ra field still shows the
    // fallback 3.2.
    const Case cases[] = {
        { "no Ra value opens at 3.2", 0, std::nullopt, 1, "ra", "3.2", true, 1, "Ra 3.2" },
        { "stored Ra", 0, 0.8, 1, "ra", "0.8", true, 1, "Ra 0.8" },
        { "Ra shown to 12 digits, label at the Ra precision", 0, 1.23456789, 1, "ra", "1.23456789", true, 1, "Ra 1.2" },
        { "triangles", 1, std::nullopt, 3, "company_triangle", "3.2", false, 3, QString(3, QChar(0x25BD)) },
        { "unknown notation opens as Ra", 7, 6.3, 1, "ra", "6.3", true, 1, "Ra 6.3" },
    };
    for (const Case& c : cases) {
        SurfaceRoughnessRecord record = faceRecord();
        record.notation = static_cast<SurfaceRoughnessNotation>(c.notation);
        record.raValue = c.ra;
        record.triangleCount = c.triangles;
        SurfaceRoughnessDialog dialog(record);
        const Fields f(dialog);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Surface Roughness")) << c.what;
        EXPECT_EQ(f.notation->currentData().toString(), QLatin1String(c.notationShown)) << c.what;
        EXPECT_EQ(f.ra->currentText(), QLatin1String(c.raText)) << c.what;
        EXPECT_EQ(f.ra->isEnabled(), c.raEnabled) << c.what;
        // One of the two fields is live at a time, so the level's state is the reverse of the Ra
        // field's.
        EXPECT_EQ(f.level->isEnabled(), !c.raEnabled) << c.what;
        EXPECT_EQ(f.level->value(), c.level) << c.what;
        EXPECT_EQ(f.preview->text(), c.preview) << c.what;
    }
}

// The list offers the colour rules' values, then the recent values that are
// not among them, each once.
TEST(SurfaceRoughnessDialog, RaItemsAreRulesThenNewRecentValues)
{
    QSettings settings(QStringLiteral("Velto"), QStringLiteral("Velto"));
    // Writing the key directly puts in a value that is also a rule and a value given twice. From
    // 6.3, 0.8, 25, 0.8 the dialog skips 6.3 as a rule, appends 0.8 and 25, and skips the second
    // 0.8.
    settings.setValue(QStringLiteral("surfaceRoughness/recentRaValues"), QVariantList { 6.3, 0.8, 25.0, 0.8 });
    {
        SurfaceRoughnessDialog dialog(faceRecord());
        EXPECT_EQ(itemTexts(*Fields(dialog).ra), QStringList({ "1.6", "3.2", "6.3", "12.5", "0.8", "25" }));
    }
    // Once 0.4 is the sole rule, 6.3 is no longer covered by one. It then comes from the recent
    // values and stands before 0.8 and 25, in stored order. The dialog below is a new one because
    // the list is read on opening.
    ASSERT_TRUE(velto::SurfaceRoughnessSettings().setRaColorRules({ { 0.4, QColor("#112233") } }));
    SurfaceRoughnessDialog dialog(faceRecord());
    EXPECT_EQ(itemTexts(*Fields(dialog).ra), QStringList({ "0.4", "6.3", "0.8", "25" }));
}

// The Ra field takes plain decimal numbers in range only: a comma is no
// decimal separator here, and 0 may be typed on the way to 0.8.
TEST(SurfaceRoughnessDialog, RaFieldValidator)
{
    SurfaceRoughnessDialog dialog(faceRecord());
    const QValidator* validator = Fields(dialog).ra->validator();
    ASSERT_NE(validator, nullptr);
    // Intermediate means that typing may go on but the text is not yet a finished value. The two
    // accepted extremes are 0.000001 and 1000000, and nine decimals are already too many.
    const std::pair<const char*, QValidator::State> cases[] = {
        { "3.2", QValidator::Acceptable },
        { "0.000001", QValidator::Acceptable },
        { "1000000", QValidator::Acceptable },
        { "0", QValidator::Intermediate },
        { "3,2", QValidator::Invalid },
        { "1,600", QValidator::Invalid },
        { "1.123456789", QValidator::Invalid },
        { "abc", QValidator::Invalid },
    };
    for (const auto& [text, state] : cases) {
        // validate() takes the text and the cursor position by non-const reference and may change
        // both, so each case gets fresh variables.
        QString input = QString::fromLatin1(text);
        int position = 0;
        EXPECT_EQ(validator->validate(input, position), state) << text;
    }
}

// Switching the notation moves the live field and the preview; OK stores
// the triangles and drops the Ra value that the field still shows.
TEST(SurfaceRoughnessDialog, TrianglesReplaceRaOnOk)
{
    SurfaceRoughnessRecord record = faceRecord();
    record.raValue = 3.2;
    SurfaceRoughnessDialog dialog(record);
    const Fields f(dialog);
    // Changing the index sends the combo box's change signal, so the fields and the preview are
    // expected to follow at once, before any OK.
    f.choose("company_triangle");
    EXPECT_FALSE(f.ra->isEnabled());
    EXPECT_TRUE(f.level->isEnabled());
    EXPECT_EQ(f.preview->text(), kTriangle);
    f.level->setValue(2);
    EXPECT_EQ(f.preview->text(), kTriangle + kTriangle);
    // The disabled field keeps its text. OK must therefore go by the notation and not by what the
    // field holds, or the old 3.2 would be stored beside the triangles.
    EXPECT_EQ(f.ra->currentText(), QStringLiteral("3.2"));

    dialog.show();
    f.ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const SurfaceRoughnessRecord& out = dialog.record();
    EXPECT_EQ(out.notation, SurfaceRoughnessNotation::CompanyTriangle);
    EXPECT_EQ(out.triangleCount, 2);
    EXPECT_FALSE(out.raValue.has_value());

    // And back: the Ra field is live again and its text is what OK stores.
    SurfaceRoughnessRecord triangles = out;
    // The stored triangles carry no Ra value, so the value checked at the end can come from
    // nowhere but the text typed below.
    SurfaceRoughnessDialog back(triangles);
    const Fields g(back);
    g.choose("ra");
    EXPECT_TRUE(g.ra->isEnabled());
    EXPECT_FALSE(g.level->isEnabled());
    g.ra->setEditText(QStringLiteral("12.5"));
    EXPECT_EQ(g.preview->text(), QStringLiteral("Ra 12.5"));
    back.show();
    g.ok->click();
    ASSERT_EQ(back.result(), QDialog::Accepted);
    EXPECT_EQ(back.record().notation, SurfaceRoughnessNotation::Ra);
    // Stops the test here if nothing was stored, since dereferencing an empty optional is
    // undefined.
    ASSERT_TRUE(back.record().raValue.has_value());
    EXPECT_EQ(*back.record().raValue, 12.5);
}

// OK writes only the symbol fields; everything else of the record passes
// through as it came.
TEST(SurfaceRoughnessDialog, OkKeepsTheRestOfTheRecord)
{
    const SurfaceRoughnessRecord record = faceRecord();
    SurfaceRoughnessDialog dialog(record);
    const Fields f(dialog);
    // The surrounding blanks have to be dropped in two places: in the label and in the number that
    // OK stores.
    f.ra->setEditText(QStringLiteral(" 0.8 "));
    EXPECT_EQ(f.preview->text(), QStringLiteral("Ra 0.8"));
    dialog.show();
    f.ok->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const SurfaceRoughnessRecord& out = dialog.record();
    ASSERT_TRUE(out.raValue.has_value());
    EXPECT_EQ(*out.raValue, 0.8);
    EXPECT_EQ(out.id, record.id);
    EXPECT_EQ(out.faceReference.id, QStringLiteral("bracket/F12"));
    EXPECT_EQ(out.anchorPoint.Z(), 30.0);
    EXPECT_EQ(out.placement.flyout, 7.5);
    EXPECT_EQ(out.attachment.type, velto::SurfaceRoughnessAttachmentType::LeaderLine);
    EXPECT_EQ(out.attachment.dimensionId, QStringLiteral("d-17"));
    EXPECT_EQ(out.attachment.parameter, 0.25);
}

// A refused OK says why in a warning box and leaves the dialog open.
TEST(SurfaceRoughnessDialog, RefusedOkWarnsAndStaysOpen)
{
    struct Case {
        const char* what;
        const char* raText;
        // False replaces the face reference with a default one, while the Ra text stays valid.
        bool withFace;
        const char* title;
        const char* message;
    };
    // The texts cover several ways of being misread: "1,600" would be 1600 with group separators
    // allowed, and "inf" parses as a double that is greater than zero, so a test for a positive
    // number alone would let it through.
    const Case cases[] = {
        { "zero", "0", true, "Invalid Ra", "Ra must be a positive number." },
        { "negative", "-1.6", true, "Invalid Ra", "Ra must be a positive number." },
        { "empty", "", true, "Invalid Ra", "Ra must be a positive number." },
        { "not a number", "abc", true, "Invalid Ra", "Ra must be a positive number." },
        { "comma is no decimal point", "3,2", true, "Invalid Ra", "Ra must be a positive number." },
        { "nor a group separator", "1,600", true, "Invalid Ra", "Ra must be a positive number." },
        { "not finite", "inf", true, "Invalid Ra", "Ra must be a positive number." },
        { "no face reference", "3.2", false, "Invalid Surface Roughness",
            "Surface roughness annotation requires one face reference" },
    };
    for (const Case& c : cases) {
        SurfaceRoughnessRecord record = faceRecord();
        if (!c.withFace)
            record.faceReference = velto::GeometryReference();
        SurfaceRoughnessDialog dialog(record);
        const Fields f(dialog);
        // Text set by code is not held back by the validator, so even "abc" reaches the field and
        // the check behind OK has to refuse it.
        f.ra->setEditText(QString::fromLatin1(c.raText));
        dialog.show();
        // A modal message box keeps click() from returning until it is closed, so it has to be
        // answered while the click is still running. The result is empty if no box came up.
        const auto box = velto::test::closeMessageBoxDuring([&f] { f.ok->click(); });
        ASSERT_TRUE(box.has_value()) << c.what;
        EXPECT_EQ(box->title, QLatin1String(c.title)) << c.what;
        EXPECT_EQ(box->text, QLatin1String(c.message)) << c.what;
        EXPECT_TRUE(dialog.isVisible()) << c.what;
        // A dialog that was never accepted has the result 0, which equals Rejected, so the check
        // is against Accepted.
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.what;
    }
}

// Edits both symbol fields and then cancels: the record must still say Ra 1.6, which shows that
// the widgets do not write to it as they change.
TEST(SurfaceRoughnessDialog, CancelLeavesTheCopyAsGiven)
{
    SurfaceRoughnessRecord record = faceRecord();
    record.raValue = 1.6;
    SurfaceRoughnessDialog dialog(record);
    const Fields f(dialog);
    f.choose("company_triangle");
    f.level->setValue(3);
    dialog.show();
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.record().notation, SurfaceRoughnessNotation::Ra);
    EXPECT_EQ(dialog.record().raValue, std::optional<double>(1.6));
    // Cancel closes the dialog but does not reset its widgets, so the picture shows three
    // triangles although the record still holds Ra.
    velto::test::saveScreenshot(dialog, QStringLiteral("surface-roughness-triangles"));
}
