/*
 * Holds the list of dimension records and the current style, and changes both so that edits can be
 * undone. A typical edit checks its input, saves a snapshot of the list and style, then replaces
 * records in the list; the check comes first so that a refused edit leaves no undo step. Undo and
 * redo swap the present state with the newest snapshot of one history and put the old state on the
 * other. A transaction keeps the start state and both histories aside, so its edits end up as one
 * step or as none. A few calls change the list without a step of their own.
 */
#include "core/DimensionService.h"

#include "core/DimensionLimits.h"
#include "core/DimensionStylePresets.h"
#include "core/DimensionTextLimit.h"
#include "core/GeometryTolerances.h"
#include "core/StoredText.h"

#include <QCoreApplication>
#include <QSet>
#include <QUuid>

#include <cmath>
#include <utility>

namespace velto {

namespace {

// Looks the text up under a fixed context, since these helpers are free functions and have no
// class context of their own.
QString tr(const char* text)
{
    return QCoreApplication::translate("velto::DimensionService", text);
}

// Members of a progressive group keep absolute distances from the group's
// origin, whoever built them.
void makeProgressiveAbsolute(DimensionRecord& record)
{
    // A member measured as -12.5 is stored as 12.5; records outside progressive groups keep their
    // sign.
    if (record.groupType == DimensionGroupType::Progressive)
        record.modelValue = std::abs(record.modelValue);
}

void makeProgressiveAbsolute(std::vector<DimensionRecord>& records)
{
    for (DimensionRecord& record : records)
        makeProgressiveAbsolute(record);
}

// The reason a record may not be stored, naming the record; empty when it
// may. Its style's numbers and texts are checked where they differ from
// `before` (the record as stored, or the style a new record starts from),
// so that what an older file holds never blocks another edit.
QString recordProblem(const DimensionRecord& record, const DimensionRecord* before)
{
    // The placement is checked on every call, even when it equals the stored one; only the style
    // and rationale checks depend on `before`.
    QString problem = placementRangeProblem(record.placement);
    // Without `before` the style is compared with itself, so nothing in it counts as changed.
    const DimensionStyle& earlier = before ? before->style : record.style;
    if (problem.isEmpty())
        problem = styleChangeProblem(earlier, record.style);
    if (problem.isEmpty())
        problem = dimensionTextChangeProblem(earlier, record.style);
    // A record with no `before` has its rationale checked whatever it holds; otherwise an
    // unchanged one is passed over.
    if (problem.isEmpty() && (!before || before->rationale != record.rationale))
        problem = storedTextProblem(tr("rationale"), record.rationale, true);
    if (problem.isEmpty())
        return problem;
    // A record not yet stamped may have no id to name. Otherwise the first eight characters are
    // enough to recognise it in a message.
    return record.id.isEmpty() ? tr("Dimension not stored: %1").arg(problem)
                               : tr("Dimension %1 not stored: %2").arg(record.id.left(8), problem);
}

// A new record: its placement and its own texts; the style it carries is
// replaced by the current one when it is stored.
QString committedRecordProblem(const DimensionRecord& record)
{
    return recordProblem(record, nullptr);
}

// A record stored as it is, style included, that was not stored before:
// against a blank record (the default style, whose numbers all lie within
// range, and no texts) every number and text of its own counts.
QString problemOfNewRecord(const DimensionRecord& record)
{
    const DimensionRecord blank;
    return recordProblem(record, &blank);
}

// Turns a problem text into a refusal: true means stop. `error` may be null, and it is left
// untouched when there is no problem.
bool refuseOnProblem(const QString& problem, QString* error)
{
    if (problem.isEmpty())
        return false;
    if (error)
        *error = problem;
    return true;
}

// The record repeats the style's name and precision in fields of its own, so the three are set
// together to stay in agreement.
void giveStyle(DimensionRecord& record, const DimensionStyle& style)
{
    record.style = style;
    record.styleName = style.name;
    record.precision = style.precision;
}

} // namespace

// Adds the newest snapshot at the back and drops the oldest from the front once the history
// exceeds maxUndoSteps.
void DimensionService::pushBounded(History& history, Snapshot snapshot)
{
    history.push_back(std::move(snapshot));
    while (history.size() > maxUndoSteps)
        history.pop_front();
}

// Must run before the list or style is changed, because it saves them as they are now. A new edit
// also ends the redo branch, whose snapshots no longer follow from the present state.
void DimensionService::pushUndoSnapshot()
{
    pushBounded(m_undo, Snapshot { m_records, m_currentStyle });
    m_redo.clear();
}

bool DimensionService::undo()
{
    return stepHistory(m_undo, m_redo);
}

bool DimensionService::redo()
{
    return stepHistory(m_redo, m_undo);
}

// Undo and redo are the same move with the histories exchanged. The present state is saved to `to`
// before the top of `from` overwrites it, and that entry is popped only after its contents have
// been moved out.
bool DimensionService::stepHistory(History& from, History& to)
{
    if (from.empty())
        return false;
    pushBounded(to, Snapshot { m_records, m_currentStyle });
    Snapshot& top = from.back();
    m_records = std::move(top.records);
    m_currentStyle = std::move(top.style);
    from.pop_back();
    return true;
}

// Gives the record a fresh id, replacing one the caller may have set. Takes no snapshot, so
// callers order it with their own.
void DimensionService::stampNewRecord(DimensionRecord& record) const
{
    makeProgressiveAbsolute(record);
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    giveStyle(record, m_currentStyle);
    // The record now carries the current style, whatever it came with, so it
    // must follow later global style changes.
    record.styleOverride = false;
}

MeasurementResult DimensionService::commitMeasurement(DimensionRecord record)
{
    // Checked before stamping and before the snapshot, so a failed commit changes neither the list
    // nor the histories.
    if (const QString problem = committedRecordProblem(record); !problem.isEmpty())
        return MeasurementResult::failure(problem);
    stampNewRecord(record);
    pushUndoSnapshot();
    m_records.append(record);
    // The stamped record goes back to the caller, who learns the new id from it.
    return MeasurementResult::success(std::move(record));
}

MeasurementResult DimensionService::commitDimension(DimensionRecord record)
{
    return commitMeasurement(std::move(record));
}

// Chains a measuring step to storage: a failed result passes through unchanged, with its own
// error, and only a good one is committed.
MeasurementResult DimensionService::commitIfOk(MeasurementResult result)
{
    if (!result.ok)
        return result;
    return commitMeasurement(std::move(result.record));
}

// Stores all the records or none. The first loop checks the whole batch before the second changes
// anything, and on failure `ids` is left empty.
bool DimensionService::commitDimensionBatch(std::vector<DimensionRecord> records, QStringList& ids, QString& error)
{
    ids.clear();
    if (records.empty()) {
        error = tr("Dimension batch is empty");
        return false;
    }
    for (const DimensionRecord& record : records) {
        // A NaN or infinite value is refused here, as is a record that refers to no geometry.
        if (record.references.empty() || !std::isfinite(record.modelValue)) {
            error = tr("Dimension batch contains an invalid record");
            return false;
        }
        if (const QString problem = committedRecordProblem(record); !problem.isEmpty()) {
            error = tr("Dimension batch contains an invalid record: %1").arg(problem);
            return false;
        }
    }
    // One snapshot for the whole batch, so a single undo takes all of its records away.
    pushUndoSnapshot();
    for (DimensionRecord& record : records) {
        stampNewRecord(record);
        // The id is copied out before the next line moves the record away.
        ids.append(record.id);
        m_records.append(std::move(record));
    }
    return true;
}

// Transactions do not nest: a second begin returns false and leaves the open one as it was.
bool DimensionService::beginTransaction()
{
    if (m_transaction)
        return false;
    // Both histories are copied too, because edits inside the transaction add undo steps and clear
    // the redo history.
    m_transaction = Transaction { Snapshot { m_records, m_currentStyle }, m_undo, m_redo };
    return true;
}

// Replaces the steps made inside the transaction with one. With 3 undo steps at the start and 5
// edits since, the history ends with 4, provided the bound allows it; undoing the last returns to
// the start state.
bool DimensionService::commitTransaction()
{
    if (!m_transaction)
        return false;
    // Moved out first, since the reset destroys what the optional holds.
    Transaction transaction = std::move(*m_transaction);
    m_transaction.reset();
    m_undo = std::move(transaction.undo);
    m_redo.clear();
    pushBounded(m_undo, std::move(transaction.start));
    return true;
}

// Returns records, style and both histories to what they were at the start, including redo steps
// that edits inside the transaction cleared.
bool DimensionService::rollbackTransaction()
{
    if (!m_transaction)
        return false;
    Transaction transaction = std::move(*m_transaction);
    m_transaction.reset();
    m_records = std::move(transaction.start.records);
    m_currentStyle = std::move(transaction.start.style);
    m_undo = std::move(transaction.undo);
    m_redo = std::move(transaction.redo);
    return true;
}

bool DimensionService::updateDimension(const DimensionRecord& record, QString* error)
{
    const std::ptrdiff_t i = m_records.indexOf(record.id);
    // The index is tested first, so the lookup on its right never runs with a negative one. An
    // unknown id returns false without writing to `error`.
    if (i < 0 || refuseOnProblem(recordProblem(record, &m_records[static_cast<std::size_t>(i)]), error))
        return false;
    DimensionRecord stored = record;
    makeProgressiveAbsolute(stored);
    pushUndoSnapshot();
    m_records.replace(static_cast<std::size_t>(i), std::move(stored));
    return true;
}

// Same checks and replacement as updateDimension, but without a snapshot: the change gets no undo
// step of its own, and the redo history stays.
bool DimensionService::amendDimension(const DimensionRecord& record, QString* error)
{
    const std::ptrdiff_t i = m_records.indexOf(record.id);
    if (i < 0 || refuseOnProblem(recordProblem(record, &m_records[static_cast<std::size_t>(i)]), error))
        return false;
    DimensionRecord stored = record;
    makeProgressiveAbsolute(stored);
    m_records.replace(static_cast<std::size_t>(i), std::move(stored));
    return true;
}

// Ids that match no record are ignored; if none match, nothing changes and no step is saved.
// Removal and the renumbering of affected groups share one undo step.
bool DimensionService::removeDimensions(const QStringList& idList)
{
    const QSet<QString> ids(idList.begin(), idList.end());
    // The groups are noted before the removal, because afterwards the removed records can no
    // longer tell which groups they left.
    QStringList groups;
    bool anyListed = false;
    for (const DimensionRecord& record : m_records) {
        if (!ids.contains(record.id))
            continue;
        anyListed = true;
        if (record.groupType == DimensionGroupType::Progressive && !groups.contains(record.groupId))
            groups.append(record.groupId);
    }
    if (!anyListed)
        return false;

    pushUndoSnapshot();
    m_records.removeIf([&ids](const DimensionRecord& record) { return ids.contains(record.id); });

    for (const QString& group : groups) {
        // Positions are gathered after the removal, which shifts the records behind each gap.
        std::vector<std::size_t> members;
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            const DimensionRecord& record = m_records[i];
            if (record.groupType == DimensionGroupType::Progressive && record.groupId == group)
                members.push_back(i);
        }
        // Closes the gaps while keeping the order: if 1 is removed from 0, 1, 2, 3, the remaining
        // 0, 2, 3 become 0, 1, 2. Members with equal numbers stay in list order.
        std::stable_sort(members.begin(), members.end(),
            [this](std::size_t a, std::size_t b) { return m_records[a].groupOrder < m_records[b].groupOrder; });
        renumberGroup(members);
    }
    return true;
}

