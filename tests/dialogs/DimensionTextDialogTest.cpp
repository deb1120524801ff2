/*
 * Checks the dimension text dialog in three ways: its static tolerance parser and formatter are
 * called directly, its fields are read after opening, and its style is read after OK or Cancel.
 * Many tests are tables whose rows build a record, open a dialog on it and compare the outcome,
 * printing the row's text on failure. Fields gathers the widgets, and runDialog does a complete
 * open, edit and close. One convention runs through the numbers: the upper deviation is stored as
 * typed, the lower one with its sign reversed, so a typed -0.013 is stored as 0.013.
 */
#include "dialogs/DimensionTextDialog.h"
#include "tests/dialogs/ModalBoxCatcher.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using velto::DimensionKind;
using velto::DimensionRecord;
using velto::DimensionStyle;
using velto::ToleranceType;

// Built from its code point, so it does not depend on the encoding of the source file.
const QString kDiameter = QString(QChar(0x00D8));

// The style keeps its defaults; tests that need another one change it on the returned record.
DimensionRecord makeRecord(DimensionKind kind, double modelValue)
{
    DimensionRecord record;
    record.id = QStringLiteral("d1");
    record.type = kind;
    record.modelValue = modelValue;
    return record;
}

// The dialog's widgets by the names it gives them.
struct Fields {
    // The widgets belong to the dialog, so a Fields must not be used after its dialog is gone.
    // findChild gives null when no child has both the name and the type, so a renamed object shows
    // up at its first use, not here.
    explicit Fields(DimensionTextDialog& dialog)
        : open(dialog.findChild<QToolButton*>(QStringLiteral("openParenthesis")))
        , prefix(dialog.findChild<QLineEdit*>(QStringLiteral("prefix")))
        , quantity(dialog.findChild<QSpinBox*>(QStringLiteral("quantity")))
        , symbol(dialog.findChild<QComboBox*>(QStringLiteral("symbol")))
        , value(dialog.findChild<QLineEdit*>(QStringLiteral("value")))
        , fit(dialog.findChild<QLineEdit*>(QStringLiteral("fit")))
        , compute(dialog.findChild<QToolButton*>(QStringLiteral("computeFit")))
        , tolerance(dialog.findChild<QLineEdit*>(QStringLiteral("tolerance")))
        , suffix(dialog.findChild<QLineEdit*>(QStringLiteral("suffix")))
        , close(dialog.findChild<QToolButton*>(QStringLiteral("closeParenthesis")))
        , below(dialog.findChild<QLineEdit*>(QStringLiteral("belowText")))
        , error(dialog.findChild<QLabel*>(QStringLiteral("error")))
        , preview(dialog.findChild<QLabel*>(QStringLiteral("preview")))
        , buttons(dialog.findChild<QDialogButtonBox*>())
    {
    }
    // click() runs the connected slots before it returns, so the result and style can be read
    // straight afterwards.
    void ok() const { buttons->button(QDialogButtonBox::Ok)->click(); }
    void cancel() const { buttons->button(QDialogButtonBox::Cancel)->click(); }

    QToolButton* open;
    QLineEdit* prefix;
    QSpinBox* quantity;
    QComboBox* symbol;
    QLineEdit* value;
    QLineEdit* fit;
    QToolButton* compute;
    QLineEdit* tolerance;
    QLineEdit* suffix;
    QToolButton* close;
    QLineEdit* below;
    QLabel* error;
    QLabel* preview;
    // Found by type alone, unlike the named widgets above.
    QDialogButtonBox* buttons;
};

// The style after OK, or after Cancel, with `edit` run on the fields first.
DimensionStyle runDialog(
    const DimensionRecord& record, const std::function<void(const Fields&)>& edit, bool accept = true)
{
    // The edits run before the dialog is shown, so they must not rely on focus or on visible
    // widgets.
    DimensionTextDialog dialog(record);
    const Fields f(dialog);
    // Passing nullptr gives an empty function, which stands for an untouched dialog; calling it
    // would throw std::bad_function_call.
    if (edit)
        edit(f);
    // exec() would wait here for a user and never reach the clicks below.
    dialog.show();
    if (accept)
        f.ok();
    else
        f.cancel();
    // A fatal ASSERT returns without a value and would not compile in a function that returns a
    // style.
    EXPECT_EQ(dialog.result(), accept ? QDialog::Accepted : QDialog::Rejected);
    return dialog.style();
}

