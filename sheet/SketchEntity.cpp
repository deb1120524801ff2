/*
 * Converts sketch entities to and from JSON and looks after the entities that override a sheet's
 * frame. Writing goes from the list through each entity down to points, colours and text
 * properties; reading takes the same path back and falls back to defaults for damaged values,
 * except that an element without an id or a known kind is handed back unread. The two name tables
 * link both directions: a kind or style is its index in a table, and only the name reaches the
 * JSON. Frame overrides are ordinary entities recognised by their source tag alone.
 */
#include "sheet/SketchEntity.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>

namespace velto {

namespace {

// Serves as the source tag and as the fallback group id. It is written into the JSON, so with
// another string, overrides already saved would no longer be recognised.
const QString kFrameOverride = QStringLiteral("frame-override");

// The position of each name must equal its enum value, since the writer indexes these tables with
// the integer and the reader turns the position back into it.
const std::array<const char*, 4> kKindNames { "line", "circle", "text", "note" };
const std::array<const char*, 6> kStyleNames { "thin", "thin_dashed", "center", "thick", "thick_center",
    "thick_dashed" };

// A colour channel read from JSON; a missing or non-numeric value keeps the
// ink default, and out-of-range numbers are held to 0..255 so that a damaged
// file cannot produce an invalid colour.
int channelFromJson(const QJsonObject& json, const char* key, int fallback)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isDouble())
        return fallback;
    // Must come before the clamp, which lets NaN through; converting NaN to int is undefined.
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return fallback;
    // Rounds first, then clamps: 127.6 gives 128, 300 gives 255 and -4 gives 0.
    return static_cast<int>(std::clamp(std::round(number), 0.0, 255.0));
}

double numberOr(const QJsonObject& json, const char* key, double fallback)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : fallback;
}

QString stringOf(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Kinds outside the table count as lines here because sketchEntityKindName writes them as "line";
// a kind of 7 therefore gets the end point that a line needs when it is read back.
bool isLineOrNote(int kind)
{
    return kind == static_cast<int>(SketchEntityKind::Line) || kind == static_cast<int>(SketchEntityKind::Note)
        || kind < 0 || kind >= static_cast<int>(kKindNames.size());
}

bool isStroked(int kind)
{
    return kind == static_cast<int>(SketchEntityKind::Line) || kind == static_cast<int>(SketchEntityKind::Circle)
        || kind < 0 || kind >= static_cast<int>(kKindNames.size());
}

// Has no out-of-range case, unlike the two tests above: such kinds are saved as lines and carry no
// lettering.
bool isLettered(int kind)
{
    return kind == static_cast<int>(SketchEntityKind::Text) || kind == static_cast<int>(SketchEntityKind::Note);
}

} // namespace

QString sketchEntityKindName(int kind)
{
    // The range test must precede the cast to size_t, which would turn a negative kind into a huge
    // index.
    if (kind < 0 || kind >= static_cast<int>(kKindNames.size()))
        return QString::fromLatin1(kKindNames[0]);
    return QString::fromLatin1(kKindNames[static_cast<std::size_t>(kind)]);
}

QString sketchLineStyleName(int style)
{
    if (style < 0 || style >= static_cast<int>(kStyleNames.size()))
        return QString::fromLatin1(kStyleNames[0]);
    return QString::fromLatin1(kStyleNames[static_cast<std::size_t>(style)]);
}

SketchLinePen sketchLinePen(int style)
{
    // Dash 14, gap 3, dash 2, gap 3: one period is 22 pen widths. With a base width of 0.25 mm
    // that is 5.5 mm for Center and 11 mm for ThickCenter, whose pen is twice as wide.
    const QList<qreal> centerDash { 14.0, 3.0, 2.0, 3.0 };
    switch (static_cast<SketchLineStyle>(style)) {
    case SketchLineStyle::ThinDashed:
        return { 1.0, Qt::DashLine, {} };
    case SketchLineStyle::Center:
        return { 1.0, Qt::CustomDashLine, centerDash };
    case SketchLineStyle::Thick:
        return { 2.0, Qt::SolidLine, {} };
    case SketchLineStyle::ThickCenter:
        return { 2.0, Qt::CustomDashLine, centerDash };
    case SketchLineStyle::ThickDashed:
        return { 2.0, Qt::DashLine, {} };
    // Shares the default branch so that an unknown integer is stroked the way sketchLineStyleName
    // names it, as thin.
    case SketchLineStyle::Thin:
    default:
        return { 1.0, Qt::SolidLine, {} };
    }
}

