// The drawing page: the window's drawing state turned into a sheet, the
// switch between the 3D and 2D pages, the paper and scale boxes, and the
// view and dimension drags the sheet reports back.
#include "app/MainWindow.h"

#include "app/RibbonWidget.h"
#include "app/ToastWidget.h"
#include "app/ViewToolbarWidget.h"
#include "core/DimensionRecord.h"
#include "drawing/DrawingGeneration.h"
#include "drawing/DrawingOptions.h"
#include "drawing/DrawingReport.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/ProjectedView.h"
#include "drawing/arrangement/DimensionManualPlacement.h"
#include "drawing/sheet/DrawingStandard.h"
#include "sheet/frames/FrameTemplateLibrary.h"
#include "sheet/view/DrawingViewWidget.h"
#include "sheet/view/OmittedDimensionsPanel.h"
#include "viewer/OcctViewerWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>

#include <cmath>

namespace {

constexpr int kToastMs = 2200;

// The settings shared by both passes of buildDrawingReport, so a second pass for another
// orientation projects the model exactly as the first did.
velto::ProjectionSettings drawingProjectionSettings()
{
    velto::ProjectionSettings settings;
    settings.hiddenLines = true;
    settings.smoothEdges = false;
    settings.outlines = true;
    settings.centerlines = true;
    settings.sampleStep = 0.35;
    return settings;
}

// Restores the cursor however generation ends.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The copy
    // operations are deleted because a copy's destructor would restore a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void MainWindow::buildDrawingControls(QHBoxLayout* row, QWidget* parent)
{
    // The item data carries the choice, not the text: -1 stands for Auto and 0 to 4 are the
    // PaperSize values that onPaperSizeChanged casts back. restoreDrawingState looks its entry up
    // by the same data, so the two must stay in step.
    paperBox = new QComboBox(parent);
    paperBox->setToolTip(tr("Drawing paper size — forces the 2D sheet size and frame"));
    paperBox->addItem(tr("Auto"), -1);
    for (int paper = 0; paper <= 4; ++paper)
        paperBox->addItem(velto::paperSizeName(static_cast<velto::PaperSize>(paper)), paper);
    // The activated signal fires for the user's choice only, so restoreDrawingState can set the
    // index without regenerating the sheet or asking for a save.
    connect(paperBox, &QComboBox::activated, this, [this](int) { onPaperSizeChanged(); });

    scaleBox = new QComboBox(parent);
    scaleBox->setToolTip(tr("Drawing scale — sizes 3D dimension text true-to-scale"));
    // Each value is drawing size over real size: at 1:50 the value is 0.02, so 100 mm on the part
    // take 2 mm on paper, and 2:1 doubles them.
    const std::pair<const char*, double> scales[] = { { "1:1", 1.0 }, { "1:2", 0.5 }, { "1:5", 0.2 }, { "1:10", 0.1 },
        { "1:20", 0.05 }, { "1:50", 0.02 }, { "1:100", 0.01 }, { "2:1", 2.0 }, { "5:1", 5.0 } };
    // Zero means automatic; runAutoDimension also treats an annotationScale that is not above zero
    // that way.
    scaleBox->addItem(tr("Auto"), 0.0);
    for (const auto& [label, value] : scales)
        scaleBox->addItem(QString::fromLatin1(label), value);
    connect(scaleBox, &QComboBox::activated, this, [this](int) { onDrawingScaleChanged(); });

    drawingToggleButton = new QPushButton(tr("2D %1 3D").arg(QChar(0x21D4)), parent);
    drawingToggleButton->setToolTip(tr("Switch between the 3D model and the 2D drawing"));
    connect(drawingToggleButton, &QPushButton::clicked, this, &MainWindow::toggleDrawingPage);

    row->addWidget(paperBox);
    row->addWidget(scaleBox);
    row->addWidget(drawingToggleButton);
}

void MainWindow::buildDrawingPage()
{
    // Adding the view to the stack makes the stack its parent and owner, whatever parent it was
    // created with.
    drawingView = new velto::DrawingViewWidget(pages->parentWidget());
    drawingView->setFrameTemplateVisible(useFrameTemplate);
    pages->addWidget(drawingView);
}

// Has to run after buildDrawingPage: without the sheet view it returns early, and the page change
// is then not connected either.
void MainWindow::installDrawingHandlers()
{
    if (!drawingView)
        return;
    drawingView->setSketchChangedHandler([this] { requestAutoSave(); });
    drawingView->setTemplateFieldsChangedHandler([this] { requestAutoSave(); });
    // The result of moveDrawingDimension goes back to the sheet, which learns from it whether the
    // drop changed the stored dimension.
    drawingView->setDimensionPlacementHandler(
        [this](const velto::DrawingDimensionPlacementRequest& request) { return moveDrawingDimension(request); });
    drawingView->setViewMovedHandler(
        [this](const QString& viewId, const QPointF& delta) { moveDrawingView(viewId, delta); });
    drawingView->setTemplateFieldActivatedHandler([this](int index) { onTemplateFieldActivated(index); });
    // A dimension the sheet left off is found in the annotation list.
    connect(drawingView->omissionsPanel(), &velto::OmittedDimensionsPanel::dimensionActivated, this,
        &MainWindow::showAnnotationRow);
    // The sheet drops its tool by itself (Esc): the marks and the status bar's
    // name follow, as they follow the page shown.
    drawingView->setToolChangedHandler([this](int tool) {
        if (ribbon)
            ribbon->setCheckedInGroup(QStringLiteral("draw-tool"), sheetToolId(tool));
        refreshArmedToolLabel();
    });
    connect(pages, &QStackedWidget::currentChanged, this, [this] { refreshArmedToolLabel(); });
}

// Copies the project's drawing state from carried into the window and the sheet; storeDrawingState
// is the way back. The paper, offsets and title block sizes are taken over even when there is no
// sheet view. No drawing is generated here, so the sheet stays empty until regenerateDrawing runs.
void MainWindow::restoreDrawingState()
{
    paperOverride.reset();
    // Checked before the cast, since the number comes from stored data: -1 or anything else
    // outside 0 to 4 leaves the override unset, which means Auto.
    if (carried.paperOverride >= 0 && carried.paperOverride <= 4)
        paperOverride = static_cast<velto::PaperSize>(carried.paperOverride);
    viewOffsets = carried.viewOffsets;
    titleBlockSizeOverride = carried.titleBlockSizeMm;
    titleBlockGapOverride = carried.titleBlockGapMm;
    if (paperBox) {
        const int index = paperBox->findData(paperOverride ? static_cast<int>(*paperOverride) : -1);
        paperBox->setCurrentIndex(index < 0 ? 0 : index);
    }
    if (!drawingView)
        return;
    drawingView->clearDrawing();
    drawingView->setMode(velto::DrawingViewWidget::NormalMode);
    velto::TitleBlockState state;
    state.useFrameTemplate = useFrameTemplate;
    state.titleTemplate = carried.titleBlockTemplate;
    state.values = carried.titleBlockValues;
    state.templateId = carried.titleBlockTemplateId;
    // No flag is stored for this. storeDrawingState writes an empty template when none is active,
    // so a template with fields is one the project chose.
    state.templateActive = !state.titleTemplate.fields.empty();
    drawingView->setTitleBlock(state);
    drawingView->setSketchEntities(carried.drawingSketch);
    // The frame shown so far belongs to the earlier state; regenerateDrawing loads the one that
    // fits the new sheet.
    drawingView->setFrameEntities({});
    drawingView->setFrameTemplateVisible(useFrameTemplate && !velto::hasFrameOverrides(carried.drawingSketch));
}

// Fills in only the drawing part of the project data. Without a sheet view, the sketch and the
// title block content are left as the caller passed them in, while paper, offsets and title block
// sizes are still written.
void MainWindow::storeDrawingState(velto::ProjectData& content) const
{
    content.paperOverride = paperOverride ? static_cast<int>(*paperOverride) : -1;
    content.viewOffsets = viewOffsets;
    content.titleBlockSizeMm = titleBlockSizeOverride;
    content.titleBlockGapMm = titleBlockGapOverride;
    if (!drawingView)
        return;
    const velto::TitleBlockState& state = drawingView->titleBlock();
    content.drawingSketch = drawingView->sketchEntities();
    // An inactive template is a leftover of the sheet, not the project's
    // choice.
    content.titleBlockTemplate = state.templateActive ? state.titleTemplate : velto::TitleBlockTemplate();
    content.titleBlockValues = state.values;
    content.titleBlockTemplateId = state.templateActive ? state.templateId : QString();
}

// Generates a drawing from the window's current state without touching the sheet view, so the page
// and the export both use it. With no model it returns a default report. With frame templates on,
// the sheet's orientation has to match the template's, which can take a second pass.
velto::DrawingReport MainWindow::buildDrawingReport()
{
    if (!viewer || viewer->model().parts.empty())
        return velto::DrawingReport();
    const WaitCursor wait;

    velto::DrawingOptions options;
    options.paperOverride = paperOverride;
    options.viewOffsets = viewOffsets;
    options.titleBlockSizeMm = titleBlockSizeOverride;
    options.titleBlockGapMm = titleBlockGapOverride;

    const bool frameAware = useFrameTemplate && frameTemplates;
    bool orientationFixed = false;
    // With a forced paper size the template's orientation can be looked up beforehand, and one
    // pass is enough. If the lookup finds none, the check after the first pass still runs.
    if (frameAware && paperOverride) {
        velto::SheetOrientation orientation = velto::SheetOrientation::Portrait;
        if (frameTemplates->templateOrientation(*paperOverride, orientation)) {
            options.orientationOverride = orientation;
            orientationFixed = true;
        }
    }

    const velto::ProjectionSettings settings = drawingProjectionSettings();
    const std::vector<velto::DimensionRecord> records = viewer->dimensionRecords().toVector();
    const velto::DimensionStyle& style = viewer->dimensionStyle();
    velto::DrawingReport report = velto::generateDrawing(viewer->model(), records, options, settings, style);

    // With automatic paper the size is known only after the first pass. If the template for that
    // size is turned the other way, the drawing is made again with both size and orientation
    // fixed; fixing the size keeps the second pass from choosing another paper. For example, a
    // first pass that picks a portrait sheet whose template is landscape is repeated as landscape
    // on the same size. Only the local options change, so the window stays on Auto.
    if (frameAware && !orientationFixed && report.success) {
        const velto::DrawingSheet& sheet = report.layout.sheetLayout.sheetRects.sheet;
        velto::SheetOrientation wanted = sheet.orientation;
        if (frameTemplates->templateOrientation(sheet.paperSize, wanted) && wanted != sheet.orientation) {
            options.paperOverride = sheet.paperSize;
            options.orientationOverride = wanted;
            velto::DrawingReport second = velto::generateDrawing(viewer->model(), records, options, settings, style);
            // If the model cannot be laid out in the template's orientation, the first, successful
            // drawing is kept.
            if (second.success)
                report = std::move(second);
        }
    }
    return report;
}

// Returns the template's entities for the report's sheet and sets in state who draws the border
// and title block. Both start as the sheet's own and are switched off only when something replaces
// them, so a template that fails to load still leaves a framed sheet. The info may be null, as in
// exportDrawing, and is left untouched on the early returns.
std::vector<velto::SketchEntity> MainWindow::loadFrameTemplate(
    const velto::DrawingReport& report, velto::TitleBlockState& state, FrameLoadInfo* info)
{
    state.showBorder = true;
    state.showTitleBlock = true;
    state.useFrameTemplate = useFrameTemplate;
    if (!useFrameTemplate || !report.success || !frameTemplates)
        return {};
    // Frame overrides in the sketch replace the template as well as the built-in border and title
    // block; drawing either with them would give two frames.
    if (drawingView && velto::hasFrameOverrides(drawingView->sketchEntities())) {
        state.showBorder = false;
        state.showTitleBlock = false;
        return {};
    }
    velto::FrameTemplateLoadInfo loadInfo;
    std::vector<velto::SketchEntity> entities
        = frameTemplates->loadTemplate(report.layout.sheetLayout.sheetRects.sheet, loadInfo);
    if (info) {
        info->folder = loadInfo.folder;
        info->path = loadInfo.path;
        info->loaded = loadInfo.loaded;
        info->messages = loadInfo.messages;
    }
    if (loadInfo.loaded) {
        state.showBorder = false;
        state.showTitleBlock = false;
    }
    return entities;
}

// Rebuilds the sheet from the window's state and returns whether it now shows a drawing. A failure
// clears the sheet instead of leaving an outdated drawing on it, and the omission marks are
// refreshed on failure too. The user's sketch is not changed.
bool MainWindow::regenerateDrawing()
{
    if (!drawingView || !viewer)
        return false;
    if (viewer->model().parts.empty()) {
        drawingView->clearDrawing();
        markSheetOmissions();
        showStatus(tr("No model loaded"), 3000);
        return false;
    }
    const velto::DrawingReport report = buildDrawingReport();
    if (!report.success) {
        drawingView->clearDrawing();
        markSheetOmissions();
        showStatus(report.error.isEmpty() ? tr("2D drawing generation failed") : report.error, 6000);
        return false;
    }

    // Works on a copy of the sheet's title block, so the values and template already entered
    // survive; loadFrameTemplate changes only the display flags in it.
    velto::TitleBlockState state = drawingView->titleBlock();
    FrameLoadInfo info;
    std::vector<velto::SketchEntity> frame = loadFrameTemplate(report, state, &info);
    drawingView->setTitleBlock(state);
    drawingView->setFrameEntities(std::move(frame));
    drawingView->setFrameTemplateVisible(
        state.useFrameTemplate && info.loaded && !velto::hasFrameOverrides(drawingView->sketchEntities()));
    drawingView->setDrawing(report);
    markSheetOmissions();

    showStatus(velto::drawingReportText(report), 6000);
    // Messages from the template load take precedence over the note that it loaded, and only the
    // first is shown.
    if (!info.messages.isEmpty())
        toast->showMessage(info.messages.first(), kToastMs);
    else if (info.loaded)
        toast->showMessage(tr("Loaded frame template %1").arg(QFileInfo(info.path).fileName()), kToastMs);
    return true;
}

bool MainWindow::isDrawingPageShown() const
{
    return drawingView && pages->currentWidget() == drawingView;
}

void MainWindow::showDrawingPage()
{
    // The page is switched only once there is a drawing, so a failure leaves the user on the
    // present page with the reason in the status bar.
    if (!regenerateDrawing())
        return;
    if (emptyState)
        emptyState->hide();
    if (viewLabel)
        viewLabel->hide();
    if (viewToolbar)
        viewToolbar->hide();
    pages->setCurrentWidget(drawingView);
    drawingView->fitToSheet();
    // Marked again because regenerateDrawing did so while the other page was still the current
    // one.
    markSheetOmissions();
}

void MainWindow::showModelPage()
{
    pages->setCurrentWidget(viewer);
    if (viewToolbar)
        viewToolbar->show();
    setEmptyStateVisible(stepPath.isEmpty());
    markSheetOmissions();
}

void MainWindow::toggleDrawingPage()
{
    if (isDrawingPageShown())
        showModelPage();
    else
        showDrawingPage();
}

// Regenerates even while the 3D page is shown. The save is requested whether or not that succeeds,
// because the override itself has changed.
void MainWindow::onPaperSizeChanged()
{
    const int paper = paperBox->currentData().toInt();
    if (paper < 0)
        paperOverride.reset();
    else
        paperOverride = static_cast<velto::PaperSize>(paper);
    regenerateDrawing();
    requestAutoSave();
}

void MainWindow::onDrawingScaleChanged()
{
    annotationScale = scaleBox->currentData().toDouble();
    viewer->setAnnotationScale(annotationScale);
}

// Adds a drag to the view's stored offset, then carries the shared coordinate over to its
// neighbours and lays the sheet out again. Offsets add up over drags, and a view without one
// starts at zero.
void MainWindow::moveDrawingView(const QString& viewId, const QPointF& deltaMm)
{
    if (viewId.isEmpty())
        return;
    viewOffsets[viewId] += deltaMm;
    // The third-angle arrangement keeps top above front and right beside it.
    const QString front = QStringLiteral("front");
    const QString top = QStringLiteral("top");
    const QString right = QStringLiteral("right");
    // From zero offsets, dragging the front by (10, 5) gives the top x = 10 and the right view y =
    // 5, while their other coordinates stay free. Dragging the top by (4, -3) moves the front to x
    // = 4 only; the right view shares just the front's y and needs no change.
    if (viewId == front) {
        viewOffsets[top].setX(viewOffsets[front].x());
        viewOffsets[right].setY(viewOffsets[front].y());
    } else if (viewId == top) {
        viewOffsets[front].setX(viewOffsets[top].x());
    } else if (viewId == right) {
        viewOffsets[front].setY(viewOffsets[right].y());
    }
    regenerateDrawing();
    requestAutoSave();
}

// Turns a drop point on the sheet into a point in the view's plane and then into a new placement
// of the dimension. It tries a placement on a side first, for some kinds of line work, and
// otherwise pins the text at the 3D point.
bool MainWindow::moveDrawingDimension(const velto::DrawingDimensionPlacementRequest& request)
{
    if (!viewer || !drawingView || request.dimensionId.isEmpty())
        return false;
    const velto::DimensionRecord* found = viewer->dimensionRecords().find(request.dimensionId);
    if (!found) {
        showStatus(tr("Dimension was not found"), 3000);
        return false;
    }
    // A copy is edited, so each early return below leaves the stored dimension as it was; only
    // updateDimension hands the change over.
    velto::DimensionRecord record = *found;

    const QString viewId = request.viewId.isEmpty() ? record.placement.viewId : request.viewId;
    if (viewId.isEmpty()) {
        showStatus(tr("Dimension is not assigned to a drawing view"), 4000);
        return false;
    }
    record.placement.viewId = viewId;

    // Two descriptions of the same view are needed: the sheet's placement gives the rectangles for
    // the scaling, the viewer's view gives the frame in 3D. Either may lack the id.
    const velto::DrawingViewPlacement* placement = drawingView->drawing().layout.sheetLayout.findPlacement(viewId);
    if (!placement) {
        showStatus(tr("Drawing view %1 was not found").arg(viewId), 4000);
        return false;
    }
    const velto::DrawingViewSet& views = viewer->drawingViewSet();
    const velto::DrawingView* view = views.findView(viewId);
    if (!view) {
        showStatus(tr("Annotation view %1 was not found").arg(viewId), 4000);
        return false;
    }

    const QRectF viewRect
        = (placement->projectedBounds.isEmpty() ? placement->modelBounds : placement->projectedBounds).normalized();
    const QRectF sheetRect = placement->sheetBoundsMm.normalized();
    // The sheet rectangle's sides are divisors below, and a view rectangle without extent would
    // map every drop to the same coordinate.
    if (viewRect.width() <= 1e-9 || viewRect.height() <= 1e-9 || sheetRect.width() <= 1e-9
        || sheetRect.height() <= 1e-9) {
        showStatus(tr("Could not map drawing position to model view"), 4000);
        return false;
    }
    // The sheet's y axis points down, the view's up.
    const QPointF& p = request.sheetPoint;
    // Takes the point's share of the sheet rectangle and applies it to the view rectangle, whose y
    // also counts downwards until the minus sign turns it. With a sheet rectangle of top 100 and
    // height 20 and a view rectangle of top -40 and height 40, a drop at y = 110 is halfway: 0.5 *
    // 40 - 40 = -20, so v is 20.
    const double u = (p.x() - sheetRect.left()) / sheetRect.width() * viewRect.width() + viewRect.left();
    const double v = -((p.y() - sheetRect.top()) / sheetRect.height() * viewRect.height() + viewRect.top());

    const velto::DimensionStyle style = record.styleOverride ? record.style : viewer->dimensionStyle();
    bool placedOnSide = false;
    if (request.lineWorkKind == 1 || request.lineWorkKind == 3) {
        QString error;
        placedOnSide = velto::placeDimensionAtViewPoint(record, views, style, u, v, error);
        if (!placedOnSide && !error.isEmpty())
            showStatus(error, 4000);
    }
    if (!placedOnSide) {
        const gp_Ax3& frame = view->frame;
        const gp_Dir& x = frame.XDirection();
        const gp_Dir& y = frame.YDirection();
        // The point in the view's own plane: u along its x axis and v along its y axis from the
        // frame's origin.
        gp_Pnt point(frame.Location().XYZ() + x.XYZ() * u + y.XYZ() * v);
        // A dimension with its own plane must keep its text in that plane. The point slides along
        // the view direction until it meets the plane, so it stays under the drop position in this
        // view. With normal and direction both (0, 0, 1), the plane at z = 25 and the point at z =
        // 0, the offset's share is -25 and t is 25.
        if (record.placement.hasPlane) {
            const gp_Dir n = record.placement.plane.Axis().Direction();
            const gp_Dir d = view->direction();
            const double nd = n.Dot(d);
            // Seen edge-on, the plane is parallel to the view direction and the division would
            // blow up; the point then stays in the view's plane.
            if (std::abs(nd) > 1e-6) {
                const gp_Vec offset(record.placement.plane.Location(), point);
                const double t = -gp_Vec(n).Dot(offset) / nd;
                point.Translate(gp_Vec(d) * t);
            }
        }
        record.placement.textPosition = point;
        record.placement.hasTextPosition = true;
        record.placement.placementPinned = true;
        // A free text position and a placement by side, offset and shift exclude each other, so
        // the fields of the latter are reset.
        record.placement.hasManualPlacement = false;
        record.placement.manualSide.clear();
        record.placement.manualOffset = 0.0;
        record.placement.manualShift = 0.0;
    }

    if (viewer->updateDimension(record)) {
        showStatus(tr("Dimension %1 moved").arg(request.dimensionId.left(8)), 3000);
        return true;
    }
    showStatus(tr("Dimension placement was not changed"), 4000);
    return false;
}

// The choice is a user setting, kept in QSettings and not in the project. The flag has to be set
// before regenerating, since buildDrawingReport and loadFrameTemplate both read it. While the 3D
// page is shown nothing is rebuilt; showDrawingPage regenerates anyway.
void MainWindow::setUseFrameTemplate(bool enabled)
{
    useFrameTemplate = enabled;
    QSettings().setValue(QStringLiteral("drawing/useFrameTemplate"), enabled);
    if (drawingView)
        drawingView->setFrameTemplateVisible(useFrameTemplate);
    if (isDrawingPageShown())
        regenerateDrawing();
    toast->showMessage(enabled ? tr("Frame templates on") : tr("Frame templates off"), kToastMs);
}
