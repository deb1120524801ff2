#include "core/PartIndex.h"
#include "project/ProjectFile.h"
#include "project/SourceIdentity.h"
#include "tests/project/RecordSamples.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velto;
using namespace velto::test;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

ProjectData content(int thumbnailBytes)
{
    ProjectData data;
    data.globalStyle = unusualStyle();
    data.dimensions = sampleDimensions();
    data.surfaceRoughness = sampleRoughness();
    data.coordinateSystems = sampleCoordinateSystems();
    data.datums = sampleDatums();
    data.thumbnailPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(thumbnailBytes, 'x');
    return data;
}

// Runs `write` in a child process whose files may not grow past `limit`
// bytes. With the default action of SIGXFSZ the kernel kills the child at the
// write that crosses the limit, in the middle of writing the project.
int runLimited(rlim_t limit, bool killOnLimit, const std::function<bool()>& write)
{
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore { 0, 0 };
        setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, killOnLimit ? SIG_DFL : SIG_IGN);
        const rlimit size { limit, limit };
        setrlimit(RLIMIT_FSIZE, &size);
        _exit(write() ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

} // namespace

TEST(ProjectFileRobustness, KilledOrFailedMidwayKeepsThePreviousProject)
{
    QTemporaryDir dir;
    const QString step = dir.filePath(QStringLiteral("part.step"));
    const QString project = dir.filePath(QStringLiteral("part.vlt"));
    ASSERT_TRUE(writeBytes(step, QByteArray("ISO-10303-21;")));
    StepSourceIdentity source;
    QString error;
    ASSERT_TRUE(captureStepSourceIdentity(step, source, error));
    ASSERT_TRUE(writeProjectFile(project, source, content(16), ModelIndex {}, error)) << error.toStdString();
    const QByteArray before = readBytes(project);
    ASSERT_LT(before.size(), 256 * 1024);

    // The new project is several megabytes: the limit falls inside it.
    const auto write = [&] {
        QString childError;
        return writeProjectFile(project, source, content(4 * 1024 * 1024), ModelIndex {}, childError);
    };
    const int killed = runLimited(256 * 1024, true, write);
    ASSERT_TRUE(WIFSIGNALED(killed));
    EXPECT_EQ(WTERMSIG(killed), SIGXFSZ);
    EXPECT_EQ(readBytes(project), before);

    const int failed = runLimited(256 * 1024, false, write);
    ASSERT_TRUE(WIFEXITED(failed));
    EXPECT_EQ(WEXITSTATUS(failed), 3); // the writer reported the failure
    EXPECT_EQ(readBytes(project), before);

    ProjectData read;
    ASSERT_TRUE(readProjectFile(project, read, error)) << error.toStdString();
    EXPECT_EQ(read.dimensions.size(), sampleDimensions().size());
}

// Corrupted copies of a real project: cut short, bytes flipped, removed and
// inserted, numbers and brackets replaced. The reader never crashes and
// always answers: true, or false with a message.
TEST(ProjectFileRobustness, CorruptedFilesAlwaysGetAnAnswer)
{
    QTemporaryDir dir;
    const QString step = dir.filePath(QStringLiteral("part.step"));
    const QString project = dir.filePath(QStringLiteral("part.vlt"));
    ASSERT_TRUE(writeBytes(step, QByteArray("ISO-10303-21;")));
    QString error;
    // A few records of every array keep each read short.
    ProjectData small = content(64);
    const std::vector<DimensionRecord> dimensions = small.dimensions;
    small.dimensions = { dimensions[1], dimensions[8], dimensions[20] };
    small.assemblyPartRelations = sampleRelations();
    small.holeDatumOverrides = sampleOverrides();
    ASSERT_TRUE(writeProjectFile(project, step, small, ModelIndex {}, error)) << error.toStdString();
    const QByteArray original = readBytes(project);

    const QByteArray tokens[] = { "1e308", "-1e400", "NaN", "null", "[", "]", "{", "}", "\"", ",", ":", "9", "-1",
        "\"\\u0000\"", "\"\\ud800\"", "true", "2147483648", "[[[[[[[[[[", "\xff\xfe", "\n%%\n" };
    std::mt19937 random(20261214);
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < 1000; ++i) {
        QByteArray bytes = original;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const auto at = static_cast<qsizetype>(random() % static_cast<unsigned>(bytes.size()));
            switch (random() % 5) {
            case 0:
                bytes.truncate(at);
                break;
            case 1:
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
                break;
            case 2:
                bytes.remove(at, 1 + static_cast<qsizetype>(random() % 40));
                break;
            case 3:
                bytes.insert(at, tokens[random() % std::size(tokens)]);
                break;
            default: {
                // Replace a number or a value with a token, keeping the JSON
                // well formed more often than the other edits do.
                const qsizetype colon = bytes.indexOf(':', at);
                const qsizetype end = colon < 0 ? -1 : bytes.indexOf('\n', colon);
                if (end > colon)
                    bytes.replace(colon + 1, end - colon - 1,
                        QByteArray(QByteArray(" ") + tokens[random() % std::size(tokens)] + ","));
                break;
            }
            }
        }
        ASSERT_TRUE(writeBytes(project, bytes));
        ProjectData read;
        QString message;
        if (readProjectFile(project, read, message)) {
            ++accepted;
            // What loads is told in notes of one line each, saves, and
            // loads again from what was saved.
            for (const QString& note : read.loadNotes)
                ASSERT_FALSE(note.contains(QLatin1Char('\n'))) << "case " << i << ": " << note.toStdString();
            const QString saved = dir.filePath(QStringLiteral("saved.vlt"));
            ASSERT_TRUE(writeProjectFile(saved, step, read, ModelIndex {}, message))
                << "case " << i << ": " << message.toStdString();
            ProjectData again;
            ASSERT_TRUE(readProjectFile(saved, again, message)) << "case " << i << ": " << message.toStdString();
            ASSERT_EQ(again.dimensions.size(), read.dimensions.size()) << "case " << i;
        } else {
            ++refused;
            ASSERT_FALSE(message.isEmpty()) << "case " << i;
        }
    }
    // Both outcomes occur, so the corpus reaches past the parser.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);

    // Deep nesting.
    ASSERT_TRUE(writeBytes(project, QByteArray(100000, '[') + QByteArray(100000, ']')));
    ProjectData read;
    QString message;
    EXPECT_FALSE(readProjectFile(project, read, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Invalid .vlt JSON: "))) << message.toStdString();
}
