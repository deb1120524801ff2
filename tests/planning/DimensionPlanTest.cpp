// Dimension plans on small parts whose answers are known by hand: the result
// format, view choice, the recipes, intent resolution and the all-or-nothing
// write.
#include "planning/plans/PlanExecution.h"
#include "planning/plans/PlanViewChoice.h"

#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "drawing/DrawingViewSet.h"
#include "planning/DatumManager.h"
#include "planning/frames/AutoDatums.h"
#include "planning/frames/PartFrames.h"
#include "recognition/cache/FeatureCache.h"

#include "tests/console/QStringPrinter.h"
#include "tests/planning/PlanningFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace velto;

namespace {

// Bad JSON is recorded as a non-fatal failure with the text in the message. Qt then returns a null
// document whose object() is empty, so the caller goes on with a plan that has no "intents" key.
QJsonObject parsePlan(const char* json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// The order of the items matters: QStringList equality compares element by element, so each
// candidate list checked with this helper also pins the order in which the plan offers its
// candidates.
QStringList texts(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// A model, its services and the host's view set, as the interpreter hands
// them to a plan.
struct PlanRig {
    // The services live as long as the rig, so several runs in one test see the same records, undo
    // stack, feature cache and views. Tests of repeated plans rely on that.
    ModelIndex model;
    DimensionService service;
    FeatureCache cache;
    // Held by pointer so that a test can reset it and run a plan with no datum manager at all.
    std::unique_ptr<DatumManager> datums = std::make_unique<DatumManager>();
    DrawingViewSet views;

    void add(const QString& id, const TopoDS_Shape& shape) { model.addPart(id, id, shape); }

    // After the parts are added: the frames the application makes on load and
    // the host's views about the whole model.
    void loaded()
    {
        // Call once, after the last add(). At least one part is needed, because the bounds below
        // start from parts.front(), which must not be called on an empty list.
        ensureAssemblyCoordinateSystem(*datums, QString());
        for (const PartIndex& part : model.parts)
            ensurePartCoordinateSystem(*datums, part);
        createAssemblyDatums(*datums, model);
        // The view set spans the union of the part boxes. Start from the first part's corners and
        // widen them: with a second box starting at x = 200 and 40 long, hi.X grows from about 100
        // to about 240 while lo.X stays put.
        gp_Pnt lo = model.parts.front().boundsMin();
        gp_Pnt hi = model.parts.front().boundsMax();
        for (const PartIndex& part : model.parts) {
            // Open CASCADE numbers point coordinates from 1 to 3 for X, Y and Z, so the loop must
            // not start at 0.
            for (int i = 1; i <= 3; ++i) {
                lo.SetCoord(i, std::min(lo.Coord(i), part.boundsMin().Coord(i)));
                hi.SetCoord(i, std::max(hi.Coord(i), part.boundsMax().Coord(i)));
            }
        }
        views = DrawingViewSet(lo, hi);
    }

    // Runs one plan through executeDimensionPlan with pointers to the rig's own objects, so
    // whatever the plan writes stays in the rig for later checks and later runs. The default
    // direction is oblique, along none of the global axes; gp_Dir normalises it.
    PlanResult run(const char* json, const gp_Dir& viewDirection = gp_Dir(1.0, -1.0, 1.0))
    {
        DimensionPlanContext context;
        context.modelIndex = &model;
        context.dimensionService = &service;
        context.featureCache = &cache;
        // Null after a test has reset the manager; the plan must cope with that.
        context.datumManager = datums.get();
        context.views = &views;
        return executeDimensionPlan(context, parsePlan(json), viewDirection);
    }

    // Looks a record up by the id a plan returned. A missing id is reported as a failure and gives
    // a blank record, so the checks that follow fail one by one instead of reading through a null
    // pointer. Take a copy when a later run may rewrite the same record.
    const DimensionRecord& record(const QString& id) const
    {
        const DimensionRecord* found = service.findDimension(id);
        EXPECT_NE(found, nullptr) << id.toStdString();
        // Static because the function returns a reference, which must outlive the call.
        static const DimensionRecord none;
        return found ? *found : none;
    }

    // The id of the hole group whose diameter is `diameter`.
    QString holeGroup(double diameter)
    {
        // Searches the first part only and returns the first match, so the diameter asked for must
        // pick out one group. Ids come from the same cache the plan uses, which lets a test name a
        // feature without assuming how the recogniser numbers it.
        for (const Feature& feature : cache.featureGraph(model.parts.front()).features) {
            if (feature.kind == FeatureKind::HoleGroup
                && std::abs(feature.params.value(QStringLiteral("diameter")).toDouble() - diameter) < 1e-6)
                return feature.id;
        }
        // The empty id returned after this failure makes a plan built from it fail as well.
        ADD_FAILURE() << "no hole group of diameter " << diameter;
        return {};
    }
};

// Checks everything a refused intent reports. Leaving out the candidates is itself a check: the
// default empty list means that the item must offer none.
void expectFailedItem(const PlanIntentResult& item, const QString& error, const QStringList& candidates = QStringList())
{
    EXPECT_FALSE(item.success);
    EXPECT_EQ(item.error, error);
    EXPECT_EQ(item.candidates, candidates);
    EXPECT_TRUE(item.dimensions.isEmpty());
}

// ---------------------------------------------------------------------------
// The result format and the intent reader.

TEST(DimensionPlanFormat, ResultJsonWritesOptionalKeysOnlyWhenTheyCarrySomething)
{
    // Success is not set here, and the expected text has "success": false, so a result counts as
    // failed until something marks it otherwise. The same default is used for the failed item
    // below.
    PlanResult result;
    result.error = QStringLiteral("plan rejected");
    PlanIntentResult kept;
    kept.feature = QStringLiteral("P/hole-group-A");
    kept.kind = QStringLiteral("size");
    kept.success = true;
    kept.intentKeys = texts({ "P/hole-group-A/size" });
    kept.dimensions = texts({ "id-1" });
    kept.keptPinned = true;
    PlanIntentResult failed;
    failed.feature = QStringLiteral("overall");
    failed.kind = QStringLiteral("length");
    failed.error = QStringLiteral("overall length needs an axis: x, y or z");
    failed.candidates = texts({ "x", "y", "z" });
    result.items = { kept, failed };

    // The comparison is byte for byte. QJsonObject keeps its keys sorted, so "dimensions" comes
    // before "feature" whatever the order of insertion, and the indented writer uses four spaces
    // and ends with a newline, which is why the raw string closes on a line of its own. The kept
    // item has no "error" or "candidates"; the failed one has no "dimensions", "intentKeys" or
    // "keptPinned".
    const QByteArray expected = R"({
    "error": "plan rejected",
    "items": [
        {
            "dimensions": [
                "id-1"
            ],
            "feature": "P/hole-group-A",
            "intentKeys": [
                "P/hole-group-A/size"
            ],
            "keptPinned": true,
            "kind": "size",
            "success": true
        },
        {
            "candidates": [
                "x",
                "y",
                "z"
            ],
            "error": "overall length needs an axis: x, y or z",
            "feature": "overall",
            "kind": "length",
            "success": false
        }
    ],
    "success": false
}
)";
    EXPECT_EQ(QJsonDocument(planResultToJson(result)).toJson(QJsonDocument::Indented), expected);
    // "items" and "success" are written even for an empty result; only the empty "error" is
    // dropped.
    EXPECT_EQ(QJsonDocument(planResultToJson(PlanResult())).toJson(QJsonDocument::Compact),
        QByteArray(R"({"items":[],"success":false})"));
}

TEST(DimensionPlanFormat, IntentValuesAreStringsOnlyAndOnlyTheKindIsChanged)
{
    // Numbers, arrays and null are read as an empty string, not converted: "owner": 7 does not
    // become "7". The blanks around the feature and before the view survive the reader, so
    // trimming is left to the code that later uses the value.
    const DimensionIntent intent = readDimensionIntent(parsePlan(
        R"({"feature": " Step-1 ", "kind": "SIZE", "owner": 7, "axis": 1, "view": " Front", "cs": ["a"],
            "datum": null, "rationale": "Why", "extra": "ignored"})"));
    EXPECT_EQ(intent.feature, QStringLiteral(" Step-1 "));
    EXPECT_EQ(intent.kind, QStringLiteral("size"));
    EXPECT_EQ(intent.owner, QString());
    EXPECT_EQ(intent.axis, QString());
    EXPECT_EQ(intent.view, QStringLiteral(" Front"));
    EXPECT_EQ(intent.cs, QString());
    EXPECT_EQ(intent.datum, QString());
    EXPECT_EQ(intent.rationale, QStringLiteral("Why"));

    // A value that is not an object gives an intent with empty fields, not an error, so a plan can
    // still report it as a failed item of its own.
    const DimensionIntent notObject = readDimensionIntent(QJsonValue(QStringLiteral("overall")));
    EXPECT_TRUE(notObject.feature.isEmpty());
    EXPECT_TRUE(notObject.kind.isEmpty());
}

TEST(DimensionPlanFormat, KeyHelpers)
{
    // The part id ends at the slash. Colons inside it, as in "0:1:1", do not split it, and an id
    // without a slash comes back whole.
    EXPECT_EQ(localFeatureId(QStringLiteral("0:1:1/hole-group-A")), QStringLiteral("hole-group-A"));
    EXPECT_EQ(localFeatureId(QStringLiteral("overall")), QStringLiteral("overall"));
    // Axis numbers match the 1 to 3 of gp_Pnt::Coord, and 0 means no axis. Capitals are not
    // accepted here, although a plan may say "axis": "X", so the letter has to be lower-cased
    // before it gets this far.
    EXPECT_EQ(axisIndexFromLetter(QLatin1Char('x')), 1);
    EXPECT_EQ(axisIndexFromLetter(QLatin1Char('z')), 3);
    EXPECT_EQ(axisIndexFromLetter(QLatin1Char('X')), 0);
    // The key counts with or without a part in front, since models with several parts put the part
    // id before "overall".
    EXPECT_TRUE(isOverallLengthKey(QStringLiteral("overall/length/x")));
    EXPECT_TRUE(isOverallLengthKey(QStringLiteral("0:1:1/overall/length/z")));
    EXPECT_FALSE(isOverallLengthKey(QStringLiteral("step-1/length")));
}

TEST(DimensionPlanFormat, EmptyOrMissingIntentsAreRefusedBeforeAnythingHappens)
{
    PlanRig rig;
    rig.add(QStringLiteral("P"), test::makeBox(100.0, 60.0, 20.0));
    rig.loaded();
    // A missing key, an empty array and a value of the wrong type share one error and produce no
    // items.
    for (const char* plan : { R"({})", R"({"intents": []})", R"({"intents": "overall"})" }) {
        const PlanResult result = rig.run(plan);
        EXPECT_FALSE(result.success) << plan;
        EXPECT_EQ(result.error, QStringLiteral("plan has no intents"));
        EXPECT_TRUE(result.items.empty());
    }
    // No undo step may exist afterwards, or the user would get an undo that changes nothing.
    EXPECT_EQ(rig.service.undoDepth(), 0U);
}

// ---------------------------------------------------------------------------
// View choice.

TEST(DimensionPlanViews, ViewTestForDiametersAndLengths)
{
    // A diameter is constrained by the normal of its circle's plane, a length by the direction it
    // measures. Here both are Z, so one view direction can be tested against each of them.
    DimensionViewConstraint diameter;
    diameter.hasPlaneNormal = true;
    diameter.planeNormal = gp_Dir(0.0, 0.0, 1.0);
    DimensionViewConstraint length;
    length.measuredDirection = gp_Dir(0.0, 0.0, 1.0);
    // Let d be the absolute dot product of the view direction and Z. A length shows only when d is
    // near 0; a diameter shows when d is near 0 or near 1. At 45 degrees d is 0.707 and neither
    // shows. The last two rows sit 0.005 rad from the exact directions: d is 0.99999 for the first
    // and 0.005 for the second, both still inside the limits.
    const struct {
        gp_Dir view;
        bool diameterShown;
        bool lengthShown;
    } cases[] = {
        { gp_Dir(0.0, 0.0, 1.0), true, false }, // along the axis: round circle, length end-on
        { gp_Dir(0.0, 0.0, -1.0), true, false },
        { gp_Dir(0.0, -1.0, 0.0), true, true }, // across: the diameter as a width
        { gp_Dir(1.0, 0.0, 1.0), false, false }, // 45 degrees
        { gp_Dir(std::sin(0.005), 0.0, std::cos(0.005)), true, false }, // cos > 0.99
        { gp_Dir(std::cos(0.005), 0.0, std::sin(0.005)), true, true }, // |dot| < 0.01
    };
    for (const auto& c : cases) {
        EXPECT_EQ(viewCanShowDimension(c.view, diameter), c.diameterShown);
        EXPECT_EQ(viewCanShowDimension(c.view, length), c.lengthShown);
    }
    // Candidates keep the order of the view set. For the length along Z, top and bottom drop out
    // because they look along it; the diameter keeps all six, since each standard view looks
    // either along Z or across it.
    const DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 10));
    EXPECT_EQ(candidateViewsFor(views, length), texts({ "front", "right", "back", "left" }));
    EXPECT_EQ(candidateViewsFor(views, diameter), texts({ "front", "top", "right", "back", "bottom", "left" }));
}