DimensionStyle withTolerance(ToleranceType type, double upper, double lower)
{
    DimensionStyle style;
    style.toleranceType = type;
    style.upperTolerance = upper;
    style.lowerTolerance = lower;
    return style;
}

} // namespace

TEST(DimensionTextDialog, ParseToleranceText)
{
    struct Case {
        const char* text;
        bool read;
        ToleranceType type;
        double upper;
        double lower;
    };
    const Case cases[] = {
        { "", true, ToleranceType::None, 0.0, 0.0 },
        { "   ", true, ToleranceType::None, 0.0, 0.0 },
        { "0.1", true, ToleranceType::Symmetrical, 0.1, 0.1 },
        { "-0.1", true, ToleranceType::Symmetrical, 0.1, 0.1 },
        { " +0.05 ", true, ToleranceType::Symmetrical, 0.05, 0.05 },
        { "+0.1/0", true, ToleranceType::Deviation, 0.1, 0.0 },
        { "0/-0.013", true, ToleranceType::Deviation, 0.0, 0.013 },
        { " +0.021 / +0.008 ", true, ToleranceType::Deviation, 0.021, -0.008 },
        { "-0.02/-0.05", true, ToleranceType::Deviation, -0.02, 0.05 },
        // Refused: the stored tolerance stays as it was.
        { "+0.1/", false, ToleranceType::Limits, 7.0, 8.0 },
        { "/-0.1", false, ToleranceType::Limits, 7.0, 8.0 },
        { "abc", false, ToleranceType::Limits, 7.0, 8.0 },
        { "0.1/0.2/0.3", false, ToleranceType::Limits, 7.0, 8.0 },
        { "0,1", false, ToleranceType::Limits, 7.0, 8.0 },
        { "1,000", false, ToleranceType::Limits, 7.0, 8.0 },
        { "nan", false, ToleranceType::Limits, 7.0, 8.0 },
        { "inf/0", false, ToleranceType::Limits, 7.0, 8.0 },
        { "0.1 mm", false, ToleranceType::Limits, 7.0, 8.0 },
    };
    for (const Case& c : cases) {
        // No accepted row yields Limits, 7 or 8, so both a refused text that wrote something and
        // an accepted one that missed a field are noticed. The prefix guards the rest of the style
        // in the same way.
        DimensionStyle style = withTolerance(ToleranceType::Limits, 7.0, 8.0);
        style.prefix = QStringLiteral("kept");
        EXPECT_EQ(DimensionTextDialog::parseToleranceText(QString::fromLatin1(c.text), style), c.read) << c.text;
        EXPECT_EQ(style.toleranceType, c.type) << c.text;
        EXPECT_DOUBLE_EQ(style.upperTolerance, c.upper) << c.text;
        EXPECT_DOUBLE_EQ(style.lowerTolerance, c.lower) << c.text;
        EXPECT_EQ(style.prefix, QStringLiteral("kept")) << c.text;
    }
    // A typed "-0" stores no negative zero.
    DimensionStyle style;
    ASSERT_TRUE(DimensionTextDialog::parseToleranceText(QStringLiteral("+0.1/0"), style));
    // Negating the typed 0 would give -0.0, which EXPECT_DOUBLE_EQ treats as equal to 0.0, so the
    // sign bit has to be looked at.
    EXPECT_FALSE(std::signbit(style.lowerTolerance));
}

