/*
 * Checks the dialog for a drawing text: the values it opens with, the limits of its number fields,
 * when OK is available and how the colour is chosen and shown. Each test builds the dialog from a
 * text and props(), then works on its widgets through Fields or reads the values back with its
 * getters. The colour picker is modal, so answerColorPicker() answers it from a timer while the
 * click that opened it is still waiting. The last test looks at the rendered pixels instead of at
 * widget properties.
 */
#include "dialogs/TextDialog.h"
#include "tests/dialogs/ModalBoxCatcher.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Fields {
    // Looks the widgets up by object name and type; a name that no longer matches gives null. The
    // pointers are valid as long as the dialog lives.
    explicit Fields(TextDialog& dialog)
        : text(dialog.findChild<QLineEdit*>(QStringLiteral("text")))
        , height(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("height")))
        , lineWeight(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("lineWeight")))
        , color(dialog.findChild<QPushButton*>(QStringLiteral("color")))
        , ok(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok))
    {
    }
    QLineEdit* text;
    QDoubleSpinBox* height;
    QDoubleSpinBox* lineWeight;
    QPushButton* color;
    QPushButton* ok;
};

// Sets the three values that the dialog edits and leaves the rest of the struct at its defaults.
velto::DrawingTextProps props(double height, double weight, const QColor& color)
{
    velto::DrawingTextProps p;
    p.heightMm = height;
    p.lineWeightMm = weight;
    p.color = color;
    return p;
}

// Runs `action`; the colour picker it opens gets `choice` (an invalid colour:
// cancelled). Returns the picker's title and starting colour.
struct SeenPicker {
    // Stays empty if no picker was seen, so the title check also proves that one was opened.
    QString title;
    QColor start;
};
// The modal picker runs its own event loop inside `action`, and that loop is what lets the timer
// fire. The handler uses local variables by reference, which is sound because the timer is stopped
// and destroyed before they go.
SeenPicker answerColorPicker(const std::function<void()>& action, const QColor& choice)
{
    SeenPicker seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The first ticks may come before the picker is up. The cast is then null and the timer
        // tries again 10 ms later.
        auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!picker)
            return;
        // Read before the choice is set, or the starting colour would be the chosen one.
        seen = SeenPicker { picker->windowTitle(), picker->currentColor() };
        if (choice.isValid()) {
            picker->setCurrentColor(choice);
            picker->accept();
        } else {
            picker->reject();
        }
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

} // namespace

TEST(TextDialog, OpensOnTheGivenValuesAndOkNeedsWords)
{
    // The blanks around the text are there to be trimmed: text() must return it without them.
    TextDialog dialog(QStringLiteral("  SECTION A-A "), props(5.0, 0.35, QColor(0x12, 0x34, 0xab)));
    const Fields f(dialog);
    ASSERT_TRUE(f.text && f.height && f.lineWeight && f.color);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("2D Text"));
    EXPECT_GE(dialog.minimumWidth(), 360);
    EXPECT_EQ(f.text->placeholderText(), QStringLiteral("Enter text..."));
    EXPECT_DOUBLE_EQ(f.height->value(), 5.0);
    EXPECT_DOUBLE_EQ(f.lineWeight->value(), 0.35);
    EXPECT_EQ(f.height->suffix(), QStringLiteral(" mm"));
    EXPECT_EQ(f.lineWeight->suffix(), QStringLiteral(" mm"));
    EXPECT_EQ(f.color->text(), QStringLiteral("#1234ab"));
    // The middle of the 24 x 24 icon, well inside any frame.
    EXPECT_EQ(f.color->icon().pixmap(24, 24).toImage().pixelColor(12, 12), QColor(0x12, 0x34, 0xab));
    EXPECT_TRUE(f.ok->isEnabled());
    EXPECT_EQ(dialog.text(), QStringLiteral("SECTION A-A"));

    // Blanks and tabs count as no text, just like an empty field.
    for (const char* blank : { "", " ", "\t  " }) {
        f.text->setText(QString::fromUtf8(blank));
        EXPECT_FALSE(f.ok->isEnabled()) << '"' << blank << '"';
    }
    // Two Chinese characters, written as escapes so that the encoding of the source does not
    // matter. They enable OK like Latin letters and are trimmed the same way.
    f.text->setText(QStringLiteral(" \u516c\u5dee "));
    EXPECT_TRUE(f.ok->isEnabled());
    EXPECT_EQ(dialog.text(), QStringLiteral("\u516c\u5dee"));

    // A new text opens empty: OK waits for words from the first show.
    TextDialog empty(QString(), props(3.5, 0.25, Qt::black));
    EXPECT_FALSE(Fields(empty).ok->isEnabled());
}

