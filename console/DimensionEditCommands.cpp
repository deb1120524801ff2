#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DimensionStylePresets.h"
#include "core/DimensionTextLimit.h"

#include <cmath>

namespace {

bool readInt(const QString& text, int& value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (!ok)
        return false;
    value = parsed;
    return true;
}

// The decimals the value formatter can show.
constexpr int kMaxPrecision = 8;

QString updatedReply(const QString& id)
{
    return CommandInterpreter::tr("Dimension %1 updated").arg(id.left(8));
}

QString notChangedReply()
{
    return CommandInterpreter::tr("Dimension was not changed");
}

QString invalidCommandReply()
{
    return CommandInterpreter::tr("Invalid dimension command - type help");
}

} // namespace

bool CommandInterpreter::readFiniteReal(const QString& text, double& value)
{
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool CommandInterpreter::parseBool(const QString& text, bool& value)
{
    const QString word = text.toLower();
    if (word == QLatin1String("on") || word == QLatin1String("true")) {
        value = true;
        return true;
    }
    if (word == QLatin1String("off") || word == QLatin1String("false")) {
        value = false;
        return true;
    }
    return false;
}

bool CommandInterpreter::parseUnitArgument(const QString& text, velto::DimensionUnit& unit)
{
    using velto::DimensionUnit;
    struct Name {
        const char* text;
        DimensionUnit unit;
    };
    static constexpr Name kNames[] = {
        { "mm", DimensionUnit::Millimetre },
        { "cm", DimensionUnit::Centimetre },
        { "m", DimensionUnit::Metre },
        { "in", DimensionUnit::InchDecimal },
        { "inch", DimensionUnit::InchDecimal },
        { "fractional-inch", DimensionUnit::InchFractional },
        { "in-frac", DimensionUnit::InchFractional },
        { "deg", DimensionUnit::Degree },
        { "rad", DimensionUnit::Radian },
    };
    const QString word = text.toLower();
    for (const Name& name : kNames) {
        if (word == QLatin1String(name.text)) {
            unit = name.unit;
            return true;
        }
    }
    return false;
}

QString CommandInterpreter::runDimensionVerb(const QStringList& words, const DimensionSelection& selection)
{
    if (!host)
        return fail(tr("Viewer is not ready"));

    const QString verb = words[1].toLower();
    const qsizetype count = words.size();
    const QString& id = selection.id;
    const QString option = count > 3 ? words[3].toLower() : QString();

    bool changed = false;
    if (verb == QLatin1String("show") && count == 3) {
        changed = host->setDimensionVisible(id, true);
    } else if (verb == QLatin1String("hide") && count == 3) {
        changed = host->setDimensionVisible(id, false);
    } else if (verb == QLatin1String("delete") && count == 3) {
        changed = host->deleteDimensions({ id });
    } else if (verb == QLatin1String("set") && count >= 5) {
        return setDimensionField(words, selection);
    } else if (verb == QLatin1String("convert") && count == 4) {
        if (option != QLatin1String("diameter") && option != QLatin1String("radius"))
            return fail(tr("Use radius or diameter"));
        const velto::DimensionKind target
            = option == QLatin1String("diameter") ? velto::DimensionKind::Diameter : velto::DimensionKind::Radius;
        changed = host->convertDimension(id, static_cast<int>(target));
    } else if (verb == QLatin1String("reset") && count == 4 && option == QLatin1String("placement")) {
        const velto::DimensionPlacement& placement = selection.record->placement;
        // Nothing to forget: no undo step that would undo nothing.
        if (!placement.hasTextPosition && !placement.hasFlyout && placement.flyout == 0.0)
            return notChangedReply();
        changed = host->resetDimensionPlacement(id);
    } else if (verb == QLatin1String("flip") && count == 4 && option == QLatin1String("arrows")) {
        changed = host->flipDimensionArrows(id);
    } else if (verb == QLatin1String("move") && count == 6) {
        return moveDimensionText(words, selection);
    } else if (verb == QLatin1String("reattach") && count == 5) {
        return reattachDimension(words, selection);
    } else if (verb == QLatin1String("place") && (count == 5 || count == 6)) {
        return placeDimension(words, selection);
    } else if (verb == QLatin1String("nudge") && count == 4) {
        return nudgeDimension(words, selection);
    } else {
        return fail(invalidCommandReply());
    }
    return changed ? updatedReply(id) : notChangedReply();
}

QString CommandInterpreter::setDimensionField(const QStringList& words, const DimensionSelection& selection)
{
    const QString& id = selection.id;
    const QString field = words[3].toLower();
    const QString& value = words[4];
    const qsizetype count = words.size();
    const QString restOfLine = words.mid(4).join(QLatin1Char(' '));

    if (field == QLatin1String("precision")) {
        int precision = 0;
        const bool changed = readInt(value, precision) && host->setDimensionPrecision(id, precision);
        return changed ? updatedReply(id) : notChangedReply();
    }
    if (field == QLatin1String("style"))
        return host->setDimensionStylePreset(id, restOfLine) ? updatedReply(id) : notChangedReply();

    // Every other field edits a copy of the record's own style, which the
    // host stores as the record's override.
    velto::DimensionStyle style = selection.record->style;
    // A text no drawing can show is refused before it reaches the record.
    // (The symbol and the fit class are one word; the other texts run to the
    // end of the line.)
    static const QStringList lineTexts { QStringLiteral("prefix"), QStringLiteral("suffix"), QStringLiteral("above"),
        QStringLiteral("below") };
    const bool oneWordText = field == QLatin1String("symbol") || field == QLatin1String("tolclass");
    if ((lineTexts.contains(field) && restOfLine.size() > velto::kMaxDimensionTextLength)
        || (oneWordText && value.size() > velto::kMaxDimensionTextLength))
        return fail(tr("A dimension text may hold at most %1 characters").arg(velto::kMaxDimensionTextLength));
    bool edited = true;
    bool flag = false;
    velto::DimensionUnit unit {};
    if (field == QLatin1String("unit")) {
        edited = parseUnitArgument(value, unit);
        if (edited)
            style.lengthUnit = unit;
    } else if (field == QLatin1String("angle-unit")) {
        edited = parseUnitArgument(value, unit)
            && (unit == velto::DimensionUnit::Degree || unit == velto::DimensionUnit::Radian);
        if (edited)
            style.angleUnit = unit;
    } else if (field == QLatin1String("dual")) {
        if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
            style.dualDimensions = false;
        } else {
            edited = parseUnitArgument(value, unit);
            int precision = style.dualPrecision;
            // A precision word that is no usable decimal count is refused
            // rather than stored as 0.
            if (edited && count >= 6)
                edited = readInt(words[5], precision) && precision >= 0 && precision <= kMaxPrecision;
            if (edited) {
                style.dualDimensions = true;
                style.dualUnit = unit;
                style.dualPrecision = precision;
            }
        }
    } else if (field == QLatin1String("leading-zero")) {
        edited = parseBool(value, flag);
        if (edited)
            style.leadingZero = flag;
    } else if (field == QLatin1String("trailing-zero")) {
        edited = parseBool(value, flag);
        if (edited)
            style.trailingZeros = flag;
    } else if (field == QLatin1String("unit-suffix")) {
        edited = parseBool(value, flag);
        if (edited)
            style.showUnitSuffix = flag;
    } else if (field == QLatin1String("prefix")) {
        style.prefix = restOfLine;
    } else if (field == QLatin1String("suffix")) {
        style.suffix = restOfLine;
    } else if (field == QLatin1String("above")) {
        style.aboveText = restOfLine;
    } else if (field == QLatin1String("below")) {
        style.belowText = restOfLine;
    } else if (field == QLatin1String("tolerance")) {
        const QString kind = value.toLower();
        double upper = 0.0;
        double lower = 0.0;
        // Tolerance values that are not numbers are refused: storing them as
        // 0 would report success for a tolerance nobody asked for.
        if (kind == QLatin1String("none")) {
            style.toleranceType = velto::ToleranceType::None;
        } else if (kind == QLatin1String("basic")) {
            style.toleranceType = velto::ToleranceType::Basic;
        } else if (kind == QLatin1String("ref")) {
            style.toleranceType = velto::ToleranceType::Reference;
        } else if (kind == QLatin1String("sym") && count >= 6 && readFiniteReal(words[5], upper)) {
            style.toleranceType = velto::ToleranceType::Symmetrical;
            style.upperTolerance = upper;
        } else if ((kind == QLatin1String("dev") || kind == QLatin1String("limits")) && count >= 7
            && readFiniteReal(words[5], upper) && readFiniteReal(words[6], lower)) {
            style.toleranceType
                = kind == QLatin1String("dev") ? velto::ToleranceType::Deviation : velto::ToleranceType::Limits;
            style.upperTolerance = upper;
            style.lowerTolerance = lower;
        } else {
            return fail(tr("Invalid tolerance arguments"));
        }
    } else if (field == QLatin1String("qty")) {
        int quantity = 0;
        if (!readInt(value, quantity) || quantity < 1)
            return fail(tr("Quantity must be a positive integer"));
        style.quantity = quantity;
    } else if (field == QLatin1String("symbol")) {
        style.valueSymbol = value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0 ? QString() : value;
    } else if (field == QLatin1String("tolclass")) {
        style.toleranceClass = value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0 ? QString() : value;
    } else if (field == QLatin1String("parens")) {
        edited = parseBool(value, flag);
        if (edited)
            style.referenceParentheses = flag;
    } else {
        edited = false;
    }

    // A value the record already has is no change, and so no undo step.
    if (!edited || style == selection.record->style)
        return notChangedReply();
    return host->setDimensionStyleOverride(id, style) ? updatedReply(id) : notChangedReply();
}

