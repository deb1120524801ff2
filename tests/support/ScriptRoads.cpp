/*
 * Plays a stored script line by line through the caller's send function and returns the replies as
 * one transcript. Ids found in the replies are fed into later lines, and at the end each id is
 * replaced by a number, so that runs with different ids can be compared as text.
 */
#include "tests/support/ScriptRoads.h"

#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

namespace velto::test {

namespace {

QString readSource(const QString& relative)
{
    QFile file(sourceDir() + QLatin1Char('/') + relative);
    // An unreadable file gives an empty text, and so a script without lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QStringList roadsScript()
{
    return readSource(QStringLiteral("tests/session/data/as1-roads-script.txt"))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString roadsModelPath()
{
    return realStepDir() + QStringLiteral("/trj3_as1-tc-214.stp");
}

QString expectedRoadsTranscript()
{
    return readSource(QStringLiteral("tests/session/data/as1-roads-expected.txt"));
}

QString runRoadsScript(const std::function<QString(const QString&)>& send)
{
    static const QRegularExpression created(QStringLiteral("\\[dimension ([0-9a-f-]{36})\\]"));
    // The tail is optional but taken when present, so a full id is matched as one piece and not as
    // a short id with a remainder.
    static const QRegularExpression anyId(
        QStringLiteral("\\b[0-9a-f]{8}(-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})?\\b"));
    QStringList created_;
    QString transcript;
    for (QString line : roadsScript()) {
        // The placeholder {d1} becomes the first eight characters of the first id created. One
        // whose dimension does not exist yet is sent unchanged.
        for (qsizetype i = 0; i < created_.size(); ++i)
            line.replace(QStringLiteral("{d%1}").arg(i + 1), created_[i].left(8));
        const QString reply = send(line);
        QRegularExpressionMatchIterator found = created.globalMatch(reply);
        while (found.hasNext())
            created_.append(found.next().captured(1));
        transcript += reply + QStringLiteral("\n%%\n");
    }
    // Ids in order of first appearance; a short form belongs to the id it
    // starts.
    QStringList seen;
    QString normalised;
    qsizetype at = 0;
    QRegularExpressionMatchIterator ids = anyId.globalMatch(transcript);
    while (ids.hasNext()) {
        const QRegularExpressionMatch m = ids.next();
        // Both forms are compared by their first eight characters: if 1a2b3c4d comes first, it and
        // the full id starting with it get number 1, and the next new id gets 2.
        const QString shortId = m.captured(0).left(8);
        qsizetype index = seen.indexOf(shortId);
        if (index < 0) {
            seen.append(shortId);
            index = seen.size() - 1;
        }
        normalised += transcript.mid(at, m.capturedStart() - at) + QStringLiteral("<d%1>").arg(index + 1);
        at = m.capturedEnd();
    }
    // The text after the last id, or the whole transcript when it holds none.
    normalised += transcript.mid(at);
    return normalised;
}

} // namespace velto::test
