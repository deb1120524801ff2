/*
 * Shows surface roughness annotations as AIS labels with optional leader lines, and tints the
 * faces they refer to. Labels are built as detached objects by buildRoughnessLabel, then stored in
 * entries_ and put into the context by displayEntry; changes of scale or view direction rebuild,
 * resize or turn them. A drawing scale ties label height to paper size, otherwise it is a fixed
 * number of pixels. Context calls are made without a viewer update, and redraw follows once per
 * batch where the method asks for it. Face tints are kept apart, under keys made of part id and
 * face index.
 */
#include "presentation/SurfaceRoughnessPresenter.h"

#include "core/DimensionProfile.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "core/roughness/SurfaceRoughnessSettings.h"
#include "presentation/CachedFontTextLabel.h"
#include "presentation/PresentationRules.h"

#include <QCoreApplication>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Font_FTFont.hxx>
#include <Graphic3d_MaterialAspect.hxx>
#include <Quantity_Color.hxx>
#include <TopAbs_ShapeEnum.hxx>

#include <algorithm>
#include <cmath>
#include <set>

namespace velto {

namespace {

QString message(const char* text)
{
    return QCoreApplication::translate("velto::SurfaceRoughnessPresenter", text);
}

// The box behind a label: the darker colour of the view's background.
constexpr double kLabelBackdrop[] = { 0.086, 0.106, 0.129 };

// Millimetres of paper a label stands for: the saved profile's text height,
// 3.5 when it has none.
double profileTextHeightMm()
{
    const double height = loadDimensionProfile().style.textHeightMm;
    return height > 0.0 ? height : 3.5;
}

// The annotation's plane normal and reading direction; the reading
// direction made perpendicular to the normal, the X axis as last resort.
void labelAxes(const SurfaceRoughnessRecord& record, gp_Dir& normal, gp_Dir& xDirection)
{
    normal = record.placement.hasPlane ? record.placement.plane.Axis().Direction() : gp::DZ();
    const gp_Dir wanted = record.placement.hasPlane ? record.placement.plane.XAxis().Direction() : gp::DX();
    // The part along the normal is subtracted from each candidate. With normal (0,0,1) and wanted
    // (0,0,1) nothing remains, so DX is tried and gives (1,0,0); with a normal along X, DX fails
    // as well and DY is taken.
    for (const gp_Dir& candidate : { wanted, gp::DX(), gp::DY() }) {
        const gp_Vec n(normal);
        const gp_Vec inPlane = gp_Vec(candidate) - n * gp_Vec(candidate).Dot(n);
        if (inPlane.Magnitude() > 1e-9) {
            xDirection = gp_Dir(inPlane);
            return;
        }
    }
    xDirection = gp::DX();
}

} // namespace

std::string symbolFontFamily()
{
    // The font search runs once, at the first call, and its result serves the rest of the process.
    static const std::string family = [] {
        for (const char* name : { "Segoe UI Symbol", "Noto Sans Symbols 2", "Noto Sans Symbols", "DejaVu Sans",
                 "Arial Unicode MS", "Arial" }) {
            // The strict level matters: a substitute font found under this name would make the
            // glyph test below speak for the wrong family.
            const Handle(Font_FTFont) font = Font_FTFont::FindAndCreate(
                name, Font_FontAspect_Regular, Font_FTFontParams(32, 96), Font_StrictLevel_Strict);
            if (!font.IsNull() && font->HasSymbol(0x25BD))
                return std::string(name);
        }
        // No candidate has the glyph; a name is returned all the same, so callers need no check
        // for an empty family.
        return std::string("Segoe UI Symbol");
    }();
    return family;
}

// Reads the settings and the saved profile at each call. Code that sizes many labels should read
// them once and use the other overload.
double roughnessLabelHeight(double worldUnitsPerPixel, double drawingScale)
{
    const SurfaceRoughnessPresenter::LabelSettings settings { SurfaceRoughnessSettings().textHeightPixels(),
        profileTextHeightMm() };
    return roughnessLabelHeight(settings, worldUnitsPerPixel, drawingScale);
}

double roughnessLabelHeight(
    const SurfaceRoughnessPresenter::LabelSettings& settings, double worldUnitsPerPixel, double drawingScale)
{
    // With a drawing scale, paper millimetres become model units and then pixels: 3.5 mm at scale
    // 0.5 and 0.1 units per pixel is 3.5 / 0.5 / 0.1 = 70 pixels, subject to the least readable
    // size.
    double height = std::max(1.0, settings.textHeightPixels);
    if (drawingScale > 0.0 && worldUnitsPerPixel > 0.0)
        height = std::max(settings.profileTextHeightMm / drawingScale / worldUnitsPerPixel, kLeastReadableTextPixels);
    // A division by a tiny scale can overflow to infinity; such a height becomes 1, and no result
    // is below 1.
    return std::isfinite(height) ? std::max(1.0, height) : 1.0;
}

// While settings are held, changes in the stored settings or profile do not show up here;
// holdLabelSettings and restyleAll use this to read them once for many labels.
SurfaceRoughnessPresenter::LabelSettings SurfaceRoughnessPresenter::labelSettings() const
{
    if (heldSettings_)
        return *heldSettings_;
    return LabelSettings { SurfaceRoughnessSettings().textHeightPixels(), profileTextHeightMm() };
}

void SurfaceRoughnessPresenter::holdLabelSettings(bool hold)
{
    // The old value must go first, because labelSettings returns a held value when there is one
    // and a repeated hold would not read anything new.
    heldSettings_.reset();
    if (hold)
        heldSettings_ = labelSettings();
}

// Only builds the objects; displaying them is the caller's task. A refusal by one of the checks
// returns false before `leader` and `label` are touched, and success clears `error`.
bool buildRoughnessLabel(const SurfaceRoughnessPresenter& presenter, const SurfaceRoughnessRecord& record,
    int raDecimals, bool preview, Handle(AIS_Shape) & leader, Handle(AIS_TextLabel) & label, QString& error)
{
    if (!validateSurfaceRoughness(record, error, false))
        return false;
    if (!record.placement.hasTextPosition) {
        error = message("Surface roughness label has no placement");
        return false;
    }
    const QString text = surfaceRoughnessLabel(record, raDecimals);
    if (text.isEmpty()) {
        error = message("Surface roughness label is empty");
        return false;
    }
    const SurfaceRoughnessPresenter::LabelSettings settings = presenter.labelSettings();
    // One pixel as a model length, at paper size when a drawing scale is set.
    double pixel = presenter.worldUnitsPerPixel() > 0.0 ? presenter.worldUnitsPerPixel() : 0.1;
    const double heightPixels = settings.textHeightPixels;
    // Both heights must be above zero before they are used as a ratio; otherwise the plain view
    // scale stays.
    if (presenter.drawingScale() > 0.0 && heightPixels > 1e-9 && settings.profileTextHeightMm > 1e-9)
        pixel = annotationLayoutScale(
            settings.profileTextHeightMm, heightPixels, presenter.worldUnitsPerPixel(), presenter.drawingScale());

    const gp_Pnt& position = record.placement.textPosition;
    const Quantity_Color colour(preview ? Quantity_NOC_CYAN : Quantity_NOC_YELLOW);
    leader.Nullify();
    // A leader shorter than two pixels is left out: at 0.1 units per pixel the anchor must be more
    // than 0.2 away. The handle then stays null, which callers have to expect.
    if (record.anchorPoint.Distance(position) > 2.0 * pixel) {
        leader = new AIS_Shape(BRepBuilderAPI_MakeEdge(position, record.anchorPoint).Edge());
        leader->SetColor(colour);
        leader->SetWidth(1.5);
    }
    Handle(CachedFontTextLabel) boxed = new CachedFontTextLabel();
    label = boxed;
    label->SetText(labelText(text));
    label->SetPosition(position);
    gp_Dir normal;
    gp_Dir xDirection;
    labelAxes(record, normal, xDirection);
    orientLabel(label, position, normal, xDirection);
    // Comes after orientLabel because it starts from the orientation set there and adjusts it for
    // the current view direction.
    faceViewerWhereEdgeOn(label, label->Orientation3D(), presenter.viewDirection());
    label->SetColor(colour);
    // The label stands on a face tinted in its roughness's colour, which a
    // view seen straight on lights nearly white: a dark box behind the text
    // keeps it readable against the tint, the part and the background alike.
    boxed->setBackdrop(Quantity_Color(kLabelBackdrop[0], kLabelBackdrop[1], kLabelBackdrop[2], Quantity_TOC_sRGB));
    // Uses the settings read above and not a new reading, so the leader threshold and the text
    // height agree.
    label->SetHeight(roughnessLabelHeight(settings, presenter.worldUnitsPerPixel(), presenter.drawingScale()));
    label->SetZoomable(false);
    // Only this notation gets the font that was picked for having the triangle glyph.
    if (record.notation == SurfaceRoughnessNotation::CompanyTriangle)
        label->SetFont(symbolFontFamily().c_str());
    error.clear();
    return true;
}

SurfaceRoughnessPresenter::SurfaceRoughnessPresenter(const Handle(AIS_InteractiveContext) & context)
    : context_(context)
{
}

SurfaceRoughnessPresenter::~SurfaceRoughnessPresenter() = default;

// An installed callback takes the place of the direct viewer update, so the owner decides how a
// redraw happens.
void SurfaceRoughnessPresenter::redraw() const
{
    if (redraw_)
        redraw_();
    else if (!context_.IsNull())
        context_->UpdateCurrentViewer();
}

// Both `visible` and `withheld` can keep an entry off the screen. Selection mode -1 means not
// selectable: the leader is displayed that way, the label only while selection is off. No redraw
// is made here.
void SurfaceRoughnessPresenter::displayEntry(const Entry& entry)
{
    if (!entry.visible || entry.withheld || context_.IsNull())
        return;
    if (!entry.leader.IsNull())
        context_->Display(entry.leader, 0, -1, Standard_False);
    context_->Display(entry.label, 0, selectable_ ? 0 : -1, Standard_False);
}

// Takes the objects out of the context only; the caller's handles still hold them and must be
// emptied or replaced.
void SurfaceRoughnessPresenter::removeObjects(const Handle(AIS_Shape) & leader, const Handle(AIS_TextLabel) & label)
{
    if (context_.IsNull())
        return;
    if (!leader.IsNull())
        context_->Remove(leader, Standard_False);
    if (!label.IsNull())
        context_->Remove(label, Standard_False);
}

bool SurfaceRoughnessPresenter::display(const SurfaceRoughnessRecord& record, int raDecimals, QString& error)
{
    if (record.id.isEmpty()) {
        error = message("Surface roughness annotation has no id");
        return false;
    }
    // A second display of the same id is refused; update is the way to replace an annotation.
    if (shownIds_.contains(record.id)) {
        error = message("Surface roughness annotation is already displayed");
        return false;
    }
    // The entry joins the lists only after its label was built, so a failure leaves them as they
    // were. entries_ and shownIds_ must change together, or the duplicate check above goes wrong.
    Entry entry;
    if (!buildRoughnessLabel(*this, record, raDecimals, false, entry.leader, entry.label, error))
        return false;
    entry.id = record.id;
    entry.record = record;
    entry.raDecimals = raDecimals;
    entry.visible = record.visible;
    entries_.push_back(entry);
    shownIds_.insert(record.id);
    displayEntry(entries_.back());
    return true;
}

// An id not yet shown is handed on to display. In that case no redraw follows, while replacing an
// existing entry ends with one.
bool SurfaceRoughnessPresenter::update(const SurfaceRoughnessRecord& record, int raDecimals, QString& error)
{
    const auto found
        = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == record.id; });
    if (found == entries_.end())
        return display(record, raDecimals, error);
    Handle(AIS_Shape) leader;
    Handle(AIS_TextLabel) label;
    // The new objects are built before the old ones are removed, so a record that cannot be built
    // leaves the old annotation on screen.
    if (!buildRoughnessLabel(*this, record, raDecimals, false, leader, label, error))
        return false;
    removeObjects(found->leader, found->label);
    found->id = record.id;
    found->leader = leader;
    found->label = label;
    // `withheld` is not reset, so an annotation held back stays hidden through an update.
    found->record = record;
    found->raDecimals = raDecimals;
    found->visible = record.visible;
    displayEntry(*found);
    if (!context_.IsNull())
        redraw();
    return true;
}

