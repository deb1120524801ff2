#include "sheet/frames/FrameTemplateLibrary.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace velto {
namespace {

// A frame of `width` x `height` drawing units, with `extra` more Python
// lines; written by ezdxf.
void writeFrame(const QString& path, double width, double height, const QString& extra = {})
{
    const QString script = QStringLiteral("import ezdxf\n"
                                          "doc = ezdxf.new('R2000')\n"
                                          "msp = doc.modelspace()\n"
                                          "msp.add_lwpolyline([(0, 0), (%1, 0), (%1, %2), (0, %2)], close=True)\n"
                                          "%3\n"
                                          "doc.saveas(r'''%4''')\n")
                               .arg(width)
                               .arg(height)
                               .arg(extra, path);
    QProcess python;
    python.start("/usr/bin/python3", { "-c", script });
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

DrawingSheet sheet(PaperSize paper, SheetOrientation orientation)
{
    return paperSizeMm(DrawingStandard(), paper, orientation);
}

TEST(FrameTemplateLibrary, ActiveFolderIsTheFirstExistingSearchFolder)
{
    const QString first = test::tempPath("app/drawing-frames");
    const QString second = test::tempPath("data/drawing-frames");
    QDir().mkpath(second);
    FrameTemplateLibrary library({ first, second });
    EXPECT_EQ(library.activeFolder(), second);

    // Kept until the cache is cleared; then a folder made meanwhile wins.
    QDir().mkpath(first);
    EXPECT_EQ(library.activeFolder(), second);
    library.clearCache();
    EXPECT_EQ(library.activeFolder(), first);

    FrameTemplateLibrary none({ test::tempPath("a/drawing-frames"), test::tempPath("b/drawing-frames") });
    EXPECT_EQ(none.activeFolder(), test::tempPath("a/drawing-frames"));
    QString error;
    // A folder that cannot be made (a file stands in its way) gives way to
    // the next one.
    QFile blocker(test::tempPath("a"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(none.ensureFolder(error)) << error.toStdString();
    EXPECT_EQ(none.activeFolder(), test::tempPath("b/drawing-frames"));

    FrameTemplateLibrary nothing({ test::tempPath("a/x") });
    EXPECT_FALSE(nothing.ensureFolder(error));
    EXPECT_EQ(error, "Could not create a drawing-frames folder");
    EXPECT_EQ(FrameTemplateLibrary(QStringList()).activeFolder(), QString());
}

TEST(FrameTemplateLibrary, FindsTheFileOfPaperAndOrientation)
{
    const QString folder = test::tempPath("drawing-frames");
    QDir().mkpath(folder);
    writeFrame(folder + "/A3-landscape.dxf", 420, 297);
    writeFrame(folder + "/A3.dxf", 297, 420);
    writeFrame(folder + "/a4-portrait.dxf", 210, 297);
    FrameTemplateLibrary library({ folder });
    EXPECT_EQ(
        library.findTemplateFile(sheet(PaperSize::A3, SheetOrientation::Landscape)), folder + "/A3-landscape.dxf");
    EXPECT_EQ(library.findTemplateFile(sheet(PaperSize::A3, SheetOrientation::Portrait)), folder + "/A3.dxf");
    EXPECT_EQ(library.findTemplateFile(sheet(PaperSize::A4, SheetOrientation::Portrait)), folder + "/a4-portrait.dxf");
    EXPECT_EQ(library.findTemplateFile(sheet(PaperSize::A2, SheetOrientation::Landscape)), QString());

    FrameTemplateLoadInfo info;
    EXPECT_TRUE(library.loadTemplate(sheet(PaperSize::A2, SheetOrientation::Landscape), info).empty());
    EXPECT_FALSE(info.loaded);
    EXPECT_EQ(info.messages, QStringList({ "No frame template found for A2" }));
    EXPECT_EQ(info.folder, folder);
}

TEST(FrameTemplateLibrary, LoadsFittedEntitiesAndServesThemFromTheCacheUntilTheFileChanges)
{
    const QString folder = test::tempPath("drawing-frames");
    QDir().mkpath(folder);
    const QString path = folder + "/A3.dxf";
    writeFrame(path, 840, 594, "msp.add_spline([(1, 1), (2, 2), (3, 1)])\nmsp.add_spline([(4, 1), (5, 2), (6, 1)])");
    FrameTemplateLibrary library({ folder });
    const DrawingSheet a3 = sheet(PaperSize::A3, SheetOrientation::Landscape);

    FrameTemplateLoadInfo info;
    const std::vector<SketchEntity> first = library.loadTemplate(a3, info);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_TRUE(info.loaded);
    EXPECT_EQ(info.path, path);
    EXPECT_EQ(info.messages, QStringList({ "2 unsupported DXF entities skipped" }));
    // The 840 x 594 drawing lands on the 420 x 297 paper.
    EXPECT_EQ(first[0].a, QPointF(0, 297));
    EXPECT_EQ(first[1].b, QPointF(420, 0));
    EXPECT_EQ(first[0].groupId, "frame-template:a3");
    EXPECT_TRUE(first[0].locked);

    // Other bytes of the same size under the same time (a point of the
    // skipped spline moved): the cache answers.
    const QDateTime modified = QFileInfo(path).lastModified();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qsizetype at = bytes.indexOf("\n 11\n5.0\n");
        ASSERT_GE(at, 0);
        bytes.replace(at, 9, "\n 11\n7.0\n");
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.flush();
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const std::vector<SketchEntity> cached = library.loadTemplate(a3, info);
    EXPECT_EQ(cached.size(), 4u);
    EXPECT_EQ(cached[0].id, first[0].id);
    EXPECT_EQ(info.messages, QStringList({ "2 unsupported DXF entities skipped" }));

    // Another file under the same name and time, of another size: read again.
    writeFrame(path, 100, 100);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const std::vector<SketchEntity> resized = library.loadTemplate(a3, info);
    ASSERT_EQ(resized.size(), 4u);
    EXPECT_NE(resized[0].id, first[0].id);
    // The square drawing is stretched onto the paper, with a warning.
    EXPECT_EQ(info.messages, QStringList({ "DXF bounds do not match the target paper aspect ratio" }));

    // A sheet of another size reads the file again, as does a newer file.
    DrawingSheet bigger = a3;
    bigger.size = QSizeF(840, 594);
    EXPECT_NE(library.loadTemplate(bigger, info)[0].id, resized[0].id);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified.addSecs(10), QFileDevice::FileModificationTime));
    }
    const std::vector<SketchEntity> reread = library.loadTemplate(a3, info);
    ASSERT_EQ(reread.size(), 4u);
    EXPECT_NE(reread[0].id, resized[0].id);
    EXPECT_EQ(info.messages, QStringList({ "DXF bounds do not match the target paper aspect ratio" }));

    // An empty file: no entities and one message saying why.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    library.clearCache();
    const std::vector<SketchEntity> broken = library.loadTemplate(a3, info);
    EXPECT_TRUE(broken.empty());
    EXPECT_EQ(info.messages.size(), 1);
}

// A template that cannot be read is read once per change too: the drawing
// page is regenerated often, and each regeneration would read it again.
TEST(FrameTemplateLibrary, AFailedReadIsCachedUntilTheFileChanges)
{
    const QString folder = test::tempPath("drawing-frames");
    QDir().mkpath(folder);
    const QString path = folder + "/A4.dxf";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n10000000\n");
    }
    FrameTemplateLibrary library({ folder });
    const DrawingSheet a4 = sheet(PaperSize::A4, SheetOrientation::Portrait);
    FrameTemplateLoadInfo info;
    EXPECT_TRUE(library.loadTemplate(a4, info).empty());
    EXPECT_FALSE(info.loaded);
    ASSERT_EQ(info.messages.size(), 1);
    const QString failure = info.messages.front();
    EXPECT_TRUE(failure.startsWith("Failed to read DXF file: " + path)) << failure.toStdString();

