#pragma once

#include <QJsonObject>
#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

namespace velto {

// Integer values are stored in project files and must never be renumbered.
enum class CoordinateSystemType : int { Assembly = 0, Part = 1, Feature = 2, User = 3 };

enum class DatumReferenceType : int { Point = 0, Edge = 1, Face = 2, Axis = 3, CoordinateSystem = 4 };

// A frame that dimensions are measured in. The axes are unit directions; the
// datum manager keeps stored frames orthonormal and right-handed.
struct CoordinateSystemRecord {
    QString id;
    QString name;
    CoordinateSystemType type = CoordinateSystemType::User;
    QString ownerId; // part or feature that owns the frame
    QString parentId; // frame this one is placed in; empty: model space
    gp_Pnt origin { 0.0, 0.0, 0.0 }; // model millimetres
    gp_Dir xDir { 1.0, 0.0, 0.0 };
    gp_Dir yDir { 0.0, 1.0, 0.0 };
    gp_Dir zDir { 0.0, 0.0, 1.0 };
    QString originRefId; // sub-shape ids the origin and axes were taken from
    QString xRefId;
    QString yRefId;
    QString zRefId;
    QString source = QStringLiteral("user"); // "user", or "auto" for derived frames
    bool locked = false; // the console refuses to delete a locked frame
    bool visible = true;
    // What the owning part and the reference ids named when the project was
    // saved, so that a changed model finds them again by their geometry:
    // "owner" holds the part's signature, "origin", "x", "y" and "z" those of
    // the sub-shapes of the matching reference ids.
    QJsonObject signatures;
    // The owning part or a reference is no longer in the model: the frame
    // keeps its stored placement and ids, and nothing automatic adopts it.
    bool dangling = false;
};

// A datum that dimensions are measured from.
struct DatumRecord {
    QString id;
    QString name;
    DatumReferenceType type = DatumReferenceType::Point;
    QString ownerId; // owning part
    QString referenceId; // sub-shape id or coordinate-system id the datum stands on
    QString coordinateSystemId;
    QString source = QStringLiteral("user");
    bool locked = false;
    // What the sub-shape the reference id names was when the project was
    // saved; empty for a datum on a coordinate system.
    QJsonObject referenceSignature;
    // The geometry is no longer in the model: the reference id is kept as
    // saved and names nothing.
    bool dangling = false;
};

// Where a part's frame sits in an assembly's frame. Its creators fill every
// field; the member defaults only keep a bare record from carrying three +Z
// axes (gp_Dir's own default) and match what a project reader assumes for a
// missing source.
struct AssemblyPartRelation {
    QString id;
    QString assemblyCoordinateSystemId;
    QString partCoordinateSystemId;
    QString partId;
    gp_Pnt originInAssembly { 0.0, 0.0, 0.0 };
    gp_Dir xDir { 1.0, 0.0, 0.0 };
    gp_Dir yDir { 0.0, 1.0, 0.0 };
    gp_Dir zDir { 0.0, 0.0, 1.0 };
    QString source = QStringLiteral("auto");
};

} // namespace velto
