// Lines drawn with the model that are not part of it: the world axes at the
// origin, and the centre lines of holes, which keep a least reach on screen
// as the view zooms.
#include "viewer/OcctViewerWidget.h"

#include "viewer/HoleCenterMarks.h"

#include <AIS_Shape.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_LineAspect.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cmath>

namespace {

// Hole centre lines: how far at least they reach past their hole, and how
// wide they are drawn, in pixels.
constexpr double kCenterlineReachPixels = 8.0;
constexpr double kCenterlineWidthPixels = 2.0;

Handle(AIS_Shape)
    auxiliaryLine(const gp_Pnt& from, const gp_Pnt& to, Quantity_NameOfColor colour, Aspect_TypeOfLine type)
{
    Handle(AIS_Shape) line = new AIS_Shape(BRepBuilderAPI_MakeEdge(from, to).Edge());
    Handle(Prs3d_LineAspect) aspect = new Prs3d_LineAspect(colour, type, 1.0);
    line->Attributes()->SetWireAspect(aspect);
    line->Attributes()->SetLineAspect(aspect);
    return line;
}

} // namespace

void OcctViewerWidget::setWorldAxesVisible(bool visible)
{
    worldAxes = visible;
    rebuildWorldAxes();
}

void OcctViewerWidget::removeWorldAxes()
{
    if (!context.IsNull())
        for (const Handle(AIS_InteractiveObject) & object : axisObjects)
            context->Remove(object, Standard_False);
    axisObjects.clear();
}

void OcctViewerWidget::rebuildWorldAxes()
{
    removeWorldAxes();
    if (context.IsNull())
        return;
    if (worldAxes) {
        Bnd_Box box;
        for (const velto::PartIndex& part : model().parts) {
            if (part.hasBounds()) {
                box.Add(part.boundsMin());
                box.Add(part.boundsMax());
            }
        }
        double length = 10.0;
        if (!box.IsVoid()) {
            const gp_Vec extent(box.CornerMin(), box.CornerMax());
            length = 0.1 * std::max({ extent.X(), extent.Y(), extent.Z() });
        }
        const struct {
            gp_Pnt end;
            int colour;
        } axes[] = { { gp_Pnt(length, 0, 0), 407 }, { gp_Pnt(0, length, 0), 230 }, { gp_Pnt(0, 0, length), 22 } };
        for (const auto& axis : axes) {
            if (axis.end.Distance(gp::Origin()) <= 0.0)
                continue;
            Handle(AIS_Shape) line = auxiliaryLine(
                gp::Origin(), axis.end, static_cast<Quantity_NameOfColor>(axis.colour), Aspect_TOL_SOLID);
            context->Display(line, 0, -1, Standard_False);
            axisObjects.push_back(line);
        }
    }
    if (!redrawsHeld)
        context->UpdateCurrentViewer();
}

void OcctViewerWidget::removeHoleCenterlines()
{
    if (!context.IsNull())
        for (const Handle(AIS_InteractiveObject) & object : centerlineObjects)
            context->Remove(object, Standard_False);
    centerlineObjects.clear();
}

void OcctViewerWidget::presentHoleCenterlines()
{
    removeHoleCenterlines();
    if (context.IsNull())
        return;
    centerlineUnitsPerPixel = view.IsNull() ? 0.0 : view->Convert(1000) / 1000.0;
    if (m_session->holeCenterlinesVisible()) {
        // A line that reached only its hole's own overhang past the hole was
        // a few pixels on a large part seen whole: each reaches at least
        // kCenterlineReachPixels past its hole at the view's scale.
        const double least = std::isfinite(centerlineUnitsPerPixel) && centerlineUnitsPerPixel > 0.0
            ? kCenterlineReachPixels * centerlineUnitsPerPixel
            : 0.0;
        TopoDS_Compound lines;
        BRep_Builder builder;
        builder.MakeCompound(lines);
        bool any = false;
        for (const velto::PartIndex& part : model().parts) {
            for (const velto::HoleRecord& hole : m_session->features().holes(part).holes) {
                const double reach = std::max(hole.centerlineOverhang(), least);
                for (const velto::HoleCenterline& ends : velto::holeCenterMarks(hole, reach)) {
                    if (!(ends.start.Distance(ends.end) > 1e-9))
                        continue;
                    builder.Add(lines, BRepBuilderAPI_MakeEdge(ends.start, ends.end).Edge());
                    any = true;
                }
            }
        }
        if (any) {
            // Drawn over the model: most of an axis runs inside the part,
            // where the hole's own walls hid it from every side but its ends.
            Handle(AIS_Shape) marks = new AIS_Shape(lines);
            Handle(Prs3d_LineAspect) aspect
                = new Prs3d_LineAspect(Quantity_NOC_YELLOW, Aspect_TOL_DASH, kCenterlineWidthPixels);
            marks->Attributes()->SetWireAspect(aspect);
            marks->Attributes()->SetLineAspect(aspect);
            marks->SetZLayer(Graphic3d_ZLayerId_Topmost);
            context->Display(marks, 0, -1, Standard_False);
            centerlineObjects.push_back(marks);
        }
    }
    if (!redrawsHeld)
        context->UpdateCurrentViewer();
}

void OcctViewerWidget::followCenterlineScale(double unitsPerPixel)
{
    if (centerlineObjects.empty() || !(unitsPerPixel > 0.0) || !(centerlineUnitsPerPixel > 0.0))
        return;
    // Rebuilt when the zoom changed their least reach by a quarter, not at
    // every wheel step.
    const double ratio = unitsPerPixel / centerlineUnitsPerPixel;
    if (ratio > 0.8 && ratio < 1.25)
        return;
    presentHoleCenterlines();
}
