#pragma once

#include <QByteArray>
#include <QString>

namespace velto::test {

// A box of 10 x 20 x 30 written by the kernel (six faces), as text, with
// one damage applied: the ways a changed byte breaks a real file.
enum class BoxDamage {
    None,
    VertexPointIsDirection, // the point of a vertex is a DIRECTION
    VertexPointTypeMisspelt, // ... a CARTESIAN_POINX
    FaceIsDirection, // one face of the shell is a DIRECTION
    FaceTypeMisspelt, // ... an ADVANCED_FACX
    ListOf200000Numbers, // one more entity, #999999, a point of 200,000 coordinates
};

struct DamagedBox {
    QByteArray text;
    QString solidId; // "#12": the box's MANIFOLD_SOLID_BREP
    QString faceId; // the face the face damages change
};

DamagedBox damagedBox(BoxDamage damage);

// Writes the damaged box to a new file in the test's folder.
QString writeDamagedBox(BoxDamage damage, const QString& name);

} // namespace velto::test
