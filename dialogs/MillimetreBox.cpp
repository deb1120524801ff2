/*
 * Builds a spin box for millimetre values from the caller's limits.
 */
#include "dialogs/MillimetreBox.h"

#include <QDoubleSpinBox>

namespace velto {

QDoubleSpinBox* millimetreBox(double minimum, double maximum, double value, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    // Limits and decimals precede the value, which setValue clamps and rounds: 12.34 becomes 12.3.
    box->setRange(minimum, maximum);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

} // namespace velto
