#pragma once

#include "core/DimensionRecord.h"
#include "presentation/OverlayTextSeparation.h"

#include <QHash>
#include <QString>

#include <AIS_InteractiveContext.hxx>
#include <AIS_InteractiveObject.hxx>
#include <PrsDim_Dimension.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace velto {

// Shows dimension records as presentations in the 3D view's interactive
// context and keeps them: one entry per displayed record, a transient
// preview, restyling when the view or drawing scale changes, visibility and
// selection. Records are copied, never owned. GUI thread only.
//
// `display` and `update` never redraw (the caller redraws once after a batch);
// every other operation that changes the view updates it at most once, at its
// end. Without a context every operation keeps its state but shows nothing.
class DimensionPresenter {
public:
    struct Entry {
        QString id;
        // The selectable presentation: the text label, the kernel dimension,
        // the leader's or linear dimension's label, or a progressive member's
        // label.
        Handle(AIS_InteractiveObject) object;
        Handle(PrsDim_Dimension) dimension; // kernel dimensions only; the same object
        int precision = 1;
        bool visible = true;
        DimensionArrowMode arrowMode = DimensionArrowMode::Fit;
        DimensionStyle style;
        Handle(AIS_InteractiveObject) leaderLine;
        Handle(AIS_InteractiveObject) leaderArrow;
        DimensionRecord leaderRecord; // leader notes and radial leaders rebuild from it
        // Line work of its own (a linear dimension or an angle), rebuilt from
        // linearRecord.
        bool customLinear = false;
        // Line work, first arrowhead, second arrowhead, below-text label.
        std::vector<Handle(AIS_InteractiveObject)> linearObjects;
        DimensionRecord linearRecord;
        Handle(AIS_InteractiveObject) groupBaseline; // held by one member of a group
        Handle(AIS_InteractiveObject) groupOrigin;
        Handle(AIS_InteractiveObject) memberLines;
        Handle(AIS_InteractiveObject) memberArrow;
        DimensionRecord progressiveRecord; // names the group of a progressive member
        // A kernel dimension whose aspect, or labels whose pixel height,
        // already follow the current scales but were not computed again yet
        // (see restyleAll).
        bool recomputePending = false;
        // Built for an earlier view scale and not restyled for the current
        // one yet (see followViewScale).
        bool restylePending = false;
        // The plane its value labels were laid in; while the view sees it
        // nearly edge-on they face the viewer instead (see
        // followViewDirection). None for labels that always face the viewer
        // (an angle's value).
        std::optional<gp_Ax2> labelPlane;
        // How far its value text is moved from where the record puts it,
        // so that it stands clear of the values drawn before it (see
        // setValueTextShifts); linear dimensions and leaders only.
        gp_Vec textShift { 0.0, 0.0, 0.0 };
        // Stretches of its lines left out where they would run through a
        // value (see setValuePlaces); linear dimensions and leaders only.
        std::vector<LineBreak> lineBreaks;

        bool isProgressiveMember() const { return progressiveRecord.groupType == DimensionGroupType::Progressive; }
    };

    explicit DimensionPresenter(const Handle(AIS_InteractiveContext) & context);
    ~DimensionPresenter();
    DimensionPresenter(const DimensionPresenter&) = delete;
    DimensionPresenter& operator=(const DimensionPresenter&) = delete;

    bool display(const DimensionRecord& record, QString& error);
    // Replaces the entry of the record's id (if any), then displays the record;
    // the old presentation is gone even when the new one fails.
    bool update(const DimensionRecord& record, QString& error);
    void removeAll();

    void clearPreview();
    bool showPreview(const DimensionRecord& record, QString& error);
    // True when at least one record was shown; a failure is reported but the
    // other records are still shown.
    bool showPreviews(const std::vector<DimensionRecord>& records, QString& error);

    // The id of the entry that made `object`; empty for preview and foreign
    // objects.
    QString dimensionIdForObject(const Handle(AIS_InteractiveObject) & object) const;

    double worldUnitsPerPixel() const { return worldUnitsPerPixel_; }
    // Ignores values that are not positive and finite, and changes within a
    // billionth; otherwise restyles everything.
    void setWorldUnitsPerPixel(double value);
    // The scale of a camera that is still moving (a zoom step, a view
    // change): taken at once, so what is built from now on uses it, while
    // what is shown is restyled for it only once the scales have not changed
    // for kRestyleSettleMs, then in slices as restyleAll computes; without an
    // application object, at once. Ignores what setWorldUnitsPerPixel does.
    void followViewScale(double value);
    // The direction the view looks from (towards the viewer), once told.
    const std::optional<gp_Dir>& viewDirection() const { return viewDirection_; }
    // A new view direction: labels laid into a plane the view now sees
    // nearly edge-on face the viewer instead, and those whose plane it sees
    // well again lie in it again. Taken at once for what is built from now
    // on; the entries that change follow as for followViewScale.
    void followViewDirection(const gp_Dir& sight);
    double drawingScale() const { return drawingScale_; }
    // Not positive means no drawing scale (0).
    void setDrawingScale(double value);

    // Moves the value texts of linear dimensions and leaders by the model
    // vectors given per id (none given: back to where their records put
    // them), as separateOverlayValueTexts works them out for the camera, so
    // that values the kernel draws stand as clear of one another as those
    // the overlay paints. Entries whose shift changed are built again at
    // once (those a followed view scale left pending when the restyle comes
    // to them) and the view updated once; true when any changed.
    bool setValueTextShifts(const QHash<QString, gp_Vec>& shifts);
    // The same, with the stretches of each entry's lines left out where they
    // would run through a value (layOutOverlayValues); an entry given none
    // draws its lines whole.
    bool setValuePlaces(const QHash<QString, ValuePlace>& places);