QString CommandInterpreter::moveDimensionText(const QStringList& words, const DimensionSelection& selection)
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (!readFiniteReal(words[3], x) || !readFiniteReal(words[4], y) || !readFiniteReal(words[5], z))
        return notChangedReply();
    const gp_Pnt position(x, y, z);
    const velto::DimensionPlacement& placement = selection.record->placement;
    if (placement.hasTextPosition && placement.textPosition.Distance(position) == 0.0)
        return notChangedReply();
    velto::DimensionRecord moved = *selection.record;
    moved.placement.textPosition = position;
    moved.placement.hasTextPosition = true;
    if (!dimensionService->updateDimension(moved))
        return notChangedReply();
    host->refreshDimensionPresentations();
    host->notifyDimensionsChanged();
    return updatedReply(selection.id);
}

QString CommandInterpreter::reattachDimension(const QStringList& words, const DimensionSelection& selection)
{
    int referenceNumber = 0;
    if (!readInt(words[3], referenceNumber) || referenceNumber < 1)
        return notChangedReply();
    QString error;
    if (host->reattachReference(selection.id, referenceNumber - 1, words[4], error))
        return updatedReply(selection.id);
    return error.isEmpty() ? notChangedReply() : fail(error);
}

QString CommandInterpreter::pinDimension(const QStringList& words)
{
    // Pinning takes the exact id only: a prefix or intent key could pin a
    // dimension the caller did not mean to freeze.
    const QString& id = words[2];
    const velto::DimensionRecord* found = dimensionService->findDimension(id);
    if (!found)
        return fail(tr("Unknown dimension \"%1\"").arg(id));
    const bool pin = words[1].compare(QLatin1String("pin"), Qt::CaseInsensitive) == 0;
    velto::DimensionRecord pinned = *found;
    pinned.placement.placementPinned = pin;
    if (!dimensionService->updateDimension(pinned))
        return fail(tr("Could not update the dimension"));
    // The presentation does not change with the pin, so no refresh.
    if (host)
        host->notifyDimensionsChanged();
    return pin ? tr("Pinned dimension %1 (auto-arrange and plans will leave it in place)").arg(id.left(8))
               : tr("Unpinned dimension %1").arg(id.left(8));
}

