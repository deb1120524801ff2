/*
 * Compares JSON objects with tables of the keys and types their readers take, and sets aside what
 * does not fit. findUnreadMembers splits it into unknown and unreadable members, UnreadReport::add
 * turns those into text with the place they were found, and addTo makes at most one note of each
 * sort. addKeptMembers is the way back, merging set-aside members into a newly written object.
 * Message texts are bounded in length and number, while the members themselves are held in full.
 */
#include "project/UnreadMembers.h"

#include "project/JsonValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <cmath>

namespace velto {

namespace {

// Counted in QString characters without the three dots, so a cut text is 43 long.
constexpr qsizetype kLongestValueText = 40;

bool readsAs(const QJsonValue& value, JsonKind kind)
{
    switch (kind) {
    case JsonKind::Text:
        return value.isString();
    case JsonKind::Number:
        return value.isDouble();
    case JsonKind::WholeNumber:
        return jsonInteger(value).has_value();
    case JsonKind::Boolean:
        return value.isBool();
    case JsonKind::Object:
        return value.isObject();
    case JsonKind::Array:
        return value.isArray();
    }
    return false;
}

// A file can hold any number of them; a note names enough to find them.
constexpr qsizetype kNamedInNote = 20;

// With 23 entries the first 20 are named, followed by "3 more". Entries are counted, not members:
// an entry of unknown keys can name many keys of one object.
QString namedInNote(const QStringList& entries, const QString& separator)
{
    if (entries.size() <= kNamedInNote)
        return entries.join(separator);
    return entries.mid(0, kNamedInNote).join(separator) + separator
        + QStringLiteral("%1 more").arg(entries.size() - kNamedInNote);
}

const char* kindText(JsonKind kind)
{
    switch (kind) {
    case JsonKind::Text:
        return "a text";
    case JsonKind::Number:
        return "a number";
    case JsonKind::WholeNumber:
        return "a whole number";
    case JsonKind::Boolean:
        return "true or false";
    case JsonKind::Object:
        return "an object";
    case JsonKind::Array:
        return "a list";
    }
    return "";
}

} // namespace

JsonKind memberKind(std::span<const KnownMember> known, const QString& key)
{
    for (const KnownMember& member : known) {
        if (key == QLatin1String(member.key))
            return member.kind;
    }
    return JsonKind::Text;
}

// Keys are compared exactly, case included. A member lands in one of the two objects at most; one
// that its reader can take lands in neither.
UnreadMembers findUnreadMembers(const QJsonObject& object, std::span<const KnownMember> known)
{
    UnreadMembers found;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const KnownMember* member = nullptr;
        for (const KnownMember& candidate : known) {
            if (it.key() == QLatin1String(candidate.key)) {
                member = &candidate;
                break;
            }
        }
        // A null where a value belongs is of another type like any other:
        // the reader takes its default in its place, and the user is told.
        if (!member)
            found.unknown.insert(it.key(), it.value());
        else if (!readsAs(it.value(), member->kind))
            found.unreadable.insert(it.key(), it.value());
    }
    return found;
}

QString jsonValueText(const QJsonValue& value)
{
    // A value alone is no JSON document; inside a list it is, and the list's
    // brackets come off again.
    QString text = QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact));
    // The text 12 is written as ["12"] and comes out as "12", quotes included, so a note shows it
    // differently from the number 12.
    text = text.mid(1, text.size() - 2);
    if (text.size() > kLongestValueText)
        text = text.left(kLongestValueText) + QStringLiteral("...");
    return text;
}

// Expects a value that has already failed to read as `kind`. For a whole number, 2.5 goes on to
// the last line as "is not a whole number", while a finite value without a fraction can then only
// have failed by its size.
QString describeUnreadable(const QString& key, const QJsonValue& value, JsonKind kind)
{
    // 1e20 is whole, but no whole number the format holds.
    if (kind == JsonKind::WholeNumber && value.isDouble() && std::isfinite(value.toDouble())
        && std::floor(value.toDouble()) == value.toDouble())
        return QStringLiteral("%1 %2 is out of the range of a whole number").arg(key, jsonValueText(value));
    return QStringLiteral("%1 %2 is not %3").arg(key, jsonValueText(value), QLatin1String(kindText(kind)));
}

// The prefix is repeated before each key, and a long key is cut like a value.
QString quotedKeys(const QJsonObject& object, const QString& prefix)
{
    // A file can hold any number of them; a note names enough to find them.
    constexpr qsizetype kNamed = 20;
    QStringList keys;
    for (auto it = object.constBegin(); it != object.constEnd() && keys.size() < kNamed; ++it)
        keys << prefix + jsonValueText(it.key());
    if (object.size() > kNamed)
        keys << QStringLiteral("%1 more").arg(object.size() - kNamed);
    return keys.join(QStringLiteral(", "));
}

// Only this level is merged: where both hold an object under the same key, the one in `object`
// stays as it is and nothing from inside the kept one is added.
void addKeptMembers(QJsonObject& object, const QJsonObject& kept)
{
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it) {
        if (!object.contains(it.key()))
            object.insert(it.key(), it.value());
    }
}

// `known` must be the table `found` was made with, otherwise memberKind falls back to Text and the
// message names the wrong type. Unknown keys give one entry per object, unreadable members one
// entry each.
void UnreadReport::add(const UnreadMembers& found, std::span<const KnownMember> known, const QString& where)
{
    const QString prefix = where.isEmpty() ? QString() : where + QLatin1Char(' ');
    if (!found.unknown.isEmpty())
        unknown << quotedKeys(found.unknown, prefix);
    for (auto it = found.unreadable.constBegin(); it != found.unreadable.constEnd(); ++it)
        unreadable << prefix + describeUnreadable(it.key(), it.value(), memberKind(known, it.key()));
}

void UnreadReport::addTo(QStringList& notes) const
{
    if (!unknown.isEmpty())
        notes << QStringLiteral("The project holds members this version does not know; they are kept in the "
                                "file as written: %1")
                     .arg(namedInNote(unknown, QStringLiteral(", ")));
    // Joined with semicolons, since a value quoted in an entry, such as [1,2], can hold commas
    // itself.
    if (!unreadable.isEmpty())
        notes << QStringLiteral("The project loads without members it cannot read; each is kept in the file as "
                                "written unless a save writes a value of its own in its place: %1")
                     .arg(namedInNote(unreadable, QStringLiteral("; ")));
}

} // namespace velto
