/*
 * Holds the state of the drawing page and maps it between sheet millimetres and widget pixels. The
 * data setters store their part and ask for a repaint with update(); nothing here paints at once.
 * Zoom and pan form the single transform that the conversions, the fit and the wheel share, and
 * m_fitPending carries a fit over to a moment when the widget has a usable size. The omission
 * notice is a child widget lying over the sheet: its layoutChanged signal leads to placeOmissions,
 * and the fit then reads its geometry, so the notice has to be placed before the paper is fitted.
 */
#include "sheet/view/DrawingViewWidget.h"

#include "sheet/view/OmittedDimensionsPanel.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 16.0;
// Zooming out divides by the same step, so one notch in and one out return to the starting zoom
// unless a limit cut one of them short.
constexpr double kWheelStep = 1.15;
// Pixels left around the fitted paper, in total (half on each side).
constexpr double kFitMargin = 88.0;

QSizeF paperSize(const DrawingReport& report)
{
    return report.layout.sheetLayout.sheetRects.sheet.size;
}

} // namespace

DrawingViewWidget::DrawingViewWidget(QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer erases the background before painting, so paintEvent has to cover the whole
    // widget or stale pixels remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events arrive with no button held as well, which a preview following the cursor between
    // two clicks depends on.
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    m_omissions = new OmittedDimensionsPanel(this);
    // Clicks and the wheel over the notice are its own, not the sheet's.
    m_omissions->setAttribute(Qt::WA_NoMousePropagation);
    // The panel emits this from inside its own setReport, clear and setListShown, so it is already
    // placed when those calls return.
    connect(m_omissions, &OmittedDimensionsPanel::layoutChanged, this, [this] { placeOmissions(); });
}

DrawingViewWidget::~DrawingViewWidget() = default;

QSize DrawingViewWidget::minimumSizeHint() const
{
    return QSize(640, 420);
}

void DrawingViewWidget::setDrawing(const DrawingReport& report)
{
    bool refit = true;
    // The sizes have to be compared before m_report is overwritten below. A first drawing or a
    // failed report skips the comparison and leaves refit true.
    if (m_hasDrawing && report.success) {
        const QSizeF oldSize = paperSize(m_report);
        const QSizeF newSize = paperSize(report);
        refit = !(
            std::abs(oldSize.width() - newSize.width()) < 1e-6 && std::abs(oldSize.height() - newSize.height()) < 1e-6);
    }
    m_report = report;
    m_hasDrawing = report.success;
    m_fitPending = refit;
    m_omissions->setReport(report);
    update();
}

void DrawingViewWidget::clearDrawing()
{
    m_report = DrawingReport();
    m_hasDrawing = false;
    m_fitPending = true;
    m_zoom = 1.0;
    m_pan = QPointF();
    m_sketch.clear();
    m_frameEntities.clear();
    m_selectedDimensionId.clear();
    m_omissions->clear();
    cancelInteraction();
    update();
}

void DrawingViewWidget::fitToSheet()
{
    if (!m_hasDrawing)
        return;
    const QSizeF paper = paperSize(m_report);
    const double w = width();
    const double h = height();
    // Written as negated comparisons so that a NaN paper size is refused too. Returning here
    // leaves m_fitPending set, and a later resize tries again.
    if (!(paper.width() > 1e-7) || !(paper.height() > 1e-7) || w <= 0.0 || h <= 0.0)
        return;
    const double reserved = omissionsReserve();
    // Takes the tighter of the two directions. With the notice hidden, a 420 x 297 paper in a 1000
    // x 700 widget gives 912 / 420 = 2.17 and 612 / 297 = 2.06, so the zoom is 2.06. The floor of
    // one pixel keeps the quotient positive in a widget smaller than its margins.
    const double zx = std::max(w - kFitMargin, 1.0) / paper.width();
    const double zy = std::max(h - reserved - kFitMargin, 1.0) / paper.height();
    m_zoom = std::clamp(std::min(zx, zy), kMinZoom, kMaxZoom);
    // Centres the paper in the area below the reserved strip. In the example above that is 67
    // pixels from the left and 44 from the top.
    m_pan = QPointF((w - paper.width() * m_zoom) / 2.0, reserved + (h - reserved - paper.height() * m_zoom) / 2.0);
    m_fitPending = false;
    update();
}

// Abandons a half-finished gesture before the new tool takes over. Both selections survive only a
// switch to SelectTool. The handler runs last, when tool() already answers with the new value, and
// it is told even if the tool is the same as before.
void DrawingViewWidget::setTool(int tool)
{
    m_tool = tool;
    cancelInteraction();
    if (tool != SelectTool) {
        m_selectedEntityId.clear();
        m_selectedDimensionId.clear();
    }
    switch (tool) {
    case PanTool:
        setCursor(Qt::OpenHandCursor);
        break;
    case SelectTool:
    case EditTextTool:
        setCursor(Qt::ArrowCursor);
        break;
    case MoveViewTool:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        setCursor(Qt::CrossCursor);
        break;
    }
    update();
    if (m_toolChanged)
        m_toolChanged(tool);
}

