// Renders every chrome widget in the light theme at both densities to PNG
// files for a person to look at. Runs only when VELTO_SCREENSHOT_DIR names
// the folder to write to.
#include "app/AssemblyTreePanel.h"
#include "app/LeftSidebarWidget.h"
#include "app/MenuBarWidget.h"
#include "app/RibbonWidget.h"
#include "app/TabStripWidget.h"
#include "app/TitleBarWidget.h"
#include "app/ToastWidget.h"
#include "app/TweaksPanel.h"
#include "app/ViewToolbarWidget.h"
#include "app/theme/ThemeManager.h"
#include "app/theme/ThemeStyleSheets.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the fields most items need; the icon name "clear" becomes ":/icons/clear.svg". Menu,
// danger and tint are not parameters, so the caller sets them on the returned item.
RibbonItem ribbonItem(const char* id, const char* icon, const char* label, int kind, bool large = false,
    bool checked = false, const char* group = "")
{
    RibbonItem item;
    item.id = id;
    item.iconPath = QString(":/icons/%1.svg").arg(QLatin1String(icon));
    item.label = label;
    item.kind = kind;
    item.large = large;
    item.checked = checked;
    item.exclusiveGroup = group;
    return item;
}

// The assertion returns from this function only, not from the calling test, so one picture that
// cannot be written is reported and the remaining ones are still made.
void save(QWidget& widget, const QString& dir, const QString& name)
{
    widget.show();
    // Runs the event loop for a moment so that pending layout and style events are handled before
    // the widget is grabbed.
    QTest::qWait(20);
    const QString path = dir + "/" + name + ".png";
    ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
}

TEST(WidgetScreenshots, LightThemeAtBothDensities)
{
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VELTO_SCREENSHOT_DIR is not set";
    QDir().mkpath(dir);
    velto::theme::Manager::instance().load();
    qApp->setStyleSheet(velto::theme::applicationStyleSheet());

    // Lives outside the loop because the ribbon items hold its address; it must outlast the
    // ribbons of both rounds.
    QMenu frameMenu;
    frameMenu.addAction("Open Folder");
    // The widgets are built anew in each round, after setDensity(), so none has to follow a later
    // change. The suffix keeps the rounds apart, as in ribbon-comfortable.png and
    // ribbon-compact.png.
    for (int density : { 0, 1 }) {
        velto::theme::Manager::instance().setDensity(density);
        const QString suffix = density == 0 ? "comfortable" : "compact";

        RibbonWidget ribbon;
        // Only the width is chosen here; the height stays the ribbon's own.
        ribbon.resize(1100, ribbon.height());
        RibbonItem frame = ribbonItem("2d-frame-use", "2d-frame-use", "Use\nFrame", 1, true, true);
        frame.menu = &frameMenu;
        RibbonItem clear = ribbonItem("d-clear", "clear", "Clear", 0);
        clear.danger = true;
        RibbonItem tinted = ribbonItem("2d-line", "line", "Line", 2, true, false, "draw-tool");
        tinted.tint = QColor(21, 58, 114);
        // The items are picked for variety: kinds 0 to 3, large and small, checked, danger, tinted
        // and one with a menu. The exclusive group "tool" spans the Create and Linear groups, with
        // only Distance checked in it.
        ribbon.setGroups({ { "Create",
                               { ribbonItem("d-auto-dim", "autoDim", "Auto\nDimension", 0, true),
                                   ribbonItem("m-smart", "smart", "Smart\nMeasure", 2, true, false, "tool"),
                                   ribbonItem("d-holes", "dimHoles", "Dim\nHoles", 0, true) } },
            { "Linear",
                { ribbonItem("m-dist", "distance", "Distance", 2, false, true, "tool"),
                    ribbonItem("m-radius", "radius", "Radius", 2, false, false, "tool") } },
            { "Model",
                { ribbonItem("edges", "edges", "Show\nEdges", 1, false, true),
                    ribbonItem("v-components", "v-components", "Components", 3, true) } },
            { "Reset", { clear } }, { "Frame", { frame, tinted } } });
        save(ribbon, dir, "ribbon-" + suffix);

        QWidget frameless(nullptr, Qt::FramelessWindowHint);
        frameless.resize(1100, 42);
        // A child on the stack must be declared after its parent, so that it is destroyed first
        // and the parent does not delete it again. The tweaks panel and the toast follow the same
        // order.
        TitleBarWidget title(&frameless);
        title.setGeometry(0, 0, 1100, 42);
        title.setFileName("bracket.step");
        save(frameless, dir, "titlebar-" + suffix);

        MenuBarWidget menus;
        menus.resize(500, 32);
        for (const char* name : { "File", "Edit", "View", "Measure", "Settings" })
            menus.addMenu(name, [](QMenu* m) { m->addAction("Item"); });
        save(menus, dir, "menubar-" + suffix);

        TabStripWidget tabs;
        tabs.resize(800, 34);
        tabs.setTabs({ "DIMENSION", "EDIT", "VIEW", "MEASURE", "RECOGNIZE", "2D DRAWING" });
        tabs.setCurrentTab("DIMENSION");
        save(tabs, dir, "tabstrip-" + suffix);

        ViewToolbarWidget views;
        views.resize(64, 420);
        save(views, dir, "viewtoolbar-" + suffix);

        auto* tree = new AssemblyTreePanel;
        // Three levels deep. The third value is true for exactly the nodes without children, so
        // Bench and Vice have false.
        tree->setNodes({ AssemblyTreeNode { "Bench", "0:1:1:1", false,
            { AssemblyTreeNode { "Top plate", "0:1:1:2", true, {} },
                AssemblyTreeNode { "Vice", "0:1:1:3", false,
                    { AssemblyTreeNode { "Jaw", "0:1:1:4", true, {} },
                        AssemblyTreeNode { "Screw", "0:1:1:5", true, {} } } },
                AssemblyTreeNode { "Leg", "0:1:1:6", true, {} } } } });
        // Switches off Screw alone, so that the picture has one hidden part among visible ones.
        tree->setLabelVisible("0:1:1:5", false);
        LeftSidebarWidget sidebar(tree, new QLabel("Annotations"), nullptr);
        sidebar.resize(266, 360);
        save(sidebar, dir, "sidebar-assembly-" + suffix);

        QWidget host;
        host.resize(260, 300);
        TweaksPanel tweaks(&host);
        // The panel is grabbed directly instead of through save(), so it needs its own wait. Here
        // a failed write ends the whole test.
        tweaks.popupAt(QPoint(20, 20));
        QTest::qWait(20);
        ASSERT_TRUE(tweaks.grab().save(dir + "/tweaks-" + suffix + ".png"));
        tweaks.hide();

        QWidget toastHost;
        toastHost.resize(420, 140);
        // The picture is taken of the host, so this plain background is what the toast is seen
        // against.
        toastHost.setStyleSheet("background: #f3f5f8;");
        ToastWidget toast(&toastHost);
        toast.showMessage("Exported 12 dimensions to bracket.csv", 60000);
        save(toastHost, dir, "toast-" + suffix);
    }
    // Theme manager and application style are shared by the whole process, and the loop ends with
    // density 1 set. Loading again and clearing the style sheet keeps this test's look away from
    // later tests.
    velto::theme::Manager::instance().load();
    qApp->setStyleSheet(QString());
}

} // namespace
