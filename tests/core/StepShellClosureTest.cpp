#include "core/StepShellClosure.h"

#include "tests/support/DamagedStepFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

// Each shell that does not close as its open edge count and the ids it
// names, "3: #1 #3".
std::vector<std::string> openShells(const QByteArray& data)
{
    const StepStructureScan scan = scanStepStructure(test::stepFileAround(data));
    EXPECT_TRUE(scan.error.isEmpty()) << scan.error.toStdString();
    std::vector<std::string> shells;
    for (const OpenStepShell& shell : openClosedShells(scan.graph)) {
        std::string text = std::to_string(shell.openEdges) + ":";
        for (std::uint64_t id : shell.edgeIds)
            text += " #" + std::to_string(id);
        shells.push_back(text);
    }
    return shells;
}

// A tetrahedron of loops of points: each of its six edges, a pair of
// points, bounds two of its four faces.
QByteArray tetrahedron(const char* faces)
{
    return QByteArray(
               "#1=CARTESIAN_POINT('',(0.,0.,0.));#2=CARTESIAN_POINT('',(1.,0.,0.));"
               "#3=CARTESIAN_POINT('',(0.,1.,0.));#4=CARTESIAN_POINT('',(0.,0.,1.));#9=PLANE('',$);"
               "#11=POLY_LOOP('',(#1,#2,#3));#12=POLY_LOOP('',(#2,#1,#4));"
               "#13=POLY_LOOP('',(#3,#2,#4));#14=POLY_LOOP('',(#1,#3,#4));"
               "#21=FACE_OUTER_BOUND('',#11,.T.);#22=FACE_OUTER_BOUND('',#12,.T.);"
               "#23=FACE_OUTER_BOUND('',#13,.T.);#24=FACE_OUTER_BOUND('',#14,.T.);"
               "#31=FACE_SURFACE('',(#21),#9,.T.);#32=FACE_SURFACE('',(#22),#9,.T.);"
               "#33=FACE_SURFACE('',(#23),#9,.T.);#34=FACE_SURFACE('',(#24),#9,.T.);#35=ORIENTED_FACE('',*,#34,.F.);"
               "#40=CLOSED_SHELL('',(")
        + faces + "));";
}

// A tube of one face: its wall is bounded by its two rims and by a seam
// that the one loop runs along both ways; an end face closes each rim.
QByteArray tube(const char* faces, const char* wallEdges = "#51,#52,#53,#54")
{
    return QByteArray("#1=VERTEX_POINT('',$);#2=VERTEX_POINT('',$);#9=PLANE('',$);"
                      "#41=EDGE_CURVE('',#1,#1,$,.T.);#42=EDGE_CURVE('',#2,#2,$,.T.);#43=EDGE_CURVE('',#1,#2,$,.T.);"
                      "#51=ORIENTED_EDGE('',*,*,#41,.T.);#52=ORIENTED_EDGE('',*,*,#43,.T.);"
                      "#53=ORIENTED_EDGE('',*,*,#42,.F.);#54=ORIENTED_EDGE('',*,*,#43,.F.);"
                      "#55=ORIENTED_EDGE('',*,*,#41,.F.);#56=ORIENTED_EDGE('',*,*,#42,.T.);"
                      "#61=EDGE_LOOP('',(")
        + wallEdges
        + "));#62=EDGE_LOOP('',(#55));#63=EDGE_LOOP('',(#56));"
          "#71=FACE_BOUND('',#61,.T.);#72=FACE_BOUND('',#62,.T.);#73=FACE_BOUND('',#63,.T.);"
          "#81=ADVANCED_FACE('',(#71),#9,.T.);#82=ADVANCED_FACE('',(#72),#9,.T.);#83=ADVANCED_FACE('',(#73),#9,.T.);"
          "#90=CLOSED_SHELL('',("
        + faces + "));";
}

// An edge of a closed shell bounds two of its faces, or one face twice
// along a seam; a face, a bound or an edge lost leaves edges that bound
// one face. An open shell is open by what it is.
TEST(StepShellClosure, AShellIsOpenAlongTheEdgesOfWhatItLost)
{
    const struct {
        const char* name;
        QByteArray data;
        std::vector<std::string> open;
    } cases[] = {
        { "tetrahedron", tetrahedron("#31,#32,#33,#34"), {} },
        { "tetrahedron with an oriented face", tetrahedron("#31,#32,#33,#35"), {} },
        { "a face listed twice", tetrahedron("#31,#32,#33,#34,#34"), {} },
        // The pairs (1, 3), (3, 4) and (1, 4), named by their first points.
        { "tetrahedron without a face", tetrahedron("#31,#32,#33"), { "3: #1 #3" } },
        { "open shell", tetrahedron("#31,#32,#33").replace("CLOSED_SHELL", "OPEN_SHELL"), {} },
        { "tube", tube("#81,#82,#83"), {} },
        { "tube without an end", tube("#81,#82"), { "1: #42" } },
        // The wall's loop lost one way along its seam.
        { "tube whose seam is run once", tube("#81,#82,#83", "#51,#52,#53"), { "1: #43" } },
        { "two shells, one open", tube("#81,#82,#83") + "#91=CLOSED_SHELL('',(#81,#83));", { "1: #41" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openShells(c.data), c.open);
    }
}

} // namespace
} // namespace velto
