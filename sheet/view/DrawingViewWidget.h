#pragma once

#include "drawing/DrawingReport.h"
#include "sheet/DrawingDimensionPlacementRequest.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockState.h"

#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

namespace velto {

class OmittedDimensionsPanel;

// The 2D page: one generated drawing on its paper (frame template, views,
// projected dimensions, title block) that the user zooms, pans, sketches on,
// drags dimensions and views on, and lays out and fills title-block fields
// on. It generates nothing and writes no files: its owner feeds it, reads its
// state back for the exports and the project file, and answers its callbacks.
//
// Sheet points are millimetres from the paper's top-left corner, y down; a
// sheet point p is drawn at p * zoom + pan widget pixels.
class DrawingViewWidget : public QWidget {
    Q_OBJECT

public:
    // The sheet tools, as setTool takes them.
    enum Tool : int {
        PanTool = 0,
        SelectTool = 1,
        LineTool = 2,
        CircleTool = 3,
        TrimTool = 4,
        TextTool = 5,
        NoteTool = 6,
        EditTextTool = 7,
        MoveViewTool = 8,
    };
    // The sheet modes, as setMode takes them; the template modes act only
    // while the title block's template is active.
    enum Mode : int { NormalMode = 0, TitleBlockValuesMode = 1, TemplateLayoutMode = 2 };

    using SketchChangedHandler = std::function<void()>;
    // The result is not used; a set handler is expected to refresh the drawing.
    using DimensionPlacementHandler = std::function<bool(const DrawingDimensionPlacementRequest&)>;
    using ViewMovedHandler = std::function<void(const QString& viewId, const QPointF& deltaMm)>;
    // Modal: edits the text and properties in place and returns whether they
    // were accepted.
    using TextPropsEditor = std::function<bool(QString& text, DrawingTextProps& props)>;
    using TemplateFieldActivatedHandler = std::function<void(int fieldIndex)>;
    using TemplateFieldsChangedHandler = std::function<void()>;
    // Told the tool after every change of tool, the sheet's own included
    // (Esc drops the tool).
    using ToolChangedHandler = std::function<void(int tool)>;

    explicit DrawingViewWidget(QWidget* parent = nullptr);
    ~DrawingViewWidget() override;

    QSize minimumSizeHint() const override;

    // A new drawing on the paper already shown keeps zoom and pan; a first
    // drawing or another paper size is fitted at the next paint. A failed
    // report shows the empty page.
    void setDrawing(const DrawingReport& report);
    // Back to the empty page: the report, both entity lists and the view are
    // reset; tool, mode, title block and frame visibility stay.
    void clearDrawing();
    bool hasDrawing() const { return m_hasDrawing; }
    // Centres the paper with a 44-pixel margin, zoom within [0.05, 16].
    void fitToSheet();

    void setTool(int tool);
    int tool() const { return m_tool; }
    void setMode(int mode);
    int mode() const { return m_mode; }
    void setLineStyle(int style) { m_lineStyle = style; }
    int lineStyle() const { return m_lineStyle; }

    void setSketchEntities(std::vector<SketchEntity> entities);
    void setFrameEntities(std::vector<SketchEntity> entities);
    void setFrameTemplateVisible(bool visible);
    bool frameTemplateVisible() const { return m_frameVisible; }
    void setTitleBlock(const TitleBlockState& titleBlock);

    // Appends a field below the last one (2 mm apart; at (2, 2) for the first),
    // 50 x 6 mm where its own size is not positive, and activates the template.
    void addTemplateField(const TitleBlockField& field);
    // Out-of-range indexes are ignored.
    void removeTemplateField(int index);
    // Turns the frame template into editable sketch entities of the project.
    void detachFrameTemplate();
    // Drops the detached frame entities; the owner regenerates the drawing to
    // bring the frame template back.
    void resetFrameOverrides();

    void setSketchChangedHandler(SketchChangedHandler handler);
    void setDimensionPlacementHandler(DimensionPlacementHandler handler);
    void setViewMovedHandler(ViewMovedHandler handler);
    void setTextPropsEditor(TextPropsEditor editor);
    void setTemplateFieldActivatedHandler(TemplateFieldActivatedHandler handler);
    void setTemplateFieldsChangedHandler(TemplateFieldsChangedHandler handler);
    void setToolChangedHandler(ToolChangedHandler handler);

