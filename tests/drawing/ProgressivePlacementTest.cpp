#include "drawing/layout/ProgressivePlacement.h"
#include "drawing/layout/DimensionLayoutSolver.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/PartIndex.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/arrangement/DimensionManualPlacement.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/sheet/SheetLayout.h"

#include <QJsonDocument>

#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <algorithm>

namespace velto {
namespace {

constexpr double kEps = 1e-9;

// The front view of a 100 x 50 x 20 box drawn at half size with its
// lower-left corner at sheet (30, 50): sheet x = 30 + x / 2, sheet
// y = 50 - z / 2.
class ProgressivePlacementTest : public ::testing::Test {
protected:
    DrawingViewSet views { gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 20) };
    SheetLayout layout;
    DimensionStyle style;
    ModelIndex model;

    void SetUp() override
    {
        DrawingViewPlacement front;
        front.id = "front";
        front.modelBounds = QRectF(-50, -10, 100, 20);
        front.projectedBounds = QRectF(-50, -10, 100, 20);
        front.sheetBoundsMm = QRectF(30, 40, 50, 10);
        layout.views.append(front);
    }

    // A member of progressive group `group` measuring along X from
    // (origin, 25, 0) to (feature, 25, 20), its baseline through z = -10.
    static DimensionRecord progressive(
        const QString& id, const QString& group, int order, double origin, double feature)
    {
        DimensionRecord record;
        record.id = id;
        record.groupId = group;
        record.groupType = DimensionGroupType::Progressive;
        record.groupOrder = order;
        record.measurementPoints = { gp_Pnt(origin, 25, 0), gp_Pnt(feature, 25, 20) };
        record.placement.viewId = "front";
        record.placement.direction = gp_Dir(1, 0, 0);
        record.placement.hasDirection = true;
        record.placement.plane = gp_Pln(gp_Pnt(0, 25, 0), gp_Dir(0, 1, 0));
        record.placement.hasPlane = true;
        record.placement.textPosition = gp_Pnt(5, 25, -10);
        record.placement.hasTextPosition = true;
        return record;
    }

    QList<ProjectedDimension> place(const std::vector<DimensionRecord>& records)
    {
        DimensionProjection projection = projectDimensionRecords(records, layout, views, model);
        placeProgressiveDimensions(projection.result.dimensions, projection.entries, views, style);
        return projection.result.dimensions;
    }
};

TEST_F(ProgressivePlacementTest, MembersShareTheOriginOfTheFirstInGroupOrder)
{
    // Orders 2, -1, 0, -1: the member with order 0 leads, so every member's
    // origin mark sits at its origin x = 8, on the baseline: sheet (34, 55).
    const std::vector<DimensionRecord> records = {
        progressive("a", "G", 2, 0, 30),
        progressive("b", "G", -1, 4, 50),
        progressive("c", "G", 0, 8, 70),
        progressive("d", "G", -1, 12, 90),
    };
    const QList<ProjectedDimension> dims = place(records);
    ASSERT_EQ(dims.size(), 4);
    for (const ProjectedDimension& d : dims) {
        SCOPED_TRACE(d.sourceDimensionId.toStdString());
        ASSERT_EQ(d.lineWork.kind, LineWorkKind::Progressive);
        ASSERT_EQ(d.lineWork.circles.size(), 1);
        EXPECT_NEAR(d.lineWork.circles[0].center.x(), 34, kEps);
        EXPECT_NEAR(d.lineWork.circles[0].center.y(), 55, kEps);
        EXPECT_EQ(d.textPoint, d.lineWork.textAnchor);
    }
}

TEST_F(ProgressivePlacementTest, WhatIsNoGroupOrCannotBeOneIsPlacedAlone)
{
    struct Case {
        const char* name;
        std::vector<DimensionRecord> records;
        std::vector<LineWorkKind> kinds;
    };
    DimensionRecord incomplete = progressive("b", "G", -1, 0, 50);
    incomplete.measurementPoints.pop_back();
    DimensionRecord otherView = progressive("b", "G", -1, 0, 50);
    otherView.placement.viewId = "top";
    layout.views.append(layout.views.front());
    layout.views.back().id = "top";
    const Case cases[] = {
        { "no group id", { progressive("a", "", -1, 0, 30) }, { LineWorkKind::Linear } },
        { "a member the group layout refuses",
            { progressive("a", "G", -1, 0, 30), incomplete, progressive("c", "G", -1, 0, 70) },
            { LineWorkKind::Linear, LineWorkKind::Leader, LineWorkKind::Linear } },
        // Seen from above the ticks run end-on: the group in "top" is laid out
        // apart and its member falls back to its slot, while "front" keeps its group.
        { "same group id in another view", { progressive("a", "G", -1, 0, 30), otherView },
            { LineWorkKind::Progressive, LineWorkKind::Linear } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ProjectedDimension> dims = place(c.records);
        ASSERT_EQ(dims.size(), qsizetype(c.kinds.size()));
        for (qsizetype i = 0; i < dims.size(); ++i) {
            EXPECT_EQ(dims[i].lineWork.kind, c.kinds[std::size_t(i)]) << i;
        }
    }
}

TEST_F(ProgressivePlacementTest, AManualSideSlotMovesTheTextBesideTheView)
{
    DimensionRecord record;
    record.id = "d";
    record.measurementPoints = { gp_Pnt(20, 0, 0), gp_Pnt(60, 0, 0) };
    record.placement.viewId = "front";
    record.placement.hasManualPlacement = true;
    record.placement.manualSide = "bottom";
    record.placement.manualOffset = 10;

    QList<ProjectedDimension> dims = place({ record });
    ASSERT_EQ(dims.size(), 1);
    // The span from x 20 to 60 has its centre at x 40; 10 below the view's
    // bottom edge is 5 mm on the sheet.
    EXPECT_NEAR(dims[0].textPoint.x(), 50, kEps);
    EXPECT_NEAR(dims[0].textPoint.y(), 55, kEps);
    EXPECT_EQ(dims[0].lineWork.kind, LineWorkKind::Linear);

    // A side that is none of the four keeps the text where the projection put it.
    record.placement.manualSide = "front";
    DimensionProjection projection = projectDimensionRecords({ record }, layout, views, model);
    const QPointF projected = projection.result.dimensions[0].textPoint;
    dims = place({ record });
    EXPECT_EQ(dims[0].textPoint, projected);
    EXPECT_EQ(dims[0].lineWork.kind, LineWorkKind::Linear);
}

TEST_F(ProgressivePlacementTest, TheDrawingStagesLayOutProjectedRecords)
{
    layout.sheetRects.innerRect = QRectF(10, 10, 277, 190);
    layout.sheetRects.usableViewRect = QRectF(10, 10, 277, 150);
    // The bottom front edge, with its text below the view, and a group.
    DimensionRecord edge;
    edge.id = "edge";
    edge.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0) };
    edge.placement.viewId = "front";
    edge.placement.textPosition = gp_Pnt(50, 0, -20);
    edge.placement.hasTextPosition = true;
    const std::vector<DimensionRecord> records
        = { edge, progressive("a", "G", -1, 0, 30), progressive("b", "G", -1, 0, 70) };
    const QList<ProjectedView> projectedViews;

