#include "drawing/projection/CoincidentInk.h"

#include "drawing/projection/ChordDistance.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace velto {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Cells per side of the grid that finds ink near a hidden curve.
constexpr int kGridCells = 256;
// Ink that would fill more cells than this is tried against everything.
constexpr int kMaxCellsPerPiece = 4096;

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// Where `angle` lies after `start` going the positive way, in [0, 2π).
double angleAfter(double angle, double start)
{
    double offset = std::fmod(angle - start, kTwoPi);
    if (offset < 0.0)
        offset += kTwoPi;
    return offset;
}

// The arc with a positive sweep, whichever way it was drawn.
ProjectedArc forwards(ProjectedArc arc)
{
    if (arc.sweep < 0.0) {
        arc.startAngle += arc.sweep;
        arc.sweep = -arc.sweep;
    }
    return arc;
}

double distanceToArc(const QPointF& p, const ProjectedArc& arc)
{
    const ProjectedArc a = forwards(arc);
    const QPointF r = p - a.centre;
    if (a.isFullCircle() || angleAfter(std::atan2(r.y(), r.x()), a.startAngle) <= a.sweep)
        return std::abs(length(r) - a.radius);
    return std::min(length(p - a.pointAt(a.startAngle)), length(p - a.pointAt(a.startAngle + a.sweep)));
}

// The parts of [0, total] left when the intervals are taken away; intervals
// closer than `gap` count as one, and leftovers of `gap` or less are dropped.
std::vector<std::pair<double, double>> uncovered(
    std::vector<std::pair<double, double>> covered, double total, double gap)
{
    std::sort(covered.begin(), covered.end());
    std::vector<std::pair<double, double>> left;
    double from = 0.0;
    for (const auto& [low, high] : covered) {
        if (low - from > gap)
            left.emplace_back(from, low);
        from = std::max(from, high);
    }
    if (total - from > gap)
        left.emplace_back(from, total);
    return left;
}

// How many equal steps an ellipse is tried in for ink: fine enough that a
// stretch left over ends within 0.05 rad of where the ink ends.
int ellipseSteps(const ProjectedEllipse& ellipse)
{
    return std::clamp(int(std::ceil(std::abs(ellipse.sweep) / 0.05)), 8, 512);
}

// How far along a conic (an angle of an arc, a parameter of an ellipse)
// each point of its stored chain lies from the conic's start, in the
// conic's own sense: rising from 0 to the sweep.
std::vector<double> alongConic(const QList<QPointF>& points, const std::function<double(const QPointF&)>& offset)
{
    std::vector<double> along;
    along.reserve(std::size_t(points.size()));
    for (const QPointF& p : points) {
        double a = offset(p);
        // Past a whole turn, or back to the start of a closed curve.
        while (!along.empty() && a < along.back() - std::numbers::pi)
            a += kTwoPi;
        along.push_back(a);
    }
    return along;
}

// The stretch [low, high] of a fitted conic's stored chain (`along` as
// above), its ends put on the chain where it passes them.
void sliceStoredChain(
    const ViewCurve& whole, const std::vector<double>& along, double low, double high, ViewCurve& piece)
{
    piece.points.clear();
    piece.sagitta.clear();
    piece.anchors.clear();
    const QList<QPointF>& points = whole.points;
    if (points.size() < 2 || along.size() != std::size_t(points.size()))
        return;
    double slack = 0.0;
    for (const double s : whole.sagitta)
        slack = std::max(slack, s);
    auto pointAt = [&](double a) {
        std::size_t i = 1;
        while (i + 1 < along.size() && along[i] < a)
            ++i;
        const double span = along[i] - along[i - 1];
        const double t = span > 0.0 ? std::clamp((a - along[i - 1]) / span, 0.0, 1.0) : 0.0;
        return points[qsizetype(i - 1)] + t * (points[qsizetype(i)] - points[qsizetype(i - 1)]);
    };
    auto append = [&](const QPointF& p, bool anchor) {
        if (!piece.points.isEmpty())
            piece.sagitta.append(slack);
        piece.points.append(p);
        piece.anchors.append(anchor);
    };
    append(pointAt(low), true);
    for (std::size_t i = 0; i < along.size(); ++i) {
        if (along[i] > low && along[i] < high)
            append(points[qsizetype(i)], i < std::size_t(whole.anchors.size()) && whole.anchors[qsizetype(i)]);
    }
    append(pointAt(high), true);
}

