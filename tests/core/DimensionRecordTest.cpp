/*
 * Checks the plain data types behind a dimension: their default values, the texts and value
 * classes that belong to each kind, and the way references are built from shapes or points. The
 * default tests pin each field so that a changed initializer is noticed. The text tests run tables
 * that include values outside the enumerations, which must give a fallback. The reference tests
 * take faces, edges and other parts from a box and check the kind derived from each, and the last
 * test checks that copying a record shares its geometry and loses no field it sets.
 */
#include "core/DimensionRecord.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "tests/support/ShapeFixtures.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// A fresh record is valid, visible and ungrouped, with a group order of -1, so that 0 remains free
// as a real position.
TEST(DimensionRecord, DefaultsMatchTheRecordTable)
{
    const DimensionRecord r;
    EXPECT_TRUE(r.id.isEmpty());
    EXPECT_EQ(r.type, DimensionKind::PointDistance);
    EXPECT_EQ(r.state, DimensionState::Valid);
    EXPECT_TRUE(r.references.empty());
    EXPECT_TRUE(r.measurementPoints.empty());
    EXPECT_FALSE(r.hasCornerExtension);
    EXPECT_EQ(r.modelValue, 0.0);
    EXPECT_EQ(r.modelUnit, "mm");
    EXPECT_EQ(r.styleName, "ISO-mm");
    EXPECT_FALSE(r.styleOverride);
    EXPECT_EQ(r.distanceAxis, DistanceAxis::Aligned);
    EXPECT_FALSE(r.projectedAlongDirection);
    EXPECT_EQ(r.precision, 1);
    EXPECT_TRUE(r.visible);
    EXPECT_EQ(r.arrowMode, DimensionArrowMode::Fit);
    EXPECT_TRUE(r.groupId.isEmpty());
    EXPECT_EQ(r.groupType, DimensionGroupType::None);
    EXPECT_EQ(r.groupOrder, -1);
    EXPECT_EQ(r.source, "user");
    // Loops over pointers to the text fields, so that the remaining ones share a single check.
    for (const QString* text :
        { &r.intentKey, &r.featureId, &r.ownerPartId, &r.coordinateSystemId, &r.datumId, &r.rationale })
        EXPECT_TRUE(text->isEmpty());
}

TEST(DimensionRecord, PlacementDefaultsAreTheXyPlaneAndPlusX)
{
    const DimensionPlacement p;
    // gp_Dir::IsEqual compares the angle between two directions, here with a tolerance close to
    // the limit of a double.
    EXPECT_TRUE(p.plane.Axis().Direction().IsEqual(gp_Dir(0, 0, 1), 1e-15));
    EXPECT_TRUE(p.plane.XAxis().Direction().IsEqual(gp_Dir(1, 0, 0), 1e-15));
    // A default gp_Pnt is the origin, so a distance of zero puts the plane there.
    EXPECT_EQ(p.plane.Location().Distance(gp_Pnt()), 0.0);
    EXPECT_TRUE(p.direction.IsEqual(gp_Dir(1, 0, 0), 1e-15));
    // The plane and direction hold usable values from the start, so the flags are what tells
    // whether one was really given.
    EXPECT_FALSE(p.hasPlane || p.hasDirection || p.hasTextPosition || p.hasFlyout);
    EXPECT_FALSE(p.placementPinned || p.hasManualPlacement || p.hasSideEndPoints);
    EXPECT_TRUE(p.viewId.isEmpty() && p.manualSide.isEmpty());
    EXPECT_EQ(p.flyout, 0.0);
    EXPECT_EQ(p.manualOffset, 0.0);
    EXPECT_EQ(p.manualShift, 0.0);
}

