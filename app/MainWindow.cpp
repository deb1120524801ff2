// The main window's construction: chrome, pages, command box and status bar,
// and the empty-state overlay over the 3D view.
#include "app/MainWindow.h"

#include "app/AssemblyTreePanel.h"
#include "app/LeftSidebarWidget.h"
#include "app/MenuBarWidget.h"
#include "app/RibbonWidget.h"
#include "app/TabStripWidget.h"
#include "app/TitleBarWidget.h"
#include "app/ToastWidget.h"
#include "app/ViewToolbarWidget.h"
#include "app/theme/ThemeManager.h"
#include "app/theme/ThemeStyleSheets.h"
#include "app/theme/TintedIcon.h"
#include "session/RecognitionCatalogSettings.h"
#include "sheet/frames/FrameTemplateLibrary.h"
#include "viewer/OcctViewerWidget.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

// Makes the widgets first and the connections after, because the helpers called on the way use the
// member pointers set by earlier lines. The frameless flag removes the system's title bar;
// TitleBarWidget at the top of the column takes its place.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(tr("Velto - STEP Viewer"));
    setMinimumSize(1100, 720);
    resize(1440, 900);
    setAcceptDrops(true);

    // Loaded before any colour is asked for: buildEmptyState() copies the accent into its button's
    // style text, where a later load alone would not reach it.
    velto::theme::Manager::instance().load();
    qApp->setStyleSheet(velto::theme::applicationStyleSheet());

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    titleBar = new TitleBarWidget(central);
    menuBar = new MenuBarWidget;
    titleBar->setMenuBar(menuBar);
    ribbon = new RibbonWidget(central);
    tabStrip = new TabStripWidget(central);
    column->addWidget(titleBar);
    column->addWidget(ribbon);

    auto* tabRow = new QWidget(central);
    auto* tabRowLayout = new QHBoxLayout(tabRow);
    tabRowLayout->setContentsMargins(0, 0, 8, 0);
    tabRowLayout->setSpacing(6);
    tabRowLayout->addWidget(tabStrip, 1);
    buildDrawingControls(tabRowLayout, tabRow);
    column->addWidget(tabRow);

    frameTemplates = std::make_unique<velto::FrameTemplateLibrary>();

    // A key not yet stored reads as true, so a first start has both on. A QSettings made without
    // arguments takes the organization and application names from the application object, so these
    // must be set before the window is built.
    QSettings settings;
    useFrameTemplate = settings.value(QStringLiteral("drawing/useFrameTemplate"), true).toBool();
    autoSaveEnabled = settings.value(QStringLiteral("persistence/autoSave"), true).toBool();

    assemblyTree = new AssemblyTreePanel(central);
    annotationList = new QTreeWidget(central);
    annotationList->setColumnCount(6);
    annotationList->setHeaderLabels({ tr("ID"), tr("Type"), tr("Value"), tr("Part"), tr("State"), tr("Group") });
    annotationList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list then shows no menu itself but emits customContextMenuRequested, with the position
    // in its viewport's coordinates.
    annotationList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets the tree take one row's height for all of them instead of measuring each; it holds as
    // long as no row is given a height of its own.
    annotationList->setUniformRowHeights(true);
    annotationList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // Null for the assistant, which has a separate window (assistantWindow): the column gets two
    // tabs, Assembly and Annotations.
    sidebar = new LeftSidebarWidget(assemblyTree, annotationList, nullptr, central);

    viewer = new OcctViewerWidget(central);
    pages = new QStackedWidget(central);
    pages->setContentsMargins(0, 0, 0, 0);
    // A stack makes the first widget added its current page, so the window starts out on the 3D
    // view as long as this comes before buildDrawingPage().
    pages->addWidget(viewer);
    buildDrawingPage();

    velto::installRecognitionCatalogs();

    viewToolbar = new ViewToolbarWidget(central);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->addWidget(sidebar);
    splitter->addWidget(pages);
    splitter->addWidget(viewToolbar);
    // width() is already 1440 from the resize() above, so the pages get 1440 - 330 = 1110, where
    // 330 is the sidebar's 266 plus the toolbar's 64. The 266 repeats the fixed width
    // LeftSidebarWidget gives itself; change both together.
    splitter->setSizes({ 266, width() - 330, 64 });
    // Index 2 is the view toolbar, by the order of the addWidget() calls: dragging the handle
    // cannot shrink it to nothing.
    splitter->setCollapsible(2, false);
    splitter->setHandleWidth(1);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: #e0e4ea; }"));
    column->addWidget(splitter, 1);
    setCentralWidget(central);

    buildEmptyState();
    // The overlay is in no layout, so it gets its place and its height in the stack by hand. It
    // and the view badge exclude each other: showing one means hiding the other.
    if (emptyState && viewer) {
        emptyState->setGeometry(viewer->rect());
        emptyState->raise();
        emptyState->show();
        viewLabel->hide();
    }

    toast = new ToastWidget(this);

    connect(titleBar, &TitleBarWidget::openClicked, this, &MainWindow::openFileDialog);
    connect(titleBar, &TitleBarWidget::saveClicked, this, &MainWindow::saveProject);
    connectCommandSignals();
    connect(tabStrip, &TabStripWidget::currentTabChanged, this, &MainWindow::showRibbonTab);
    // The label entry is the key the tree and the viewer share; this handler and the next pass it
    // on unchanged.
    connect(assemblyTree, &AssemblyTreePanel::labelSelected, this,
        [this](const QString& entry) { viewer->selectLabel(entry); });
    connect(assemblyTree, &AssemblyTreePanel::visibilityChanged, this,
        [this](const QString& entry, bool visible) { viewer->setLabelVisible(entry, visible); });
    connect(viewToolbar, &ViewToolbarWidget::fitClicked, this, [this] { viewer->fitView(); });
    connect(viewToolbar, &ViewToolbarWidget::axoClicked, this, [this] { viewer->setAxonometricView(); });
    connect(viewToolbar, &ViewToolbarWidget::frontClicked, this, [this] { viewer->setFrontView(); });
    // With Z up, V3d_Zpos looks from +Z down on the model and V3d_Xpos looks at it from +X.
    connect(viewToolbar, &ViewToolbarWidget::topClicked, this, [this] { viewer->setViewOrientation(V3d_Zpos); });
    connect(viewToolbar, &ViewToolbarWidget::rightClicked, this, [this] { viewer->setViewOrientation(V3d_Xpos); });
    connect(viewToolbar, &ViewToolbarWidget::bottomClicked, this, [this] { viewer->setBottomView(); });
    connect(viewToolbar, &ViewToolbarWidget::leftClicked, this, [this] { viewer->setLeftView(); });
    connect(viewToolbar, &ViewToolbarWidget::backClicked, this, [this] { viewer->setBackView(); });

    buildMenus();
    installMenuShortcuts();
    buildRibbon();

    // ribbonTabs is keyed by tab title and has been filled by buildRibbon() at this point. The
    // titles are translated text, so both places must use the same source strings.
    const QStringList tabs { tr("DIMENSION"), tr("EDIT"), tr("VIEW"), tr("MEASURE"), tr("RECOGNIZE"),
        tr("2D DRAWING") };
    tabStrip->setTabs(tabs);
    tabStrip->setCurrentTab(tabs.first());
    // Called directly, so that the first tab's groups do not depend on setCurrentTab() emitting a
    // change.
    showRibbonTab(tabs.first());

    autoSaveTimer = new QTimer(this);
    autoSaveTimer->setObjectName(QStringLiteral("autoSaveTimer"));
    // Starting a running timer begins its interval anew, so a burst ends in one timeout: starts at
    // 0, 200 and 400 ms give a single one at 900 ms.
    autoSaveTimer->setSingleShot(true);
    autoSaveTimer->setInterval(500);
    connect(autoSaveTimer, &QTimer::timeout, this, &MainWindow::onAutoSaveTimeout);

    auto* commandBar = new QWidget(central);
    // Less the two margins of 4 this leaves 32 pixels, enough for the 30-pixel field.
    commandBar->setFixedHeight(40);
    // Written without a selector, the rule reaches the child widgets too, the command field
    // included.
    commandBar->setStyleSheet(QStringLiteral("background: #f7f9fc; border-top: 1px solid #dfe5ee;"));
    auto* commandLayout = new QVBoxLayout(commandBar);
    commandLayout->setContentsMargins(4, 4, 4, 4);
    commandLayout->setSpacing(0);
    commandLine = new QLineEdit(commandBar);
    commandLine->setFixedHeight(30);
    commandLine->setPlaceholderText(tr("measure edge E7 | measure distance V1 V2 x | query F3 | show E7 | help"));
    commandLayout->addWidget(commandLine);
    // Added after the splitter, so it lies below it; the splitter's stretch of 1 takes the
    // remaining height.
    column->addWidget(commandBar);
    connect(commandLine, &QLineEdit::returnPressed, this, &MainWindow::runCommandLine);

    // Comes after the autosave timer is made, since the callbacks installed here request automatic
    // saves.
    installViewerCallbacks();
    installDrawingHandlers();

    armedToolLabel = new QLabel(this);
    armedToolLabel->setObjectName(QStringLiteral("armedToolLabel"));
    // armedToolId starts as "e-position", so a tool is armed before the user picks one.
    armedToolLabel->setText(armedToolText());
    // Permanent widgets are not covered by showMessage(), so the tool name, the progress and
    // Cancel stay visible beside a status text.
    statusBar()->addPermanentWidget(armedToolLabel, 0);

    progressBar = new QProgressBar(this);
    progressBar->setFixedWidth(180);
    progressBar->setTextVisible(true);
    progressBar->hide();
    statusBar()->addPermanentWidget(progressBar, 0);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->hide();
    connect(cancelButton, &QPushButton::clicked, this, &MainWindow::cancelImport);
    statusBar()->addPermanentWidget(cancelButton);

    // Without a timeout the hint stays until another message replaces it or the viewer's status
    // callback clears it with an empty text.
    statusBar()->showMessage(tr("Left click: select | Right drag: rotate | Middle drag: pan | Wheel: zoom"));
    updateFileChip();
    // Runs once control is back in the event loop: the viewer's rectangle used above was read
    // before the layouts had sized it.
    QTimer::singleShot(0, this, &MainWindow::placeEmptyState);
}

