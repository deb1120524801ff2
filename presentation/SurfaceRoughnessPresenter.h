#pragma once

#include "core/roughness/SurfaceRoughness.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <AIS_InteractiveContext.hxx>
#include <AIS_InteractiveObject.hxx>
#include <AIS_Shape.hxx>
#include <AIS_TextLabel.hxx>
#include <gp_Dir.hxx>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velto {

struct ModelIndex;

// Roughness annotations in the 3D view: per annotation a label with the Ra
// value or the triangle marks in the annotation's plane, and a leader to the
// face when the label stands away from it. Nothing is redrawn by display;
// the caller updates the viewer once after a batch.
class SurfaceRoughnessPresenter {
public:
    struct Entry {
        QString id;
        Handle(AIS_Shape) leader; // null when the label sits on its anchor
        Handle(AIS_TextLabel) label;
        SurfaceRoughnessRecord record;
        int raDecimals = 2;
        bool visible = true;
        bool withheld = false; // kept off the view while its part is hidden
    };

    explicit SurfaceRoughnessPresenter(const Handle(AIS_InteractiveContext) & context);
    // Releases the objects without removing them from the context.
    ~SurfaceRoughnessPresenter();

    bool display(const SurfaceRoughnessRecord& record, int raDecimals, QString& error);
    // Rebuilds the annotation with the record's id, or displays it when there
    // is none; a failed build leaves the old objects shown.
    bool update(const SurfaceRoughnessRecord& record, int raDecimals, QString& error);
    bool showPreview(const SurfaceRoughnessRecord& record, int raDecimals, QString& error);
    void clearPreview();
    void removeAll();
    QString annotationIdForObject(const Handle(AIS_InteractiveObject) & object) const;
    void setSelectedAnnotations(const std::vector<QString>& ids, bool clearFirst);
    void setSelectionEnabled(bool enabled);
    // Takes off the view, or brings back, the annotations whose ids are keys
    // (true takes off), as the parts they stand on are hidden or shown; a
    // record's own visibility still holds. The caller redraws.
    void setAnnotationsWithheld(const QHash<QString, bool>& withheld);
    void setDrawingScale(double scale);
    void setWorldUnitsPerPixel(double value);
    // The direction the view looks from (towards the viewer): a label whose
    // plane the view sees nearly edge-on faces the viewer instead, and lies
    // in its plane again once the view sees that well. Only the labels that
    // turn are computed again.
    void setViewDirection(const gp_Dir& sight);
    const std::optional<gp_Dir>& viewDirection() const { return viewDirection_; }
    void restyleAll();

    double worldUnitsPerPixel() const { return worldUnitsPerPixel_; }
    double drawingScale() const { return drawingScale_; }

    // The settings a label's size comes from. Read from the settings store
    // for each label, unless held: a project's thousands of labels are shown
    // with one reading, which the store would otherwise repeat for each.
    struct LabelSettings {
        double textHeightPixels = 0.0;
        double profileTextHeightMm = 3.5;
    };
    LabelSettings labelSettings() const;
    void holdLabelSettings(bool hold);
    // How the presenter brings its changes to the screen: the viewer's own
    // update unless set. A view that holds its frames while a model is put
    // together gives its own redraw, so that relabelling thousands of
    // annotations does not draw each stage.
    void setRedraw(std::function<void()> redraw) { redraw_ = std::move(redraw); }
    const std::vector<Entry>& entries() const { return entries_; }
    const Handle(AIS_TextLabel) & previewLabel() const { return previewLabel_; }
    const Handle(AIS_Shape) & previewLeader() const { return previewLeader_; }

private:
    void displayEntry(const Entry& entry);
    void removeObjects(const Handle(AIS_Shape) & leader, const Handle(AIS_TextLabel) & label);
    void redraw() const;

    Handle(AIS_InteractiveContext) context_;
    std::function<void()> redraw_;
    std::vector<Entry> entries_;
    // The ids of entries_, asked once per label shown.
    QSet<QString> shownIds_;
    Handle(AIS_Shape) previewLeader_;
    Handle(AIS_TextLabel) previewLabel_;
    double worldUnitsPerPixel_ = 0.0;
    double drawingScale_ = 0.0;
    std::optional<gp_Dir> viewDirection_;
    bool selectable_ = true;
    std::optional<LabelSettings> heldSettings_;
};

// Builds, without displaying, the objects of one annotation at the
// presenter's scales. False with a message when the record cannot be shown.
bool buildRoughnessLabel(const SurfaceRoughnessPresenter& presenter, const SurfaceRoughnessRecord& record,
    int raDecimals, bool preview, Handle(AIS_Shape) & leader, Handle(AIS_TextLabel) & label, QString& error);

// Label height in pixels: the settings' pixel height, or, with a drawing
// scale, the profile's text height on paper at that scale; at least 1.
double roughnessLabelHeight(double worldUnitsPerPixel, double drawingScale);
double roughnessLabelHeight(
    const SurfaceRoughnessPresenter::LabelSettings& settings, double worldUnitsPerPixel, double drawingScale);

// A font family that has the triangle mark U+25BD, looked up once.
std::string symbolFontFamily();

// Every annotated face painted in the colour of its roughness with a
// translucent copy drawn just in front of the model's own face.
class RoughnessFaceColoring {
public:
    explicit RoughnessFaceColoring(const Handle(AIS_InteractiveContext) & context);
    ~RoughnessFaceColoring();

    // Replaces all colourings; the first visible, valid annotation of a face
    // decides its colour. The colourings of parts `partShown` says are
    // hidden are made but not drawn. The view is not redrawn: the caller
    // draws once when all its annotations are in place.
    void colorFaces(const std::vector<SurfaceRoughnessRecord>& records, const ModelIndex& model,
        const std::function<bool(const QString&)>& partShown = {});
    // Draws or takes away the colourings of one part's faces, as the part
    // itself is shown or hidden.
    void setPartShown(const QString& partId, bool shown);
    void clear();
    const std::vector<std::pair<QString, Handle(AIS_Shape)>>& coloredFaces() const { return faces_; }

private:
    Handle(AIS_InteractiveContext) context_;
    std::vector<std::pair<QString, Handle(AIS_Shape)>> faces_;
};

} // namespace velto
