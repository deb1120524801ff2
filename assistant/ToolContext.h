#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class OcctViewerWidget;

namespace velto {

// What a load took over from the project file that belongs to the model.
struct ToolProjectRestore {
    QString projectPath; // empty when no project was restored
    int dimensions = 0;
    int surfaceRoughness = 0;
    // Annotations re-attached by their ids, found again by their shape, and
    // left without geometry.
    int exact = 0;
    int recovered = 0;
    int dangling = 0;
    // What the reader had to change to load the file (a placement out of
    // range dropped, a repeated id renewed, a member it could not read), and
    // what re-attaching left for the user to judge (a value that would
    // change), one sentence each.
    QStringList notes;
};

// What the tools need of the application window. The window sits above this
// library, so it implements this interface instead of the executor knowing
// the window's class.
class ToolHost {
public:
    // The window's 3D viewer; the executor takes it afresh on every call.
    virtual OcctViewerWidget* toolViewer() const = 0;
    // Opens a STEP or project file as the user's Open does; the import runs
    // in the background and this returns without waiting for it.
    virtual void openFileForTool(const QString& path) = 0;
    virtual bool toolImportRunning() const = 0;
    // How many imports have finished by showing their model; a call that
    // sees it unchanged after its own import knows the file was not loaded,
    // even when an earlier model is still shown.
    virtual std::uint64_t toolModelLoadCount() const = 0;
    // After a load: why the model's project file is not saved as usual (it
    // could not be read, or not safely restored) and where changes go
    // instead; empty when saving works as usual.
    virtual QString toolProjectWarning() const { return {}; }
    // After an open that loaded nothing: why, as the window tells the user;
    // empty when it was not told (an import cancelled by a later open).
    virtual QString toolOpenError() const { return {}; }
    // After a load: what it restored from the model's project.
    virtual ToolProjectRestore toolProjectRestore() const { return {}; }
    // After a load: what the reader had to leave out of a damaged file (so
    // that faces or edges may be missing); empty when the whole file was read.
    virtual QStringList toolLoadWarnings() const { return {}; }
    // After a load: what the reader left out that the model does not miss
    // (a step of the read that failed, entities beside the shapes).
    virtual QStringList toolLoadNotes() const { return {}; }

protected:
    ~ToolHost() = default;
};

// A non-owning handle on the window the tools run against; the window
// outlives every call.
struct ToolContext {
    ToolHost* window = nullptr;
};

} // namespace velto
