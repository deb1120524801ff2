// The sheet exported to DXF or PDF from whichever page is shown: a fresh
// drawing from the window's state, with the frame, title block and sketch
// the drawing page would show.
#include "app/MainWindow.h"

#include "app/ToastWidget.h"
#include "dialogs/SaveFileDialog.h"
#include "drawing/DrawingReport.h"
#include "sheet/export/SheetDxfExport.h"
#include "sheet/export/SheetPdfExport.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include <QFileInfo>

void MainWindow::exportDrawing(bool dxf)
{
    if (!viewer || viewer->model().parts.empty()) {
        showStatus(tr("No model loaded"), 3000);
        return;
    }
    const velto::DrawingReport report = buildDrawingReport();
    if (!report.success) {
        showStatus(report.error.isEmpty() ? tr("2D drawing generation failed") : report.error, 6000);
        return;
    }
    const QString filter = dxf ? tr("DXF files (*.dxf)") : tr("PDF files (*.pdf)");
    const QString path = SaveFileDialog::askPath(
        this, tr("Export 2D Drawing"), QString(), filter, dxf ? QStringLiteral(".dxf") : QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;

    velto::TitleBlockState state = drawingView ? drawingView->titleBlock() : velto::TitleBlockState();
    const std::vector<velto::SketchEntity> frame = loadFrameTemplate(report, state, nullptr);
    const std::vector<velto::SketchEntity> sketch
        = drawingView ? drawingView->sketchEntities() : std::vector<velto::SketchEntity>();

    QString error;
    const bool ok = dxf ? velto::exportDrawingDxf(report, &frame, &sketch, state, path, &error)
                        : velto::exportDrawingPdf(report, &frame, &sketch, state, path, &error);
    if (!ok) {
        showStatus(error.isEmpty() ? tr("2D drawing export failed") : error, 6000);
        return;
    }
    QString status = tr("Exported 2D drawing to %1").arg(path);
    const QStringList notes = velto::drawingReportNotes(report);
    if (!notes.isEmpty())
        status += QStringLiteral(" (") + notes.join(QStringLiteral("; ")) + QLatin1Char(')');
    showStatus(status, 6000);
    // The status line is cut off at the window's edge and soon replaced: what
    // makes the written sheet worse than it looks goes with the toast too.
    const QString name = QFileInfo(path).fileName();
    toast->showMessage(notes.isEmpty() ? tr("Exported %1").arg(name)
                                       : tr("Exported %1, but: %2").arg(name, notes.join(QStringLiteral("; "))),
        notes.isEmpty() ? 2200 : 6000);
}