struct Straight {
    QPointF a;
    QPointF b;
    double slack = 0.0; // how far the chord strays from its curve
};

// Ink already drawn, found by position.
class InkIndex {
public:
    // The grid spans every curve of the view.
    InkIndex(const QList<ViewCurve>& curves, double tolerance)
        : m_tolerance(tolerance)
    {
        QRectF extent;
        auto widen = [&extent](const QRectF& box) { extent = extent.isNull() ? box : extent.united(box); };
        for (const ViewCurve& curve : curves) {
            if (curve.kind == ViewCurve::Kind::Arc) {
                const double r = curve.arc.radius;
                widen(QRectF(curve.arc.centre - QPointF(r, r), curve.arc.centre + QPointF(r, r)));
            } else if (curve.kind == ViewCurve::Kind::Ellipse) {
                const ProjectedEllipse& e = curve.ellipse;
                const QPointF reach(
                    std::abs(e.axisU.x()) + std::abs(e.axisV.x()), std::abs(e.axisU.y()) + std::abs(e.axisV.y()));
                widen(QRectF(e.centre - reach, e.centre + reach));
            } else {
                for (const QPointF& p : curve.points)
                    widen(QRectF(p, p));
            }
        }
        m_origin = extent.topLeft() - QPointF(tolerance, tolerance);
        m_cell = std::max({ extent.width() / kGridCells, extent.height() / kGridCells, 10.0 * tolerance, 1e-9 });
        m_columns = int(std::ceil((extent.width() + 2.0 * tolerance) / m_cell)) + 1;
        m_rows = int(std::ceil((extent.height() + 2.0 * tolerance) / m_cell)) + 1;
        m_cells.resize(std::size_t(m_columns) * std::size_t(m_rows));
    }

    void add(const ViewCurve& curve)
    {
        switch (curve.kind) {
        case ViewCurve::Kind::Line:
            addStraight({ curve.points[0], curve.points[1], 0.0 });
            break;
        case ViewCurve::Kind::Polyline:
            for (qsizetype i = 0; i + 1 < curve.points.size(); ++i)
                addStraight(
                    { curve.points[i], curve.points[i + 1], i < curve.sagitta.size() ? curve.sagitta[i] : 0.0 });
            break;
        case ViewCurve::Kind::Arc: {
            const ProjectedArc arc = forwards(curve.arc);
            auto at = std::upper_bound(m_arcs.begin(), m_arcs.end(), arc.centre.x(),
                [](double x, const ProjectedArc& other) { return x < other.centre.x(); });
            m_arcs.insert(at, arc);
            m_largestRadius = std::max(m_largestRadius, arc.radius);
            break;
        }
        case ViewCurve::Kind::Ellipse: {
            // Its chords, each widened by how far it strays from the curve.
            const ProjectedEllipse& e = curve.ellipse;
            const int pieces = ellipseSteps(e);
            const double step = e.sweep / double(pieces);
            const double slack = e.largestRadius() * (1.0 - std::cos(0.5 * step));
            for (int i = 0; i < pieces; ++i)
                addStraight({ e.pointAt(e.start + step * i), e.pointAt(e.start + step * (i + 1)), slack });
            break;
        }
        }
    }

    // Straights whose boxes come within `margin` of the box.
    template <typename Visit> void straightsNear(const QRectF& box, double margin, Visit&& visit)
    {
        ++m_stamp;
        auto offer = [&](std::size_t i) {
            if (m_seen[i] == m_stamp)
                return;
            m_seen[i] = m_stamp;
            visit(m_straights[i]);
        };
        for (std::size_t i : m_everywhere)
            offer(i);
        const CellRange range = cellsOf(box, margin);
        for (int row = range.row0; row <= range.row1; ++row)
            for (int column = range.column0; column <= range.column1; ++column)
                for (std::size_t i : m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)])
                    offer(i);
    }

    // Arcs whose centres lie within `reach` of `centre` along u.
    template <typename Visit> void arcsNear(const QPointF& centre, double reach, Visit&& visit) const
    {
        auto it = std::lower_bound(m_arcs.begin(), m_arcs.end(), centre.x() - reach,
            [](const ProjectedArc& arc, double x) { return arc.centre.x() < x; });
        for (; it != m_arcs.end() && it->centre.x() <= centre.x() + reach; ++it)
            visit(*it);
    }

    double largestArcRadius() const { return m_largestRadius; }

