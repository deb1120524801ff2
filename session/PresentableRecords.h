#pragma once

#include <QString>

namespace velto {

class DimensionList;

// What no road can draw, decided from the records alone so that a session
// with a display and one without refuse the same edits: every progressive
// group (only `group` when it is not empty) must have complete members, as
// the 3D presentation needs them, and lay out. Dangling and invalid records
// are never drawn and so never checked. False with the presenter's words for
// the first group that fails.
bool checkPresentable(const DimensionList& records, QString& problem, const QString& group = QString());

} // namespace velto
