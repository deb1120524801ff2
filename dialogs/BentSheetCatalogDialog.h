#pragma once

#include "dialogs/RecognitionCatalogStore.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QListWidget;

// The standard sheet thicknesses that make a part bent sheet, and their match
// tolerance. Saves the catalogue through its store on OK; the opener then
// hands `catalog` to recognition.
class BentSheetCatalogDialog : public QDialog {
    Q_OBJECT

public:
    explicit BentSheetCatalogDialog(BentSheetCatalogStore store, QWidget* parent = nullptr);
    ~BentSheetCatalogDialog() override;

    velto::BentSheetCatalog catalog() const;
    void accept() override;

    // Appends every positive number of the input line and clears it.
    void addThicknesses();
    void removeSelected();

    QListWidget* thicknessList() const { return m_list; }
    QLineEdit* input() const { return m_input; }
    QDoubleSpinBox* tolerance() const { return m_tolerance; }

private:
    BentSheetCatalogStore m_store;
    QListWidget* m_list = nullptr;
    QLineEdit* m_input = nullptr;
    QDoubleSpinBox* m_tolerance = nullptr;
};
