/*
 * Runs the recogniser twice over every real STEP file and requires the same result both times, a
 * known archetype and "overall" as the last feature. Both runs use one indexed part, so a
 * difference can only come from recognition itself. The graphs are compared as text, which makes a
 * mismatch readable in the test output.
 */
#include "recognition/features/FeatureRecognition.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <iostream>
#include <map>

using namespace velto;

namespace {

// Everything a caller can see of a graph, as one text.
QString graphText(const FeatureGraph& graph)
{
    QString text = graph.archetype + (graph.hasAxis ? QStringLiteral(" axis\n") : QStringLiteral("\n"));
    for (const Feature& f : graph.features) {
        // Ids are joined in their stored order, so a mere reordering also counts as a difference.
        // QJsonObject keeps its keys sorted, so the order of insertion does not.
        text += f.id + QLatin1Char(' ') + f.faces.join(QLatin1Char(',')) + QLatin1Char(' ')
            + f.edges.join(QLatin1Char(',')) + QLatin1Char(' ')
            + QString::fromUtf8(QJsonDocument(f.params).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
    }
    for (const FeatureRelation& r : graph.relations)
        text += r.from + QLatin1Char(' ') + r.kind + QLatin1Char(' ') + r.to + QLatin1Char('\n');
    return text;
}

} // namespace

TEST(FeatureRecognitionRealFiles, EveryFileRecognisedTheSameTwice)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok()) << file->read.error.toStdString();
        const PartIndex& part = file->wholePart();
        FeatureGraph first;
        ASSERT_NO_THROW(first = recognizeFeatures(part));
        const FeatureGraph second = recognizeFeatures(part);
        EXPECT_EQ(graphText(first), graphText(second));
        EXPECT_NE(first.archetype, "unknown");
        // Must stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(first.features.empty());
        EXPECT_EQ(first.features.back().id, "overall");

        // An ordered map, so the summary lists the kinds in the same order on each run.
        std::map<QString, int> counts;
        for (const Feature& f : first.features)
            ++counts[featureKindKey(f.kind)];
        std::cout << file->name.toStdString() << ": " << first.archetype.toStdString();
        for (const auto& [kind, count] : counts)
            std::cout << ' ' << kind.toStdString() << '=' << count;
        std::cout << '\n';
    }
}
