#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace velto {

// The part index's values that nothing needs while a model opens and that
// cost more than the rest of the index together: face areas and centroids and
// the part's optimal box. Each is computed on its first request, from any
// thread, exactly once, with the same calls and so the same numbers as an
// eager index; the records of one part share one table.

struct FaceSurfaceProperties {
    double area = 0.0;
    gp_Pnt centroid;
};

class FaceSurfaceTable {
public:
    explicit FaceSurfaceTable(std::vector<TopoDS_Face> faces);
    FaceSurfaceTable(const FaceSurfaceTable&) = delete;
    FaceSurfaceTable& operator=(const FaceSurfaceTable&) = delete;

    // Face n (from 1). The first request of any face starts every face of
    // the table, spread over the cores: whoever asks for one face's area
    // usually goes on to the others.
    const FaceSurfaceProperties& properties(int number) const;

private:
    struct Slot {
        std::once_flag once;
        FaceSurfaceProperties values;
    };
    void compute(std::size_t slot) const;

    std::vector<TopoDS_Face> m_faces;
    std::unique_ptr<Slot[]> m_slots;
    mutable std::atomic_bool m_allStarted { false };
};

struct PartBounds {
    gp_Pnt min;
    gp_Pnt max;
    bool valid = false;
};

class PartBoundsCache {
public:
    explicit PartBoundsCache(TopoDS_Shape shape);
    PartBoundsCache(const PartBoundsCache&) = delete;
    PartBoundsCache& operator=(const PartBoundsCache&) = delete;

    const PartBounds& bounds() const;

private:
    TopoDS_Shape m_shape;
    mutable std::once_flag m_once;
    mutable PartBounds m_bounds;
};

// Area and centroid of one face as a surface (BRepGProp::SurfaceProperties,
// shared faces not skipped, no triangulation); zero and the origin when the
// kernel fails on it.
FaceSurfaceProperties faceSurfaceProperties(const TopoDS_Face& face);

// The optimal box of a shape as BRepBndLib::AddOptimal gives it without
// triangulation and tolerances; not valid for a shape without one or when the
// kernel fails.
PartBounds optimalBounds(const TopoDS_Shape& shape);

} // namespace velto
