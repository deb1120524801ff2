#include "planning/audit/DimensionAudit.h"

#include "core/DimensionRecord.h"
#include "core/PartIndex.h"
#include "recognition/features/FeatureRecognition.h"
#include "recognition/graph/FeatureGraph.h"
#include "recognition/steel/BentSheet.h"

#include <QRegularExpression>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace velto;

namespace {

// The sheet catalogue is process-wide: put back what was there.
struct ScopedSheetCatalog {
    BentSheetCatalog saved = bentSheetCatalog();
    explicit ScopedSheetCatalog(double thickness) { setBentSheetCatalog({ { thickness }, 0.3 }); }
    ~ScopedSheetCatalog() { setBentSheetCatalog(saved); }
};

gp_Pnt xz(double x, double z)
{
    return gp_Pnt(x, 0.0, z);
}

// An L bent from 2 mm sheet about an axis along Y through (5, 5), inner
// radius 3: a foot along X on z = 0..2 to x = 32, an upright along Z on
// x = 0..2 to z = 42, 20 wide.
TopoDS_Shape makeBentL()
{
    const double d = std::sqrt(0.5);
    struct Step {
        gp_Pnt to;
        std::optional<gp_Pnt> via;
    };
    const std::vector<Step> steps { { xz(5, 0), {} }, { xz(0, 5), xz(5 - 5 * d, 5 - 5 * d) }, { xz(0, 42), {} },
        { xz(2, 42), {} }, { xz(2, 5), {} }, { xz(5, 2), xz(5 - 3 * d, 5 - 3 * d) }, { xz(32, 2), {} },
        { xz(32, 0), {} } };
    BRepBuilderAPI_MakeWire wire;
    gp_Pnt from = xz(32, 0);
    for (const Step& step : steps) {
        if (step.via)
            wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(from, *step.via, step.to).Value()).Edge());
        else
            wire.Add(BRepBuilderAPI_MakeEdge(from, step.to).Edge());
        from = step.to;
    }
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face(), gp_Vec(0, 20, 0)).Shape();
}

QString planeAt(const PartIndex& part, const gp_Dir& normal, double level)
{
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind == SurfaceKind::Plane && faceNormal(face).Angle(normal) < 1e-6
            && std::abs(normal.XYZ().Dot(face.centroid().XYZ()) - level) < 1e-6)
            return QStringLiteral("P/F%1").arg(face.index);
    }
    return QString();
}

DimensionRecord dimension(
    const QString& id, DimensionKind type, double value, const QStringList& references, DistanceAxis axis)
{
    DimensionRecord d;
    d.id = id;
    d.type = type;
    d.modelValue = value;
    d.distanceAxis = axis;
    for (const QString& reference : references) {
        GeometryReference r;
        r.id = reference;
        d.references.push_back(r);
    }
    return d;
}

TEST(BentSheetAudit, RadiusThicknessAndFlanges)
{
    ScopedSheetCatalog catalog(2.0);
    ModelIndex model;
    model.addPart(QStringLiteral("P"), QStringLiteral("bent"), makeBentL());
    const PartIndex& part = model.parts.front();
    const FeatureGraph graph = recognizeFeatures(part);
    ASSERT_EQ(graph.archetype, QStringLiteral("bent-sheet"));

    // The foot's end face and the upright's end face; the inner bend circle.
    const QString footEnd = planeAt(part, gp_Dir(1, 0, 0), 32.0);
    const QString uprightEnd = planeAt(part, gp_Dir(0, 0, 1), 42.0);
    const QString footTop = planeAt(part, gp_Dir(0, 0, 1), 2.0);
    ASSERT_FALSE(footEnd.isEmpty());
    ASSERT_FALSE(uprightEnd.isEmpty());
    ASSERT_FALSE(footTop.isEmpty());
    QString innerArc;
    for (const EdgeRecord& edge : part.edges) {
        if (edge.isCircle && std::abs(edge.circleRadius - 3.0) < 1e-6)
            innerArc = QStringLiteral("P/E%1").arg(edge.index);
    }
    ASSERT_FALSE(innerArc.isEmpty());

    auto slotsOf = [&](const std::vector<DimensionRecord>& records) {
        DimensionAuditReport report;
        auditDimensions(report, model, records, 8, nullptr, nullptr);
        QStringList out;
        for (const FeatureCoverage& coverage : report.features) {
            for (const FeatureSlot& slot : coverage.slots)
                out << coverage.id + QLatin1Char('/') + slot.name + (slot.missing ? " missing" : " ok");
        }
        return out;
    };

    const QStringList none = slotsOf({});
    // One bend about Y: the width across it, its radius, the sheet
    // thickness and the two flanges that start at it.
    ASSERT_EQ(none.size(), 5) << none.join(", ").toStdString();
    EXPECT_EQ(none.filter(QStringLiteral("overall/y")).size(), 1);
    EXPECT_EQ(none.filter(QStringLiteral("bend-1/radius")).size(), 1);
    EXPECT_EQ(none.filter(QStringLiteral("bend-1/thickness")).size(), 1);
    EXPECT_EQ(none.filter(QStringLiteral("bend-1/flange-F")).size(), 2);

    // The foot's length along X, from the bend side to its end face.
    const QStringList foot = slotsOf({ dimension(QStringLiteral("f"), DimensionKind::PointDistance, 32.0,
        { QStringLiteral("P/V1"), footEnd }, DistanceAxis::X) });
    EXPECT_EQ(foot.filter(QStringLiteral(" ok")).size(), 1) << foot.join(", ").toStdString();
    EXPECT_EQ(foot.filter(QRegularExpression(QStringLiteral("flange-F\\d+ ok"))).size(), 1);

    // Across the foot along Z its value is the sheet thickness: that is the
    // thickness slot, never a flange.
    const QStringList across = slotsOf({ dimension(
        QStringLiteral("t"), DimensionKind::PointDistance, 2.0, { footTop, uprightEnd }, DistanceAxis::Z) });
    EXPECT_EQ(across.filter(QStringLiteral(" ok")), QStringList { QStringLiteral("bend-1/thickness ok") });

    // The upright along Z: a flange unless its length equals the thickness.
    for (const auto& [value, covered] : std::vector<std::pair<double, bool>> { { 42.0, true }, { 2.04, false } }) {
        const QStringList upright = slotsOf({ dimension(QStringLiteral("u"), DimensionKind::PointDistance, value,
            { QStringLiteral("P/V1"), uprightEnd }, DistanceAxis::Z) });
        EXPECT_EQ(upright.filter(QRegularExpression(QStringLiteral("flange-F\\d+ ok"))).size(), covered ? 1 : 0)
            << value << " " << upright.join(", ").toStdString();
    }

    EXPECT_EQ(
        slotsOf({ dimension(QStringLiteral("r"), DimensionKind::Radius, 3.0, { innerArc }, DistanceAxis::Aligned) })
            .filter(QStringLiteral(" ok")),
        QStringList { QStringLiteral("bend-1/radius ok") });
}

} // namespace
