#pragma once

class QDoubleSpinBox;
class QWidget;

namespace velto {

// A spin box for a sheet size in millimetres, to a tenth.
QDoubleSpinBox* millimetreBox(double minimum, double maximum, double value, QWidget* parent);

} // namespace velto