// Carries changes in the view to the rest of the window, as far as each kind matters there: a
// dimension change rebuilds the list, redraws a visible sheet and requests a save, a roughness
// change leaves out the sheet, and a datum change requests the save alone.
void MainWindow::installViewerCallbacks()
{
    viewer->setStatusCallback([this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
    });
    viewer->setSurfaceLostCallback([this] { windowDestroyedElsewhere(); });
    // Esc or a cleared model ends a measuring tool: the dimension click
    // action armed before it is what clicks do now.
    viewer->setMeasureModeChangedCallback([this](OcctViewerWidget::MeasureMode mode) {
        // Action 1 gives "e-text", any other value "e-position". showArmedTool() sets just the
        // marks and the name, not the viewer's mode, so it does not lead back into this callback.
        if (mode == OcctViewerWidget::MeasureMode::None)
            showArmedTool(viewer->dimensionEditAction() == 1 ? QStringLiteral("e-text") : QStringLiteral("e-position"));
    });
    viewer->setDimensionsChangedCallback([this] {
        // The rows come before the sheet: notes about omitted dimensions are written on rows, and
        // a later rebuild would discard them. With the 3D page shown the sheet can wait, as it is
        // generated afresh on the way to it.
        rebuildAnnotationTree();
        if (isDrawingPageShown())
            regenerateDrawing();
        requestAutoSave();
    });
    // The sheet shows no roughness labels: a change leaves the drawing as it is.
    viewer->setSurfaceRoughnessChangedCallback([this] {
        rebuildAnnotationTree();
        requestAutoSave();
    });
    // Frames, datums and hole regimes are the user's work as dimensions are.
    viewer->setDatumsChangedCallback([this] { requestAutoSave(); });
    installAnnotationListCallbacks();
    installAnnotationEditors();
}