TEST(DimensionTextDialog, FormatDeviation)
{
    // Values are rounded to four decimals, lose their trailing zeros and carry a sign unless they
    // are zero. Zero has to be decided after rounding: -0.00004 must print as "0" and not "-0",
    // while 0.00005 rounds up to "+0.0001".
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0" },
        { -0.0, "0" },
        { 5e-13, "0" },
        { 0.021, "+0.021" },
        { -0.013, "-0.013" },
        { 0.0065, "+0.0065" },
        { 2.0, "+2" },
        { -0.1, "-0.1" },
        { 1.23456, "+1.2346" },
        { 0.00001, "0" },
        { -0.00004, "0" },
        { 0.00005, "+0.0001" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(DimensionTextDialog::formatDeviation(value), QLatin1String(text)) << value;
}

// What each field shows when the dialog opens, and that OK on an untouched
// dialog gives back the very style it was given, tolerances unrounded.
TEST(DimensionTextDialog, OpensOnTheStyleAndOkAtOnceKeepsIt)
{
    struct Case {
        const char* what;
        DimensionKind kind;
        double modelValue;
        // Alters the record's default style before the dialog opens; empty where the defaults
        // themselves are tested.
        std::function<void(DimensionStyle&)> stored;
        const char* valueShown;
        const char* toleranceShown;
    };
    // These kinds have no default symbol. A radius or diameter with an empty valueSymbol comes
    // back with it filled in, as EffectiveSymbol checks, so it would not fit the equality at the
    // end of this test.
    const Case cases[] = {
        { "plain length", DimensionKind::EdgeLength, 25.0, nullptr, "25", "" },
        { "precision and trailing zeros", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) {
                // With these two settings the measured 25 reads "25.00". OK has to recognise that
                // as the measured text and store no override.
                s.precision = 2;
                s.trailingZeros = true;
            },
            "25.00", "" },
        { "override", DimensionKind::EdgeLength, 25.0, [](DimensionStyle& s) { s.valueOverride = "SEE NOTE 3"; },
            "SEE NOTE 3", "" },
        { "symmetric shown trimmed", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) { s = withTolerance(ToleranceType::Symmetrical, 0.05, 0.05); }, "25", "0.05" },
        { "symmetric rounded to 4 decimals in the field only", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) { s = withTolerance(ToleranceType::Symmetrical, 0.123456, 0.123456); }, "25",
            "0.1235" },
        { "symmetric whole number", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) { s = withTolerance(ToleranceType::Symmetrical, 2.0, 2.0); }, "25", "2" },
        { "deviations", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) { s = withTolerance(ToleranceType::Deviation, 0.0, 0.013); }, "25", "0/-0.013" },
        { "deviations both above", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) { s = withTolerance(ToleranceType::Deviation, 0.021, -0.008); }, "25",
            "+0.021/+0.008" },
        { "limits are not shown and kept", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) { s = withTolerance(ToleranceType::Limits, 0.2, 0.1); }, "25", "" },
        { "angle in degrees", DimensionKind::Angle, 45.0, nullptr, "45", "" },
        { "everything set", DimensionKind::EdgeLength, 12.5,
            [](DimensionStyle& s) {
                // The outer blanks are part of the test: prefix, suffix and below text must show
                // and return them untrimmed.
                s.prefix = " CB ";
                s.suffix = " THRU ";
                s.belowText = " EQ SP ";
                s.quantity = 4;
                s.valueSymbol = "M";
                s.toleranceClass = "H7";
                s.referenceParentheses = true;
                // The dialog has no field for this text; only the comparison of the whole style
                // notices if it is lost.
                s.aboveText = "2X";
            },
            "12.5", "" },
    };
    for (const Case& c : cases) {
        DimensionRecord record = makeRecord(c.kind, c.modelValue);
        if (c.stored)
            c.stored(record.style);
        {
            DimensionTextDialog dialog(record);
            const Fields f(dialog);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Dimension"));
            EXPECT_EQ(f.value->text(), QLatin1String(c.valueShown)) << c.what;
            EXPECT_EQ(f.tolerance->text(), QLatin1String(c.toleranceShown)) << c.what;
            EXPECT_EQ(f.prefix->text(), record.style.prefix) << c.what;
            EXPECT_EQ(f.suffix->text(), record.style.suffix) << c.what;
            EXPECT_EQ(f.below->text(), record.style.belowText) << c.what;
            EXPECT_EQ(f.symbol->currentText(), record.style.valueSymbol) << c.what;
            EXPECT_EQ(f.fit->text(), record.style.toleranceClass) << c.what;
            EXPECT_EQ(f.open->isChecked(), record.style.referenceParentheses) << c.what;
            EXPECT_EQ(f.close->isChecked(), record.style.referenceParentheses) << c.what;
            // The dialog is never shown in this block, so isVisible() would be false whatever the
            // label's state; isHidden() reads the label's own flag.
            EXPECT_TRUE(f.error->isHidden()) << c.what;
        }
        // Reading the field again would turn a stored 0.123456 into the 0.1235 on display, and
        // this comparison would catch it.
        EXPECT_TRUE(runDialog(record, nullptr) == record.style) << c.what;
    }
}

