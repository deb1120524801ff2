#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "core/SubShapeId.h"
#include "project/DimensionRemeasure.h"
#include "project/GeometrySignature.h"
#include "project/Reassociation.h"
#include "project/SourceIdentity.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace velto;
using namespace velto::test;

namespace {

const StepSourceIdentity kOtherFile { {}, QString(64, QLatin1Char('f')) };

// A sample of each part's faces, edges and vertices as one-reference records
// whose value follows the geometry: face areas, edge lengths and leaders on
// vertices, each holding the value measured on the model, as a saved one
// does.
ProjectData sampleProject(const ModelIndex& model)
{
    ProjectData project;
    project.sourceSha256 = QString(64, QLatin1Char('0'));
    const auto add = [&](DimensionKind kind, const QString& id, ReferenceKind referenceKind) {
        DimensionRecord record;
        record.id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        record.type = kind;
        GeometryReference reference;
        reference.id = id;
        reference.type = referenceKind;
        reference.signature = geometrySignature(model, id);
        record.references = { reference };
        DimensionRecord measured = record;
        bool moved = false;
        EXPECT_TRUE(reassociateReference(measured.references[0], true, model, moved, true)) << id.toStdString();
        EXPECT_TRUE(recomputeDimensionValue(measured)) << id.toStdString();
        record.modelValue = measured.modelValue;
        project.dimensions.push_back(record);
    };
    for (const PartIndex& part : model.parts) {
        for (std::size_t n = 1; n <= part.faces.size(); n += 5)
            add(DimensionKind::FaceArea, scopedSubShapeId(part, QLatin1Char('F'), static_cast<int>(n)),
                ReferenceKind::Face);
        for (std::size_t n = 1; n <= part.edges.size(); n += 9) {
            // A degenerate edge (at a cone's apex) has no length to measure.
            if (part.edges[n - 1].length > 1e-7)
                add(DimensionKind::ArcLength, scopedSubShapeId(part, QLatin1Char('E'), static_cast<int>(n)),
                    ReferenceKind::Edge);
        }
        for (std::size_t n = 1; n <= part.vertices.size(); n += 9)
            add(DimensionKind::Leader, scopedSubShapeId(part, QLatin1Char('V'), static_cast<int>(n)),
                ReferenceKind::Vertex);
    }
    return project;
}

ModelIndex transformed(const ModelIndex& model, const std::function<TopoDS_Shape(const TopoDS_Shape&)>& change)
{
    ModelIndex out;
    for (const PartIndex& part : model.parts)
        out.addPart(part.id, part.name, change(part.shape));
    return out;
}

bool near(const gp_Pnt& a, const gp_Pnt& b)
{
    return a.Distance(b) < 1e-9;
}

// Whether another vertex, edge or face of the model has the same position
// and size as the one `id` names: two halves of a circle share centre,
// radius and length, a bolt head's vertex may lie on the bracket's. Nothing
// tells such twins apart, so a reference to one must be left dangling.
bool hasTwin(const ModelIndex& model, const QString& id)
{
    SubShapeRef ref;
    QString error;
    if (!resolveSubShapeRef(model, id, ref, error))
        return false;
    const auto n = static_cast<std::size_t>(ref.index - 1);
    int same = 0;
    for (const PartIndex& part : model.parts) {
        if (ref.kind == SubShapeKind::Vertex) {
            for (const VertexRecord& v : part.vertices)
                same += near(v.point, ref.part->vertices[n].point) ? 1 : 0;
        } else if (ref.kind == SubShapeKind::Edge) {
            const EdgeRecord& e = ref.part->edges[n];
            for (const EdgeRecord& o : part.edges) {
                if (o.curveKind != e.curveKind || std::abs(o.length - e.length) > 1e-9 * e.length)
                    continue;
                if (e.isCircle)
                    same += near(o.circleCenter, e.circleCenter) && std::abs(o.circleRadius - e.circleRadius) < 1e-9
                        && o.circleAxis.Direction().IsParallel(e.circleAxis.Direction(), 1e-9);
                else
                    same += (near(o.firstPoint, e.firstPoint) && near(o.lastPoint, e.lastPoint))
                        || (near(o.firstPoint, e.lastPoint) && near(o.lastPoint, e.firstPoint));
            }
        } else {
            const FaceRecord& f = ref.part->faces[n];
            for (const FaceRecord& o : part.faces)
                same += o.surfaceKind == f.surfaceKind && std::abs(o.area() - f.area()) <= 1e-9 * f.area()
                    && near(o.centroid(), f.centroid());
        }
    }
    return same > 1;
}

// Every record that came back valid names geometry that matches what it
// named before, and carries the value of that geometry; every other one is
// what was saved.
void expectNoWrongBinding(const ProjectData& project, const ReassociationResult& result, const ModelIndex& after)
{
    ASSERT_EQ(result.dimensions.size(), project.dimensions.size());
    for (std::size_t i = 0; i < project.dimensions.size(); ++i) {
        const DimensionRecord& record = result.dimensions[i];
        const GeometryReference& before = project.dimensions[i].references[0];
        if (record.state != DimensionState::Valid) {
            EXPECT_EQ(record.references[0].id, before.id);
            EXPECT_EQ(record.references[0].signature, before.signature);
            continue;
        }
        const QJsonObject now = geometrySignature(after, record.references[0].id);
        EXPECT_LE(signatureDistance(before.signature, now), kSignatureAcceptLimit)
            << before.id.toStdString() << " -> " << record.references[0].id.toStdString();
        const char* key = record.type == DimensionKind::FaceArea ? "area" : "length";
        if (record.type != DimensionKind::Leader) {
            // The kernel's arc length of some arcs differs from the
            // signature's in the sixth digit: the value measured on the
            // model before is the one it must keep.
            const double expected = before.signature.value(QLatin1String(key)).toDouble();
            EXPECT_NEAR(record.modelValue, expected, 1e-5 * std::max(1.0, expected)) << before.id.toStdString();
            EXPECT_NEAR(record.modelValue, project.dimensions[i].modelValue,
                1e-9 * std::max(1.0, project.dimensions[i].modelValue))
                << before.id.toStdString();
        }
    }
}

} // namespace

