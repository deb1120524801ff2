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
// `pluralForms` counts the "numerusform" elements directly inside.
// Where the element holds plural forms, only their text counts: the blanks
// and line breaks that lay them out between the tags, as Qt's lupdate writes
// them, are no part of the translation. Other markup is kept as its text.
QString readNestedText(QXmlStreamReader& xml, int* pluralForms = nullptr)
{
    QString all;
    QString forms;
    int formCount = 0;
    int formDepth = 0; // the depth inside the current plural form; 0 outside one
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (depth == 1 && xml.name() == QLatin1String("numerusform")) {
                ++formCount;
                formDepth = 1;
            } else if (formDepth > 0) {
                ++formDepth;
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (formDepth > 0)
                --formDepth;
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            all += xml.text();
            if (formDepth > 0)
                forms += xml.text();
            break;
        default:
            break;
        }
    }
    if (pluralForms)
        *pluralForms += formCount;
    return formCount > 0 ? forms : all;
}

// The placeholders of a text with how often each occurs: "%1" to "%99" (the
// localised form "%L1" counts as "%1") and "%n".
QHash<QString, int> placeholdersOf(const QString& text)
{
    QHash<QString, int> found;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        qsizetype j = i + 1;
        if (text[j] == u'n') {
            ++found[QStringLiteral("%n")];
            i = j;
            continue;
        }
        if (text[j] == u'L')
            ++j;
        const qsizetype digitsStart = j;
        while (j < text.size() && j - digitsStart < 2 && text[j] >= u'0' && text[j] <= u'9')
            ++j;
        if (j == digitsStart)
            continue;
        ++found[u'%' + text.mid(digitsStart, j - digitsStart)];
        i = j - 1;
    }
    return found;
}

// A translation is shown in place of its source and filled by the same
// call, so it must hold the source's placeholders: one more would multiply
// what the call inserts (a hostile file repeating "%1" turns a short reply
// into megabytes), one fewer would drop it. The plural forms of a numerus
// message are joined, so each placeholder may come once per form, and a form
// may leave one out ("one part" without "%n").
bool placeholdersMatch(const QString& source, const QString& translation, int pluralForms)
{
    const QHash<QString, int> wanted = placeholdersOf(source);
    const QHash<QString, int> given = placeholdersOf(translation);
    if (pluralForms <= 1)
        return wanted == given;
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        const int allowed = wanted.value(it.key()) * pluralForms;
        if (it.value() > allowed)
            return false;
    }
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        if (!given.contains(it.key()))
            return false;
    }
    return true;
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
    int pluralForms = 0;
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
                pluralForms = 0;
                inMessage = true;
            } else if (inMessage && name == QLatin1String("source")) {
                source = readNestedText(xml);
            } else if (inMessage && name == QLatin1String("translation")) {
                const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                int forms = 0;
                const QString text = readNestedText(xml, &forms);
                if (!unfinished) {
                    translation = text;
                    pluralForms = forms;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const auto name = xml.name();
            if (name == QLatin1String("message")) {
                if (!contextName.isEmpty() && !source.isEmpty() && !translation.isEmpty()
                    && placeholdersMatch(source, translation, pluralForms))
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