// Needs the viewer, which becomes the parent of both the overlay and the view badge. Neither is
// put in a layout of the viewer, so their geometry is set by hand.
void MainWindow::buildEmptyState()
{
    emptyState = new QWidget(viewer);
    // Drawn in the view's own background colours, not transparent: the view
    // draws on a native window of its own, so a see-through child shows
    // whatever the window's buffer held there (black, or stripes of old
    // frames after a resize), never the view beneath.
    emptyState->setObjectName(QStringLiteral("emptyState"));
    emptyState->setAttribute(Qt::WA_StyledBackground);
    // The object name as selector keeps the gradient off the labels and the button inside.
    emptyState->setStyleSheet(QStringLiteral("#emptyState { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,"
                                             " stop: 0 #2c333d, stop: 1 #161b21); }"));
    auto* layout = new QVBoxLayout(emptyState);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(11);

    auto* icon = new QLabel(emptyState);
    icon->setPixmap(velto::theme::renderTintedSvg(QStringLiteral(":/icons/part.svg"), 88, QColor(79, 89, 102)));
    // See-through works here, unlike for the overlay itself: the label's parent is the overlay,
    // which paints its gradient beneath.
    icon->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* title = new QLabel(tr("No model loaded"), emptyState);
    title->setStyleSheet(QStringLiteral("color: #c4cdd9; font-size: 16px; font-weight: 600; background: transparent;"));
    auto* hint = new QLabel(tr("Open a STEP file or drag one into the window"), emptyState);
    hint->setStyleSheet(QStringLiteral("color: #8893a3; font-size: 12px; background: transparent;"));
    auto* open = new QPushButton(tr("Open STEP file"), emptyState);
    open->setCursor(Qt::PointingHandCursor);
    open->setFixedHeight(34);
    const QColor accent = velto::theme::Manager::instance().accent();
    // The colours are fixed in the text at this moment. darker(150) divides the brightness by 1.5,
    // so an accent with an HSV value of 240 hovers at 160.
    open->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                       " padding: 0 22px; font-size: 12.5px; font-weight: 600; }"
                                       " QPushButton:hover { background: %2; }")
                            .arg(accent.name(), accent.darker(150).name()));
    connect(open, &QPushButton::clicked, this, &MainWindow::openFileDialog);
    // The casts give the braced list one element type; with QLabel and QPushButton pointers mixed,
    // the loop could not deduce it.
    for (QWidget* w : { static_cast<QWidget*>(icon), static_cast<QWidget*>(title), static_cast<QWidget*>(hint),
             static_cast<QWidget*>(open) })
        layout->addWidget(w, 0, Qt::AlignCenter);

    viewLabel = new QLabel(tr("Axonometric"), viewer);
    viewLabel->setAlignment(Qt::AlignCenter);
    viewLabel->setFixedSize(112, 24);
    viewLabel->setStyleSheet(QStringLiteral("background: #232a33; border: 1px solid #39424d; border-radius: 6px;"
                                            " color: #cfd8e4; font-size: 11.5px;"));
    viewLabel->move(16, 14);
    viewLabel->hide();
    // Sets the text even while the badge is hidden, so it names the current view when it next
    // appears.
    viewer->setViewLabelChangedCallback([this](const QString& label) { viewLabel->setText(label); });
}

