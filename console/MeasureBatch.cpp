/*
 * Runs a list of measurement lines as one dimension transaction. Each line goes through measure()
 * and its formatted answer is collected; the first failure rolls back the dimensions of the whole
 * batch, and only a full run commits. An exception out of measure() becomes a failed result, so it
 * leads to the same rollback.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "core/DimensionService.h"
#include "core/MeasurementResult.h"
#include "core/PartIndex.h"

#include <Standard_Failure.hxx>

#include <exception>

namespace {

// A line that throws must still end the batch's transaction.
velto::MeasurementResult measureGuarded(CommandInterpreter& interpreter, const QString& line)
{
    try {
        return interpreter.measure(line);
    } catch (const Standard_Failure& failure) {
        // The message may be null or empty; the type name then stands in for it.
        const char* message = failure.GetMessageString();
        return velto::MeasurementResult::failure(
            CommandInterpreter::tr("Command failed: %1")
                .arg(message && *message ? QString::fromUtf8(message) : QStringLiteral("Standard_Failure")));
    } catch (const std::exception& e) {
        return velto::MeasurementResult::failure(
            CommandInterpreter::tr("Command failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return velto::MeasurementResult::failure(CommandInterpreter::tr("Command failed"));
    }
}

} // namespace

bool CommandInterpreter::runMeasureBatch(const QStringList& lines, QStringList& replies, QString& error)
{
    replies.clear();
    error.clear();
    if (!dimensionService || lines.isEmpty()) {
        error = tr("Dimension batch is empty");
        return false;
    }
    if (!dimensionService->beginTransaction()) {
        error = tr("Another dimension transaction is active");
        return false;
    }
    for (const QString& line : lines) {
        const velto::MeasurementResult result = modelIndex && !modelIndex->parts.empty() && host
            ? measureGuarded(*this, line)
            : velto::MeasurementResult::failure(tr("No model loaded"));
        if (!result.ok) {
            error = result.error;
            dimensionService->rollbackTransaction();
            // Earlier lines were already shown through the host as they were measured, so the
            // display has to follow the rollback.
            if (host) {
                host->refreshDimensionPresentations();
                host->notifyDimensionsChanged();
            }
            // replies still holds the answers of the lines before the failing one.
            return false;
        }
        replies.append(formatMeasurement(result));
    }
    dimensionService->commitTransaction();
    return true;
}
