#pragma once

#include "core/DimensionRecord.h"

#include <QString>

#include <vector>

namespace velto {

// The text in double quotes with every inner double quote doubled; always
// quoted, even when empty.
QString csvQuote(const QString& text);

// One line per record under the header
// "id,type,value,unit,formatted,state,group_id,group_type,group_order,references",
// each line ended by a line feed. Texts are quoted and may hold line breaks.
QString dimensionsToCsv(const std::vector<DimensionRecord>& records);

// {"dimensions": [...], "format": "Velto-dimensions"}, indented by four
// spaces, keys in ascending order.
QString dimensionsToJson(const std::vector<DimensionRecord>& records);

} // namespace velto
