/*
 * Builds the title bar, view toolbar, tweaks panel and sidebar with the shipped Japanese texts
 * installed and looks for English words left in them. The language is set and the translator
 * installed before any widget is made, since texts are read from the finished widgets. The
 * translator is taken off again at the end, so that later tests see the source texts.
 */
#include "app/AssemblyTreePanel.h"
#include "app/LeftSidebarWidget.h"
#include "app/TitleBarWidget.h"
#include "app/TsTranslator.h"
#include "app/TweaksPanel.h"
#include "app/ViewToolbarWidget.h"
#include "tests/support/JapaneseText.h"
#include "tests/support/ScopedEnv.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

using velto::test::ScopedEnv;

namespace {

using velto::test::hasEnglishWord;

// Every text a chrome widget shows, from its labels, buttons, tool tips and tabs.
QStringList shownTexts(QWidget& widget)
{
    QStringList texts;
    for (QLabel* label : widget.findChildren<QLabel*>())
        texts << label->text();
    // The abstract base class takes in both push buttons and tool buttons.
    for (QAbstractButton* button : widget.findChildren<QAbstractButton*>()) {
        texts << button->text() << button->toolTip();
    }
    for (QTabWidget* tabs : widget.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    }
    texts.removeAll(QString());
    return texts;
}

// With the shipped translation file, no English word is left in the chrome
// (the logo and the swatches' colour names aside).
TEST(JapaneseChrome, TheShippedFileTranslatesEveryChromeText)
{
    ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));

    QWidget host;
    auto* title = new TitleBarWidget(&host);
    auto* views = new ViewToolbarWidget(&host);
    auto* tweaks = new TweaksPanel(&host);
    auto* assembly = new AssemblyTreePanel;
    // The assembly panel is not in the loop below by itself: findChildren searches all levels, so
    // its texts are found through the sidebar.
    auto* sidebar = new LeftSidebarWidget(assembly, new QWidget, new QWidget, &host);
    for (QWidget* widget : { static_cast<QWidget*>(title), static_cast<QWidget*>(views), static_cast<QWidget*>(tweaks),
             static_cast<QWidget*>(sidebar) }) {
        for (const QString& text : shownTexts(*widget)) {
            if (text.contains("Velto") || text.contains("lto</b>") || text.startsWith('#'))
                continue;
            EXPECT_FALSE(hasEnglishWord(text)) << widget->metaObject()->className() << ": " << text.toStdString();
        }
    }
    // A text that is empty or has no English word would pass the loop; this shows that a
    // translation really arrived.
    EXPECT_EQ(views->findChild<QAbstractButton*>("bottom")->text().toStdString(), "下面");
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
