#pragma once

#include <QString>

#include <functional>

class QDialog;
class QDoubleSpinBox;
class QLineEdit;
class QVBoxLayout;

namespace velto::dialogs {

struct CatalogEditorTexts {
    QString add;
    QString removeSelected;
    QString tolerance;
    QString ok;
    QString cancel;
};

struct CatalogEditorRows {
    QLineEdit* input = nullptr;
    QDoubleSpinBox* tolerance = nullptr;
};

// The rows every recognition catalogue editor ends with: an entry line with Add
// and Remove Selected, the match tolerance in millimetres, OK and Cancel. The
// texts come translated from the dialog so each keeps its own translation context.
CatalogEditorRows addCatalogEditorRows(QDialog* dialog, QVBoxLayout* layout, const CatalogEditorTexts& texts,
    const QString& placeholder, double maximumTolerance, double toleranceStep, std::function<void()> addEntry,
    std::function<void()> removeSelected);

} // namespace velto::dialogs
