#include "core/LazyPartValues.h"
#include "core/ParallelFor.h"
#include "core/PartIndex.h"

#include "tests/support/PartIndexDump.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

namespace velto {
namespace {

TEST(ParallelFor, CallsEveryIndexExactlyOnce)
{
    for (const int count : { 0, 1, 2, 7, 1000 }) {
        std::vector<std::atomic_int> calls(static_cast<std::size_t>(count));
        parallelFor(count, [&](int i) { calls[static_cast<std::size_t>(i)].fetch_add(1); });
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(calls[static_cast<std::size_t>(i)].load(), 1) << "count " << count << ", index " << i;
    }
}

// Face areas and centroids are the kernel's surface properties of each face,
// to the last bit, whichever face is asked for first.
TEST(LazyPartValues, FaceAreasAndCentroidsAreTheKernelsSurfaceProperties)
{
    ModelIndex model;
    model.addPart("p", "p", test::makeFilletedBlock());
    const PartIndex& part = model.parts.front();
    ASSERT_GE(part.faces.size(), 10u);
    // From the last face backwards: the first request is not face 1.
    for (auto it = part.faces.rbegin(); it != part.faces.rend(); ++it) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(it->face, props, Standard_False, Standard_False);
        EXPECT_EQ(it->area(), props.Mass()) << "F" << it->index;
        EXPECT_EQ(it->centroid().X(), props.CentreOfMass().X()) << "F" << it->index;
        EXPECT_EQ(it->centroid().Y(), props.CentreOfMass().Y()) << "F" << it->index;
        EXPECT_EQ(it->centroid().Z(), props.CentreOfMass().Z()) << "F" << it->index;
    }
    // A record made on its own carries its face's values too; a blank one
    // has the defaults.
    const FaceRecord single = makeFaceRecord(part.faces[3].face, 4);
    EXPECT_EQ(single.area(), part.faces[3].area());
    EXPECT_EQ(FaceRecord().area(), 0.0);
    EXPECT_EQ(FaceRecord().centroid().Distance(gp_Pnt()), 0.0);
    EXPECT_FALSE(PartIndex().hasBounds());
}

// Many threads asking for the same part's values at once, each in its own
// order, all get the values one thread computes alone.
TEST(LazyPartValues, ConcurrentFirstRequestsAgreeWithASerialIndex)
{
    const TopoDS_Shape shape = test::makeBoxWithHoles();
    ModelIndex reference;
    reference.addPart("p", "p", shape);
    const QByteArray expected = test::dumpPartIndex(reference.parts.front());

    for (int round = 0; round < 5; ++round) {
        ModelIndex model;
        model.addPart("p", "p", shape);
        const PartIndex& part = model.parts.front();
        std::vector<std::thread> readers;
        std::atomic_bool go { false };
        for (int t = 0; t < 6; ++t) {
            readers.emplace_back([&, t] {
                while (!go.load())
                    std::this_thread::yield();
                if (t % 2 == 0)
                    (void)part.boundsMax();
                const std::size_t n = part.faces.size();
                for (std::size_t i = 0; i < n; ++i)
                    (void)part.faces[(i * static_cast<std::size_t>(t + 1)) % n].area();
                (void)part.hasBounds();
            });
        }
        go.store(true);
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(test::dumpPartIndex(part), expected) << "round " << round;
    }
}

// The whole index of a real part with a torus and freeform faces, built with
// one core and with all of them: the same bytes.
TEST(LazyPartValues, OneCoreAndAllCoresGiveTheSameIndexOfARealPart)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const TopoDS_Shape shape = test::readStepShape(QDir(test::realStepDir()).filePath("ANC101.stp"));
    ASSERT_FALSE(shape.IsNull());

    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int firstCpu = 0;
    while (!CPU_ISSET(firstCpu, &all))
        ++firstCpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(firstCpu, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int coresWhenPinned = usableCores();
    ModelIndex pinned;
    pinned.addPart("p", "p", shape);
    const QByteArray onOneCore = test::dumpPartIndex(pinned.parts.front());
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(coresWhenPinned, 1);

    ModelIndex spread;
    spread.addPart("p", "p", shape);
    EXPECT_EQ(test::dumpPartIndex(spread.parts.front()), onOneCore);
}

} // namespace
} // namespace velto
