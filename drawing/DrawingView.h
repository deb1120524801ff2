#pragma once

#include <QLineF>
#include <QPointF>
#include <QString>

#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <vector>

namespace velto {

// One named orthographic view of a model. The frame sits at the model's
// centre; its main direction points from the model toward the viewer, its X
// direction is right on the sheet and its Y direction (main × X) is up.
// View-plane coordinates of a model point P: u = (P − location) · X,
// v = (P − location) · Y, v growing upward.
struct DrawingView {
    QString id;
    gp_Ax3 frame;
    bool principal = true;
    QString label; // whoever created an auxiliary view says why
    bool hasBounds = false;
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    bool hasOutline = false;
    // The model's edges flattened into the view plane, each line from the (u, v)
    // of its start to the (u, v) of its end.
    std::vector<QLineF> outline;

    gp_Dir direction() const { return frame.Direction(); }
    QPointF toViewPlane(const gp_Pnt& point) const;

    // Widens the bounds by the eight corners of the box; starts them afresh
    // when hasBounds is false. A box that is flat on all three axes adds
    // nothing.
    void updateBounds(const gp_Pnt& min, const gp_Pnt& max);
    // Replaces the outline by the shape's edges, each once however many faces
    // share it, lines as one segment and
    // every other curve as 16. An edge the geometry kernel cannot evaluate is
    // left out.
    void buildOutline(const TopoDS_Shape& shape);
};

} // namespace velto
