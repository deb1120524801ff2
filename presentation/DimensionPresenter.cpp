/*
 * Keeps one entry per displayed dimension record and turns records into interactive objects in the
 * AIS context: line work with a value label, a lone label, or the kernel's own dimension. display
 * picks the builder by the record and stores what a later rebuild needs; restyleEntry works from
 * that when the scale, the view direction or a text's place changes. Costly computing is put off
 * through two flags on the entry and worked off by continueRestyle in timed slices. Previews are
 * held apart from the entries, so clearing them leaves displayed dimensions alone.
 */
#include "presentation/DimensionPresenter.h"

#include "core/AnnotationGeometry.h"
#include "core/KernelGuard.h"
#include "presentation/AngleDimensionPresentation.h"
#include "presentation/CachedFontTextLabel.h"
#include "presentation/DimensionBuilders.h"
#include "presentation/PresentationMessages.h"
#include "presentation/PresentationReuse.h"
#include "presentation/PresentationRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <AIS_TextLabel.hxx>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace velto {

namespace {

// Kinds that display shows as a lone label through displayTextLabel. The switch names them one by
// one, so a new kind falls to the default and goes on to the leader, line work and kernel
// branches.
bool isTextOnlyKind(DimensionKind kind)
{
    switch (kind) {
    case DimensionKind::FaceAngle:
    case DimensionKind::EdgeFaceAngle:
    case DimensionKind::ThreePointAngle:
    case DimensionKind::ArcLength:
    case DimensionKind::WireLength:
    case DimensionKind::FaceArea:
    case DimensionKind::PartVolume:
    case DimensionKind::BoundingBox:
        return true;
    default:
        return false;
    }
}

// Exactly one reference is required. A radius or diameter record with none or several is not drawn
// as a leader and falls through to the later branches of display and showPreview.
bool isRadialLeader(const DimensionRecord& record)
{
    return (record.type == DimensionKind::Radius || record.type == DimensionKind::Diameter
               || record.type == DimensionKind::DiameterLeader)
        && record.references.size() == 1;
}

bool isLabel(const Handle(AIS_InteractiveObject) & object)
{
    return !Handle(AIS_TextLabel)::DownCast(object).IsNull();
}

// The kernel converts the measured value from model to display units for its text: an angle of
// 1.5708 rad is written as 90 deg, while a length in mm passes unchanged.
void setUnits(const Handle(PrsDim_Dimension) & dimension, bool angular)
{
    if (angular) {
        dimension->SetModelUnits("rad");
        dimension->SetDisplayUnits("deg");
    } else {
        dimension->SetModelUnits("mm");
        dimension->SetDisplayUnits("mm");
    }
}

void recolour(const Handle(AIS_InteractiveObject) & object)
{
    if (!object.IsNull())
        object->SetColor(Quantity_Color(kDimensionPreviewColor));
}

// The value labels among an entry's or a preview's objects.
std::vector<Handle(AIS_TextLabel)> labelsAmong(const std::vector<Handle(AIS_InteractiveObject)>& objects)
{
    std::vector<Handle(AIS_TextLabel)> labels;
    for (const Handle(AIS_InteractiveObject) & object : objects) {
        const Handle(AIS_TextLabel) label = Handle(AIS_TextLabel)::DownCast(object);
        if (!label.IsNull())
            labels.push_back(label);
    }
    return labels;
}

// A preview's labels, built laid into their planes, as the view sees them.
void facePreviewToView(const std::vector<Handle(AIS_InteractiveObject)>& objects, const std::optional<gp_Dir>& sight)
{
    // A label that has no plane of its own is skipped: there is no orientation to test against the
    // line of sight.
    for (const Handle(AIS_TextLabel) & label : labelsAmong(objects)) {
        if (label->HasOrientation3D())
            faceViewerWhereEdgeOn(label, label->Orientation3D(), sight);
    }
}

// A record drawn as line work of its own and a value label: a linear
// dimension or an angle between edges.
bool usesCustomLineWork(const DimensionRecord& record)
{
    return usesCustomLinearPresentation(record) || usesCustomAnglePresentation(record);
}

bool buildCustomLineWork(const DimensionPresenter& presenter, const DimensionRecord& record,
    Handle(AIS_TextLabel) & label, std::vector<Handle(AIS_InteractiveObject)>& objects, QString& error,
    const gp_Vec& textShift = gp_Vec(0.0, 0.0, 0.0), const std::vector<LineBreak>& lineBreaks = {})
{
    // The text shift and line breaks are not handed on for an angle, which is why movesItsText
    // leaves angles out and setValuePlaces does not touch them.
    if (usesCustomAnglePresentation(record))
        return buildAngleDimensionPresentation(presenter, record, label, objects, error);
    return buildLinearDimensionPresentation(presenter, record, label, objects, error, textShift, lineBreaks);
}

bool finitePoint(const gp_Pnt& p)
{
    return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z());
}

// Whether two lists of breaks leave out the same stretches, within `unnoticed`.
bool sameBreaks(const std::vector<LineBreak>& a, const std::vector<LineBreak>& b, double unnoticed)
{
    // Breaks are compared pairwise by position and by end, so the same stretches in another order,
    // or with from and to exchanged, count as different and lead to a rebuild.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].from.Distance(b[i].from) > unnoticed || a[i].to.Distance(b[i].to) > unnoticed)
            return false;
    return true;
}

// Whether an entry's value text can be moved along its line: a linear
// dimension's or a leader's (radius and diameter leaders among them).
bool movesItsText(const DimensionPresenter::Entry& entry)
{
    if (entry.customLinear)
        return !usesCustomAnglePresentation(entry.linearRecord);
    return !entry.leaderLine.IsNull();
}

} // namespace

DimensionPresenter::DimensionPresenter(const Handle(AIS_InteractiveContext) & context)
    : context_(context)
{
}

// Destroyed here, where QTimer is a complete type. The settle timer goes with the presenter, and
// with it the connection whose lambda captures this.
DimensionPresenter::~DimensionPresenter() = default;