// `members` holds list positions in the wanted order, and each record receives its rank there as
// groupOrder. Records are replaced in place, so the positions stay valid throughout. The caller
// takes the snapshot.
void DimensionService::renumberGroup(const std::vector<std::size_t>& members)
{
    for (std::size_t position = 0; position < members.size(); ++position) {
        const DimensionRecord& member = m_records[members[position]];
        if (member.groupOrder == static_cast<int>(position))
            continue;
        DimensionRecord renumbered = member;
        renumbered.groupOrder = static_cast<int>(position);
        m_records.replace(members[position], std::move(renumbered));
    }
}

bool DimensionService::removeDimension(const QString& id)
{
    return removeDimensions(QStringList { id });
}

// Takes back a commit together with its undo step. If C was just added to A and B, the newest step
// holds A and B, matches the list after removal, and is dropped. If A was edited after that, the
// newest step also holds C and is kept.
bool DimensionService::withdrawDimension(const QString& id)
{
    const std::ptrdiff_t index = m_records.indexOf(id);
    if (index < 0)
        return false;
    m_records.removeIf([&id](const DimensionRecord& record) { return record.id == id; });
    // The commit saved the list without the record: the newest step holds
    // the same ids in the same order when it was that commit's.
    if (!m_undo.empty()) {
        const DimensionList& saved = m_undo.back().records;
        bool same = saved.size() == m_records.size();
        // `same` is tested before the index, so lists of different length are never compared item
        // by item.
        for (std::size_t i = 0; same && i < saved.size(); ++i)
            same = saved[i].id == m_records[i].id;
        if (same)
            m_undo.pop_back();
    }
    return true;
}

