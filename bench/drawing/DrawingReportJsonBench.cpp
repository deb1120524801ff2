// The drawing report's JSON text ("drawing report json") for views of 10,000
// to 320,000 segments: building the JSON object and writing it indented.
// The time should grow in proportion to the size; the fitted complexity and
// the bytes written per segment are reported.

#include "drawing/DrawingReport.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

velto::DrawingReport reportWithSegments(int count)
{
    velto::DrawingReport report;
    report.success = true;
    velto::ProjectedView view;
    view.viewId = QStringLiteral("front");
    view.sourcePartId = QStringLiteral("all");
    view.segments.reserve(count);
    for (int i = 0; i < count; ++i) {
        velto::ProjectedSegment segment;
        segment.start = QPointF(i * 0.013, (i % 97) * 0.7);
        segment.end = QPointF(i * 0.013 + 1.5, (i % 89) * 0.3);
        segment.visibility = i % 3 == 0 ? velto::SegmentVisibility::Hidden : velto::SegmentVisibility::Visible;
        segment.sourcePartId = QStringLiteral("0:1:1:%1").arg(i % 18);
        view.segments.append(segment);
    }
    report.projectedViews = { view };
    return report;
}

void BM_DrawingReportJson(benchmark::State& state)
{
    const velto::DrawingReport report = reportWithSegments(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented);
        bytes = text.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["bytes_per_segment"] = double(bytes) / double(state.range(0));
}
BENCHMARK(BM_DrawingReportJson)
    ->RangeMultiplier(4)
    ->Range(10000, 320000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
