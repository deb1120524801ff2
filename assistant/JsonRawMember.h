#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velto {

// The text of the member `key` of the JSON object in `json` exactly as it
// stands there, when its value is a number; empty otherwise (no such member,
// another type, or no object). JSON numbers may be longer than a double
// holds, so a number that must go back unchanged (a request id) is taken
// from the text. `json` must already have parsed as a document; with the key
// given twice, the last one counts. Nesting is skipped without recursion.
QByteArray rawNumberMember(const QByteArray& json, const QString& key);

// The texts of the elements of the JSON array in `json`, in order, each
// exactly as it stands there (so that each element of a batch is read like
// a message of its own line). `json` must already have parsed as an array.
QList<QByteArray> rawArrayElements(const QByteArray& json);

} // namespace velto
