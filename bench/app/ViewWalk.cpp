// The window walked as a user walks it: each file opened (a copy, so that
// the project kept beside it stays out of the shared folder), Auto
// Dimension from the ribbon, then the seven view buttons (front, back, top,
// bottom, left, right, axo) and the axonometric view turned by a drag of
// the right button, each clicked through the X server. Per view it writes
// a screenshot and a line of view-walk.tsv: the values shown, the pairs of
// values nearer than 0.3 of a text height (touching), the values another
// dimension's line or arrowhead crosses, the share of the view's width and
// height the model's box takes at the fit, and how many values the pointer,
// moved onto them through the X server, lit alone (and whether any stayed
// lit once it left the view). Needs an X server with a compositing manager
// (scripts/view_walk.sh starts both); without one the kernel draws the
// values and the walk counts those.
//   view_walk <report dir> <file.step>...

#include "app/MainWindow.h"

#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "core/OcctMessageRouting.h"
#include "presentation/DimensionPresenter.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/viewer/gl/ShownOverlayValues.h"
#include "tests/viewer/gl/ShownValueBoxes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <Bnd_Box.hxx>

#include <cstdio>
#include <optional>

namespace {

void waitMs(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool waitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        waitMs(20);
    }
    return true;
}

int xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
}

void pointerTo(const QPoint& global)
{
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
        QString::number(global.y()) });
    waitMs(250);
}

void clickAt(const QPoint& global)
{
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
        QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1") });
    waitMs(200);
}

void settle(OcctViewerWidget& viewer)
{
    waitMs(400);
    const velto::DimensionPresenter* presenter = viewer.presenter();
    waitFor([&] { return !presenter || !presenter->hasPendingRestyle(); }, 60000);
    waitMs(velto::DimensionPresenter::kRestyleSettleMs + 200);
    waitFor([&] { return !presenter || !presenter->hasPendingRestyle(); }, 60000);
}

QImage viewPixels(OcctViewerWidget& viewer)
{
    if (velto::AnnotationOverlay* overlay = viewer.overlayWindow()) {
        overlay->syncGeometry();
        return overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    return viewer.grab().toImage();
}

// Cyan-tinted pixels inside a value's box.
int cyanPixels(const QImage& image, const QPolygonF& box)
{
    const QRect area = box.boundingRect().toAlignedRect();
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            if (!box.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill))
                continue;
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 0 && c.green() - c.red() > 80 && c.blue() - c.red() > 80)
                ++count;
        }
    return count;
}

struct Shown {
    std::map<QString, velto::test::ShownValueBox> values;
    std::map<QString, std::vector<velto::test::ShownLine>> lines;
    std::map<QString, std::vector<velto::test::PaintRecorder::Text>> valueTexts; // the overlay's
};

Shown shownNow(OcctViewerWidget& viewer)
{
    if (viewer.annotationOverlay()) {
        // The records the overlay cannot draw the kernel still draws, under
        // the overlay's values and lines: both count.
        velto::test::ShownOverlay overlay = velto::test::shownOverlay(viewer);
        Shown shown { std::move(overlay.values), std::move(overlay.lines), std::move(overlay.valueTexts) };
        shown.values.merge(velto::test::shownValueBoxes(viewer));
        shown.lines.merge(velto::test::shownLines(viewer, true));
        return shown;
    }
    return { velto::test::shownValueBoxes(viewer), velto::test::shownLines(viewer, true), {} };
}

struct Count {
    int values = 0;
    int touching = 0;
    int crossed = 0;
    int stacked = 0; // pairs of parallel dimension lines nearer than a text height and the gap
    QStringList named;
};

// How far apart two dimension lines drawn on screen stand, when they are
// parallel, their spans overlap by more than a pixel and they stand nearer
// than `pitch` less a pixel.
std::optional<double> tooNearParallel(const QLineF& a, const QLineF& b, double pitch)
{
    const QPointF da = a.p2() - a.p1();
    const QPointF db = b.p2() - b.p1();
    const double la = std::hypot(da.x(), da.y());
    const double lb = std::hypot(db.x(), db.y());
    if (la < 2.0 || lb < 2.0)
        return std::nullopt;
    const QPointF u = da / la;
    if (std::abs(u.x() * db.y() - u.y() * db.x()) > 0.02 * lb)
        return std::nullopt;
    const double b0 = QPointF::dotProduct(b.p1() - a.p1(), u);
    const double b1 = QPointF::dotProduct(b.p2() - a.p1(), u);
    if (std::min(la, std::max(b0, b1)) - std::max(0.0, std::min(b0, b1)) <= 1.0)
        return std::nullopt;
    const double apart = std::abs(QPointF::dotProduct(b.p1() - a.p1(), QPointF(-u.y(), u.x())));
    if (apart >= pitch - 1.0)
        return std::nullopt;
    return apart;
}

