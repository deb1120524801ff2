// The annotation dialogs in a Japanese interface: every text they show, and
// every tip and placeholder, is Japanese or holds no English word.
#include "app/TsTranslator.h"
#include "dialogs/DimensionTextDialog.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "tests/support/JapaneseText.h"
#include "tests/support/ScopedEnv.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using velto::test::hasEnglishWord;
using velto::test::hasJapanese;

// Collects the window title, the tool tips of the child widgets, the label texts and the
// placeholders, then keeps those that fail the language check. The dialog need not be shown, since
// findChildren() also finds hidden widgets.
QStringList englishTexts(const QWidget& dialog)
{
    QStringList texts { dialog.windowTitle() };
    for (const QWidget* widget : dialog.findChildren<QWidget*>())
        texts << widget->toolTip();
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QLineEdit* line : dialog.findChildren<QLineEdit*>())
        texts << line->placeholderText();
    QStringList english;
    // Japanese text that includes an English word passes, as does text with no English word, such
    // as a bare number. std::as_const keeps the loop from detaching the list.
    for (const QString& text : std::as_const(texts))
        if (hasEnglishWord(text) && !hasJapanese(text))
            english << text;
    return english;
}

} // namespace

TEST(JapaneseAnnotationDialogs, ShowNoEnglish)
{
    velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));

    // The records only give the two constructors something to work on: a diameter of 25 and a face
    // reference.
    velto::DimensionRecord dimension;
    dimension.type = velto::DimensionKind::Diameter;
    dimension.modelValue = 25.0;
    velto::GeometryReference face;
    face.id = QStringLiteral("F1");
    face.type = velto::ReferenceKind::Face;
    QStringList english;
    {
        // Both dialogs are constructed after the translator is installed and destroyed before it
        // is removed; only the collected strings outlive the block.
        DimensionTextDialog text(dimension);
        english << englishTexts(text);
        SurfaceRoughnessDialog roughness(velto::SurfaceRoughnessRecord(face, gp_Pnt()));
        english << englishTexts(roughness);
    }
    QCoreApplication::removeTranslator(&translator);
    // Texts from both dialogs are gathered first, so one failure names them all.
    EXPECT_TRUE(english.isEmpty()) << "Untranslated: \"" << english.join("\", \"").toStdString() << "\"";
}
