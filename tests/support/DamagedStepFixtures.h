#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/StepReader.h"

#include <chrono>
#include <optional>

namespace velto::test {

// A whole AP214 file around the given DATA section text (entities written
// by hand, whole or damaged), with a placeholder header.
QByteArray stepFileAround(const QByteArray& data);

// A box of 10 x 20 x 30 written by the kernel (six faces, twelve edges),
// named "box", as text, with one damage applied: the ways a changed byte
// breaks a real file.
enum class BoxDamage {
    None,
    VertexPointIsDirection, // the point of a vertex is a DIRECTION
    VertexPointTypeMisspelt, // ... a CARTESIAN_POINX
    FaceIsDirection, // one face of the shell is a DIRECTION
    FaceTypeMisspelt, // ... an ADVANCED_FACX
    ListOf200000Numbers, // one more entity, #999999, a point of 200,000 coordinates
    TwoEdgesAreOrientedEdges, // two EDGE_CURVE renamed ORIENTED_EDGE
    EdgeNamedTwice, // one oriented edge names another face's edge instead of its own
    OrientedEdgeNamesADirection, // the first oriented edge names a DIRECTION as its edge
    SolidTypeMisspelt, // the MANIFOLD_SOLID_BREP a MANIFOLD_SOLID_BREX
    PointDefinedTwice, // a second CARTESIAN_POINT under the id of the first, at the end
    // The first coordinate of a vertex's point: values no STEP file holds,
    // and one of the wrong type.
    CoordinateIsNan, // nan
    CoordinateIsInfinity, // Infinity
    CoordinateIsLogical, // .T.
    // The axis of the first plane's placement renamed CARTESIAN_POINT: the
    // placement refers to an entity of the wrong kind.
    PlaneAxisIsPoint,
    PlaneParenthesisLost, // "PLANE(" of the first plane written "PLANE"
    PlaneCommaLost, // the comma after the first plane's name lost: PLANE(''#12)
    // The first line (through the corner at the origin, along z) passes
    // through the opposite corner (10, 20, 30) instead: a sound entity,
    // 22.36 mm (the root of 10² + 20²) off the vertices of its edge.
    LineThroughAnotherPoint,
    // The last face of the closed shell removed from its list: the shell
    // is open along the face's four edges (edgeIds), the face itself
    // (faceId) still defined.
    ShellLostAFace,
    // The planes of the first two faces, the box's ends at x = 0 and x = 10,
    // swapped: each face lies 10 mm off its edges.
    EndPlanesSwapped,
};

struct DamagedBox {
    QByteArray text;
    QString solidId; // "#12": the box's MANIFOLD_SOLID_BREP
    QString representationId; // the representation that holds the solid
    QString shellId; // the solid's shell
    QString vertexId; // the first VERTEX_POINT, whose point the point damages change
    QString faceId; // the face the face damages change
    QStringList faceIds; // every face, in the file's order
    QStringList edgeIds; // the edges the edge damages change (the one an oriented edge no longer names)
    QString orientedEdgeId; // the oriented edge the edge damages change
    QString directionId; // the direction it names instead
    QString pointId; // the point defined twice, or whose coordinate is damaged
    QString placementId; // the first plane's placement
    QString planeId; // the first plane
    int line = 0; // the line the damaged entity starts on, from 1
};

DamagedBox damagedBox(BoxDamage damage);

// Writes the damaged box to a new file in the test's folder.
QString writeDamagedBox(BoxDamage damage, const QString& name);

// A 40 x 30 x 10 plate with a through hole of diameter 10 at its middle,
// written by the kernel, named "plate"; with `boundLost`, the bound of the
// hole (its FACE_BOUND, a circle of one edge) removed from the first planar
// face that has it. `holeEdgeIds` gets the ids of that bound's edges.
QByteArray plateWithHole(bool boundLost, QStringList* holeEdgeIds = nullptr);

// The undamaged box with a drawing beside it, as a CAD system writes one
// into the same file: a shape definition #90001 of the box's product that
// gives it a 2D wireframe representation, which the kernel cannot type.
QByteArray boxBesideADrawing();

// A cube of `size` millimetres written by the kernel in `unit` ("MM",
// "INCH"), with the line of its first edge moved `offset` across itself, so
// that the edge misses one of its two faces by that much; with `uncertainty`
// above 0, the file declares that uncertainty instead of the writer's. Both
// are in the file's unit. Sound entities, another part.
QByteArray cubeWithLineMoved(double size, double offset, double uncertainty, const char* unit = "MM");

// A file of the box placed 2^levels times: each of `levels` representations
// places the one below twice (two MAPPED_ITEMs), so a few lines stand for a
// shape the kernel's transfer then works on for a time that doubles with
// every level, without looking at its cancel flag. Sound STEP, written to
// `path`, which it returns.
QString writeBoxPlacedTwiceOver(int levels, const QString& path);

// The text of a real file of realStepDir() with the first occurrence of
// `from` replaced by `to`; empty when the file cannot be read, a test
// failure when `from` is not in it.
QByteArray damagedRealFile(const QString& fileName, const QByteArray& from, const QByteArray& to);

// Reads `path` on a thread of its own and waits at most `limit`. A reader
// that hangs (held by a FIFO, say) is left behind, detached, so the test
// fails instead of hanging the suite.
std::optional<StepImportResult> readStepWithin(const QString& path, std::chrono::seconds limit);

} // namespace velto::test