// Drops the selected field and ends a field move or resize, so no field index is carried into the
// other mode. Template layout goes through setTool, which means the tool handler is called from
// here as well.
void DrawingViewWidget::setMode(int mode)
{
    m_mode = mode;
    m_selectedField = -1;
    m_fieldMoveActive = false;
    m_fieldResizeActive = false;
    if (mode == TemplateLayoutMode)
        setTool(PanTool);
    update();
}

void DrawingViewWidget::setSketchEntities(std::vector<SketchEntity> entities)
{
    m_sketch = std::move(entities);
    update();
}

void DrawingViewWidget::setFrameEntities(std::vector<SketchEntity> entities)
{
    m_frameEntities = std::move(entities);
    update();
}

void DrawingViewWidget::setFrameTemplateVisible(bool visible)
{
    m_frameVisible = visible;
    update();
}

void DrawingViewWidget::setTitleBlock(const TitleBlockState& titleBlock)
{
    m_titleBlock = titleBlock;
    update();
}

void DrawingViewWidget::addTemplateField(const TitleBlockField& field)
{
    std::vector<TitleBlockField>& fields = m_titleBlock.titleTemplate.fields;
    TitleBlockField added = field;
    if (fields.empty()) {
        added.x = 2.0;
        added.y = 2.0;
    } else {
        // The reference points into the vector and is read before push_back, which may reallocate
        // and leave it dangling. A last field at y 2 with height 6 puts the new one at y 10.
        const TitleBlockField& last = fields.back();
        added.x = last.x;
        added.y = last.y + last.height + 2.0;
    }
    if (added.width <= 0.0)
        added.width = 50.0;
    if (added.height <= 0.0)
        added.height = 6.0;
    fields.push_back(added);
    m_titleBlock.templateActive = true;
    update();
}

void DrawingViewWidget::removeTemplateField(int index)
{
    std::vector<TitleBlockField>& fields = m_titleBlock.titleTemplate.fields;
    if (index < 0 || index >= static_cast<int>(fields.size()))
        return;
    fields.erase(fields.begin() + index);
    // Keeps the selection on the same field after the later ones move down by one: with field 3
    // selected, removing field 1 makes it 2, and removing field 3 itself selects none.
    if (m_selectedField == index)
        m_selectedField = -1;
    else if (m_selectedField > index)
        --m_selectedField;
    update();
}

void DrawingViewWidget::detachFrameTemplate()
{
    if (m_frameEntities.empty())
        return;
    // The overrides are made from a copy and appended after the existing sketch entities. The
    // template's own list is then emptied, or the same frame would exist twice.
    std::vector<SketchEntity> overrides = m_frameEntities;
    makeFrameOverrides(overrides);
    m_sketch.insert(m_sketch.end(), overrides.begin(), overrides.end());
    m_frameEntities.clear();
    m_frameVisible = false;
    notifySketchChanged();
    update();
}

void DrawingViewWidget::resetFrameOverrides()
{
    removeFrameOverrides(m_sketch);
    m_frameVisible = true;
    notifySketchChanged();
    update();
}

void DrawingViewWidget::setSketchChangedHandler(SketchChangedHandler handler)
{
    m_sketchChanged = std::move(handler);
}

void DrawingViewWidget::setDimensionPlacementHandler(DimensionPlacementHandler handler)
{
    m_dimensionPlacement = std::move(handler);
}

void DrawingViewWidget::setViewMovedHandler(ViewMovedHandler handler)
{
    m_viewMoved = std::move(handler);
}

void DrawingViewWidget::setTextPropsEditor(TextPropsEditor editor)
{
    m_textEditor = std::move(editor);
}

void DrawingViewWidget::setTemplateFieldActivatedHandler(TemplateFieldActivatedHandler handler)
{
    m_fieldActivated = std::move(handler);
}

void DrawingViewWidget::setTemplateFieldsChangedHandler(TemplateFieldsChangedHandler handler)
{
    m_fieldsChanged = std::move(handler);
}

void DrawingViewWidget::setToolChangedHandler(ToolChangedHandler handler)
{
    m_toolChanged = std::move(handler);
}