// The earlier preview goes first, even when the new one then fails to build. Preview objects are
// displayed without a selection mode.
bool SurfaceRoughnessPresenter::showPreview(const SurfaceRoughnessRecord& record, int raDecimals, QString& error)
{
    clearPreview();
    if (!buildRoughnessLabel(*this, record, raDecimals, true, previewLeader_, previewLabel_, error)) {
        previewLeader_.Nullify();
        previewLabel_.Nullify();
        return false;
    }
    if (!context_.IsNull()) {
        if (!previewLeader_.IsNull())
            context_->Display(previewLeader_, 0, -1, Standard_False);
        context_->Display(previewLabel_, 0, -1, Standard_False);
        redraw();
    }
    return true;
}

void SurfaceRoughnessPresenter::clearPreview()
{
    removeObjects(previewLeader_, previewLabel_);
    if (!context_.IsNull())
        redraw();
    // Emptied after the removal, which still needs the handles.
    previewLeader_.Nullify();
    previewLabel_.Nullify();
}

void SurfaceRoughnessPresenter::removeAll()
{
    clearPreview();
    for (const Entry& entry : entries_)
        removeObjects(entry.leader, entry.label);
    entries_.clear();
    shownIds_.clear();
    if (!context_.IsNull())
        redraw();
}

