// The ribbon's fixed contents: six tabs of groups of buttons and the pop-up
// menus that hang off the split buttons. What each command id does is the
// dispatch's business (MainWindowRibbon.cpp).
#include "app/RibbonContents.h"

#include "app/MainWindow.h"
#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "app/theme/TintedIcon.h"
#include "session/ModelSession.h"
#include "viewer/OcctViewerWidget.h"

#include <QMenu>
#include <QWidgetAction>

namespace {

// RibbonButton makes Toggle and Tool buttons checkable and the others not, so a first checked
// state means something for those two kinds alone.
constexpr int kAction = RibbonItem::Action;
constexpr int kToggle = RibbonItem::Toggle;
constexpr int kTool = RibbonItem::Tool;
constexpr int kMenu = RibbonItem::Menu;
constexpr bool kLarge = true;
constexpr bool kSmall = false;

// The drawing tab's own ink, also on its pop-up menus.
const QColor kDrawingTint(21, 58, 114, 255);

// Wraps a button as a menu entry; the button is the action's widget.
void appendButton(QMenu* menu, RibbonButton* button)
{
    // The action belongs to the menu, and setDefaultWidget() hands the button over to the action,
    // so deleting the menu deletes both.
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(button);
    menu->addAction(action);
}

} // namespace

QString ribbonIconPath(const QString& iconName)
{
    return QStringLiteral(":/icons/%1.svg").arg(iconName);
}

// Fills the fields given as arguments. `menu` and `tint` are left at their defaults; buildRibbon()
// sets them afterwards on the items that need them.
RibbonItem makeRibbonItem(const QString& id, const QString& iconName, const QString& label, int kind, bool large,
    bool danger, bool checked, const QString& exclusiveGroup)
{
    RibbonItem item;
    item.id = id;
    item.iconPath = ribbonIconPath(iconName);
    item.label = label;
    item.kind = kind;
    item.large = large;
    item.danger = danger;
    item.checked = checked;
    item.exclusiveGroup = exclusiveGroup;
    return item;
}

// Builds a menu of large, tinted ribbon buttons, one per entry, in the order given. The window is
// the menu's parent, so the menu outlives a rebuild of the ribbon's tabs.
QMenu* MainWindow::makeRibbonMenu(const QColor& tint, const QList<RibbonMenuEntry>& entries)
{
    auto* menu = new QMenu(this);
    for (const RibbonMenuEntry& entry : entries) {
        auto* button = new RibbonButton(entry.commandId, velto::theme::tintedIcon(ribbonIconPath(entry.iconName), tint),
            entry.label, entry.kind, true, false, menu);
        // The handler also gets the menu the click came from. The button is a child of that menu,
        // so the captured pointer holds as long as the button can send.
        connect(button, &RibbonButton::commandTriggered, this,
            [this, menu](const QString& id, bool checked) { onRibbonMenuCommand(menu, id, checked); });
        appendButton(menu, button);
    }
    return menu;
}

