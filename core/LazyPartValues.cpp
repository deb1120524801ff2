#include "core/LazyPartValues.h"

#include "core/ParallelFor.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <utility>

namespace velto {

FaceSurfaceProperties faceSurfaceProperties(const TopoDS_Face& face)
{
    FaceSurfaceProperties values;
    try {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props, Standard_False, Standard_False);
        values.area = props.Mass();
        values.centroid = props.CentreOfMass();
    } catch (const Standard_Failure&) {
    }
    return values;
}

namespace {

bool isPlane(const TopoDS_Shape& face)
{
    return BRepAdaptor_Surface(TopoDS::Face(face), Standard_False).GetType() == GeomAbs_Plane;
}

// Whether `inner` lies within `outer`, both non-void and finite.
bool liesWithin(const Bnd_Box& inner, const Bnd_Box& outer)
{
    if (inner.IsVoid() || outer.IsVoid() || inner.IsOpen() || outer.IsOpen())
        return false;
    const gp_Pnt innerMin = inner.CornerMin();
    const gp_Pnt innerMax = inner.CornerMax();
    const gp_Pnt outerMin = outer.CornerMin();
    const gp_Pnt outerMax = outer.CornerMax();
    return innerMin.X() >= outerMin.X() && innerMin.Y() >= outerMin.Y() && innerMin.Z() >= outerMin.Z()
        && innerMax.X() <= outerMax.X() && innerMax.Y() <= outerMax.Y() && innerMax.Z() <= outerMax.Z();
}

} // namespace

// The optimal box of a shape is the union of one box per face, one per edge
// outside faces and one per vertex outside edges, each found on its own (see
// BRepBndLib::AddOptimal). A union of boxes is exact, so the numbers are those
// of the single call. The faces, where nearly all the work lies, are boxed in
// parallel: planes first, whose boxes come from their edges. A curved face's
// optimal box is a numeric search over its surface (most of the time of a
// filleted part); it is skipped when the face's plain box, which holds the
// face with its tolerance, lies within the planes' union, since it cannot
// widen the union then. A failure on any face boxed leaves the shape without
// a box, as it would the single call.
PartBounds optimalBounds(const TopoDS_Shape& shape)
{
    PartBounds result;
    if (shape.IsNull())
        return result;
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        faces.push_back(it.Current());
    std::vector<char> planar(faces.size(), 0);
    std::vector<Bnd_Box> faceBoxes(faces.size());
    std::atomic_bool failed { false };
    parallelFor(static_cast<int>(faces.size()), [&](int i) {
        const auto n = static_cast<std::size_t>(i);
        try {
            planar[n] = isPlane(faces[n]) ? 1 : 0;
            if (planar[n])
                BRepBndLib::AddOptimal(faces[n], faceBoxes[n], Standard_False, Standard_False);
        } catch (const Standard_Failure&) {
            failed.store(true);
        }
    });
    if (failed.load())
        return result;
    Bnd_Box planes;
    for (std::size_t n = 0; n < faces.size(); ++n) {
        if (planar[n])
            planes.Add(faceBoxes[n]);
    }
    parallelFor(static_cast<int>(faces.size()), [&](int i) {
        const auto n = static_cast<std::size_t>(i);
        if (planar[n])
            return;
        try {
            if (!planes.IsVoid()) {
                Bnd_Box plain;
                BRepBndLib::Add(faces[n], plain, Standard_False);
                if (liesWithin(plain, planes))
                    return;
            }
            BRepBndLib::AddOptimal(faces[n], faceBoxes[n], Standard_False, Standard_False);
        } catch (const Standard_Failure&) {
            failed.store(true);
        }
    });
    if (failed.load())
        return result;

    Bnd_Box box;
    for (const Bnd_Box& faceBox : faceBoxes)
        box.Add(faceBox);

    TopoDS_Compound rest;
    BRep_Builder builder;
    builder.MakeCompound(rest);
    bool hasRest = false;
    for (TopExp_Explorer it(shape, TopAbs_EDGE, TopAbs_FACE); it.More(); it.Next()) {
        builder.Add(rest, it.Current());
        hasRest = true;
    }
    for (TopExp_Explorer it(shape, TopAbs_VERTEX, TopAbs_EDGE); it.More(); it.Next()) {
        builder.Add(rest, it.Current());
        hasRest = true;
    }
    try {
        if (hasRest)
            BRepBndLib::AddOptimal(rest, box, Standard_False, Standard_False);
    } catch (const Standard_Failure&) {
        return result;
    }
    if (box.IsVoid())
        return result;
    result.min = box.CornerMin();
    result.max = box.CornerMax();
    result.valid = true;
    return result;
}

FaceSurfaceTable::FaceSurfaceTable(std::vector<TopoDS_Face> faces)
    : m_faces(std::move(faces))
    , m_slots(std::make_unique<Slot[]>(m_faces.size()))
{
}

void FaceSurfaceTable::compute(std::size_t slot) const
{
    Slot& target = m_slots[slot];
    std::call_once(target.once, [&] { target.values = faceSurfaceProperties(m_faces[slot]); });
}

const FaceSurfaceProperties& FaceSurfaceTable::properties(int number) const
{
    static const FaceSurfaceProperties none;
    if (number < 1 || static_cast<std::size_t>(number) > m_faces.size())
        return none;
    // A face being computed by the batch is waited for by call_once; one not
    // yet reached is computed here, and the batch then skips it.
    if (!m_allStarted.exchange(true))
        parallelFor(static_cast<int>(m_faces.size()), [this](int i) { compute(static_cast<std::size_t>(i)); });
    const auto slot = static_cast<std::size_t>(number - 1);
    compute(slot);
    return m_slots[slot].values;
}

PartBoundsCache::PartBoundsCache(TopoDS_Shape shape)
    : m_shape(std::move(shape))
{
}

const PartBounds& PartBoundsCache::bounds() const
{
    std::call_once(m_once, [this] { m_bounds = optimalBounds(m_shape); });
    return m_bounds;
}

} // namespace velto
