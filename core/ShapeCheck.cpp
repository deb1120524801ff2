#include "core/ShapeCheck.h"

#include "core/PartIndex.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <NCollection_IndexedDataMap.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>

#include <cmath>

namespace velto {

namespace {

// Every edge of a closed shell bounds two faces, or one face twice (a seam).
bool shellsClose(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer shells(shape, TopAbs_SHELL); shells.More(); shells.Next()) {
        NCollection_IndexedDataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> uses;
        for (TopExp_Explorer edges(shells.Current(), TopAbs_EDGE); edges.More(); edges.Next()) {
            if (int* count = uses.ChangeSeek(edges.Current()))
                ++*count;
            else
                uses.Add(edges.Current(), 1);
        }
        for (int n = 1; n <= uses.Extent(); ++n) {
            if (uses(n) < 2 && !BRep_Tool::Degenerated(TopoDS::Edge(uses.FindKey(n))))
                return false;
        }
    }
    return true;
}

// A cylinder, sphere or torus of no size (the translator builds one from a
// radius of 0 and widens tolerances until the kernel's check passes). A cone
// of reference radius 0 is sound: its apex lies at the reference.
bool surfacesHaveSize(const TopoDS_Shape& shape)
{
    const double least = Precision::Confusion();
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        const BRepAdaptor_Surface surface(TopoDS::Face(faces.Current()), Standard_False);
        double radius = 1.0;
        switch (surface.GetType()) {
        case GeomAbs_Cylinder:
            radius = surface.Cylinder().Radius();
            break;
        case GeomAbs_Sphere:
            radius = surface.Sphere().Radius();
            break;
        case GeomAbs_Torus:
            radius = surface.Torus().MinorRadius();
            break;
        default:
            break;
        }
        if (!(std::isfinite(radius) && radius > least))
            return false;
    }
    return true;
}

} // namespace

bool isShapeValid(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return true;
    try {
        const BRepCheck_Analyzer analyzer(shape, Standard_True);
        if (!analyzer.IsValid())
            return false;
        // The STEP translator leaves out a face it cannot build (a cylinder of
        // negative radius) and hands over the rest as open shells, which the
        // kernel's check accepts. One open face is a sheet part; several
        // faces that do not close are what is left of a broken solid.
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        if (faces.Extent() > 1 && !shellsClose(shape))
            return false;
        return surfacesHaveSize(shape);
    } catch (const Standard_Failure&) {
        return false;
    }
}

bool isPartShapeValid(PartIndex& part)
{
    if (!part.shapeChecked) {
        part.shapeInvalid = !isShapeValid(part.shape);
        part.shapeChecked = true;
    }
    return !part.shapeInvalid;
}

} // namespace velto
