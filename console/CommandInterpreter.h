#pragma once

#include "console/CommandNotes.h"
#include "core/DimensionPlacement.h"
#include "drawing/ProjectedView.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QJsonObject;
class TopoDS_Shape;
class gp_Dir;

namespace velto {
class CommandHost;
class DatumManager;
class DrawingCache;
class DimensionService;
class DimensionRunScope;
class FeatureCache;
struct CoordinateSystemRecord;
struct DimensionRecord;
struct MeasurementResult;
struct PlanarContact;
struct ModelIndex;
struct PartIndex;
struct SubShapeRef;
enum class DimensionUnit : int;
enum class SubShapeKind : int;
} // namespace velto

// What the profile, rolled-section and turned-shaft commands work with.
namespace velto {
struct BentSheetDimensionEntry;
struct BentSheetRecognition;
struct PartIndex;
struct PlannedLinearDimension;
struct PositionRepeat;
struct ProfileDimensionPlan;
struct ProfilePositionDimension;
struct ProfileRecognition;
struct SectionRun;
struct ShaftDimensionEntry;
struct ShaftRun;
} // namespace velto

// Turns one line of the console command language into one reply text. It is
// the single road by which text commands reach the model: the console box,
// the ribbon, the viewer's click modes, the assistant and the tool server all
// come through execute(). It owns no model state and reaches the viewer only
// through velto::CommandHost, so any host (a headless one too) can drive it.
class CommandInterpreter {
public:
    CommandInterpreter(velto::ModelIndex* modelIndex, velto::FeatureCache* featureCache,
        velto::DimensionService* dimensionService, velto::DatumManager* datumManager, velto::CommandHost* host);
    ~CommandInterpreter();
    CommandInterpreter(const CommandInterpreter&) = delete;
    CommandInterpreter& operator=(const CommandInterpreter&) = delete;

    // Never throws: every failure is a reply. No control character but the
    // line feeds between its lines reaches the reply: a text an older
    // project stored (a suffix, a name) cannot send escape codes on.
    QString execute(const QString& line);
    // Whether execute()'s last reply reports a failure. Callers that must
    // tell failure from success (the tools) ask this rather than read the
    // reply, which may be in any interface language.
    bool lastLineFailed() const { return lineFailed; }
    // The remarks of execute()'s last line, in order: the parts an automatic
    // dimensioning command left out or warned about, and why.
    const std::vector<velto::CommandNote>& lastNotes() const { return notes; }

    // Whether running the line may read or change the coordinate systems and
    // datums: a host that makes a model's automatic frames only when they are
    // needed makes them before such a line. True for anything not known to
    // leave them alone.
    static bool touchesDatums(const QString& line);

    // Whether the text reaches a command as the one word it is: lines are
    // split at blanks and know no quoting, so an id holding one (a project
    // file can carry any text) would name something else.
    static bool isOneWord(const QString& text);

    // A word of the line quoted in a refusal: control characters made
    // visible and a long word cut, so that the reply stays one short line.
    static QString quotedWord(const QString& word);

    // `line` from word `index` (as execute() splits it) to its end, as
    // typed: the path an export command writes, every blank kept.
    static QString lineFromWord(const QString& line, qsizetype index);

    // Every user-visible message goes through the context "CommandInterpreter".
    static QString tr(const char* sourceText);

    static QString helpText();

    // Measuring. measure() takes a whole "measure ..." line and answers with a
    // success flag, for callers that need more than a reply text (the viewer's
    // measure operation, the batch). chooseSmartMeasurement() picks the
    // measurement that suits two picked shapes. formatMeasurement() is the
    // reply line: "<kind>: <value> [dimension <id>]", or the error alone.
    velto::MeasurementResult measure(const QString& line);
    velto::MeasurementResult chooseSmartMeasurement(
        const TopoDS_Shape& shapeA, const QString& idA, const TopoDS_Shape& shapeB, const QString& idB);
    static QString formatMeasurement(const velto::MeasurementResult& result);
    // Measure lines as one all-or-nothing change: every line stores its
    // dimension and the whole batch is one undo step, or the first failing
    // line's error is returned and the dimensions are as before the batch.
    // `replies` holds the reply of every line that succeeded.
    bool runMeasureBatch(const QStringList& lines, QStringList& replies, QString& error);

    // How "drawing report" projects the views; the application's settings
    // unless a tool trades the time budget for repeatable output.
    void setDrawingProjectionSettings(const velto::ProjectionSettings& settings) { drawingProjection = settings; }
    // The drawing of the current state, made once for the report, the
    // validation and (through a host that shares it) the exports.
    velto::DrawingCache& drawingCache() { return *drawings; }