// Every field reaches its style field at OK; texts before and after the
// value keep their blanks, the symbol and class are trimmed, and what the
// dialog does not edit passes through.
TEST(DimensionTextDialog, OkWritesTheFields)
{
    DimensionRecord record = makeRecord(DimensionKind::Diameter, 10.0);
    record.style.name = QStringLiteral("Custom");
    record.style.precision = 2;
    record.style.aboveText = QStringLiteral("2X");
    record.style.textHeightMm = 5.0;
    const DimensionStyle out = runDialog(record, [](const Fields& f) {
        f.prefix->setText(QStringLiteral("CB "));
        f.quantity->setValue(4);
        // Replaces the diameter sign that the field opens with for this kind.
        f.symbol->setEditText(QStringLiteral(" M "));
        // The override is judged as text: 10.000 equals the measured 10 as a number but is written
        // differently, so it is stored, without its outer blanks.
        f.value->setText(QStringLiteral(" 10.000 "));
        f.fit->setText(QStringLiteral(" H7 "));
        f.tolerance->setText(QStringLiteral("+0.015/0"));
        f.suffix->setText(QStringLiteral(" THRU "));
        f.below->setText(QStringLiteral(" EQ SP"));
        // One click is enough, because both parenthesis buttons stand for the same flag.
        f.open->click();
    });
    EXPECT_EQ(out.prefix, QStringLiteral("CB "));
    EXPECT_EQ(out.quantity, 4);
    EXPECT_EQ(out.valueSymbol, QStringLiteral("M"));
    EXPECT_EQ(out.valueOverride, QStringLiteral("10.000"));
    EXPECT_EQ(out.toleranceClass, QStringLiteral("H7"));
    EXPECT_EQ(out.toleranceType, ToleranceType::Deviation);
    EXPECT_DOUBLE_EQ(out.upperTolerance, 0.015);
    EXPECT_DOUBLE_EQ(out.lowerTolerance, 0.0);
    EXPECT_EQ(out.suffix, QStringLiteral(" THRU "));
    EXPECT_EQ(out.belowText, QStringLiteral(" EQ SP"));
    EXPECT_TRUE(out.referenceParentheses);
    EXPECT_EQ(out.name, QStringLiteral("Custom"));
    EXPECT_EQ(out.precision, 2);
    EXPECT_EQ(out.aboveText, QStringLiteral("2X"));
    EXPECT_EQ(out.textHeightMm, 5.0);

    // Cancel after the same edits hands back the style as it came.
    const DimensionStyle cancelled = runDialog(
        record,
        [](const Fields& f) {
            f.prefix->setText(QStringLiteral("CB "));
            f.tolerance->setText(QStringLiteral("0.2"));
            f.open->click();
        },
        false);
    // The fields still hold the edits at this point, so after Cancel style() must not be taken
    // from them.
    EXPECT_TRUE(cancelled == record.style);
}

TEST(DimensionTextDialog, ValueOverrideOnlyWhenItDiffersFromTheMeasuredText)
{
    // The text is trimmed and then compared with the measured "25". "25.00" differs and is stored,
    // while "  25 " matches and stores nothing, and neither does an empty field.
    const std::pair<const char*, const char*> cases[] = {
        { "25.00", "25.00" },
        { "", "" },
        { "  25 ", "" },
        { "SEE NOTE", "SEE NOTE" },
        { " 26 ", "26" },
    };
    for (const auto& [typed, stored] : cases) {
        // Before C++20 a lambda cannot capture a structured binding directly, so the text is
        // copied into a capture of its own.
        const DimensionStyle out = runDialog(makeRecord(DimensionKind::EdgeLength, 25.0),
            [typed = typed](const Fields& f) { f.value->setText(QString::fromLatin1(typed)); });
        EXPECT_EQ(out.valueOverride, QLatin1String(stored)) << typed;
    }
    DimensionTextDialog dialog(makeRecord(DimensionKind::EdgeLength, 25.0));
    // With the field empty no override applies, and the placeholder shows the measured value that
    // does. The widget outlives the temporary Fields because the dialog owns it.
    EXPECT_EQ(Fields(dialog).value->placeholderText(), QStringLiteral("25"));
}

