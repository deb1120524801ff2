#pragma once

#include <QJsonObject>
#include <QString>

#include <utility>

namespace velto {

// The outcome of one tool call. Failures are ordinary results with `isError`
// set; `handled` is false only for a name the catalogue does not hold.
struct ToolResult {
    QString text;
    QJsonObject structured;
    bool isError = false;
    bool handled = true;

    ToolResult() = default;
    ToolResult(QString resultText, bool error)
        : text(std::move(resultText))
        , isError(error)
    {
    }

    // An empty, failed and unhandled result; callers word their own answer.
    static ToolResult unknownTool()
    {
        ToolResult result;
        result.isError = true;
        result.handled = false;
        return result;
    }
};

} // namespace velto