// A linear search by exact id. The pointer leads into entries_ itself, so it must not be kept
// across a call that adds or removes entries.
const DimensionPresenter::Entry* DimensionPresenter::findEntry(const QString& id) const
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    return found == entries_.end() ? nullptr : &*found;
}

void DimensionPresenter::displayObject(const Handle(AIS_InteractiveObject) & object, int mode, bool selectable)
{
    if (object.IsNull() || context_.IsNull())
        return;
    // Selection mode -1 displays the object without activating any selection on it. The viewer is
    // not redrawn here, so that a caller can display many objects and redraw once.
    context_->Display(object, mode, selectable ? selectionMode() : -1, Standard_False);
}

// Refuses an empty or already displayed id, then picks one way to draw the record. The order of
// the tests matters: a progressive record goes to its group whatever its kind, and the kernel's
// dimension is what remains when no earlier branch applies. On failure error tells why and no
// entry for the record stays behind. The viewer redraw is left to the caller in the branches that
// build here.
bool DimensionPresenter::display(const DimensionRecord& record, QString& error)
{
    if (record.id.isEmpty()) {
        error = presentationMessage("Dimension has no id");
        return false;
    }
    if (findEntry(record.id) != nullptr) {
        error = presentationMessage("Dimension %1 is already displayed").arg(record.id);
        return false;
    }
    if (record.groupType == DimensionGroupType::Progressive)
        return displayProgressiveMember(record, error);
    if (isTextOnlyKind(record.type))
        return displayTextLabel(record);

    Entry entry;
    entry.id = record.id;
    entry.precision = record.precision;
    entry.visible = record.visible;
    entry.arrowMode = record.arrowMode;
    entry.style = record.style;

    if (record.type == DimensionKind::Leader || isRadialLeader(record)) {
        Handle(AIS_TextLabel) label;
        bool built = false;
        // Both branches leave in leaderRecord a record that buildLeaderNotePresentation accepts:
        // the note's own, or the one the diameter builder has adjusted. restyleEntry can therefore
        // rebuild either kind of leader with that one builder.
        if (record.type == DimensionKind::Leader) {
            built = buildLeaderNotePresentation(*this, record, entry.leaderLine, entry.leaderArrow, label, error);
            entry.leaderRecord = record;
        } else {
            built = buildDiameterPresentation(
                *this, record, entry.leaderLine, entry.leaderArrow, label, entry.leaderRecord, error);
        }
        if (!built)
            return false;
        entry.object = label;
        entries_.push_back(std::move(entry));
        // The label is turned before it is displayed, so it is computed once, in its final
        // orientation. Passing false for shown skips the Redisplay that a label already on screen
        // would need. The entry must be in entries_ by now, since the stored one receives the
        // label plane.
        faceLabelsToView(entries_.back(), false);
        displayEntry(entries_.back());
        return true;
    }

    if (usesCustomLineWork(record)) {
        Handle(AIS_TextLabel) label;
        if (!buildCustomLineWork(*this, record, label, entry.linearObjects, error))
            return false;
        entry.object = label;
        entry.customLinear = true;
        // The whole record is kept, not just its style, because restyleEntry lays the dimension
        // out again from it at each new scale.
        entry.linearRecord = record;
        entries_.push_back(std::move(entry));
        faceLabelsToView(entries_.back(), false);
        displayEntry(entries_.back());
        return true;
    }

    Handle(PrsDim_Dimension) dimension;
    bool angular = false;
    if (!buildPrsDimDimension(*this, record, dimension, angular, error))
        return false;
    return styleAndDisplay(record, dimension, angular, record.modelValue, record.precision, record.visible,
        record.arrowMode, record.style, error);
}

// Shows a record as text without lines, at the position and in the plane that
// makeTextLabelPlacement gives. Nothing here reports a failure, so the result is true. The entry
// holds no record, hence restyleEntry cannot rebuild it and can at most turn its label to the
// view.
bool DimensionPresenter::displayTextLabel(const DimensionRecord& record)
{
    const TextLabelPlacement placement = makeTextLabelPlacement(record);
    Handle(AIS_TextLabel) label = new CachedFontTextLabel();
    applyLabelFont(label, record.style);
    label->SetText(labelText(placement.text));
    label->SetPosition(placement.position);
    orientLabel(label, placement.position, placement.normal, placement.xDirection);
    label->SetColor(Quantity_Color(kDimensionColor));
    label->SetHeight(dimensionLabelHeight(record.style, worldUnitsPerPixel_, drawingScale_));
    // Not zoomable: the text keeps its size on screen while the view scale changes.
    label->SetZoomable(false);

    Entry entry;
    entry.id = record.id;
    entry.object = label;
    entry.precision = record.precision;
    entry.visible = record.visible;
    entry.arrowMode = record.arrowMode;
    entry.style = record.style;
    entries_.push_back(std::move(entry));
    faceLabelsToView(entries_.back(), false);
    displayEntry(entries_.back());
    return true;
}

bool DimensionPresenter::displayProgressiveMember(const DimensionRecord& record, QString& error)
{
    // A member needs a group, two measured points, a plane and a direction. The record is checked
    // before anything is stored, so an incomplete one leaves the group as it was.
    if (record.groupId.isEmpty() || record.type != DimensionKind::Coordinate || record.measurementPoints.size() != 2
        || !record.placement.hasPlane || !record.placement.hasDirection) {
        error = presentationMessage("Progressive dimension record is incomplete");
        return false;
    }
    Entry entry;
    entry.id = record.id;
    entry.precision = record.precision;
    entry.visible = record.visible;
    entry.arrowMode = record.arrowMode;
    entry.style = record.style;
    entry.progressiveRecord = record;
    // The entry is stored before the refresh because the group is drawn from its stored members.
    entries_.push_back(std::move(entry));
    if (refreshProgressiveGroup(record.groupId, error))
        return true;
    // The refresh failed with the new member in it, so the member is taken out and the group is
    // drawn again without it. The second refresh writes to ignored, which keeps the first
    // failure's message in error for the caller.
    removeEntry(entries_.back());
    entries_.pop_back();
    QString ignored;
    refreshProgressiveGroup(record.groupId, ignored);
    return false;
}