// Fills ribbonTabs anew and makes the pop-up menus at the first call. Menus and tints are set on
// the local lists before these are inserted, since a later change to a local list would not reach
// the stored tab. Nothing is shown here; showRibbonTab() hands a tab to the ribbon.
void MainWindow::buildRibbon()
{
    // Exclusive group names. showRibbonTab() repeats "tool", "edit" and "quality" as literals, so
    // a change here must be made there too.
    const QString tool = QStringLiteral("tool");
    const QString edit = QStringLiteral("edit");
    const QString quality = QStringLiteral("quality");
    const QString drawTool = QStringLiteral("draw-tool");
    // Takes the last arguments in another order than makeRibbonItem(): group, checked, danger, all
    // with defaults. Reading the ids as Latin-1 holds while they are plain ASCII.
    const auto item = [](const char* id, const char* icon, const QString& label, int kind, bool large,
                          const QString& group = QString(), bool checked = false, bool danger = false) {
        return makeRibbonItem(QLatin1String(id), QLatin1String(icon), label, kind, large, danger, checked, group);
    };

    // Tabs are keyed by their translated title, so without this a rebuild in another language
    // would leave the old tabs beside the new ones.
    ribbonTabs.clear();

    // RibbonButton turns the line break in a label into a space, so a button made with
    // "Auto\nDimension" reads "Auto Dimension". The break is still part of the text the
    // translation is looked up by.
    std::vector<RibbonGroup> dimension {
        { tr("Create"),
            { item("d-auto-dim", "autoDim", tr("Auto\nDimension"), kAction, kLarge),
                item("m-smart", "smart", tr("Smart\nMeasure"), kTool, kLarge, tool),
                item("d-holes", "dimHoles", tr("Dim\nHoles"), kAction, kLarge),
                item("d-blends", "blend", tr("Chamfer\nFillet"), kAction, kLarge),
                item("d-profile-dim", "dimsPanel", tr("Profile\nDims"), kAction, kLarge),
                item("d-progressive", "ordinate", tr("Progressive"), kAction, kLarge),
                item("d-arrange", "autoArrange", tr("Auto\nArrange"), kAction, kSmall) } },
        { tr("Linear"),
            { item("m-dist", "distance", tr("Distance"), kTool, kSmall, tool),
                item("m-center", "centerDist", tr("Center\nDist"), kTool, kSmall, tool) } },
        { tr("Circular"),
            { item("m-radius", "radius", tr("Radius"), kTool, kSmall, tool),
                item("m-dia", "diameter", tr("Diameter"), kTool, kSmall, tool) } },
        { tr("Angular"), { item("m-angle", "angle", tr("Angle"), kTool, kSmall, tool) } },
        { tr("Assembly"), { item("m-assembly", "distance", tr("Placement"), kTool, kSmall, tool) } },
        { tr("Annotate"),
            { item("e-note", "note", tr("Note"), kTool, kSmall, edit),
                item("e-rough", "rough", tr("Surface\nRoughness"), kTool, kSmall, edit) } },
        { tr("Output"),
            { item("d-json", "exportJson", tr("Export\nJSON"), kAction, kSmall),
                item("d-csv", "exportCsv", tr("Export\nCSV"), kAction, kSmall) } },
    };

    // Made once and kept for later calls. The buttons of makeRibbonMenu() go to
    // onRibbonMenuCommand(); this one calls runOverallDimension() directly, so the menu is put
    // together by hand.
    if (!profileDimsMenu) {
        profileDimsMenu = new QMenu(this);
        auto* overall = new RibbonButton(QStringLiteral("d-overall"),
            velto::theme::tintedIcon(ribbonIconPath(QStringLiteral("bbox")), QColor()), tr("Overall"), kAction, true,
            false, profileDimsMenu);
        connect(overall, &RibbonButton::commandTriggered, this, [this] { runOverallDimension(); });
        appendButton(profileDimsMenu, overall);
    }
    // The item is found by its id, so it can be moved about in the table; if the id changes here
    // or there alone, the button loses its menu without any error.
    for (RibbonGroup& group : dimension) {
        for (RibbonItem& entry : group.items) {
            if (entry.id == QLatin1String("d-profile-dim"))
                entry.menu = profileDimsMenu;
        }
    }
    ribbonTabs.insert(tr("DIMENSION"), dimension);

    // The group "edit" also holds Note and Surface Roughness on the DIMENSION tab, so one armed
    // tool id serves both tabs.
    ribbonTabs.insert(tr("EDIT"),
        {
            { tr("Modify"),
                { item("e-position", "editPos", tr("Edit\nPosition"), kTool, kLarge, edit, true),
                    item("e-text", "editText", tr("Edit\nValue"), kTool, kSmall, edit) } },
            { tr("Reset"),
                { item("e-reset", "resetPos", tr("Reset\nPositions"), kAction, kSmall),
                    item("d-clear", "clear", tr("Clear"), kAction, kSmall, QString(), false, true) } },
        });

    // The checked values here are first states. showRibbonTab() then sets edges, dimensions,
    // holedims, centerlines and the quality level from the viewer, by the same ids.
    ribbonTabs.insert(tr("VIEW"),
        {
            { tr("Annotations"),
                { item("dimensions", "dimensions", tr("Show\nDims"), kToggle, kSmall, QString(), true),
                    item("holedims", "holedims", tr("Hole\nDims"), kToggle, kSmall, QString(), true),
                    item("centerlines", "centerlines", tr("Centerlines"), kToggle, kSmall),
                    item("d-validate", "d-validate", tr("Check\nErrors"), kAction, kSmall) } },
            { tr("Model"),
                { item("edges", "edges", tr("Show\nEdges"), kToggle, kSmall, QString(), true),
                    item("v-components", "v-components", tr("Components"), kMenu, kLarge),
                    item("v-showall", "v-showall", tr("Show\nAll"), kAction, kSmall),
                    item("v-hideall", "v-hideall", tr("Hide\nAll"), kAction, kSmall) } },
            { tr("Quality"),
                { item("q-coarse", "q-coarse", tr("Coarse"), kTool, kSmall, quality),
                    item("q-normal", "q-normal", tr("Normal"), kTool, kSmall, quality, true),
                    item("q-fine", "q-fine", tr("Fine"), kTool, kSmall, quality),
                    item("q-veryfine", "q-veryfine", tr("Very\nFine"), kTool, kSmall, quality) } },
        });

    // These items share the group "tool" with the measuring tools of the DIMENSION tab, so
    // showRibbonTab() marks the armed one the same way on both.
    ribbonTabs.insert(tr("MEASURE"),
        {
            { tr("Linear"), { item("m-edge", "edgeLength", tr("Edge\nLength"), kTool, kSmall, tool) } },
            { tr("Query"), { item("m-coord", "coordinate", tr("Coordinate"), kTool, kSmall, tool) } },
            { tr("Properties"),
                { item("m-area", "area", tr("Area"), kTool, kSmall, tool),
                    item("m-vol", "volume", tr("Volume"), kTool, kSmall, tool) } },
        });

    ribbonTabs.insert(tr("RECOGNIZE"),
        {
            { tr("Shape Steel"),
                { item("r-boxsections", "bbox", tr("Box\nSections"), kAction, kLarge),
                    item("r-recognize", "validate", tr("Recognize"), kAction, kSmall) } },
            { tr("Holes"), { item("r-hole-rules", "holeTable", tr("Hole\nRules"), kAction, kLarge) } },
            { tr("Bent Sheet"), { item("r-bentthickness", "bbox", tr("Sheet\nThickness"), kAction, kLarge) } },
        });

    std::vector<RibbonGroup> drawing {
        { tr("Draw"),
            { item("2d-select", "select", tr("Select"), kTool, kLarge, drawTool),
                item("2d-line", "line", tr("Line"), kTool, kLarge, drawTool),
                item("2d-circle", "circle", tr("Circle"), kTool, kLarge, drawTool) } },
        { tr("Edit"), { item("2d-trim", "trim", tr("Trim"), kTool, kLarge, drawTool) } },
        { tr("Line Style"), { item("2d-linestyle", "linestyle", tr("Style"), kMenu, kLarge) } },
        { tr("Annotate"),
            { item("2d-text", "text", tr("Text"), kTool, kLarge, drawTool),
                item("2d-edit-text", "text", tr("Edit\nText"), kTool, kLarge, drawTool),
                item("2d-note", "note", tr("Note"), kTool, kLarge, drawTool) } },
        { tr("Frame"),
            { item("2d-frame-use", "2d-frame-use", tr("Use\nFrame"), kToggle, kLarge, QString(), useFrameTemplate) } },
        { tr("Views"),
            { item("2d-move-view", "2d-move-view", tr("Move\nView"), kTool, kLarge, drawTool),
                item("2d-reset-layout", "2d-reset-layout", tr("Reset\nLayout"), kAction, kSmall) } },
        { tr("Export"),
            { item("v-export-pdf", "v-export-pdf", tr("Export\nPDF"), kAction, kSmall),
                item("v-export-dxf", "v-export-dxf", tr("Export\nDXF"), kAction, kSmall) } },
        { tr("Title Block"), { item("tb-values", "tb-values", tr("Edit\nValues"), kAction, kLarge) } },
    };
    for (RibbonGroup& group : drawing) {
        for (RibbonItem& entry : group.items)
            entry.tint = kDrawingTint;
    }

    // The id serves as the icon name too: "tb-layout" needs an icon at :/icons/tb-layout.svg.
    const auto menuEntry = [](int kind, const QString& label, const char* id) {
        return RibbonMenuEntry { kind, label, QLatin1String(id), QLatin1String(id) };
    };
    if (!frameMenu) {
        frameMenu = makeRibbonMenu(kDrawingTint,
            { menuEntry(kAction, tr("Open\nFolder"), "2d-frame-folder"),
                menuEntry(kAction, tr("Reload\nFrames"), "2d-frame-reload"),
                menuEntry(kAction, tr("Unlock\nFrame"), "2d-frame-unlock"),
                menuEntry(kAction, tr("Reset\nFrame"), "2d-frame-reset") });
    }
    if (!titleBlockPopup) {
        titleBlockPopup = makeRibbonMenu(kDrawingTint,
            { menuEntry(kAction, tr("Block\nSize"), "tb-layout"),
                menuEntry(kAction, tr("Choose\nTemplate"), "tb-choose"),
                menuEntry(kToggle, tr("Edit\nTemplate"), "tb-edit-tmpl"),
                menuEntry(kAction, tr("Add\nField"), "tb-add-field"),
                menuEntry(kAction, tr("Delete\nField"), "tb-del-field"),
                menuEntry(kAction, tr("Save\nTemplate"), "tb-save-tmpl") });
    }
    // The two menus are attached at each call, since the items are new while the menus are kept
    // from the first.
    for (RibbonGroup& group : drawing) {
        for (RibbonItem& entry : group.items) {
            if (entry.id == QLatin1String("2d-frame-use"))
                entry.menu = frameMenu;
            else if (entry.id == QLatin1String("tb-values"))
                entry.menu = titleBlockPopup;
        }
    }
    ribbonTabs.insert(tr("2D DRAWING"), drawing);
}