// Numbers a group's members from 0 by distance from the origin. Values 10, 0, 25 numbered 0, 1, 2
// become 1, 0, 2. Returns false only when the group has no members; an order that is already right
// returns true without an undo step.
bool DimensionService::normalizeProgressiveGroup(const QString& groupId)
{
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const DimensionRecord& record = m_records[i];
        if (record.groupType == DimensionGroupType::Progressive && record.groupId == groupId)
            members.push_back(i);
    }
    if (members.empty())
        return false;

    // Values within the tolerance count as one position and keep their
    // numbering order. That "equal" is not transitive, so the library sorts
    // (which need a strict weak order) are not safe here; a stable insertion
    // sort is, and groups are small.
    const auto before = [this](std::size_t a, std::size_t b) {
        const double va = std::abs(m_records[a].modelValue);
        const double vb = std::abs(m_records[b].modelValue);
        // Two values closer than one point sit at one position.
        if (std::abs(va - vb) > kCoincidentPointTolerance)
            return va < vb;
        return m_records[a].groupOrder < m_records[b].groupOrder;
    };
    // A member moves forward only while it strictly precedes its neighbour, so ties are left alone
    // and the loop ends even where the comparison is not transitive.
    for (std::size_t i = 1; i < members.size(); ++i) {
        for (std::size_t j = i; j > 0 && before(members[j], members[j - 1]); --j)
            std::swap(members[j], members[j - 1]);
    }

    // The new ranks are compared with the stored ones before the snapshot, so that an unchanged
    // group does not cost the user the redo history.
    bool changed = false;
    for (std::size_t position = 0; position < members.size(); ++position)
        changed = changed || m_records[members[position]].groupOrder != static_cast<int>(position);
    if (!changed)
        return true;

    pushUndoSnapshot();
    renumberGroup(members);
    return true;
}

