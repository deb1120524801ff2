#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <optional>
#include <vector>

// The linear dimensions a recognised profile is drawn with, along the two
// world axes in its plane: each axis-aligned wall at its mid-point along its
// own normal, each inclined wall at both ends (a rounded or chamfered corner
// replaced by the sharp corner of its straight neighbours, a shared corner
// once per axis). Fillets and 45-degree chamfers are left to the blends
// command. Walls on progressive faces become per-axis ticks for one
// progressive group each; the others are positions from one origin. Plain
// values; the caller makes the records.

namespace velto {

struct ProfileRecognition;
struct ProfileWall;

// Axis codes: 1 world X, 2 world Y, 3 world Z; other codes select Z.

struct ProfilePositionDimension {
    QString faceId;
    QString edgeId;
    gp_Pnt origin { 0.0, 0.0, 0.0 };
    gp_Pnt point { 0.0, 0.0, 0.0 };
    gp_Dir direction { 1.0, 0.0, 0.0 };
    int axis = 1;
    double distance = 0.0; // |direction . (point - origin)|
    QString key; // empty at a wall's mid-point; "c<end><axis letter>" at an inclined wall's end (c0x, c1y)
    bool hasCorner = false; // `point` is the sharp corner of a rounded or chamfered corner
    gp_Pnt cornerStart { 0.0, 0.0, 0.0 }; // the rounded wall's end points
    gp_Pnt cornerEnd { 0.0, 0.0, 0.0 };
};

struct ProfileTick {
    QString faceId;
    QString edgeId;
    gp_Pnt point { 0.0, 0.0, 0.0 };
    double distance = 0.0;
    QString key;
};

struct ProfileAxisTicks {
    gp_Pnt origin { 0.0, 0.0, 0.0 };
    gp_Dir direction { 1.0, 0.0, 0.0 };
    int axis = 1;
    gp_Dir normal { 0.0, 0.0, 1.0 };
    std::vector<ProfileTick> ticks; // ascending by distance once planned
};

struct ProfileDimensionPlan {
    std::vector<ProfilePositionDimension> positions; // in the order planned
    std::vector<ProfileAxisTicks> axes; // in the order of first use, one per axis
    gp_Dir normal { 0.0, 0.0, 1.0 };
    QStringList messages; // walls left to the blends command

    // What the plan was made with: faces whose walls become ticks, the origin
    // of the positions and that of the ticks.
    QSet<QString> progressiveFaceIds;
    gp_Pnt positionOrigin { 0.0, 0.0, 0.0 };
    gp_Pnt tickOrigin { 0.0, 0.0, 0.0 };

    // One tick (a progressive face) or one position along the world axis of
    // `axis`, without a corner.
    void addWallDimension(
        const QString& faceId, const QString& edgeId, const gp_Pnt& point, int axis, const QString& key);

    // The ticks of the axis, appended on first use; codes other than 1 and 2
    // share the Z entry.
    ProfileAxisTicks& axisEntry(int axis);
};

struct DominantAxis {
    int code = 1;
    gp_Dir direction { 1.0, 0.0, 0.0 };
};

// The world axis of the largest absolute component; ties go to X before Y
// before Z.
DominantAxis dominantAxisCode(const gp_Dir& direction);

// The point of A's line closest to B's line (their intersection when they
// meet); none when either wall is shorter than kCoincidentPointTolerance or the lines are
// parallel.
std::optional<gp_Pnt> closestPointOnLine(const ProfileWall& a, const ProfileWall& b);

// An empty `wallFilter` takes every wall; otherwise only walls on the listed
// side faces are dimensioned or reported, while corners come from all walls.
// Never fails; a recognition without walls gives an empty plan.
ProfileDimensionPlan planProfileDimensions(const ProfileRecognition& recognition, const QStringList& wallFilter,
    const QSet<QString>& progressiveFaceIds, const gp_Pnt& positionOrigin, const gp_Pnt& tickOrigin);

} // namespace velto