// Whether a line painted runs through a value's box or covers a pixel of
// its glyphs (where the overlay paints it: the kernel's glyphs are not at
// hand), as a line that grazes them reads as striking them through.
bool crosses(const QLineF& line, const QPolygonF& box,
    const std::map<QString, std::vector<velto::test::PaintRecorder::Text>>& texts, const QString& id)
{
    if (velto::test::lineGap(line, box) <= 0.0)
        return true;
    const auto glyphs = texts.find(id);
    return glyphs != texts.end() && velto::test::lineGap(line, box) < 2.0
        && velto::test::glyphPixelsCovered(glyphs->second, line) > 0;
}

Count countView(const Shown& shown)
{
    Count count;
    count.values = int(shown.values.size());
    for (auto a = shown.values.begin(); a != shown.values.end(); ++a) {
        for (auto b = std::next(a); b != shown.values.end(); ++b) {
            const double gap = velto::test::boxGap(a->second.box, b->second.box);
            if (gap < 0.3 * std::min(a->second.height, b->second.height) - 0.5) {
                ++count.touching;
                count.named << QStringLiteral("\"%1\" %2 px from \"%3\"")
                                   .arg(a->second.text)
                                   .arg(gap, 0, 'f', 1)
                                   .arg(b->second.text);
            }
        }
        bool crossed = false;
        for (const auto& [id, drawn] : shown.lines)
            for (const velto::test::ShownLine& line : drawn)
                if (!crossed && !(id == a->first && line.underOwnValue)
                    && crosses(line.line, a->second.box, shown.valueTexts, a->first)) {
                    crossed = true;
                    const auto by = shown.values.find(id);
                    count.named << QStringLiteral("\"%1\" crossed by %2 of %3")
                                       .arg(a->second.text,
                                           line.arrowhead ? QStringLiteral("an arrowhead") : QStringLiteral("a line"),
                                           by != shown.values.end() ? QStringLiteral("\"%1\"").arg(by->second.text)
                                                                    : id.left(8));
                }
        count.crossed += crossed ? 1 : 0;
    }
    // Parallel dimension lines of two values stand a text height and the
    // least gap (of the taller value) apart.
    for (auto a = shown.lines.begin(); a != shown.lines.end(); ++a)
        for (auto b = std::next(a); b != shown.lines.end(); ++b) {
            const auto va = shown.values.find(a->first);
            const auto vb = shown.values.find(b->first);
            if (va == shown.values.end() || vb == shown.values.end())
                continue;
            const double pitch = 1.3 * std::max(va->second.height, vb->second.height);
            std::optional<double> nearest;
            for (const velto::test::ShownLine& la : a->second)
                for (const velto::test::ShownLine& lb : b->second)
                    if (la.dimension && lb.dimension && !nearest)
                        nearest = tooNearParallel(la.line, lb.line, pitch);
            if (nearest) {
                ++count.stacked;
                count.named << QStringLiteral("lines of \"%1\" and \"%2\" %3 px apart")
                                   .arg(va->second.text, vb->second.text)
                                   .arg(*nearest, 0, 'f', 1);
            }
        }
    return count;
}

// The share of the view's width and height the model's box takes.
QSizeF modelShare(OcctViewerWidget& viewer)
{
    Bnd_Box box;
    for (const velto::PartIndex& part : viewer.model().parts)
        if (part.hasBounds()) {
            box.Add(part.boundsMin());
            box.Add(part.boundsMax());
        }
    if (box.IsVoid())
        return {};
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    QRectF covered;
    for (const double x : { x0, x1 })
        for (const double y : { y0, y1 })
            for (const double z : { z0, z1 }) {
                const QPointF p = viewer.projectToPixelF(gp_Pnt(x, y, z));
                covered = covered.isNull() ? QRectF(p, QSizeF(0.001, 0.001))
                                           : covered.united(QRectF(p, QSizeF(0.001, 0.001)));
            }
    return { covered.width() / viewer.width(), covered.height() / viewer.height() };
}