private:
    struct CellRange {
        int column0 = 0;
        int column1 = -1;
        int row0 = 0;
        int row1 = -1;
        long long count() const { return (long long)(column1 - column0 + 1) * (long long)(row1 - row0 + 1); }
    };

    void addStraight(const Straight& straight)
    {
        const std::size_t i = m_straights.size();
        m_straights.push_back(straight);
        m_seen.push_back(0);
        const CellRange range = cellsOf(QRectF(straight.a, straight.b).normalized(), m_tolerance + straight.slack);
        if (range.count() > kMaxCellsPerPiece) {
            m_everywhere.push_back(i);
            return;
        }
        for (int row = range.row0; row <= range.row1; ++row)
            for (int column = range.column0; column <= range.column1; ++column)
                m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)].push_back(i);
    }

    CellRange cellsOf(const QRectF& box, double margin) const
    {
        // Clamped before the conversion: far outside the grid (a model of
        // kilometres) the cell number does not fit an int.
        auto clampCell = [this](double at, int count) {
            const double cell = std::floor(at / m_cell);
            return cell > 0.0 ? (cell < double(count - 1) ? int(cell) : count - 1) : 0;
        };
        auto clampColumn = [&](double x) { return clampCell(x, m_columns); };
        auto clampRow = [&](double y) { return clampCell(y, m_rows); };
        CellRange range;
        range.column0 = clampColumn(box.left() - margin - m_origin.x());
        range.column1 = clampColumn(box.right() + margin - m_origin.x());
        range.row0 = clampRow(box.top() - margin - m_origin.y());
        range.row1 = clampRow(box.bottom() + margin - m_origin.y());
        return range;
    }

    double m_tolerance;
    std::vector<Straight> m_straights;
    std::vector<ProjectedArc> m_arcs;
    double m_largestRadius = 0.0;
    QPointF m_origin;
    double m_cell = 1.0;
    int m_columns = 1;
    int m_rows = 1;
    std::vector<std::vector<std::size_t>> m_cells;
    std::vector<std::size_t> m_everywhere;
    std::vector<unsigned> m_seen;
    unsigned m_stamp = 0;
};

// The stretches of a hidden line that no straight ink covers.
QList<ViewCurve> uncoveredLine(const ViewCurve& hidden, InkIndex& ink, double tolerance)
{
    const QPointF a = hidden.points[0];
    const QPointF b = hidden.points[1];
    const double total = length(b - a);
    const QPointF d = (b - a) / total;
    std::vector<std::pair<double, double>> covered;
    ink.straightsNear(QRectF(a, b).normalized(), tolerance, [&](const Straight& s) {
        const double reach = tolerance + s.slack;
        const QPointF n(-d.y(), d.x());
        if (std::abs(dot(s.a - a, n)) > reach || std::abs(dot(s.b - a, n)) > reach)
            return;
        const double t0 = dot(s.a - a, d);
        const double t1 = dot(s.b - a, d);
        const double low = std::max(std::min(t0, t1), 0.0);
        const double high = std::min(std::max(t0, t1), total);
        if (high > low)
            covered.emplace_back(low, high);
    });
    if (covered.empty())
        return { hidden };
    QList<ViewCurve> left;
    for (const auto& [low, high] : uncovered(std::move(covered), total, 2.0 * tolerance)) {
        ViewCurve piece = hidden;
        piece.points = { a + low * d, a + high * d };
        left.append(piece);
    }
    return left;
}

