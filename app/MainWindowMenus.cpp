// The menu bar's Edit, View, Measure and Settings menus. They are filled once
// while the window is built; their check marks start from the state of that
// moment and then follow only the user's own clicks in them.
#include "app/MainWindow.h"

#include "app/MenuBarWidget.h"
#include "session/ModelSession.h"
#include "viewer/OcctViewerWidget.h"

#include <QActionGroup>
#include <QMenu>
#include <QSettings>

#include <functional>

namespace {

// Checkable entries get an empty handler; their toggled(bool) carries the
// operation instead.
QAction* addMenuAction(QMenu* menu, const QString& text, const QKeySequence& shortcut,
    const std::function<void()>& handler, bool checkable = false)
{
    QAction* action = menu->addAction(text);
    // Passing an empty QKeySequence is how callers ask for an entry without a shortcut.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // This has to come before a caller's setChecked(), which has no effect on an action that is
    // not checkable.
    action->setCheckable(checkable);
    // An empty std::function tests false and is not connected, because calling one would throw.
    // The lambda drops the checked flag that triggered carries, so a handler takes no argument.
    if (handler)
        QObject::connect(action, &QAction::triggered, action, [handler] { handler(); });
    return action;
}

// Adds a checkable entry whose new state is handed to onToggled. The receiver is the context of
// the connection, so the callback stops with that object even if the menu outlives it.
QAction* addToggle(
    QMenu* menu, const QString& text, bool checked, QObject* receiver, const std::function<void(bool)>& onToggled)
{
    QAction* action = addMenuAction(menu, text, QKeySequence(), {}, true);
    // The starting state is set before the connection is made, so building the menu does not call
    // onToggled. "Show Dimensions", for example, starts checked without a call to the viewer.
    action->setChecked(checked);
    QObject::connect(action, &QAction::toggled, receiver, [onToggled](bool on) { onToggled(on); });
    return action;
}

// Mutually exclusive checkable entries; the one whose value equals `current`
// is checked.
template <typename Value>
void addChoices(QMenu* menu, const QList<std::pair<QString, Value>>& choices, const Value& current, QObject* receiver,
    const std::function<void(const Value&)>& choose)
{
    // The menu owns the group, so both go together.
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const auto& choice : choices) {
        QAction* action = addMenuAction(menu, choice.first, QKeySequence(), {}, true);
        // When current equals none of the values, no entry is checked: a stored precision of 5
        // leaves all four precision entries blank.
        action->setChecked(choice.second == current);
        group->addAction(action);
        // The callback runs long after this loop, when the list that choice refers to may be gone,
        // so the value is copied into it.
        const Value value = choice.second;
        // triggered, unlike toggled, comes only for the entry that was picked, not for the one
        // losing its mark. It also comes when the checked entry is picked again, so choose must
        // cope with the value already in force.
        QObject::connect(action, &QAction::triggered, receiver, [choose, value] { choose(value); });
    }
}

} // namespace

// Each menu gets a callback that fills it. The populate methods only append and never clear, so
// filling the same menu twice would double its entries.
void MainWindow::buildCommandMenus()
{
    menuBar->addMenu(tr("Edit"), [this](QMenu* menu) { populateEditMenu(menu); });
    menuBar->addMenu(tr("View"), [this](QMenu* menu) { populateViewMenu(menu); });
    menuBar->addMenu(tr("Measure"), [this](QMenu* menu) { populateMeasureMenu(menu); });
    menuBar->addMenu(tr("Settings"), [this](QMenu* menu) { populateSettingsMenu(menu); });
}

// Dimension edits and surface roughness edits are undone separately, the first through the session
// and the second through the viewer. Only the dimension pair gets the platform's undo and redo
// keys here; the same key on both pairs would be ambiguous to Qt.
void MainWindow::populateEditMenu(QMenu* menu)
{
    // Their results are not shown: an empty stack just does nothing here.
    addMenuAction(
        menu, tr("Undo Dimension Edit"), QKeySequence::Undo, [this] { viewer->session().undoDimensionEdit(); });
    addMenuAction(
        menu, tr("Redo Dimension Edit"), QKeySequence::Redo, [this] { viewer->session().redoDimensionEdit(); });
    menu->addSeparator();
    addMenuAction(
        menu, tr("Undo Surface Roughness Edit"), QKeySequence(), [this] { viewer->undoSurfaceRoughnessEdit(); });
    addMenuAction(
        menu, tr("Redo Surface Roughness Edit"), QKeySequence(), [this] { viewer->redoSurfaceRoughnessEdit(); });
}