// The pointer onto up to `most` values through the X server: how many lit
// alone, and whether any stayed lit once it left for the ribbon.
QString hoverCheck(MainWindow& window, OcctViewerWidget& viewer, const Shown& shown, int most)
{
    if (!viewer.annotationOverlay())
        return QStringLiteral("no overlay");
    int tried = 0;
    int litAlone = 0;
    QStringList missed;
    const int step = std::max(1, int(shown.values.size()) / most);
    int k = 0;
    for (const auto& [id, value] : shown.values) {
        if (k++ % step != 0)
            continue;
        const QPoint middle = value.box.boundingRect().center().toPoint();
        if (!viewer.rect().contains(middle))
            continue;
        pointerTo(viewer.mapToGlobal(middle));
        const QImage pixels = viewPixels(viewer);
        int others = 0;
        for (const auto& [otherId, other] : shown.values)
            if (otherId != id && cyanPixels(pixels, other.box) > 0)
                ++others;
        ++tried;
        const int cyan = cyanPixels(pixels, value.box);
        if (cyan >= 10 && others == 0)
            ++litAlone;
        else
            missed << QStringLiteral("\"%1\" %2 cyan, %3 others lit").arg(value.text).arg(cyan).arg(others);
    }
    QWidget* ribbon = window.ribbonWidget();
    pointerTo(ribbon->mapToGlobal(ribbon->rect().center()));
    const QImage after = viewPixels(viewer);
    int stayed = 0;
    for (const auto& [id, value] : shown.values)
        stayed += cyanPixels(after, value.box) > 0 ? 1 : 0;
    return QStringLiteral("%1/%2 lit alone, %3 stayed lit%4")
        .arg(litAlone)
        .arg(tried)
        .arg(stayed)
        .arg(missed.isEmpty() ? QString() : QStringLiteral(" (") + missed.join(u", ") + u')');
}

