#include "console/CommandInterpreter.h"

#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DisplayText.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/audit/DimensionAudit.h"
#include "planning/audit/SlotCoverage.h"
#include "planning/plans/DimensionPlan.h"

#include <QHash>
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

// The part a planned record belongs to when its key does not say: the only
// part of the model, else its owner, else the part of its first reference.
QString partOfRecord(const velto::DimensionRecord& record, const velto::ModelIndex* model)
{
    if (model && model->parts.size() == 1)
        return model->parts.front().id;
    if (!record.ownerPartId.isEmpty())
        return record.ownerPartId;
    if (!record.references.empty()) {
        const QString& reference = record.references.front().id;
        const qsizetype slash = reference.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            return reference.left(slash);
    }
    return {};
}

// The names a dimension made for a feature answers to besides its intent
// key. The key spells its feature one way (bare on a model of one part,
// "<part>/<feature>" on one of several) while a plan and its tools take
// either; and an overall extent is asked for as a "size" or a "length" but
// keyed "length". Empty for records not made for a feature.
QStringList featureNames(const velto::DimensionRecord& record, const velto::ModelIndex* model)
{
    const QString& key = record.intentKey;
    const QString& feature = record.featureId;
    if (key.isEmpty() || feature.isEmpty())
        return {};
    QString part;
    QString tail;
    const QString bare = feature + QLatin1Char('/');
    if (key.startsWith(bare)) {
        part = partOfRecord(record, model);
        tail = key.mid(bare.size());
    } else {
        const qsizetype at = key.indexOf(QLatin1Char('/') + bare);
        if (at <= 0 || !model || !velto::findPart(*model, key.left(at)))
            return {};
        part = key.left(at);
        tail = key.mid(at + 1 + bare.size());
    }
    QStringList tails { tail };
    if (velto::isOverallLengthKey(key) && tail.startsWith(QLatin1String("length/")))
        tails << QStringLiteral("size/") + tail.mid(7);
    QStringList names;
    for (const QString& end : tails) {
        names << bare + end;
        if (!part.isEmpty())
            names << part + QLatin1Char('/') + bare + end;
    }
    names.removeIf([&key](const QString& name) { return name.compare(key, Qt::CaseInsensitive) == 0; });
    return names;
}

// The names the coverage report gives a dimension: "<feature>/<slot>" for
// every slot of a recognised feature it covers ("hole-group-A/position",
// "overall/x"), with and without its part ("0:1:1:1/hole-group-A/size");
// an overall extent's slot is also asked for as the plan asks for it
// ("overall/size/x", "overall/length/x"). So every name the validation
// reports for a dimension addresses it, whichever command made it.
QHash<QString, QStringList> coverageNames(const velto::DimensionList& records, const velto::ModelIndex* model,
    velto::FeatureCache* cache, const velto::DatumManager* datums)
{
    QHash<QString, QStringList> names;
    if (!model || model->parts.empty() || records.empty())
        return names;
    constexpr int kViewLimit = 8;
    velto::DimensionAuditReport report;
    velto::auditDimensions(report, *model, records.toVector(), kViewLimit, cache, datums);
    for (const velto::FeatureCoverage& coverage : report.features) {
        // One part: the report names the feature bare; several: with its part.
        QString part;
        QString local = coverage.id;
        if (model->parts.size() == 1) {
            part = model->parts.front().id;
        } else {
            const qsizetype slash = coverage.id.indexOf(QLatin1Char('/'));
            if (slash > 0 && velto::findPart(*model, coverage.id.left(slash))) {
                part = coverage.id.left(slash);
                local = coverage.id.mid(slash + 1);
            }
        }
        const bool overall = coverage.kind == QLatin1String("overall");
        for (const velto::FeatureSlot& slot : coverage.slots) {
            QStringList tails { slot.name };
            const bool axisSlot
                = slot.name == QLatin1String("x") || slot.name == QLatin1String("y") || slot.name == QLatin1String("z");
            if (overall && axisSlot)
                tails << QStringLiteral("size/") + slot.name << QStringLiteral("length/") + slot.name;
            for (const QString& id : slot.coveredBy) {
                QStringList& own = names[id];
                for (const QString& tail : tails) {
                    own << local + QLatin1Char('/') + tail;
                    if (!part.isEmpty())
                        own << part + QLatin1Char('/') + local + QLatin1Char('/') + tail;
                }
            }
        }
    }
    return names;
}

// Whether the text is the letter of an axis: a world axis, or the u and v
// of a hole pattern laid out along its own axes.
bool isAxisLetter(const QString& text)
{
    return text == QLatin1String("x") || text == QLatin1String("y") || text == QLatin1String("z")
        || text == QLatin1String("u") || text == QLatin1String("v");
}

// The axis a dimension measures along, as a letter, when it has one: the
// axis its intent key ends with, else its direction's or its distance
// axis. Empty otherwise.
QString axisOf(const velto::DimensionRecord& record)
{
    const QString last = record.intentKey.section(QLatin1Char('/'), -1).toLower();
    if (record.intentKey.contains(QLatin1Char('/')) && isAxisLetter(last))
        return last;
    const QString direction = velto::dimensionDirectionKey(record).toLower();
    return isAxisLetter(direction) ? direction : QString();
}

