#pragma once

#include <QString>
#include <vector>

namespace velto {

struct DimensionRecord;
struct DimensionStyle;
class DrawingViewSet;

// Where a dimension sits on its view, as the sheet margins and the layout
// solver read it.
struct DimensionLaneInfo {
    QString viewId;
    QString side;
    double offset = 0.0;
    double along = 0.0;
    double spanMin = 0.0;
    double spanMax = 0.0;
    double end1 = 0.0;
    double end2 = 0.0;
    bool pointOnly = false;
    bool manual = false;
    int lane = 0;
};

// Puts the dimension line `offset` beyond the view's bound on `sideText`,
// shifted `shift` along from the centre of its span, and pins it there. On
// failure the record is untouched and `error` says why.
bool placeDimensionOnViewSide(DimensionRecord& record, const DrawingViewSet& views, const DimensionStyle& style,
    const QString& sideText, double offset, double shift, QString& error);

// The same for a point (u, v) dropped in the view: the side beyond which it
// lies farthest, at its distance and along position.
bool placeDimensionAtViewPoint(DimensionRecord& record, const DrawingViewSet& views, const DimensionStyle& style,
    double u, double v, QString& error);

// The stored manual side, offset and shift, or those read back from the text
// position; false when neither is known.
bool dimensionSidePlacement(
    const DimensionRecord& record, const DrawingViewSet& views, QString& sideName, double& offset, double& along);

bool dimensionLaneInfo(
    const DimensionRecord& record, const DrawingViewSet& views, const DimensionStyle& style, DimensionLaneInfo& info);

// Extension lines of outer dimensions that cut through the dimension lines of
// inner ones on the same side of the same view.
int countDimensionLaneCrossings(const std::vector<DimensionRecord>& records, const DrawingViewSet& views);

} // namespace velto