// Shows the tab of that translated title and brings its buttons in line with the present state.
// The title is stored before the lookup, so currentRibbonTab holds it even when no tab has it; the
// ribbon's groups are then left alone.
void MainWindow::showRibbonTab(const QString& title)
{
    currentRibbonTab = title;
    const auto found = ribbonTabs.constFind(title);
    if (found == ribbonTabs.constEnd())
        return;
    ribbon->setGroups(*found);
    // The buttons are made anew with their first states: they show what is
    // armed and switched now instead.
    ribbon->setCheckedInGroup(QStringLiteral("tool"), armedToolId);
    // The same armedToolId goes to both groups, since the armed tool may belong to either and the
    // DIMENSION tab has items of both.
    ribbon->setCheckedInGroup(QStringLiteral("edit"), armedToolId);
    const std::pair<const char*, bool> toggles[] = {
        { "edges", viewer->faceBoundariesVisible() },
        { "dimensions", viewer->dimensionsVisible() },
        { "holedims", viewer->holeDimensionsVisible() },
        { "centerlines", viewer->session().holeCenterlinesVisible() },
    };
    // On a tab without these buttons button() gives null and the entry is passed over.
    // setChecked() does not emit clicked(), which RibbonButton turns into commandTriggered(), so
    // setting the state here runs no command.
    for (const auto& [id, on] : toggles)
        if (RibbonButton* button = ribbon->button(QLatin1String(id)))
            button->setChecked(on);
    // The place in the array is the viewer's quality level: 0 is q-coarse, 3 is q-veryfine. The
    // order must follow the levels.
    const char* const levels[] = { "q-coarse", "q-normal", "q-fine", "q-veryfine" };
    const int level = viewer->tessellationQuality();
    // A level outside 0 to 3 would read past the array; it is passed over, and the quality buttons
    // keep the first state buildRibbon() gave them.
    if (level >= 0 && level < 4)
        ribbon->setCheckedInGroup(QStringLiteral("quality"), QLatin1String(levels[level]));
}
