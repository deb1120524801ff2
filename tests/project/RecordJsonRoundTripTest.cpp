/*
 * Sends each sample record through its JSON writer, through text and back through the reader, then
 * compares what came back with the sample. The samples come from RecordSamples and the record
 * comparisons from RecordEquality, so a field is truly covered only where a sample gives it a
 * value unlike its default and the comparison looks at it. Records are tried one at a time here;
 * no project file is written.
 */
#include "core/PartIndex.h"
#include "project/DatumRecordJson.h"
#include "project/DimensionRecordJson.h"
#include "project/DimensionStyleJson.h"
#include "project/SurfaceRoughnessJson.h"
#include "tests/project/RecordEquality.h"
#include "tests/project/RecordSamples.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::test;

namespace {

// Through the text form, as a project file holds it.
QJsonObject throughText(const QJsonObject& object)
{
    // The text step matters: numbers are printed and parsed again and strings are escaped, which
    // handing the object straight to the reader would skip. Text that fails to parse gives an
    // empty object, so the reader then sees no members.
    return QJsonDocument::fromJson(QJsonDocument(object).toJson(QJsonDocument::Indented)).object();
}

} // namespace

TEST(RecordJsonRoundTrip, EveryDimensionKindAndField)
{
    const ModelIndex empty;
    for (const DimensionRecord& record : sampleDimensions()) {
        // Declared inside the loop so that each record starts from defaults; a value left from the
        // previous sample could hide a member the reader missed.
        DimensionRecord read;
        QString error;
        // A record the reader refuses ends the test here, while a mere difference below lets the
        // remaining samples run.
        ASSERT_TRUE(dimensionFromJson(throughText(dimensionToJson(record, empty)), read, error))
            << dimensionKindId(record.type).toStdString() << ": " << error.toStdString();
        EXPECT_TRUE(sameDimension(record, read)) << dimensionKindId(record.type).toStdString();
    }
}

TEST(RecordJsonRoundTrip, StyleWithEveryFieldChanged)
{
    const DimensionStyle style = unusualStyle();
    DimensionStyle read;
    QString error;
    ASSERT_TRUE(dimensionStyleFromJson(throughText(dimensionStyleToJson(style)), read, error)) << error.toStdString();
    EXPECT_EQ(read, style) << QJsonDocument(dimensionStyleToJson(read)).toJson().toStdString();
    // Pins the number of members written. A member added to the writer fails here until the count
    // is raised, which is the moment to give unusualStyle a value for it too.
    EXPECT_EQ(dimensionStyleToJson(style).size(), 43);
}

TEST(RecordJsonRoundTrip, RoughnessRecords)
{
    const ModelIndex empty;
    for (const SurfaceRoughnessRecord& record : sampleRoughness()) {
        SurfaceRoughnessRecord read;
        QString error;
        ASSERT_TRUE(surfaceRoughnessFromJson(throughText(surfaceRoughnessToJson(record, empty)), read, &error))
            << error.toStdString();
        EXPECT_TRUE(sameRoughness(record, read)) << record.id.toStdString();
    }
}

TEST(RecordJsonRoundTrip, CoordinateSystemsDatumsRelationsAndOverrides)
{
    QString error;
    for (const CoordinateSystemRecord& record : sampleCoordinateSystems()) {
        CoordinateSystemRecord read;
        ASSERT_TRUE(coordinateSystemFromJson(throughText(coordinateSystemToJson(record)), read, &error));
        EXPECT_TRUE(sameCoordinateSystem(record, read)) << record.id.toStdString();
    }
    for (const DatumRecord& record : sampleDatums()) {
        DatumRecord read;
        ASSERT_TRUE(datumFromJson(throughText(datumToJson(record)), read, &error));
        EXPECT_TRUE(sameDatum(record, read)) << record.id.toStdString();
    }
    for (const AssemblyPartRelation& record : sampleRelations()) {
        AssemblyPartRelation read;
        ASSERT_TRUE(assemblyPartRelationFromJson(throughText(assemblyPartRelationToJson(record)), read, &error));
        EXPECT_TRUE(sameRelation(record, read));
    }
    for (const HoleDatumOverride& record : sampleOverrides()) {
        HoleDatumOverride read;
        ASSERT_TRUE(holeDatumOverrideFromJson(throughText(holeDatumOverrideToJson(record)), read, &error));
        EXPECT_TRUE(sameOverride(record, read));
    }
}