bool DimensionPresenter::styleAndDisplay(const DimensionRecord& record, const Handle(PrsDim_Dimension) & dimension,
    bool angular, double value, int precision, bool visible, DimensionArrowMode arrowMode, const DimensionStyle& style,
    QString& error)
{
    setUnits(dimension, angular);
    if (!dimension->IsValid()) {
        error = presentationMessage("Cannot build a dimension from this geometry");
        return false;
    }
    // The arrow size is in pixels and is taken as at least 1, then turned into model units: 12
    // pixels at 0.5 units per pixel give 6. Without a view scale the length is 16 percent of the
    // value, 16 for a value of 100.
    const double arrowLength
        = worldUnitsPerPixel_ > 0.0 ? std::max(1.0, style.arrowSizePixels) * worldUnitsPerPixel_ : value * 0.16;
    dimension->SetDimensionAspect(
        makeDimensionAspect(arrowLength, style, precision, arrowMode, false, drawingScale_, worldUnitsPerPixel_));
    if (!dimension->IsTextPositionCustom())
        dimension->SetFlyout(angular ? std::max(0.001, 2.0 * arrowLength) : std::max(0.001, value * 0.15));

    Entry entry;
    entry.id = record.id;
    entry.object = dimension;
    // The same object is held twice: object is what gets shown, selected and removed, while a set
    // dimension tells restyleEntry that a new aspect is enough and no rebuild is needed.
    entry.dimension = dimension;
    entry.precision = precision;
    entry.visible = visible;
    entry.arrowMode = arrowMode;
    entry.style = style;
    entries_.push_back(std::move(entry));
    displayEntry(entries_.back());
    return true;
}

// Replaces an entry by removing it and displaying the record afresh, so it moves to the end of
// entries_, and the text shift and line breaks of the old entry are not carried over. An unknown
// id is simply displayed. The old entry is gone before the new one is built, so a false result
// means that the id is no longer shown.
bool DimensionPresenter::update(const DimensionRecord& record, QString& error)
{
    const auto found
        = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == record.id; });
    if (found != entries_.end()) {
        // Copied before the erase, which destroys the record that holds it. The remaining members
        // are then drawn without the old one, before display may add the new one to this or
        // another group.
        const QString groupId = found->isProgressiveMember() ? found->progressiveRecord.groupId : QString();
        removeEntry(*found);
        entries_.erase(found);
        if (!groupId.isEmpty()) {
            QString ignored;
            refreshProgressiveGroup(groupId, ignored);
        }
        if (!context_.IsNull())
            context_->UpdateCurrentViewer();
    }
    return display(record, error);
}

// Takes the entry's objects out of the context for good and drops the handles, but leaves the
// entry itself in entries_; erasing it is the caller's part. An object added to Entry must be
// listed here, in displayEntry and in eraseEntry, or it would stay on screen.
void DimensionPresenter::removeEntry(Entry& entry)
{
    if (!context_.IsNull()) {
        const auto remove = [&](const Handle(AIS_InteractiveObject) & object) {
            if (!object.IsNull())
                context_->Remove(object, Standard_False);
        };
        remove(entry.object);
        for (const Handle(AIS_InteractiveObject) & object : entry.linearObjects)
            remove(object);
        remove(entry.leaderLine);
        remove(entry.leaderArrow);
        remove(entry.groupBaseline);
        remove(entry.groupOrigin);
        remove(entry.memberLines);
        remove(entry.memberArrow);
    }
    entry.object.Nullify();
    entry.linearObjects.clear();
    entry.leaderLine.Nullify();
    entry.leaderArrow.Nullify();
    entry.groupBaseline.Nullify();
    entry.groupOrigin.Nullify();
    entry.memberLines.Nullify();
    entry.memberArrow.Nullify();
}

void DimensionPresenter::displayEntry(Entry& entry)
{
    // Every kind goes through here: an entry holds only the objects of its
    // own family, and the absent ones are null and skipped.
    if (!showsEntry(entry))
        return;
    // Labels go in mode 0, since CachedFontTextLabel computes nothing in any other mode; line work
    // and arrowheads go in mode 1. Neither can be picked here: selection works through the entry's
    // main object, displayed last.
    for (const Handle(AIS_InteractiveObject) & object : entry.linearObjects)
        displayObject(object, isLabel(object) ? 0 : 1, false);
    displayObject(entry.leaderLine, 0, false);
    displayObject(entry.leaderArrow, 1, false);
    displayObject(entry.groupBaseline, 0, true);
    displayObject(entry.groupOrigin, 0, true);
    displayObject(entry.memberLines, 0, true);
    displayObject(entry.memberArrow, 1, true);
    displayObject(entry.object, 0, true);
}

// Hides the objects but keeps them and their handles, unlike removeEntry, so that displayEntry can
// show them again without a rebuild.
void DimensionPresenter::eraseEntry(Entry& entry)
{
    if (context_.IsNull())
        return;
    const auto erase = [&](const Handle(AIS_InteractiveObject) & object) {
        if (!object.IsNull())
            context_->Erase(object, Standard_False);
    };
    erase(entry.object);
    for (const Handle(AIS_InteractiveObject) & object : entry.linearObjects)
        erase(object);
    erase(entry.leaderLine);
    erase(entry.leaderArrow);
    erase(entry.groupBaseline);
    erase(entry.groupOrigin);
    erase(entry.memberLines);
    erase(entry.memberArrow);
}

void DimensionPresenter::removeAll()
{
    clearPreview();
    for (Entry& entry : entries_)
        removeEntry(entry);
    entries_.clear();
    if (!context_.IsNull())
        context_->UpdateCurrentViewer();
}