QString newSketchEntityId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QJsonObject sketchPointToJson(const QPointF& point)
{
    return QJsonObject { { QStringLiteral("x"), point.x() }, { QStringLiteral("y"), point.y() } };
}

QPointF sketchPointFromJson(const QJsonObject& json)
{
    return QPointF(numberOr(json, "x", 0.0), numberOr(json, "y", 0.0));
}

QJsonObject sketchColorToJson(const QColor& color)
{
    return QJsonObject { { QStringLiteral("r"), color.red() }, { QStringLiteral("g"), color.green() },
        { QStringLiteral("b"), color.blue() }, { QStringLiteral("a"), color.alpha() } };
}

// Each channel falls back on its own: an object holding only "r": 255 gives (255, 23, 28, 255),
// and an empty one gives the plain ink colour.
QColor sketchColorFromJson(const QJsonObject& json)
{
    const QColor ink = sketchInkColor();
    return QColor(channelFromJson(json, "r", ink.red()), channelFromJson(json, "g", ink.green()),
        channelFromJson(json, "b", ink.blue()), channelFromJson(json, "a", ink.alpha()));
}

QJsonObject drawingTextPropsToJson(const DrawingTextProps& props)
{
    return QJsonObject { { QStringLiteral("heightMm"), props.heightMm },
        { QStringLiteral("lineWeightMm"), props.lineWeightMm },
        { QStringLiteral("color"), sketchColorToJson(props.color) } };
}

DrawingTextProps drawingTextPropsFromJson(const QJsonObject& json)
{
    DrawingTextProps props;
    // These fallbacks repeat the defaults of DrawingTextProps; change both together, or an absent
    // key and a new object will differ.
    props.heightMm = numberOr(json, "heightMm", 3.5);
    props.lineWeightMm = numberOr(json, "lineWeightMm", 0.25);
    // A missing or mistyped colour becomes an empty object here and so reads as ink.
    props.color = sketchColorFromJson(json.value(QLatin1String("color")).toObject());
    return props;
}

QJsonObject sketchEntityToJson(const SketchEntity& entity)
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), entity.id);
    json.insert(QStringLiteral("kind"), sketchEntityKindName(entity.kind));
    json.insert(QStringLiteral("a"), sketchPointToJson(entity.a));
    if (isLineOrNote(entity.kind))
        json.insert(QStringLiteral("b"), sketchPointToJson(entity.b));
    if (entity.kind == static_cast<int>(SketchEntityKind::Circle))
        json.insert(QStringLiteral("radius"), entity.radius);
    // Empty strings are left out here and below; the reader returns an empty string for an absent
    // key, so nothing is lost.
    if (!entity.text.isEmpty())
        json.insert(QStringLiteral("text"), entity.text);
    if (isStroked(entity.kind)) {
        json.insert(QStringLiteral("lineStyle"), sketchLineStyleName(entity.lineStyle));
        json.insert(QStringLiteral("color"), sketchColorToJson(entity.color));
    }
    if (isLettered(entity.kind))
        json.insert(QStringLiteral("textProps"), drawingTextPropsToJson(entity.textProps));
    if (!entity.layerName.isEmpty())
        json.insert(QStringLiteral("layerName"), entity.layerName);
    if (!entity.source.isEmpty())
        json.insert(QStringLiteral("source"), entity.source);
    if (!entity.groupId.isEmpty())
        json.insert(QStringLiteral("groupId"), entity.groupId);
    if (!entity.sourcePath.isEmpty())
        json.insert(QStringLiteral("sourcePath"), entity.sourcePath);
    // Written only when true, because an absent key reads as false.
    if (entity.locked)
        json.insert(QStringLiteral("locked"), true);
    return json;
}