// A block with tilted faces, for views that a plan asks for by face. The tests measure along X, so
// one kind of chamfer can serve them and the other can't.
struct ChamferedBlockViews : ::testing::Test {
    void SetUp() override
    {
        model.addPart(QStringLiteral("P"), QStringLiteral("P"), test::makeChamferedBlock());
        views = buildDrawingViewSet(model.parts.front());
        for (const FaceRecord& face : model.parts.front().faces) {
            if (face.surfaceKind != SurfaceKind::Plane)
                continue;
            // A chamfer at 45 degrees has a normal component of ±0.7071 on the axis it tilts
            // toward. The double abs accepts either sign, and the isEmpty() checks keep the first
            // match. A face tilted toward Y has no X component, so its plane contains the X
            // direction; a face tilted toward X does not contain it.
            const gp_Dir& n = face.axisDirection;
            if (std::abs(std::abs(n.Y()) - std::sqrt(0.5)) < 1e-6 && chamferAcrossY.isEmpty())
                chamferAcrossY = QStringLiteral("F%1").arg(face.index); // normal (0, ±1, 1)/√2
            if (std::abs(std::abs(n.X()) - std::sqrt(0.5)) < 1e-6 && chamferAcrossX.isEmpty())
                chamferAcrossX = QStringLiteral("F%1").arg(face.index);
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests never build a
        // request from an empty face name.
        ASSERT_FALSE(chamferAcrossY.isEmpty());
        ASSERT_FALSE(chamferAcrossX.isEmpty());
        lengthAlongX.measuredDirection = gp_Dir(1.0, 0.0, 0.0);
    }

    ModelIndex model;
    DrawingViewSet views;
    QString chamferAcrossY;
    QString chamferAcrossX;
    DimensionViewConstraint lengthAlongX;
};

// For a length along X, right and left look straight along it, which leaves four candidates. They
// are offered both for a view that can't serve and for a name that doesn't exist.
TEST_F(ChamferedBlockViews, NamedViewsAreTrimmedAndLowerCasedAndRefusedWithTheViewsThatCould)
{
    PlanIntentResult outcome;
    EXPECT_EQ(chooseDimensionView(QStringLiteral(" Front"), lengthAlongX, views, model, QStringLiteral("P"), outcome),
        QStringLiteral("front"));
    EXPECT_TRUE(outcome.error.isEmpty());

    // The message quotes the cleaned-up name, "right", because the view was found and then turned
    // down.
    PlanIntentResult sideways;
    EXPECT_TRUE(chooseDimensionView(QStringLiteral("Right "), lengthAlongX, views, model, QStringLiteral("P"), sideways)
                    .isEmpty());
    EXPECT_EQ(sideways.error,
        QStringLiteral("view \"right\" cannot show this dimension: its plane does not contain the measured direction"));
    EXPECT_EQ(sideways.candidates, texts({ "front", "top", "back", "bottom" }));

    // An unknown name is quoted as it was typed, leading blank included, so the author of the plan
    // can find it in the text.
    PlanIntentResult unknown;
    EXPECT_TRUE(chooseDimensionView(QStringLiteral(" Side"), lengthAlongX, views, model, QStringLiteral("P"), unknown)
                    .isEmpty());
    EXPECT_EQ(unknown.error, QStringLiteral("unknown view \" Side\""));
    EXPECT_EQ(unknown.candidates, texts({ "front", "top", "back", "bottom" }));
}

// chooseDimensionView may add to the view set it is given. The first request makes aux-1; a second
// one for a face with the same normal must find that view again and not add aux-2.
TEST_F(ChamferedBlockViews, FaceRequestsAddOneAuxiliaryViewPerNormal)
{
    PlanIntentResult first;
    // The prefix is accepted in capitals and with a blank after the colon. The test further down
    // names the same face with its part in front.
    const QString id = chooseDimensionView(
        QStringLiteral("FACE: ") + chamferAcrossY, lengthAlongX, views, model, QStringLiteral("P"), first);
    EXPECT_EQ(id, QStringLiteral("aux-1")) << first.error.toStdString();
    const DrawingView* aux = views.findView(id);
    ASSERT_NE(aux, nullptr);
    EXPECT_NEAR(std::abs(aux->direction().Y()), std::sqrt(0.5), 1e-9);
    // The expected value takes its sign from the actual one, so this checks the size of the Z
    // component only and holds whether the view looks along the normal or against it.
    EXPECT_NEAR(aux->direction().Z(), std::sqrt(0.5) * (aux->direction().Z() > 0 ? 1 : -1), 1e-9);

    PlanIntentResult second;
    EXPECT_EQ(chooseDimensionView(
                  QStringLiteral("face:P/") + chamferAcrossY, lengthAlongX, views, model, QStringLiteral("P"), second),
        QStringLiteral("aux-1"));
    // Six standard views plus one auxiliary view for the two requests.
    EXPECT_EQ(views.views.size(), 7U);
}

TEST_F(ChamferedBlockViews, FaceRequestsThatCannotServe)
{
    // Only the first case names a usable face, so only there is it worth listing other views. The
    // other two are refused on the reference itself, and their candidate lists stay empty.
    const struct {
        QString view;
        QString error;
        QStringList candidates;
    } cases[] = {
        // The X length is not in the plane of a face tilted toward X.
        { QStringLiteral("face:") + chamferAcrossX,
            QStringLiteral("face \"%1\" faces the wrong way to show this dimension").arg(chamferAcrossX),
            texts({ "front", "top", "back", "bottom" }) },
        { QStringLiteral("face:E1"), QStringLiteral("\"E1\" is not a face"), {} },
        { QStringLiteral("face:F999"),
            QStringLiteral("\"F999\" is out of range (the part has %1)").arg(model.parts.front().faces.size()), {} },
    };
    for (const auto& c : cases) {
        PlanIntentResult outcome;
        EXPECT_TRUE(chooseDimensionView(c.view, lengthAlongX, views, model, QStringLiteral("P"), outcome).isEmpty());
        EXPECT_EQ(outcome.error, c.error) << c.view.toStdString();
        EXPECT_EQ(outcome.candidates, c.candidates);
    }
    // The suitability test has to come before the view is added: even the real face tilted toward
    // X leaves the set at its six views.
    EXPECT_EQ(views.views.size(), 6U);
}

// ---------------------------------------------------------------------------
// Recipes through the plan.

// 100 x 60 x 20 block, a through hole Ø10 at (25, 30) and a blind hole Ø8 at
// (75, 30).
struct HolePlate : ::testing::Test {
    void SetUp() override
    {
        // The part must be in the model before loaded() works out the frames and bounds, and
        // before holeGroup() asks the cache for its features.
        rig.add(QStringLiteral("P"), test::makeBoxWithHoles());
        rig.loaded();
        through = rig.holeGroup(10.0);
    }

