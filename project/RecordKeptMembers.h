#pragma once

#include "project/ProjectData.h"

#include <QJsonObject>

namespace velto {

struct UnreadReport;

// What the records of a project file hold that their readers do not take
// in: members this version does not know, members of a type it cannot read,
// and members read only under a flag that is not true (a text position while
// "hasTextPosition" is not true). Inside a dimension they are looked for in
// the record, its own style, its placement, its references and its corner
// extension; inside a roughness label in the label, its face reference,
// attachment and placement; in coordinate systems, datums, assembly-part
// relations and hole datum overrides in the record. Each goes into the
// record's entry of `out.keptMembers`, and into `report` with the value the
// record uses instead where the writer writes one of its own. Run once the
// records were read into `out` and their ids settled.
void keepUnreadRecordMembers(const QJsonObject& root, ProjectData& out, UnreadReport& report);

// Puts what was kept for one record into the object the writer made of it:
// a member goes back where the writer wrote nothing under its key, and what
// was kept inside an object or a list element goes back inside the one the
// writer wrote there.
void addKeptRecordMembers(QJsonObject& written, const QJsonObject& kept);

} // namespace velto