// The shared frame of the single-record edits: `edit` changes a copy of the
// record and returns false when that would change nothing.
template <typename Edit> bool DimensionService::editRecord(const QString& id, Edit edit)
{
    const std::ptrdiff_t i = m_records.indexOf(id);
    if (i < 0)
        return false;
    // `edit` works on a copy, so giving up halfway leaves the stored record intact, and the
    // snapshot below still saves the old values.
    DimensionRecord copy = m_records[static_cast<std::size_t>(i)];
    if (!edit(copy))
        return false;
    makeProgressiveAbsolute(copy);
    pushUndoSnapshot();
    m_records.replace(static_cast<std::size_t>(i), std::move(copy));
    return true;
}

bool DimensionService::convertRadiusDiameter(const QString& id, DimensionKind target)
{
    // Only these two kinds convert into each other; the value follows the kind, so a radius of 5
    // becomes a diameter of 10 and back.
    if (target != DimensionKind::Radius && target != DimensionKind::Diameter)
        return false;
    return editRecord(id, [target](DimensionRecord& record) {
        if (record.type != DimensionKind::Radius && record.type != DimensionKind::Diameter)
            return false;
        if (record.type == target)
            return false;
        record.modelValue = target == DimensionKind::Diameter ? record.modelValue * 2.0 : record.modelValue / 2.0;
        record.type = target;
        return true;
    });
}