    // Builds a plan with a single intent. The extra text goes in right after the closing quote of
    // the kind, so it must begin with a comma, as in , "axis": "Y". The three-argument arg() fills
    // the markers in one pass, so a percent sign in one argument is not taken for a marker.
    PlanResult runFor(const QString& feature, const char* kind, const char* extra = "")
    {
        const QByteArray json = QStringLiteral(R"({"intents": [{"feature": "%1", "kind": "%2"%3}]})")
                                    .arg(feature, QString::fromUtf8(kind), QString::fromUtf8(extra))
                                    .toUtf8();
        return rig.run(json.constData());
    }

    PlanRig rig;
    QString through;
};

TEST_F(HolePlate, HoleGroupSizeIsTheDiameterInAViewAlongTheHole)
{
    const PlanResult result = runFor(through, "SIZE");
    ASSERT_TRUE(result.success) << result.items.front().error.toStdString();
    const PlanIntentResult& item = result.items.front();
    // The kind is reported in its lower-case form, not as the plan wrote it.
    EXPECT_EQ(item.kind, QStringLiteral("size"));
    EXPECT_EQ(item.intentKeys, QStringList { through + QStringLiteral("/size") });
    ASSERT_EQ(item.dimensions.size(), 1);
    const DimensionRecord& record = rig.record(item.dimensions.front());
    EXPECT_EQ(record.type, DimensionKind::Diameter);
    EXPECT_NEAR(record.modelValue, 10.0, 1e-9);
    // A view across the hole could show the diameter as a width, but the recipe prefers one where
    // the hole is a circle. Either end of the hole will do.
    EXPECT_TRUE(record.placement.viewId == QLatin1String("top") || record.placement.viewId == QLatin1String("bottom"))
        << record.placement.viewId.toStdString();
    EXPECT_EQ(record.source, QStringLiteral("llm"));
    EXPECT_EQ(record.featureId, through);
    EXPECT_EQ(record.ownerPartId, QStringLiteral("P"));
    // Frame and datum ids are built from the part id in lower case, so part "P" gives "cs-part-p".
    // With neither named in the intent, the part's own frame and its first datum are used.
    EXPECT_EQ(record.coordinateSystemId, QStringLiteral("cs-part-p"));
    EXPECT_EQ(record.datumId, QStringLiteral("datum-part-p-a"));
    // One hole: no count, no override.
    EXPECT_FALSE(record.styleOverride);
}

TEST_F(HolePlate, HoleGroupPositionsMeasureFromTheModelsLowestVertices)
{
    const PlanResult all = runFor(through, "position", R"(, "rationale": "locate")");
    ASSERT_TRUE(all.success) << all.items.front().error.toStdString();
    const PlanIntentResult& item = all.items.front();
    ASSERT_EQ(item.dimensions.size(), 2);
    // The keys and the dimensions run in parallel: entry i of one belongs to entry i of the other,
    // and the loop below depends on it.
    ASSERT_EQ(item.intentKeys.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const DimensionRecord& record = rig.record(item.dimensions[i]);
        // Which axis comes first is not assumed; the end of the key decides which value to expect.
        // For the hole at (25, 30), a key ending in "/x" must measure 25 and one ending in "/y"
        // must measure 30.
        const bool alongX = item.intentKeys[i].endsWith(QLatin1String("/x"));
        EXPECT_TRUE(item.intentKeys[i].startsWith(through + QStringLiteral("/position/E")));
        EXPECT_NEAR(record.modelValue, alongX ? 25.0 : 30.0, 1e-9) << item.intentKeys[i].toStdString();
        EXPECT_EQ(record.distanceAxis, alongX ? DistanceAxis::X : DistanceAxis::Y);
        // Common regime: the assembly frame and datums.
        EXPECT_EQ(record.coordinateSystemId, QStringLiteral("cs-assembly"));
        EXPECT_EQ(record.datumId, alongX ? QStringLiteral("datum-assembly-x") : QStringLiteral("datum-assembly-y"));
        EXPECT_EQ(record.rationale, QStringLiteral("locate"));
        // Seen in true length in a view looking along the hole.
        EXPECT_TRUE(
            record.placement.viewId == QLatin1String("top") || record.placement.viewId == QLatin1String("bottom"));
    }

    // An axis in the intent narrows the pair to one dimension, and a capital letter is accepted.
    const PlanResult onlyY = runFor(through, "position", R"(, "axis": "Y")");
    ASSERT_TRUE(onlyY.success);
    ASSERT_EQ(onlyY.items.front().intentKeys.size(), 1);
    EXPECT_TRUE(onlyY.items.front().intentKeys.front().endsWith(QLatin1String("/y")));
}

// Each refusal tells the plan's author what would work. The kind is judged before the axis:
// "position" on overall is refused for its kind, while "length" without an axis gets as far as
// asking for x, y or z.
TEST_F(HolePlate, UnsupportedKindsListWhatTheFeatureAccepts)
{
    const struct {
        QString feature;
        const char* kind;
        QString error;
        QStringList candidates;
    } cases[] = {
        { through, "length", QStringLiteral("unsupported intent: holeGroup has no \"length\" dimension"),
            texts({ "size", "position" }) },
        { QStringLiteral("overall"), "position",
            QStringLiteral("unsupported intent: overall has no \"position\" dimension"), texts({ "length" }) },
        { QStringLiteral("overall"), "", QStringLiteral("unsupported intent: overall has no \"\" dimension"),
            texts({ "length" }) },
        { QStringLiteral("overall"), "length", QStringLiteral("overall length needs an axis: x, y or z"),
            texts({ "x", "y", "z" }) },
    };
    for (const auto& c : cases) {
        const PlanResult result = runFor(c.feature, c.kind);
        ASSERT_EQ(result.items.size(), 1U);
        expectFailedItem(result.items.front(), c.error, c.candidates);
    }
    // The four runs share one service, so this covers all of them together.
    EXPECT_TRUE(rig.service.records().empty());
}

// Along +Z from z = 0: Ø40 for 30, Ø30 for 40, Ø20 for 20.
struct SteppedShaft : ::testing::Test {
    void SetUp() override
    {
        rig.add(QStringLiteral("S"), test::makeSteppedShaft());
        rig.loaded();
        // Finds the step by its diameter, since the number in its id depends on the recogniser.
        // The loop does not stop at a match, but only one of the three steps has this diameter.
        for (const Feature& feature : rig.cache.featureGraph(rig.model.parts.front()).features) {
            if (feature.kind == FeatureKind::Step
                && std::abs(feature.params.value(QStringLiteral("diameter")).toDouble() - 30.0) < 1e-6)
                middle = feature.id;
        }
        ASSERT_FALSE(middle.isEmpty());
    }