// The stretches of a hidden arc that no arc of the same circle covers.
QList<ViewCurve> uncoveredArc(const ViewCurve& hidden, const InkIndex& ink, double tolerance)
{
    const ProjectedArc arc = forwards(hidden.arc);
    if (!(arc.radius > tolerance))
        return { hidden };
    const double total = std::min(arc.sweep, kTwoPi);
    std::vector<std::pair<double, double>> covered;
    ink.arcsNear(arc.centre, tolerance, [&](const ProjectedArc& other) {
        if (length(other.centre - arc.centre) > tolerance || std::abs(other.radius - arc.radius) > tolerance)
            return;
        if (other.isFullCircle()) {
            covered.emplace_back(0.0, total);
            return;
        }
        // The covering arc in the hidden arc's angles, and once more a turn
        // earlier for the part that wraps past 2π.
        const double from = angleAfter(other.startAngle, arc.startAngle);
        for (const double start : { from, from - kTwoPi }) {
            const double low = std::max(start, 0.0);
            const double high = std::min(start + other.sweep, total);
            if (high > low)
                covered.emplace_back(low, high);
        }
    });
    if (covered.empty())
        return { hidden };
    // A fitted arc's stored chain runs the arc's own way, which may be
    // backwards.
    const ProjectedArc& own = hidden.arc;
    const std::vector<double> along = alongConic(hidden.points, [&own](const QPointF& p) {
        const double angle = std::atan2(p.y() - own.centre.y(), p.x() - own.centre.x());
        return own.sweep >= 0.0 ? angleAfter(angle, own.startAngle) : angleAfter(own.startAngle, angle);
    });
    QList<ViewCurve> left;
    for (const auto& [low, high] : uncovered(std::move(covered), total, 2.0 * tolerance / arc.radius)) {
        ViewCurve piece = hidden;
        piece.arc = arc;
        piece.arc.startAngle = arc.startAngle + low;
        piece.arc.sweep = high - low;
        if (!hidden.points.isEmpty()) {
            const double sweep = std::abs(own.sweep);
            // In the stored chain's sense: from the other end when the arc
            // runs backwards.
            const double from = own.sweep >= 0.0 ? low : sweep - high;
            const double to = own.sweep >= 0.0 ? high : sweep - low;
            sliceStoredChain(hidden, along, from, to, piece);
            if (own.sweep < 0.0) {
                piece.arc.startAngle += piece.arc.sweep;
                piece.arc.sweep = -piece.arc.sweep;
            }
        }
        left.append(piece);
    }
    return left;
}

// Whether ink passes within the reach of the point: the chord's own slack
// plus the slack of the ink that covers it.
bool onInk(const QPointF& p, double slack, InkIndex& ink, double tolerance);

// The stretches of a hidden ellipse that no ink covers, tried in equal
// steps along it.
QList<ViewCurve> uncoveredEllipse(const ViewCurve& hidden, InkIndex& ink, double tolerance)
{
    const ProjectedEllipse& e = hidden.ellipse;
    const int pieces = ellipseSteps(e);
    const double step = e.sweep / double(pieces);
    std::vector<std::pair<double, double>> covered;
    for (int i = 0; i < pieces; ++i) {
        bool all = true;
        for (const double t : { 0.0, 0.25, 0.5, 0.75, 1.0 }) {
            if (!onInk(e.pointAt(e.start + step * (i + t)), 0.0, ink, tolerance)) {
                all = false;
                break;
            }
        }
        if (all)
            covered.emplace_back(double(i), double(i + 1));
    }
    if (covered.empty())
        return { hidden };
    // Parameter of a point of the stored chain: where the ellipse's own
    // frame puts it.
    const double det = e.axisU.x() * e.axisV.y() - e.axisU.y() * e.axisV.x();
    const std::vector<double> along = alongConic(hidden.points, [&e, det](const QPointF& p) {
        if (std::abs(det) <= 0.0)
            return 0.0;
        const QPointF r = p - e.centre;
        const double c = (r.x() * e.axisV.y() - r.y() * e.axisV.x()) / det;
        const double s = (e.axisU.x() * r.y() - e.axisU.y() * r.x()) / det;
        const double t = std::atan2(s, c);
        return e.sweep >= 0.0 ? angleAfter(t, e.start) : angleAfter(e.start, t);
    });
    QList<ViewCurve> left;
    for (const auto& [low, high] : uncovered(std::move(covered), double(pieces), 0.0)) {
        ViewCurve piece = hidden;
        piece.ellipse.start = e.start + step * low;
        piece.ellipse.sweep = step * (high - low);
        if (!hidden.points.isEmpty())
            sliceStoredChain(hidden, along, std::abs(step) * low, std::abs(step) * high, piece);
        left.append(piece);
    }
    return left;
}