    void setSelectedDimensions(const std::vector<QString>& ids, bool clearFirst);
    void selectProgressiveGroup(const QString& groupId, bool clearFirst);
    void setSelectionEnabled(bool enabled);
    bool isSelectionEnabled() const { return selectable_; }
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // False when no entry has the id.
    bool setDimensionVisible(const QString& id, bool visible);
    // The visibility of every entry whose id is a key, with at most one
    // redraw; ids without an entry are skipped.
    void setDimensionsVisibility(const QHash<QString, bool>& visibility);

    // Rebuilds custom line work, leaders and progressive groups and restyles
    // kernel dimensions for the current scales; what only moved or changed
    // size is changed in place (see keepRestyledObject). Computing a kernel
    // dimension again costs milliseconds (its text is triangulated each
    // time), and a label about one (its font face is opened to measure it),
    // so a zoom step only gives kernel dimensions their new aspect and labels
    // whose pixel height changed (under a drawing scale) their new height,
    // and leaves the computing for when the scales have not changed for
    // kRestyleSettleMs: then, with a Qt event loop, they are computed in
    // slices of about kRestyleSliceMs with the loop running in between, so
    // the view never stops answering for longer than a slice; without an
    // application object, at once.
    void restyleAll();
    // Restyles every entry a followed view scale left pending and computes
    // every kernel dimension a restyle left pending, at once (before
    // grabbing an image of the view, say); does nothing when none are pending.
    void finishRestyle();
    // Restyles entries a followed view scale left pending, then computes
    // pending kernel dimensions, in entry order, until `budgetMs` have passed
    // (at least one); true when some are still pending. The view is redrawn
    // once nothing is left, not after every slice.
    bool continueRestyle(int budgetMs);
    bool hasPendingRestyle() const;
    // Where a kernel failure of the computing left for the event loop is
    // told, since no caller is on the stack then to hear it.
    void setFailureReporter(std::function<void(const QString&)> reporter) { failureReporter_ = std::move(reporter); }
    // Told once shown presentations have been computed again or moved in
    // place (a restyle, new value places), the view already updated. A
    // highlight the context made of one of them earlier (the hover's) is a
    // copy that stays where the presentation stood then, so whoever made it
    // makes it again.
    void setMovedReporter(std::function<void()> reporter) { movedReporter_ = std::move(reporter); }
    static constexpr int kRestyleSettleMs = 150;
    static constexpr int kRestyleSliceMs = 20;
    // Rebuilds every member of one progressive group together; true also for
    // a group without members. Does not update the view.
    bool refreshProgressiveGroup(const QString& groupId, QString& error);
    // Units, aspect and flyout of a kernel dimension, then its entry and, when
    // shown, its display.
    bool styleAndDisplay(const DimensionRecord& record, const Handle(PrsDim_Dimension) & dimension, bool angular,
        double value, int precision, bool visible, DimensionArrowMode arrowMode, const DimensionStyle& style,
        QString& error);

    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* findEntry(const QString& id) const;
    const Handle(AIS_InteractiveContext) & context() const { return context_; }

    const Handle(PrsDim_Dimension) & previewDimension() const { return previewDimension_; }
    const Handle(AIS_InteractiveObject) & previewLeaderLine() const { return previewLeaderLine_; }
    const Handle(AIS_InteractiveObject) & previewArrow() const { return previewArrow_; }
    const Handle(AIS_InteractiveObject) & previewLabel() const { return previewLabel_; }
    const std::vector<Handle(AIS_InteractiveObject)>& previewObjects() const { return previewObjects_; }

private:
    void removeEntry(Entry& entry);
    // Shows every object of the entry when the entry and the presenter are
    // visible; erasing keeps the objects for the next display.
    void displayEntry(Entry& entry);
    void eraseEntry(Entry& entry);
    void addToSelection(const Handle(AIS_InteractiveObject) & object);
    void displayObject(const Handle(AIS_InteractiveObject) & object, int mode, bool selectable);
    int selectionMode() const { return selectable_ ? 0 : -1; }
    bool showsEntry(const Entry& entry) const { return visible_ && entry.visible && !context_.IsNull(); }
    bool displayProgressiveMember(const DimensionRecord& record, QString& error);
    bool displayTextLabel(const DimensionRecord& record);
    bool addPreviewDimension(const DimensionRecord& record, QString& error);
    void restyleEntry(Entry& entry);
    // Turns the entry's labels to face the viewer, or back into their plane,
    // as the view direction asks; `shown` labels are computed again.
    void faceLabelsToView(Entry& entry, bool shown);
    void restylePreview();
    void scheduleFinishRestyle();

    Handle(AIS_InteractiveContext) context_;
    std::vector<Entry> entries_;
    Handle(PrsDim_Dimension) previewDimension_;
    Handle(AIS_InteractiveObject) previewLeaderLine_;
    Handle(AIS_InteractiveObject) previewArrow_;
    Handle(AIS_InteractiveObject) previewLabel_;
    std::vector<Handle(AIS_InteractiveObject)> previewObjects_;
    double worldUnitsPerPixel_ = 0.0;
    std::optional<gp_Dir> viewDirection_;
    double drawingScale_ = 0.0;
    bool visible_ = true;
    bool selectable_ = true;
    std::unique_ptr<QTimer> settleTimer_;
    std::function<void(const QString&)> failureReporter_;
    std::function<void()> movedReporter_;
};

} // namespace velto