// The tolerance is read again only when its text changed against what the
// dialog opened with; an unreadable text keeps the stored tolerance.
TEST(DimensionTextDialog, ToleranceFieldAtOk)
{
    struct Case {
        const char* what;
        DimensionStyle stored;
        std::vector<const char*> typed; // in order; the last one stays
        ToleranceType type;
        double upper;
        double lower;
    };
    const DimensionStyle limits = withTolerance(ToleranceType::Limits, 0.2, 0.1);
    const DimensionStyle symmetric = withTolerance(ToleranceType::Symmetrical, 0.123456, 0.123456);
    // Limits open as an empty field, so typing "0.3" and deleting it ends where it began and keeps
    // them; blanks count as empty too. The symmetric style opens as "0.1235": clearing that is a
    // real change and removes the tolerance, while typing it again keeps the unrounded 0.123456.
    const Case cases[] = {
        { "symmetric", limits, { "0.1" }, ToleranceType::Symmetrical, 0.1, 0.1 },
        { "negative symmetric", limits, { "-0.1" }, ToleranceType::Symmetrical, 0.1, 0.1 },
        { "deviations", limits, { "+0.1/0" }, ToleranceType::Deviation, 0.1, 0.0 },
        { "lower deviation", limits, { "0/-0.013" }, ToleranceType::Deviation, 0.0, 0.013 },
        { "half a pair", limits, { "+0.1/" }, ToleranceType::Limits, 0.2, 0.1 },
        { "not a number", limits, { "abc" }, ToleranceType::Limits, 0.2, 0.1 },
        { "typed and deleted", limits, { "0.3", "" }, ToleranceType::Limits, 0.2, 0.1 },
        { "blanks only", limits, { "  " }, ToleranceType::Limits, 0.2, 0.1 },
        { "cleared", symmetric, { "" }, ToleranceType::None, 0.0, 0.0 },
        { "retyped as shown", symmetric, { "0.12", "0.1235" }, ToleranceType::Symmetrical, 0.123456, 0.123456 },
    };
    for (const Case& c : cases) {
        DimensionRecord record = makeRecord(DimensionKind::EdgeLength, 25.0);
        record.style = c.stored;
        // Capturing the row by reference is enough, since runDialog calls the function before it
        // returns.
        const DimensionStyle out = runDialog(record, [&c](const Fields& f) {
            // Each text passes through the field in turn, so a dialog that merely noted that an
            // edit had happened, instead of comparing the final text, would fail.
            for (const char* text : c.typed)
                f.tolerance->setText(QString::fromLatin1(text));
        });
        EXPECT_EQ(out.toleranceType, c.type) << c.what;
        EXPECT_DOUBLE_EQ(out.upperTolerance, c.upper) << c.what;
        EXPECT_DOUBLE_EQ(out.lowerTolerance, c.lower) << c.what;
    }
}

// "Sym" shows the symbol the callout would render, and OK stores it.
TEST(DimensionTextDialog, EffectiveSymbol)
{
    struct Case {
        const char* what;
        DimensionKind kind;
        const char* prefix;
        QString symbol;
        const char* override;
        QString shown;
    };
    // The kind supplies a symbol only while none is stored and no override replaces the value.
    // After the prefix "TYP R" it is left out, as the callout would otherwise read "TYP RR5".
    const Case cases[] = {
        { "radius", DimensionKind::Radius, "", "", "", "R" },
        { "radius after a prefix ending in R", DimensionKind::Radius, "TYP R", "", "", "" },
        { "diameter", DimensionKind::Diameter, "", "", "", kDiameter },
        { "diameter leader", DimensionKind::DiameterLeader, "", "", "", kDiameter },
        { "stored symbol wins", DimensionKind::Radius, "", "M", "", "M" },
        { "override: no default", DimensionKind::Radius, "", "", "SEE NOTE", "" },
        { "length", DimensionKind::EdgeLength, "", "", "", "" },
    };
    for (const Case& c : cases) {
        DimensionRecord record = makeRecord(c.kind, 5.0);
        record.style.prefix = QString::fromLatin1(c.prefix);
        record.style.valueSymbol = c.symbol;
        record.style.valueOverride = QString::fromLatin1(c.override);
        {
            DimensionTextDialog dialog(record);
            EXPECT_EQ(Fields(dialog).symbol->currentText(), c.shown) << c.what;
        }
        // The default becomes part of the style at OK: a radius opened with an empty valueSymbol
        // returns "R" without any edit.
        EXPECT_EQ(runDialog(record, nullptr).valueSymbol, c.shown) << c.what;
    }
}

