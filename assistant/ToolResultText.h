#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace velto {

// The most one protocol message or tool result may carry. Common MCP client
// libraries read a message into a buffer of about 10 MB and drop the
// connection beyond it; a quarter of that margin is left for the framing.
constexpr qint64 kMaxToolMessageBytes = 4 * 1024 * 1024;

// A reply that is one JSON document (a report, a description, a plan
// result) in its compact form, four to five times smaller than the indented
// form people read in the console; any other text unchanged.
QString compactJsonText(const QString& text);

// The error a client gets instead of a result of `bytes` bytes that is over
// the limit: how large it was, that the call itself ran, and how to ask for
// less with this tool.
QString oversizedResultText(const QString& tool, const QJsonObject& arguments, qint64 bytes);

} // namespace velto
