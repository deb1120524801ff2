#pragma once

#include "console/CommandNotes.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The remarks of the automatic dimensioning commands (velto::CommandNote),
// which the commands word in English for the console, as the window shows
// them: in the interface's language, parts named as the assembly tree names
// them, and each kind of remark once.
class ResultNotes {
    Q_DECLARE_TR_FUNCTIONS(ResultNotes)

public:
    using PartName = std::function<QString(const QString& partId)>;

    // One remark in the interface's language, the parts it names named by
    // `partName`. A remark the window does not know stays as the command
    // worded it.
    static QString word(const QString& english, const PartName& partName);

    // One sentence per kind of remark, in the order they first came: a
    // remark made many times once, with how often; remarks of one kind about
    // several faces or features together; and the parts they are about,
    // unless `nameParts` is false (a model of one part).
    static QStringList sentences(
        const std::vector<velto::CommandNote>& notes, const PartName& partName, bool nameParts);

    // The text with %1 to %9 replaced by the values in one pass, so that a
    // value holding "%2" (a part named so) stays as it is.
    static QString fill(const QString& text, const QStringList& values);

    // "a, b, c and 4 more": at most `shown` of the names, in order.
    static QString shortList(const QStringList& names, int shown);
};
