#pragma once

#include <QString>

#include <vector>

namespace velto {

// Standard sheet thicknesses that bent-sheet recognition matches a part's
// thickness against.
struct BentSheetCatalog {
    // Millimetres; only values greater than 0 take part in matching.
    std::vector<double> thicknesses;
    // Largest allowed difference in mm; 0 or less means 0.3.
    double tolerance = 0.3;
};

// One hollow box section: outer width and height and wall thickness in mm.
struct BoxSectionSpec {
    double width = 0.0;
    double height = 0.0;
    double thickness = 0.0;
    QString name;
};

// The box sections that box-section recognition matches a tube against.
struct BoxSectionCatalog {
    std::vector<BoxSectionSpec> sections;
    // Largest allowed difference per size in mm; 0 or less means 0.5.
    double tolerance = 0.5;
};

} // namespace velto
