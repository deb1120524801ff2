/*
 * Checks the text that dimensionsToCsv and dimensionsToJson make from a vector of records. The
 * first three tests compare csvQuote and both exports with literals written by hand, which pins
 * column order, quoting, key order and indentation down to the byte. The last test writes both
 * exports to temporary files and lets a Python script parse them, compare them field by field and
 * send the CSV rows back as JSON on standard output. The small helpers build the records, and one
 * progressive group member runs through both hand-written comparisons and the Python test. That
 * last test needs an interpreter at /usr/bin/python3.
 */
#include "core/DimensionListExport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace velto;

namespace {

// Sets the id and leaves the other fields at their defaults, since the id is the part of a
// reference that the expected exports show.
GeometryReference ref(const QString& id)
{
    GeometryReference reference;
    reference.id = id;
    return reference;
}

// The model value is negative on purpose: a member of a progressive group is expected to export
// its magnitude, so -12.5 comes out as 12.5 in both the value and the formatted text. The second
// reference id holds colons and a slash, which must pass through the join with "|" unchanged.
DimensionRecord progressiveMember()
{
    DimensionRecord record;
    record.id = QStringLiteral("p1");
    record.type = DimensionKind::PointDistance;
    record.modelValue = -12.5;
    record.groupId = QStringLiteral("g1");
    record.groupType = DimensionGroupType::Progressive;
    record.groupOrder = 2;
    record.references = { ref(QStringLiteral("V1")), ref(QStringLiteral("0:1:1:2/V7")) };
    return record;
}

// Opens without the text flag, so line ends are written as they are and the "\r\n" inside a record
// reaches Python untouched. The file closes when the function returns, which puts the data on disk
// before the script is started. Writing zero bytes counts as success; a negative result means the
// write failed.
bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// Reads the CSV with Python's csv module and the JSON with its json module,
// checks that both hold the same records (values to the CSV's 15 significant
// digits), and prints the CSV rows as JSON.
const char* kReadBack = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    reader = csv.reader(f)
    header = next(reader)
    rows = [dict(zip(header, row)) for row in reader]
with open(sys.argv[2], encoding='utf-8') as f:
    doc = json.load(f)
dims = doc['dimensions']
same = doc['format'] == 'Velto-dimensions' and len(rows) == len(dims)
for row, d in zip(rows, dims):
    refs = row['references'].split('|') if row['references'] else []
    same = same and row['id'] == d['id'] and row['type'] == d['type'] \
        and float(row['value']) == float('%.15g' % d['value']) and row['unit'] == d['unit'] \
        and row['formatted'] == d['formatted'] and row['state'] == d['state'] \
        and row['group_id'] == d['groupId'] and row['group_type'] == d['groupType'] \
        and int(row['group_order']) == d['groupOrder'] and refs == d['references']
print(json.dumps({'header': header, 'same': same, 'rows': rows}))
)";

} // namespace