    auto run = [&] {
        return projectDrawingDimensions(records, layout, views, model, style, projectedViews,
            drawingDimensionLayoutStages(layout, views, style, projectedViews));
    };
    const DimensionLayoutResult result = run();
    ASSERT_EQ(result.projectedCount, 3);
    // The group's baseline lies 5 below the view and its texts further down,
    // so the first lane starts one spacing of 10 beyond the lowest of them
    // instead of 15 below the view's bottom edge at sheet y 50.
    double lowest = 0.0;
    for (int i = 1; i < 3; ++i) {
        const ProjectedDimension& member = result.dimensions[i];
        ASSERT_EQ(member.lineWork.kind, LineWorkKind::Progressive);
        lowest = std::max(lowest, member.sheetBounds.united(projectedTextBox(member, 3.5)).bottom());
    }
    EXPECT_GT(lowest, 60);
    const ProjectedDimension& line = result.dimensions[0];
    ASSERT_EQ(line.lineWork.kind, LineWorkKind::Linear);
    EXPECT_NEAR(line.lineWork.lineStart.y(), lowest + 10, kEps);
    EXPECT_EQ(QJsonDocument(result.toJson()).toJson(), QJsonDocument(run().toJson()).toJson());

    const DimensionLayoutResult alone = projectDrawingDimensions({ edge }, layout, views, model, style, projectedViews,
        drawingDimensionLayoutStages(layout, views, style, projectedViews));
    EXPECT_NEAR(alone.dimensions[0].lineWork.lineStart.y(), 65, kEps) << "15 below the view";
}

TEST(MapSideSlotToSheet, EachSideFromTheSpanCentreAndOffset)
{
    DrawingViewPlacement placement;
    placement.projectedBounds = QRectF(-50, -10, 100, 20);
    placement.sheetBoundsMm = QRectF(30, 40, 50, 10); // half size
    DimensionLaneInfo slot;
    slot.offset = 10;
    slot.spanMin = -20;
    slot.spanMax = 20;
    slot.along = 5;

    struct Case {
        const char* side;
        bool maps;
        QPointF point;
    };
    // b = 0 + 5; x = 30 + (b + 50) / 2 across top and bottom; down the sides
    // y = 40 + (-b + 10) / 2.
    const Case cases[] = {
        { "top", true, { 57.5, 35 } },
        { "bottom", true, { 57.5, 55 } },
        { "right", true, { 85, 42.5 } },
        { "left", true, { 25, 42.5 } },
        { "front", false, {} },
        { "Top", false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        slot.side = c.side;
        QPointF point(-1, -1);
        ASSERT_EQ(mapSideSlotToSheet(slot, placement, point), c.maps);
        if (c.maps) {
            EXPECT_NEAR(point.x(), c.point.x(), kEps);
            EXPECT_NEAR(point.y(), c.point.y(), kEps);
        }
    }

    slot.side = "top";
    placement.projectedBounds = QRectF();
    placement.modelBounds = QRectF(0, 0, 100, 20);
    QPointF point;
    ASSERT_TRUE(mapSideSlotToSheet(slot, placement, point)) << "through the model bounds";
    EXPECT_NEAR(point.x(), 32.5, kEps);
    placement.sheetBoundsMm = QRectF(30, 40, 0, 10);
    EXPECT_FALSE(mapSideSlotToSheet(slot, placement, point));
}

} // namespace
} // namespace velto
