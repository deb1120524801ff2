// Centre lines of the holes of real files, whatever form the file gives
// their edges: one closed circle, arcs (a wall in two half faces) or
// B-spline curves.
#include "core/PartIndex.h"
#include "drawing/DrawingView.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/projection/ViewCenterlines.h"
#include "recognition/holes/HoleRecognition.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

constexpr double kCos15 = 0.9659258262890683;
constexpr double kSin15 = 0.25881904510252074;

// Whether one arm of a cross runs along the view's u and another along its
// v, both centred on `centre` (within 0.01 model units).
bool hasCrossAt(const QList<ProjectedSegment>& lines, const QPointF& centre)
{
    bool across = false;
    bool upright = false;
    for (const ProjectedSegment& line : lines) {
        const QPointF middle = (line.start + line.end) / 2.0;
        if (std::hypot(middle.x() - centre.x(), middle.y() - centre.y()) > 0.01)
            continue;
        across = across || std::abs(line.start.y() - line.end.y()) < 1e-9;
        upright = upright || std::abs(line.start.x() - line.end.x()) < 1e-9;
    }
    return across && upright;
}

// Whether a line runs along `direction` (a unit vector of the view) through
// `point`, within the fit of a circle stored as a B-spline: 0.05 model units
// and half a degree.
bool hasAxisLineThrough(const QList<ProjectedSegment>& lines, const QPointF& point, const QPointF& direction)
{
    for (const ProjectedSegment& line : lines) {
        const QPointF along = line.end - line.start;
        const double length = std::hypot(along.x(), along.y());
        if (length < 1e-9)
            continue;
        const double sine = (along.x() * direction.y() - along.y() * direction.x()) / length;
        const QPointF offset = point - line.start;
        const double distance = std::abs(offset.x() * along.y() - offset.y() * along.x()) / length;
        if (std::abs(sine) < 0.01 && distance < 0.05)
            return true;
    }
    return false;
}

} // namespace

// Every hole the recognition finds in the real files has a centre cross in
// each principal view that looks along it (within the 15 degrees a cross is
// drawn for) and a line along its axis in each that sees it side on. The AP242 form of CTC-01 stores each rim as two
// half arcs, the AP203 form as whole circles: both forms have all their holes marked.
TEST(CentrelinesRealFiles, EveryHoleHasACentreCrossSeenAlongItsAxisAndALineSideOn)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    int checked = 0;
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok()) << file->read.error.toStdString();
        for (const PartIndex& part : file->model().parts) {
            if (!part.hasBounds())
                continue;
            const RecognizedHoles holes = recognizeHoles(part);
            if (holes.holes.empty())
                continue;
            const DrawingViewSet views(part.boundsMin(), part.boundsMax());
            for (const char* id : { "front", "top", "right" }) {
                const DrawingView& view = *views.findView(QString::fromLatin1(id));
                const QList<ProjectedSegment> lines = addCenterlines(part, view, ProjectionSettings());
                for (std::size_t i = 0; i < holes.holes.size(); ++i) {
                    const HoleRecord& hole = holes.holes[i];
                    const double facing = std::abs(gp_Vec(hole.direction).Dot(gp_Vec(view.direction())));
                    const QPointF centre = projectToView(hole.entryPoint, view);
                    if (facing >= kCos15) {
                        ++checked;
                        EXPECT_TRUE(hasCrossAt(lines, centre))
                            << part.id.toStdString() << " hole " << i + 1 << " of Ø" << hole.diameter << " in " << id;
                    } else if (facing <= kSin15) {
                        // Side on: a line along the axis, through it.
                        const QPointF ahead = projectToView(hole.entryPoint.Translated(gp_Vec(hole.direction)), view);
                        const QPointF along = ahead - centre;
                        ++checked;
                        EXPECT_TRUE(hasAxisLineThrough(lines, centre, along / std::hypot(along.x(), along.y())))
                            << part.id.toStdString() << " hole " << i + 1 << " of Ø" << hole.diameter << " in " << id
                            << ", side on";
                    }
                }
            }
        }
    }
    // CTC-01 alone has ten holes, each seen along its axis in one view and
    // side on in two.
    EXPECT_GE(checked, 30);
}
