#include "recognition/cache/FeatureCache.h"

#include "core/PartIndex.h"
#include "recognition/ModelDescriptionJson.h"
#include "recognition/features/FeatureRecognition.h"
#include "recognition/holes/HoleRecognition.h"

#include "tests/support/ShapeFixtures.h"

#include <Standard_ConstructionError.hxx>
#include <Standard_NullObject.hxx>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace velto;

namespace {

PartIndex partOf(const QString& id, const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(id, id, shape);
    return model.parts.front();
}

// Everything a graph says, as one text to compare.
QString graphText(const FeatureGraph& graph)
{
    QString text = graph.archetype + QLatin1Char('|');
    for (const Feature& feature : graph.features) {
        text += feature.id + QLatin1Char(' ') + feature.faces.join(QLatin1Char(','))
            + QString::fromUtf8(QJsonDocument(feature.params).toJson(QJsonDocument::Compact)) + QLatin1Char('|');
    }
    for (const FeatureRelation& relation : graph.relations)
        text += relation.from + relation.kind + relation.to + QLatin1Char('|');
    return text;
}

// "overall" carries the extents: the box and the shaft tell themselves apart.
QString overallOf(const FeatureGraph& graph)
{
    for (const Feature& feature : graph.features) {
        if (feature.kind == FeatureKind::Overall)
            return QString::fromUtf8(QJsonDocument(feature.params).toJson(QJsonDocument::Compact));
    }
    return {};
}

} // namespace

// The key is the part id alone: a part of a cached id answers the cached
// graph whatever its shape, which shows that no recogniser ran. Only a clear
// or a rebuild lets the new shape through.
TEST(FeatureCache, AnswersByPartIdUntilClearedOrRebuilt)
{
    const PartIndex box = partOf(QStringLiteral("a"), test::makeBox(10, 20, 30));
    const PartIndex shaftNamedA = partOf(QStringLiteral("a"), test::makeSteppedShaft());
    const QString boxGraph = graphText(recognizeFeatures(box));
    const QString shaftGraph = graphText(recognizeFeatures(shaftNamedA));
    ASSERT_NE(boxGraph, shaftGraph);

    ModelIndex model;
    model.parts.push_back(box);
    FeatureCache cache;
    cache.rebuild(model);
    EXPECT_EQ(graphText(cache.featureGraph(box)), boxGraph);
    EXPECT_EQ(graphText(cache.featureGraph(shaftNamedA)), boxGraph);
    EXPECT_TRUE(cache.holes(shaftNamedA).holes.empty()); // the box's: no holes

    cache.clear();
    EXPECT_EQ(graphText(cache.featureGraph(shaftNamedA)), shaftGraph);
    EXPECT_EQ(graphText(cache.featureGraph(box)), shaftGraph);

    cache.rebuild(ModelIndex {});
    EXPECT_EQ(graphText(cache.featureGraph(box)), boxGraph);
}

TEST(FeatureCache, MissesAreStoredAndStayWhereTheyAre)
{
    FeatureCache cache;
    const PartIndex holed = partOf(QStringLiteral("h"), test::makeBoxWithHoles());
    const FeatureGraph& graph = cache.featureGraph(holed);
    const RecognizedHoles& holes = cache.holes(holed);
    ASSERT_EQ(holes.holes.size(), 2u); // through 10 and blind 8
    const QString before = graphText(graph);

    // Many later insertions: references taken earlier still read the same
    // entries (the sanitizer build would catch a moved one).
    for (int i = 0; i < 40; ++i) {
        const PartIndex other = partOf(QStringLiteral("p%1").arg(i), test::makeBox(1 + i, 2, 3));
        cache.featureGraph(other);
        cache.holes(other);
    }
    EXPECT_EQ(&cache.featureGraph(holed), &graph);
    EXPECT_EQ(&cache.holes(holed), &holes);
    EXPECT_EQ(graphText(graph), before);
    EXPECT_EQ(holes.holes.size(), 2u);
    EXPECT_NEAR(holes.holes[0].diameter + holes.holes[1].diameter, 18.0, 1e-6);
}