// Height 1 to 50 mm in tenths, line weight 0.05 to 2 mm in hundredths: a
// value the sheet holds outside them opens at the nearest limit.
TEST(TextDialog, HeightAndLineWeightKeepTheirRangesAndSteps)
{
    struct Case {
        double height, weight;
        double shownHeight, shownWeight;
    };
    // The first two rows lie below and above the limits and are clamped. The third lies inside
    // them and is rounded to the decimals of each field: 12.34 to 12.3 and 0.333 to 0.33.
    const Case cases[] = {
        { 0.5, 0.01, 1.0, 0.05 },
        { 80.0, 3.0, 50.0, 2.0 },
        { 12.34, 0.333, 12.3, 0.33 },
    };
    for (const Case& c : cases) {
        TextDialog dialog(QStringLiteral("A"), props(c.height, c.weight, Qt::black));
        EXPECT_DOUBLE_EQ(dialog.heightMm(), c.shownHeight) << c.height;
        EXPECT_DOUBLE_EQ(dialog.lineWeightMm(), c.shownWeight) << c.weight;
    }
    TextDialog dialog(QStringLiteral("A"), props(3.5, 0.25, Qt::black));
    const Fields f(dialog);
    // Two steps lead from 0.25 to 0.35, so one step is 0.05 although the field takes hundredths.
    f.lineWeight->stepBy(2);
    EXPECT_DOUBLE_EQ(dialog.lineWeightMm(), 0.35);
}

TEST(TextDialog, ColourPickerChoiceShowsAtOnceAndCancelKeepsTheColour)
{
    TextDialog dialog(QStringLiteral("A"), props(3.5, 0.25, QColor(0, 0, 0)));
    const Fields f(dialog);

    // click() returns once the picker has closed, so the new colour can be checked right away.
    const SeenPicker picked = answerColorPicker([&] { f.color->click(); }, QColor(0xc0, 0x10, 0x20));
    EXPECT_EQ(picked.title, QStringLiteral("Text Color"));
    EXPECT_EQ(picked.start, QColor(0, 0, 0));
    EXPECT_EQ(dialog.color(), QColor(0xc0, 0x10, 0x20));
    EXPECT_EQ(f.color->text(), QStringLiteral("#c01020"));
    // A point near the corner this time: the colour has to fill the swatch and not just its
    // middle.
    EXPECT_EQ(f.color->icon().pixmap(24, 24).toImage().pixelColor(3, 3), QColor(0xc0, 0x10, 0x20));

    // An invalid colour makes the helper cancel the picker.
    const SeenPicker cancelled = answerColorPicker([&] { f.color->click(); }, QColor());
    EXPECT_EQ(cancelled.start, QColor(0xc0, 0x10, 0x20)) << "the picker starts at the current colour";
    EXPECT_EQ(dialog.color(), QColor(0xc0, 0x10, 0x20));
    EXPECT_EQ(f.color->text(), QStringLiteral("#c01020"));
}

// What the dialog shows, read off its picture: the typed text, and the
// chosen colour filling the swatch beside its name. The pictures are kept
// for a person to look at when VELTO_SCREENSHOT_DIR is set.
TEST(TextDialog, ItsPictureShowsTheTextAndTheChosenColour)
{
    const QColor blue(0x1f, 0x5f, 0xbf);
    TextDialog filled(QStringLiteral("DETAIL B  SCALE 2:1"), props(5.0, 0.35, blue));
    filled.show();
    // Lets the pending show and layout events run, so that the button has its final place before
    // the picture is taken.
    QApplication::processEvents();
    const Fields f(filled);
    EXPECT_EQ(f.text->text().toStdString(), "DETAIL B  SCALE 2:1");
    EXPECT_EQ(f.color->text().toStdString(), "#1f5fbf");
    EXPECT_TRUE(f.ok->isEnabled());

    // The swatch is a 24 x 24 square inside the colour button; at least its
    // inner 20 x 20 shows the colour itself.
    const QImage picture = filled.grab().toImage();
    // The picture covers the whole dialog, so the button's corner is converted to dialog
    // coordinates. These serve as pixel positions, which fits a device pixel ratio of 1.
    const QRect button(f.color->mapTo(&filled, QPoint(0, 0)), f.color->size());
    int swatchPixels = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence the <=.
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            swatchPixels += QColor(picture.pixel(x, y)) == blue ? 1 : 0;
    // An exact match of the colour is counted. The bound of 400 leaves room for a border of up to
    // 2 pixels on each side of the swatch.
    EXPECT_GE(swatchPixels, 20 * 20) << "swatch pixels: " << swatchPixels;
    velto::test::saveScreenshot(filled, QStringLiteral("text-dialog-filled"));

    TextDialog empty(QString(), props(3.5, 0.25, Qt::black));
    empty.show();
    QApplication::processEvents();
    const Fields e(empty);
    EXPECT_FALSE(e.ok->isEnabled());
    EXPECT_EQ(e.color->text().toStdString(), "#000000");
    velto::test::saveScreenshot(empty, QStringLiteral("text-dialog-empty"));
}
