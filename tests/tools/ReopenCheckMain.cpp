// velto-reopen-check: what a project keeps when its STEP file is written out
// again with only its header changed. Each model is copied, dimensioned with
// the given console lines, saved as a project, given one more letter in the
// header's FILE_NAME (the geometry untouched), opened again and the project
// restored onto it. Prints the reassociation counts, every dimension whose
// value differs from the saved one, and the restore's notes. With --measure,
// each part also gets measured by hand: its first straight edge, its first
// circle, the distance of its first two vertices and its first face's area.
// With --reverse-shell, the face list of every closed shell is reversed
// instead of the header change (the same geometry, renumbered).
//
//   velto-reopen-check [--measure] [--reverse-shell] model.step [more.step ...] -- "holes dimension" "dimension
//   overall" ...
#include "core/OcctMessageRouting.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "project/ProjectData.h"
#include "project/ProjectFile.h"
#include "project/Reassociation.h"
#include "project/SourceIdentity.h"
#include "session/ModelSession.h"
#include "tests/support/NamedStepFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

// Flushed line by line, so that when output goes to a pipe or file, what was reported before a
// crash or a long import is already there.
void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// A few measurements by hand on every part, as a user clicks them.
QStringList handMeasurements(const velto::ModelIndex& model)
{
    QStringList lines;
    for (const velto::PartIndex& part : model.parts) {
        // Captures the loop's part by reference, so the ids it builds belong to the part of this
        // iteration only.
        const auto id = [&](QChar letter, int n) { return velto::scopedSubShapeId(part, letter, n); };
        for (const velto::EdgeRecord& edge : part.edges) {
            if (edge.curveKind == velto::CurveKind::Line) {
                lines << QStringLiteral("measure edge ") + id(QLatin1Char('E'), edge.index);
                break;
            }
        }
        // A second pass from the start, because the first circle may come before the first
        // straight edge. A part without one simply gives no line.
        for (const velto::EdgeRecord& edge : part.edges) {
            if (edge.isCircle) {
                lines << QStringLiteral("measure diameter ") + id(QLatin1Char('E'), edge.index);
                break;
            }
        }
        // Sub-shape ids count from 1, so the first two vertices are V1 and V2; the size test keeps
        // a part with fewer from being asked for them.
        if (part.vertices.size() >= 2)
            lines << QStringLiteral("measure distance %1 %2").arg(id(QLatin1Char('V'), 1), id(QLatin1Char('V'), 2));
        if (!part.faces.empty())
            lines << QStringLiteral("measure area ") + id(QLatin1Char('F'), 1);
    }
    return lines;
}

