#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace velto {

// Kind and alignment are stored by name; the integers are not.
enum class TitleBlockFieldType : int { Text = 0, Number = 1, Date = 2, Multiline = 3 };
enum class TitleBlockFieldAlign : int { Left = 0, Center = 1, Right = 2 };

// One field of a title block, placed in millimetres from the top-left corner
// of the sheet's title-block rectangle. Values of every kind are entered and
// drawn as plain text; `type` and `locked` are only kept and edited.
struct TitleBlockField {
    QString id;
    QString label;
    TitleBlockFieldType type = TitleBlockFieldType::Text;
    QString defaultValue; // drawn while the field has no value
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double fontSize = 3.5;
    TitleBlockFieldAlign align = TitleBlockFieldAlign::Center;
    bool locked = false;
};

// A template file's content; `id` is the file name's stem. The values of one
// drawing live apart from it, in a JSON object keyed by field id.
struct TitleBlockTemplate {
    int schemaVersion = 1;
    QString id;
    QString name;
    QString paper; // free text
    QString orientation; // free text
    std::vector<TitleBlockField> fields;
};

TitleBlockFieldType titleBlockFieldTypeFromString(const QString& text);
QString titleBlockFieldTypeToString(TitleBlockFieldType type);
TitleBlockFieldAlign titleBlockAlignFromString(const QString& text);
QString titleBlockAlignToString(TitleBlockFieldAlign align);

// Readers never fail: absent or mistyped members read as their defaults.
TitleBlockField titleBlockFieldFromJson(const QJsonObject& json);
QJsonObject titleBlockFieldToJson(const TitleBlockField& field);
TitleBlockTemplate titleBlockTemplateFromJson(const QJsonObject& json);
QJsonObject titleBlockTemplateToJson(const TitleBlockTemplate& titleTemplate);

// The values object has no structure beyond string values by field id; keys
// of fields that no longer exist are carried along.
QJsonObject titleBlockValuesFromJson(const QJsonObject& json);
QJsonObject titleBlockValuesToJson(const QJsonObject& values);
bool titleBlockValuesEmpty(const QJsonObject& values);
// Empty when the key is absent or does not hold a string.
QString titleBlockValue(const QJsonObject& values, const QString& fieldId);
void setTitleBlockValue(QJsonObject& values, const QString& fieldId, const QString& text);

// "^[a-z][a-z0-9_-]*$": template ids name files, so nothing else passes.
bool isValidTemplateId(const QString& id);
// "^[a-z][a-z0-9_]*$".
bool isValidTitleBlockFieldId(const QString& id);

// Appends one message per problem (ids, duplicates, sizes) and never stops
// early; true when none was found.
bool validateTitleBlockTemplate(const TitleBlockTemplate& titleTemplate, QStringList* errors);

} // namespace velto
