// Every text the window's folders pass to tr() has a finished Japanese form in
// the shipped translation file. Qt's lupdate reads the sources (adjacent
// literals joined, escapes decoded, contexts as the program looks them up),
// so a text added later without its translation fails here.
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct Entry {
    bool finished = false;
};

// (context, source) -> whether its translation is finished and not empty.
QMap<QPair<QString, QString>, Entry> readTs(const QString& path)
{
    QMap<QPair<QString, QString>, Entry> entries;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            entries[{ context, source }].finished = !unfinished && !text.trimmed().isEmpty();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

TEST(TranslationCoverage, EveryWindowTextHasAFinishedJapaneseForm)
{
    const QString source = velto::test::sourceDir();
    const QString extracted = velto::test::tempPath(QStringLiteral("extracted.ts"));
    QFile::remove(extracted);
    QProcess lupdate;
    lupdate.setWorkingDirectory(source);
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(VELTO_LUPDATE),
        { QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-I"),
            QStringLiteral("."), QStringLiteral("app"), QStringLiteral("viewer"), QStringLiteral("dialogs"),
            QStringLiteral("assistant"), QStringLiteral("sheet"), QStringLiteral("-ts"), extracted });
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

    const auto texts = readTs(extracted);
    // The window has hundreds of texts; a handful would mean lupdate read
    // nothing and the check below passed on nothing.
    ASSERT_GT(texts.size(), 500);
    const auto shipped = readTs(source + QStringLiteral("/translations/velto_ja.ts"));
    QStringList untranslated;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const auto found = shipped.constFind(it.key());
        if (found == shipped.cend() || !found->finished)
            untranslated << it.key().first + QStringLiteral(": ") + it.key().second;
    }
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " texts without Japanese:\n"
                                        << untranslated.join('\n').toStdString();
}

} // namespace
