#include "tests/sheet/view/SheetViewFixture.h"

#include "console/CommandInterpreter.h"
#include "console/ConsoleDrawing.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"
#include "planning/frames/AutoDatums.h"
#include "planning/frames/PartFrames.h"
#include "recognition/cache/FeatureCache.h"

#include "tests/support/HeadlessCommandHost.h"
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
    ModelIndex model = file.model();
    DimensionService service;
    DatumManager datums;
    FeatureCache features;
    ensureAssemblyCoordinateSystem(datums, QString());
    for (const PartIndex& part : model.parts)
        ensurePartCoordinateSystem(datums, part);
    createAssemblyDatums(datums, model);
    HeadlessCommandHost host(&service, &model);
    CommandInterpreter interpreter(&model, &features, &service, &datums, &host);
    const QString reply = interpreter.execute(QStringLiteral("profile dimension"));
    EXPECT_TRUE(reply.startsWith(QLatin1String("Created "))) << reply.toStdString();
    return generateConsoleDrawing(&model, service);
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