// Runs one model through two sessions: the first dimensions the copy and saves the project, the
// second opens the edited copy and restores onto it. False means that a step failed; changed
// values and dangling dimensions are only printed. The command list is taken by value because hand
// measurements are appended to it, and these must not carry over to the next model.
bool check(const QString& original, QStringList lines, bool measure, bool reverse, const QString& folder)
{
    const QString step = folder + QStringLiteral("/") + QFileInfo(original).fileName();
    // QFile::copy refuses to overwrite, and all models share one folder: a second model of the
    // same file name would fail without this.
    QFile::remove(step);
    if (!QFile::copy(original, step)) {
        print(QStringLiteral("%1: cannot copy").arg(original));
        return false;
    }
    const QString projectPath = velto::defaultProjectPath(step);
    QString error;
    velto::StepSourceIdentity source;
    // Declared outside the block because the comparison needs the saved values after the first
    // session is gone.
    std::vector<velto::DimensionRecord> saved;
    {
        // This session ends with the block, before the STEP file beneath it is rewritten.
        velto::ModelSession session;
        if (!session.openStepFile(step, error) || !velto::captureStepSourceIdentity(step, source, error)) {
            print(QStringLiteral("%1: %2").arg(original, error));
            return false;
        }
        // The ids come from the opened model, so these lines can be made only now; they run after
        // the given ones.
        if (measure)
            lines << handMeasurements(session.model());
        for (const QString& line : lines) {
            const QString reply = session.runCommand(line);
            // A refused command does not stop the run; it shows only in the first line of its
            // reply. The two-argument arg() substitutes in one pass, so a "%2" inside the command
            // stays as typed.
            print(QStringLiteral("  %1 -> %2").arg(line, reply.section(QLatin1Char('\n'), 0, 0)));
        }
        velto::ProjectData content;
        content.lengthUnit = session.model().sourceLengthUnit;
        content.globalStyle = session.dimensionStyle();
        content.dimensions = session.dimensionRecords().toVector();
        content.surfaceRoughness = session.surfaceRoughnessRecords();
        content.coordinateSystems = session.datums().coordinateSystems();
        content.activeCoordinateSystemId = session.datums().activeCoordinateSystemId();
        content.datums = session.datums().datums();
        content.assemblyPartRelations = session.datums().assemblyPartRelations();
        content.holeDatumOverrides = session.datums().holeDatumOverrides();
        if (!velto::writeProjectFile(projectPath, source, content, session.model(), error)) {
            print(QStringLiteral("%1: %2").arg(original, error));
            return false;
        }
        saved = content.dimensions;
    }
    // Only the copy is edited, and only after the project was written with the identity of the
    // unedited file.
    if (!(reverse ? velto::test::reverseClosedShells(step, error) : velto::test::renameInStepHeader(step, error))) {
        print(QStringLiteral("%1: %2").arg(original, error));
        return false;
    }
    velto::ProjectData read;
    velto::ModelSession session;
    velto::StepSourceIdentity changed;
    velto::ReassociationResult restored;
    // The order matters: the restore needs the project's data, the edited model open in the
    // session and that file's new identity. The first failure stops the chain and leaves its
    // message in the error text.
    if (!velto::readProjectFile(projectPath, read, error) || !session.openStepFile(step, error)
        || !velto::captureStepSourceIdentity(step, changed, error)
        || !session.restoreProject(read, changed, restored, error)) {
        print(QStringLiteral("%1: %2").arg(original, error));
        return false;
    }
    int changedValues = 0;
    const auto& records = session.dimensionRecords();
    // Records are paired by position, up to the shorter of the two lists.
    for (std::size_t i = 0; i < saved.size() && i < records.size(); ++i) {
        const double before = saved[i].modelValue;
        const double after = records[i].modelValue;
        // The tolerance is relative above 1 and absolute below: a saved 80 may drift by 0.00008, a
        // saved 0.5 by 0.000001.
        if (std::abs(before - after) > 1e-6 * std::max(1.0, std::abs(before))) {
            ++changedValues;
            print(QStringLiteral("  changed: dimension %1 (%2) %3 -> %4")
                      .arg(i + 1)
                      .arg(static_cast<int>(saved[i].type))
                      .arg(before, 0, 'g', 12)
                      .arg(after, 0, 'g', 12));
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].state != velto::DimensionState::Dangling)
            continue;
        QStringList ids;
        // A dangling dimension may still have some of its references, so each id is listed and
        // just the unresolved ones are marked.
        for (const velto::GeometryReference& reference : records[i].references)
            ids << reference.id + (reference.resolved ? QString() : QStringLiteral(" (lost)"));
        print(QStringLiteral("  dangling: dimension %1 (%2) on %3")
                  .arg(i + 1)
                  .arg(static_cast<int>(records[i].type))
                  .arg(ids.join(QStringLiteral(", "))));
    }
    for (const QString& note : restored.notes)
        print(QStringLiteral("  note: %1").arg(note));
    // The total counts the saved dimensions, while exact, recovered and dangling are the restore's
    // own counts.
    print(QStringLiteral("%1: %2 dimensions, %3 exact, %4 recovered, %5 dangling, %6 changed values")
              .arg(QFileInfo(original).fileName())
              .arg(saved.size())
              .arg(restored.exactCount)
              .arg(restored.recoveredCount)
              .arg(restored.danglingCount)
              .arg(changedValues));
    return true;
}

} // namespace

// Exit status 1 means no model was given, 2 that at least one could not be carried through; the
// others are still checked.
int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform when constructed; a
    // caller's own choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    velto::routeOcctMessagesToStandardError();
    QStringList files;
    QStringList lines;
    bool commands = false;
    bool measure = false;
    bool reverse = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        // Options count only before the first "--". After it everything is a console line, so in
        // "a.step -- --measure" the last word is a command, not the switch.
        if (!commands && args.at(i) == QLatin1String("--"))
            commands = true;
        else if (!commands && args.at(i) == QLatin1String("--measure"))
            measure = true;
        else if (!commands && args.at(i) == QLatin1String("--reverse-shell"))
            reverse = true;
        else
            (commands ? lines : files) << args.at(i);
    }
    // Console lines may be absent: with --measure the hand measurements alone supply dimensions.
    if (files.isEmpty()) {
        std::cerr << "usage: velto-reopen-check [--measure] model.step [more.step ...] -- line [line ...]" << std::endl;
        return 1;
    }
    // Holds the copies of all models, and is deleted with its contents when main returns.
    QTemporaryDir folder;
    int status = 0;
    for (const QString& file : files) {
        if (!check(file, lines, measure, reverse, folder.path()))
            status = 2;
    }
    return status;
}