    // Runs a dimension plan all or nothing, then arranges, shows and announces
    // what it wrote; the reply is the plan result as indented JSON.
    QString renderPlannedDimensions(const QJsonObject& plan);

    // Dimensions the part's overall boundary extents that no earlier overall
    // or profile dimension of the part covers yet. `added` counts new records
    // only (one replaced in place adds nothing); `alreadyCovered` is set when
    // every extent was covered and nothing was written.
    void addOverallDimensions(
        const velto::PartIndex& part, QString& reply, int* added = nullptr, bool* alreadyCovered = nullptr);
    // Records whose intent key holds "overall/length/", over all parts.
    int countOverallLengthDimensions() const;

    // Case-free "on"/"true" and "off"/"false"; false for anything else.
    static bool parseBool(const QString& text, bool& value);
    // Case-free "mm", "cm", "m", "in"/"inch", "in-frac"/"fractional-inch",
    // "deg", "rad"; false for anything else.
    static bool parseUnitArgument(const QString& text, velto::DimensionUnit& unit);

    // Lays the dimensions out around the drawing views (only those of view
    // `filter` when it is not empty) with the spacing dimensionArrangeSpacing
    // makes of `requestedSpacing` pixels; when that places none, stacks the
    // texts in the 3D view instead (only those of group `filter`). Stores the
    // result as one undo step and returns how many were placed; 0 stores
    // nothing; so does a result the dimension service refuses, whose reason
    // then goes to `error`. Callers refresh.
    int autoArrangeDimensions(const QString& filter, double requestedSpacing, QString* error = nullptr);

    // The letter followed by each index, joined by single blanks, in list
    // order ("E1 E2 E5"); empty for an empty list.
    static QString joinIds(QChar letter, const std::vector<int>& indices);

    // The one progressive group whose id starts with `text`, ignoring case;
    // false with the reply when none or several do.
    bool findProgressiveGroup(const QString& text, QString& groupId, QString& error) const;
    // "<part>/V<n>".
    static QString vertexId(const velto::SubShapeRef& ref);

    // Automatic dimensioning of the holes and of the chamfer and fillet
    // groups of one part (every part for an empty id). Each run first removes
    // what the previous run of the same command made for those parts, and is
    // one undo step.
    QString dimensionHoles(bool progressive, const QString& partId);
    QString dimensionBlends(const QString& partId);
    // A value above 0 becomes a symmetrical tolerance in a "Custom" style of
    // the record's own; anything else leaves the record as it is.
    static void applySymmetricTolerance(velto::DimensionRecord& record, double tolerance);
    // Ends such a run: when it made something, lays it out, stores the run
    // and shows it (a refresh failure joins `warnings`); when it made nothing
    // but removed the previous run's dimensions, shows them gone.
    void finishDimensionRun(velto::DimensionRunScope& run, bool made, bool removedPrevious, QStringList& warnings);

    // Assembly placement. planAssemblyContact builds, without storing them,
    // the dimensions that locate the active part on the reference part along
    // their planar contact (u first, then v); `message` is the count, or the
    // error when the list is empty. Its one side effect is a drawing view
    // along the contact normal. dimensionAssemblyPlacement stores such a plan
    // in place of the pair's earlier one; autoPlaceAssembly places every part
    // outward from the largest.
    std::vector<velto::DimensionRecord> planAssemblyContact(
        const QString& activePartId, const QString& referencePartId, QString& message);
    QString dimensionAssemblyPlacement(const QString& activePartId, const QString& referencePartId);
    QString autoPlaceAssembly();

    // Profiles of one part. describeProfile reports the outer walls of a
    // plate or block; dimensionProfile dimensions the part (every part for an
    // empty id) by its kind: rolled sections and turned shafts as a whole by
    // the commands below, anything else by its machined outline. Each of them
    // first removes the part's earlier profile, section and shaft dimensions.
    QString describeProfile(const QString& partId);
    QString dimensionProfile(const QString& partId, const QStringList& faceIds);
    QString dimensionAngleSteel(const velto::PartIndex& part);
    QString dimensionBentSheet(const velto::PartIndex& part, const velto::BentSheetRecognition& recognition);
    QString dimensionBoxSection(const velto::PartIndex& part);
    QString dimensionTurnedShaft(const velto::PartIndex& part);

private:
    QString executeLine(const QString& line);
    // Marks the line being executed as failed and passes its reply through.
    QString fail(const QString& reply) const
    {
        lineFailed = true;
        return reply;
    }
    // Keeps the warnings as remarks about the part (lastNotes()).
    void noteWarnings(const QString& partId, const QStringList& warnings);