bool DimensionService::toggleArrowMode(const QString& id)
{
    return editRecord(id, [](DimensionRecord& record) {
        // Fit and Internal both turn to External, and External turns to Internal, so toggling does
        // not lead back to Fit.
        record.arrowMode = record.arrowMode == DimensionArrowMode::External ? DimensionArrowMode::Internal
                                                                            : DimensionArrowMode::External;
        return true;
    });
}

bool DimensionService::resetTextPlacement(const QString& id)
{
    return editRecord(id, [](DimensionRecord& record) {
        // Only the flag is cleared; the old coordinates stay in textPosition.
        record.placement.hasTextPosition = false;
        record.placement.hasFlyout = false;
        record.placement.flyout = 0.0;
        return true;
    });
}

bool DimensionService::resetAllTextPlacements()
{
    // Works on a copy of the list, so that one snapshot covers all the resets and none is taken
    // when no record needs one.
    std::vector<DimensionRecord> records(m_records.begin(), m_records.end());
    bool changed = false;
    for (DimensionRecord& record : records) {
        DimensionPlacement& placement = record.placement;
        if (!placement.hasTextPosition && !placement.hasFlyout && placement.flyout == 0.0)
            continue;
        placement.hasTextPosition = false;
        placement.hasFlyout = false;
        placement.flyout = 0.0;
        makeProgressiveAbsolute(record);
        changed = true;
    }
    if (!changed)
        return false;
    pushUndoSnapshot();
    m_records = DimensionList(std::move(records));
    return true;
}

bool DimensionService::setDimensionVisible(const QString& id, bool visible)
{
    return editRecord(id, [visible](DimensionRecord& record) {
        if (record.visible == visible)
            return false;
        record.visible = visible;
        return true;
    });
}

bool DimensionService::setDimensionPrecision(const QString& id, int precision)
{
    // An unknown id, a precision out of range and an unchanged precision all return false before
    // anything is touched.
    const DimensionRecord* found = findDimension(id);
    if (!found || precision < kMinDimensionPrecision || precision > kMaxDimensionPrecision
        || found->precision == precision)
        return false;
    DimensionRecord copy = *found;
    copy.precision = precision;
    // Precision is held in both the record and its style, so both are set. The override mark keeps
    // a later setCurrentStyle from replacing this choice.
    copy.style.precision = precision;
    copy.style.name = QStringLiteral("Custom");
    copy.styleName = QStringLiteral("Custom");
    copy.styleOverride = true;
    // Goes through updateDimension, which makes the final checks and saves the undo step.
    return updateDimension(copy);
}

bool DimensionService::applyPresetToDimension(const QString& id, const QString& presetName)
{
    // Surrounding spaces and letter case do not matter in the name given; an unknown preset is
    // refused before the record is looked up.
    const QString name = presetName.trimmed();
    if (!dimensionStylePresetNames().contains(name, Qt::CaseInsensitive))
        return false;
    const DimensionStyle preset = dimensionStylePreset(name);
    // Compared with the preset's own spelling, so that applying "inspection"
    // to a record already styled "Inspection" is no change.
    return editRecord(id, [&preset](DimensionRecord& record) {
        if (record.styleName == preset.name)
            return false;
        record.style = preset;
        record.styleName = preset.name;
        record.precision = preset.precision;
        // Marks the preset as the record's own, so applying a new current style to existing
        // records passes it by.
        record.styleOverride = true;
        return true;
    });
}

bool DimensionService::setCurrentStyle(const DimensionStyle& style, bool applyToExisting, QString* error)
{
    QString problem = styleChangeProblem(m_currentStyle, style);
    if (problem.isEmpty())
        problem = dimensionTextChangeProblem(m_currentStyle, style);
    // An empty problem is passed on as it is, because wrapping it in the message would make it
    // non-empty and refuse a good style.
    if (refuseOnProblem(problem.isEmpty() ? problem : tr("Style not stored: %1").arg(problem), error))
        return false;
    // The snapshot holds the old style as well as the records, so one undo reverts the style and
    // all the restyling below.
    pushUndoSnapshot();
    m_currentStyle = style;
    if (applyToExisting) {
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            if (m_records[i].styleOverride)
                continue;
            DimensionRecord restyled = m_records[i];
            // Replaces the whole style and the record's precision. Notes with their own text
            // escape this, since addLeader marks them as overrides.
            giveStyle(restyled, style);
            m_records.replace(i, std::move(restyled));
        }
    }
    return true;
}