// The axis letter and the selector before it for "<name>/x" or
// "<name>*/x"; empty otherwise.
QString axisSuffix(const QString& selector, QString& base)
{
    if (selector.size() < 3 || selector.at(selector.size() - 2) != QLatin1Char('/'))
        return {};
    const QString axis = selector.right(1).toLower();
    if (!isAxisLetter(axis))
        return {};
    base = selector.left(selector.size() - 2);
    if (base.endsWith(QLatin1Char('*')))
        base.chop(1);
    return base.isEmpty() ? QString() : axis;
}

// Records whose names match the selector: those it names exactly if any,
// else those it matches as a pattern ("*") or begins.
template <typename NamesOf>
std::vector<const velto::DimensionRecord*> matchingRecords(
    const velto::DimensionList& records, const QString& selector, NamesOf namesOf)
{
    const bool wildcard = selector.contains(QLatin1Char('*'));
    const QRegularExpression pattern = wildcard ? wildcardPattern(selector) : QRegularExpression();
    std::vector<const velto::DimensionRecord*> exact;
    std::vector<const velto::DimensionRecord*> matched;
    for (const velto::DimensionRecord& record : records) {
        bool isExact = false;
        bool isMatched = false;
        for (const QString& name : namesOf(record)) {
            if (name.compare(selector, Qt::CaseInsensitive) == 0)
                isExact = true;
            else if (wildcard ? pattern.match(name).hasMatch() : name.startsWith(selector, Qt::CaseInsensitive))
                isMatched = true;
        }
        if (isExact)
            exact.push_back(&record);
        else if (isMatched)
            matched.push_back(&record);
    }
    return exact.empty() ? matched : exact;
}

} // namespace

QString CommandInterpreter::dimensionCandidates(const std::vector<const velto::DimensionRecord*>& records)
{
    constexpr std::size_t kListed = 10;
    QStringList shown;
    for (std::size_t i = 0; i < records.size() && i < kListed; ++i) {
        const velto::DimensionRecord& record = *records[i];
        shown << (record.intentKey.isEmpty()
                ? velto::shownValue(record.id)
                : QStringLiteral("%1 (%2)").arg(velto::shownValue(record.id), velto::shownValue(record.intentKey)));
    }
    QString text = shown.join(QStringLiteral(", "));
    if (records.size() > kListed)
        text += tr(" and %1 more").arg(records.size() - kListed);
    return text;
}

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
    std::vector<const velto::DimensionRecord*> prefixMatches;
    for (const velto::DimensionRecord& record : records) {
        if (record.id.startsWith(selector, Qt::CaseInsensitive))
            prefixMatches.push_back(&record);
    }
    if (prefixMatches.size() == 1)
        return select(*prefixMatches.front());

    // Several ids sharing the prefix are not an error yet: the selector may
    // still name an intent key. The keys as written come first; only when
    // none matches is the selector read as a plan names a feature's
    // dimension, and only then as the coverage report names it, so no key
    // that resolved before means another record now.
    const auto byName = [&](const QString& name) {
        std::vector<const velto::DimensionRecord*> found
            = matchingRecords(records, name, [](const velto::DimensionRecord& record) {
                  return record.intentKey.isEmpty() ? QStringList() : QStringList { record.intentKey };
              });
        if (found.empty())
            found = matchingRecords(records, name,
                [this](const velto::DimensionRecord& record) { return featureNames(record, modelIndex); });
        if (found.empty() && !name.contains(QLatin1Char('*'))) {
            const QHash<QString, QStringList> covered = coverageNames(records, modelIndex, featureCache, datumManager);
            found = matchingRecords(
                records, name, [&covered](const velto::DimensionRecord& record) { return covered.value(record.id); });
        }
        return found;
    };
    std::vector<const velto::DimensionRecord*> matches = byName(selector);
    // "<name>/x" picks the line along x of what "<name>" means, where no
    // name spells the axis out.
    QString base;
    if (const QString axis = matches.empty() ? axisSuffix(selector, base) : QString(); !axis.isEmpty()) {
        for (const velto::DimensionRecord* record : byName(base)) {
            if (axisOf(*record) == axis)
                matches.push_back(record);
        }
    }

    if (matches.size() == 1)
        return select(*matches.front());
    const QString shownSelector = velto::shownValue(selector);
    if (matches.size() > 1) {
        selection.error = tr("Selector \"%1\" matches %2 dimensions; be more specific: %3")
                              .arg(shownSelector, QString::number(matches.size()), dimensionCandidates(matches));
        // Lines of one name that lie along different axes: say how to pick.
        QStringList axes;
        bool eachHasOne = true;
        for (const velto::DimensionRecord* record : matches) {
            const QString axis = axisOf(*record);
            eachHasOne = eachHasOne && !axis.isEmpty();
            if (!axis.isEmpty() && !axes.contains(axis))
                axes << axis;
        }
        if (eachHasOne && axes.size() > 1) {
            axes.sort();
            selection.error += tr("; pick one by its axis (%1): give the axis, or name it \"%2/%3\"")
                                   .arg(axes.join(QStringLiteral(", ")), shownSelector, axes.front());
        }
    } else if (prefixMatches.size() > 1) {
        selection.error
            = tr("Unknown or ambiguous dimension id \"%1\": it begins %2 ids: %3")
                  .arg(shownSelector, QString::number(prefixMatches.size()), dimensionCandidates(prefixMatches));
    } else {
        selection.error = tr("Unknown or ambiguous dimension id \"%1\"").arg(shownSelector);
    }
    return selection;
}