    QString listParts() const;
    // The line being executed as typed, from word `index` (as execute()
    // splits it) to its end: a file name keeps every blank it was given.
    QString textFromWord(qsizetype index) const;
    // Why a part that is no body of the model gets no overall size.
    QString notSolidBodyText(const QString& partId) const;
    QString noExtentText(const QString& partId, const QString& axis) const;
    // Removes from an overall plan of the part the intents along whose axis
    // its body has no extent, adding a note for each.
    void dropOverallIntentsWithoutExtent(const velto::PartIndex& part, QJsonObject& plan, QStringList& notes) const;

    // A real that can be stored: texts such as "abc", "nan" or "1e999" are
    // refused rather than read as 0 or as a non-finite value.
    static bool readFiniteReal(const QString& text, double& value);
    // World axis word, any case: 1 x, 2 y, 3 z; 0 for anything else.
    static int worldAxisNumber(const QString& word);

    // "drawing report [json]" and "drawing export pdf|dxf <path>".
    QString runDrawingCommand(const QStringList& words);

    // "describe [json|features] [part]".
    QString runDescribeCommand(const QStringList& words);
    // Inspection: "query <id>", "show <id>|off", "view ...".
    QString runQuery(const QStringList& words) const;
    QString runShow(const QStringList& words);
    QString runView(const QStringList& words);
    QString viewFace(const QStringList& words);

    // "holes ..." (table, centerlines, datum regimes, dimensioning) and
    // "blends dimension [part]".
    QString runHolesCommand(const QStringList& words);
    QString runHoleDatumCommand(const QStringList& words);
    QString holeTable(const QString& partFilter);
    QString runBlendsCommand(const QStringList& words);

    // "cs ..." and "datum ...": the coordinate systems and datums of the
    // datum manager.
    QString runCsCommand(const QStringList& words);
    QString runDatumCommand(const QStringList& words);

    // The "measure" command: a table of kinds (type word, word counts, the
    // kinds of its ids, builder), tried in order.
    struct MeasureCall;
    struct MeasureForm;
    static const std::vector<MeasureForm>& measureForms();
    velto::MeasurementResult runMeasureCommand(QStringList words);
    velto::MeasurementResult measureDistanceLine(MeasureCall& call);
    velto::MeasurementResult measureWireLine(MeasureCall& call);
    velto::MeasurementResult measureCoordinateLine(MeasureCall& call);
    // Any kind when `expected` is empty.
    bool resolveElement(const QString& text, std::optional<velto::SubShapeKind> expected, velto::SubShapeRef& ref,
        QString& error) const;
    static QString elementId(const velto::SubShapeRef& ref);
    static TopoDS_Shape subShapeOf(const velto::SubShapeRef& ref);
    // The world axis (1 X, 2 Y, 3 Z) that the frame's axis (1 x, 2 y, 3 z) runs
    // along in either sense, within 0.001 rad.
    static bool alignedAxisIndex(const velto::CoordinateSystemRecord& system, int axis, int& worldAxis);
    bool applyDistanceView(velto::MeasurementResult& result, const QString& viewName, QString& error);
    // A volume or area measured on a part whose shape fails the kernel's
    // check carries a warning saying so.
    void noteInvalidShape(velto::MeasurementResult& result, const QString& partId);