// These are the values of a bare style, before any settings are applied to it.
TEST(DimensionRecord, StyleDefaultsAreIsoMm)
{
    const DimensionStyle s;
    EXPECT_EQ(s.name, "ISO-mm");
    EXPECT_EQ(s.lengthUnit, DimensionUnit::Millimetre);
    EXPECT_EQ(s.angleUnit, DimensionUnit::Degree);
    EXPECT_EQ(s.precision, 1);
    EXPECT_TRUE(s.leadingZero);
    EXPECT_FALSE(s.trailingZeros);
    EXPECT_FALSE(s.showUnitSuffix);
    EXPECT_FALSE(s.dualDimensions);
    EXPECT_EQ(s.dualUnit, DimensionUnit::InchDecimal);
    EXPECT_EQ(s.dualPrecision, 3);
    EXPECT_EQ(s.toleranceType, ToleranceType::None);
    EXPECT_EQ(s.quantity, 1);
    EXPECT_FALSE(s.referenceParentheses);
    EXPECT_EQ(s.fontFamily, "Arial");
    // Pixel sizes are the millimetre sizes times 64/7.
    EXPECT_DOUBLE_EQ(s.textHeightPixels, s.textHeightMm * 64.0 / 7.0);
    EXPECT_DOUBLE_EQ(s.arrowSizePixels, s.arrowSizeMm * 64.0 / 7.0);
    EXPECT_DOUBLE_EQ(s.toleranceTextHeightPixels, s.toleranceTextHeightMm * 64.0 / 7.0);
    // The two arrays are matched by position, so a size added to one needs its value at the same
    // place in the other. Both hold 18 entries now, and a failure prints the index to count from.
    const double sizes[] = { s.firstLineOffset, s.lineSpacing, s.textHeightMm, s.arrowSizeMm, s.toleranceTextHeightMm,
        s.extensionSizePixels, s.progressiveOvershootPixels, s.leaderLandingBeforeTextPixels,
        s.leaderLandingAfterTextPaddingPixels, s.textLineWeightMm, s.dimensionLineWeightMm, s.visibleLineWeightMm,
        s.hiddenLineWeightMm, s.dxfTextHeight, s.dxfArrowSize, s.dxfExtensionLineOffset, s.dxfExtensionLineExtension,
        s.dxfDimensionLineGap };
    const double expected[]
        = { 15, 10, 3.5, 1.75, 1.75, 16, 10, 35, 11, 0.25, 0.25, 0.25, 0.25, 2.5, 2.0, 1.0, 1.5, 0.5 };
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_EQ(sizes[i], expected[i]) << "size #" << i;
}

// The table uses plain integers, so it pins the number of each kind along with its texts: a kind
// inserted in the middle would shift the rows after it. The last two rows, 20 and -1, lie just
// outside the range and must give "unknown" and "Dimension".
TEST(DimensionKindText, EveryKindHasItsIdAndDisplayName)
{
    struct Row {
        int kind;
        const char* id;
        const char* name;
    };
    const Row rows[] = {
        { 0, "edge_length", "Length" },
        { 1, "point_distance", "Distance" },
        { 2, "radius", "Radius" },
        { 3, "diameter", "Diameter" },
        { 4, "angle", "Angle" },
        { 5, "minimum_distance", "Minimum distance" },
        { 6, "face_angle", "Face angle" },
        { 7, "edge_face_angle", "Edge-face angle" },
        { 8, "three_point_angle", "Three-point angle" },
        { 9, "arc_length", "Arc length" },
        { 10, "wire_length", "Wire length" },
        { 11, "coordinate", "Coordinate" },
        { 12, "face_area", "Area" },
        { 13, "part_volume", "Volume" },
        { 14, "bounding_box", "Bounding box" },
        { 15, "center_distance", "Center distance" },
        { 16, "axis_distance", "Axis distance" },
        { 17, "parallel_face_distance", "Plane distance" },
        { 18, "diameter_leader", "Diameter (leader)" },
        { 19, "leader", "Leader" },
        { 20, "unknown", "Dimension" },
        { -1, "unknown", "Dimension" },
    };
    for (const Row& row : rows) {
        const auto kind = static_cast<DimensionKind>(row.kind);
        EXPECT_EQ(dimensionKindId(kind), row.id) << row.kind;
        EXPECT_EQ(dimensionKindDisplayName(kind), row.name) << row.kind;
    }
}