// Removes every kind of preview, whichever call made it. The viewer is redrawn when something was
// really taken out, so calling this with no preview showing costs no redraw.
void DimensionPresenter::clearPreview()
{
    if (!context_.IsNull()) {
        bool removed = false;
        const auto remove = [&](const Handle(AIS_InteractiveObject) & object) {
            if (object.IsNull())
                return;
            context_->Remove(object, Standard_False);
            removed = true;
        };
        remove(previewDimension_);
        remove(previewLeaderLine_);
        remove(previewArrow_);
        remove(previewLabel_);
        for (const Handle(AIS_InteractiveObject) & object : previewObjects_)
            remove(object);
        if (removed)
            context_->UpdateCurrentViewer();
    }
    previewDimension_.Nullify();
    previewLeaderLine_.Nullify();
    previewArrow_.Nullify();
    previewLabel_.Nullify();
    previewObjects_.clear();
}

// Builds one of several previews with the kernel's dimension. The context must not be null, which
// showPreviews has checked, and the redraw is left to that caller. A dimension the kernel finds
// invalid returns false with no message set here.
bool DimensionPresenter::addPreviewDimension(const DimensionRecord& record, QString& error)
{
    Handle(PrsDim_Dimension) dimension;
    bool angular = false;
    if (!buildPrsDimDimension(*this, record, dimension, angular, error))
        return false;
    // Several previews are all lengths to the kernel, angles included.
    setUnits(dimension, false);
    if (!dimension->IsValid())
        return false;
    const double arrowLength = worldUnitsPerPixel_ > 0.0
        ? std::max(1.0, record.style.arrowSizePixels) * worldUnitsPerPixel_
        : std::max(0.001, record.modelValue * 0.16);
    dimension->SetDimensionAspect(makeDimensionAspect(
        arrowLength, record.style, record.precision, record.arrowMode, true, drawingScale_, worldUnitsPerPixel_));
    // A default flyout is given when the record sets neither a text position nor a flyout, so that
    // a chosen place is kept. It is 15 percent of the value, 6 for a value of 40, and at least
    // 0.001.
    if (!record.placement.hasTextPosition && !record.placement.hasFlyout)
        dimension->SetFlyout(std::max(0.001, record.modelValue * 0.15));
    context_->Display(dimension, 0, -1, Standard_False);
    previewObjects_.push_back(dimension);
    return true;
}

// Replaces any preview with one for this record. The old preview goes first, so after a failure
// none is shown. Without a context the objects are still built and held, and the result is true.
// Preview objects are displayed with selection mode -1 and cannot be picked.
bool DimensionPresenter::showPreview(const DimensionRecord& record, QString& error)
{
    clearPreview();
    const bool progressive = record.groupType == DimensionGroupType::Progressive;
    if (record.type == DimensionKind::Leader || isRadialLeader(record)) {
        Handle(AIS_InteractiveObject) line;
        Handle(AIS_InteractiveObject) arrow;
        Handle(AIS_TextLabel) label;
        // Filled by the diameter builder and then dropped: a leader preview is not rebuilt on a
        // zoom, so the record is not needed again.
        DimensionRecord adjusted;
        const bool built = record.type == DimensionKind::Leader
            ? buildLeaderNotePresentation(*this, record, line, arrow, label, error)
            : buildDiameterPresentation(*this, record, line, arrow, label, adjusted, error);
        if (!built)
            return false;
        recolour(line);
        recolour(arrow);
        recolour(label);
        facePreviewToView({ label }, viewDirection_);
        previewLeaderLine_ = line;
        previewArrow_ = arrow;
        previewLabel_ = label;
        if (!context_.IsNull()) {
            context_->Display(line, 0, -1, Standard_False);
            context_->Display(arrow, 1, -1, Standard_False);
            context_->Display(label, 0, -1, Standard_False);
            context_->UpdateCurrentViewer();
        }
        return true;
    }
    // A progressive record has its line work drawn by its group, so a preview of it takes the
    // kernel's dimension below.
    if (!progressive && usesCustomLineWork(record)) {
        Handle(AIS_TextLabel) label;
        std::vector<Handle(AIS_InteractiveObject)> objects;
        if (!buildCustomLineWork(*this, record, label, objects, error))
            return false;
        objects.insert(objects.begin(), label);
        facePreviewToView(objects, viewDirection_);
        for (const Handle(AIS_InteractiveObject) & object : objects) {
            if (object.IsNull())
                continue;
            recolour(object);
            previewObjects_.push_back(object);
            if (!context_.IsNull())
                context_->Display(object, 0, -1, Standard_False);
        }
        if (!context_.IsNull())
            context_->UpdateCurrentViewer();
        return true;
    }
    Handle(PrsDim_Dimension) dimension;
    bool angular = false;
    if (!buildPrsDimDimension(*this, record, dimension, angular, error))
        return false;
    setUnits(dimension, angular);
    if (!dimension->IsValid()) {
        error = presentationMessage("Cannot build a dimension preview from this geometry");
        return false;
    }
    const double arrowLength = worldUnitsPerPixel_ > 0.0
        ? std::max(1.0, record.style.arrowSizePixels) * worldUnitsPerPixel_
        : std::max(0.001, record.modelValue * 0.16);
    dimension->SetDimensionAspect(makeDimensionAspect(
        arrowLength, record.style, record.precision, record.arrowMode, true, drawingScale_, worldUnitsPerPixel_));
    if (!record.placement.hasTextPosition && !record.placement.hasFlyout)
        dimension->SetFlyout(angular ? std::max(0.001, 2.0 * arrowLength) : std::max(0.001, record.modelValue * 0.15));
    // Held apart from previewObjects_ because restylePreview gives this one a new aspect when the
    // view scale changes.
    previewDimension_ = dimension;
    if (!context_.IsNull()) {
        context_->Display(dimension, 0, -1, Standard_False);
        context_->UpdateCurrentViewer();
    }
    return true;
}