QString DrawingViewWidget::statusText() const
{
    const SheetLayout& layout = m_report.layout.sheetLayout;
    // All four texts go into a single arg() call, which substitutes them in one pass, so a percent
    // sign in the paper name is not taken for a placeholder.
    QString text
        = tr("%1  %2  %3 views  %4 projected dims")
              .arg(layout.sheetRects.sheet.paperName(), scaleLabel(layout.scale), QString::number(layout.views.size()),
                  QString::number(m_report.projectedDimensions.projectedCount));
    QString toolName;
    switch (m_tool) {
    case SelectTool:
        toolName = tr("Select");
        break;
    case LineTool:
        toolName = tr("Line");
        break;
    case CircleTool:
        toolName = tr("Circle");
        break;
    case TrimTool:
        toolName = tr("Trim");
        break;
    case TextTool:
        toolName = tr("Text");
        break;
    case NoteTool:
        toolName = tr("Note");
        break;
    case EditTextTool:
        toolName = tr("Edit Text");
        break;
    // The pan and move-view tools leave the name empty, and the badge then ends after the counts.
    default:
        break;
    }
    if (!toolName.isEmpty())
        text += QStringLiteral("  |  ") + toolName;
    return text;
}

QPointF DrawingViewWidget::toWidget(const QPointF& sheetPoint) const
{
    return sheetPoint * m_zoom + m_pan;
}

QRectF DrawingViewWidget::toWidget(const QRectF& sheetRect) const
{
    return QRectF(toWidget(sheetRect.topLeft()), toWidget(sheetRect.bottomRight())).normalized();
}

// The inverse of toWidget for points: the pan is taken off before dividing by the zoom.
QPointF DrawingViewWidget::toSheet(const QPointF& widgetPoint) const
{
    return (widgetPoint - m_pan) / m_zoom;
}

// Converts a length, so the pan plays no part: 6 pixels at zoom 2 are 3 mm. The lower bound avoids
// a division by zero.
double DrawingViewWidget::pixelsToMm(double pixels) const
{
    return pixels / std::max(m_zoom, 1e-9);
}

void DrawingViewWidget::startPanning(const QPointF& widgetPoint)
{
    m_panning = true;
    m_lastPanPos = widgetPoint.toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void DrawingViewWidget::restoreToolCursor()
{
    if (m_tool == PanTool)
        setCursor(Qt::OpenHandCursor);
    else if (m_tool == SelectTool || m_tool == EditTextTool)
        setCursor(Qt::ArrowCursor);
    else
        setCursor(Qt::CrossCursor);
}

void DrawingViewWidget::wheelEvent(QWheelEvent* event)
{
    if (!m_hasDrawing) {
        event->ignore();
        return;
    }
    const double factor = event->angleDelta().y() < 0 ? 1.0 / kWheelStep : kWheelStep;
    const double zoom = std::clamp(m_zoom * factor, kMinZoom, kMaxZoom);
    // At a zoom limit nothing changes, and a pending fit stays pending.
    if (std::abs(zoom - m_zoom) > 1e-9) {
        // The sheet point under the cursor stays under it.
        const QPointF c = event->position();
        // Needs the old m_zoom, so it comes before the assignment. With the cursor at x 200, pan
        // 100 and zoom 1, a step to 1.15 gives pan 85, and (200 - 85) / 1.15 is still sheet x 100.
        m_pan = c - (c - m_pan) * (zoom / m_zoom);
        m_zoom = zoom;
        m_fitPending = false;
        update();
    }
    event->accept();
}

void DrawingViewWidget::placeOmissions()
{
    // isHidden() reports an explicit hide, so the notice is also placed while the page itself has
    // not been shown yet.
    if (m_omissions->isHidden())
        return;
    // Below the status badge (paintStatusBadge), which takes the corner.
    QFont badgeFont = font();
    badgeFont.setPointSize(9);
    badgeFont.setWeight(QFont::Bold);
    const int top = 12 + QFontMetrics(badgeFont).height() + 14 + 6;
    // Keeps 12 pixels free on each side up to a width of 860, and stays at least 1 in a very
    // narrow widget.
    const int panelWidth = std::max(1, std::min(width() - 24, 860));
    m_omissions->setGeometry(12, top, panelWidth, m_omissions->heightForWidth(panelWidth));
    m_omissions->raise();
}

double DrawingViewWidget::omissionsReserve() const
{
    if (m_omissions->isHidden())
        return 0.0;
    // The fit adds half of kFitMargin above the paper anyway, so only the excess is reserved. A
    // notice ending at pixel 76 reserves 76 + 8 - 44 = 40, and the paper starts no higher than 84.
    return std::max(0.0, m_omissions->geometry().bottom() + 8.0 - kFitMargin / 2.0);
}

void DrawingViewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Comes before the fit, which reads the notice's new geometry. Without a pending fit, a resize
    // leaves zoom and pan as the user set them.
    placeOmissions();
    if (m_fitPending)
        fitToSheet();
}

} // namespace velto