// Quotes are added even around an empty string, and each inner quote is doubled, so a"b" becomes
// "a""b""". Commas and newlines need no change once they stand inside the quotes.
TEST(DimensionListExport, CsvQuoteAlwaysQuotesAndDoublesQuotes)
{
    EXPECT_EQ(csvQuote(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(csvQuote(QStringLiteral("a\"b\"")), QStringLiteral("\"a\"\"b\"\"\""));
    EXPECT_EQ(csvQuote(QStringLiteral("x,y\nz")), QStringLiteral("\"x,y\nz\""));
}

TEST(DimensionListExport, CsvLinesByHand)
{
    // An empty list still gives the header line with its newline, so a reader can count on finding
    // the columns.
    EXPECT_EQ(dimensionsToCsv({}),
        QStringLiteral("id,type,value,unit,formatted,state,group_id,group_type,group_order,references\n"));

    DimensionRecord plain;
    plain.id = QStringLiteral("a\"1");
    plain.type = DimensionKind::EdgeLength;
    // The sum is 0.30000000000000004 as a double. The CSV is expected to show 0.3, because 15
    // significant digits round the error away.
    plain.modelValue = 0.1 + 0.2;
    plain.state = DimensionState::Dangling;
    plain.references = { ref(QStringLiteral("E3")) };
    // Each record starts as a copy of the one before, so the edge length type carries through to
    // the last row and the cleared references stay cleared in it.
    DimensionRecord negative = plain;
    negative.id = QStringLiteral("n");
    negative.modelValue = -12.5;
    // A state outside the named ones used here must still give a word in the state column, and
    // "invalid" is the one expected.
    negative.state = static_cast<DimensionState>(7);
    negative.references.clear();
    DimensionRecord huge = negative;
    huge.id = QStringLiteral("h");
    // Large enough to part the two number columns: the value turns to exponent form, 1.5e+20,
    // while the formatted text keeps all its digits.
    huge.modelValue = 1.5e20;
    huge.state = DimensionState::Valid;

    // Text columns are quoted even when empty, while value and group_order stay bare numbers. A
    // record without a group shows "none" and -1. The ungrouped -12.5 keeps its sign here, unlike
    // the progressive member in the row above it.
    EXPECT_EQ(dimensionsToCsv({ plain, progressiveMember(), negative, huge }),
        QStringLiteral("id,type,value,unit,formatted,state,group_id,group_type,group_order,references\n"
                       "\"a\"\"1\",\"edge_length\",0.3,\"mm\",\"0.3\",\"dangling\",\"\",\"none\",-1,\"E3\"\n"
                       "\"p1\",\"point_distance\",12.5,\"mm\",\"12.5\",\"valid\",\"g1\",\"progressive\",2,"
                       "\"V1|0:1:1:2/V7\"\n"
                       "\"n\",\"edge_length\",-12.5,\"mm\",\"-12.5\",\"invalid\",\"\",\"none\",-1,\"\"\n"
                       "\"h\",\"edge_length\",1.5e+20,\"mm\",\"150000000000000000000\",\"valid\",\"\",\"none\",-1,"
                       "\"\"\n"));
}

// The comparison is on the whole text, so it also fixes the layout: four spaces per level, keys in
// alphabetical order as QJsonObject keeps them, and a newline at the end.
TEST(DimensionListExport, JsonDocumentByHand)
{
    // With no records the array is still present, and its brackets stand on separate lines.
    EXPECT_EQ(dimensionsToJson({}),
        QStringLiteral("{\n    \"dimensions\": [\n    ],\n    \"format\": \"Velto-dimensions\"\n}\n"));
    // The value is a JSON number and the references are an array, where the CSV joins them into
    // one field. The sign is dropped here as well.
    EXPECT_EQ(dimensionsToJson({ progressiveMember() }),
        QStringLiteral("{\n"
                       "    \"dimensions\": [\n"
                       "        {\n"
                       "            \"formatted\": \"12.5\",\n"
                       "            \"groupId\": \"g1\",\n"
                       "            \"groupOrder\": 2,\n"
                       "            \"groupType\": \"progressive\",\n"
                       "            \"id\": \"p1\",\n"
                       "            \"references\": [\n"
                       "                \"V1\",\n"
                       "                \"0:1:1:2/V7\"\n"
                       "            ],\n"
                       "            \"state\": \"valid\",\n"
                       "            \"type\": \"point_distance\",\n"
                       "            \"unit\": \"mm\",\n"
                       "            \"value\": 12.5\n"
                       "        }\n"
                       "    ],\n"
                       "    \"format\": \"Velto-dimensions\"\n"
                       "}\n"));
}

// Proves the exports against independent parsers, so an escaping error shows up even if the
// hand-written literals were to share it.
TEST(DimensionListExport, PythonReadsTheSameRecordsFromCsvAndJson)
{
    DimensionRecord hostile;
    // The id, override, lower text and group id together hold what a CSV field can trip over:
    // commas, quotes, both kinds of line break, a leading equals sign and a letter outside ASCII.
    hostile.id = QStringLiteral("=cmd|' /C calc'!A0,\"quoted\"");
    hostile.type = DimensionKind::Leader;
    hostile.modelValue = 0.0;
    hostile.style.valueOverride = QStringLiteral("=SUM(A1:A2), \"wide\" Ø");
    hostile.style.belowText = QStringLiteral("second, line\r\nthird");
    hostile.groupId = QStringLiteral("g,\"1\"\n");
    hostile.references = { ref(QStringLiteral("F1")) };
    // Has neither references nor a group. Its references field is an empty string, which the
    // script must turn into an empty list itself, because splitting an empty string in Python
    // gives a list with one empty item.
    DimensionRecord empty;
    empty.id = QStringLiteral("e");
    empty.type = DimensionKind::Angle;
    empty.modelUnit = QStringLiteral("deg");
    // Carries more digits than the CSV keeps, so the script rounds the JSON value to 15
    // significant digits before it compares the two.
    empty.modelValue = -0.000123456789012345678;
    empty.groupOrder = -1;
    const std::vector<DimensionRecord> records { hostile, progressiveMember(), empty };

    const QString csvPath = test::tempPath(QStringLiteral("dims.csv"));
    const QString jsonPath = test::tempPath(QStringLiteral("dims.json"));
    ASSERT_TRUE(writeFile(csvPath, dimensionsToCsv(records)));
    ASSERT_TRUE(writeFile(jsonPath, dimensionsToJson(records)));

    QProcess python;
    // The arguments go straight to the interpreter without a shell, so neither the script nor the
    // paths need quoting.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QString::fromLatin1(kReadBack), csvPath, jsonPath });
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Python's json.dumps escapes characters outside ASCII, so the output reads the same whatever
    // encoding the child process uses for its output.
    const QJsonObject out = QJsonDocument::fromJson(python.readAllStandardOutput()).object();

    EXPECT_EQ(out.value(QStringLiteral("header")).toVariant().toStringList(),
        QStringList({ QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("value"), QStringLiteral("unit"),
            QStringLiteral("formatted"), QStringLiteral("state"), QStringLiteral("group_id"),
            QStringLiteral("group_type"), QStringLiteral("group_order"), QStringLiteral("references") }));
    // This flag shows that the two files agree with each other. The checks after it compare with
    // the source records, since both files could agree on a wrong value.
    EXPECT_TRUE(out.value(QStringLiteral("same")).toBool());
    const QJsonArray rows = out.value(QStringLiteral("rows")).toArray();
    // Stops the test here if a row is missing or extra, before the rows are indexed.
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), hostile.id);
    // The override replaces the number in the formatted text, and the lower text follows after a
    // single newline with its own "\r\n" kept.
    EXPECT_EQ(first.value(QStringLiteral("formatted")).toString(),
        QStringLiteral("=SUM(A1:A2), \"wide\" Ø\nsecond, line\r\nthird"));
    EXPECT_EQ(first.value(QStringLiteral("group_id")).toString(), hostile.groupId);
    EXPECT_EQ(first.value(QStringLiteral("type")).toString(), QStringLiteral("leader"));
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("references")).toString(), QStringLiteral("V1|0:1:1:2/V7"));
    EXPECT_EQ(rows[2].toObject().value(QStringLiteral("value")).toString(), QStringLiteral("-0.000123456789012346"));
}
