#pragma once

#include <QString>

#include <optional>

namespace velto::dialogs {

// Sizes show with up to 6 significant digits (2.0 as "2").
QString formatCatalogSize(double value);

// A finite number greater than 0, read with the point as decimal separator
// whatever the interface language; nothing otherwise.
std::optional<double> readPositiveSize(const QString& text);

} // namespace velto::dialogs
