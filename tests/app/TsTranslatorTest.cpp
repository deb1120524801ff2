/*
 * Feeds hand-built .ts files and the shipped one to TsTranslator and checks what its lookups give
 * back. Most tests write XML through writeFile(), load it with loadTsFile() and compare the
 * results of lookup(), where an empty string means that no translation is stored. The later tests
 * move outward from a single file: first to the choice between candidate paths around an
 * executable's folder, then to a translator installed in the running QCoreApplication. That last
 * step touches state shared by the whole process, so the test takes its translator out again at
 * the end.
 */
#include "app/TsTranslator.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velto::test::ScopedEnv;
using velto::test::tempPath;

namespace {

// The parent folders are made first because opening a QFile for writing does not create them, and
// names may hold folders, as "bin/translations/velto_ja.ts" does. A file already there is
// truncated, so a name can be reused. The QFile is local, so it is flushed and closed before the
// caller hands the path to a reader.
QString writeFile(const QString& name, const QByteArray& content)
{
    const QString path = tempPath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Without a count, n is -1 and a %n in the translation stays as it is. A null and an empty QString
// both become "", so callers cannot tell them apart here; tests that care about the translator
// itself use isEmpty() on it.
std::string lookup(const TsTranslator& translator, const char* context, const char* source, int n = -1)
{
    return translator.translate(context, source, nullptr, n).toStdString();
}

// Leaves the TS element open. Each well-formed body has to end with </TS>, and leaving that out is
// how some tests below make a malformed file.
const QByteArray kHeader
    = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"ja\">\n";

// One question to a loaded translator. An n of -1 asks without a count, while 0 is a real count.
// An empty expected string means the key must not be found.
struct Lookup {
    const char* context;
    const char* source;
    int n;
    std::string expected;
};

// The loads field is the expected result of loadTsFile(). It is false for an XML error, and also
// for a file that reads well but leaves nothing stored, such as one with only unfinished
// translations.
struct FileCase {
    const char* name;
    QByteArray body;
    bool loads;
    std::vector<Lookup> lookups;
};

TEST(TsTranslator, ReadsMessagesAsTheFileFormatGivesThem)
{
    // Keys are context plus source, matched by case: "Open" in A and in B are separate, and "open"
    // finds nothing. For plurals all forms are joined and then filled: "%n 個の部品" and "(%n)" with a
    // count of 3 give "3 個の部品(3)", while -1 keeps both %n. Whitespace between the forms must not
    // reach the result. The binary case passes its length of 9 explicitly, because its first byte
    // is zero and a plain C string would end there.
    const FileCase cases[] = {
        { "plain messages in two contexts",
            kHeader
                + "<context><name>A</name><message><source>Open</source><translation>開く</translation></message>"
                  "</context><context><name>B</name><message><source>Open</source><translation>オープン"
                  "</translation></message></context></TS>",
            true,
            { { "A", "Open", -1, "開く" }, { "B", "Open", -1, "オープン" }, { "C", "Open", -1, "" },
                { "A", "open", -1, "" } } },
        { "unfinished is not used, obsolete and vanished are",
            kHeader
                + "<context><name>A</name>"
                  "<message><source>One</source><translation type=\"unfinished\">一</translation></message>"
                  "<message><source>Two</source><translation type=\"obsolete\">二</translation></message>"
                  "<message><source>Three</source><translation type=\"vanished\">三</translation></message>"
                  "</context></TS>",
            true, { { "A", "One", -1, "" }, { "A", "Two", -1, "二" }, { "A", "Three", -1, "三" } } },
        { "plural forms are joined, %n filled only with a count",
            kHeader
                + "<context><name>A</name><message numerus=\"yes\"><source>%n parts</source>"
                  "<translation><numerusform>%n 個の部品</numerusform><numerusform>(%n)</numerusform>"
                  "</translation></message></context></TS>",
            true,
            { { "A", "%n parts", 3, "3 個の部品(3)" }, { "A", "%n parts", -1, "%n 個の部品(%n)" },
                { "A", "%n parts", 0, "0 個の部品(0)" } } },
        { "plural forms laid out on lines of their own, as lupdate writes them",
            kHeader
                + "<context><name>A</name>\n    <message numerus=\"yes\">\n        <source>%n fields</source>\n"
                  "        <translation>\n            <numerusform>%n 個のフィールド</numerusform>\n"
                  "        </translation>\n    </message>\n</context></TS>",
            true, { { "A", "%n fields", 2, "2 個のフィールド" } } },
        { "same key twice: the later translation wins, comments are not part of the key",
            kHeader
                + "<context><name>A</name>"
                  "<message><source>Fine</source><comment>quality</comment><translation>細かい</translation></message>"
                  "<message><source>Fine</source><comment>penalty</comment><translation>罰金</translation></message>"
                  "</context></TS>",
            true, { { "A", "Fine", -1, "罰金" } } },
        { "a message without context, source or translation is skipped",
            kHeader
                + "<message><source>Loose</source><translation>外</translation></message>"
                  "<context><message><source>Nameless</source><translation>無名</translation></message></context>"
                  "<context><name>A</name>"
                  "<message><translation>元なし</translation></message>"
                  "<message><source>Empty</source><translation></translation></message>"
                  "<message><source>Kept</source><translation>残る</translation></message>"
                  "</context></TS>",
            true,
            { { "A", "Kept", -1, "残る" }, { "A", "Empty", -1, "" }, { "", "Nameless", -1, "" },
                { "A", "", -1, "" } } },
        { "markup inside source and translation is kept as text",
            kHeader
                + "<context><name>A</name><message><source>a <b>b</b> &amp; c</source>"
                  "<translation>あ<b>い</b>&amp;う</translation></message></context></TS>",
            true, { { "A", "a b & c", -1, "あい&う" } } },
        { "only unfinished translations: read but nothing stored",
            kHeader
                + "<context><name>A</name><message><source>One</source><translation type=\"unfinished\">一"
                  "</translation></message></context></TS>",
            false, { { "A", "One", -1, "" } } },
        { "an XML error drops everything read before it",
            kHeader
                + "<context><name>A</name><message><source>One</source><translation>一</translation></message>"
                  "<message><source>Two</source><translation>二</translation></message></context",
            false, { { "A", "One", -1, "" } } },
        { "an element inside a context name is an XML error",
            kHeader
                + "<context><name>A<b>x</b></name><message><source>One</source><translation>一</translation>"
                  "</message></context></TS>",
            false, { { "A", "One", -1, "" } } },
        { "empty file", QByteArray(), false, {} },
        { "binary bytes", QByteArray("\x00\x01\xff\xfe<TS>\x00", 9), false, {} },
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases overwrite the same file, and each gets a new translator, so a lookup can only
        // find what its own case stored.
        const QString path = writeFile("case.ts", c.body);
        TsTranslator translator;
        EXPECT_EQ(translator.loadTsFile(path), c.loads);
        for (const Lookup& l : c.lookups) {
            SCOPED_TRACE(std::string(l.context) + "/" + l.source);
            EXPECT_EQ(lookup(translator, l.context, l.source, l.n), l.expected);
        }
    }
}

// A single form must use the same placeholders as its source, each as often, but in free order:
// "%2 の %1" serves "%1 of %2", while "%2 から %2" drops %1 and is refused. %L1 counts as %1, and the
// bare percent sign in "100% done" is no placeholder.
TEST(TsTranslator, ATranslationWhosePlaceholdersDifferFromItsSourceIsLeftOut)
{
    // Gives 40,000 bytes of "%1". QString::arg() replaces every copy of the placeholder, so a long
    // file name inserted here would be repeated 20,000 times if this translation were accepted.
    QByteArray repeated;
    for (int i = 0; i < 20000; ++i)
        repeated += "%1";
    struct Case {
        const char* source;
        QByteArray translation; // inner XML of <translation>
        std::string expected; // empty: left out, shown in English
    };
    // All rows share context A and are looked up by source alone, so rows with the same source
    // must expect the same result. "Opened %1" stands here three times, each time refused. A new
    // accepted row needs a source of its own, or it would answer for the others too.
    const Case cases[] = {
        // A hostile file multiplies what the caller inserts.
        { "Opened %1", "開いた " + repeated, "" },
        { "Opened %1", "開いた", "" },
        { "Opened %1", "開いた %2", "" },
        { "Opened", "開いた %1", "" },
        { "%1 of %2", "%2 の %1", "%2 の %1" },
        { "%1 from %2", "%2 から %2", "" },
        { "Saved %1", "%L1 を保存", "%L1 を保存" },
        { "100% done", "100% 完了", "100% 完了" },
        // A plural form may use or leave out each placeholder once.
        { "%n parts in %1", "<numerusform>%1 の %n 個</numerusform><numerusform>%1 の部品</numerusform>",
            "%1 の %n 個%1 の部品" },
        { "%n parts", "<numerusform>%n 個 %n %n</numerusform><numerusform>%n</numerusform>", "" },
    };
    QByteArray body = kHeader + "<context><name>A</name>";
    for (const Case& c : cases) {
        // A source with %n gets numerus="yes", the mark of a plural message in the .ts format. The
        // translation goes in unescaped, so that the numerusform tags in the table become real
        // elements.
        body += QByteArray("<message") + (QByteArray(c.source).contains("%n") ? " numerus=\"yes\"" : "") + "><source>"
            + c.source + "</source><translation>" + c.translation + "</translation></message>";
    }
    // This last message is valid and follows a refused one, which shows that leaving out a
    // translation neither stops the reading nor fails the load.
    body += "<message><source>Close</source><translation>閉じる</translation></message></context></TS>";
    TsTranslator translator;
    ASSERT_TRUE(translator.loadTsFile(writeFile("placeholders.ts", body)));
    // The failure text is cut to 60 bytes, since the repeated placeholders would otherwise flood
    // the log.
    for (const Case& c : cases)
        EXPECT_EQ(lookup(translator, "A", c.source), c.expected)
            << c.source << " / " << c.translation.left(60).toStdString();
    EXPECT_EQ(lookup(translator, "A", "Close"), "閉じる");
}

TEST(TsTranslator, EveryFinishedMessageOfTheShippedFileIsServed)
{
    // The shipped translations keep their sources' placeholders: none of
    // them is left out by the check above.
    const QString path = velto::test::sourceDir() + "/translations/velto_ja.ts";
    // The file is read twice: by the translator, and below by a plain QXmlStreamReader that
    // decides which messages must be served. A message the translator drops therefore still counts
    // as expected.
    TsTranslator translator;
    ASSERT_TRUE(translator.loadTsFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    int finished = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Name and source are kept until the next one replaces them, so each translation is paired
        // with the last of both. This relies on the file's order: context name first, then source
        // before translation.
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")
            && xml.attributes().value("type") != QLatin1String("unfinished")) {
            // Everything not marked unfinished counts, obsolete and vanished messages included, as
            // loadTsFile() accepts those too.
            ++finished;
            EXPECT_FALSE(translator.translate(context.toUtf8(), source.toUtf8()).isEmpty())
                << context.toStdString() << " / " << source.toStdString();
        }
    }
    // atEnd() is also true after an XML error, so without this check a file that breaks off early
    // would pass with only its first messages tested.
    EXPECT_FALSE(xml.hasError());
    EXPECT_GT(finished, 100);
}

TEST(TsTranslator, FailedReadsKeepOrClearMessagesAsTheyShould)
{
    const QString good = writeFile("good.ts",
        kHeader
            + "<context><name>A</name><message><source>One</source>"
              "<translation>一</translation></message></context></TS>");
    // One translator goes through all the steps, and each step depends on what the one before left
    // in it. Reordering them changes what is tested.
    TsTranslator translator;
    ASSERT_TRUE(translator.loadTsFile(good));

    // Files that cannot be opened leave the current messages alone.
    EXPECT_FALSE(translator.loadTsFile(tempPath("missing.ts")));
    // The path exists this time but is a folder, so opening it fails in another way than for the
    // missing file.
    QDir().mkpath(tempPath("folder.ts"));
    EXPECT_FALSE(translator.loadTsFile(tempPath("folder.ts")));
    EXPECT_EQ(lookup(translator, "A", "One"), "一");

    // A file that opens but is malformed leaves the translator empty.
    const QString broken = writeFile("broken.ts", kHeader + "<context><name>B</name>");
    EXPECT_FALSE(translator.loadTsFile(broken));
    EXPECT_EQ(lookup(translator, "A", "One"), "");
    EXPECT_TRUE(translator.isEmpty());

    // Missing context or source pointers are no lookups at all.
    ASSERT_TRUE(translator.loadTsFile(good));
    // The good file was loaded again just before, so "One" under "A" is present and an empty
    // result can only come from the null pointer.
    EXPECT_TRUE(translator.translate(nullptr, "One").isEmpty());
    EXPECT_TRUE(translator.translate("A", nullptr).isEmpty());
}

// A reader that called itself for each level would need 100,000 nested calls here and could run
// out of stack. The unknown tags are dropped and the text inside them is kept.
TEST(TsTranslator, DeepNestingIsReadWithoutRecursion)
{
    QByteArray body = kHeader + "<context><name>A</name><message><source>Deep</source><translation>";
    for (int i = 0; i < 100000; ++i)
        body += "<x>";
    body += "深";
    for (int i = 0; i < 100000; ++i)
        body += "</x>";
    body += "</translation></message></context></TS>";
    TsTranslator translator;
    EXPECT_TRUE(translator.loadTsFile(writeFile("deep.ts", body)));
    EXPECT_EQ(lookup(translator, "A", "Deep"), "深");
}

TEST(TsTranslator, SearchesBesideTheExecutableOnlyAndSkipsBrokenCandidates)
{
    const QString exeDir = tempPath("bin");
    // For an executable in <temp>/bin the search order is <temp>/bin/translations, then
    // <temp>/translations. The loop below makes sure that the working directory's own translations
    // folder is not among them.
    const QStringList candidates = tsTranslationCandidates(exeDir);
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates.at(0), QDir(exeDir).absoluteFilePath("translations/velto_ja.ts"));
    EXPECT_EQ(candidates.at(1), QDir::cleanPath(tempPath("translations/velto_ja.ts")));
    for (const QString& path : candidates)
        EXPECT_FALSE(path.startsWith(QDir::currentPath() + "/translations")) << path.toStdString();

