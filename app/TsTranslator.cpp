#include "app/TsTranslator.h"

#include "core/UiLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

const QChar kKeySeparator(0x1f);
const QString kFileName = QStringLiteral("velto_ja.ts");

QString messageKey(const QString& context, const QString& source)
{
    return context + kKeySeparator + source;
}

// The text of the current element and of every element inside it. Qt's own
// readElementText recurses once per nested element, so a hostile file with
// deep nesting would overflow the stack; this walks the tokens instead.
QString readNestedText(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += xml.text();
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace

TsTranslator::~TsTranslator() = default;

bool TsTranslator::loadTsFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    messages.clear();
    QXmlStreamReader xml(&file);
    QString contextName;
    QString source;
    QString translation;
    bool inContext = false;
    bool inMessage = false;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            if (name == QLatin1String("context")) {
                contextName.clear();
                inContext = true;
            } else if (inContext && !inMessage && name == QLatin1String("name")) {
                contextName = xml.readElementText();
            } else if (inContext && name == QLatin1String("message")) {
                source.clear();
                translation.clear();
                inMessage = true;
            } else if (inMessage && name == QLatin1String("source")) {
                source = readNestedText(xml);
            } else if (inMessage && name == QLatin1String("translation")) {
                const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                const QString text = readNestedText(xml);
                if (!unfinished)
                    translation = text;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const auto name = xml.name();
            if (name == QLatin1String("message")) {
                if (!contextName.isEmpty() && !source.isEmpty() && !translation.isEmpty())
                    messages.insert(messageKey(contextName, source), translation);
                inMessage = false;
            } else if (name == QLatin1String("context")) {
                inContext = false;
            }
        }
    }

    if (xml.hasError()) {
        messages.clear();
        return false;
    }
    return !messages.isEmpty();
}

QString TsTranslator::translate(
    const char* context, const char* sourceText, const char* /*disambiguation*/, int n) const
{
    if (!context || !sourceText)
        return QString();
    const auto found = messages.constFind(messageKey(QString::fromUtf8(context), QString::fromUtf8(sourceText)));
    if (found == messages.constEnd() || found->isEmpty())
        return QString();
    QString translation = *found;
    if (n >= 0)
        translation.replace(QLatin1String("%n"), QString::number(n));
    return translation;
}

bool TsTranslator::isEmpty() const
{
    return messages.isEmpty();
}

QStringList tsTranslationCandidates(const QString& executableDir)
{
    const QDir dir(executableDir);
    return {
        dir.absoluteFilePath(QStringLiteral("translations/") + kFileName),
        QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../translations/") + kFileName)),
    };
}

bool loadFirstTsFile(TsTranslator& translator, const QStringList& candidatePaths)
{
    for (const QString& path : candidatePaths) {
        if (translator.loadTsFile(path))
            return true;
    }
    return false;
}

bool installTsTranslation(QCoreApplication& application, TsTranslator& translator)
{
    if (!velto::isJapaneseUiLanguage())
        return false;
    if (!loadFirstTsFile(translator, tsTranslationCandidates(QCoreApplication::applicationDirPath())))
        return false;
    application.installTranslator(&translator);
    return true;
}
