#pragma once

#include "sheet/TitleBlockTemplate.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

// Edits one title-block field. In add mode the id must not be one already in
// use; in edit mode the id is fixed. OK only for an id of lowercase ASCII
// letters, digits and underscores starting with a letter, and positive sizes.
class TitleBlockFieldDialog : public QDialog {
    Q_OBJECT

public:
    TitleBlockFieldDialog(
        const velto::TitleBlockField& field, const QStringList& idsInUse, bool addMode, QWidget* parent = nullptr);
    ~TitleBlockFieldDialog() override;

    // The widgets' values, texts trimmed.
    velto::TitleBlockField field() const;

public Q_SLOTS:
    void validate();

private:
    QStringList m_idsInUse;
    bool m_addMode = true;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_label = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_default = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QComboBox* m_align = nullptr;
    QCheckBox* m_locked = nullptr;
};
