#pragma once

#include "dialogs/RecognitionCatalogStore.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QTableWidget;

// The hollow box sections that recognition accepts as shape steel, and their
// match tolerance. Saves the catalogue through its store on OK; the opener
// then hands `catalog` to recognition.
class BoxSectionCatalogDialog : public QDialog {
    Q_OBJECT

public:
    explicit BoxSectionCatalogDialog(BoxSectionCatalogStore store, QWidget* parent = nullptr);
    ~BoxSectionCatalogDialog() override;

    // Rows whose three sizes read as positive numbers, in table order.
    velto::BoxSectionCatalog catalog() const;
    void accept() override;

    void addRow(const velto::BoxSectionSpec& section);
    // Adds "width height thickness [name...]" from the input line; anything
    // else leaves the input as typed.
    void addSection();
    void removeSelected();

    QTableWidget* table() const { return m_table; }
    QLineEdit* input() const { return m_input; }
    QDoubleSpinBox* tolerance() const { return m_tolerance; }

private:
    BoxSectionCatalogStore m_store;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_input = nullptr;
    QDoubleSpinBox* m_tolerance = nullptr;
};