QString SurfaceRoughnessPresenter::annotationIdForObject(const Handle(AIS_InteractiveObject) & object) const
{
    if (object.IsNull())
        return {};
    for (const Entry& entry : entries_) {
        // A leader belongs to its annotation as much as the label does. Preview objects are not
        // searched and give an empty id.
        if (entry.label == object || (!entry.leader.IsNull() && entry.leader == object))
            return entry.id;
    }
    return {};
}

void SurfaceRoughnessPresenter::setSelectedAnnotations(const std::vector<QString>& ids, bool clearFirst)
{
    if (context_.IsNull())
        return;
    if (clearFirst)
        context_->ClearSelected(Standard_False);
    // SetSelected would replace the selection with each label in turn.
    for (const Entry& entry : entries_) {
        if (std::find(ids.begin(), ids.end(), entry.id) == ids.end() || entry.label.IsNull())
            continue;
        // AddOrRemoveSelected toggles, so calling it for a label already selected would deselect
        // it.
        if (!context_->IsSelected(entry.label))
            context_->AddOrRemoveSelected(entry.label, Standard_False);
    }
    redraw();
}

void SurfaceRoughnessPresenter::setSelectionEnabled(bool enabled)
{
    // Stored even without a context, because displayEntry reads it for labels displayed later.
    selectable_ = enabled;
    if (context_.IsNull())
        return;
    for (const Entry& entry : entries_) {
        // Labels not displayed are skipped; they get the right mode when displayEntry shows them.
        if (!entry.label.IsNull() && context_->IsDisplayed(entry.label))
            context_->SetSelectionModeActive(
                entry.label, 0, enabled, AIS_SelectionModesConcurrency_Multiple, Standard_False);
    }
}