// Changes only the two assignments and saves no undo step, so undoing to an earlier snapshot
// brings back the assignments it held.
bool DimensionService::assignCoordinateSystem(
    const QString& id, const QString& coordinateSystemId, const QString& ownerPartId)
{
    const std::ptrdiff_t i = m_records.indexOf(id);
    if (i < 0)
        return false;
    DimensionRecord copy = m_records[static_cast<std::size_t>(i)];
    copy.coordinateSystemId = coordinateSystemId;
    copy.ownerPartId = ownerPartId;
    m_records.replace(static_cast<std::size_t>(i), std::move(copy));
    return true;
}

// Each record is checked against the stored one with the same id, or as wholly new when there is
// none. One refusal leaves the present list as it was; success is a single undo step.
bool DimensionService::replaceAllDimensions(std::vector<DimensionRecord> records, QString* error)
{
    for (const DimensionRecord& record : records) {
        const DimensionRecord* stored = m_records.find(record.id);
        if (refuseOnProblem(stored ? recordProblem(record, stored) : problemOfNewRecord(record), error))
            return false;
    }
    makeProgressiveAbsolute(records);
    pushUndoSnapshot();
    m_records = DimensionList(std::move(records));
    return true;
}

void DimensionService::clearDimensions()
{
    // Clearing an empty list saves no step and so keeps the redo history.
    if (m_records.empty())
        return;
    pushUndoSnapshot();
    m_records.clear();
}

// Starts afresh from loaded data and cannot be undone. Unusable placements are dropped rather than
// refused, so the load itself has no failure result.
void DimensionService::loadDimensions(std::vector<DimensionRecord> records, const DimensionStyle& style)
{
    // The project reader has said what it dropped; whoever else loads gets
    // the same records without what no view can show.
    for (DimensionRecord& record : records)
        dropUnusablePlacement(record.placement);
    makeProgressiveAbsolute(records);
    m_records = DimensionList(std::move(records));
    m_currentStyle = style;
    // The old snapshots and any open transaction belong to the previous list; restoring one would
    // bring its records back.
    m_undo.clear();
    m_redo.clear();
    m_transaction.reset();
}

// Unlike clearDimensions, this also discards the histories and any open transaction, so it cannot
// be undone. The current style stays.
void DimensionService::clear()
{
    m_records.clear();
    m_undo.clear();
    m_redo.clear();
    m_transaction.reset();
}

MeasurementResult DimensionService::addLeader(
    const gp_Pnt& anchor, const QString& id, const gp_Pnt& textPoint, const QString& text)
{
    DimensionRecord record;
    record.type = DimensionKind::Leader;
    record.references = { GeometryReference::fromPoint(anchor, id) };
    record.measurementPoints = { anchor };
    record.modelValue = 0.0;
    record.placement.textPosition = textPoint;
    record.placement.hasTextPosition = true;
    record.placement.placementPinned = true;
    // The note's text is checked as a change from the blank style it
    // replaces.
    DimensionRecord noted = record;
    // The text goes into a copy, leaving `record` with the blank style as the state to compare
    // against.
    noted.style.valueOverride = text;
    if (const QString problem = recordProblem(noted, &record); !problem.isEmpty())
        return MeasurementResult::failure(problem);

    // Has to come before the text is written, because stamping replaces the whole style and would
    // erase it.
    stampNewRecord(record);
    // Writing the text here rather than in a later update keeps the note and
    // its text one undo step: undoing never leaves a note that shows "0".
    if (!text.isEmpty()) {
        // A note with text carries its own style, since the text lives in the style and a later
        // global change would overwrite it. With empty text the note keeps the current style and
        // goes on following it.
        record.style.valueOverride = text;
        record.style.name = QStringLiteral("Custom");
        record.styleName = QStringLiteral("Custom");
        record.styleOverride = true;
    }
    pushUndoSnapshot();
    m_records.append(record);
    return MeasurementResult::success(std::move(record));
}

} // namespace velto
