#pragma once

#include "core/DimensionRecord.h"

#include <QString>

#include <vector>

namespace velto {

// One finding of validateDimensions.
struct DimensionIssue {
    int state = 0; // 1 dangling, 2 invalid (the record's state), 0 duplicate
    QString id;
    QString otherId; // duplicates: the first record with the same key
    QString message;
};

// "kind|axis|reference ids": what a dimension measures, without its value,
// style or placement. Reference ids are sorted case-free, except where their
// order changes the measurement: a coordinate keeps its order, and a
// three-point angle keeps its vertex in the middle with its two arms sorted.
QString dimensionReferenceKey(const DimensionRecord& record);

// Dangling and invalid records, and every repeat of an earlier record's key
// (leader notes excepted: they annotate, they do not measure), in list order.
std::vector<DimensionIssue> validateDimensions(const std::vector<DimensionRecord>& records);

} // namespace velto