    // A malformed first candidate does not stop the search.
    writeFile("bin/translations/velto_ja.ts", kHeader + "<context>");
    // Only the second candidate is well formed, so finding "One" proves that the search went on
    // after a file that opened but did not parse.
    writeFile("translations/velto_ja.ts",
        kHeader
            + "<context><name>A</name><message><source>One</source>"
              "<translation>一</translation></message></context></TS>");
    TsTranslator translator;
    EXPECT_TRUE(loadFirstTsFile(translator, candidates));
    EXPECT_EQ(lookup(translator, "A", "One"), "一");

    // With one malformed and one missing path nothing can be loaded, and the result has to be
    // false.
    TsTranslator none;
    EXPECT_FALSE(loadFirstTsFile(none, { tempPath("bin/translations/velto_ja.ts"), tempPath("nowhere.ts") }));
}

TEST(TsTranslator, InstallsTheShippedFileOnlyForAJapaneseInterface)
{
    {
        // The inner block ends the English setting and its translator before the Japanese half
        // sets the same variable. With nothing installed, Qt returns the source text itself.
        ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("en"));
        TsTranslator translator;
        EXPECT_FALSE(installTsTranslation(*QCoreApplication::instance(), translator));
        EXPECT_EQ(QCoreApplication::translate("MainWindow", "DIMENSION").toStdString(), "DIMENSION");
    }
    ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja_JP"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "DIMENSION").toStdString(), "寸法");
    // The line break is part of the key, and the translation keeps its own.
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "Export\nJSON").toStdString(), "JSON\n出力");
    EXPECT_EQ(QCoreApplication::translate("TitleBarWidget", "No file loaded").toStdString(), "ファイル未読込");
    // Texts the file does not hold stay in English.
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "No such text").toStdString(), "No such text");
    // The application is shared by the tests of this process; without the removal, the translator
    // would stay in its lookups until destroyed.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
