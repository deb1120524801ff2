#pragma once

#include <QString>

#include <TopoDS_Shape.hxx>

#include <utility>
#include <vector>

namespace velto::test {

// Writes a STEP file whose top-level shapes carry the given product names, as
// another CAD system would write an assembly of named parts.
bool writeNamedPartsStep(const QString& path, const std::vector<std::pair<QString, TopoDS_Shape>>& parts);

} // namespace velto::test
