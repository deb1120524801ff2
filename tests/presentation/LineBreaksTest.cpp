#include "presentation/LineBreaks.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velto {
namespace {

// The pieces of the line from (0, 0, 0) to (100, 0, 0) as x ranges; every
// piece must lie on the line.
std::vector<std::pair<double, double>> xRanges(const std::vector<LineBreak>& breaks)
{
    std::vector<std::pair<double, double>> ranges;
    for (const auto& [a, b] : unbrokenPieces(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), breaks)) {
        EXPECT_NEAR(a.Y(), 0.0, 1e-12);
        EXPECT_NEAR(b.Z(), 0.0, 1e-12);
        ranges.push_back({ a.X(), b.X() });
    }
    return ranges;
}

TEST(LineBreaks, APieceIsLeftOutOnlyWhereABreakLiesOnTheLine)
{
    using Ranges = std::vector<std::pair<double, double>>;
    const auto cut = [](double x0, double x1, double y = 0.0) {
        return LineBreak { gp_Pnt(x0, y, 0.0), gp_Pnt(x1, y, 0.0) };
    };
    const struct {
        const char* name;
        std::vector<LineBreak> breaks;
        Ranges pieces;
    } cases[] = {
        { "no break", {}, { { 0, 100 } } },
        { "one in the middle", { cut(40, 60) }, { { 0, 40 }, { 60, 100 } } },
        { "given from its far end", { cut(60, 40) }, { { 0, 40 }, { 60, 100 } } },
        { "two, out of order", { cut(70, 80), cut(10, 20) }, { { 0, 10 }, { 20, 70 }, { 80, 100 } } },
        { "two overlapping", { cut(30, 50), cut(45, 60) }, { { 0, 30 }, { 60, 100 } } },
        // The one inside ends before the one around it: the line stays
        // broken to the outer one's end.
        { "one inside another", { cut(30, 60), cut(40, 50) }, { { 0, 30 }, { 60, 100 } } },
        { "one inside another, given first", { cut(40, 50), cut(30, 60) }, { { 0, 30 }, { 60, 100 } } },
        { "over the first end", { cut(-5, 10) }, { { 10, 100 } } },
        { "over the last end", { cut(90, 120) }, { { 0, 90 } } },
        { "over the whole line", { cut(-1, 101) }, {} },
        { "beside the line", { cut(40, 60, 0.5) }, { { 0, 100 } } },
        // Each end must lie on the line: one off it makes a break of
        // another line that merely starts or ends on this one.
        { "its first end off the line", { LineBreak { gp_Pnt(40, 0.5, 0), gp_Pnt(60, 0, 0) } }, { { 0, 100 } } },
        { "its last end off the line", { LineBreak { gp_Pnt(40, 0, 0), gp_Pnt(60, 0.5, 0) } }, { { 0, 100 } } },
        { "past its end", { cut(110, 120) }, { { 0, 100 } } },
        // A millionth of the line off it is rounding, not another line.
        { "within a millionth", { cut(40, 60, 5e-5) }, { { 0, 40 }, { 60, 100 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ranges pieces = xRanges(c.breaks);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].first, c.pieces[i].first, 1e-9);
            EXPECT_NEAR(pieces[i].second, c.pieces[i].second, 1e-9);
        }
    }
}

TEST(LineBreaks, ABreakAcrossTheLineOrNotANumberLeavesItWhole)
{
    const LineBreak across { gp_Pnt(50, -5, 0), gp_Pnt(50, 5, 0) };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const LineBreak broken { gp_Pnt(nan, 0, 0), gp_Pnt(60, 0, 0) };
    for (const LineBreak& cut : { across, broken }) {
        const auto pieces = unbrokenPieces(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), { cut });
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_DOUBLE_EQ(pieces[0].first.X(), 0.0);
        EXPECT_DOUBLE_EQ(pieces[0].second.X(), 100.0);
    }
}

} // namespace
} // namespace velto