    PlanRig rig;
    QString middle; // the Ø30 step
};

TEST_F(SteppedShaft, StepSizeAndLength)
{
    // arg() replaces both occurrences of %1, so the two intents name the same step.
    const QByteArray json = QStringLiteral(R"({"intents": [{"feature": "%1", "kind": "size"},
        {"feature": "%1", "kind": "length"}]})")
                                .arg(middle)
                                .toUtf8();
    const PlanResult result = rig.run(json.constData());
    ASSERT_TRUE(result.success) << result.items[0].error.toStdString() << result.items[1].error.toStdString();
    const DimensionRecord& size = rig.record(result.items[0].dimensions.front());
    EXPECT_EQ(size.type, DimensionKind::Diameter);
    EXPECT_NEAR(size.modelValue, 30.0, 1e-9);
    EXPECT_EQ(size.intentKey, middle + QStringLiteral("/size"));
    const DimensionRecord& length = rig.record(result.items[1].dimensions.front());
    // The first step ends at z = 30 and this one at z = 70, so its length is 40.
    EXPECT_NEAR(length.modelValue, 40.0, 1e-9);
    EXPECT_EQ(length.distanceAxis, DistanceAxis::Z);
    EXPECT_EQ(length.intentKey, middle + QStringLiteral("/length"));
    // Front comes first among the views that contain the Z direction, so it is taken when the
    // intent names no view.
    EXPECT_EQ(length.placement.viewId, QStringLiteral("front"));
    ASSERT_EQ(length.references.size(), 2U);
    // Both ends are vertices of the part, 40 apart along Z.
    EXPECT_NEAR(std::abs(length.references[1].point.Z() - length.references[0].point.Z()), 40.0, 1e-9);
    // Real vertices are needed because the record refers to its ends by id, here the part id
    // followed by a vertex.
    EXPECT_TRUE(length.references[0].id.startsWith(QLatin1String("S/V")));
    EXPECT_TRUE(length.references[1].id.startsWith(QLatin1String("S/V")));
}