TEST(FeatureCache, IdsDifferingInCaseAndRepeatedIds)
{
    ModelIndex model;
    model.addPart(QStringLiteral("Part"), QStringLiteral("box"), test::makeBox(10, 20, 30));
    model.addPart(QStringLiteral("part"), QStringLiteral("shaft"), test::makeSteppedShaft());
    FeatureCache cache;
    cache.rebuild(model);
    EXPECT_EQ(cache.featureGraph(model.parts[0]).archetype, recognizeFeatures(model.parts[0]).archetype);
    EXPECT_EQ(cache.featureGraph(model.parts[1]).archetype, QStringLiteral("turned-shaft"));
    EXPECT_NE(overallOf(cache.featureGraph(model.parts[0])), overallOf(cache.featureGraph(model.parts[1])));

    // Of two parts with one id the later one is kept.
    model.addPart(QStringLiteral("Part"), QStringLiteral("holed"), test::makeBoxWithHoles());
    cache.rebuild(model);
    EXPECT_EQ(cache.holes(model.parts[0]).holes.size(), 2u);
    EXPECT_EQ(graphText(cache.featureGraph(model.parts[0])), graphText(recognizeFeatures(model.parts[2])));
}

// Recognisers that throw for part "b", as the kernel may on a broken face:
// that part gets the default results and a reason, the others are
// recognised as usual and the cache keeps answering.
TEST(FeatureCache, RecognitionThatThrowsGivesNoFeaturesAndAReason)
{
    const FeatureCache::FeatureRecogniser features = [](const PartIndex& part) {
        if (part.id == QLatin1String("b"))
            throw Standard_ConstructionError("gp_Dir() - input vector has zero norm");
        return recognizeFeatures(part);
    };
    const FeatureCache::HoleRecogniser holes
        = [](const PartIndex&) -> RecognizedHoles { throw Standard_NullObject(); };
    ModelIndex model;
    model.addPart(QStringLiteral("b"), QStringLiteral("broken"), test::makeBoxWithHoles());
    model.addPart(QStringLiteral("f"), QStringLiteral("fine"), test::makeBox(10, 20, 30));
    FeatureCache cache(features, holes);
    cache.rebuild(model);

    const FeatureGraph& graph = cache.featureGraph(model.parts[0]);
    EXPECT_EQ(graph.archetype, QStringLiteral("unknown"));
    EXPECT_TRUE(graph.features.empty());
    EXPECT_EQ(cache.featureGraphFailure(QStringLiteral("b")),
        QStringLiteral("feature recognition failed: gp_Dir() - input vector has zero norm"));
    // A kernel exception without a message is named by its type.
    EXPECT_EQ(cache.holesFailure(QStringLiteral("b")), QStringLiteral("hole recognition failed: Standard_NullObject"));
    EXPECT_TRUE(cache.holes(model.parts[0]).holes.empty());
    // The description says why the part shows no features.
    const QJsonObject described = QJsonDocument::fromJson(describeFeaturesJson(model, "b", &cache).toUtf8())
                                      .object()["parts"]
                                      .toArray()
                                      .at(0)
                                      .toObject();
    EXPECT_EQ(described["recognitionError"].toString(), cache.featureGraphFailure(QStringLiteral("b")));
    EXPECT_EQ(described["features"].toArray().size(), 0);

    EXPECT_EQ(graphText(cache.featureGraph(model.parts[1])), graphText(recognizeFeatures(model.parts[1])));
    EXPECT_TRUE(cache.featureGraphFailure(QStringLiteral("f")).isEmpty());
    EXPECT_TRUE(cache.featureGraphFailure(QStringLiteral("not cached")).isEmpty());

    QString failure = QStringLiteral("stale");
    recognizeFeaturesCatching(model.parts[1], failure);
    EXPECT_TRUE(failure.isEmpty());
    recognizeFeaturesCatching(model.parts[0], failure, features);
    EXPECT_FALSE(failure.isEmpty());
}