// The menus' and the ribbon's contents are commands of their own; the window
// gives them their place and keeps the file commands reachable.
void MainWindow::buildMenus()
{
    menuBar->addMenu(tr("File"), [this](QMenu* menu) {
        menu->addAction(tr("Open STEP..."), QKeySequence::Open, this, &MainWindow::openFileDialog);
        menu->addAction(tr("Save"), QKeySequence::Save, this, &MainWindow::saveProject);
        menu->addAction(tr("Save As..."), QKeySequence::SaveAs, this, &MainWindow::saveProjectAs);
        menu->addSeparator();
        QAction* autoSave = menu->addAction(tr("Auto Save"));
        autoSave->setCheckable(true);
        // Set before the connect below, so that showing the stored choice does not count as the
        // user switching it.
        autoSave->setChecked(autoSaveEnabled);
        connect(autoSave, &QAction::toggled, this, &MainWindow::setAutoSaveEnabled);
        menu->addSeparator();
        // Written out: the platform's standard keys give Close as Ctrl+F4 and
        // Exit none at all under some key schemes.
        menu->addAction(tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), this, &MainWindow::resetToEmptyState);
        // Goes through close() and so through closeEvent(), like any other closing of the window.
        menu->addAction(tr("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q), this, &QWidget::close);
    });
    buildCommandMenus();
}
