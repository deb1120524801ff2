#pragma once

#include "core/MeasurementResult.h"

#include <QCoreApplication>
#include <QString>

#include <Standard_Failure.hxx>

#include <exception>

namespace velto {

QString measurementText(const char* text);

// Runs one measurement so that a geometry-kernel exception becomes the
// measurement's error instead of leaving the caller.
template <typename Measure> MeasurementResult guardedMeasurement(Measure measure)
{
    QString detail;
    try {
        return measure();
    } catch (const Standard_Failure& failure) {
        detail = QString::fromUtf8(failure.GetMessageString());
    } catch (const std::exception& failure) {
        detail = QString::fromUtf8(failure.what());
    }
    detail = detail.trimmed();
    if (detail.isEmpty())
        return MeasurementResult::failure(measurementText("The geometry could not be measured"));
    return MeasurementResult::failure(measurementText("The geometry could not be measured: %1").arg(detail));
}

} // namespace velto