// Shows each record it can and returns true if at least one came out. A record that fails is
// passed over, and error then holds the latest message even though the result may be true. The
// viewer is redrawn once after the last record.
bool DimensionPresenter::showPreviews(const std::vector<DimensionRecord>& records, QString& error)
{
    clearPreview();
    if (context_.IsNull() || records.empty())
        return false;
    bool shown = false;
    for (const DimensionRecord& record : records) {
        QString failure;
        if (record.groupType != DimensionGroupType::Progressive && usesCustomLineWork(record)) {
            Handle(AIS_TextLabel) label;
            std::vector<Handle(AIS_InteractiveObject)> objects;
            if (!buildCustomLineWork(*this, record, label, objects, failure)) {
                error = failure;
                continue;
            }
            objects.insert(objects.begin(), label);
            facePreviewToView(objects, viewDirection_);
            for (const Handle(AIS_InteractiveObject) & object : objects) {
                if (object.IsNull())
                    continue;
                recolour(object);
                context_->Display(object, 0, -1, Standard_False);
                previewObjects_.push_back(object);
            }
            shown = true;
            continue;
        }
        if (!addPreviewDimension(record, failure)) {
            // An invalid dimension leaves failure empty; the message of an earlier record then
            // stands.
            if (!failure.isEmpty())
                error = failure;
            continue;
        }
        shown = true;
    }
    if (shown)
        context_->UpdateCurrentViewer();
    return shown;
}

QString DimensionPresenter::dimensionIdForObject(const Handle(AIS_InteractiveObject) & object) const
{
    // Null has to be turned away first: the objects an entry lacks are null handles too, and would
    // match the first entry that lacks one.
    if (object.IsNull())
        return {};
    for (const Entry& entry : entries_) {
        // Objects that are displayed without selection, such as leader lines, are matched as well,
        // so any part of a dimension leads to its id.
        const bool owns = entry.object == object || entry.leaderLine == object || entry.leaderArrow == object
            || entry.groupBaseline == object || entry.groupOrigin == object || entry.memberLines == object
            || entry.memberArrow == object
            || std::find(entry.linearObjects.begin(), entry.linearObjects.end(), object) != entry.linearObjects.end();
        if (owns)
            return entry.id;
    }
    return {};
}

// Takes the scale over and restyles everything before returning. A value that is not finite or not
// positive is ignored and the old scale stays. The tolerance is relative: at 0.5 units per pixel a
// change of up to 5e-10 is ignored, while from a stored 0 any positive value counts.
void DimensionPresenter::setWorldUnitsPerPixel(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return;
    if (std::abs(value - worldUnitsPerPixel_) <= worldUnitsPerPixel_ * 1e-9)
        return;
    worldUnitsPerPixel_ = value;
    restyleAll();
}

// The cheap way to follow a running zoom: stores the scale and marks the entries, and the settle
// timer does the work later. The preview is restyled at once, since it is at most one object.
void DimensionPresenter::followViewScale(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return;
    if (std::abs(value - worldUnitsPerPixel_) <= worldUnitsPerPixel_ * 1e-9)
        return;
    // Without an application there is no event loop to run the timer, so the restyle is done in
    // full now.
    if (QCoreApplication::instance() == nullptr) {
        setWorldUnitsPerPixel(value);
        return;
    }
    // Until the camera settles the labels stay where the kernel's transform
    // persistence keeps them (at their pixel size) and the line work scales
    // with the view: restyling a thousand entries for every wheel step
    // stalled the view for hundreds of milliseconds each time.
    worldUnitsPerPixel_ = value;
    for (Entry& entry : entries_)
        entry.restylePending = true;
    restylePreview();
    scheduleFinishRestyle();
}

// Stores the line of sight and marks the entries whose labels it affects. An entry without a label
// plane has no label laid into a plane and is passed over. For the others seenEdgeOn is asked for
// the old and the new direction, and a label whose answer stays the same needs no work, however
// far the view has turned.
void DimensionPresenter::followViewDirection(const gp_Dir& sight)
{
    if (viewDirection_ && viewDirection_->IsEqual(sight, 1e-9))
        return;
    // Kept for the comparison below, as viewDirection_ is overwritten first.
    const std::optional<gp_Dir> before = viewDirection_;
    viewDirection_ = sight;
    // Only the entries whose labels turn are built again.
    bool turned = false;
    for (Entry& entry : entries_) {
        if (!entry.labelPlane)
            continue;
        const gp_Dir& normal = entry.labelPlane->Direction();
        if (seenEdgeOn(normal, before) == seenEdgeOn(normal, viewDirection_))
            continue;
        entry.restylePending = true;
        turned = true;
    }
    if (turned)
        scheduleFinishRestyle();
}

void DimensionPresenter::faceLabelsToView(Entry& entry, bool shown)
{
    std::vector<Handle(AIS_InteractiveObject)> objects = entry.linearObjects;
    objects.push_back(entry.object);
    const std::vector<Handle(AIS_TextLabel)> labels = labelsAmong(objects);
    // The plane is read from the first oriented label and then remembered, so that later calls can
    // test against it even when the labels face the viewer. restyleEntry resets it after a
    // rebuild, which makes this search read the new label's plane.
    if (!entry.labelPlane) {
        for (const Handle(AIS_TextLabel) & label : labels) {
            if (label->HasOrientation3D()) {
                entry.labelPlane = label->Orientation3D();
                break;
            }
        }
    }
    if (!entry.labelPlane)
        return;
    for (const Handle(AIS_TextLabel) & label : labels) {
        // A label is computed again just when its orientation was changed, the entry may already
        // be on screen and the context really displays it. The redraw is left to the caller.
        if (faceViewerWhereEdgeOn(label, *entry.labelPlane, viewDirection_) && shown && !context_.IsNull()
            && context_->IsDisplayed(label))
            context_->Redisplay(label, Standard_False);
    }
}

void DimensionPresenter::setDrawingScale(double value)
{
    // Written as a negated comparison so that NaN is caught too. Unlike the view scale, an
    // unusable drawing scale is not ignored but stored as 0.
    if (!(value > 0.0) || !std::isfinite(value))
        value = 0.0;
    if (std::abs(value - drawingScale_) <= 1e-9)
        return;
    drawingScale_ = value;
    restyleAll();
}