// What finding what lies under the pointer costs (each pointer move over
// the view does it), in milliseconds: the first move after the view
// settled, and the mean of the moves that follow it, over points spread
// across the view.
QPair<double, double> hoverMilliseconds(OcctViewerWidget& viewer)
{
    QElapsedTimer timer;
    double first = 0.0;
    double rest = 0.0;
    int probes = 0;
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x, ++probes) {
            timer.start();
            viewer.hitTestDimension(QPoint(viewer.width() * x / 6, viewer.height() * y / 6));
            (probes == 0 ? first : rest) += double(timer.nsecsElapsed()) / 1e6;
        }
    return { first, rest / (probes - 1) };
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    velto::routeOcctMessagesToStandardError();
    if (argc < 3) {
        std::fprintf(stderr, "usage: view_walk <report dir> <file.step>...\n");
        return 2;
    }
    const QDir reports(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(reports.absolutePath())) {
        std::fprintf(stderr, "cannot make the report folder %s\n", argv[1]);
        return 2;
    }
    QTemporaryDir copies;
    QString report;
    QTextStream out(&report);
    out << "file\tview\tvalues\ttouching pairs\tvalues crossed\tlines nearer than a lane\tmodel width share\tmodel "
           "height share\thover\t"
           "first hit test ms\tnext hit tests ms\tnamed\n";
    // A file the window refuses says so in a message box: closed and noted.
    QTimer dismisser;
    QObject::connect(&dismisser, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    dismisser.start(500);
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QString copy = copies.filePath(QFileInfo(path).fileName());
        if (!QFile::copy(path, copy))
            continue;
        MainWindow window;
        // VELTO_WALK_SIZE=<width>x<height> sizes the window; a maximised one
        // by default, as a user's desktop shows it.
        const QStringList size = qEnvironmentVariable("VELTO_WALK_SIZE").split(u'x');
        if (size.size() == 2)
            window.resize(size[0].toInt(), size[1].toInt());
        else
            window.setWindowState(Qt::WindowMaximized);
        window.show();
        waitMs(500);
        window.openFile(copy);
        waitFor([&] { return !window.isImportRunning(); }, 600000);
        OcctViewerWidget& viewer = *window.viewerWidget();
        RibbonButton* autoDimension = window.ribbonWidget()->button(QStringLiteral("d-auto-dim"));
        if (!autoDimension)
            return 1;
        clickAt(autoDimension->mapToGlobal(autoDimension->rect().center()));
        waitMs(500);
        waitFor([&] { return !window.isAutoDimensionRunning(); }, 900000);
        const QString stem = QFileInfo(path).completeBaseName();
        const auto walkView = [&](const QString& name) {
            pointerTo(window.mapToGlobal(QPoint(4, 4)));
            settle(viewer);
            const Shown shown = shownNow(viewer);
            const Count count = countView(shown);
            const QSizeF share = modelShare(viewer);
            window.screen()->grabWindow(0).save(reports.filePath(stem + '-' + name + ".png"));
            const QString hover = hoverCheck(window, viewer, shown, 6);
            pointerTo(window.mapToGlobal(QPoint(4, 4)));
            settle(viewer);
            const QPair<double, double> hitMs = hoverMilliseconds(viewer);
            out << QFileInfo(path).fileName() << '\t' << name << '\t' << count.values << '\t' << count.touching << '\t'
                << count.crossed << '\t' << count.stacked << '\t' << QString::number(share.width(), 'f', 2) << '\t'
                << QString::number(share.height(), 'f', 2) << '\t' << hover << '\t'
                << QString::number(hitMs.first, 'f', 2) << '\t' << QString::number(hitMs.second, 'f', 2) << '\t'
                << count.named.join(QStringLiteral(", ")) << '\n';
            out.flush();
            std::fprintf(stderr,
                "%s %s: %d values, %d touching, %d crossed, %d lines too near, model %.2f x %.2f, %s, hit test %.2f "
                "ms first, %.2f ms next\n",
                qPrintable(stem), qPrintable(name), count.values, count.touching, count.crossed, count.stacked,
                share.width(), share.height(), qPrintable(hover), hitMs.first, hitMs.second);
        };
        for (const char* name : { "front", "back", "top", "bottom", "left", "right", "axo" }) {
            QToolButton* button = window.findChild<QToolButton*>(QString::fromLatin1(name));
            if (!button)
                return 1;
            clickAt(button->mapToGlobal(button->rect().center()));
            walkView(QString::fromLatin1(name));
        }
        // Turned from the axonometric view by a drag of the right button,
        // from a point with no value under it (a right press on a value
        // opens its menu).
        // A progressive group's tick opens a menu too; the middle of the
        // view, else a point along its border, where a dense view still has
        // room.
        const auto free = [&](const QPoint& at) {
            return !viewer.hitTestDimension(at)
                && viewer.hitTestProgressiveGroup(at).kind != velto::ProgressiveGroupHit::Tick;
        };
        QPoint start = viewer.rect().center();
        const QRect ring = viewer.rect().adjusted(12, 12, -12, -12);
        for (int k = 0; !free(start) && k < 2 * (ring.width() + ring.height()); k += 10) {
            const int w = ring.width();
            const int h = ring.height();
            start = k < w       ? QPoint(ring.left() + k, ring.top())
                : k < w + h     ? QPoint(ring.right(), ring.top() + k - w)
                : k < 2 * w + h ? QPoint(ring.right() - (k - w - h), ring.bottom())
                                : QPoint(ring.left(), ring.bottom() - (k - 2 * w - h));
        }
        // Towards the middle, so that the pointer stays over the view.
        const int dx = start.x() > viewer.width() / 2 ? -35 : 35;
        const int dy = start.y() > viewer.height() / 2 ? -20 : 20;
        const QPoint from = viewer.mapToGlobal(start);
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
            QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("3"), QStringLiteral("mousemove"),
            QStringLiteral("--sync"), QString::number(from.x() + dx), QString::number(from.y() + dy),
            QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x() + 2 * dx),
            QString::number(from.y() + 2 * dy), QStringLiteral("mouseup"), QStringLiteral("3") });
        walkView(QStringLiteral("turned"));
        window.close();
        waitMs(300);
    }
    QFile file(reports.filePath(QStringLiteral("view-walk.tsv")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    file.write(report.toUtf8());
    return 0;
}