void SurfaceRoughnessPresenter::setAnnotationsWithheld(const QHash<QString, bool>& withheld)
{
    for (Entry& entry : entries_) {
        const auto wanted = withheld.constFind(entry.id);
        // Ids missing from the hash, and states already held, leave the entry alone.
        if (wanted == withheld.constEnd() || entry.withheld == *wanted)
            continue;
        entry.withheld = *wanted;
        // Releasing an entry does not force it onto the screen: displayEntry still leaves it out
        // when its record is not visible.
        if (!entry.withheld)
            displayEntry(entry);
        else if (!context_.IsNull()) {
            // Erase hides the objects but leaves them known to the context, so they can be
            // displayed again without a rebuild. The redraw is left to the caller.
            if (!entry.leader.IsNull())
                context_->Erase(entry.leader, Standard_False);
            context_->Erase(entry.label, Standard_False);
        }
    }
}

void SurfaceRoughnessPresenter::setDrawingScale(double scale)
{
    // NaN, negative values and zero all become 0, which stands for no drawing scale.
    if (!(scale > 0.0))
        scale = 0.0;
    if (std::abs(scale - drawingScale_) <= 1e-9)
        return;
    drawingScale_ = scale;
    // A rebuild and not just a new height, because the scale also decides whether a label gets a
    // leader.
    restyleAll();
}