TEST_F(SteppedShaft, StepLengthAlongZTakesFrontAndRefusesTop)
{
    // Top looks along Z, so the 40 long step would be seen end-on. A named view that can't serve
    // is an error; the plan does not quietly switch to front.
    const QByteArray refused
        = QStringLiteral(R"({"intents": [{"feature": "%1", "kind": "length", "view": "top"}]})").arg(middle).toUtf8();
    const PlanResult result = rig.run(refused.constData());
    expectFailedItem(result.items.front(),
        QStringLiteral("view \"top\" cannot show this dimension: its plane does not contain the measured direction"),
        texts({ "front", "right", "back", "left" }));

    const QByteArray accepted
        = QStringLiteral(R"({"intents": [{"feature": "%1", "kind": "length", "view": " Right"}]})")
              .arg(middle)
              .toUtf8();
    // A named view that does serve overrides the default front.
    const PlanResult ok = rig.run(accepted.constData());
    ASSERT_TRUE(ok.success);
    EXPECT_EQ(rig.record(ok.items.front().dimensions.front()).placement.viewId, QStringLiteral("right"));
}

TEST(DimensionPlanRecipes, StepLengthNeedsAGlobalAxis)
{
    // The shaft tilted 0.01 rad about X.
    PlanRig rig;
    // A tilt of 0.01 rad moves the axis by about 0.01 per unit of length. That is already too much
    // for a length recorded along X, Y or Z, which would then measure something other than the
    // true step length.
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 0.01);
    rig.add(QStringLiteral("S"), BRepBuilderAPI_Transform(test::makeSteppedShaft(), tilt).Shape());
    rig.loaded();
    // The diameter does not depend on a global axis, so the second intent still resolves. Each
    // item reports its own outcome even though the failure of the first means nothing is written.
    const PlanResult result = rig.run(R"({"intents": [{"feature": "step-1", "kind": "length"},
        {"feature": "step-1", "kind": "size"}]})");
    expectFailedItem(result.items[0],
        QStringLiteral("step axis is not a global axis; dimension the length manually with measure_distance"));
    EXPECT_TRUE(result.items[1].success) << result.items[1].error.toStdString();
}

TEST(DimensionPlanRecipes, OverallLengthsAreTheExtentsWithOneDecimalAndNoUnit)
{
    PlanRig rig;
    rig.add(QStringLiteral("P"), test::makeBox(100.0, 60.0, 20.0));
    rig.loaded();
    // The current style is set to the opposite of what the recipe should write, so precision 1 and
    // no unit suffix can only come from the recipe.
    DimensionStyle style = rig.service.currentStyle();
    style.precision = 3;
    style.showUnitSuffix = true;
    rig.service.setCurrentStyle(style, false);

    // For the overall feature, "size" is taken as a length, and "zed" is read as z. The keys
    // checked below have the same form in all three cases.
    const PlanResult result = rig.run(R"({"intents": [{"feature": "overall", "kind": "length", "axis": "X"},
        {"feature": "overall", "kind": "size", "axis": "y"}, {"feature": "overall", "kind": "length", "axis": "zed"}]})");
    ASSERT_TRUE(result.success);
    const double expected[] = { 100.0, 60.0, 20.0 };
    const char* keys[] = { "overall/length/x", "overall/length/y", "overall/length/z" };
    // Front looks along Y and so can't hold the second length; the next view in the set, top, can.
    const char* viewIds[] = { "front", "top", "front" }; // the first view whose plane holds the axis
    for (int i = 0; i < 3; ++i) {
        const DimensionRecord& record = rig.record(result.items[static_cast<std::size_t>(i)].dimensions.front());
        EXPECT_NEAR(record.modelValue, expected[i], 1e-9);
        EXPECT_EQ(record.intentKey, QString::fromLatin1(keys[i]));
        EXPECT_EQ(record.precision, 1);
        EXPECT_EQ(record.style.precision, 1);
        EXPECT_FALSE(record.style.showUnitSuffix);
        EXPECT_TRUE(record.placement.hasDirection);
        EXPECT_EQ(record.placement.viewId, QString::fromLatin1(viewIds[i]));
        // Both ends sit on vertices that line up along the measured axis.
        ASSERT_EQ(record.references.size(), 2U);
        // The full distance between the points is compared, not just the difference along the
        // axis. It equals the extent only if the two ends have no sideways offset.
        EXPECT_NEAR(record.references[0].point.Distance(record.references[1].point), expected[i], 1e-9);
    }
}

// A 100 x 60 x 20 block with a 10 x 10 x 10 boss on its top at x 80..90, y
// 20..30: no bottom corner lies under a corner of the boss top, so the
// height's far end is a vertex of the boss top, where its extension line
// starts on a drawing, not a point in the air above the near corner.
TEST(DimensionPlanRecipes, OverallLengthEndsOnTheFarGeometry)
{
    // The block's top is at z = 20 and the boss adds 10, so the height is 30.
    PlanRig rig;
    rig.add(QStringLiteral("P"),
        BRepAlgoAPI_Fuse(
            test::makeBox(100.0, 60.0, 20.0), BRepPrimAPI_MakeBox(gp_Pnt(80, 20, 20), 10.0, 10.0, 10.0).Shape())
            .Shape());
    rig.loaded();
    const PlanResult result = rig.run(R"({"intents": [{"feature": "overall", "kind": "length", "axis": "z"}]})");
    ASSERT_TRUE(result.success) << result.items[0].error.toStdString();
    const DimensionRecord& record = rig.record(result.items[0].dimensions.front());
    EXPECT_NEAR(record.modelValue, 30.0, 1e-9);
    ASSERT_EQ(record.references.size(), 2U);
    // The measured value would be 30 even if this end hung in the air above a block corner, so the
    // point itself has to be checked: at the top of the boss and within its footprint.
    const gp_Pnt far = record.references[1].point;
    EXPECT_NEAR(far.Z(), 30.0, 1e-9);
    EXPECT_GE(far.X(), 80.0 - 1e-9);
    EXPECT_LE(far.X(), 90.0 + 1e-9);
    EXPECT_GE(far.Y(), 20.0 - 1e-9);
    EXPECT_LE(far.Y(), 30.0 + 1e-9);
}

