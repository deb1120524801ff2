/*
 * Checks the leader note dialog's rule that OK is enabled only while the trimmed text is not
 * empty, both for the initial text and after edits.
 */
#include "dialogs/LeaderNoteDialog.h"
#include "tests/dialogs/ModalBoxCatcher.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QPushButton* okButton(const QDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

} // namespace

// OK follows the trimmed text from the first show through every edit, and the
// text handed back has no blanks around it.
TEST(LeaderNoteDialog, OkOnlyWithWordsAndTextTrimmed)
{
    struct Case {
        const char* initial;
        bool okEnabled;
        const char* text;
    };
    const Case cases[] = {
        { "", false, "" },
        { "   \t ", false, "" },
        { "  Deburr all edges  ", true, "Deburr all edges" },
        { "Break edges 0.5", true, "Break edges 0.5" },
    };
    // A new dialog per case tests the state set up by the constructor, before any edit signal: "
    // \t " must start with OK disabled.
    for (const Case& c : cases) {
        LeaderNoteDialog dialog(QString::fromUtf8(c.initial));
        EXPECT_EQ(okButton(dialog)->isEnabled(), c.okEnabled) << c.initial;
        EXPECT_EQ(dialog.text(), QString::fromUtf8(c.text)) << c.initial;
    }

    LeaderNoteDialog dialog(QStringLiteral("Deburr"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("noteText"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Deburr")) << "the whole text is selected to be typed over";
    // Goes from words to blanks and back to words, so OK has to switch in both directions.
    edit->setText(QStringLiteral("  "));
    EXPECT_FALSE(okButton(dialog)->isEnabled());
    edit->setText(QStringLiteral(" \u7d04 R2 "));
    EXPECT_TRUE(okButton(dialog)->isEnabled());
    // Only the outer blanks go; the one before "R2" stays.
    EXPECT_EQ(dialog.text(), QStringLiteral("\u7d04 R2"));

    // Produces a picture only when the screenshot folder is set.
    LeaderNoteDialog empty(QString {});
    velto::test::saveScreenshot(empty, QStringLiteral("leader-note-empty"));
}