TEST(DimensionTextDialog, QuantityBelowTwoIsOne)
{
    // A stored 0 or -3 is shown as 1 and also written back as 1. The element type is deduced from
    // the first entry, which is why only that one names std::pair.
    for (const auto& [stored, shown] : { std::pair { 0, 1 }, { 1, 1 }, { -3, 1 }, { 5, 5 } }) {
        DimensionRecord record = makeRecord(DimensionKind::EdgeLength, 25.0);
        record.style.quantity = stored;
        {
            DimensionTextDialog dialog(record);
            EXPECT_EQ(Fields(dialog).quantity->value(), shown) << stored;
        }
        EXPECT_EQ(runDialog(record, nullptr).quantity, shown) << stored;
    }
}

// The arrow button: deviations of the class at the dimension's size for
// lengths, diameters and radii; an error line, and the tolerance untouched,
// for everything else.
TEST(DimensionTextDialog, ToleranceClassButton)
{
    struct Case {
        const char* what;
        DimensionKind kind;
        double modelValue;
        bool progressive;
        const char* toleranceClass;
        const char* tolerance; // empty when refused
        QString error;
    };
    // The size is written with one decimal, so 25 appears as 25.0. The two-argument arg() fills
    // both places in a single pass.
    const QString unknown = QStringLiteral("Unknown tolerance class \"%1\" or size %2 out of range (supported: "
                                           "D-H/JS holes, d-p shafts, IT5-11, up to 500 mm)");
    const QString notASize
        = QStringLiteral("ISO 286 tolerance classes apply only to lengths, diameters and radii, not to \"%1\"");
    // The result depends on class and size: h6 at 25 mm is 0/-0.013, js6 splits the same 0.013
    // into +0.0065/-0.0065, and g6 at 40 mm puts a zone 0.016 wide at -0.009/-0.025. A radius of
    // 25 is looked up under that number and gives what a diameter of 25 gives.
    const Case cases[] = {
        { "shaft h6 at 25", DimensionKind::EdgeLength, 25.0, false, "h6", "0/-0.013", "" },
        { "js6 at 25", DimensionKind::EdgeLength, 25.0, false, "js6", "+0.0065/-0.0065", "" },
        { "bore H7 on a diameter", DimensionKind::Diameter, 25.0, false, " H7 ", "+0.021/0", "" },
        { "radius", DimensionKind::Radius, 25.0, false, "H7", "+0.021/0", "" },
        { "progressive member: the size is the absolute value", DimensionKind::PointDistance, -25.0, true, "h6",
            "0/-0.013", "" },
        { "g6 at 40", DimensionKind::ParallelFaceDistance, 40.0, false, "g6", "-0.009/-0.025", "" },
        { "empty class", DimensionKind::EdgeLength, 25.0, false, "", "", unknown.arg("", "25.0") },
        { "unknown letter", DimensionKind::EdgeLength, 25.0, false, "Z7", "", unknown.arg("Z7", "25.0") },
        { "above 500 mm", DimensionKind::EdgeLength, 600.0, false, "H7", "", unknown.arg("H7", "600.0") },
        { "zero size", DimensionKind::EdgeLength, 0.0, false, "H7", "", unknown.arg("H7", "0.0") },
        { "angle", DimensionKind::Angle, 45.0, false, "H7", "", notASize.arg("Angle") },
        { "face angle", DimensionKind::FaceAngle, 45.0, false, "H7", "", notASize.arg("Face angle") },
        { "area", DimensionKind::FaceArea, 25.0, false, "H7", "", notASize.arg("Area") },
        { "volume", DimensionKind::PartVolume, 25.0, false, "H7", "", notASize.arg("Volume") },
        { "leader", DimensionKind::Leader, 25.0, false, "H7", "", notASize.arg("Leader") },
    };
    for (const Case& c : cases) {
        DimensionRecord record = makeRecord(c.kind, c.modelValue);
        if (c.progressive)
            record.groupType = velto::DimensionGroupType::Progressive;
        // This opens as "0.5", which no class in the table produces, so a refused row can show
        // that the field was left alone.
        record.style = withTolerance(ToleranceType::Symmetrical, 0.5, 0.5);
        DimensionTextDialog dialog(record);
        const Fields f(dialog);
        f.fit->setText(QString::fromLatin1(c.toleranceClass));
        f.compute->click();
        // An empty error text marks the rows where the computation must succeed.
        if (c.error.isEmpty()) {
            EXPECT_EQ(f.tolerance->text(), QLatin1String(c.tolerance)) << c.what;
            EXPECT_TRUE(f.error->isHidden()) << c.what;
        } else {
            EXPECT_EQ(f.tolerance->text(), QStringLiteral("0.5")) << c.what;
            EXPECT_FALSE(f.error->isHidden()) << c.what;
            EXPECT_EQ(f.error->text(), c.error) << c.what;
        }
    }
}