TEST(DimensionPlanRecipes, OverallLengthAlongAFrameAxis)
{
    PlanRig rig;
    rig.add(QStringLiteral("P"), test::makeBox(100.0, 60.0, 20.0));
    rig.loaded();
    // One frame turned 30 degrees about Z and one turned 180 degrees. Reversing both X and Y
    // leaves Z pointing up, so both frames stay right-handed.
    CoordinateSystemRecord turned;
    turned.id = QStringLiteral("cs-turned");
    turned.xDir = gp_Dir(std::cos(M_PI / 6), std::sin(M_PI / 6), 0.0);
    turned.yDir = gp_Dir(-std::sin(M_PI / 6), std::cos(M_PI / 6), 0.0);
    CoordinateSystemRecord flipped;
    flipped.id = QStringLiteral("cs-flipped");
    flipped.xDir = gp_Dir(-1.0, 0.0, 0.0);
    flipped.yDir = gp_Dir(0.0, -1.0, 0.0);
    ASSERT_TRUE(rig.datums->addCoordinateSystem(turned));
    ASSERT_TRUE(rig.datums->addCoordinateSystem(flipped));

    const PlanResult turnedRun
        = rig.run(R"({"intents": [{"feature": "overall", "kind": "length", "axis": "x", "cs": "cs-turned"}]})");
    ASSERT_TRUE(turnedRun.success) << turnedRun.items[0].error.toStdString();
    // Along (cos 30°, sin 30°): from (0, 0) to beyond (100, 60), 100 cos 30° + 60 sin 30°.
    const DimensionRecord along = rig.record(turnedRun.items[0].dimensions.front());
    // The box reaches furthest at its corner (100, 60): 100 × 0.8660 + 60 × 0.5 = 116.603. The
    // record is held as a copy because the next run overwrites it under the same id.
    EXPECT_NEAR(along.modelValue, 100.0 * std::cos(M_PI / 6) + 30.0, 1e-6);
    // The direction is no global axis, so no DistanceAxis value describes it; the record is
    // measured along its placement direction instead.
    EXPECT_TRUE(along.projectedAlongDirection);
    EXPECT_EQ(along.coordinateSystemId, QStringLiteral("cs-turned"));
    EXPECT_NEAR(along.placement.direction.X(), std::cos(M_PI / 6), 1e-9);
    EXPECT_NEAR(along.placement.direction.Y(), 0.5, 1e-9);

    // Against X measures along +X, keyed with the intent's letter: it
    // replaces the record above.
    const PlanResult flippedRun
        = rig.run(R"({"intents": [{"feature": "overall", "kind": "length", "axis": "x", "cs": "cs-flipped"}]})");
    ASSERT_TRUE(flippedRun.success) << flippedRun.items[0].error.toStdString();
    // Records are matched by key, and the key holds only the axis letter, not the frame. Asking
    // for x in another frame therefore updates the record and keeps its id.
    EXPECT_EQ(flippedRun.items[0].dimensions, turnedRun.items[0].dimensions);
    const DimensionRecord& back = rig.record(flippedRun.items[0].dimensions.front());
    EXPECT_NEAR(back.modelValue, 100.0, 1e-9);
    EXPECT_EQ(back.distanceAxis, DistanceAxis::X);
    // The flag from the turned frame must be cleared on the update, or the length along X would
    // still be treated as a projected one.
    EXPECT_FALSE(back.projectedAlongDirection);
    EXPECT_EQ(back.intentKey, QStringLiteral("overall/length/x"));
    EXPECT_EQ(rig.service.records().size(), 1U);
}

// ---------------------------------------------------------------------------
// Resolution of feature, owner, frame and datum.

struct TwoBoxes : ::testing::Test {
    // The two boxes differ in every dimension, so a measured value tells which part was used. With
    // two parts, a bare "overall" names two features.
    void SetUp() override
    {
        rig.add(QStringLiteral("P1"), test::makeBox(100.0, 60.0, 20.0));
        rig.add(QStringLiteral("P2"), BRepPrimAPI_MakeBox(gp_Pnt(200, 0, 0), 40.0, 30.0, 10.0).Shape());
        rig.loaded();
    }

    PlanRig rig;
};

TEST_F(TwoBoxes, FeatureAndOwnerResolution)
{
    // One case per item, in the order checked below. A failing item does not stop the rest, so a
    // single run gives all eight answers.
    const PlanResult result = rig.run(R"({"intents": [
        {"feature": "overall", "kind": "length", "axis": "x"},
        {"feature": "P2/overall", "kind": "length", "axis": "x", "owner": "p2"},
        {"feature": "overall", "kind": "length", "axis": "x", "owner": "P3"},
        {"feature": "step-1", "kind": "size", "owner": "P1"},
        {"feature": "step-1", "kind": "size"},
        {"feature": "", "kind": "size"},
        {"feature": "P1/overall", "kind": "length", "axis": "x"},
        {"feature": "P9/overall", "kind": "length", "axis": "x"}]})");
    ASSERT_EQ(result.items.size(), 8U);
    EXPECT_FALSE(result.success);
    // One entry for each part's feature, without the part id, which is why the same word appears
    // twice. The ambiguous case lists the full ids instead, because there the author has to choose
    // between them.
    const QStringList all = texts({ "overall", "overall" });
    expectFailedItem(result.items[0],
        QStringLiteral("ambiguous feature \"overall\"; use one of: P1/overall, P2/overall"),
        texts({ "P1/overall", "P2/overall" }));
    // Part ids are compared with their case, so owner "p2" contradicts the scope "P2" even though
    // they look alike.
    expectFailedItem(
        result.items[1], QStringLiteral("feature \"P2/overall\" is scoped to part \"P2\" but owner \"p2\" was given"));
    expectFailedItem(result.items[2], QStringLiteral("unknown owner part \"P3\""));
    expectFailedItem(result.items[3], QStringLiteral("feature \"step-1\" does not belong to owner \"P1\""), all);
    expectFailedItem(result.items[4], QStringLiteral("unknown feature \"step-1\""), all);
    expectFailedItem(result.items[5], QStringLiteral("unknown feature \"\""), all);
    EXPECT_TRUE(result.items[6].success);
    EXPECT_EQ(result.items[6].feature, QStringLiteral("P1/overall"));
    // With several parts the key carries the part id, which keeps the lengths of P1 and P2 apart.
    // In the tests with a single part the same key is just "overall/length/x".
    EXPECT_EQ(result.items[6].intentKeys, QStringList { QStringLiteral("P1/overall/length/x") });
    // "P9" is no part: the whole text is the feature id.
    expectFailedItem(result.items[7], QStringLiteral("unknown feature \"P9/overall\""), all);
    // Item 6 resolved, but the others failed, so it was not written either.
    EXPECT_TRUE(rig.service.records().empty());
}

