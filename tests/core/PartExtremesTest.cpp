#include "core/PartExtremes.h"
#include "core/PartIndex.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeShell.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

PartIndex indexOf(const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(QStringLiteral("P"), QStringLiteral("part"), shape);
    return model.parts.front();
}

double vertexSpan(const PartIndex& part, const gp_Dir& d)
{
    double low = 1e300;
    double high = -1e300;
    for (const VertexRecord& vertex : part.vertices) {
        const double s = gp_Vec(d).Dot(gp_Vec(vertex.point.XYZ()));
        low = std::min(low, s);
        high = std::max(high, s);
    }
    return high - low;
}

// The rod's ends are round and carry no vertex; the extremes lie on its
// sphere faces (or their seam edges), 127 apart, while its extreme vertices,
// seam vertices on the hole walls, are more than 5 short of that.
TEST(PartExtremes, RoundEndsReachPastTheirVertices)
{
    const PartIndex rod = indexOf(test::makeTieRod());
    ASSERT_LT(vertexSpan(rod, gp::DX()), 122.0);

    const PartExtremes along = partExtremesAlong(rod, gp::DX());
    ASSERT_TRUE(along.ok);
    EXPECT_NEAR(along.low, -63.5, 1e-6);
    EXPECT_NEAR(along.high, 63.5, 1e-6);
    EXPECT_NEAR(along.extent(), 127.0, 1e-6);
    for (const std::vector<ExtremeContact>* contacts : { &along.lowContacts, &along.highContacts }) {
        ASSERT_FALSE(contacts->empty());
        EXPECT_NE(contacts->front().kind, SubShapeKind::Vertex);
        // On the level exactly; across it the kernel finds the touching point
        // of the round end only to about its tolerance's square root.
        EXPECT_NEAR(std::abs(contacts->front().point.X()), 63.5, 1e-6);
        EXPECT_NEAR(contacts->front().point.Y(), 0.0, 1e-3);
        EXPECT_NEAR(contacts->front().point.Z(), 0.0, 1e-3);
    }

    // Across the rod: its diameter, on the round side between the holes.
    const PartExtremes across = partExtremesAlong(rod, gp::DY());
    ASSERT_TRUE(across.ok);
    EXPECT_NEAR(across.extent(), 12.7, 1e-6);
}

// Where vertices reach a level they come first, in index order, and give the
// level its exact value: a box measures as it always did.
TEST(PartExtremes, VerticesOnALevelComeFirst)
{
    const PartIndex box = indexOf(BRepPrimAPI_MakeBox(gp_Pnt(-5, 2, 1), 10.0, 20.0, 30.0).Shape());
    const PartExtremes extremes = partExtremesAlong(box, gp::DZ());
    ASSERT_TRUE(extremes.ok);
    EXPECT_DOUBLE_EQ(extremes.low, 1.0);
    EXPECT_DOUBLE_EQ(extremes.high, 31.0);
    ASSERT_GE(extremes.lowContacts.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(extremes.lowContacts[i].kind, SubShapeKind::Vertex);
        EXPECT_DOUBLE_EQ(extremes.lowContacts[i].point.Z(), 1.0);
        if (i > 0)
            EXPECT_LT(extremes.lowContacts[i - 1].index, extremes.lowContacts[i].index);
    }
}

// Along a direction off the world axes: the 10 x 20 x 30 box turned 30
// degrees about Z spans 10 cos 30 + 20 sin 30 along X.
TEST(PartExtremes, ObliqueDirection)
{
    gp_Trsf turn;
    turn.SetRotation(gp::OZ(), M_PI / 6.0);
    const PartIndex box
        = indexOf(BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape(), turn, true).Shape());
    const gp_Dir boxX(std::cos(M_PI / 6.0), std::sin(M_PI / 6.0), 0.0);
    EXPECT_NEAR(partExtremesAlong(box, boxX).extent(), 10.0, 1e-9);
    EXPECT_NEAR(partExtremesAlong(box, gp::DX()).extent(), 10.0 * std::cos(M_PI / 6.0) + 20.0 * 0.5, 1e-9);
}

TEST(PartExtremes, NothingToMeasure)
{
    EXPECT_FALSE(partExtremesAlong(PartIndex(), gp::DX()).ok);
    EXPECT_FALSE(partExtremesAlong(indexOf(TopoDS_Compound()), gp::DX()).ok);
}

