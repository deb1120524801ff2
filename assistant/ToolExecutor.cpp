// Dispatch of a tool call: most tools become one console line, a few call
// the viewer or the window directly.
#include "assistant/ToolExecutor.h"

#include "assistant/MeasurementTools.h"
#include "assistant/ToolArgumentCheck.h"
#include "assistant/ToolArguments.h"
#include "assistant/ToolDefinition.h"
#include "assistant/ToolLines.h"
#include "assistant/ToolResultText.h"
#include "assistant/ToolWriteGuard.h"
#include "core/DisplayText.h"
#include "core/KernelGuard.h"
#include "viewer/OcctViewerWidget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <optional>

namespace velto {

using namespace Qt::StringLiterals;

namespace {

// How a tool is served.
enum class Serve {
    // A console line; the interpreter's verdict on it is the result's, so a
    // reply that says the command failed is an error whatever the tool.
    JudgedLine,
    Measure, // a measure line with a structured result
    Batch,
    Plan,
    OpenStep,
    ClearDimensions,
    FitView,
    Screenshot,
};

struct ToolRoute {
    const char16_t* name;
    Serve serve;
};

const std::array<ToolRoute, 32> routes { {
    { u"open_step", Serve::OpenStep },
    { u"list_parts", Serve::JudgedLine },
    { u"describe_model", Serve::JudgedLine },
    { u"query", Serve::JudgedLine },
    { u"measure_edge", Serve::Measure },
    { u"measure_distance", Serve::Measure },
    { u"measure_radius", Serve::Measure },
    { u"measure_diameter", Serve::Measure },
    { u"measure_angle", Serve::Measure },
    { u"smart_measure", Serve::Measure },
    { u"measure_minimum_distance", Serve::Measure },
    { u"measure_face_area", Serve::Measure },
    { u"measure_part_volume", Serve::Measure },
    { u"measure_arc_length", Serve::Measure },
    { u"create_dimensions", Serve::Batch },
    { u"update_dimension", Serve::JudgedLine },
    { u"delete_dimensions", Serve::JudgedLine },
    { u"auto_arrange_dimensions", Serve::JudgedLine },
    { u"place_dimension", Serve::JudgedLine },
    { u"dimension_blends", Serve::JudgedLine },
    { u"dimension_holes", Serve::JudgedLine },
    { u"dimension_profile", Serve::JudgedLine },
    { u"validate_dimension_set", Serve::JudgedLine },
    { u"apply_dimension_plan", Serve::Plan },
    { u"dimension_feature", Serve::Plan },
    { u"export_dimensions", Serve::JudgedLine },
    { u"highlight", Serve::JudgedLine },
    { u"clear_dimensions", Serve::ClearDimensions },
    { u"fit_view", Serve::FitView },
    { u"set_view", Serve::JudgedLine },
    { u"screenshot", Serve::Screenshot },
    { u"run_command", Serve::JudgedLine },
} };

// A client that saw only the part list would take the model for a fresh
// one and dimension it again.
QString projectRestoreText(const ToolProjectRestore& restore)
{
    if (restore.projectPath.isEmpty())
        return {};
    // One arg() call: a "%2" in the path stays as it is.
    return u"Restored from the project %1: %2 dimensions and %3 surface roughness annotations (%4 exact, "
           "%5 recovered, %6 dangling)"_s.arg(restore.projectPath, QString::number(restore.dimensions),
               QString::number(restore.surfaceRoughness), QString::number(restore.exact),
               QString::number(restore.recovered), QString::number(restore.dangling));
}

ToolResult viewerNotReady()
{
    return ToolResult(u"Viewer is not ready"_s, true);
}

const ToolDefinition* catalogueEntry(const QString& name)
{
    static const std::vector<ToolDefinition> catalogue = toolDefinitions();
    for (const ToolDefinition& tool : catalogue) {
        if (tool.name == name)
            return &tool;
    }
    return nullptr;
}

// Without a path the image goes into a directory of its own that only this
// user can read, so no other process can predict the name or swap the file.
ToolResult saveScreenshot(OcctViewerWidget& viewer, const QJsonObject& args)
{
    QString path = toolArgTrimmed(args, u"path"_s);
    // Removed again, with whatever is in it, unless the image was saved.
    std::optional<QTemporaryDir> directory;
    if (path.isEmpty()) {
        directory.emplace(QDir::temp().filePath(u"velto-view-XXXXXX"_s));
        if (!directory->isValid())
            return ToolResult(u"Cannot create a temporary folder: %1"_s.arg(directory->errorString()), true);
        path = directory->filePath(u"velto_view.png"_s);
    }
    QString error;
    if (!viewer.saveViewImage(path, error))
        return ToolResult(error, true);
    if (directory)
        directory->setAutoRemove(false);
    QString text = u"Viewport saved to %1"_s.arg(path);
    if (viewer.isHeadless())
        text += u"\n(headless mode: supported dimension annotations are composited from the record store)"_s;
    return ToolResult(text, false);
}

ToolResult serveLine(OcctViewerWidget* viewer, Serve serve, const QString& name, const QJsonObject& args)
{
    const ToolLine built = buildToolLine(name, args);
    if (!built.error.isEmpty())
        return ToolResult(built.error, true);
    if (serve == Serve::JudgedLine)
        return runToolCommand(viewer, built.line);
    if (!viewer)
        return viewerNotReady();
    return measurementResultToJson(viewer->measure(built.line));
}

ToolResult dispatch(const ToolContext& context, Serve serve, const QString& name, const QJsonObject& args)
{
    OcctViewerWidget* viewer = context.window->toolViewer();
    switch (serve) {
    case Serve::JudgedLine:
    case Serve::Measure:
        return serveLine(viewer, serve, name, args);
    case Serve::Batch:
        return runMeasureBatchTool(viewer, args);
    case Serve::Plan:
        return runPlanTool(viewer, dimensionPlanForTool(name, args));
    default:
        break;
    }
    // The tools below reach the kernel without the interpreter, which would
    // otherwise turn its exceptions into a reply.
    ToolResult result = ToolResult::unknownTool();
    QString failure;
    const bool ran = runGuarded(
        [&] {
            switch (serve) {
            case Serve::OpenStep:
                result = openStepForTool(*context.window, toolArgString(args, u"path"_s));
                break;
            case Serve::ClearDimensions:
                if (!viewer) {
                    result = viewerNotReady();
                    break;
                }
                viewer->clearDimensions();
                result = ToolResult(u"Dimensions cleared"_s, false);
                break;
            case Serve::FitView:
                if (!viewer) {
                    result = viewerNotReady();
                    break;
                }
                // With nothing loaded there is nothing to fit; saying it was
                // fitted would send a client on with an empty view.
                if (!viewer->hasModel()) {
                    result = ToolResult(u"No model loaded: there is nothing to fit; open_step a model first"_s, true);
                    break;
                }
                if (!viewer->hasDisplay()) {
                    result = ToolResult(u"No display: there is no 3D view to fit; nothing changed"_s, false);
                    break;
                }
                viewer->fitView();
                result = ToolResult(u"View fitted to the model"_s, false);
                break;
            case Serve::Screenshot:
                result = viewer ? saveScreenshot(*viewer, args) : viewerNotReady();
                break;
            default:
                break;
            }
        },
        failure);
    if (!ran)
        return ToolResult(u"%1 failed: %2"_s.arg(name, failure), true);
    return result;
}

} // namespace

ToolResult runToolCommand(OcctViewerWidget* viewer, const QString& line)
{
    if (!viewer)
        return viewerNotReady();
    const QString reply = viewer->runCommand(line);
    return ToolResult(reply, viewer->lastCommandFailed());
}

ToolResult openStepForTool(ToolHost& window, const QString& path, int waitLimitMs)
{
    // The system cuts a path at a NUL, so it would name another file.
    if (path.contains(QChar(0)))
        return ToolResult(u"Refused to open %1: the path contains a NUL character"_s.arg(printablePath(path)), true);
    // An empty path names no file; saying that one was not found would send
    // the client looking for a file it never named.
    if (path.trimmed().isEmpty())
        return ToolResult(u"open_step needs the path of a STEP or project file in 'path'; it is empty"_s, true);
    const QFileInfo file(path);
    if (!file.isFile())
        return ToolResult(u"File not found: %1"_s.arg(printablePath(path)), true);

    const std::uint64_t loadsBefore = window.toolModelLoadCount();
    window.openFileForTool(file.absoluteFilePath());

    // The import finishes on the GUI thread, so the event loop must run while
    // this waits; slices keep the window responsive, and short ones let the
    // answer follow the finished import at once rather than a slice later.
    constexpr int kImportPollMs = 5;
    QElapsedTimer clock;
    clock.start();
    while (window.toolImportRunning() && clock.elapsed() < waitLimitMs) {
        QEventLoop slice;
        QTimer::singleShot(kImportPollMs, &slice, &QEventLoop::quit);
        slice.exec();
    }
    if (window.toolImportRunning())
        return ToolResult(
            u"Import is still running after 120 s \u2014 call list_parts later to check the state"_s, true);
    // A failed import leaves the earlier model shown, so what is shown does
    // not tell; only a finished load does.
    if (window.toolModelLoadCount() == loadsBefore) {
        // The reason is the one the window shows, which may span lines.
        QString reason = window.toolOpenError().trimmed();
        reason.replace(u'\n', u' ');
        return ToolResult(reason.isEmpty() ? u"Import failed for %1"_s.arg(printablePath(path))
                                           : u"Import failed for %1: %2"_s.arg(printablePath(path), reason),
            true);
    }
    // A load that leaves no model the commands can reach (no viewer, or a
    // viewer whose services never started) is no success, whatever the
    // import said.
    OcctViewerWidget* viewer = window.toolViewer();
    if (!viewer)
        return ToolResult(
            u"Import of %1 finished, but the model cannot be used: %2"_s.arg(path, viewerNotReady().text), true);
    const QString parts = viewer->runCommand(u"list"_s);
    if (viewer->lastCommandFailed())
        return ToolResult(u"Import of %1 finished, but the model cannot be used: %2"_s.arg(path, parts), true);
    QString text = u"Loaded %1\n%2"_s.arg(file.fileName(), parts);
    for (const QString& loadWarning : window.toolLoadWarnings())
        text += u"\nWarning: "_s + loadWarning;
    for (const QString& loadNote : window.toolLoadNotes())
        text += u"\nNote: "_s + loadNote;
    const ToolProjectRestore restore = window.toolProjectRestore();
    const QString restored = projectRestoreText(restore);
    if (!restored.isEmpty())
        text += u'\n' + restored;
    for (const QString& note : restore.notes)
        text += u"\nNote: "_s + note;
    const QString warning = window.toolProjectWarning();
    if (!warning.isEmpty())
        text += u"\nWarning: "_s + warning;
    return ToolResult(text, false);
}

namespace {

ToolResult runTool(const ToolContext& context, const ToolRoute& route, const QString& name, const QJsonObject& args)
{
    if (const ToolDefinition* tool = catalogueEntry(name)) {
        const QString problem = argumentProblem(*tool, args);
        if (!problem.isEmpty())
            return ToolResult(problem, true);
    }
    // Names and descriptions in the model file reach the model, whoever
    // drives it (the in-app assistant or an outside client), so what a tool
    // writes is held to the file's own kind on every road.
    const QString refused = refusedToolWrite(name, args);
    if (!refused.isEmpty())
        return ToolResult(refused, true);
    if (!context.window)
        return viewerNotReady();
    ToolResult result = dispatch(context, route.serve, name, args);
    result.text = compactJsonText(result.text);
    return result;
}

} // namespace

ToolResult executeTool(const ToolContext& context, const QString& name, const QJsonObject& args)
{
    const ToolRoute* route = nullptr;
    for (const ToolRoute& candidate : routes) {
        if (name == QStringView(candidate.name)) {
            route = &candidate;
            break;
        }
    }
    if (!route)
        return ToolResult::unknownTool();
    ToolResult result = runTool(context, *route, name, args);
    // Whatever a text quotes (a stored suffix, a name, a value the client
    // sent), no control character but the line feeds between its lines
    // reaches the client, which may print it to a terminal.
    result.text = escapeReplyControlCharacters(result.text);
    return result;
}

} // namespace velto