void SurfaceRoughnessPresenter::setWorldUnitsPerPixel(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return;
    // Changes under one percent are ignored: from 0.100, a step to 0.1005 does nothing and 0.102
    // is taken. The comparison is with the last accepted value, so slow drift still adds up until
    // it counts.
    if (worldUnitsPerPixel_ > 0.0 && std::abs(value - worldUnitsPerPixel_) < 0.01 * worldUnitsPerPixel_)
        return;
    worldUnitsPerPixel_ = value;
    // Without a drawing scale labels are a fixed number of pixels high.
    if (drawingScale_ <= 0.0 || context_.IsNull())
        return;
    // One height serves all labels, so the settings and the profile are read once per zoom step.
    const double height = roughnessLabelHeight(worldUnitsPerPixel_, drawingScale_);
    bool changed = false;
    const auto resize = [&](const Handle(AIS_TextLabel) & label) {
        if (label.IsNull())
            return;
        label->SetHeight(height);
        context_->Redisplay(label, Standard_False, Standard_False);
        changed = true;
    };
    for (const Entry& entry : entries_)
        if (entry.visible)
            resize(entry.label);
    resize(previewLabel_);
    if (changed)
        redraw();
}

void SurfaceRoughnessPresenter::setViewDirection(const gp_Dir& sight)
{
    // Directions within 1e-9 radians count as the same and cost no work.
    if (viewDirection_ && viewDirection_->IsEqual(sight, 1e-9))
        return;
    viewDirection_ = sight;
    bool changed = false;
    const auto turn = [&](const Handle(AIS_TextLabel) & label, const SurfaceRoughnessRecord& record) {
        if (label.IsNull())
            return;
        gp_Dir normal;
        gp_Dir xDirection;
        labelAxes(record, normal, xDirection);
        // The axes come from the record and not from the label's present orientation, so one turn
        // does not build on the one before. A false result means the label needs no redisplay.
        if (!faceViewerWhereEdgeOn(label, gp_Ax2(label->Position(), normal, xDirection), viewDirection_))
            return;
        // A hidden label is turned as well but not redisplayed, so it has the right orientation
        // when it is shown again.
        if (!context_.IsNull() && context_->IsDisplayed(label)) {
            context_->Redisplay(label, Standard_False);
            changed = true;
        }
    };
    for (const Entry& entry : entries_)
        turn(entry.label, entry.record);
    if (changed)
        redraw();
}

void SurfaceRoughnessPresenter::restyleAll()
{
    if (entries_.empty())
        return;
    // One reading of the settings for every label rebuilt.
    const bool alreadyHeld = heldSettings_.has_value();
    // Settings already held by a caller are used and stay held at the end; only a hold taken here
    // is released below.
    if (!alreadyHeld)
        heldSettings_ = labelSettings();
    for (Entry& entry : entries_) {
        Handle(AIS_Shape) leader;
        Handle(AIS_TextLabel) label;
        QString ignored;
        // An entry that cannot be rebuilt keeps its old objects, and the message is dropped
        // because no caller receives one.
        if (!buildRoughnessLabel(*this, entry.record, entry.raDecimals, false, leader, label, ignored))
            continue;
        removeObjects(entry.leader, entry.label);
        entry.leader = leader;
        entry.label = label;
        // Goes through displayEntry so that hidden and withheld entries stay off the screen
        // although their objects are new.
        displayEntry(entry);
    }
    if (!alreadyHeld)
        heldSettings_.reset();
    if (!context_.IsNull())
        redraw();
}