// The four angle kinds, the area and the volume have classes of their own. A radius is a length,
// and so is a value that names no kind, such as 42.
TEST(DimensionKindText, ValueClassesFollowTheKind)
{
    EXPECT_EQ(dimensionKindValueClass(DimensionKind::Angle), DimensionValueClass::Angle);
    EXPECT_EQ(dimensionKindValueClass(DimensionKind::FaceAngle), DimensionValueClass::Angle);
    EXPECT_EQ(dimensionKindValueClass(DimensionKind::EdgeFaceAngle), DimensionValueClass::Angle);
    EXPECT_EQ(dimensionKindValueClass(DimensionKind::ThreePointAngle), DimensionValueClass::Angle);
    EXPECT_EQ(dimensionKindValueClass(DimensionKind::FaceArea), DimensionValueClass::Area);
    EXPECT_EQ(dimensionKindValueClass(DimensionKind::PartVolume), DimensionValueClass::Volume);
    EXPECT_EQ(dimensionKindValueClass(DimensionKind::Radius), DimensionValueClass::Length);
    EXPECT_EQ(dimensionKindValueClass(static_cast<DimensionKind>(42)), DimensionValueClass::Length);
}

TEST(DimensionGroupTypeText, NamesAndParsing)
{
    EXPECT_EQ(dimensionGroupTypeName(DimensionGroupType::Progressive), "progressive");
    EXPECT_EQ(dimensionGroupTypeName(DimensionGroupType::Ordinate), "ordinate");
    // Numbers on either side of the enumeration must give "none".
    EXPECT_EQ(dimensionGroupTypeName(static_cast<DimensionGroupType>(5)), "none");
    EXPECT_EQ(dimensionGroupTypeName(static_cast<DimensionGroupType>(-1)), "none");

    struct Row {
        const char* text;
        bool ok;
        DimensionGroupType expected;
    };
    // Parsing trims white space and ignores case, but the whole word has to match, so "chains" and
    // "progressive group" fail. Blank text is a success and means no group. The failing rows
    // expect Chain because a failed parse must leave the output as it was.
    const Row rows[] = {
        { " Progressive ", true, DimensionGroupType::Progressive },
        { "BASELINE", true, DimensionGroupType::Baseline },
        { "chain", true, DimensionGroupType::Chain },
        { "\tordinate\n", true, DimensionGroupType::Ordinate },
        { "none", true, DimensionGroupType::None },
        { "", true, DimensionGroupType::None },
        { "   ", true, DimensionGroupType::None },
        { "stack", false, DimensionGroupType::Chain },
        { "chains", false, DimensionGroupType::Chain },
        { "progressive group", false, DimensionGroupType::Chain },
    };
    for (const Row& row : rows) {
        DimensionGroupType out = DimensionGroupType::Chain; // sentinel for "untouched"
        EXPECT_EQ(parseDimensionGroupType(QString::fromLatin1(row.text), out), row.ok) << row.text;
        EXPECT_EQ(out, row.expected) << row.text;
    }
}

// Faces, edges and vertices have kinds of their own; a solid, shell, wire or compound counts as a
// part.
TEST(GeometryReference, TypeFollowsTheShape)
{
    const TopoDS_Shape box = test::makeBox();
    TopoDS_Compound compound;
    BRep_Builder builder;
    // A compound has to be created by the builder before a shape can be added to it.
    builder.MakeCompound(compound);
    builder.Add(compound, box);

    // The explorer stands on the first match as soon as it is constructed, so Current() can be
    // called without a loop. A box is certain to contain each of the types asked for here.
    const TopoDS_Shape face = TopExp_Explorer(box, TopAbs_FACE).Current();
    const TopoDS_Shape edge = TopExp_Explorer(box, TopAbs_EDGE).Current();
    const TopoDS_Shape vertex = TopExp_Explorer(box, TopAbs_VERTEX).Current();
    const TopoDS_Shape shell = TopExp_Explorer(box, TopAbs_SHELL).Current();
    const TopoDS_Shape wire = TopExp_Explorer(box, TopAbs_WIRE).Current();

    const std::pair<TopoDS_Shape, ReferenceKind> rows[] = {
        { face, ReferenceKind::Face },
        { edge, ReferenceKind::Edge },
        { vertex, ReferenceKind::Vertex },
        { box, ReferenceKind::Part },
        { shell, ReferenceKind::Part },
        { wire, ReferenceKind::Part },
        { compound, ReferenceKind::Part },
    };
    for (const auto& [shape, kind] : rows) {
        const GeometryReference ref = GeometryReference::fromShape(shape, QStringLiteral("x"));
        EXPECT_EQ(ref.type, kind) << shape.ShapeType();
        EXPECT_FALSE(ref.hasPoint);
        EXPECT_TRUE(ref.resolved);
        EXPECT_TRUE(ref.signature.isEmpty());
        // IsSame compares the underlying shape and its location and ignores orientation.
        EXPECT_TRUE(ref.shape.IsSame(shape));
    }

    // The optional third argument stores the point and sets the flag, while the kind and id still
    // come from the first two.
    const GeometryReference withPoint = GeometryReference::fromShape(face, QStringLiteral("F1"), gp_Pnt(1, 2, 3));
    EXPECT_TRUE(withPoint.hasPoint);
    EXPECT_EQ(withPoint.point.Distance(gp_Pnt(1, 2, 3)), 0.0);
    EXPECT_EQ(withPoint.id, "F1");
}

