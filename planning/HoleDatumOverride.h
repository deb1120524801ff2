#pragma once

#include <QString>

namespace velto {

// Which datum a hole's position is dimensioned from. Stored in project files
// as an integer and must never be renumbered.
enum class HoleDatumRegime : int { Common = 0, Local = 1 };

// The datum regime chosen for one hole, by its hole id.
struct HoleDatumOverride {
    QString holeId;
    HoleDatumRegime regime = HoleDatumRegime::Local;
    QString source = QStringLiteral("user");
};

} // namespace velto