    const DrawingReport& drawing() const { return m_report; }
    // The notice at the top of the page that names the dimensions the sheet
    // left off; hidden while it lacks none.
    OmittedDimensionsPanel* omissionsPanel() const { return m_omissions; }
    const std::vector<SketchEntity>& sketchEntities() const { return m_sketch; }
    const std::vector<SketchEntity>& frameEntities() const { return m_frameEntities; }
    const TitleBlockState& titleBlock() const { return m_titleBlock; }
    int selectedTemplateField() const { return m_selectedField; }
    QString selectedEntityId() const { return m_selectedEntityId; }
    QString selectedDimensionId() const { return m_selectedDimensionId; }
    // Widget pixels per sheet millimetre, and the widget position of the
    // sheet origin.
    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }
    // What the badge in the top-left corner says: paper, scale, view and
    // dimension counts, and the name of a drawing tool.
    QString statusText() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // View transform.
    QPointF toWidget(const QPointF& sheetPoint) const;
    QRectF toWidget(const QRectF& sheetRect) const;
    QPointF toSheet(const QPointF& widgetPoint) const;
    double pixelsToMm(double pixels) const;
    QPointF snapped(const QPointF& sheetPoint) const;
    void startPanning(const QPointF& widgetPoint);
    void restoreToolCursor();

    // Painting.
    void paintPaper(QPainter& painter);
    void paintSketchEntities(QPainter& painter, const std::vector<SketchEntity>& entities, bool markSelection);
    void paintViews(QPainter& painter);
    void paintDimensions(QPainter& painter);
    void paintArrowhead(QPainter& painter, const QPointF& tip, const QPointF& direction);
    void paintTitleBlock(QPainter& painter);
    void paintTemplateFields(QPainter& painter);
    void paintSketchLayer(QPainter& painter);
    void paintStatusBadge(QPainter& painter);
    void paintTemplateFieldOverlay(QPainter& painter);

    // Tools.
    void cancelInteraction();
    void pressWithTool(const QPointF& point, const QPointF& snappedPoint);
    void selectAt(const QPointF& point);
    void moveViewAt(const QPointF& point);
    const SketchEntity* hitTestSketch(const QPointF& point) const;
    bool hitTestLine(const QPointF& point, const SketchEntity& line) const;
    bool hitTestText(const QPointF& point, const QPointF& anchor, const SketchEntity& entity) const;
    bool hitTestDimension(const QPointF& point, const ProjectedDimension& dimension) const;
    int templateFieldAt(const QPointF& point) const;
    QRectF templateFieldRect(const TitleBlockField& field) const;
    SketchEntity* findSketchEntity(const QString& id);
    const SketchEntity* lineAt(const QPointF& point) const;
    void trimAt(const QPointF& point);
    bool editTextAt(const QPointF& point);
    void addEntity(SketchEntity entity);
    void notifySketchChanged();
    static double distanceToSegment(const QPointF& point, const QPointF& a, const QPointF& b);

    // Places the omission notice under the status badge; the fitted paper
    // starts below it.
    void placeOmissions();
    double omissionsReserve() const;

    DrawingReport m_report;
    OmittedDimensionsPanel* m_omissions = nullptr;
    bool m_hasDrawing = false;
    bool m_fitPending = true;
    double m_zoom = 1.0;
    QPointF m_pan;
    bool m_panning = false;
    QPoint m_lastPanPos;
    int m_tool = PanTool;
    int m_lineStyle = 0;
    DrawingTextProps m_textProps;
    std::vector<SketchEntity> m_sketch;
    std::vector<SketchEntity> m_frameEntities;
    bool m_frameVisible = true;
    TitleBlockState m_titleBlock;

    SketchChangedHandler m_sketchChanged;
    DimensionPlacementHandler m_dimensionPlacement;
    ViewMovedHandler m_viewMoved;
    TextPropsEditor m_textEditor;
    TemplateFieldActivatedHandler m_fieldActivated;
    TemplateFieldsChangedHandler m_fieldsChanged;
    ToolChangedHandler m_toolChanged;

    // Interaction state of the tools; cancelInteraction resets it, except
    // the selections and the entity drag.
    QPointF m_rubberBandStart;
    QPointF m_cursorPoint; // (0, 0): no mouse position since the tool changed
    bool m_rubberBandActive = false;
    // By id, not by reference: the sketch may be replaced between the clicks.
    QString m_trimTargetId;
    QString m_selectedEntityId;
    bool m_entityDragActive = false;
    QPointF m_entityGrabOffset;
    QString m_movedViewId;
    QPointF m_viewMoveStart;
    QPointF m_viewMoveDelta;
    bool m_viewMoveActive = false;
    QString m_selectedDimensionId;
    QString m_draggedDimensionViewId;
    int m_draggedDimensionKind = 0;
    bool m_dimensionDragActive = false;
    QPointF m_dimensionAnchor;
    QPointF m_dimensionGrabOffset;
    QPointF m_dimensionDragDelta;

    int m_mode = NormalMode;
    int m_selectedField = -1;
    bool m_fieldMoveActive = false;
    bool m_fieldResizeActive = false;
    QPointF m_fieldPressPoint;
    TitleBlockField m_fieldAtPress;
};

} // namespace velto