void DimensionPresenter::addToSelection(const Handle(AIS_InteractiveObject) & object)
{
    // The context's SetSelected replaces the whole selection; several
    // dimensions or a whole group are selected by adding each object.
    if (!object.IsNull() && !context_->IsSelected(object))
        context_->AddOrRemoveSelected(object, Standard_False);
}

// Selects the main object of each entry whose id is listed; ids without an entry are ignored. With
// clearFirst false the earlier selection stays and these are added to it.
void DimensionPresenter::setSelectedDimensions(const std::vector<QString>& ids, bool clearFirst)
{
    if (context_.IsNull())
        return;
    if (clearFirst)
        context_->ClearSelected(Standard_False);
    for (const Entry& entry : entries_) {
        if (std::find(ids.begin(), ids.end(), entry.id) != ids.end())
            addToSelection(entry.object);
    }
    context_->UpdateCurrentViewer();
}

void DimensionPresenter::selectProgressiveGroup(const QString& groupId, bool clearFirst)
{
    if (context_.IsNull())
        return;
    if (clearFirst)
        context_->ClearSelected(Standard_False);
    for (const Entry& entry : entries_) {
        if (!entry.isProgressiveMember() || entry.progressiveRecord.groupId != groupId)
            continue;
        // The baseline and origin are listed for each member, but an entry that does not hold them
        // has null handles there, which addToSelection skips.
        for (const Handle(AIS_InteractiveObject) & object :
            { entry.object, entry.groupBaseline, entry.groupOrigin, entry.memberLines, entry.memberArrow }) {
            addToSelection(object);
        }
    }
    context_->UpdateCurrentViewer();
}

// The flag is stored even while the dimensions are hidden. Nothing is switched in the context
// then, because displayObject asks selectionMode() when the entries are shown again.
void DimensionPresenter::setSelectionEnabled(bool enabled)
{
    selectable_ = enabled;
    if (!visible_ || context_.IsNull())
        return;
    for (const Entry& entry : entries_) {
        // These are the objects displayEntry shows as selectable. Leader lines and linear line
        // work are left out on purpose: activating them here would make them pickable after one
        // off and on.
        for (const Handle(AIS_InteractiveObject) & object :
            { entry.object, entry.groupBaseline, entry.groupOrigin, entry.memberLines, entry.memberArrow }) {
            if (!object.IsNull())
                context_->SetSelectionModeActive(
                    object, 0, enabled, AIS_SelectionModesConcurrency_Multiple, Standard_False);
        }
    }
}

// The switch for all entries together. It leaves each entry's own visible flag alone, and
// displayEntry still asks showsEntry for every one. Previews are not touched.
void DimensionPresenter::setVisible(bool visible)
{
    visible_ = visible;
    if (context_.IsNull())
        return;
    for (Entry& entry : entries_) {
        if (visible)
            displayEntry(entry);
        else
            eraseEntry(entry);
    }
    context_->UpdateCurrentViewer();
}

// Returns false for an unknown id, and also when a changed entry cannot be shown for lack of a
// context. For a progressive member the result is that of the group's refresh.
bool DimensionPresenter::setDimensionVisible(const QString& id, bool visible)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (found == entries_.end())
        return false;
    Entry& entry = *found;
    // A view change sets the visibility of every record again; a redraw for
    // each of a thousand unchanged records stalled it for seconds.
    if (entry.visible == visible && !context_.IsNull())
        return true;
    entry.visible = visible;
    // A member is not shown or hidden alone: its whole group is refreshed with the new flag.
    if (entry.isProgressiveMember()) {
        QString ignored;
        const bool refreshed = refreshProgressiveGroup(entry.progressiveRecord.groupId, ignored);
        if (!context_.IsNull())
            context_->UpdateCurrentViewer();
        return refreshed;
    }
    if (context_.IsNull())
        return false;
    if (visible)
        displayEntry(entry);
    else
        eraseEntry(entry);
    context_->UpdateCurrentViewer();
    return true;
}

// Does for many records what setDimensionVisible does for one, with a single redraw at the end.
// Ids missing from the map keep their visibility. Groups are gathered first and refreshed once
// each: five changed members of one group cost one refresh, made after all five flags are set.
void DimensionPresenter::setDimensionsVisibility(const QHash<QString, bool>& visibility)
{
    bool changed = false;
    std::vector<QString> groups;
    for (Entry& entry : entries_) {
        const auto wanted = visibility.constFind(entry.id);
        if (wanted == visibility.constEnd() || entry.visible == *wanted)
            continue;
        entry.visible = *wanted;
        changed = true;
        if (entry.isProgressiveMember()) {
            if (std::find(groups.begin(), groups.end(), entry.progressiveRecord.groupId) == groups.end())
                groups.push_back(entry.progressiveRecord.groupId);
            continue;
        }
        if (entry.visible)
            displayEntry(entry);
        else
            eraseEntry(entry);
    }
    for (const QString& group : groups) {
        QString ignored;
        refreshProgressiveGroup(group, ignored);
    }
    if (changed && !context_.IsNull())
        context_->UpdateCurrentViewer();
}

