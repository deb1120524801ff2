// The session's model: the one load sequence, project restore, clearing,
// and the command entry points.
#include "session/ModelSession.h"

#include "console/CommandInterpreter.h"
#include "core/DimensionProfile.h"
#include "core/KernelGuard.h"
#include "planning/frames/AutoDatums.h"
#include "planning/frames/PartFrames.h"
#include "project/ProjectData.h"
#include "project/Reassociation.h"
#include "session/SessionDisplay.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Compound.hxx>

#include <cmath>
#include <limits>

namespace velto {

namespace {

// Models open in this axonometric view (from the scene toward the eye).
const gp_Dir kAxonometric(1.0, -1.0, 1.0);

} // namespace

// An unset variable counts as success and leaves the settings alone. On a bad value they are
// untouched as well, and `error` says why.
bool projectionBudgetFromEnvironment(ProjectionSettings& settings, QString& error)
{
    if (!qEnvironmentVariableIsSet("VELTO_EXACT_PROJECTION_BUDGET"))
        return true;
    const QString text = qEnvironmentVariable("VELTO_EXACT_PROJECTION_BUDGET").trimmed();
    bool ok = false;
    double seconds = text.toDouble(&ok);
    // Accepts "inf" in any letter case as an unlimited budget.
    if (!ok && text.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0) {
        seconds = std::numeric_limits<double>::infinity();
        ok = true;
    }
    // NaN needs its own test because NaN < 0 is false. Zero is accepted; a variable that is set
    // but blank fails the conversion and ends here.
    if (!ok || std::isnan(seconds) || seconds < 0.0) {
        error = QStringLiteral("VELTO_EXACT_PROJECTION_BUDGET must be a number of seconds");
        return false;
    }
    settings.exactTimeBudgetSeconds = seconds;
    return true;
}

ModelSession::ModelSession()
    : m_service(std::make_unique<DimensionService>())
    , m_roughness(std::make_unique<SurfaceRoughnessStore>())
    , m_direction(kAxonometric)
{
    // The workstation's profile is where the session starts, not an edit
    // a first "undo" could take back.
    m_service->loadDimensions({}, loadDimensionProfile().style);
    // The interpreter is given the datum manager itself, not datums(), so it does not trigger the
    // making of due frames. The command entry points below do that before calling it.
    m_interpreter = std::make_unique<CommandInterpreter>(&m_model, &m_features, m_service.get(), &m_datums, this);
    QString ignored;
    ProjectionSettings projection;
    // A malformed variable does not stop the session from starting; the projection settings then
    // keep their defaults.
    if (projectionBudgetFromEnvironment(projection, ignored))
        setDrawingProjection(projection);
}

ModelSession::~ModelSession()
{
    // Nothing below may call back into a display or a window going away.
    m_display = nullptr;
    // Reset in the body, which runs before the members are destroyed, so these callbacks are
    // already empty when the service and the roughness store go.
    m_dimensionsChanged = nullptr;
    m_roughnessChanged = nullptr;
}

// The session and the interpreter each hold these settings, so changes must come through here to
// keep them equal. The interpreter must already exist.
void ModelSession::setDrawingProjection(const ProjectionSettings& settings)
{
    m_projection = settings;
    m_interpreter->setDrawingProjectionSettings(settings);
}

// ---- Loading --------------------------------------------------------------

bool ModelSession::loadModel(
    StepImportResult& result, QString& error, int& partCount, QStringList* warnings, QStringList* notes)
{
    // prepareModel leaves the session alone, so a file that fails there keeps the open model. Only
    // the second step replaces it.
    partCount = 0;
    PreparedModel prepared;
    if (!prepareModel(result, prepared, error))
        return false;
    return loadPreparedModel(prepared, error, partCount, warnings, notes);
}

// Fills `prepared` without touching a session member. It takes the document out of `result`, so
// the same result cannot be prepared twice, whether or not this succeeds.
bool ModelSession::prepareModel(StepImportResult& result, PreparedModel& prepared, QString& error)
{
    if (result.document.IsNull() || !result.error.isEmpty()) {
        error = result.error;
        return false;
    }
    QString failure;
    const bool indexed = runGuarded(
        [&] {
            prepared.document = std::move(result.document);
            // Cleared explicitly so that the document has one owner, whatever state the move
            // leaves the handle in.
            result.document.Nullify();
            prepared.model.setUnits(result.lengthUnit);
            // What the reader left out comes first: it can explain what the
            // index then misses.
            prepared.warnings = result.warnings;
            prepared.notes = result.notes;
            prepared.partFiles = result.partFiles;
            prepared.warnings += addDocumentParts(
                prepared.model, prepared.document, result.freeShapes, &prepared.leaves, &prepared.assemblyNodes);
        },
        failure);
    if (!indexed) {
        // Drops whatever was indexed before the failure, so the caller does not receive half a
        // model.
        prepared = PreparedModel();
        error = QCoreApplication::translate("velto::ModelSession", "The model could not be loaded: %1").arg(failure);
        return false;
    }
    error.clear();
    return true;
}

bool ModelSession::loadPreparedModel(
    PreparedModel& prepared, QString& error, int& partCount, QStringList* warnings, QStringList* notes)
{
    partCount = 0;
    // Checked before clear(), so an empty or already used `prepared` does not cost the user the
    // open model.
    if (prepared.document.IsNull()) {
        error = QCoreApplication::translate("velto::ModelSession", "The model could not be loaded: %1")
                    .arg(QStringLiteral("no document"));
        return false;
    }
    QString failure;
    const bool loaded = runGuarded(
        [&] {
            // The old contents go first because clear() also empties the members filled next.
            clear();
            m_document = std::move(prepared.document);
            prepared.document.Nullify();
            m_model = std::move(prepared.model);
            m_leaves = std::move(prepared.leaves);
            m_assemblyNodes = std::move(prepared.assemblyNodes);
            if (warnings)
                *warnings = prepared.warnings;
            if (notes)
                *notes = prepared.notes;
            // Counts the document's leaves, not the parts in the index.
            partCount = static_cast<int>(m_leaves.size());
            // Comes last: it tells the display, which must find the model, leaves and document in
            // place.
            finishLoad();
        },
        failure);
    if (!loaded) {
        // Nothing half-loaded stays behind.
        QString ignored;
        // Guarded separately because clearing may throw too; its text is dropped so that the first
        // failure is the one reported.
        runGuarded([&] { clear(); }, ignored);
        partCount = 0;
        error = QCoreApplication::translate("velto::ModelSession", "The model could not be loaded: %1").arg(failure);
        return false;
    }
    error.clear();
    return true;
}

bool ModelSession::openStepFile(
    const QString& path, QString& error, int* partCount, QStringList* warnings, QStringList* notes)
{
    StepImportResult read = readStepFile(path, nullptr, {});
    int count = 0;
    const bool loaded = loadModel(read, error, count, warnings, notes);
    if (partCount)
        *partCount = count;
    if (loaded) {
        // Set after loading because clear() empties both fields on the way. The list in `read` is
        // still filled here, since prepareModel copies it.
        m_modelFile = path;
        m_modelPartFiles = read.partFiles;
    }
    return loaded;
}

void ModelSession::loadParts(ModelIndex model)
{
    // This path has no document, leaves or file name, so those stay empty after clear(). It is
    // also unguarded: an exception reaches the caller.
    clear();
    m_model = std::move(model);
    finishLoad();
}

void ModelSession::finishLoad()
{
    // Frames and views are only marked as due here and are built on first use. The flags must be
    // up before modelLoaded(), as the display may ask for views from within it.
    m_framesDue = true;
    m_features.clear();
    m_views = DrawingViewSet();
    m_viewsDue = true;
    m_currentViewName.clear();
    m_direction = kAxonometric;
    if (m_display)
        m_display->modelLoaded();
}

void ModelSession::makeDueFrames() const
{
    if (!m_framesDue)
        return;
    // Lowered before the work, so a nested request returns at once, and a failure is not repeated
    // on each later access.
    m_framesDue = false;
    // The const accessor also has to make frames, so constness is cast away; this relies on the
    // session object itself not being const.
    const_cast<ModelSession*>(this)->ensureAutomaticFrames();
}

DatumManager& ModelSession::datums()
{
    makeDueFrames();
    return m_datums;
}

const DatumManager& ModelSession::datums() const
{
    makeDueFrames();
    return m_datums;
}

CommandInterpreter& ModelSession::interpreter()
{
    // Callers can run datum commands directly on the returned object, so the frames must exist
    // before it is handed out.
    makeDueFrames();
    return *m_interpreter;
}

void ModelSession::ensureAutomaticFrames()
{
    if (m_model.parts.empty())
        return;
    // Frames made for the model are no change of the user's: a change still
    // to be announced stays so.
    const unsigned long long before = m_datums.revision();
    ensureAssemblyCoordinateSystem(m_datums, QString());
    for (const PartIndex& part : m_model.parts)
        ensurePartCoordinateSystem(m_datums, part);
    createAssemblyDatums(m_datums, m_model);
    // Moves the seen mark by just the revisions made here. With 5 seen and the revision at 7, two
    // user changes are waiting; if the frames raise it to 12, the mark becomes 10 and the
    // difference still triggers a notice.
    m_datumsSeen += m_datums.revision() - before;
}

void ModelSession::noticeDatumChanges()
{
    if (m_datums.revision() == m_datumsSeen)
        return;
    // Updated before the callback, so a call back into this method finds nothing new and does not
    // announce the same change again.
    m_datumsSeen = m_datums.revision();
    if (m_datumsChanged)
        m_datumsChanged();
}

DrawingViewSet& ModelSession::views() const
{
    if (m_viewsDue) {
        // Lowered before the rebuild, so that views() called during it returns the set instead of
        // starting over.
        m_viewsDue = false;
        rebuildDrawingViews();
    }
    return m_views;
}

DrawingViewSet& ModelSession::drawingViews()
{
    return views();
}

const DrawingViewSet& ModelSession::drawingViewSet() const
{
    return views();
}

void ModelSession::rebuildDrawingViews() const
{
    m_views = DrawingViewSet();
    // The model's bodies only: a wireframe or stray shell in the file is not
    // drawn and does not widen the views.
    Bnd_Box box;
    for (const PartIndex& part : m_model.parts) {
        if (isModelBody(m_model, part) && part.hasBodyBounds()) {
            box.Add(part.bodyBoundsMin());
            box.Add(part.bodyBoundsMax());
        }
    }
    // Leaves the empty set assigned above; asking a void Bnd_Box for its corners would throw.
    if (box.IsVoid())
        return;
    m_views = DrawingViewSet(box.CornerMin(), box.CornerMax());
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    bool any = false;
    for (const PartIndex& part : m_model.parts) {
        if (isModelBody(m_model, part) && !part.bodyShape().IsNull()) {
            builder.Add(compound, part.bodyShape());
            any = true;
        }
    }
    // Bodies can contribute bounds and still have a null shape. The views then keep their extents
    // but are given no empty compound.
    if (any)
        m_views.setModelShape(compound);
}

bool ModelSession::restoreProject(
    const ProjectData& project, const StepSourceIdentity& source, ReassociationResult& restored, QString& error)
{
    QString failure;
    // Matches the project's records against m_model, so the model must be loaded first. The
    // results go into `restored`, and a failure here returns before the session's annotations are
    // touched.
    if (!runGuarded([&] { reassociateAnnotations(project, source, m_model, restored); }, failure)) {
        error = QCoreApplication::translate("velto::ModelSession", "The annotations could not be re-attached: %1")
                    .arg(failure);
        return false;
    }
    // Every record is in the session once installed; one the view cannot
    // draw is left undrawn, as after an edit, and is saved as it was read.
    QString undrawn;
    setDimensionRecords(std::move(restored.dimensions), project.globalStyle, &undrawn);
    // The project's frames come in over those made for the model.
    makeDueFrames();
    // The lists are moved out of `restored`, so the caller must not read them afterwards; its
    // notes stay and may gain entries here.
    m_datums.load(std::move(restored.coordinateSystems), std::move(restored.datums),
        std::move(restored.assemblyPartRelations), restored.activeCoordinateSystemId, &restored.notes);
    m_datums.setHoleDatumOverrides(std::move(restored.holeDatumOverrides));
    // A project saved before the model had its automatic frames gets them;
    // records it stored under the same ids are refreshed unless locked.
    ensureAutomaticFrames();
    settleDatumChanges();
    // Loading a model empties this field through clear(), another reason for the model to come
    // before the project.
    m_projectFile = project.projectPath;
    return true;
}

void ModelSession::clear()
{
    // The display is told first, while the model it shows still exists.
    if (m_display)
        m_display->modelCleared();
    m_features.clear();
    m_views = DrawingViewSet();
    // Nothing is left to build, so views() returns the empty set. finishLoad() raises this flag
    // and m_framesDue again, which is why clear() has to run before it.
    m_viewsDue = false;
    m_currentViewName.clear();
    m_service->clear();
    m_roughness->reset();
    m_leaves.clear();
    m_assemblyNodes.clear();
    m_model.clear();
    m_datums.clear();
    settleDatumChanges();
    m_framesDue = false;
    m_document.Nullify();
    m_modelFile.clear();
    m_modelPartFiles.clear();
    m_projectFile.clear();
}

void ModelSession::rebuildFeatureCache()
{
    m_features.clear();
    // The centrelines come from the cached holes, so they are presented again once the cache is
    // dropped.
    if (m_display && m_holeCenterlines)
        m_display->presentHoleCenterlines();
}

// ---- Commands -------------------------------------------------------------

QString ModelSession::runCommand(const QString& line)
{
    // Frames are made just for lines that touch datums; other commands leave them due.
    if (CommandInterpreter::touchesDatums(line))
        makeDueFrames();
    const QString reply = m_interpreter->execute(line);
    // Read straight after execute(), since it describes the interpreter's latest line.
    m_commandFailed = m_interpreter->lastLineFailed();
    noticeDatumChanges();
    return reply;
}

MeasurementResult ModelSession::measure(const QString& line)
{
    if (CommandInterpreter::touchesDatums(line))
        makeDueFrames();
    MeasurementResult result = m_interpreter->measure(line);
    noticeDatumChanges();
    return result;
}

bool ModelSession::runMeasureBatch(const QStringList& lines, QStringList& replies, QString& error)
{
    // Frames are made before the first line runs, even if a later line is the one that needs them.
    for (const QString& line : lines) {
        if (CommandInterpreter::touchesDatums(line))
            makeDueFrames();
    }
    replies.clear();
    // The window rebuilds its annotation list on every notice: once per
    // batch, not once per dimension.
    m_holdDimensionNotices = true;
    m_dimensionNoticeHeld = false;
    bool ran = false;
    try {
        ran = m_interpreter->runMeasureBatch(lines, replies, error);
    } catch (...) {
        // Without this, an exception would leave the hold on and later dimension changes would go
        // unannounced.
        m_holdDimensionNotices = false;
        throw;
    }
    // The hold is lifted before the pending notice goes out, so that notice is not held back in
    // turn.
    m_holdDimensionNotices = false;
    if (m_dimensionNoticeHeld) {
        m_dimensionNoticeHeld = false;
        notifyDimensionsChanged();
    }
    noticeDatumChanges();
    return ran;
}

QString ModelSession::renderPlannedDimensions(const QJsonObject& plan)
{
    // A plan is not a command line that touchesDatums() could judge, so the frames are made in
    // every case.
    makeDueFrames();
    const QString reply = m_interpreter->renderPlannedDimensions(plan);
    noticeDatumChanges();
    return reply;
}

// ---- View state -----------------------------------------------------------

QString ModelSession::focusedViewId(const gp_Dir& direction) const
{
    // An empty id means that no view is in focus, and hiddenByFocus() then hides nothing.
    if (!m_viewFocus || views().views.empty())
        return {};
    const DrawingView* found = views().findViewByDirection(direction, 1.0);
    return found ? found->id : QString();
}

bool ModelSession::hiddenByFocus(const DimensionRecord& record, const QString& focusedId) const
{
    // A record without a view id belongs to no single view and stays visible under focus.
    return m_viewFocus && !focusedId.isEmpty() && !record.placement.viewId.isEmpty()
        && record.placement.viewId != focusedId;
}

std::vector<HoleCenterline> ModelSession::holeCenterlines()
{
    std::vector<HoleCenterline> lines;
    if (!m_holeCenterlines)
        return lines;
    for (const PartIndex& part : m_model.parts) {
        for (const HoleRecord& hole : m_features.holes(part).holes) {
            const HoleCenterline ends = holeCenterline(hole, hole.centerlineOverhang());
            // A line whose ends coincide has no direction to draw and is left out.
            if (ends.start.Distance(ends.end) > 0.0)
                lines.push_back(ends);
        }
    }
    return lines;
}

gp_Ax3 ModelSession::viewPlaneAt(const SurfaceRoughnessRecord& record) const
{
    // A stored plane wins. Without one, the symbol lies in a plane through its anchor that faces
    // the current view, and so turns with it.
    if (record.placement.hasPlane)
        return record.placement.plane.Position();
    return gp_Pln(record.anchorPoint, viewDirection()).Position();
}

} // namespace velto
