#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <span>

namespace velto {

// The JSON type a reader takes a member as.
enum class JsonKind { Text, Number, WholeNumber, Boolean, Object, Array };

struct KnownMember {
    const char* key;
    JsonKind kind;
};

// What an object holds that its reader does not take in: keys the form does
// not have, and known keys whose value is of another type (a whole number
// must be an integral JSON number). Both as written.
struct UnreadMembers {
    QJsonObject unknown;
    QJsonObject unreadable;
};
UnreadMembers findUnreadMembers(const QJsonObject& object, std::span<const KnownMember> known);

// The kind a known key is read as; Text for a key the table does not have.
JsonKind memberKind(std::span<const KnownMember> known, const QString& key);

// "lineSpacing "12" is not a number": the key, the value as written (cut
// short), and what it should have been.
QString describeUnreadable(const QString& key, const QJsonValue& value, JsonKind kind);

// A value as compact JSON, cut to a length a message can hold.
QString jsonValueText(const QJsonValue& value);

// "a", "b", "c": the keys of an object, quoted as JSON (a line break in a
// key stays "\n"), in the file's order; past twenty, how many more.
QString quotedKeys(const QJsonObject& object, const QString& prefix = QString());

// Adds each member of `kept` whose key `object` does not hold: what the
// writer writes itself wins over what was kept.
void addKeptMembers(QJsonObject& object, const QJsonObject& kept);

// What a load leaves unread, gathered over the file and told in two notes:
// members this version does not know, and members it cannot read. Both are
// kept in the file as written (ProjectData::KeptMembers).
struct UnreadReport {
    QStringList unknown;
    QStringList unreadable;

    // `where` prefixes the keys of an object below the root.
    void add(const UnreadMembers& found, std::span<const KnownMember> known, const QString& where);
    void addTo(QStringList& notes) const;
};

} // namespace velto