// Brings an entry to the current scales, text shift and view direction. The new objects are built
// before any old one is touched, so a failed build leaves the entry drawn as it was. Label
// computing that can wait is noted in recomputePending for continueRestyle, so callers must
// schedule or finish it.
void DimensionPresenter::restyleEntry(Entry& entry)
{
    entry.restylePending = false;
    const auto remove = [&](const Handle(AIS_InteractiveObject) & object) {
        if (!object.IsNull() && !context_.IsNull())
            context_->Remove(object, Standard_False);
    };
    // What only moved or changed size with the zoom is changed in place (see
    // keepRestyledObject); anything else is replaced by its rebuilt object.
    const auto replace = [&](Handle(AIS_InteractiveObject) & current, const Handle(AIS_InteractiveObject) & rebuilt) {
        // The helper may keep the current object, changed in place, or hand back another. The old
        // one is removed just in the second case, so an object that stays keeps its place in the
        // context.
        const RestyledObject kept = keepRestyledObject(context_, current, rebuilt);
        if (kept.object != current)
            remove(current);
        current = kept.object;
        entry.recomputePending = entry.recomputePending || kept.computeLater;
    };
    QString error;
    if (entry.customLinear) {
        Handle(AIS_TextLabel) label;
        std::vector<Handle(AIS_InteractiveObject)> objects;
        if (!buildCustomLineWork(*this, entry.linearRecord, label, objects, error, entry.textShift, entry.lineBreaks))
            return;
        replace(entry.object, label);
        // The same style gives the same objects in the same order.
        entry.linearObjects.resize(std::max(entry.linearObjects.size(), objects.size()));
        for (std::size_t i = 0; i < entry.linearObjects.size(); ++i)
            replace(entry.linearObjects[i], i < objects.size() ? objects[i] : Handle(AIS_InteractiveObject)());
        // When fewer objects came out than before, the loop has given the surplus ones a null
        // replacement; their slots are now cut off. With four old and three new objects the fourth
        // goes.
        entry.linearObjects.resize(objects.size());
        // The rebuilt label may lie in another plane, so the remembered one is dropped and read
        // again from the new label before it is turned to the view.
        entry.labelPlane.reset();
        faceLabelsToView(entry, true);
        displayEntry(entry);
        return;
    }
    if (!entry.leaderLine.IsNull()) {
        Handle(AIS_InteractiveObject) line;
        Handle(AIS_InteractiveObject) arrow;
        Handle(AIS_TextLabel) label;
        if (!buildLeaderNotePresentation(
                *this, entry.leaderRecord, line, arrow, label, error, entry.textShift, entry.lineBreaks))
            return;
        replace(entry.leaderLine, line);
        replace(entry.leaderArrow, arrow);
        replace(entry.object, label);
        entry.labelPlane.reset();
        faceLabelsToView(entry, true);
        displayEntry(entry);
        return;
    }
    if (!entry.dimension.IsNull()) {
        // The kernel's dimension keeps its geometry and gets a new aspect with the arrow length
        // for this scale. Computing it again is costly, so it is flagged here and redisplayed in a
        // later slice.
        entry.dimension->SetDimensionAspect(
            makeDimensionAspect(std::max(1.0, entry.style.arrowSizePixels) * worldUnitsPerPixel_, entry.style,
                entry.precision, entry.arrowMode, false, drawingScale_, worldUnitsPerPixel_));
        entry.recomputePending = true;
    }
    // Plain text labels keep the height they were made with: nothing of them
    // depends on the scales, so they are not computed again unless the view
    // direction turns them.
    faceLabelsToView(entry, true);
}

// Goes through setValuePlaces with empty break lists, so line breaks set earlier are removed by
// this call.
bool DimensionPresenter::setValueTextShifts(const QHash<QString, gp_Vec>& shifts)
{
    QHash<QString, ValuePlace> places;
    for (auto it = shifts.constBegin(); it != shifts.constEnd(); ++it)
        places.insert(it.key(), ValuePlace { it.value(), {} });
    return setValuePlaces(places);
}

// The map is the complete state, not a list of changes: an entry missing from it gets a zero shift
// and no breaks, which puts its text back. Angles, plain labels and kernel dimensions are passed
// over. Returns whether any entry was given a new place.
bool DimensionPresenter::setValuePlaces(const QHash<QString, ValuePlace>& places)
{
    bool changed = false;
    for (Entry& entry : entries_) {
        if (!movesItsText(entry))
            continue;
        const auto found = places.constFind(entry.id);
        gp_Vec shift = found == places.constEnd() ? gp_Vec(0.0, 0.0, 0.0) : found->shift;
        // A shift that is not a number puts the text back where its record
        // has it.
        if (!std::isfinite(shift.X()) || !std::isfinite(shift.Y()) || !std::isfinite(shift.Z()))
            shift = gp_Vec(0.0, 0.0, 0.0);
        std::vector<LineBreak> breaks;
        if (found != places.constEnd())
            std::copy_if(found->breaks.begin(), found->breaks.end(), std::back_inserter(breaks),
                [](const LineBreak& cut) { return finitePoint(cut.from) && finitePoint(cut.to); });
        // Less than a hundredth of a pixel is no move the eye would see.
        const double unnoticed = worldUnitsPerPixel_ > 0.0 ? 0.01 * worldUnitsPerPixel_ : 0.0;
        // At 0.5 units per pixel, moves up to 0.005 units are ignored. The comparison is with the
        // last shift taken over, and an ignored one is not stored, so a slow drift is applied once
        // its sum passes the limit.
        if ((shift - entry.textShift).Magnitude() <= unnoticed && sameBreaks(breaks, entry.lineBreaks, unnoticed))
            continue;
        entry.textShift = shift;
        entry.lineBreaks = std::move(breaks);
        changed = true;
        // An entry a followed view scale left to restyle is built once, with
        // its new shift, when the restyle comes to it.
        if (!entry.restylePending)
            restyleEntry(entry);
    }
    if (changed && visible_ && !context_.IsNull()) {
        context_->UpdateCurrentViewer();
        if (movedReporter_)
            movedReporter_();
    }
    return changed;
}

// Restyles everything at once. Progressive groups are refreshed first, once each, then the other
// entries one by one. The redraw at the end shows the rebuilt lines straight away, while label and
// dimension computing left pending follows when the timer fires.
void DimensionPresenter::restyleAll()
{
    std::vector<QString> groups;
    for (const Entry& entry : entries_) {
        if (entry.isProgressiveMember()
            && std::find(groups.begin(), groups.end(), entry.progressiveRecord.groupId) == groups.end())
            groups.push_back(entry.progressiveRecord.groupId);
    }
    for (const QString& group : groups) {
        QString ignored;
        refreshProgressiveGroup(group, ignored);
    }
    for (Entry& entry : entries_) {
        entry.restylePending = false;
        if (!entry.isProgressiveMember())
            restyleEntry(entry);
    }
    restylePreview();
    scheduleFinishRestyle();
    if (visible_ && !entries_.empty() && !context_.IsNull()) {
        context_->UpdateCurrentViewer();
        if (movedReporter_)
            movedReporter_();
    }
}