// The assembly written again by Open CASCADE, part by part: new part ids and
// faces in another order, so every reference is looked up by signature, and
// found unless the model holds an identical twin of what it names. Of the
// look-alikes above, the halves of a circle and a bolt's circle on a
// bracket's hole are told apart by their ends and their part, in whatever
// order their faces are met: such a one found is that geometry to the last
// digit (its part box may differ in the last digits).
TEST(ReassociationRealFiles, AssemblyRewrittenByAnotherExporter)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const RealStepFile& file = realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    const ModelIndex& before = file.model();
    ASSERT_GT(before.parts.size(), 1u);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("as1-rewritten.step"));
    std::vector<std::pair<QString, TopoDS_Shape>> parts;
    for (const PartIndex& part : before.parts)
        parts.emplace_back(part.name, part.shape);
    ASSERT_TRUE(writeNamedPartsStep(path, parts));
    const StepImportResult read = readStepFile(path, nullptr, {});
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ModelIndex after;
    addDocumentParts(after, read.document, read.freeShapes);
    ASSERT_EQ(after.parts.size(), before.parts.size());

    const ProjectData project = sampleProject(before);
    ReassociationResult result;
    QString error;
    ASSERT_TRUE(reassociateAnnotations(project, path, after, result, error)) << error.toStdString();
    int twins = 0;
    for (std::size_t i = 0; i < project.dimensions.size(); ++i) {
        const GeometryReference& reference = project.dimensions[i].references[0];
        if (!hasTwin(before, reference.id))
            continue;
        ++twins;
        const DimensionRecord& found = result.dimensions[i];
        if (found.state == DimensionState::Valid)
            EXPECT_TRUE(sameGeometry(reference.signature, geometrySignature(after, found.references[0].id)))
                << reference.id.toStdString() << " -> " << found.references[0].id.toStdString();
    }
    EXPECT_EQ(result.exactCount, 0);
    EXPECT_LE(result.danglingCount, twins);
    EXPECT_EQ(result.recoveredCount + result.danglingCount, static_cast<int>(project.dimensions.size()));
    EXPECT_LT(twins, static_cast<int>(project.dimensions.size()) / 4);
    expectNoWrongBinding(project, result, after);
}