TEST_F(TwoBoxes, FramesAndDatums)
{
    // The owner settles the otherwise ambiguous "overall". The three intents then use the
    // defaults, override only the frame, and override only the datum.
    const PlanResult result = rig.run(R"({"intents": [
        {"feature": "overall", "kind": "length", "axis": "x", "owner": "P2"},
        {"feature": "overall", "kind": "length", "axis": "y", "owner": "P2", "cs": "cs-assembly"},
        {"feature": "overall", "kind": "length", "axis": "z", "owner": "P2", "datum": "datum-assembly-z"}]})");
    ASSERT_TRUE(result.success) << result.items[0].error.toStdString();
    const DimensionRecord& own = rig.record(result.items[0].dimensions.front());
    EXPECT_NEAR(own.modelValue, 40.0, 1e-9);
    EXPECT_EQ(own.ownerPartId, QStringLiteral("P2"));
    EXPECT_EQ(own.coordinateSystemId, QStringLiteral("cs-part-p2"));
    EXPECT_EQ(own.datumId, QStringLiteral("datum-part-p2-a"));
    // Frame and datum are chosen separately: naming the assembly frame leaves the part's own datum
    // in place.
    const DimensionRecord& assembly = rig.record(result.items[1].dimensions.front());
    EXPECT_EQ(assembly.coordinateSystemId, QStringLiteral("cs-assembly"));
    EXPECT_EQ(assembly.datumId, QStringLiteral("datum-part-p2-a"));
    EXPECT_EQ(rig.record(result.items[2].dimensions.front()).datumId, QStringLiteral("datum-assembly-z"));

    // A name that does not exist fails the intent. It must not fall back to the defaults, or the
    // record would be tied to a frame the plan did not ask for.
    const PlanResult unknown = rig.run(R"({"intents": [
        {"feature": "overall", "kind": "length", "axis": "x", "owner": "P1", "cs": "cs-none"},
        {"feature": "overall", "kind": "length", "axis": "x", "owner": "P1", "datum": "datum-none"}]})");
    expectFailedItem(unknown.items[0], QStringLiteral("unknown coordinate system \"cs-none\""));
    expectFailedItem(unknown.items[1], QStringLiteral("unknown datum \"datum-none\""));
}

TEST_F(TwoBoxes, WithoutADatumManagerRecordsCarryNoTags)
{
    // Without a manager the frame and datum step is passed over, so "cs-none", an error in the
    // test above, is not even looked up. The length is still written, but the owner is left blank
    // along with the other tags.
    rig.datums.reset();
    const PlanResult result = rig.run(
        R"({"intents": [{"feature": "overall", "kind": "length", "axis": "x", "owner": "P1", "cs": "cs-none"}]})");
    ASSERT_TRUE(result.success) << result.items[0].error.toStdString();
    const DimensionRecord& record = rig.record(result.items[0].dimensions.front());
    EXPECT_TRUE(record.ownerPartId.isEmpty());
    EXPECT_TRUE(record.coordinateSystemId.isEmpty());
    EXPECT_TRUE(record.datumId.isEmpty());
}

TEST(DimensionPlanResolution, MissingPartFrameAndDatumAreMade)
{
    PlanRig rig;
    rig.add(QStringLiteral("P"), test::makeBox(100.0, 60.0, 20.0));
    // loaded() has not been called, so the manager holds no frames or datums when the plan starts.
    // The plan has to make the part's frame and datum itself before it can tag the record with
    // them.
    const PlanResult result = rig.run(R"({"intents": [{"feature": "overall", "kind": "length", "axis": "x"}]})");
    ASSERT_TRUE(result.success) << result.items[0].error.toStdString();
    EXPECT_TRUE(rig.datums->findCoordinateSystem(QStringLiteral("cs-part-p")));
    EXPECT_TRUE(rig.datums->findDatum(QStringLiteral("datum-part-p-a")));
    EXPECT_EQ(rig.record(result.items[0].dimensions.front()).coordinateSystemId, QStringLiteral("cs-part-p"));
}

// ---------------------------------------------------------------------------
// Writing.

struct PlanWrites : ::testing::Test {
    void SetUp() override
    {
        rig.add(QStringLiteral("P"), test::makeBox(100.0, 60.0, 20.0));
        rig.loaded();
    }

    PlanRig rig;
    // Three intents with three different keys. Items come back in the same order, so index 0 is x
    // (100), 1 is y (60) and 2 is z (20); the tests below rely on that.
    static constexpr const char* kThree = R"({"intents": [{"feature": "overall", "kind": "length", "axis": "x"},
        {"feature": "overall", "kind": "length", "axis": "y"}, {"feature": "overall", "kind": "length", "axis": "z"}]})";
};

TEST_F(PlanWrites, ApplyingAPlanTwiceUpdatesTheSameRecordsAndOneUndoRemovesAPlan)
{
    const PlanResult first = rig.run(kThree);
    ASSERT_TRUE(first.success);
    EXPECT_EQ(rig.service.records().size(), 3U);
    // Three new records but a single undo step, because the plan writes them in one transaction.
    EXPECT_EQ(rig.service.undoDepth(), 1U);

    // A different view direction on the second run shows that it plays no part in matching:
    // records are found by key and keep their ids.
    const PlanResult second = rig.run(kThree, gp_Dir(0.0, 0.0, 1.0));
    ASSERT_TRUE(second.success);
    EXPECT_EQ(rig.service.records().size(), 3U);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(second.items[i].dimensions, first.items[i].dimensions);

    // The first undo takes back only the second plan's updates, so the three records remain. The
    // second takes back their creation.
    EXPECT_TRUE(rig.service.undo());
    EXPECT_EQ(rig.service.records().size(), 3U);
    EXPECT_TRUE(rig.service.undo());
    EXPECT_TRUE(rig.service.records().empty());
}

TEST_F(PlanWrites, TwoIntentsOfOneKeyWriteOneRecord)
{
    // "length" with x and "size" with X both end in the key "overall/length/x". Both items report
    // the same id, and no second record appears beside the first.
    const PlanResult result = rig.run(R"({"intents": [{"feature": "overall", "kind": "length", "axis": "x"},
        {"feature": "overall", "kind": "size", "axis": "X"}]})");
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.items[0].dimensions, result.items[1].dimensions);
    EXPECT_EQ(rig.service.records().size(), 1U);
}

TEST_F(PlanWrites, OneFailingIntentWritesNothing)
{
    // The fourth intent repeats the key of the first, which is no failure. Only the last one is
    // bad: "w" names no axis.
    const PlanResult result = rig.run(R"({"intents": [{"feature": "overall", "kind": "length", "axis": "x"},
        {"feature": "overall", "kind": "length", "axis": "y"}, {"feature": "overall", "kind": "length", "axis": "z"},
        {"feature": "overall", "kind": "size", "axis": "x"}, {"feature": "overall", "kind": "length", "axis": "w"}]})");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(
        result.error, QStringLiteral("plan rejected: one or more intents could not be resolved; nothing was written"));
    ASSERT_EQ(result.items.size(), 5U);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(result.items[i].success);
        // Resolved items keep their keys, showing what would have been written, but the empty list
        // of dimensions makes clear that nothing was.
        EXPECT_EQ(result.items[i].intentKeys.size(), 1);
        EXPECT_TRUE(result.items[i].dimensions.isEmpty());
    }
    EXPECT_FALSE(result.items[4].success);
    EXPECT_TRUE(rig.service.records().empty());
    EXPECT_EQ(rig.service.undoDepth(), 0U);
}

