/*
 * Carries out the console commands that change stored dimensions: verbs on one selected record,
 * pinning, deletion of several ids and the global style. Words are parsed and checked first, and a
 * refusal returns its reason before anything is stored. Most changes then go through the host,
 * while text moves and pins hand an edited copy of the record to the dimension service and notify
 * the host themselves. The replies keep three outcomes apart: updated, not changed, and failed
 * with a reason. The single-record methods rely on the dispatcher for the word count, a selected
 * record and a dimension service.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "core/DimensionLimits.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DimensionStylePresets.h"
#include "core/DimensionTextLimit.h"
#include "core/DisplayText.h"
#include "core/PartIndex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Takes a whole decimal number only: "12" passes, while "2.5", "0x10" or a number too large for
// int fails and leaves value as it was.
bool readInt(const QString& text, int& value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (!ok)
        return false;
    value = parsed;
    return true;
}

// A number outside the range is written to value before the check fails, so a caller must drop
// value when this returns false.
bool readPrecision(const QString& text, int& value)
{
    return readInt(text, value) && value >= velto::kMinDimensionPrecision && value <= velto::kMaxDimensionPrecision;
}

// Shows the first eight characters of the id, as the dimension list does; a shorter id appears
// whole.
QString updatedReply(const QString& id)
{
    return CommandInterpreter::tr("Dimension %1 updated").arg(id.left(8));
}

// One wording for every deletion, one id or many: a deletion never reads as
// an update.
QString deletedReply(qsizetype count)
{
    return count == 1 ? CommandInterpreter::tr("Deleted 1 dimension")
                      : CommandInterpreter::tr("Deleted %1 dimensions").arg(count);
}

// Covers both a request that would alter nothing and a host call that returns false without a
// reason. Callers return it as a plain reply, not through fail().
QString notChangedReply()
{
    return CommandInterpreter::tr("Dimension was not changed");
}

QString invalidCommandReply()
{
    return CommandInterpreter::tr("Invalid dimension command - type help");
}

// The typed word is filled in last: a word that itself holds "%2" would otherwise be taken for a
// placeholder by a later arg().
QString precisionRefusal(const QString& word)
{
    return CommandInterpreter::tr("Precision must be a whole number of decimals from %1 to %2, not %3")
        .arg(velto::kMinDimensionPrecision)
        .arg(velto::kMaxDimensionPrecision)
        .arg(CommandInterpreter::quotedWord(word));
}

// Worded apart from the main precision so that the user can tell which of the two numbers in a
// dual command was refused; the limits are the same.
QString dualPrecisionRefusal(const QString& word)
{
    return CommandInterpreter::tr("Dual precision must be a whole number of decimals from %1 to %2, not %3")
        .arg(velto::kMinDimensionPrecision)
        .arg(velto::kMaxDimensionPrecision)
        .arg(CommandInterpreter::quotedWord(word));
}

// Also used for the angle unit and the dual unit, which is why it lists lengths and angles
// together.
QString unknownUnitRefusal(const QString& word)
{
    return CommandInterpreter::tr("Unknown unit %1: use mm, cm, m, in, in-frac, deg or rad")
        .arg(CommandInterpreter::quotedWord(word));
}

// Joins names A, B and C as "A, B or C". The list must hold at least one name, since last() has no
// meaning on an empty one.
QString presetNamesText()
{
    const QStringList names = velto::dimensionStylePresetNames();
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + CommandInterpreter::tr(" or ") + names.last();
}

// The box a text position may lie in: the model's box grown on every side by
// what the largest sheet holds around a view, or, without a model, as far as
// any stored position may lie.
void textPositionRange(const velto::ModelIndex* model, gp_Pnt& low, gp_Pnt& high)
{
    // Stays false when there is no model and also when none of its parts has bounds; both cases
    // get the full coordinate range below.
    bool found = false;
    if (model) {
        for (const velto::PartIndex& part : model->parts) {
            if (!part.hasBounds())
                continue;
            const gp_Pnt partLow = part.boundsMin();
            const gp_Pnt partHigh = part.boundsMax();
            // The first bounded part sets the box outright. Merging it with the incoming points,
            // which start at the origin, would stretch the box to the origin for a model that lies
            // far from it.
            if (!found) {
                low = partLow;
                high = partHigh;
                found = true;
                continue;
            }
            // Grows the box one axis at a time: parts reaching from x 0 to 10 and from x 5 to 40
            // give x 0 to 40.
            low.SetCoord(
                std::min(low.X(), partLow.X()), std::min(low.Y(), partLow.Y()), std::min(low.Z(), partLow.Z()));
            high.SetCoord(
                std::max(high.X(), partHigh.X()), std::max(high.Y(), partHigh.Y()), std::max(high.Z(), partHigh.Z()));
        }
    }
    if (!found) {
        low.SetCoord(-velto::kMaxModelCoordinate, -velto::kMaxModelCoordinate, -velto::kMaxModelCoordinate);
        high.SetCoord(velto::kMaxModelCoordinate, velto::kMaxModelCoordinate, velto::kMaxModelCoordinate);
        return;
    }
    // The margin is added on both sides and then cut at the coordinate limit, so a model near that
    // limit gets less room on that side and no accepted position exceeds what may be stored.
    const double margin = velto::kMaxViewDistance;
    low.SetCoord(std::max(low.X() - margin, -velto::kMaxModelCoordinate),
        std::max(low.Y() - margin, -velto::kMaxModelCoordinate),
        std::max(low.Z() - margin, -velto::kMaxModelCoordinate));
    high.SetCoord(std::min(high.X() + margin, velto::kMaxModelCoordinate),
        std::min(high.Y() + margin, velto::kMaxModelCoordinate),
        std::min(high.Z() + margin, velto::kMaxModelCoordinate));
}

} // namespace

// Qt reads "inf" and "nan" as valid numbers, hence the separate finite test; such a value would
// slip through or upset later range comparisons. On failure value keeps what it held.
bool CommandInterpreter::readFiniteReal(const QString& text, double& value)
{
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Accepts on, true, off and false in any letter case. Other words, "1" and "yes" among them,
// return false and leave value alone, so the caller can tell a bad word from "off".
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

// Accepts length and angle units alike and does not say which kind was found, so a caller that
// needs an angle has to test the result. The whole word must match in any letter case; unit is
// written only on a match.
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

// Words 1 and 2 are the verb and the selector, and arguments start at word 3. The word count is
// part of each match, so a known verb with a word too many, such as "dimension show 12ab now",
// falls through to the invalid-command reply. Branches either return their own reply or set
// changed for the shared reply at the end. The selection must hold a record, as several branches
// read it.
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
        return host->deleteDimensions({ id }) ? deletedReply(1) : notChangedReply();
    } else if (verb == QLatin1String("set") && count >= 5) {
        return setDimensionField(words, selection);
    } else if (verb == QLatin1String("convert") && count == 4) {
        if (option != QLatin1String("diameter") && option != QLatin1String("radius"))
            return fail(tr("Use radius or diameter"));
        // The kind is checked here so that the user learns why nothing converts; the host's bool
        // could only say that nothing changed.
        const velto::DimensionKind kind = selection.record->type;
        if (kind != velto::DimensionKind::Radius && kind != velto::DimensionKind::Diameter)
            return fail(tr("Only a radius or a diameter converts; dimension %1 is of kind %2")
                            .arg(id.left(8), velto::dimensionKindId(kind)));
        const velto::DimensionKind target
            = option == QLatin1String("diameter") ? velto::DimensionKind::Diameter : velto::DimensionKind::Radius;
        // The target kind goes to the host as an int. Asking a radius to become a radius still
        // makes this call, and the host's answer decides the reply.
        changed = host->convertDimension(id, static_cast<int>(target));
    } else if (verb == QLatin1String("reset") && count == 4 && option == QLatin1String("placement")) {
        // One of the three traces is enough to go on: a flyout of 2.5 is reset even when the
        // record has neither a text position nor the flyout flag.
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

// Precision and style preset go straight to the host. The other fields change a copy of the style,
// which then passes three gates in order: it must differ from the record's style, it must raise no
// objection to its numbers or texts, and the host must accept it. The caller guarantees at least
// five words, so word 4 exists.
QString CommandInterpreter::setDimensionField(const QStringList& words, const DimensionSelection& selection)
{
    const QString& id = selection.id;
    const QString field = words[3].toLower();
    const QString& value = words[4];
    const qsizetype count = words.size();
    // Free texts may contain spaces, so the split words are joined again with single spaces:
    // "prefix 2 x" gives the text "2 x".
    const QString restOfLine = words.mid(4).join(QLatin1Char(' '));

    if (field == QLatin1String("precision")) {
        int precision = 0;
        if (!readPrecision(value, precision))
            return fail(precisionRefusal(value));
        // The precision the record already has is no change.
        return host->setDimensionPrecision(id, precision) ? updatedReply(id) : notChangedReply();
    }
    if (field == QLatin1String("style")) {
        if (!velto::dimensionStylePresetNames().contains(restOfLine.trimmed(), Qt::CaseInsensitive))
            return fail(tr("Unknown style preset %1: use %2").arg(quotedWord(restOfLine), presetNamesText()));
        return host->setDimensionStylePreset(id, restOfLine) ? updatedReply(id) : notChangedReply();
    }

    // Every other field edits a copy of the record's own style, which the
    // host stores as the record's override.
    velto::DimensionStyle style = selection.record->style;
    // A text no drawing can show is refused before it reaches the record.
    // (The symbol and the fit class are one word; the other texts run to the
    // end of the line.)
    static const QStringList lineTexts { QStringLiteral("prefix"), QStringLiteral("suffix"), QStringLiteral("above"),
        QStringLiteral("below") };
    // These two take word 4 alone, so only that word is measured against the limit.
    const bool oneWordText = field == QLatin1String("symbol") || field == QLatin1String("tolclass");
    if ((lineTexts.contains(field) && restOfLine.size() > velto::kMaxDimensionTextLength)
        || (oneWordText && value.size() > velto::kMaxDimensionTextLength))
        return fail(tr("A dimension text may hold at most %1 characters").arg(velto::kMaxDimensionTextLength));
    bool flag = false;
    velto::DimensionUnit unit {};
    // The four on/off fields share one parse and one refusal here, so their branches below can
    // assign flag without checking it again.
    const bool flagField = field == QLatin1String("leading-zero") || field == QLatin1String("trailing-zero")
        || field == QLatin1String("unit-suffix") || field == QLatin1String("parens");
    if (flagField && !parseBool(value, flag))
        return fail(tr("%1 takes on or off, not %2").arg(field, quotedWord(value)));
    if (field == QLatin1String("unit")) {
        if (!parseUnitArgument(value, unit))
            return fail(unknownUnitRefusal(value));
        style.lengthUnit = unit;
    } else if (field == QLatin1String("angle-unit")) {
        if (!parseUnitArgument(value, unit))
            return fail(unknownUnitRefusal(value));
        if (unit != velto::DimensionUnit::Degree && unit != velto::DimensionUnit::Radian)
            return fail(tr("The angle unit must be deg or rad, not %1").arg(quotedWord(value)));
        style.angleUnit = unit;
    } else if (field == QLatin1String("dual")) {
        // Must come before the unit parse, which would refuse "off" as an unknown unit. Only the
        // switch is cleared; the dual unit and precision stay in the style.
        if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
            style.dualDimensions = false;
        } else {
            if (!parseUnitArgument(value, unit))
                return fail(unknownUnitRefusal(value));
            // Starts from the stored precision, so "dual in" keeps a previous 3, "dual in 1" makes
            // it 1 when the limits allow, and "dual in x" is refused before the style is touched.
            int precision = style.dualPrecision;
            // A precision word that is no usable decimal count is refused
            // rather than stored as 0.
            if (count >= 6 && !readPrecision(words[5], precision))
                return fail(dualPrecisionRefusal(words[5]));
            style.dualDimensions = true;
            style.dualUnit = unit;
            style.dualPrecision = precision;
        }
    } else if (field == QLatin1String("leading-zero")) {
        style.leadingZero = flag;
    } else if (field == QLatin1String("trailing-zero")) {
        style.trailingZeros = flag;
    } else if (field == QLatin1String("unit-suffix")) {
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
        // The word count is tested before words 5 and 6 are read, so a missing number ends in the
        // final refusal just as an unreadable one does. "dev 0.1 -0.05" stores upper 0.1 and lower
        // -0.05. "sym" replaces the upper value only, and none, basic and ref leave both stored
        // numbers in place.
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
        // Zero is refused along with negative numbers, fractions and words, so the smallest
        // quantity stored from here is 1.
        int quantity = 0;
        if (!readInt(value, quantity) || quantity < 1)
            return fail(tr("Quantity must be a positive integer"));
        style.quantity = quantity;
    } else if (field == QLatin1String("symbol")) {
        // "off" in any letter case clears the symbol and therefore cannot itself be stored as one.
        // The line texts have no such word: "prefix off" stores "off".
        style.valueSymbol = value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0 ? QString() : value;
    } else if (field == QLatin1String("tolclass")) {
        style.toleranceClass = value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0 ? QString() : value;
    } else if (field == QLatin1String("parens")) {
        style.referenceParentheses = flag;
    } else {
        return fail(tr("Unknown dimension field %1: use precision, style, unit, angle-unit, dual, leading-zero, "
                       "trailing-zero, unit-suffix, prefix, suffix, above, below, tolerance, qty, symbol, tolclass "
                       "or parens")
                        .arg(quotedWord(words[3])));
    }

    // A value the record already has is no change, and so no undo step.
    if (style == selection.record->style)
        return notChangedReply();
    // The dimension service refuses the same numbers and texts; asking it
    // first gives the reason instead of a bare refusal.
    QString problem = velto::styleChangeProblem(selection.record->style, style);
    // The text check runs only when the style check found nothing, so the user gets one reason at
    // a time.
    if (problem.isEmpty())
        problem = velto::dimensionTextChangeProblem(selection.record->style, style);
    if (!problem.isEmpty()) {
        // The reason opens the sentence in the reply, so its first letter is raised. Indexing it
        // is valid because the text is known not to be empty here.
        problem[0] = problem[0].toUpper();
        return fail(tr("%1; the dimension was not changed").arg(problem));
    }
    return host->setDimensionStyleOverride(id, style) ? updatedReply(id) : notChangedReply();
}

// Checks all three numbers, then the range, then whether the position is new, and only then stores
// it. The caller has tested the host and the word count, so words 3 to 5 exist and the host calls
// at the end need no test.
QString CommandInterpreter::moveDimensionText(const QStringList& words, const DimensionSelection& selection)
{
    double xyz[3] = { 0.0, 0.0, 0.0 };
    for (int i = 0; i < 3; ++i) {
        if (!readFiniteReal(words[3 + i], xyz[i]))
            return fail(
                tr("The text position needs three finite numbers; %1 is not one").arg(quotedWord(words[3 + i])));
    }
    const gp_Pnt position(xyz[0], xyz[1], xyz[2]);
    gp_Pnt low;
    gp_Pnt high;
    textPositionRange(modelIndex, low, high);
    for (int i = 0; i < 3; ++i) {
        // gp_Pnt counts its coordinates from 1 and xyz from 0, hence i + 1. A position exactly on
        // either limit is accepted.
        const double least = low.Coord(i + 1);
        const double most = high.Coord(i + 1);
        if (xyz[i] < least || xyz[i] > most) {
            using velto::limitNumberText;
            // Gives the limits of all three axes even when just one is exceeded, so the user can
            // correct the whole position at once.
            return fail(tr("The text position must lie within %1 mm of the model (x from %2 to %3, y from %4 to "
                           "%5, z from %6 to %7), not %8")
                            .arg(limitNumberText(velto::kMaxViewDistance), limitNumberText(low.X()),
                                limitNumberText(high.X()), limitNumberText(low.Y()), limitNumberText(high.Y()),
                                limitNumberText(low.Z()), limitNumberText(high.Z()),
                                QStringLiteral("(%1, %2, %3)")
                                    .arg(limitNumberText(xyz[0]), limitNumberText(xyz[1]), limitNumberText(xyz[2]))));
        }
    }
    // Equal coordinates alone do not mean "no change": without hasTextPosition the stored point is
    // not in use, and placing the text there explicitly still has to set the flag.
    const velto::DimensionPlacement& placement = selection.record->placement;
    if (placement.hasTextPosition && placement.textPosition.Distance(position) == 0.0)
        return notChangedReply();
    // The edit is made on a copy, so the stored record keeps its old position if the service
    // refuses the update. Point and flag are set together, since the point counts only with the
    // flag.
    velto::DimensionRecord moved = *selection.record;
    moved.placement.textPosition = position;
    moved.placement.hasTextPosition = true;
    QString refused;
    // A refusal with a reason is a failure; one without a reason is reported as no change.
    if (!dimensionService->updateDimension(moved, &refused))
        return refused.isEmpty() ? notChangedReply() : fail(refused);
    // This change went to the service directly, so the host must be told here: first to redraw the
    // dimensions, then to announce that they changed.
    host->refreshDimensionPresentations();
    host->notifyDimensionsChanged();
    return updatedReply(selection.id);
}

// Users count references from 1 and the host from 0, so reference 3 is passed on as index 2. A
// record with no references refuses every number, because the upper limit is then 0.
QString CommandInterpreter::reattachDimension(const QStringList& words, const DimensionSelection& selection)
{
    int referenceNumber = 0;
    const int references = static_cast<int>(selection.record->references.size());
    if (!readInt(words[3], referenceNumber) || referenceNumber < 1 || referenceNumber > references)
        return fail(tr("Reference number must be a whole number from 1 to %1, not %2")
                        .arg(references)
                        .arg(quotedWord(words[3])));
    // The host fills this in when it can say why it refused. If it stays empty after a false
    // return, the reply is the plain "not changed".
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
        return fail(tr("Unknown dimension \"%1\"").arg(velto::shownValue(id)));
    // The dispatcher lets only pin and unpin through, so a word that is not "pin" means unpin.
    const bool pin = words[1].compare(QLatin1String("pin"), Qt::CaseInsensitive) == 0;
    velto::DimensionRecord pinned = *found;
    pinned.placement.placementPinned = pin;
    // The pin is stored through the service alone, which is why this command also works without a
    // host.
    if (!dimensionService->updateDimension(pinned))
        return fail(tr("Could not update the dimension"));
    // The presentation does not change with the pin, so no refresh.
    if (host)
        host->notifyDimensionsChanged();
    return pin ? tr("Pinned dimension %1 (auto-arrange and plans will leave it in place)").arg(id.left(8))
               : tr("Unpinned dimension %1").arg(id.left(8));
}

// Resolves every word before deleting anything, so one unknown or ambiguous word leaves all the
// dimensions in place. A single id does not come here: the dispatcher sends it through the
// selector and the delete verb.
QString CommandInterpreter::deleteDimensionList(const QStringList& words)
{
    if (!host)
        return fail(tr("Viewer is not ready"));
    const velto::DimensionList& records = dimensionService->records();
    QStringList ids;
    for (qsizetype i = 2; i < words.size(); ++i) {
        const QString& word = words[i];
        QString id;
        // An exact id wins over prefixes: if "ab" is an id and another id begins with "ab", the
        // word "ab" means the first and is not ambiguous.
        if (dimensionService->findDimension(word)) {
            id = word;
        } else {
            // All matches are gathered because the refusal names the candidates. With ids starting
            // 12ab and 12cd, "12" is ambiguous and "12a" finds one. The id kept in the loop is
            // that of the last match, so it may be used only when there is exactly one.
            std::vector<const velto::DimensionRecord*> matches;
            for (const velto::DimensionRecord& record : records) {
                if (record.id.startsWith(word, Qt::CaseInsensitive)) {
                    id = record.id;
                    matches.push_back(&record);
                }
            }
            if (matches.size() > 1)
                return fail(tr("Ambiguous dimension id %1: it could mean %2")
                                .arg(velto::shownValue(word, 64), dimensionCandidates(matches)));
            if (matches.empty())
                return fail(tr("Unknown dimension id %1").arg(velto::shownValue(word, 64)));
        }
        // Two words for one dimension (a repeat, or an id and its prefix)
        // delete it once and count it once.
        if (!ids.contains(id))
            ids << id;
    }
    // The whole list goes to the host in one call, and the records read above are not used after
    // it.
    if (!host->deleteDimensions(ids))
        return tr("Dimensions were not changed");
    // Counts distinct dimensions, not typed words: an id given together with its own prefix reads
    // "Deleted 1 dimension".
    return deletedReply(ids.size());
}

// The name is checked against the preset list before the preset is fetched. It is a single word
// here, since the dispatcher sends only commands of exactly three words.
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
    // The current style alone is not proof enough, as a record that follows it may still differ.
    // The first such record ends the search, and the preset is then applied.
    for (const velto::DimensionRecord& record : dimensionService->records()) {
        if (!inForce)
            break;
        // Records with their own override are left out, since they need not match the global
        // style. The name and precision are compared too because the record keeps them outside its
        // style.
        if (!record.styleOverride)
            inForce = record.style == preset && record.styleName == preset.name && record.precision == preset.precision;
    }
    if (inForce)
        return tr("Style was not changed");
    return host->setGlobalDimensionStyle(preset) ? tr("Global dimension style updated") : tr("Style was not changed");
}
