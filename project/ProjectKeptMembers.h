#pragma once

#include "core/DimensionStyle.h"
#include "project/ProjectData.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace velto {

// What a project file holds that the reader does not take in, at the root,
// in the source, the global style, the title block, the drawing layout and
// the records (RecordKeptMembers.h): members this version does not know,
// members of a type it cannot read and layout values it cannot use. Each goes into `out.keptMembers` as written,
// for the next save to write back, and the load says so in `out.loadNotes`.
// Run after the rest of the file was read into `out`.
void keepUnreadMembers(const QJsonObject& root, ProjectData& out);

// A style member of the wrong type loads as the format's value for a missing
// one, which the next save writes in its place: the user is told which, with
// `owner` naming the style ("The global dimension style").
void noteStyleMembers(const QString& owner, const QJsonObject& object, const DimensionStyle& read, QStringList& notes);

} // namespace velto
