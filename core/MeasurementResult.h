#pragma once

#include "core/DimensionRecord.h"

#include <QString>

#include <utility>

namespace velto {

// The outcome of a measurement or commit: the built record when `ok`, else a
// default record and the reason in `error`.
struct MeasurementResult {
    bool ok = false;
    DimensionRecord record;
    QString warning; // a note for the caller; the measurements leave it empty
    QString error;

    static MeasurementResult success(DimensionRecord record)
    {
        MeasurementResult result;
        result.ok = true;
        result.record = std::move(record);
        return result;
    }

    static MeasurementResult failure(QString error)
    {
        MeasurementResult result;
        result.error = std::move(error);
        return result;
    }
};

} // namespace velto
