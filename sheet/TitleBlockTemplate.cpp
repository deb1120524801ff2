/*
 * Reads, writes and checks title-block templates and the values entered for their fields. Reading
 * is lenient: bad members become defaults and nothing is rejected, so a template from JSON needs
 * validateTitleBlockTemplate to learn whether its ids and sizes are usable. Values stay apart in a
 * plain JSON object keyed by field id, which the value functions read and change directly.
 */
#include "sheet/TitleBlockTemplate.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace velto {

namespace {

// Compiled on the first call and shared afterwards. Hyphens are allowed here but not in field ids.
const QRegularExpression& templateIdPattern()
{
    // Anchored with \A and \z: "$" would also match before a final line
    // break, and "a\n" is no file name.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_-]*")));
    return pattern;
}

// Without the hyphen of template ids: "part_no" passes, while "part-no" is valid only as a
// template id.
const QRegularExpression& fieldIdPattern()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_]*")));
    return pattern;
}

QString stringOf(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

double numberOr(const QJsonObject& json, const char* key, double fallback)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : fallback;
}

} // namespace

// Matches exact lower-case names; anything else, "Number" and the empty string included, reads as
// Text.
TitleBlockFieldType titleBlockFieldTypeFromString(const QString& text)
{
    if (text == QLatin1String("number"))
        return TitleBlockFieldType::Number;
    if (text == QLatin1String("date"))
        return TitleBlockFieldType::Date;
    if (text == QLatin1String("multiline"))
        return TitleBlockFieldType::Multiline;
    return TitleBlockFieldType::Text;
}

QString titleBlockFieldTypeToString(TitleBlockFieldType type)
{
    switch (type) {
    case TitleBlockFieldType::Number:
        return QStringLiteral("number");
    case TitleBlockFieldType::Date:
        return QStringLiteral("date");
    case TitleBlockFieldType::Multiline:
        return QStringLiteral("multiline");
    case TitleBlockFieldType::Text:
    // An integer outside the enum is written as "text", the name that unknown names also read back
    // as.
    default:
        return QStringLiteral("text");
    }
}

TitleBlockFieldAlign titleBlockAlignFromString(const QString& text)
{
    if (text == QLatin1String("left"))
        return TitleBlockFieldAlign::Left;
    if (text == QLatin1String("right"))
        return TitleBlockFieldAlign::Right;
    // Unknown or missing names give Center, which is also the default of TitleBlockField.
    return TitleBlockFieldAlign::Center;
}

QString titleBlockAlignToString(TitleBlockFieldAlign align)
{
    switch (align) {
    case TitleBlockFieldAlign::Left:
        return QStringLiteral("left");
    case TitleBlockFieldAlign::Right:
        return QStringLiteral("right");
    case TitleBlockFieldAlign::Center:
    default:
        return QStringLiteral("center");
    }
}

// Accepts whatever it finds. A missing width or height becomes 0, which validateTitleBlockTemplate
// then reports, and a missing id becomes an empty one that is reported as well.
TitleBlockField titleBlockFieldFromJson(const QJsonObject& json)
{
    TitleBlockField field;
    field.id = stringOf(json, "id");
    field.label = stringOf(json, "label");
    field.type = titleBlockFieldTypeFromString(stringOf(json, "type"));
    field.defaultValue = stringOf(json, "defaultValue");
    field.x = numberOr(json, "x", 0.0);
    field.y = numberOr(json, "y", 0.0);
    field.width = numberOr(json, "width", 0.0);
    field.height = numberOr(json, "height", 0.0);
    field.fontSize = numberOr(json, "fontSize", 3.5);
    field.align = titleBlockAlignFromString(stringOf(json, "align"));
    field.locked = json.value(QLatin1String("locked")).toBool(false);
    return field;
}

QJsonObject titleBlockFieldToJson(const TitleBlockField& field)
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), field.id);
    json.insert(QStringLiteral("label"), field.label);
    json.insert(QStringLiteral("type"), titleBlockFieldTypeToString(field.type));
    // The default value and the lock are written only when set; their absence reads back as empty
    // and false. All other members are written even when they hold their defaults.
    if (!field.defaultValue.isEmpty())
        json.insert(QStringLiteral("defaultValue"), field.defaultValue);
    json.insert(QStringLiteral("x"), field.x);
    json.insert(QStringLiteral("y"), field.y);
    json.insert(QStringLiteral("width"), field.width);
    json.insert(QStringLiteral("height"), field.height);
    json.insert(QStringLiteral("fontSize"), field.fontSize);
    json.insert(QStringLiteral("align"), titleBlockAlignToString(field.align));
    if (field.locked)
        json.insert(QStringLiteral("locked"), true);
    return json;
}

