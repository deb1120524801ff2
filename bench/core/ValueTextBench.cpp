// Formatting cost of dimension value text, which every repaint of the 3D
// overlay and the drawing sheet pays once per visible dimension.

#include "core/DimensionStylePresets.h"
#include "core/DimensionValueText.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace velto;

// Work per iteration in each benchmark here. Keep it a multiple of 1000: the cached benchmark
// divides it by 1000 to get its number of passes, and a remainder would be reported as processed
// without being formatted.
constexpr int kValueCount = 100000;

// A spread of the styles users actually pick: plain millimetres, the presets,
// fractional inches, fits with classes and deviations, limits, symbols and
// quantities, angles, areas and notes above and below.
DimensionStyle mixedStyle(int i)
{
    DimensionStyle s;
    // The remainder picks one of twelve styles, so equal shares of the records get each. Record 0
    // keeps the default-constructed style, and a remainder of 11 falls to the default branch: i =
    // 35 gives whole numbers without a leading zero.
    switch (i % 12) {
    case 0:
        break;
    case 1:
        s = dimensionStylePreset(QStringLiteral("ASME-inch-decimal"));
        break;
    case 2:
        s = dimensionStylePreset(QStringLiteral("Inspection"));
        break;
    case 3:
        s.lengthUnit = DimensionUnit::InchFractional;
        s.precision = 4;
        s.showUnitSuffix = true;
        break;
    case 4:
        s.toleranceClass = QStringLiteral("H7");
        s.toleranceType = ToleranceType::Deviation;
        s.upperTolerance = 0.021;
        s.precision = 2;
        s.trailingZeros = true;
        break;
    case 5:
        s.toleranceType = ToleranceType::Limits;
        s.upperTolerance = 0.1;
        s.lowerTolerance = 0.05;
        s.precision = 2;
        break;
    case 6:
        s.quantity = 4;
        s.valueSymbol = QStringLiteral("Ø");
        s.suffix = QStringLiteral(" THRU");
        break;
    case 7:
        s.toleranceType = ToleranceType::Basic;
        s.referenceParentheses = true;
        break;
    case 8:
        s.lengthUnit = DimensionUnit::Centimetre;
        s.precision = 3;
        s.showUnitSuffix = true;
        s.dualDimensions = true;
        s.dualUnit = DimensionUnit::InchFractional;
        s.dualPrecision = 5;
        break;
    case 9:
        s.aboveText = QStringLiteral("2X");
        s.belowText = QStringLiteral("TYP");
        s.toleranceType = ToleranceType::Symmetrical;
        s.upperTolerance = 0.2;
        break;
    case 10:
        s.angleUnit = DimensionUnit::Radian;
        s.precision = 4;
        break;
    default:
        s.precision = 0;
        s.leadingZero = false;
        break;
    }
    return s;
}

// Dividing by 12 first holds one kind for a full round of the styles, so kinds and styles meet in
// every combination, repeating after 12 x 7 = 84 records. For i = 30, 30 / 12 = 2 selects Radius
// while mixedStyle takes case 6.
DimensionKind mixedKind(int i)
{
    static constexpr DimensionKind kinds[]
        = { DimensionKind::EdgeLength, DimensionKind::PointDistance, DimensionKind::Radius, DimensionKind::Diameter,
              DimensionKind::Angle, DimensionKind::FaceArea, DimensionKind::ParallelFaceDistance };
    return kinds[(i / 12) % std::size(kinds)];
}

std::vector<DimensionRecord> buildMixedRecords()
{
    // The fixed seed gives the same values on every run with the same standard library, so timings
    // can be compared between runs.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> value(0.0, 500.0);
    std::vector<DimensionRecord> records(kValueCount);
    for (int i = 0; i < kValueCount; ++i) {
        DimensionRecord& r = records[static_cast<std::size_t>(i)];
        r.type = mixedKind(i);
        r.style = mixedStyle(i);
        r.modelValue = value(random);
        // Runs after the type and style are set; assigning the style later would overwrite
        // whatever this call had put in it.
        applyDefaultValueSymbol(r);
    }
    return records;
}

// Built once: the benchmark library runs each benchmark several times.
const std::vector<DimensionRecord>& mixedRecords()
{
    // The first caller pays for building the records, so callers fetch the reference before their
    // timing loop starts.
    static const std::vector<DimensionRecord> records = buildMixedRecords();
    return records;
}

void formatMixedValues(benchmark::State& state)
{
    const std::vector<DimensionRecord>& records = mixedRecords();
    for (auto _ : state) {
        for (const DimensionRecord& r : records) {
            // The string is created and destroyed inside the loop, so the timing includes freeing
            // its memory as well as the formatting.
            QString text = formatDimensionValue(r);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(formatMixedValues)->Unit(benchmark::kMillisecond);

// The same mix from 1,000 records that stay in cache, as on a real sheet:
// the formatter alone, without the memory traffic of 100,000 records.
void formatMixedValuesCached(benchmark::State& state)
{
    const std::vector<DimensionRecord>& all = mixedRecords();
    // The first 1000 records hold eleven full rounds of 84, so every pairing of kind and style is
    // still present.
    const std::vector<DimensionRecord> records(all.begin(), all.begin() + 1000);
    for (auto _ : state) {
        // 100 passes over 1000 records equal the 100,000 calls of formatMixedValues, so the two
        // times compare directly.
        for (int pass = 0; pass < kValueCount / 1000; ++pass) {
            for (const DimensionRecord& r : records) {
                QString text = formatDimensionValue(r);
                benchmark::DoNotOptimize(text);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(formatMixedValuesCached)->Unit(benchmark::kMillisecond);

// Same records as formatMixedValues, but stopping at the separate text parts.
void makeMixedTextParts(benchmark::State& state)
{
    const std::vector<DimensionRecord>& records = mixedRecords();
    for (auto _ : state) {
        for (const DimensionRecord& r : records) {
            DimensionTextParts parts = makeDimensionTextParts(r);
            benchmark::DoNotOptimize(parts);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(makeMixedTextParts)->Unit(benchmark::kMillisecond);

// Times formatDecimal on bare numbers, with no record or style involved. The values include
// negatives and are drawn before the loop, which keeps the random generator out of the timing.
void formatPlainDecimals(benchmark::State& state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-500.0, 500.0);
    std::vector<double> values(kValueCount);
    for (double& v : values)
        v = value(random);
    for (auto _ : state) {
        for (double v : values) {
            QString text = formatDecimal(v, 3);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(formatPlainDecimals)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main, so it stands outside the unnamed namespace.
BENCHMARK_MAIN();
