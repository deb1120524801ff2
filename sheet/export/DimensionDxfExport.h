#pragma once

#include "core/DimensionRecord.h"

#include <QString>

#include <TopoDS_Shape.hxx>

#include <vector>

namespace velto {

// What the dimension DXF export draws with; the console fills it from the
// dimension service's current style.
struct DxfExportOptions {
    QString dimensionLayer = QStringLiteral("Dimensions");
    QString geometryLayer = QStringLiteral("Geometry");
    double dxfTextHeight = 2.5;
    double dxfArrowSize = 2.0;
    double dxfExtensionLineOffset = 1.0;
    double dxfExtensionLineExtension = 1.5;
    double dxfDimensionLineGap = 0.5;
    double textLineWeightMm = 0.25;
    double dimensionLineWeightMm = 0.25;
    double visibleLineWeightMm = 0.25;
    int precision = 2;
    bool showUnitSuffix = false;
};

// What one dimension export wrote.
struct DimensionDxfExportStats {
    int writtenDimensions = 0; // records (progressive members one each) that gave entities
    int skippedDimensions = 0; // records the geometry kernel could not build
};

// Writes the model's edges (lines, circles and arcs, in their own planes) and
// the valid, visible dimension records as plain LINE, CIRCLE and MTEXT
// entities in model space, in model millimetres, to a DXF R2000 file. A
// record the kernel cannot build is skipped and counted, never ending the
// export. The file replaces the target only when complete. False with
// `error` set on failure.
bool exportDimensionsDxf(QString& error, const QString& path, const std::vector<DimensionRecord>& records,
    const TopoDS_Shape& shape, const DxfExportOptions& options, DimensionDxfExportStats* stats = nullptr);

// The record's display text; without the unit suffix unless the options or
// the record's style ask for it. Only a unit right after a number is removed,
// so "Ø10 mm H7" gives "Ø10 H7" and "2 mm thick" gives "2 thick" while
// "10 x mm" or "min" stay. Null options leave the text as it is.
QString dxfValueText(const DimensionRecord& record, const DxfExportOptions* options);

// The unit stripping of dxfValueText on a text of its own.
QString stripUnitSuffixes(const QString& text);

} // namespace velto
