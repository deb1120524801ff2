/*
 * Converts catalogue sizes to text and back; text keeps six significant digits, so 1.2345678 reads
 * back as 1.23457.
 */
#include "dialogs/CatalogNumbers.h"

#include <cmath>

namespace velto::dialogs {

QString formatCatalogSize(double value)
{
    return QString::number(value, 'g', 6);
}

std::optional<double> readPositiveSize(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    return value;
}

} // namespace velto::dialogs
