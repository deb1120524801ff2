#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

namespace velto {

// A remark a line made about one part (an empty part id: about the whole
// run), in the English of its reply: a part left out and why, a warning of
// an automatic dimensioning command. The reply holds the remark too, worded
// for the console; a window that shows results in its own words and
// language reads the part and the remark here rather than out of the reply.
struct CommandNote {
    QString partId;
    QString text;
};

// Keeps, when one part's turn of a loop ends (by a `continue` too), the lines
// the turn added to the lists as remarks about the part. A line the reply
// starts with the part's id ("<part>: ...") is kept without it.
class PartNotes {
public:
    PartNotes(std::vector<CommandNote>& notes, QString partId, std::initializer_list<const QStringList*> lists)
        : notes_(notes)
        , partId_(std::move(partId))
    {
        for (const QStringList* list : lists)
            starts_.emplace_back(list, list->size());
    }
    ~PartNotes()
    {
        const QString prefix = partId_ + QStringLiteral(": ");
        for (const auto& [list, start] : starts_) {
            for (qsizetype i = start; i < list->size(); ++i) {
                const QString& line = list->at(i);
                notes_.push_back({ partId_, line.startsWith(prefix) ? line.mid(prefix.size()) : line });
            }
        }
    }
    PartNotes(const PartNotes&) = delete;
    PartNotes& operator=(const PartNotes&) = delete;

private:
    std::vector<CommandNote>& notes_;
    QString partId_;
    std::vector<std::pair<const QStringList*, qsizetype>> starts_;
};

} // namespace velto