void DimensionPresenter::restylePreview()
{
    // Just the single kernel dimension preview is held here; leader and line work previews stay as
    // they were built.
    if (previewDimension_.IsNull())
        return;
    previewDimension_->SetDimensionAspect(makeDimensionAspect(16.0 * worldUnitsPerPixel_, DimensionStyle(), 2,
        DimensionArrowMode::Fit, true, drawingScale_, worldUnitsPerPixel_));
    if (!context_.IsNull())
        context_->Redisplay(previewDimension_, Standard_False);
}

// Arranges for pending work to be done, at once without an application or otherwise after a pause.
// One single-shot timer serves both the pause and the slices that follow it, and starting it again
// restarts the wait.
void DimensionPresenter::scheduleFinishRestyle()
{
    if (!hasPendingRestyle())
        return;
    // Without an application there is no event loop to finish later.
    if (QCoreApplication::instance() == nullptr) {
        finishRestyle();
        return;
    }
    if (!settleTimer_) {
        settleTimer_ = std::make_unique<QTimer>();
        settleTimer_->setSingleShot(true);
        QObject::connect(settleTimer_.get(), &QTimer::timeout, [this] {
            // The next slice once the loop has handled what came meanwhile.
            // A kernel failure must not reach the event loop: what is left
            // pending stays as it is and the failure is told.
            bool more = false;
            QString error;
            if (!runGuarded([&] { more = continueRestyle(kRestyleSliceMs); }, error)) {
                // Computing that failed is dropped, so the same object is not tried again until a
                // later restyle flags it. Entries still marked restylePending keep their mark.
                for (Entry& entry : entries_)
                    entry.recomputePending = false;
                if (failureReporter_)
                    failureReporter_(presentationMessage("Dimensions could not be redrawn: %1").arg(error));
                return;
            }
            if (more) {
                // Between slices the interval is 0: the next one runs as soon as the event loop
                // has dealt with waiting input. A new zoom step sets the longer pause again.
                settleTimer_->setInterval(0);
                settleTimer_->start();
            }
        });
    }
    // Every further zoom step puts the computing off again.
    settleTimer_->setInterval(kRestyleSettleMs);
    settleTimer_->start();
}

bool DimensionPresenter::hasPendingRestyle() const
{
    // The two flags are stages of one job: restylePending means the objects must still be brought
    // to the current scale or direction, recomputePending that they have been, but their
    // presentation is yet to be computed.
    return std::any_of(
        entries_.begin(), entries_.end(), [](const Entry& e) { return e.recomputePending || e.restylePending; });
}

// Does all pending work now, without a time limit. The timer is stopped so that it does not fire
// for work already done. A kernel failure goes through to the caller, as the guard sits in the
// timer's handler.
void DimensionPresenter::finishRestyle()
{
    if (settleTimer_)
        settleTimer_->stop();
    continueRestyle(std::numeric_limits<int>::max());
}

// Works off pending entries until about budgetMs have passed and returns whether any are left. The
// clock is read between entries, and the first is done whatever the budget, so each slice gets
// further. With a budget of 8 ms and 3 ms per entry, three are done: the check passes at 6 ms and
// stops at 9.
bool DimensionPresenter::continueRestyle(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    bool recomputed = false;
    bool computedOne = false;
    // Restyling for a followed scale first: it may leave computing of its own.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].restylePending)
            continue;
        if (computedOne && clock.elapsed() >= budgetMs)
            break;
        computedOne = true;
        recomputed = true;
        if (!entries_[i].isProgressiveMember()) {
            restyleEntry(entries_[i]);
            continue;
        }
        // A group is rebuilt whole, for all its members at once.
        const QString group = entries_[i].progressiveRecord.groupId;
        // The marks of all members are cleared together, so the outer loop does not refresh the
        // same group again for each of them.
        for (Entry& member : entries_) {
            if (member.isProgressiveMember() && member.progressiveRecord.groupId == group)
                member.restylePending = false;
        }
        QString ignored;
        refreshProgressiveGroup(group, ignored);
    }
    // Computing waits until no entry is left to restyle, since a restyle may replace an object and
    // its computing would then have been for nothing.
    const bool restyleLeft
        = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.restylePending; });
    for (Entry& entry : entries_) {
        if (restyleLeft)
            break;
        if (!entry.recomputePending)
            continue;
        if (computedOne && clock.elapsed() >= budgetMs)
            break;
        entry.recomputePending = false;
        if (context_.IsNull())
            continue;
        // The kernel dimension or the labels (a linear dimension's below text
        // too) that a restyle sized without computing them.
        std::vector<Handle(AIS_InteractiveObject)> sized { entry.object };
        // Line work and arrowheads are not collected: of the linear objects, just the labels are
        // computed at this stage.
        for (const Handle(AIS_InteractiveObject) & object : entry.linearObjects) {
            if (isLabel(object))
                sized.push_back(object);
        }
        for (const Handle(AIS_InteractiveObject) & object : sized) {
            if (object.IsNull())
                continue;
            computedOne = true;
            if (visible_) {
                context_->Redisplay(object, Standard_False);
                recomputed = true;
            } else {
                // Hidden: computed when it is shown again.
                object->SetToUpdate();
            }
        }
    }
    // One redraw when all is done: with a thousand entries a redraw costs
    // more than a slice, and one after each would double the stall.
    const bool more = hasPendingRestyle();
    if (recomputed && !more && visible_ && !context_.IsNull()) {
        context_->UpdateCurrentViewer();
        if (movedReporter_)
            movedReporter_();
    }
    return more;
}

} // namespace velto