    // A good frame of the same size and time in its place: the failure is
    // what the cache holds for that file.
    const QDateTime modified = QFileInfo(path).lastModified();
    const qint64 size = QFileInfo(path).size();
    writeFrame(path, 210, 297);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(size));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(library.loadTemplate(a4, info).empty());
    EXPECT_FALSE(info.loaded);
    EXPECT_EQ(info.messages, QStringList { failure });

    // The whole good frame, written later: read.
    writeFrame(path, 210, 297);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified.addSecs(10), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(library.loadTemplate(a4, info).size(), 4u);
    EXPECT_TRUE(info.loaded);
}

TEST(FrameTemplateLibrary, OrientationFromTheFileNameOrTheDrawing)
{
    const QString folder = test::tempPath("drawing-frames");
    QDir().mkpath(folder);
    FrameTemplateLibrary library({ folder });
    SheetOrientation orientation = SheetOrientation::Landscape;
    EXPECT_FALSE(library.templateOrientation(PaperSize::A4, orientation));

    // Named portrait: answered without reading the file, which is empty.
    QFile named(folder + "/A4-portrait.dxf");
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.close();
    ASSERT_TRUE(library.templateOrientation(PaperSize::A4, orientation));
    EXPECT_EQ(orientation, SheetOrientation::Portrait);

    writeFrame(folder + "/A2.dxf", 594, 420);
    ASSERT_TRUE(library.templateOrientation(PaperSize::A2, orientation));
    EXPECT_EQ(orientation, SheetOrientation::Landscape);
    writeFrame(folder + "/A1.dxf", 594, 841);
    ASSERT_TRUE(library.templateOrientation(PaperSize::A1, orientation));
    EXPECT_EQ(orientation, SheetOrientation::Portrait);

    // Cached per paper until cleared.
    QFile::remove(folder + "/A2.dxf");
    writeFrame(folder + "/A2.dxf", 420, 594);
    ASSERT_TRUE(library.templateOrientation(PaperSize::A2, orientation));
    EXPECT_EQ(orientation, SheetOrientation::Landscape);
    library.clearCache();
    ASSERT_TRUE(library.templateOrientation(PaperSize::A2, orientation));
    EXPECT_EQ(orientation, SheetOrientation::Portrait);
}

} // namespace
} // namespace velto
