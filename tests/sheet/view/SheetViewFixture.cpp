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
    widget.resize(kSheetWidgetWidth, kSheetWidgetHeight);
    widget.setDrawing(report);
    widget.fitToSheet();
}

QPoint pixelAt(const DrawingViewWidget& widget, const QPointF& sheetMm)
{
    return (sheetMm * widget.zoom() + widget.pan()).toPoint();
}

void moveMouse(
    DrawingViewWidget& widget, const QPoint& pixel, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(
        QEvent::MouseMove, QPointF(pixel), widget.mapToGlobal(QPointF(pixel)), Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

namespace {

// The console's own classes over the real file, as velto-headless runs them.
DrawingReport generateClampSheet(const RealStepFile& file)
{
    ModelSession session;
    session.loadParts(file.model());
    const QString reply = session.runCommand(QStringLiteral("profile dimension"));
    EXPECT_TRUE(reply.startsWith(QLatin1String("Created "))) << reply.toStdString();
    return generateConsoleDrawing(&session.model(), session.dimensionService());
}

} // namespace

const DrawingReport* clampSheet()
{
    if (realStepDir().isEmpty())
        return nullptr;
    static const std::optional<DrawingReport> sheet = []() -> std::optional<DrawingReport> {
        const RealStepFile& file = realStepFile(QStringLiteral("azv_clamp.step"));
        if (!file.ok())
            return std::nullopt;
        return generateClampSheet(file);
    }();
    return sheet ? &*sheet : nullptr;
}

} // namespace velto::test