TEST_F(PlanWrites, PinnedRecordsAreKeptAndTheUsersStyleVisibilityAndArrowsSurvive)
{
    const PlanResult first = rig.run(kThree);
    ASSERT_TRUE(first.success);
    DimensionRecord pinned = rig.record(first.items[0].dimensions.front());
    pinned.placement.placementPinned = true;
    // 99 marks the record. If the plan rewrote it, the value would go back to the measured 100.
    pinned.modelValue = 99.0;
    ASSERT_TRUE(rig.service.updateDimension(pinned));
    // The second record gets changes a user could make without pinning it. Precision is stored
    // both on the record and in its style, so the two are set together and checked together.
    DimensionRecord styled = rig.record(first.items[1].dimensions.front());
    styled.styleOverride = true;
    styled.style.precision = 3;
    styled.style.name = QStringLiteral("Custom");
    styled.styleName = QStringLiteral("Custom");
    styled.precision = 3;
    styled.visible = false;
    styled.arrowMode = DimensionArrowMode::External;
    ASSERT_TRUE(rig.service.updateDimension(styled));

    const PlanResult second = rig.run(kThree);
    ASSERT_TRUE(second.success);
    // A pinned record still counts as a success and reports its id; the flag tells the caller that
    // the plan left it alone.
    EXPECT_TRUE(second.items[0].keptPinned);
    EXPECT_EQ(second.items[0].dimensions, first.items[0].dimensions);
    EXPECT_NEAR(rig.record(pinned.id).modelValue, 99.0, 1e-12);
    EXPECT_FALSE(second.items[1].keptPinned);
    // A record that is not pinned is rewritten, yet the style, the visibility and the arrow mode
    // must be carried over from the old one. Without that, precision would drop back to the
    // recipe's 1 and the hidden dimension would show again.
    const DimensionRecord& kept = rig.record(styled.id);
    EXPECT_TRUE(kept.styleOverride);
    EXPECT_EQ(kept.precision, 3);
    EXPECT_EQ(kept.style.precision, 3);
    EXPECT_EQ(kept.styleName, QStringLiteral("Custom"));
    EXPECT_FALSE(kept.visible);
    EXPECT_EQ(kept.arrowMode, DimensionArrowMode::External);
    EXPECT_NEAR(kept.modelValue, 60.0, 1e-9);
    const QJsonObject json = planResultToJson(second);
    const QJsonArray items = json.value(QStringLiteral("items")).toArray();
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("keptPinned")), QJsonValue(true));
    // The key is left out when false, so a reader of the JSON must treat a missing "keptPinned" as
    // false.
    EXPECT_FALSE(items[1].toObject().contains(QStringLiteral("keptPinned")));
}

TEST_F(PlanWrites, AnOpenTransactionIsNotFoldedIntoThePlan)
{
    // The plan needs a transaction of its own. Joining the open one would tie its records to
    // someone else's commit or rollback, so it refuses and writes nothing.
    ASSERT_TRUE(rig.service.beginTransaction());
    const PlanResult result = rig.run(kThree);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, QStringLiteral("Another dimension transaction is active"));
    EXPECT_TRUE(rig.service.records().empty());
    // The refusal must leave the transaction open, since it belongs to the caller.
    EXPECT_TRUE(rig.service.inTransaction());
}

TEST(DimensionPlanWrites, ARejectedPlanLeavesTheHostsViewsAsTheyWere)
{
    PlanRig rig;
    rig.add(QStringLiteral("P"), test::makeChamferedBlock());
    rig.loaded();
    QString chamfer;
    // Keeps the last matching face. Any of them will do, because the direction is checked below
    // without its sign.
    for (const FaceRecord& face : rig.model.parts.front().faces) {
        if (face.surfaceKind == SurfaceKind::Plane
            && std::abs(std::abs(face.axisDirection.Y()) - std::sqrt(0.5)) < 1e-6)
            chamfer = QStringLiteral("F%1").arg(face.index);
    }
    ASSERT_FALSE(chamfer.isEmpty());
    // The first intent needs a new auxiliary view and resolves; the second fails for want of an
    // axis. By then the view has been chosen, so the plan must not have put it into the host's set
    // yet.
    const QByteArray rejected = QStringLiteral(R"({"intents": [
        {"feature": "overall", "kind": "length", "axis": "x", "view": "face:%1"},
        {"feature": "overall", "kind": "length"}]})")
                                    .arg(chamfer)
                                    .toUtf8();
    EXPECT_FALSE(rig.run(rejected.constData()).success);
    EXPECT_EQ(rig.views.views.size(), 6U);
    // The counter has to be unchanged as well as the list. Otherwise the accepted plan below would
    // name its view aux-2 and leave a gap.
    EXPECT_EQ(rig.views.auxCounter, 0);

    const QByteArray accepted = QStringLiteral(R"({"intents": [
        {"feature": "overall", "kind": "length", "axis": "x", "view": "face:%1"}]})")
                                    .arg(chamfer)
                                    .toUtf8();
    const PlanResult result = rig.run(accepted.constData());
    ASSERT_TRUE(result.success) << result.items[0].error.toStdString();
    const DimensionRecord& record = rig.record(result.items[0].dimensions.front());
    EXPECT_EQ(record.placement.viewId, QStringLiteral("aux-1"));
    // The id names the host's view along the chamfer's normal.
    const DrawingView* aux = rig.views.findView(QStringLiteral("aux-1"));
    ASSERT_NE(aux, nullptr);
    EXPECT_NEAR(std::abs(aux->direction().Y()), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(record.modelValue, 50.0, 1e-9);
}

// 80 x 40 x 10 plate with two through holes Ø6 at (20, 20) and (60, 20).
TEST(DimensionPlanWrites, AHoleCountStaysOnTheWrittenRecord)
{
    PlanRig rig;
    TopoDS_Shape plate = test::makeBox(80.0, 40.0, 10.0);
    // Both holes start at z = -1, below the plate, so they cut cleanly through its underside.
    // Equal diameter and direction put them in one group.
    plate = test::drilled(plate, gp_Pnt(20, 20, -1), gp_Dir(0, 0, 1), 6.0, 12.0);
    plate = test::drilled(plate, gp_Pnt(60, 20, -1), gp_Dir(0, 0, 1), 6.0, 12.0);
    rig.add(QStringLiteral("P"), plate);
    rig.loaded();
    const QString group = rig.holeGroup(6.0);
    const QByteArray json = QStringLiteral(R"({"intents": [{"feature": "%1", "kind": "size"}]})").arg(group).toUtf8();
    // The first pass creates the record, the second updates it. The count has to survive the
    // update, where the old record's style is carried over.
    for (int run = 0; run < 2; ++run) {
        const PlanResult result = rig.run(json.constData());
        ASSERT_TRUE(result.success) << result.items[0].error.toStdString();
        const DimensionRecord& record = rig.record(result.items[0].dimensions.front());
        // The count of 2 is stored in the style, so the record needs a style of its own and is
        // marked as custom. A group with a single hole has no override.
        EXPECT_TRUE(record.styleOverride);
        EXPECT_EQ(record.style.quantity, 2);
        EXPECT_EQ(record.styleName, QStringLiteral("Custom"));
        EXPECT_NEAR(record.modelValue, 6.0, 1e-9);
    }
    EXPECT_EQ(rig.service.records().size(), 1U);
}

} // namespace
