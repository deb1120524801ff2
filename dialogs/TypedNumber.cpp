#include "dialogs/TypedNumber.h"

#include <cmath>

namespace velto {

QLocale typedNumberLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return locale;
}

bool readTypedNumber(const QString& text, double& out)
{
    bool ok = false;
    const double value = typedNumberLocale().toDouble(text.trimmed(), &ok);
    // "nan" and "inf" read as numbers in the C locale; no field here means them.
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

} // namespace velto
