#include "recognition/adjacency/FaceAdjacency.h"

#include "core/PartIndex.h"
#include "recognition/holes/HoleRecognition.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <set>

namespace velto {
namespace {

// The graph's own bookkeeping against the part index it was built from.
void expectConsistent(const PartIndex& part, const FaceAdjacency& graph)
{
    ASSERT_EQ(graph.faceCount, static_cast<int>(part.faces.size()));
    std::set<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < graph.arcs.size(); ++i) {
        const FaceArc& arc = graph.arcs[i];
        ASSERT_LT(arc.face1, arc.face2);
        if (i > 0) {
            const FaceArc& before = graph.arcs[i - 1];
            EXPECT_TRUE(std::make_pair(before.face1, before.face2) < std::make_pair(arc.face1, arc.face2));
        }
        pairs.insert({ arc.face1, arc.face2 });
        ASSERT_FALSE(arc.edges.empty());
        for (const int edge : arc.edges) {
            EXPECT_EQ(part.edges[static_cast<std::size_t>(edge - 1)].adjacentFaces,
                (std::vector<int> { arc.face1, arc.face2 }));
        }
    }
    // Every edge between exactly two faces is on the arc of that pair.
    for (const EdgeRecord& edge : part.edges) {
        if (edge.adjacentFaces.size() == 2) {
            EXPECT_TRUE(pairs.count({ edge.adjacentFaces[0], edge.adjacentFaces[1] })) << edge.index;
        }
    }
}

TEST(FaceAdjacencyRealFiles, GraphsOfTheMachinedParts)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const char* name : { "nist_ctc_01_asme1_ap242.stp", "nist_ctc_04_asme1_ap203.stp", "ANC101.stp" }) {
        SCOPED_TRACE(name);
        const test::RealStepFile& file = test::realStepFile(QString::fromLatin1(name));
        ASSERT_TRUE(file.ok());
        const PartIndex& part = file.wholePart();
        const FaceAdjacency graph = buildFaceAdjacency(part);
        expectConsistent(part, graph);

        // Smooth, convex and concave edges all occur in these parts, and none
        // mixes convex and concave along its length.
        for (const FaceArc& arc : graph.arcs)
            EXPECT_NE(arc.type, FaceArcType::Undetermined) << "F" << arc.face1 << "-F" << arc.face2;

        // Around the holes: the faces of one split wall meet tangentially; a
        // plain through hole meets everything outside it at a ridge; a
        // countersink meets its bore at a ridge and a drill point meets the
        // wall above it in a valley.
        const RecognizedHoles holes = recognizeHoles(part);
        int checked = 0;
        for (const HoleRecord& hole : holes.holes) {
            const auto segmentOf = [&hole](int face) {
                for (std::size_t s = 0; s < hole.segments.size(); ++s) {
                    const auto& faces = hole.segments[s].faces;
                    if (std::find(faces.begin(), faces.end(), face) != faces.end())
                        return static_cast<int>(s);
                }
                return -1;
            };
            for (const int a : hole.faces) {
                for (const int b : graph.neighboursOf(a)) {
                    const int sa = segmentOf(a);
                    const int sb = segmentOf(b);
                    const FaceArcType type = graph.arcType(a, b);
                    SCOPED_TRACE(testing::Message() << "F" << a << "-F" << b);
                    if (sb == sa) {
                        EXPECT_EQ(type, FaceArcType::Smooth);
                    } else if (sb < 0 && hole.through && hole.kind == HoleKind::Plain) {
                        EXPECT_EQ(type, FaceArcType::Convex);
                    } else if (hole.kind == HoleKind::Countersunk && sb >= 0) {
                        EXPECT_EQ(type, FaceArcType::Convex);
                    } else if (hole.drillPoint && sb >= 0 && std::max(sa, sb) == int(hole.segments.size()) - 1) {
                        EXPECT_EQ(type, FaceArcType::Concave);
                    } else {
                        continue;
                    }
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 0);
    }
}

} // namespace
} // namespace velto
