#pragma once

#include "core/PartIndex.h"

#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>

#include <atomic>
#include <functional>
#include <memory>

namespace velto {

// How finely the 3D view meshes a part at a quality setting (0 coarse .. 3
// fine): the deviation coefficient relative to the part's size, and the
// angle in degrees.
struct DisplayTessellation {
    double coefficient;
    double angleDegrees;
};
DisplayTessellation displayTessellation(int quality);

// Meshes every leaf part of a document exactly as the 3D view will ask for
// it when it shows the part at `quality`, with the normals the shading
// needs, so that showing the model on the GUI thread only turns ready
// meshes into pictures. Meant for the import thread, before the document is
// handed over: nothing else may touch the document meanwhile. Parts used by
// several instances are meshed once; the work runs on several cores.
// `progress` (may be empty) gets the fraction done after each part. False
// when `cancel` was raised, the meshes made so far staying on the shapes.
bool meshDocumentForDisplay(const Handle(TDocStd_Document) & document, const TDF_LabelSequence& freeShapes, int quality,
    const std::shared_ptr<std::atomic_bool>& cancel, const std::function<void(double)>& progress);

// Meshes one part's shape as the 3D view shows it at `quality`, with the
// normals the shading needs; a shape meshed at that quality already is
// left as it is. Throws what the kernel throws.
void meshShapeForDisplay(const TopoDS_Shape& shape, int quality);

// Whether any face of the shape carries a mesh: the part was meshed for
// display before it is shown.
bool hasDisplayMesh(const TopoDS_Shape& shape);

// Works out every part's exact box (PartIndex::hasBounds) before the model
// is handed over: the view asks for them all as it shows the model (the
// world axes' length, the annotation scale), and on curved B-spline parts
// they take seconds. Meant for the import thread like meshDocumentForDisplay;
// the parts run on several cores. False when `cancel` was raised.
bool computePartBoundsForDisplay(const ModelIndex& model, const std::shared_ptr<std::atomic_bool>& cancel,
    const std::function<void(double)>& progress);

} // namespace velto