// The computed deviations are what OK stores; the error line stays through
// a parenthesis toggle and goes with the next edit of a field.
TEST(DimensionTextDialog, ToleranceClassStoredAndErrorCleared)
{
    DimensionTextDialog dialog(makeRecord(DimensionKind::Diameter, 25.0));
    const Fields f(dialog);
    // isVisible() needs the dialog itself on screen, so this test shows it before watching the
    // error line.
    dialog.show();
    // The class field is still empty, which is refused just like an unknown class.
    f.compute->click();
    EXPECT_TRUE(f.error->isVisible());
    f.open->click();
    EXPECT_TRUE(f.error->isVisible());
    f.fit->setText(QStringLiteral("h6"));
    EXPECT_FALSE(f.error->isVisible());
    f.compute->click();
    EXPECT_EQ(f.tolerance->text(), QStringLiteral("0/-0.013"));
    // A letter without a grade number is refused. The class stays wrong from here on, so each
    // further click brings the error back for another kind of edit to clear.
    f.fit->setText(QStringLiteral("H"));
    f.compute->click();
    EXPECT_TRUE(f.error->isVisible());
    // A spin box reports its changes through another signal than a line edit, so its path to
    // clearing the error is tested separately, as is the editable combo's below.
    f.quantity->setValue(2);
    EXPECT_FALSE(f.error->isVisible());
    f.compute->click();
    f.symbol->setEditText(QStringLiteral("M"));
    EXPECT_FALSE(f.error->isVisible());

    f.fit->setText(QStringLiteral("h6"));
    // Typing a class does not compute anything by itself. The button writes the deviations into
    // the tolerance field, and OK reads them from there like typed text.
    f.compute->click();
    f.ok();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.style().toleranceClass, QStringLiteral("h6"));
    EXPECT_EQ(dialog.style().toleranceType, ToleranceType::Deviation);
    EXPECT_DOUBLE_EQ(dialog.style().upperTolerance, 0.0);
    EXPECT_DOUBLE_EQ(dialog.style().lowerTolerance, 0.013);
}

TEST(DimensionTextDialog, ParenthesesToggleTogether)
{
    DimensionTextDialog dialog(makeRecord(DimensionKind::EdgeLength, 25.0));
    const Fields f(dialog);
    // Either button must carry the other along. The third click is there to switch the parentheses
    // on from the closing side as well, since the first two only switch on from the opening one.
    f.open->click();
    EXPECT_TRUE(f.close->isChecked());
    EXPECT_EQ(f.preview->text(), QStringLiteral("(25)"));
    f.close->click();
    EXPECT_FALSE(f.open->isChecked());
    EXPECT_EQ(f.preview->text(), QStringLiteral("25"));
    f.close->click();
    EXPECT_TRUE(f.open->isChecked());
}

