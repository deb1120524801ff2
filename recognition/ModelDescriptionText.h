#pragma once

#include "core/PartIndex.h"

#include <QString>

namespace velto {

// The plain-text description of a model for people and the assistant: per
// part a header with counts and bounds, then its faces by surface kind and
// its edges by curve kind, each with its id and measured geometry. Built from
// the part index alone; nothing is recognised. Lengths are written in `unit`
// as the index holds them, never converted.

// Every part's block, separated by a blank line; with a filter only the part
// whose id equals it exactly (an empty text when none does).
QString describeModelText(const ModelIndex& model, const QString& partFilter = {});

// One part's header line followed by its face and edge group lines.
QString partSummaryText(const PartIndex& part, const QString& unit);

// "F3 (R 5.00 mm, axis (0.000, 0.000, 1.000), area 314.16 mm²)".
QString faceSummaryLine(const FaceRecord& face, const QString& unit);

// "E2 (R 5.00 mm, closed)", "E4 (R 5.00 mm, arc 15.71 mm)" or "E1 (10.00 mm)".
QString edgeSummaryLine(const EdgeRecord& edge, const QString& unit);

} // namespace velto
