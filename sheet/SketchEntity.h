#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

#include <vector>

namespace velto {

// The ink colour of the sheet; the default of every sketch colour.
inline QColor sketchInkColor()
{
    return QColor(20, 23, 28, 255);
}

// The text style of text and note entities, and the current style of the
// sheet's text tools.
struct DrawingTextProps {
    double heightMm = 3.5;
    double lineWeightMm = 0.25;
    QColor color = sketchInkColor();
};

enum class SketchEntityKind : int { Line = 0, Circle = 1, Text = 2, Note = 3 };

// The integers are stored nowhere; the names are (project files).
enum class SketchLineStyle : int {
    Thin = 0,
    ThinDashed = 1,
    Center = 2,
    Thick = 3,
    ThickCenter = 4,
    ThickDashed = 5,
};

// How a line style is stroked: callers multiply the factor into their base
// width and apply the pattern (in pen widths) when it is not empty.
struct SketchLinePen {
    double widthFactor = 1.0;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QList<qreal> dashPattern;
};

// Free geometry on a sheet in sheet millimetres (origin top-left, y down):
// the user's sketch and the entities of a frame template.
struct SketchEntity {
    QString id;
    int kind = 0; // SketchEntityKind
    QPointF a; // line start, circle centre, text anchor, note arrow tip
    QPointF b; // line end, note text position
    double radius = 0.0;
    QString text;
    int lineStyle = 0; // SketchLineStyle
    QColor color = sketchInkColor();
    DrawingTextProps textProps;
    QString layerName; // DXF layer of frame-template entities
    QString source; // empty (drawn), "frame-template", "frame-override", or a reader's tag
    QString groupId;
    QString sourcePath;
    bool locked = false; // the sheet editor leaves locked entities alone
};

// "line", "circle", "text", "note"; "line" for any other value.
QString sketchEntityKindName(int kind);
// "thin", "thin_dashed", "center", "thick", "thick_center", "thick_dashed";
// "thin" for any other value.
QString sketchLineStyleName(int style);
SketchLinePen sketchLinePen(int style);

// A new entity id: a UUID without braces.
QString newSketchEntityId();

QJsonObject sketchPointToJson(const QPointF& point);
QPointF sketchPointFromJson(const QJsonObject& json);
QJsonObject sketchColorToJson(const QColor& color);
QColor sketchColorFromJson(const QJsonObject& json);
QJsonObject drawingTextPropsToJson(const DrawingTextProps& props);
DrawingTextProps drawingTextPropsFromJson(const QJsonObject& json);

// Keys are written only where they matter for the kind (see the source).
QJsonObject sketchEntityToJson(const SketchEntity& entity);
// False when the object has no id or names no known kind; `entity` should
// come in default-constructed.
bool sketchEntityFromJson(const QJsonObject& json, SketchEntity& entity);

// {"entities": [...]}; the project file keeps it under "drawingSketch".
// `unread` (elements as a reader left them) follow the entities unchanged.
QJsonObject writeSketchEntities(const std::vector<SketchEntity>& entities, const QJsonArray& unread = QJsonArray());
// The entities keep their order. An element this reader cannot interpret (a
// kind it does not know, no id) is not an entity; it goes to `unread` as
// written, so that a writer can keep it.
std::vector<SketchEntity> readSketchEntities(const QJsonObject& json, QJsonArray* unread = nullptr);

// Frame-template entities copied into the sketch so that one project can
// change its frame; while any are present no frame template is loaded.
bool hasFrameOverrides(const std::vector<SketchEntity>& entities);
void makeFrameOverrides(std::vector<SketchEntity>& entities);
void removeFrameOverrides(std::vector<SketchEntity>& entities);

} // namespace velto