// The preview: one escaped line, or the value with the deviations stacked
// beside it (without the above text), and the below text under either.
TEST(DimensionTextDialog, Preview)
{
    struct Case {
        const char* what;
        DimensionKind kind;
        std::function<void(const Fields&)> edit;
        QString html;
    };
    // The label renders HTML, so typed <, > and & must arrive escaped, while the table and break
    // tags are the dialog's own. In the stacked form the value and the suffix span both rows, with
    // the upper deviation in the first row and the lower in the second, and an empty suffix gets
    // no cell. The expected markup is literal, so a changed tag or attribute has to be changed
    // here too.
    const Case cases[] = {
        { "measured value", DimensionKind::EdgeLength, nullptr, "25" },
        { "default radius symbol", DimensionKind::Radius, nullptr, "R25" },
        { "symmetric on the line", DimensionKind::EdgeLength, [](const Fields& f) { f.tolerance->setText("0.1"); },
            QStringLiteral("25\u00b10.1") },
        { "above text on its own line, escaped", DimensionKind::EdgeLength,
            [](const Fields& f) {
                f.prefix->setText("<b>");
                f.suffix->setText(" & more");
            },
            "&lt;b&gt;25 &amp; more" },
        { "quantity, symbol, class", DimensionKind::Diameter,
            [](const Fields& f) {
                f.quantity->setValue(4);
                f.fit->setText("H7");
            },
            QStringLiteral("4-\u00d825H7") },
        { "stacked deviations with trailing text and below text", DimensionKind::EdgeLength,
            [](const Fields& f) {
                f.prefix->setText("<");
                // The pair of deviations is what selects the table; the single "0.1" above stays
                // on the line behind a plus-minus sign.
                f.tolerance->setText("+0.1/0");
                f.suffix->setText(" & more");
                f.below->setText("TYP");
            },
            "<table cellspacing='0' cellpadding='0'><tr><td rowspan='2' valign='middle'>&lt;25</td>"
            "<td style='font-size:small'>+0.1</td><td rowspan='2' valign='middle'> &amp; more</td></tr>"
            "<tr><td style='font-size:small'>0</td></tr></table><br/><span>TYP</span>" },
        { "stacked without trailing text", DimensionKind::EdgeLength,
            [](const Fields& f) { f.tolerance->setText("0/-0.013"); },
            "<table cellspacing='0' cellpadding='0'><tr><td rowspan='2' valign='middle'>25</td>"
            "<td style='font-size:small'>0</td></tr><tr><td style='font-size:small'>-0.013</td></tr></table>" },
        { "unreadable tolerance previews the stored one", DimensionKind::EdgeLength,
            [](const Fields& f) { f.tolerance->setText("abc"); }, "25" },
    };
    for (const Case& c : cases) {
        // The dialog is neither shown nor accepted: the preview has to follow the fields while
        // they are edited.
        DimensionTextDialog dialog(makeRecord(c.kind, 25.0));
        const Fields f(dialog);
        // Rows without an edit check the preview as it stands right after opening.
        if (c.edit)
            c.edit(f);
        EXPECT_EQ(f.preview->text(), c.html) << c.what;
    }

    DimensionRecord above = makeRecord(DimensionKind::EdgeLength, 25.0);
    above.style.aboveText = QStringLiteral("2X");
    DimensionTextDialog dialog(above);
    const Fields f(dialog);
    // On the one-line form the above text gets a line of its own; the pair set next switches to
    // the stacked form, which leaves it out.
    EXPECT_EQ(f.preview->text(), QStringLiteral("2X<br/>25"));
    f.tolerance->setText(QStringLiteral("+0.1/0"));
    EXPECT_FALSE(f.preview->text().contains(QStringLiteral("2X")));
}

// Pictures of the dialog for a person to look at (VELTO_SCREENSHOT_DIR).
TEST(DimensionTextDialog, Screenshots)
{
    DimensionRecord record = makeRecord(DimensionKind::Diameter, 25.0);
    record.style.referenceParentheses = false;
    DimensionTextDialog stacked(record);
    const Fields f(stacked);
    f.quantity->setValue(4);
    f.fit->setText(QStringLiteral("H7"));
    // The class has to be in its field before the click, because the button reads it from there.
    // H7 at 25 mm fills in +0.021/0, a pair, so the picture shows the stacked form.
    f.compute->click();
    f.suffix->setText(QStringLiteral(" THRU"));
    f.below->setText(QStringLiteral("EQ SP"));
    velto::test::saveScreenshot(stacked, QStringLiteral("dimension-text-stacked"));

    // Classes do not apply to angles, so this click is refused and the picture includes the error
    // line.
    DimensionTextDialog refused(makeRecord(DimensionKind::Angle, 45.0));
    const Fields g(refused);
    g.fit->setText(QStringLiteral("H7"));
    g.compute->click();
    velto::test::saveScreenshot(refused, QStringLiteral("dimension-text-angle-refused"));
}