RoughnessFaceColoring::RoughnessFaceColoring(const Handle(AIS_InteractiveContext) & context)
    : context_(context)
{
}

RoughnessFaceColoring::~RoughnessFaceColoring() = default;

// Removes the tints without a redraw, as do the other methods of this class; the caller updates
// the viewer.
void RoughnessFaceColoring::clear()
{
    if (!context_.IsNull())
        for (const auto& [key, shape] : faces_)
            context_->Remove(shape, Standard_False);
    faces_.clear();
}

void RoughnessFaceColoring::setPartShown(const QString& partId, bool shown)
{
    if (context_.IsNull())
        return;
    // The "/F" ends the part id: "P1/F" matches "P1/F3" but not "P10/F3".
    const QString prefix = partId + QStringLiteral("/F");
    for (const auto& [key, shape] : faces_) {
        if (!key.startsWith(prefix))
            continue;
        // Display mode 1 is shaded and -1 keeps the tint out of selection, as in colorFaces.
        if (shown)
            context_->Display(shape, 1, -1, Standard_False);
        else
            context_->Erase(shape, Standard_False);
    }
}

// Starts from nothing at each call, so with colouring switched off in the settings the earlier
// tints simply disappear. An empty `partShown` counts every part as shown.
void RoughnessFaceColoring::colorFaces(const std::vector<SurfaceRoughnessRecord>& records, const ModelIndex& model,
    const std::function<bool(const QString&)>& partShown)
{
    clear();
    const SurfaceRoughnessSettings settings;
    if (!settings.faceColoringEnabled())
        return;
    std::set<QString> seen;
    for (const SurfaceRoughnessRecord& record : records) {
        // Tested before the face is marked as seen, so a hidden or invalid record does not take
        // the face from a later one.
        if (!record.visible || record.state != DimensionState::Valid)
            continue;
        SubShapeRef ref;
        QString error;
        // Face indices start at 1: in a part with 6 faces, 1 to 6 pass, while 0 and 7 are skipped.
        if (!resolveSubShapeRef(model, record.faceReference.id, ref, error) || ref.kind != SubShapeKind::Face
            || !ref.part || ref.index < 1 || ref.index > static_cast<int>(ref.part->faces.size()))
            continue;
        const QString key = QStringLiteral("%1/F%2").arg(ref.part->id).arg(ref.index);
        // The first annotation of a face decides, even when it has no colour.
        if (!seen.insert(key).second)
            continue;
        const QColor colour = settings.faceColor(record);
        if (!colour.isValid())
            continue;
        // Shifts the index to the vector's base: face 3 is faces[2].
        Handle(AIS_Shape) face = new AIS_Shape(ref.part->faces[static_cast<std::size_t>(ref.index - 1)].face);
        // A matte tint in the colour the settings show (an sRGB colour):
        // a glossy one, its colour read as linear, turned nearly white
        // where the view sees the face straight on.
        Graphic3d_MaterialAspect matte(Graphic3d_NameOfMaterial_Plastered);
        matte.SetSpecularColor(Quantity_NOC_BLACK);
        face->SetMaterial(matte);
        face->SetColor(Quantity_Color(colour.redF(), colour.greenF(), colour.blueF(), Quantity_TOC_sRGB));
        face->SetTransparency(0.18);
        // The tint lies exactly on the part's own surface; the negative offset draws it slightly
        // nearer to the viewer, so the two do not flicker through each other.
        face->SetPolygonOffsets(Aspect_POM_Fill, -1.0f, -1.0f);
        // Stored whether or not it is displayed now, so setPartShown can bring the tint up when
        // its part is shown later.
        faces_.emplace_back(key, face);
        if (!context_.IsNull() && (!partShown || partShown(ref.part->id)))
            context_->Display(face, 1, -1, Standard_False);
    }
}

} // namespace velto
