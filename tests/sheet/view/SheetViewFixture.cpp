/*
 * Puts a drawing report into a widget of known size, converts sheet millimetres to widget pixels,
 * sends mouse moves, and supplies a sheet generated from a real STEP file. The conversion reads
 * the widget's present zoom and pan, so showSheet or another fit has to run before pixelAt.
 */
#include "tests/sheet/view/SheetViewFixture.h"

#include "console/ConsoleDrawing.h"
#include "session/ModelSession.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <optional>

namespace velto::test {

void showSheet(DrawingViewWidget& widget, const DrawingReport& report)
{
    // The size is set first, because the fit is worked out from it.
    widget.resize(kSheetWidgetWidth, kSheetWidgetHeight);
    widget.setDrawing(report);
    widget.fitToSheet();
}

QPoint pixelAt(const DrawingViewWidget& widget, const QPointF& sheetMm)
{
    // At zoom 2 and pan (44, 53), the sheet point (10, 20) lands on pixel (64, 93).
    return (sheetMm * widget.zoom() + widget.pan()).toPoint();
}

void moveMouse(
    DrawingViewWidget& widget, const QPoint& pixel, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // A move is caused by no button, hence NoButton; held ones go into the buttons state.
    QMouseEvent event(
        QEvent::MouseMove, QPointF(pixel), widget.mapToGlobal(QPointF(pixel)), Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

namespace {

// The model session over the real file, as velto-headless runs it.
DrawingReport generateClampSheet(const RealStepFile& file)
{
    ModelSession session;
    session.loadParts(file.model());
    // The bent clamp is a plate with two bends: its three overall sizes and
    // its four bend callouts.
    const QString overall = session.runCommand(QStringLiteral("dimension overall"));
    EXPECT_FALSE(overall.contains(QLatin1String("\"success\": false"))) << overall.toStdString();
    const QString blends = session.runCommand(QStringLiteral("blends dimension"));
    EXPECT_EQ(blends.toStdString(), "Created 4 chamfer/fillet callout(s)");
    return generateConsoleDrawing(&session.model(), session.dimensionService());
}

} // namespace

const DrawingReport* clampSheet()
{
    if (realStepDir().isEmpty())
        return nullptr;
    // The empty result is kept too, so a file that failed to load is not tried again.
    static const std::optional<DrawingReport> sheet = []() -> std::optional<DrawingReport> {
        const RealStepFile& file = realStepFile(QStringLiteral("azv_clamp.step"));
        if (!file.ok())
            return std::nullopt;
        return generateClampSheet(file);
    }();
    return sheet ? &*sheet : nullptr;
}

} // namespace velto::test
