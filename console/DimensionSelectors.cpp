#include "console/CommandInterpreter.h"

#include "core/DimensionRecord.h"
#include "core/DimensionService.h"

#include <QRegularExpression>

#include <vector>

namespace {

// A selector with "*" as a pattern over whole intent keys. Everything else
// the user typed is escaped first, so no other character acts as a
// regular-expression operator.
QRegularExpression wildcardPattern(const QString& selector)
{
    QString pattern = QRegularExpression::escape(selector);
    pattern.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern), QRegularExpression::CaseInsensitiveOption);
}

} // namespace

CommandInterpreter::DimensionSelection CommandInterpreter::resolveDimensionSelector(const QString& selector) const
{
    DimensionSelection selection;
    auto select = [&selection](const velto::DimensionRecord& record) {
        selection.record = &record;
        selection.id = record.id;
        return selection;
    };

    if (const velto::DimensionRecord* exact = dimensionService->findDimension(selector))
        return select(*exact);

    const velto::DimensionList& records = dimensionService->records();
    const velto::DimensionRecord* prefixMatch = nullptr;
    int prefixMatches = 0;
    for (const velto::DimensionRecord& record : records) {
        if (record.id.startsWith(selector, Qt::CaseInsensitive)) {
            prefixMatch = &record;
            ++prefixMatches;
        }
    }
    if (prefixMatches == 1)
        return select(*prefixMatch);

    // Several ids sharing the prefix are not an error yet: the selector may
    // still name an intent key.
    const bool wildcard = selector.contains(QLatin1Char('*'));
    const QRegularExpression pattern = wildcard ? wildcardPattern(selector) : QRegularExpression();
    std::vector<const velto::DimensionRecord*> exactKeys;
    std::vector<const velto::DimensionRecord*> patternKeys;
    for (const velto::DimensionRecord& record : records) {
        if (record.intentKey.isEmpty())
            continue;
        if (record.intentKey.compare(selector, Qt::CaseInsensitive) == 0)
            exactKeys.push_back(&record);
        else if (wildcard ? pattern.match(record.intentKey).hasMatch()
                          : record.intentKey.startsWith(selector, Qt::CaseInsensitive))
            patternKeys.push_back(&record);
    }

    const std::vector<const velto::DimensionRecord*>& matches = exactKeys.empty() ? patternKeys : exactKeys;
    if (matches.size() == 1)
        return select(*matches.front());
    if (matches.size() > 1) {
        selection.error = tr("Selector \"%1\" matches %2 dimensions; be more specific")
                              .arg(selector, QString::number(matches.size()));
    } else {
        selection.error = tr("Unknown or ambiguous dimension id \"%1\"").arg(selector);
    }
    return selection;
}