// Fills the entity in place. Points, radius, style, colour and text properties keep their incoming
// values when their keys are absent, so a reused entity would leak old data into the new one.
// After a false return the id may already have been overwritten.
bool sketchEntityFromJson(const QJsonObject& json, SketchEntity& entity)
{
    entity.id = stringOf(json, "id");
    if (entity.id.isEmpty())
        return false;
    const QString kindName = stringOf(json, "kind");
    const auto kindIt = std::find_if(kKindNames.begin(), kKindNames.end(),
        [&kindName](const char* name) { return kindName == QLatin1String(name); });
    if (kindIt == kKindNames.end())
        return false;
    entity.kind = static_cast<int>(kindIt - kKindNames.begin());

    if (json.value(QLatin1String("a")).isObject())
        entity.a = sketchPointFromJson(json.value(QLatin1String("a")).toObject());
    if (json.value(QLatin1String("b")).isObject())
        entity.b = sketchPointFromJson(json.value(QLatin1String("b")).toObject());
    // A radius that is present but not a number becomes 0, while an absent one leaves the member
    // alone.
    if (json.contains(QLatin1String("radius")))
        entity.radius = numberOr(json, "radius", 0.0);
    entity.text = stringOf(json, "text");
    const QString styleName = stringOf(json, "lineStyle");
    // An unknown or missing style name matches nothing and leaves the style as it came in, which
    // is thin for a default-constructed entity.
    for (std::size_t i = 0; i < kStyleNames.size(); ++i) {
        if (styleName == QLatin1String(kStyleNames[i]))
            entity.lineStyle = static_cast<int>(i);
    }
    if (json.value(QLatin1String("color")).isObject())
        entity.color = sketchColorFromJson(json.value(QLatin1String("color")).toObject());
    if (json.value(QLatin1String("textProps")).isObject())
        entity.textProps = drawingTextPropsFromJson(json.value(QLatin1String("textProps")).toObject());
    entity.layerName = stringOf(json, "layerName");
    entity.source = stringOf(json, "source");
    entity.groupId = stringOf(json, "groupId");
    entity.sourcePath = stringOf(json, "sourcePath");
    entity.locked = json.value(QLatin1String("locked")).toBool(false);
    return true;
}

// Unread elements move behind the entities: if X was unreadable in [A, X, B], the result is [A, B,
// X].
QJsonObject writeSketchEntities(const std::vector<SketchEntity>& entities, const QJsonArray& unread)
{
    QJsonArray array;
    for (const SketchEntity& entity : entities)
        array.append(sketchEntityToJson(entity));
    for (const QJsonValue& element : unread)
        array.append(element);
    return QJsonObject { { QStringLiteral("entities"), array } };
}

std::vector<SketchEntity> readSketchEntities(const QJsonObject& json, QJsonArray* unread)
{
    std::vector<SketchEntity> entities;
    const QJsonArray array = json.value(QLatin1String("entities")).toArray();
    entities.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue& element : array) {
        // Declared inside the loop so that every element starts from defaults, as
        // sketchEntityFromJson expects.
        SketchEntity entity;
        if (element.isObject() && sketchEntityFromJson(element.toObject(), entity))
            entities.push_back(std::move(entity));
        else if (unread)
            unread->append(element);
    }
    return entities;
}

bool hasFrameOverrides(const std::vector<SketchEntity>& entities)
{
    return std::any_of(
        entities.begin(), entities.end(), [](const SketchEntity& entity) { return entity.source == kFrameOverride; });
}

// Changes every entity in the list, so pass only the copied frame entities: a drawn entity among
// them would be tagged too, and removeFrameOverrides would later erase it.
void makeFrameOverrides(std::vector<SketchEntity>& entities)
{
    for (SketchEntity& entity : entities) {
        // A fresh id keeps the copy distinct from the entity it was copied from.
        entity.id = newSketchEntityId();
        entity.source = kFrameOverride;
        // Existing groups stay intact; entities without one are gathered into a single common
        // group.
        if (entity.groupId.isEmpty())
            entity.groupId = kFrameOverride;
        // The sheet editor skips locked entities, so a copy that stayed locked could not be
        // changed there.
        entity.locked = false;
    }
}

void removeFrameOverrides(std::vector<SketchEntity>& entities)
{
    entities.erase(std::remove_if(entities.begin(), entities.end(),
                       [](const SketchEntity& entity) { return entity.source == kFrameOverride; }),
        entities.end());
}

} // namespace velto
