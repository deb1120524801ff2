/*
 * Prepares triangle meshes and bounding boxes ahead of display. A quality number becomes a drawer
 * with a relative deflection, the drawer decides whether a shape still needs meshing, and the
 * triangles and normals are stored on the shape's own faces, where later users find them. A
 * document is walked one leaf at a time with the mesher itself running in parallel, while boxes
 * are shared out part by part. Both walks look at the cancel flag between parts and keep what is
 * done.
 */
#include "viewer/DisplayMeshing.h"

#include "core/DocumentParts.h"
#include "core/ParallelFor.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <Prs3d_Drawer.hxx>
#include <StdPrs_ToolTriangulatedShape.hxx>
#include <TDF_LabelMap.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <Standard_Failure.hxx>

namespace velto {

DisplayTessellation displayTessellation(int quality)
{
    switch (quality) {
    case 0:
        return { 0.01, 30.0 };
    case 2:
        return { 0.0002, 12.0 };
    case 3:
        return { 0.00005, 8.0 };
    // Quality 1 and any number outside 0 to 3 end up here.
    default:
        return { 0.001, 20.0 };
    }
}

namespace {

// The view's drawer as it asks for a part's mesh: a deflection relative to
// the part's own size (the shape of its label, as the presentation holds
// it), checked again before the part is shaded.
Handle(Prs3d_Drawer) displayDrawer(int quality)
{
    const DisplayTessellation tessellation = displayTessellation(quality);
    Handle(Prs3d_Drawer) drawer = new Prs3d_Drawer();
    drawer->SetTypeOfDeflection(Aspect_TOD_RELATIVE);
    drawer->SetDeviationCoefficient(tessellation.coefficient);
    // The drawer takes radians: 20 degrees becomes about 0.349.
    drawer->SetDeviationAngle(tessellation.angleDegrees * 0.017453292519943295);
    return drawer;
}

void meshWithDrawer(const TopoDS_Shape& shape, const Handle(Prs3d_Drawer) & drawer)
{
    if (!StdPrs_ToolTriangulatedShape::IsTessellated(shape, drawer)) {
        IMeshTools_Parameters parameters;
        // The mesher needs an absolute deflection, which the kernel derives here from the shape's
        // size and the drawer's relative coefficient.
        parameters.Deflection = StdPrs_ToolTriangulatedShape::GetDeflection(shape, drawer);
        parameters.Angle = drawer->DeviationAngle();
        parameters.InParallel = Standard_True;
        // The constructor does the meshing and leaves the triangles on the faces, so the object
        // itself is not used afterwards.
        BRepMesh_IncrementalMesh mesher(shape, parameters);
    }
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, location);
        // Checked even when no meshing was needed, because a triangulation can exist without
        // normals.
        if (!mesh.IsNull() && !mesh->HasNormals())
            StdPrs_ToolTriangulatedShape::ComputeNormals(face, mesh);
    }
}

} // namespace

void meshShapeForDisplay(const TopoDS_Shape& shape, int quality)
{
    if (!shape.IsNull())
        meshWithDrawer(shape, displayDrawer(quality));
}

bool hasDisplayMesh(const TopoDS_Shape& shape)
{
    // The first face with triangles settles it, so a partly meshed shape counts as meshed and a
    // shape without faces does not.
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        TopLoc_Location location;
        if (!BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location).IsNull())
            return true;
    }
    return false;
}

bool meshDocumentForDisplay(const Handle(TDocStd_Document) & document, const TDF_LabelSequence& freeShapes, int quality,
    const std::shared_ptr<std::atomic_bool>& cancel, const std::function<void(double)>& progress)
{
    if (document.IsNull())
        return true;
    const std::vector<DocumentLeafPart> leaves = collectLeafParts(document, freeShapes);
    const Handle(Prs3d_Drawer) drawer = displayDrawer(quality);

    TDF_LabelMap done;
    std::size_t index = 0;
    for (const DocumentLeafPart& leaf : leaves) {
        ++index;
        if (cancel && cancel->load())
            return false;
        // Add answers false for a label already in the map, so a repeated part is passed over. The
        // index has moved on by then: with four leaves of which the second repeats the first,
        // progress gets 0.25, 0.75 and 1.
        if (leaf.label.IsNull() || !done.Add(leaf.label))
            continue;
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(leaf.label);
        if (shape.IsNull())
            continue;
        try {
            meshWithDrawer(shape, drawer);
        } catch (const Standard_Failure&) {
            // The view meshes the part again when it shows it, and reports
            // what fails then.
        }
        if (progress)
            progress(static_cast<double>(index) / static_cast<double>(leaves.size()));
    }
    return true;
}

bool computePartBoundsForDisplay(const ModelIndex& model, const std::shared_ptr<std::atomic_bool>& cancel,
    const std::function<void(double)>& progress)
{
    const int count = static_cast<int>(model.parts.size());
    std::atomic_int done { 0 };
    parallelFor(count, [&](int i) {
        // Returning ends this part alone; the parts still to come read the flag for themselves.
        if (cancel && cancel->load())
            return;
        try {
            // The box stays with the part; the answer itself is not needed.
            (void)model.parts[static_cast<std::size_t>(i)].hasBounds();
        } catch (...) {
            // Asked again by the view, where a failure is reported.
        }
        // The atomic increment gives each finishing part its own count. Reports from different
        // threads can arrive out of order, so the callback has to cope with concurrent calls and
        // with a fraction smaller than the last.
        const int finished = ++done;
        if (progress)
            progress(static_cast<double>(finished) / static_cast<double>(count));
    });
    return !(cancel && cancel->load());
}

} // namespace velto