// The block's solid is the part's body; the wireframe and the stray square
// beside it are indexed (ids stay as the file numbers them) but are no part
// of the body, its box or its extremes.
TEST(PartBodies, LooseGeometryIsNotTheBody)
{
    const PartIndex part = indexOf(test::makeBlockWithLooseGeometry());
    ASSERT_TRUE(part.hasSolidBody());
    ASSERT_TRUE(part.hasBounds());
    EXPECT_NEAR(part.boundsMin().X(), -190.0, 1e-6);
    EXPECT_NEAR(part.boundsMax().Z(), 50.0, 1e-6);
    ASSERT_TRUE(part.hasBodyBounds());
    EXPECT_NEAR(part.bodyBoundsMin().X(), 0.0, 1e-6);
    EXPECT_NEAR(part.bodyBoundsMin().Y(), 0.0, 1e-6);
    EXPECT_NEAR(part.bodyBoundsMax().X(), 100.0, 1e-6);
    EXPECT_NEAR(part.bodyBoundsMax().Y(), 60.0, 1e-6);
    EXPECT_NEAR(part.bodyBoundsMax().Z(), 20.0, 1e-6);

    // The block (makeBoxWithHoles) has 9 faces; the square is a 10th.
    const auto outside = [](const auto& records) {
        return std::count_if(records.cbegin(), records.cend(), [](const auto& r) { return !r.inBody; });
    };
    EXPECT_EQ(part.faces.size(), 10u);
    EXPECT_EQ(outside(part.faces), 1);
    EXPECT_EQ(outside(part.edges), 8); // four of the frame, four of the square
    EXPECT_EQ(outside(part.vertices), 8);
    for (const VertexRecord& vertex : part.vertices) {
        const bool onBlock = vertex.point.X() >= -1e-6 && vertex.point.X() <= 100.0 + 1e-6 && vertex.point.Y() >= -1e-6
            && vertex.point.Y() <= 60.0 + 1e-6 && vertex.point.Z() <= 20.0 + 1e-6;
        EXPECT_EQ(vertex.inBody, onBlock) << vertex.index;
    }

    const PartExtremes extremes = partExtremesAlong(part, gp::DX());
    ASSERT_TRUE(extremes.ok);
    EXPECT_NEAR(extremes.extent(), 100.0, 1e-9);
}

// A closed shell is a body even without a solid around it; a lone face, an
// open shell or a wire is not, and a part of nothing else has no solid body:
// its whole shape stands in for the body.
TEST(PartBodies, WhatCountsAsASolidBody)
{
    TopoDS_Shell closed;
    for (TopExp_Explorer it(BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape(), TopAbs_SHELL); it.More(); it.Next())
        closed = TopoDS::Shell(it.Current());
    const PartIndex shell = indexOf(closed);
    EXPECT_TRUE(shell.hasSolidBody());
    for (const FaceRecord& face : shell.faces)
        EXPECT_TRUE(face.inBody);

    const TopoDS_Face square = BRepBuilderAPI_MakeFace(
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0), gp_Pnt(5, 5, 0), gp_Pnt(0, 5, 0), true).Wire())
                                   .Face();
    const PartIndex face = indexOf(square);
    EXPECT_FALSE(face.hasSolidBody());
    EXPECT_TRUE(face.bodyShape().IsSame(face.shape));
    EXPECT_TRUE(face.faces.front().inBody);
    ASSERT_TRUE(face.hasBodyBounds());
    EXPECT_NEAR(face.bodyBoundsMax().X(), 5.0, 1e-6);

    const PartIndex wire = indexOf(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 0, 0)).Edge());
    EXPECT_FALSE(wire.hasSolidBody());

    // In a model, the square beside a solid part is no body; in a model of
    // faces alone it is.
    ModelIndex mixed;
    mixed.addPart(QStringLiteral("solid"), QString(), BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape());
    mixed.addPart(QStringLiteral("square"), QString(), square);
    EXPECT_TRUE(isModelBody(mixed, mixed.parts[0]));
    EXPECT_FALSE(isModelBody(mixed, mixed.parts[1]));
    ModelIndex faces;
    faces.addPart(QStringLiteral("square"), QString(), square);
    EXPECT_TRUE(isModelBody(faces, faces.parts[0]));
}

} // namespace
} // namespace velto
