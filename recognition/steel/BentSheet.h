#pragma once

#include "core/PartIndex.h"

#include <QString>
#include <QStringList>

#include <gp_Ax1.hxx>

#include <vector>

// Bent sheets: parts bent from a flat sheet of one thickness, each bend a
// pair of coaxial cylinders (inner and outer) whose radii differ by that
// thickness, checked against a process-wide list of sheet thicknesses.

namespace velto {

struct BentSheetCatalog {
    std::vector<double> thicknesses; // only values > 0 take part in matching
    double tolerance = 0.3; // <= 0 means 0.3
};

struct BentSheetBend {
    double radius = 0.0; // inner radius
    double angleDeg = 0.0;
    gp_Ax1 axis { gp_Pnt(0.0, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0) }; // of the pair's lower-numbered cylinder
    QStringList faces; // "F<n>" of the two cylinders, lower number first
};

struct BentSheetRecognition {
    bool recognized = false; // at least one bend, all thicknesses agree
    bool catalogMatch = false;
    double thickness = 0.0; // mean bend thickness; 0 unless recognized
    std::vector<BentSheetBend> bends; // kept even when the thicknesses disagree
    QStringList faces; // two per bend, in bend order
};

// The process-wide catalogue, created empty with tolerance 0.3 on first use.
// Read and replaced on the GUI thread only.
const BentSheetCatalog& bentSheetCatalog();
void setBentSheetCatalog(BentSheetCatalog catalog);

BentSheetRecognition recognizeBentSheet(const PartIndex& part, const BentSheetCatalog& catalog);

} // namespace velto