// Every surface and curve turned into B-splines. Circles are still read as
// circles and found, like vertices and what was a B-spline already; planes
// and lines no longer match their kind and are left dangling. Cylinders are
// read as cylinders and found, but the kernel integrates the areas of these
// rational splines at a fixed order (a half cylinder of 157.08 comes out
// 157.30): an area that changes is not passed off as the saved one, it is
// kept as saved, dangling, and told with both values. Twins aside.
TEST(ReassociationRealFiles, AssemblyWithBSplineGeometry)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const RealStepFile& file = realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok());
    const ModelIndex& before = file.model();
    const ModelIndex after = transformed(
        before, [](const TopoDS_Shape& shape) { return BRepBuilderAPI_NurbsConvert(shape, Standard_True).Shape(); });
    const ProjectData project = sampleProject(before);
    ReassociationResult result;
    reassociateAnnotations(project, kOtherFile, after, result);
    EXPECT_EQ(result.exactCount, 0);
    ASSERT_EQ(result.dimensions.size(), project.dimensions.size());
    const auto toldAsChanged = [&](std::size_t i) {
        const QString opening = QStringLiteral("Dimension %1 (face_area ").arg(i + 1);
        return std::any_of(result.notes.begin(), result.notes.end(), [&](const QString& note) {
            return note.startsWith(opening) && note.contains(QLatin1String(" would measure "));
        });
    };
    int changedCylinders = 0;
    for (std::size_t i = 0; i < project.dimensions.size(); ++i) {
        const GeometryReference& reference = project.dimensions[i].references[0];
        SCOPED_TRACE(reference.id.toStdString());
        if (hasTwin(before, reference.id))
            continue;
        const QString surface = reference.signature.value(QLatin1String("surfaceKind")).toString();
        const QString curve = reference.signature.value(QLatin1String("curveKind")).toString();
        const bool found = result.dimensions[i].state == DimensionState::Valid;
        if (surface == QLatin1String("cylinder")) {
            if (!found && toldAsChanged(i))
                ++changedCylinders;
            continue;
        }
        const bool keepsItsKind = project.dimensions[i].type == DimensionKind::Leader
            || surface == QLatin1String("freeform") || curve == QLatin1String("curve")
            || curve == QLatin1String("circle");
        EXPECT_EQ(found, keepsItsKind);
        EXPECT_FALSE(toldAsChanged(i));
    }
    EXPECT_GT(changedCylinders, 0);
    EXPECT_GT(result.danglingCount, 0);
    expectNoWrongBinding(project, result, after);
}

// The whole assembly moved: nothing lies where it was, nothing is bound.
TEST(ReassociationRealFiles, AssemblyMoved)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const RealStepFile& file = realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok());
    const ModelIndex& before = file.model();
    gp_Trsf move;
    move.SetTranslation(gp_Vec(0.37, -1.91, 2.53));
    const ModelIndex after = transformed(before,
        [&](const TopoDS_Shape& shape) { return BRepBuilderAPI_Transform(shape, move, Standard_True).Shape(); });
    const ProjectData project = sampleProject(before);
    ReassociationResult result;
    reassociateAnnotations(project, kOtherFile, after, result);
    EXPECT_EQ(result.exactCount, 0);
    EXPECT_EQ(result.recoveredCount, 0);
    EXPECT_EQ(result.danglingCount, static_cast<int>(project.dimensions.size()));
    expectNoWrongBinding(project, result, after);

    // The same file again: exact, every id kept.
    ReassociationResult same;
    QString error;
    ASSERT_TRUE(reassociateAnnotations(
        [&] {
            ProjectData p = project;
            QString e;
            p.sourceSha256 = computeFileSha256(file.path, e).toUpper();
            return p;
        }(),
        file.path, before, same, error));
    EXPECT_EQ(same.exactCount, static_cast<int>(project.dimensions.size()));
    for (std::size_t i = 0; i < project.dimensions.size(); ++i)
        EXPECT_EQ(same.dimensions[i].references[0].id, project.dimensions[i].references[0].id);
}