// Whether ink passes within the reach of the point: the chord's own slack
// plus the slack of the ink that covers it.
bool onInk(const QPointF& p, double slack, InkIndex& ink, double tolerance)
{
    bool on = false;
    ink.straightsNear(QRectF(p, p), tolerance + slack,
        [&](const Straight& s) { on = on || distanceToChord(p, s.a, s.b) <= tolerance + slack + s.slack; });
    if (on)
        return true;
    ink.arcsNear(p, ink.largestArcRadius() + tolerance + slack,
        [&](const ProjectedArc& arc) { on = on || distanceToArc(p, arc) <= tolerance + slack; });
    return on;
}

// The runs of a hidden chain's chords that do not lie on ink.
QList<ViewCurve> uncoveredChain(const ViewCurve& hidden, InkIndex& ink, double tolerance)
{
    QList<ViewCurve> left;
    ViewCurve run = hidden;
    run.points.clear();
    run.sagitta.clear();
    run.anchors.clear();
    bool anyDropped = false;
    auto anchorAt = [&hidden](qsizetype i) { return i < hidden.anchors.size() && hidden.anchors[i]; };
    auto closeRun = [&] {
        if (run.points.size() >= 2) {
            run.anchors.back() = true;
            left.append(run);
        }
        run.points.clear();
        run.sagitta.clear();
        run.anchors.clear();
    };
    for (qsizetype i = 0; i + 1 < hidden.points.size(); ++i) {
        const QPointF p = hidden.points[i];
        const QPointF q = hidden.points[i + 1];
        const double slack = i < hidden.sagitta.size() ? hidden.sagitta[i] : 0.0;
        bool covered = true;
        for (const double t : { 0.0, 0.25, 0.5, 0.75, 1.0 }) {
            if (!onInk(p + t * (q - p), slack, ink, tolerance)) {
                covered = false;
                break;
            }
        }
        if (covered) {
            anyDropped = true;
            closeRun();
            continue;
        }
        if (run.points.isEmpty()) {
            run.points.append(p);
            run.anchors.append(true);
        }
        run.points.append(q);
        run.anchors.append(anchorAt(i + 1));
        run.sagitta.append(slack);
    }
    if (!anyDropped)
        return { hidden };
    closeRun();
    return left;
}

} // namespace

void dropCoincidentInk(QList<ViewCurve>& curves, double tolerance)
{
    if (curves.isEmpty())
        return;
    auto uncoveredPieces = [tolerance](const ViewCurve& curve, InkIndex& ink) {
        switch (curve.kind) {
        case ViewCurve::Kind::Line:
            return uncoveredLine(curve, ink, tolerance);
        case ViewCurve::Kind::Arc:
            return uncoveredArc(curve, ink, tolerance);
        case ViewCurve::Kind::Ellipse:
            return uncoveredEllipse(curve, ink, tolerance);
        case ViewCurve::Kind::Polyline:
            break;
        }
        return uncoveredChain(curve, ink, tolerance);
    };
    // Visible ink first, each stretch once; then hidden ink, less what any
    // visible ink or earlier hidden ink already draws.
    InkIndex ink(curves, tolerance);
    std::vector<QList<ViewCurve>> kept(std::size_t(curves.size()));
    for (int pass = 0; pass < 2; ++pass) {
        const SegmentVisibility wanted = pass == 0 ? SegmentVisibility::Visible : SegmentVisibility::Hidden;
        for (qsizetype i = 0; i < curves.size(); ++i) {
            if ((curves[i].visibility == SegmentVisibility::Hidden) != (wanted == SegmentVisibility::Hidden))
                continue;
            kept[std::size_t(i)] = uncoveredPieces(curves[i], ink);
            for (const ViewCurve& piece : kept[std::size_t(i)])
                ink.add(piece);
        }
    }
    QList<ViewCurve> result;
    result.reserve(curves.size());
    for (const QList<ViewCurve>& pieces : kept)
        result.append(pieces);
    curves = std::move(result);
}

} // namespace velto
