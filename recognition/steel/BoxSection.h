#pragma once

#include "core/PartIndex.h"
#include "recognition/steel/ProfileHelpers.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Box sections: hollow rectangular or square tubes, four outer and four
// inner flat walls along one axis, checked against a process-wide list of
// sections.

namespace velto {

struct BoxSectionSpec {
    double width = 0.0;
    double height = 0.0;
    double thickness = 0.0;
    QString name; // may be empty
};

struct BoxSectionCatalog {
    std::vector<BoxSectionSpec> sections; // entries with a size <= 0 take no part
    double tolerance = 0.5; // per size; <= 0 means 0.5
};

struct BoxSectionRecognition {
    bool recognized = false;
    bool catalogMatch = false;
    double width = 0.0; // outer size across the first wall pair
    double height = 0.0; // across the second
    double thickness = 0.0; // mean of the four walls
    double length = 0.0; // extent of the vertices along the axis
    gp_Pnt centre { 0.0, 0.0, 0.0 }; // of the bounding box
    gp_Dir axis { 0.0, 0.0, 1.0 };
    QString designation; // catalogue matches only
    QStringList outerFaces; // first pair, then second
    QStringList innerFaces;
};

struct BoxSectionWallPair {
    bool found = false;
    double span = 0.0;
    double firstWall = 0.0;
    double secondWall = 0.0;
    std::vector<std::int32_t> outerFaces;
    std::vector<std::int32_t> innerFaces;
};

struct BoxSectionDimensionPlan {
    std::vector<PlannedLinearDimension> dimensions; // width, height, thickness, length
    QStringList messages;
};

// The process-wide catalogue, created empty with tolerance 0.5 on first use.
// Read and replaced on the GUI thread only.
const BoxSectionCatalog& boxSectionCatalog();
void setBoxSectionCatalog(BoxSectionCatalog catalog);

BoxSectionRecognition recognizeBoxSection(const PartIndex& part, const BoxSectionCatalog& catalog);

// The outer and inner walls among planar faces of one normal direction: the
// two outermost offset layers on each side.
BoxSectionWallPair pairBoxSectionWalls(
    const PartIndex& part, const std::vector<std::int32_t>& faces, const gp_Dir& direction, double tolerance);

// "SHS 50x50x3.2" when width and height agree within the tolerance, else
// "RHS 100x50x4".
QString boxSectionDesignation(double width, double height, double thickness, double tolerance);

BoxSectionDimensionPlan dimensionBoxSection(const PartIndex& part, const BoxSectionRecognition& recognition);

} // namespace velto