TEST(GeometryReference, TypeFromPointIdReadsTheLastSection)
{
    // The first letter after the last slash decides, in either case: "E/F2" is a face although it
    // starts with E, and "Face/V1" is a vertex. Any other letter, or an empty id, also gives a
    // vertex.
    const std::pair<const char*, ReferenceKind> rows[] = {
        { "0:1:1:2/e12", ReferenceKind::Edge },
        { "F3", ReferenceKind::Face },
        { "f3", ReferenceKind::Face },
        { "V7", ReferenceKind::Vertex },
        { "X1", ReferenceKind::Vertex },
        { "", ReferenceKind::Vertex },
        { "E/F2", ReferenceKind::Face },
        { "Face/V1", ReferenceKind::Vertex },
    };
    for (const auto& [id, kind] : rows) {
        const GeometryReference ref = GeometryReference::fromPoint(gp_Pnt(4, 5, 6), QString::fromLatin1(id));
        EXPECT_EQ(ref.type, kind) << id;
        EXPECT_TRUE(ref.hasPoint);
        // A reference built from a point has no shape, so its kind can come from nothing but the
        // id.
        EXPECT_TRUE(ref.shape.IsNull());
        EXPECT_EQ(ref.id, id);
    }
}

TEST(DimensionRecord, CopySharesShapesAndKeepsUnsavedFields)
{
    DimensionRecord source;
    const TopoDS_Shape box = test::makeBox();
    GeometryReference ref = GeometryReference::fromShape(TopExp_Explorer(box, TopAbs_EDGE).Current(), "E1");
    // fromShape sets this to true, so false proves that the copy carries the value over and does
    // not reset it.
    ref.resolved = false;
    source.references.push_back(ref);
    source.placement.hasSideEndPoints = true;
    source.placement.sideStartPoint = gp_Pnt(1, 0, 0);
    source.placement.sideEndPoint = gp_Pnt(0, 1, 0);
    // Differs from the default of 16, which is 1.75 mm times 64/7, so a copy that worked the size
    // out afresh would be noticed.
    source.style.toleranceTextHeightPixels = 20;

    const DimensionRecord copy = source; // NOLINT(performance-unnecessary-copy-initialization)
    ASSERT_EQ(copy.references.size(), 1u);
    // Equal TShape handles mean that both records point to the same geometry and that nothing was
    // duplicated.
    EXPECT_EQ(copy.references[0].shape.TShape(), source.references[0].shape.TShape());
    EXPECT_FALSE(copy.references[0].resolved);
    EXPECT_TRUE(copy.placement.hasSideEndPoints);
    EXPECT_EQ(copy.placement.sideEndPoint.Distance(gp_Pnt(0, 1, 0)), 0.0);
    EXPECT_EQ(copy.style.toleranceTextHeightPixels, 20);

    // Assignment is a separate operation from copy construction, so it gets its own check on an
    // object that already exists.
    DimensionRecord assigned;
    assigned = source;
    EXPECT_EQ(assigned.references[0].shape.TShape(), source.references[0].shape.TShape());
    EXPECT_TRUE(assigned.placement.hasSideEndPoints);
}

} // namespace
} // namespace velto
