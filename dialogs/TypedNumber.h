#pragma once

#include <QLocale>
#include <QString>

namespace velto {

// The locale numbers typed into the dialogs are read in: the point as the
// decimal separator and no group separators, so "3,2" is refused instead of
// being read as 32.
QLocale typedNumberLocale();

// A finite number with an optional sign; white space around it is allowed.
// On failure `out` is left as it was.
bool readTypedNumber(const QString& text, double& out);

} // namespace velto
