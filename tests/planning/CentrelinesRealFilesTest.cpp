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

} // namespace

// Every hole the recognition finds in the real files has a centre cross in
// each principal view that looks along it (within the 15 degrees a cross is
// drawn for). The AP242 form of CTC-01 stores each rim as two half arcs, the
// AP203 form as whole circles: both forms have all their holes marked.
TEST(CentrelinesRealFiles, EveryHoleSeenAlongItsAxisHasACentreCross)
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
                    if (std::abs(gp_Vec(hole.direction).Dot(gp_Vec(view.direction()))) < kCos15)
                        continue;
                    ++checked;
                    EXPECT_TRUE(hasCrossAt(lines, projectToView(hole.entryPoint, view)))
                        << part.id.toStdString() << " hole " << i + 1 << " of Ø" << hole.diameter << " in " << id;
                }
            }
        }
    }
    // CTC-01 alone has ten holes, each seen along its axis in one view.
    EXPECT_GE(checked, 10);
}
