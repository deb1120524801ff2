/*
 * Keeps title block templates as JSON files in one folder, one file per id. Loading turns an id
 * into a path, parses the file and hands back the template only after the id inside it and its
 * contents have been checked; saving runs the same validation before it writes. Nothing is cached,
 * so each load reads the disk again.
 */
#include "sheet/TitleBlockTemplateStore.h"

#include "core/WholeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStandardPaths>

namespace velto {

namespace {

const char* const kSuffix = ".titleblock.json";

} // namespace

QString titleBlockTemplateDir()
{
    const QByteArray fromEnvironment = qgetenv("VELTO_TITLE_BLOCK_TEMPLATE_DIR");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/title-block-templates");
}

QString titleBlockTemplatePath(const QString& id)
{
    if (!isValidTemplateId(id))
        return QString();
    return titleBlockTemplateDir() + QLatin1Char('/') + id + QLatin1String(kSuffix);
}

// Both pointers must be valid: *ok is written at once and *error on each failure. On success
// *error stays as it was, so go by *ok.
TitleBlockTemplate loadTitleBlockTemplate(const QString& id, bool* ok, QString* error)
{
    *ok = false;
    // Checked here as well as in titleBlockTemplatePath, so that the caller gets a message naming
    // the id rather than a failed open of an empty path.
    if (!isValidTemplateId(id)) {
        *error = QStringLiteral("Invalid template id: %1").arg(id);
        return {};
    }
    QFile file(titleBlockTemplatePath(id));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("Invalid template JSON: %1").arg(parseError.errorString());
        return {};
    }
    TitleBlockTemplate titleTemplate = titleBlockTemplateFromJson(document.object());
    // The file name is the key, so a file copied or renamed without changing the id inside it is
    // refused.
    if (titleTemplate.id != id) {
        *error = QStringLiteral("Template id \"%1\" does not match file name \"%2\"").arg(titleTemplate.id, id);
        return {};
    }
    QStringList problems;
    if (!validateTitleBlockTemplate(titleTemplate, &problems)) {
        *error = problems.join(QStringLiteral("; "));
        return {};
    }
    *ok = true;
    return titleTemplate;
}

// error must not be null even when the save succeeds, since it is passed on as a reference.
bool saveTitleBlockTemplate(const TitleBlockTemplate& titleTemplate, QString* error)
{
    QStringList problems;
    if (!validateTitleBlockTemplate(titleTemplate, &problems)) {
        *error = problems.join(QStringLiteral("; "));
        return false;
    }
    const QString folder = titleBlockTemplateDir();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create template directory: %1").arg(folder);
        return false;
    }
    return writeWholeFile(titleBlockTemplatePath(titleTemplate.id),
        QJsonDocument(titleBlockTemplateToJson(titleTemplate)).toJson(QJsonDocument::Indented), *error);
}

} // namespace velto
