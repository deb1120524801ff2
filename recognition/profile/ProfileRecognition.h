#pragma once

#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <vector>

// The walls of a part's profile: boundary edges of one planar face, each with
// the side face that meets it there. Plates and blocks are walked along the
// outline of their main face; long members (angle, bent sheet, box section)
// give the straight inner edges of given faces, the edges of cut-outs and
// copes. Pure functions of one part index: no state, no cache.

namespace velto {

struct AngleSteelRecognition;
struct FeatureGraph;
struct PartIndex;

struct ProfileWall {
    QString edgeId; // "<part>/E<n>"
    QString faceId; // "<part>/F<n>" of the side face
    int curveKind = 0; // as the part index stores it: 0 line, 1 circle, 2 ellipse, 3 other
    gp_Pnt start { 0.0, 0.0, 0.0 }; // the edge's own first point, whatever its sense in the wire
    gp_Pnt end { 0.0, 0.0, 0.0 };
    gp_Dir normal { 0.0, 0.0, 1.0 }; // outward normal of the side face
    bool axisAligned = false;
    double length = 0.0;
};

struct ProfileRecognition {
    bool ok = false; // at least one wall
    QString partId;
    QString archetype; // the graph's "plate" or "prismatic", or the member kind the caller gave
    QString dominantFaceId; // "<part>/F<n>" of the face whose boundary was walked
    gp_Dir normal { 0.0, 0.0, 1.0 }; // the direction the profile is viewed along
    std::vector<ProfileWall> walls; // in the order found
    QStringList messages;
};

// Within 0.001 rad of world X, Y or Z, either sense.
bool isAxisAlignedDirection(const gp_Dir& direction);

// The outline of a plate's or block's main planar face, one wall per
// boundary edge that has a side face. The part's kind is its feature graph's
// archetype, the one "describe features" reports and "profile dimension"
// dispatches on: "plate" (walked on its largest planar face, seen along that
// face's normal) or "prismatic" (on the largest planar face across its
// thinnest extent). Never throws; a part of another kind and every other
// failure is one message.
ProfileRecognition recognizeProfile(const PartIndex& part, const FeatureGraph& graph);
// The same with the part's graph recognised here (callers without a cache).
ProfileRecognition recognizeProfile(const PartIndex& part);

// The straight edges inside the extent of each given planar face ("F<n>"; the
// first character is not read) across and along `axis`, each side face at
// most once over all faces. Adds no messages: nothing found is an empty list.
ProfileRecognition recognizeProfileFromFace(
    const PartIndex& part, const QStringList& faceIds, const gp_Dir& axis, const QString& archetype);

// The cut-outs of a recognised angle, read from its first and third faces;
// an angle that was not recognised gives no walls.
ProfileRecognition angleSectionProfile(const PartIndex& part, const AngleSteelRecognition& angle);

} // namespace velto