    // The "dimension"/"dimensions" family.
    struct DimensionSelection {
        const velto::DimensionRecord* record = nullptr; // valid until the next change
        QString id; // the full id
        QString error; // the reply when nothing was selected
    };
    QString runDimensionCommand(const QStringList& words);
    QString listDimensions() const;
    // A selector names a record by its id or a unique id prefix, by its
    // intent key (exactly, by prefix, or as a "*" pattern), by the names a
    // plan gives the dimension of a feature, or by the names the validation
    // reports ("<feature>/<requirement>", with or without the part); a
    // trailing "/<axis>" picks the line along that axis of what the rest
    // names.
    DimensionSelection resolveDimensionSelector(const QString& selector) const;
    // The dimensions a refused selector could mean, for the refusal: each
    // full id with its intent key, the first few only.
    static QString dimensionCandidates(const std::vector<const velto::DimensionRecord*>& records);
    QString runDimensionVerb(const QStringList& words, const DimensionSelection& selection);
    QString setDimensionField(const QStringList& words, const DimensionSelection& selection);
    QString moveDimensionText(const QStringList& words, const DimensionSelection& selection);
    QString reattachDimension(const QStringList& words, const DimensionSelection& selection);
    QString placeDimension(const QStringList& words, const DimensionSelection& selection);
    QString nudgeDimension(const QStringList& words, const DimensionSelection& selection);
    QString storePlacedDimension(const velto::DimensionRecord& placed, const QString& id);
    QString runAutoArrangeCommand(const QStringList& words);
    // Whether an arrangement filter names something: a drawing view, or the
    // view or group of some record.
    bool isArrangeFilter(const QString& filter) const;
    QString pinDimension(const QStringList& words);
    // "dimension group ...".
    QString runDimensionGroupCommand(const QStringList& words);
    QString createDimensionGroup(const QStringList& words);
    QString appendProgressiveTicks(const QStringList& words);
    QString removeProgressiveTicks(const QStringList& words);
    QString moveProgressiveOrigin(const QStringList& words);
    QString reorderProgressiveGroup(const QStringList& words);
    bool resolveGroupVertex(
        const QString& text, const char* notVertexMessage, velto::SubShapeRef& ref, QString& error) const;
    // Refreshes the presentations after a group edit; when that fails the
    // edit is undone and the refresh error is the reply.
    QString finishGroupEdit(const QString& reply);
    QString deleteDimensionList(const QStringList& words);
    QString setGlobalDimensionStyle(const QStringList& words);
    // "dimension export json|csv|dxf <path>".
    QString exportDimensions(const QStringList& words);
    // "dimension feature <id> size|length|position [x|y|z] [cs:<id>] [owner:<part>] [datum:<id>]".
    QString dimensionFeature(const QStringList& words);
    // "dimension overall [part]".
    QString dimensionOverall(const QStringList& words);
    // "dimension validate": record checks, coverage audit and layout quality as JSON.
    QString validateDimensionSet();

    // "assembly contact <active> <reference>" and "dimension assembly ...".
    QString runAssemblyCommand(const QStringList& words);
    QString runDimensionAssemblyCommand(const QStringList& words);
    struct AssemblyPlacement {
        QString reply;
        int created = 0; // dimensions stored and shown
        bool planned = false; // false: the reply is the plan's error
    };
    // `contact`, when given, is the pair's contact found already. Without
    // `arrange` the stored dimensions are neither arranged nor shown again:
    // a caller placing many parts does both once, after the last.
    AssemblyPlacement placeAssemblyPart(const QString& activePartId, const QString& referencePartId,
        const velto::PlanarContact* contact = nullptr, bool arrange = true);
    void arrangeAndShowPlacements();
    std::vector<velto::DimensionRecord> planAssemblyPlacement(const QString& activePartId,
        const QString& referencePartId, const velto::PlanarContact* contact, QString& message);

    // "profile ..." and the steps its commands share.
    QString runProfileCommand(const QStringList& words);
    QString dimensionMachinedProfile(const velto::PartIndex& part, const QStringList& faceIds);
    void startSectionRun(const velto::PartIndex& part, const QString& keyPattern, const QStringList& planMessages,
        velto::SectionRun& run);
    void placePlannedDimension(const velto::PlannedLinearDimension& planned, velto::SectionRun& run);
    void placePlannedDimension(
        const velto::BentSheetDimensionEntry& entry, const gp_Dir& bendAxis, velto::SectionRun& run);
    int addCopeDimensions(
        const velto::ProfileRecognition& profile, const QString& copeKeyPattern, velto::SectionRun& run);
    // Commits one position of a profile plan from `originRef`; true when it
    // was made and shown (its id in `madeId` when given), else its error
    // joins `warnings`.
    bool commitProfilePosition(const velto::ProfilePositionDimension& entry, const QString& originRef,
        const gp_Dir& profileNormal, const QString& intentKey, bool withCorner, const velto::SectionRun& run,
        QStringList& warnings, QString* madeId = nullptr);
    void finishSectionRun(velto::SectionRun& run, int made);
    // Per plan position, whether it would repeat a dimension of the part or
    // an earlier position of the plan.
    std::vector<velto::PositionRepeat> findRepeatedProfilePositions(const velto::PartIndex& part,
        const velto::ProfileDimensionPlan& plan, const QString& originRef, const velto::SectionRun& run);
    void commitShaftDimension(const velto::ShaftDimensionEntry& entry, velto::ShaftRun& run);

    velto::ModelIndex* modelIndex;
    velto::FeatureCache* featureCache;
    velto::DimensionService* dimensionService;
    velto::DatumManager* datumManager;
    velto::CommandHost* host;
    velto::ProjectionSettings drawingProjection;
    QString currentLine;
    std::unique_ptr<velto::DrawingCache> drawings;
    mutable bool lineFailed = false;
    std::vector<velto::CommandNote> notes;
    // Where the last arrangement left each unpinned record it placed: a
    // record somewhere else was moved since, by hand, and a re-run that
    // replaces it names that move.
    QHash<QString, velto::DimensionPlacement> arrangedPlacements;
};