void MainWindow::populateViewMenu(QMenu* menu)
{
    addMenuAction(menu, tr("Fit"), QKeySequence(), [this] { viewer->fitView(); });
    menu->addSeparator();
    addMenuAction(menu, tr("Axonometric"), QKeySequence(), [this] { viewer->setAxonometricView(); });
    addMenuAction(menu, tr("Front"), QKeySequence(), [this] { viewer->setFrontView(); });
    // V3d_Zpos and V3d_Xpos look at the model from the positive end of that axis, so these two
    // entries take Z as up and X as right.
    addMenuAction(menu, tr("Top"), QKeySequence(), [this] { viewer->setViewOrientation(V3d_Zpos); });
    addMenuAction(menu, tr("Right"), QKeySequence(), [this] { viewer->setViewOrientation(V3d_Xpos); });
    menu->addSeparator();
    // This toggle reads its first state from the viewer. The three after it start from fixed
    // values, which must agree with what the viewer shows at that moment, since nothing here
    // pushes them to it.
    addToggle(menu, tr("Show Edges"), viewer->faceBoundariesVisible(), this,
        [this](bool on) { viewer->setFaceBoundariesVisible(on); });
    addToggle(menu, tr("Show Dimensions"), true, this, [this](bool on) { viewer->setDimensionsVisible(on); });
    addToggle(menu, tr("Hole Centerlines"), false, this, [this](bool on) { setHoleCenterlinesShown(on); });
    addToggle(menu, tr("Origin Axes"), true, this, [this](bool on) { viewer->setWorldAxesVisible(on); });
    menu->addSeparator();
    QMenu* detail = menu->addMenu(tr("Detail Level"));
    // The values are the tessellation levels, 0 to 3, the same numbers the ribbon's "q-coarse" to
    // "q-veryfine" pass on.
    addChoices<int>(detail, { { tr("Coarse"), 0 }, { tr("Normal"), 1 }, { tr("Fine"), 2 }, { tr("Very Fine"), 3 } },
        viewer->tessellationQuality(), this, [this](const int& level) { setDetailLevel(level); });
}

void MainWindow::populateMeasureMenu(QMenu* menu)
{
    using Mode = OcctViewerWidget::MeasureMode;
    // The same tools as the ribbon's, armed the same way: the tool before
    // ends, its button is checked and the status bar names the new one.
    const auto tool
        = [this](const char* id, Mode value) { return [this, id, value] { armTool(QLatin1String(id), value, 0); }; };
    // The id must be the ribbon item's own, because armTool() marks the button and looks up the
    // tool's name by it. It is kept as a bare pointer until the click, so it has to be a string
    // literal.
    addMenuAction(menu, tr("Smart Measure"), QKeySequence(), tool("m-smart", Mode::SmartMeasure));
    menu->addSeparator();
    addMenuAction(menu, tr("Edge Length"), QKeySequence(), tool("m-edge", Mode::EdgeLength));
    addMenuAction(menu, tr("Distance"), QKeySequence(), tool("m-dist", Mode::PointDistance));
    addMenuAction(menu, tr("Radius"), QKeySequence(), tool("m-radius", Mode::Radius));
    addMenuAction(menu, tr("Diameter"), QKeySequence(), tool("m-dia", Mode::Diameter));
    addMenuAction(menu, tr("Angle"), QKeySequence(), tool("m-angle", Mode::Angle));
    menu->addSeparator();
    // The Coordinate tool measures along one world axis, which only these
    // entries choose: the ribbon's tool alone asks the user to come here.
    const auto coordinate = [this](int axis) {
        // The axis is captured by value, as the parameter is gone once the menu is built.
        return [this, axis] {
            // The axis is set after the tool is armed, so that switching the mode cannot undo the
            // choice.
            armTool(QStringLiteral("m-coord"), Mode::Coordinate, 0);
            viewer->setCoordinateAxis(axis);
        };
    };
    // Axes are numbered from 1: X is 1, Y is 2 and Z is 3.
    addMenuAction(menu, tr("Coordinate X"), QKeySequence(), coordinate(1));
    addMenuAction(menu, tr("Coordinate Y"), QKeySequence(), coordinate(2));
    addMenuAction(menu, tr("Coordinate Z"), QKeySequence(), coordinate(3));
    menu->addSeparator();
    // The reply to the console command appears as a toast.
    addMenuAction(menu, tr("Hole Table"), QKeySequence(), [this] { runConsoleLine(QStringLiteral("holes")); });
    addMenuAction(menu, tr("Dimension Holes"), QKeySequence(), [this] { runHoleDimensioning(); });
    menu->addSeparator();
    QMenu* precision = menu->addMenu(tr("Precision"));
    // The stored setting wins, and the viewer's style counts only while the key is missing. A
    // stored text that is no number becomes 0 and checks "0 (integer)".
    const int current
        = QSettings().value(QStringLiteral("dimensions/decimalPrecision"), viewer->dimensionStyle().precision).toInt();
    // The third argument of tr() is the count that replaces %n, so 2 reads "2 decimal(s)", and a
    // translation can supply proper plural forms.
    addChoices<int>(precision,
        { { tr("0 (integer)"), 0 }, { tr("%n decimal(s)", nullptr, 1), 1 }, { tr("%n decimal(s)", nullptr, 2), 2 },
            { tr("%n decimal(s)", nullptr, 3), 3 } },
        current, this, [this](const int& digits) { setDecimalPrecision(digits); });
}

void MainWindow::populateSettingsMenu(QMenu* menu)
{
    addMenuAction(menu, tr("Appearance..."), QKeySequence(), [this] { showAppearancePanel(); });
    QMenu* language = menu->addMenu(tr("Language"));
    // Lower case matches the codes below, because QString compares case-sensitively: a stored "EN"
    // still checks English. Without a stored value "system" is checked.
    const QString current
        = QSettings().value(QStringLiteral("ui/language"), QStringLiteral("system")).toString().toLower();
    addChoices<QString>(language,
        { { tr("System default"), QStringLiteral("system") }, { tr("English"), QStringLiteral("en") },
            { tr("Japanese"), QStringLiteral("ja") } },
        current, this, [this](const QString& code) { setLanguage(code); });
    addMenuAction(menu, tr("AI Assistant..."), QKeySequence(), [this] { showAssistantSettings(); });
    addMenuAction(menu, tr("Dimension Profile..."), QKeySequence(), [this] { editDimensionProfile(); });
    addMenuAction(menu, tr("Surface Roughness..."), QKeySequence(), [this] { editSurfaceRoughnessSettings(); });
}
