/*
 * Checks the words of a dimension export command, copies the stored records and writes them out as
 * JSON, CSV or DXF. The two text formats are built in memory and pass through writeExport, while
 * the DXF exporter gets the path, the model's part shapes and options taken from the current
 * style. Either road ends in a reply with a count and the path, or in a failure text.
 */
#include "console/CommandInterpreter.h"

#include "core/DimensionListExport.h"
#include "core/DimensionService.h"
#include "core/ExportFileWrite.h"
#include "core/PartIndex.h"
#include "sheet/export/DimensionDxfExport.h"

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

namespace {

// The whole text or nothing, by the export road: the old file stays when any
// byte is refused, and a link in the target's place is replaced, not
// followed.
QString writeExport(const QString& path, const QString& format, const QByteArray& content)
{
    QString message;
    const velto::ExportWrite written = velto::writeExportFile(path, format, content, message);
    // An empty string means the file was written, so the caller needs only isEmpty() to tell
    // success from failure.
    return written == velto::ExportWrite::Written ? QString() : velto::exportWriteFailure(written, path, message);
}

} // namespace

QString CommandInterpreter::exportDimensions(const QStringList& words)
{
    // Guards the reads of words[2] and words[3]: "dimension export csv out.csv" is exactly four
    // words.
    if (words.size() < 4)
        return fail(tr("Usage: dimension export json|csv|dxf <path>"));
    const QString format = words[2].toLower();
    if (format != QLatin1String("json") && format != QLatin1String("csv") && format != QLatin1String("dxf"))
        return fail(tr("Export format must be json, csv or dxf"));
    const QString path = textFromWord(3);
    const std::vector<velto::DimensionRecord> records = dimensionService->records().toVector();

    if (format != QLatin1String("dxf")) {
        const QString content
            = format == QLatin1String("json") ? velto::dimensionsToJson(records) : velto::dimensionsToCsv(records);
        // Every refusal and failure of the export road names the path.
        const QString error = writeExport(path, format, content.toUtf8());
        if (!error.isEmpty())
            return fail(error);
        return tr("Exported %1 dimensions to %2").arg(QString::number(records.size()), path);
    }

    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    // MakeCompound leaves a compound that is empty but not null, so this flag, not IsNull(), tells
    // whether there is model geometry to hand over. With no model loaded, or no part with a shape,
    // the exporter gets a null shape.
    bool anyShape = false;
    if (modelIndex) {
        for (const velto::PartIndex& part : modelIndex->parts) {
            // A null shape has nothing behind it that the builder could add to the compound.
            if (part.shape.IsNull())
                continue;
            builder.Add(compound, part.shape);
            anyShape = true;
        }
    }
    const velto::DimensionStyle& style = dimensionService->currentStyle();
    velto::DxfExportOptions options;
    options.dxfTextHeight = style.dxfTextHeight;
    options.dxfArrowSize = style.dxfArrowSize;
    options.dxfExtensionLineOffset = style.dxfExtensionLineOffset;
    options.dxfExtensionLineExtension = style.dxfExtensionLineExtension;
    options.dxfDimensionLineGap = style.dxfDimensionLineGap;
    options.textLineWeightMm = style.textLineWeightMm;
    options.dimensionLineWeightMm = style.dimensionLineWeightMm;
    options.visibleLineWeightMm = style.visibleLineWeightMm;
    options.precision = style.precision;
    options.showUnitSuffix = style.showUnitSuffix;

    QString error;
    velto::DimensionDxfExportStats stats;
    if (!velto::exportDimensionsDxf(
            error, path, records, anyShape ? TopoDS_Shape(compound) : TopoDS_Shape(), options, &stats))
        return fail(error);
    // The count is of what the file holds: records the kernel could not
    // build are named apart.
    QString reply = tr("Exported %1 dimensions to %2").arg(QString::number(stats.writtenDimensions), path);
    // With 8 written and 2 skipped the reply has two lines; with none skipped it stays a single
    // line.
    if (stats.skippedDimensions > 0)
        reply += QLatin1Char('\n')
            + tr("Skipped %1 dimensions whose geometry could not be built").arg(stats.skippedDimensions);
    return reply;
}