QString CommandInterpreter::deleteDimensionList(const QStringList& words)
{
    if (!host)
        return fail(tr("Viewer is not ready"));
    const velto::DimensionList& records = dimensionService->records();
    QStringList ids;
    for (qsizetype i = 2; i < words.size(); ++i) {
        const QString& word = words[i];
        QString id;
        if (dimensionService->findDimension(word)) {
            id = word;
        } else {
            int matches = 0;
            for (const velto::DimensionRecord& record : records) {
                if (record.id.startsWith(word, Qt::CaseInsensitive)) {
                    id = record.id;
                    ++matches;
                }
            }
            if (matches > 1)
                return fail(tr("Ambiguous dimension id %1").arg(word));
            if (matches == 0)
                return fail(tr("Unknown dimension id %1").arg(word));
        }
        // Two words for one dimension (a repeat, or an id and its prefix)
        // delete it once and count it once.
        if (!ids.contains(id))
            ids << id;
    }
    if (!host->deleteDimensions(ids))
        return tr("Dimensions were not changed");
    return tr("Deleted %1 dimensions").arg(ids.size());
}

QString CommandInterpreter::setGlobalDimensionStyle(const QStringList& words)
{
    if (!host)
        return fail(tr("Viewer is not ready"));
    const QString& name = words[2];
    if (!velto::dimensionStylePresetNames().contains(name, Qt::CaseInsensitive))
        return fail(tr("Unknown style preset"));
    const velto::DimensionStyle preset = velto::dimensionStylePreset(name);
    // The preset already in force, and on every record that follows the
    // global style: setting it again would only add an empty undo step.
    bool inForce = dimensionService->currentStyle() == preset;
    for (const velto::DimensionRecord& record : dimensionService->records()) {
        if (!inForce)
            break;
        if (!record.styleOverride)
            inForce = record.style == preset && record.styleName == preset.name && record.precision == preset.precision;
    }
    if (inForce)
        return tr("Style was not changed");
    return host->setGlobalDimensionStyle(preset) ? tr("Global dimension style updated") : tr("Style was not changed");
}