TitleBlockTemplate titleBlockTemplateFromJson(const QJsonObject& json)
{
    TitleBlockTemplate titleTemplate;
    const QJsonValue version = json.value(QLatin1String("schemaVersion"));
    if (version.isDouble()) {
        const double number = version.toDouble();
        // Takes only whole numbers that fit an int, and tests this before the cast because
        // converting an out-of-range double is undefined. 2.0 gives 2, while 2.5 and 3e9 leave the
        // default of 1.
        if (std::isfinite(number) && std::floor(number) == number && std::abs(number) <= 2147483647.0)
            titleTemplate.schemaVersion = static_cast<int>(number);
    }
    titleTemplate.id = stringOf(json, "id");
    titleTemplate.name = stringOf(json, "name");
    titleTemplate.paper = stringOf(json, "paper");
    titleTemplate.orientation = stringOf(json, "orientation");
    const QJsonArray fields = json.value(QLatin1String("fields")).toArray();
    titleTemplate.fields.reserve(static_cast<std::size_t>(fields.size()));
    // An element that is not an object turns into an empty one and so into a field of defaults. It
    // keeps its place, so the field numbers in validation messages still match the array in the
    // file.
    for (const QJsonValue& field : fields)
        titleTemplate.fields.push_back(titleBlockFieldFromJson(field.toObject()));
    return titleTemplate;
}

QJsonObject titleBlockTemplateToJson(const TitleBlockTemplate& titleTemplate)
{
    QJsonArray fields;
    for (const TitleBlockField& field : titleTemplate.fields)
        fields.append(titleBlockFieldToJson(field));
    QJsonObject json;
    json.insert(QStringLiteral("schemaVersion"), titleTemplate.schemaVersion);
    json.insert(QStringLiteral("id"), titleTemplate.id);
    json.insert(QStringLiteral("name"), titleTemplate.name);
    json.insert(QStringLiteral("paper"), titleTemplate.paper);
    json.insert(QStringLiteral("orientation"), titleTemplate.orientation);
    json.insert(QStringLiteral("fields"), fields);
    return json;
}

// Passes the object through whole, so even members that are not strings survive a load and save,
// although titleBlockValue reads them as empty.
QJsonObject titleBlockValuesFromJson(const QJsonObject& json)
{
    return json;
}

QJsonObject titleBlockValuesToJson(const QJsonObject& values)
{
    return values;
}

bool titleBlockValuesEmpty(const QJsonObject& values)
{
    return values.isEmpty();
}

// Does not convert: a JSON number 5 under the key gives an empty string, not "5".
QString titleBlockValue(const QJsonObject& values, const QString& fieldId)
{
    const QJsonValue value = values.value(fieldId);
    return value.isString() ? value.toString() : QString();
}

// Replaces any earlier value. Empty text is stored rather than removing the key, so
// titleBlockValuesEmpty is false afterwards.
void setTitleBlockValue(QJsonObject& values, const QString& fieldId, const QString& text)
{
    values.insert(fieldId, text);
}

// The whole id must match: "a4_wide-2" passes, while "A4", "4a" and "a 4" do not.
bool isValidTemplateId(const QString& id)
{
    return !id.isEmpty() && templateIdPattern().match(id).hasMatch();
}

bool isValidTitleBlockFieldId(const QString& id)
{
    return !id.isEmpty() && fieldIdPattern().match(id).hasMatch();
}

// Collects messages in a list of its own, so the result depends on this template alone, even when
// `errors` already holds entries or is null.
bool validateTitleBlockTemplate(const TitleBlockTemplate& titleTemplate, QStringList* errors)
{
    QStringList found;
    if (titleTemplate.id.isEmpty())
        found << QStringLiteral("Template id is empty");
    else if (!isValidTemplateId(titleTemplate.id))
        found << QStringLiteral("Template id \"%1\" must be ASCII snake_case ([a-z][a-z0-9_-]*)").arg(titleTemplate.id);

    QSet<QString> seen;
    int position = 0;
    for (const TitleBlockField& field : titleTemplate.fields) {
        // Incremented before use, so messages count fields from 1.
        const QString n = QString::number(++position);
        // Empty ids skip the duplicate check: two fields without an id give two messages about
        // emptiness and none about duplicates.
        if (field.id.isEmpty()) {
            found << QStringLiteral("Field %1: id is empty").arg(n);
        } else {
            // The two-argument arg() fills both markers in one pass, so an id that itself contains
            // "%1" is shown unchanged.
            if (!isValidTitleBlockFieldId(field.id))
                found << QStringLiteral("Field %1 (\"%2\"): id must be [a-z][a-z0-9_]+").arg(n, field.id);
            // Tested before the id is inserted, so the first holder passes and each later one is
            // reported: three equal ids give two messages.
            if (seen.contains(field.id))
                found << QStringLiteral("Field %1 (\"%2\"): duplicate id").arg(n, field.id);
            seen.insert(field.id);
        }
        // Negated comparisons so that NaN sizes are refused too.
        if (!(field.width > 0.0))
            found << QStringLiteral("Field %1 (\"%2\"): width must be > 0").arg(n, field.id);
        if (!(field.height > 0.0))
            found << QStringLiteral("Field %1 (\"%2\"): height must be > 0").arg(n, field.id);
        if (!(field.fontSize > 0.0))
            found << QStringLiteral("Field %1 (\"%2\"): fontSize must be > 0").arg(n, field.id);
    }
    // Appends rather than assigns, which keeps messages the caller has already gathered.
    if (errors)
        errors->append(found);
    return found.isEmpty();
}

} // namespace velto
