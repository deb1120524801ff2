/*
 * Turns a measuring mode into the kinds of geometry a part offers for picking, then sets the
 * part's selection modes to match. All four modes are written on each call, on or off, so none
 * stays active from the mode before.
 */
#include "viewer/MeasureModeSelection.h"

namespace velto {

MeasureModeTraits measureModeTraits(MeasureMode mode)
{
    switch (mode) {
    case MeasureMode::None:
        return { 0, true, false, false, false };
    case MeasureMode::EdgeLength:
    case MeasureMode::Radius:
    case MeasureMode::Diameter:
        return { 1, false, false, true, false };
    case MeasureMode::PointDistance:
    case MeasureMode::SmartMeasure:
        return { 2, false, true, true, true };
    case MeasureMode::Angle:
    case MeasureMode::CircleCenterDistance:
        return { 2, false, false, true, false };
    case MeasureMode::Coordinate:
        return { 1, false, true, false, false };
    case MeasureMode::SurfaceRoughness:
        return { 0, false, false, false, true };
    case MeasureMode::LeaderNote:
        return { 0, false, true, true, true };
    case MeasureMode::ViewFace:
        return { 1, false, false, false, true };
    case MeasureMode::AssemblyPlacement:
        return { 1, true, false, false, false };
    }
    // Reached by a stored integer that matches no enumerator, which then behaves as None.
    return { 0, true, false, false, false };
}

void applyMeasureModeSelection(
    const Handle(AIS_InteractiveContext) & context, const Handle(AIS_InteractiveObject) & part, MeasureMode mode)
{
    if (context.IsNull() || part.IsNull())
        return;
    const MeasureModeTraits traits = measureModeTraits(mode);
    // Where edges or vertices are picked, faces are too, for what they hide
    // (SeenPickFilter keeps them from being taken where the mode takes none).
    const bool faces = traits.faces || traits.edges || traits.vertices;
    // The numbers are the kernel's selection modes for shapes: 0 whole shape, 1 vertex, 2 edge, 4
    // face. Traits that name edges alone switch on 2 and 4.
    const struct {
        int selectionMode;
        bool active;
    } modes[] = { { 0, traits.shape }, { 2, traits.edges }, { 1, traits.vertices }, { 4, faces } };
    // Multiple lets several modes be active side by side, where activating one would otherwise
    // replace another. The final False does not force a mode onto an object the context is not
    // displaying.
    for (const auto& m : modes)
        context->SetSelectionModeActive(
            part, m.selectionMode, m.active, AIS_SelectionModesConcurrency_Multiple, Standard_False);
}

} // namespace velto
