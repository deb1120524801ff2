#pragma once

#include <QJsonObject>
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
    // The hole's entry circle as it was when the project was saved.
    QJsonObject holeSignature;
    // The circle is no longer in the model: the override applies to no hole.
    bool dangling = false;
};

} // namespace velto
