// The main window in a Japanese interface: every text it shows is Japanese.
#include "app/MainWindow.h"

#include "app/MenuBarWidget.h"
#include "app/TabStripWidget.h"
#include "app/TsTranslator.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/JapaneseText.h"
#include "tests/support/ScopedEnv.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using velto::test::ScopedEnv;

namespace {

using velto::test::hasEnglishWord;
using velto::test::hasJapanese;

// The source texts of the shipped translation file that have no Japanese
// form: an empty or unfinished translation.
QSet<QString> untranslatedSources()
{
    QFile file(QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/translations/velto_ja.ts"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QSet<QString> untranslated;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (unfinished || translation.isEmpty())
                untranslated.insert(source);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return untranslated;
}

void menuTexts(const QMenu* menu, QStringList& texts)
{
    texts << menu->title();
    for (const QAction* action : menu->actions()) {
        texts << action->text() << action->toolTip();
        if (const QMenu* sub = action->menu())
            menuTexts(sub, texts);
    }
}

// Every text the window holds for the user: shown now or on a later state
// (hidden labels, menus, tool tips, the status bar).
QStringList windowTexts(MainWindow& window)
{
    QStringList texts { window.windowTitle(), window.statusBar()->currentMessage() };
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text() << label->toolTip();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (const QLineEdit* line : window.findChildren<QLineEdit*>())
        texts << line->placeholderText() << line->toolTip();
    for (const QTreeWidget* tree : window.findChildren<QTreeWidget*>())
        for (int column = 0; column < tree->columnCount(); ++column)
            texts << tree->headerItem()->text(column);
    for (const TabStripWidget* tabs : window.findChildren<TabStripWidget*>())
        texts << tabs->tabs();
    for (const MenuBarWidget* bar : window.findChildren<MenuBarWidget*>())
        for (const QToolButton* button : bar->menuButtons())
            if (button->menu())
                menuTexts(button->menu(), texts);
    texts.removeAll(QString());
    return texts;
}

} // namespace

// Fails on every text of the window that the translation file leaves
// untranslated, and on English the file does not know at all; the window
// is looked at as built and after File > Close.
TEST(JapaneseWindow, EveryTextTheWindowShowsIsJapanese)
{
    ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    const QSet<QString> untranslated = untranslatedSources();

    QStringList failures;
    {
        MainWindow window;
        QStringList texts = windowTexts(window);
        window.resetToEmptyState();
        texts << window.statusBar()->currentMessage();
        for (const QString& text : std::as_const(texts)) {
            // The product's name and the logo's markup are no language.
            if (text.contains(QLatin1String("lto</")) || text == QLatin1String("Velto"))
                continue;
            if (untranslated.contains(text) || (hasEnglishWord(text) && !hasJapanese(text)))
                failures << text;
        }
    }
    QCoreApplication::removeTranslator(&translator);
    failures.removeDuplicates();
    EXPECT_TRUE(failures.isEmpty()) << "Untranslated: \"" << failures.join("\", \"").toStdString() << "\"";
}
