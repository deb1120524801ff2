#include "sheet/frames/DxfFrameTemplateReader.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QLineF>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace velto {
namespace {

// Writes an R2000 file with ezdxf, the way another CAD program would; the
// body sees `doc` and `msp`.
void writeWithEzdxf(const QString& path, const QString& body)
{
    const QString script = QStringLiteral("import ezdxf, math\n"
                                          "doc = ezdxf.new('R2000')\n"
                                          "msp = doc.modelspace()\n%1\n"
                                          "doc.saveas(r'''%2''')\n")
                               .arg(body, path);
    QProcess python;
    python.start("/usr/bin/python3", { "-c", script });
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

DxfFrameReadResult read(const QString& path, DxfFrameReadOptions options = {})
{
    DxfFrameReadResult result;
    QString error;
    EXPECT_TRUE(readDxfFrameTemplate(path, options, result, error)) << error.toStdString();
    return result;
}

void expectNear(const QPointF& actual, const QPointF& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

TEST(DxfFrameReader, StretchesOntoThePaperWithYFlipped)
{
    const QString path = test::tempPath("frame.dxf");
    writeWithEzdxf(path,
        "msp.add_line((0, 297), (420, 0), dxfattribs={'layer': 'FRAME'})\n"
        "msp.add_circle((100, 100), 10)\n");
    DxfFrameReadOptions options;
    options.targetRect = QRectF(0, 0, 420, 297);
    options.source = "frame-template";
    options.groupId = "frame-template:a3";
    const DxfFrameReadResult same = read(path, options);
    ASSERT_EQ(same.entities.size(), 2u);
    const SketchEntity& line = same.entities[0];
    expectNear(line.a, { 0, 0 });
    expectNear(line.b, { 420, 297 });
    EXPECT_EQ(line.layerName, "FRAME");
    EXPECT_EQ(line.groupId, "frame-template:a3");
    EXPECT_EQ(line.source, "frame-template");
    EXPECT_TRUE(line.locked);
    EXPECT_EQ(line.sourcePath, path);
    EXPECT_EQ(same.lineCount, 1);
    EXPECT_EQ(same.circleCount, 1);
    EXPECT_EQ(same.sourceBounds, QRectF(0, 0, 420, 297));
    EXPECT_TRUE(same.messages.isEmpty());

    options.targetRect = QRectF(0, 0, 297, 420);
    const DxfFrameReadResult portrait = read(path, options);
    EXPECT_NEAR(portrait.entities[1].radius, 10 * (297.0 / 420 + 420.0 / 297) / 2, 1e-9);
    EXPECT_EQ(portrait.messages, QStringList({ "DXF bounds do not match the target paper aspect ratio" }));
    expectNear(portrait.entities[1].a, { 100 * 297.0 / 420, 420 - 100 * 420.0 / 297 });

    // Flip only, and centre without scaling.
    options.fitMode = 1;
    expectNear(read(path, options).entities[0].a, { 0, 420 - 297 });
    options.fitMode = 3;
    options.targetRect = QRectF(0, 0, 520, 397);
    expectNear(read(path, options).entities[0].a, { 50, 50 });
}

TEST(DxfFrameReader, ArcSegmentCountsFollowTheTolerance)
{
    struct Case {
        double radius;
        double a0;
        double a1;
        std::size_t segments;
    };
    const Case cases[] = {
        { 100, 0, M_PI / 2, 12 },
        { 0.01, 0, M_PI / 2, 4 },
        { 10000, 0, 2 * M_PI, 96 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(arcPoints({ 0, 0 }, c.radius, c.a0, c.a1, 0.25).size(), c.segments + 1);
    }
    // 350 to 10 degrees sweeps 20 degrees through 0.
    const std::vector<QPointF> wrap = arcPoints({ 0, 0 }, 10, 350 * M_PI / 180, 10 * M_PI / 180, 0.25);
    ASSERT_EQ(wrap.size(), 5u);
    expectNear(wrap[2], { 10, 0 });
    EXPECT_TRUE(arcPoints({ 0, 0 }, 0.0, 0, 1, 0.25).empty());
    // A far-off end angle ends at once.
    const std::size_t far = arcPoints({ 0, 0 }, 1, 0, -1e300, 0.25).size();
    EXPECT_GE(far, 5u);
    EXPECT_LE(far, 97u);
}

TEST(DxfFrameReader, BulgesAreHalfCirclesOnTheirSide)
{
    const std::vector<QPointF> left = bulgePoints({ 0, 0 }, { 2, 0 }, 1.0, 0.25);
    ASSERT_GE(left.size(), 5u);
    expectNear(left.front(), { 0, 0 });
    expectNear(left.back(), { 2, 0 });
    expectNear(left[left.size() / 2], { 1, -1 });
    const std::vector<QPointF> right = bulgePoints({ 0, 0 }, { 2, 0 }, -1.0, 0.25);
    expectNear(right.front(), { 2, 0 });
    expectNear(right.back(), { 0, 0 });
    expectNear(right[right.size() / 2], { 1, 1 });
}

TEST(DxfFrameReader, PolylinesTextsAndSkippedEntities)
{
    const QString path = test::tempPath("mixed.dxf");
    writeWithEzdxf(path,
        "msp.add_lwpolyline([(0, 0), (10, 0), (10, 10)], close=True)\n"
        "msp.add_lwpolyline([(20, 0), (30, 0), (30, 10)])\n"
        "msp.add_lwpolyline([(40, 0, 0, 0, 1), (42, 0)], format='xyseb')\n"
        "msp.add_polyline2d([(50, 0), (60, 0), (60, 5)])\n"
        "msp.add_text('NO HEIGHT', dxfattribs={'insert': (0, 20)}).dxf.unprotected_set('height', 0)\n"
        "msp.add_text('SCALED', dxfattribs={'height': 2.5, 'insert': (0, 30)})\n"
        "msp.add_mtext('LINE 1\\\\PLINE {\\\\fArial;2}', dxfattribs={'char_height': 3, 'insert': (0, 50)})\n"
        "msp.add_ellipse((0, 0), (5, 0), 0.5)\n"
        "msp.add_spline([(0, 0), (1, 1), (2, 0), (3, 1)])\n"
        "msp.add_point((1, 1))\n");
    DxfFrameReadOptions options;
    options.fitMode = 1;
    options.unitScale = 2.0;
    options.source = "frame-orientation-probe";
    const DxfFrameReadResult result = read(path, options);
    // 3 closed + 2 open + bulge segments + 2 of the old-style polyline.
    const int bulgeSegments = static_cast<int>(bulgePoints({ 0, 0 }, { 2, 0 }, 1.0, 0.125).size()) - 1;
    EXPECT_EQ(result.lineCount, 3 + 2 + bulgeSegments + 2);
    EXPECT_EQ(result.textCount, 3);
    EXPECT_EQ(result.skippedCount, 3);
    ASSERT_EQ(result.entities.size(), static_cast<std::size_t>(result.lineCount + result.textCount));
    EXPECT_FALSE(result.entities.front().locked);
    EXPECT_TRUE(result.entities.front().groupId.startsWith("dxf:"));

    std::vector<const SketchEntity*> texts;
    for (const SketchEntity& e : result.entities) {
        if (e.kind == static_cast<int>(SketchEntityKind::Text))
            texts.push_back(&e);
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->textProps.heightMm, 3.5);
    EXPECT_EQ(texts[1]->textProps.heightMm, 5.0);
    EXPECT_EQ(texts[2]->text, "LINE 1\nLINE 2");

    options.includeText = false;
    const DxfFrameReadResult withoutText = read(path, options);
    EXPECT_EQ(withoutText.textCount, 0);
    EXPECT_EQ(withoutText.skippedCount, 3);

    // Two reads without a group id get different ids.
    EXPECT_NE(read(path).entities.front().groupId, read(path).entities.front().groupId);
}

TEST(DxfFrameReader, AlignedTextsStartWhereTheirAlignmentPutsThem)
{
    const QString path = test::tempPath("aligned.dxf");
    writeWithEzdxf(path,
        "from ezdxf.enums import TextEntityAlignment\n"
        "msp.add_text('ABCD', dxfattribs={'height': 5}).set_placement((100, 50), "
        "align=TextEntityAlignment.MIDDLE_CENTER)\n"
        "msp.add_text('AB', dxfattribs={'height': 2}).set_placement((200, 60), "
        "align=TextEntityAlignment.TOP_RIGHT)\n"
        "msp.add_line((0, 0), (300, 100))\n");
    DxfFrameReadOptions options;
    options.fitMode = 1;
    options.targetRect = QRectF(0, 0, 300, 100);
    const DxfFrameReadResult result = read(path, options);
    ASSERT_EQ(result.textCount, 2);
    // Centred: half of 4 x 0.6 x 5 to the left, half the height down; then
    // y flipped about 100.
    expectNear(result.entities[0].a, { 100 - 6, 100 - (50 - 2.5) });
    // Top right: the whole width to the left, one height down.
    expectNear(result.entities[1].a, { 200 - 2.4, 100 - (60 - 2) });
}

TEST(DxfFrameReader, BlockContentIsDrawnOnlyWhereItIsInserted)
{
    const QString path = test::tempPath("blocks.dxf");
    writeWithEzdxf(path,
        "tb = doc.blocks.new(name='TB', base_point=(10, 10))\n"
        "tb.add_line((10, 10), (20, 10))\n"
        "tb.add_text('REV', dxfattribs={'height': 2, 'insert': (10, 12)})\n"
        "tb.add_ellipse((0, 0), (5, 0), 0.5)\n"
        "outer = doc.blocks.new(name='OUTER')\n"
        "outer.add_blockref('TB', (0, 0))\n"
        "loop = doc.blocks.new(name='LOOP')\n"
        "loop.add_line((0, 0), (1, 0))\n"
        "loop.add_blockref('LOOP', (5, 0))\n"
        "msp.add_blockref('TB', (100, 0))\n"
        "msp.add_blockref('TB', (0, 100), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 90})\n"
        "msp.add_blockref('OUTER', (50, 50))\n"
        "msp.add_blockref('LOOP', (0, 0))\n"
        "msp.add_line((0, 0), (1, 1))\n");
    DxfFrameReadOptions options;
    options.fitMode = 1;
    options.targetRect = QRectF(0, 0, 1000, 0);
    DxfFrameReadResult result;
    QString error;
    ASSERT_TRUE(readDxfFrameTemplate(path, options, result, error));
    // Three TB copies, LOOP once (its reference to itself is left out), the
    // model-space line; the block definitions themselves draw nothing.
    EXPECT_EQ(result.lineCount, 3 + 1 + 1);
    EXPECT_EQ(result.textCount, 3);
    EXPECT_EQ(result.skippedCount, 3); // the ellipse once per TB copy
    EXPECT_EQ(result.messages.size(), 1);

    std::vector<QLineF> lines;
    for (const SketchEntity& e : result.entities) {
        if (e.kind == static_cast<int>(SketchEntityKind::Line))
            lines.emplace_back(e.a, e.b);
    }
    // Fit mode 1 only flips y: lengths and x positions are the drawing's.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NEAR(lines[0].x1(), 100, 1e-9);
    EXPECT_NEAR(lines[0].x2(), 110, 1e-9);
    EXPECT_NEAR(lines[1].length(), 20, 1e-9); // scaled by 2
    EXPECT_NEAR(lines[1].x1(), 0, 1e-9); // rotated by 90 degrees: vertical
    EXPECT_NEAR(lines[1].x2(), 0, 1e-9);
    EXPECT_NEAR(lines[2].x1(), 50, 1e-9);
}

TEST(DxfFrameReader, UnreadableFilesAndFilesWithoutGeometry)
{
    DxfFrameReadResult result;
    QString error;
    const QString missing = test::tempPath("missing.dxf");
    EXPECT_FALSE(readDxfFrameTemplate(missing, {}, result, error));
    EXPECT_EQ(error, "DXF file does not exist: " + missing);

    EXPECT_FALSE(readDxfFrameTemplate(test::tempDir(), {}, result, error));
    EXPECT_EQ(error, "Failed to read DXF file: " + test::tempDir());

    const QString curves = test::tempPath("curves.dxf");
    writeWithEzdxf(curves, "msp.add_ellipse((0, 0), (5, 0), 0.5)\nmsp.add_spline([(0, 0), (1, 1), (2, 0)])\n");
    ASSERT_TRUE(readDxfFrameTemplate(curves, {}, result, error));
    EXPECT_TRUE(result.entities.empty());
    EXPECT_EQ(result.skippedCount, 2);
    EXPECT_TRUE(result.sourceBounds.isNull());
    EXPECT_EQ(result.messages, QStringList({ "DXF contains no supported 2D entities" }));

    // Empty, truncated and binary files give an error or no geometry, and
    // never a crash.
    const QByteArray contents[] = { QByteArray(), QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n"),
        QByteArray("\x00\x01\xff\xfe garbage\n\n\n", 14),
        QByteArray("  0\nLINE\n 10\n1e400\n 20\nnan\n 11\n1\n 21\n1\n") };
    for (const QByteArray& content : contents) {
        const QString path = test::tempPath("hostile.dxf");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        DxfFrameReadResult hostile;
        if (readDxfFrameTemplate(path, {}, hostile, error)) {
            for (const SketchEntity& e : hostile.entities) {
                EXPECT_TRUE(std::isfinite(e.a.x()) && std::isfinite(e.a.y()));
            }
        }
    }
}

TEST(DxfFrameReader, ArcsWithAMirroredExtrusionLandOnTheOtherSide)
{
    const QString path = test::tempPath("mirrored.dxf");
    writeWithEzdxf(path,
        "msp.add_circle((30, 0), 5, dxfattribs={'extrusion': (0, 0, -1)})\n"
        "msp.add_arc((30, 0), 5, 0, 90, dxfattribs={'extrusion': (0, 0, -1)})\n");
    DxfFrameReadOptions options;
    options.fitMode = 1;
    options.targetRect = QRectF(0, 0, 100, 0);
    const DxfFrameReadResult result = read(path, options);
    ASSERT_GE(result.entities.size(), 2u);
    // The object x axis points along world -x: centre (30, 0) is at x -30.
    EXPECT_NEAR(result.entities[0].a.x(), -30, 1e-9);
    EXPECT_NEAR(result.entities[1].a.x(), -35, 1e-9);
}

// A DXF file written by hand, group code and value on a line each, as the
// hostile fixtures need shapes no writer produces.
QString writeGroups(const QString& name, const QList<QByteArray>& groups)
{
    const QString path = test::tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(groups.join('\n') + '\n');
    return path;
}

QList<QByteArray> line(double x1, double y1, double x2, double y2)
{
    return { "0", "LINE", "8", "0", "10", QByteArray::number(x1, 'g', 17), "20", QByteArray::number(y1, 'g', 17), "11",
        QByteArray::number(x2, 'g', 17), "21", QByteArray::number(y2, 'g', 17) };
}

QList<QByteArray> insert(const char* block, int columns, int rows, double scale = 1.0)
{
    return { "0", "INSERT", "8", "0", "2", block, "10", "0", "20", "0", "41", QByteArray::number(scale, 'g', 17), "42",
        QByteArray::number(scale, 'g', 17), "70", QByteArray::number(columns), "71", QByteArray::number(rows), "44",
        "1", "45", "1" };
}

QList<QByteArray> block(const char* name, const QList<QByteArray>& content)
{
    return QList<QByteArray> { "0", "BLOCK", "8", "0", "2", name, "70", "0", "10", "0", "20", "0" } + content
        + QList<QByteArray> { "0", "ENDBLK" };
}

QList<QByteArray> dxf(const QList<QByteArray>& blocks, const QList<QByteArray>& entities)
{
    return QList<QByteArray> { "0", "SECTION", "2", "BLOCKS" } + blocks
        + QList<QByteArray> { "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES" } + entities
        + QList<QByteArray> { "0", "ENDSEC", "0", "EOF" };
}

// Reads on a thread of its own and waits at most `limit`; a read that runs
// on is left behind, so that the test fails instead of hanging the suite.
std::optional<DxfFrameReadResult> readWithin(
    const QString& path, const DxfFrameReadOptions& options, std::chrono::seconds limit)
{
    auto done = std::make_shared<std::promise<DxfFrameReadResult>>();
    std::future<DxfFrameReadResult> answer = done->get_future();
    std::thread([path, options, done] {
        DxfFrameReadResult result;
        QString error;
        readDxfFrameTemplate(path, options, result, error);
        done->set_value(std::move(result));
    }).detach();
    if (answer.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}

// Arrays and nested references that ask for billions of copies end at the
// read's caps, quickly, with a message; so does block content past the cap,
// whether or not it is ever placed.
TEST(DxfFrameReader, HostileBlocksEndAtTheCaps)
{
    QList<QByteArray> arcs;
    for (int i = 0; i < 60; ++i)
        arcs += { "0", "ARC", "8", "0", "10", "0", "20", "0", "40", "10", "50", "0", "51", "180" };
    struct Case {
        const char* name;
        QList<QByteArray> groups;
        std::size_t maxEntities;
        int lines;
        const char* message;
    };
    const Case cases[] = {
        // Columns times rows overflows int; one array gives 10,000 copies.
        { "array of 1,000,000 x 10,000", dxf(block("ONE", line(0, 0, 1, 0)), insert("ONE", 1000000, 10000)), 1000000,
            10000, nullptr },
        // 10^12 copies of a line through three levels; the line held in its
        // block is one of the 1000.
        { "three nested 100 x 100 arrays",
            dxf(block("A", line(0, 0, 1, 0)) + block("B", insert("A", 100, 100)) + block("C", insert("B", 100, 100)),
                insert("C", 100, 100)),
            1000, 999, "DXF expands to more than 1000 entities; the rest is left out" },
        // The same with an empty innermost block: only copies, no entities.
        { "three nested arrays of an empty block",
            dxf(block("A", {}) + block("B", insert("A", 100, 100)) + block("C", insert("B", 100, 100)),
                insert("C", 100, 100) + line(0, 0, 1, 1)),
            1000, 1, "DXF block references expand to more than 4000 copies; the rest is left out" },
        // 60 arcs of at least 4 segments each, held in a block never placed.
        { "arcs in a block beyond the cap", dxf(block("ARCS", arcs), {}), 100, 0,
            "DXF expands to more than 100 entities; the rest is left out" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DxfFrameReadOptions options;
        options.fitMode = 1;
        options.maxEntities = c.maxEntities;
        const std::optional<DxfFrameReadResult> result
            = readWithin(writeGroups("hostile-blocks.dxf", c.groups), options, std::chrono::seconds(120));
        ASSERT_TRUE(result.has_value()) << "the read runs on";
        EXPECT_EQ(result->lineCount, c.lines);
        if (c.message) {
            EXPECT_TRUE(result->messages.contains(QLatin1String(c.message)))
                << result->messages.join('|').toStdString();
        }
    }
}

// The worst templates of a few kilobytes, read with the default budget:
// nested arrays that would expand to a million lines, and a fan-out of block
// references, end at 20,000 entities held (the line in block A is one of
// them) with a message. Every entity held is drawn at each repaint of the
// sheet, so the budget is what keeps the window responsive.
TEST(DxfFrameReader, TheDefaultBudgetEndsTheWorstSmallTemplates)
{
    QList<QByteArray> fanOut;
    for (int i = 0; i < 1000; ++i)
        fanOut += insert("A", 1, 1);
    QList<QByteArray> topFanOut;
    for (int i = 0; i < 1000; ++i)
        topFanOut += insert("B", 1, 1);
    struct Case {
        const char* name;
        QList<QByteArray> groups;
    };
    const Case cases[] = {
        { "three nested 100 x 100 arrays",
            dxf(block("A", line(0, 0, 1, 0)) + block("B", insert("A", 100, 100)) + block("C", insert("B", 100, 100)),
                insert("C", 100, 100)) },
        { "1000 references to 1000 references", dxf(block("A", line(0, 0, 1, 0)) + block("B", fanOut), topFanOut) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DxfFrameReadResult> result
            = readWithin(writeGroups("worst-template.dxf", c.groups), DxfFrameReadOptions(), std::chrono::seconds(120));
        ASSERT_TRUE(result.has_value()) << "the read runs on";
        EXPECT_EQ(result->lineCount, 19999);
        EXPECT_EQ(result->entities.size(), 19999u);
        EXPECT_TRUE(result->messages.contains("DXF expands to more than 20000 entities; the rest is left out"))
            << result->messages.join('|').toStdString();
    }
}

// The DXF library allocates a declared count's storage when it reads the
// count: a few bytes could ask for gigabytes.
TEST(DxfFrameReader, DeclaredCountsBeyondTheFileAreRefused)
{
    struct Case {
        const char* entity;
        const char* code;
        const char* items;
    };
    const Case cases[] = {
        { "LWPOLYLINE", "90", "vertices" },
        { "SPLINE", "72", "knots" },
        { "SPLINE", "73", "control points" },
        { "SPLINE", "74", "fit points" },
        { "LEADER", "76", "vertices" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity + std::string(" ") + c.code);
        const QString path = writeGroups(
            "declared.dxf", dxf({}, { "0", c.entity, "8", "0", c.code, "10000000", "10", "0", "20", "0" }));
        DxfFrameReadResult result;
        QString error;
        EXPECT_FALSE(readDxfFrameTemplate(path, {}, result, error));
        EXPECT_EQ(error,
            QStringLiteral("Failed to read DXF file: %1: a %2 declares 10000000 %3, more than the rest of the file can "
                           "hold")
                .arg(path, QLatin1String(c.entity), QLatin1String(c.items)));
        EXPECT_TRUE(result.entities.empty());
    }

    // A count the following bytes can hold reads as before; a count hidden in
    // another entity's group of that code is no count.
    const QString fair = writeGroups("fair.dxf",
        dxf({},
            QList<QByteArray> { "0", "LWPOLYLINE", "8", "0", "90", "3", "70", "0", "10", "0", "20", "0", "10", "10",
                "20", "0", "10", "10", "20", "10" }
                + line(0, 20, 10, 20) + QList<QByteArray> { "72", "10000000" }));
    DxfFrameReadOptions options;
    options.fitMode = 1;
    DxfFrameReadResult result;
    QString error;
    ASSERT_TRUE(readDxfFrameTemplate(fair, options, result, error)) << error.toStdString();
    EXPECT_EQ(result.lineCount, 3);

    // Not a regular file: the library's open would wait on a FIFO.
    const QString fifo = test::tempPath("frame-pipe.dxf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(readDxfFrameTemplate(fifo, {}, result, error));
    EXPECT_EQ(error, "Failed to read DXF file: " + fifo);
}

// Coordinates near the largest double span infinite bounds, and the fit then
// turns every point into NaN.
TEST(DxfFrameReader, FarGeometryIsLeftOutAndTheFitStaysFinite)
{
    const QString path = writeGroups("far.dxf",
        dxf(block("B", line(0, 0, 1, 0)),
            line(1e308, 1e308, -1e308, -1e308) + line(0, 0, 420, 297)
                + QList<QByteArray> { "0", "CIRCLE", "8", "0", "10", "0", "20", "0", "40", "1e300" }
                + insert("B", 1, 1, 1e300)));
    DxfFrameReadOptions options;
    options.targetRect = QRectF(0, 0, 210, 148.5);
    const DxfFrameReadResult result = read(path, options);
    ASSERT_EQ(result.entities.size(), 1u);
    expectNear(result.entities[0].a, { 0, 148.5 });
    expectNear(result.entities[0].b, { 210, 0 });
    EXPECT_EQ(result.sourceBounds, QRectF(0, 0, 420, 297));
    EXPECT_EQ(result.messages, QStringList({ "DXF entities farther than 1e+09 from the origin are left out" }));

    // A target so large that the circle's scaled radius overflows.
    const QString small = writeGroups("small.dxf",
        dxf({},
            line(0, 0, 1, 1) + QList<QByteArray> { "0", "CIRCLE", "8", "0", "10", "0.5", "20", "0.5", "40", "0.5" }));
    options.targetRect = QRectF(0, 0, 1.7e308, 1.7e308);
    const DxfFrameReadResult huge = read(small, options);
    ASSERT_EQ(huge.entities.size(), 1u);
    EXPECT_EQ(huge.entities[0].kind, static_cast<int>(SketchEntityKind::Line));
    EXPECT_TRUE(huge.messages.contains("DXF entities that do not fit the target finitely are left out"))
        << huge.messages.join('|').toStdString();
}

} // namespace
} // namespace velto
